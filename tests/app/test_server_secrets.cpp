// What a server learns of the shop's passwords: the setup program gives it the
// workstation login's SCRAM verifier, never the password, so a server logging every
// statement (or every failed one) holds no password; and the network backup logs in
// with the workstation's own login and password, asking only when that is refused.
#include "admin/ServerBackup.h"
#include "app/ServerSetup.h"
#include "support/OwnCluster.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ServerSettings settingsOn(const OwnCluster &pg, const QString &user, const QString &database)
{
    ServerSettings s;
    s.mode = QStringLiteral("网络版");
    s.server = pg.server();
    s.user = user;
    s.database = database;
    return s;
}

} // namespace

TEST(ServerSecrets, WorkstationLoginIsCreatedWithoutItsPasswordReachingTheServer)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    OwnCluster pg;
    ASSERT_TRUE(pg.start());
    pg.superuser(QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"));
    pg.superuser(QStringLiteral("SELECT pg_reload_conf()"));
    // An owner that may create databases but not logins: its CREATE ROLE fails, and
    // the server logs the failing statement whatever log_statement says.
    pg.superuser(QStringLiteral("CREATE ROLE shopowner LOGIN CREATEDB"));

    const WorkstationLogin till{QStringLiteral("till"), QStringLiteral("Till'Pw9收银")};
    const WorkstationLogin refused{QStringLiteral("till2"), QStringLiteral("Another'Pw7")};
    const auto made = ServerSetup::createDatabase(settingsOn(pg, QStringLiteral("postgres"), QStringLiteral("qvshop")), till);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    const auto denied = ServerSetup::createDatabase(settingsOn(pg, QStringLiteral("shopowner"), QStringLiteral("qvshop2")), refused);
    EXPECT_FALSE(denied.ok) << denied.message.toStdString();

    const QByteArray log = readAll(pg.logFile());
    ASSERT_TRUE(log.contains("CREATE ROLE \"till\" WITH LOGIN PASSWORD 'SCRAM-SHA-256$")) << "statements are logged";
    ASSERT_TRUE(log.contains("CREATE ROLE \"till2\"")) << "the refused statement is logged";
    for (const WorkstationLogin &w : {till, refused}) {
        for (const QString &form : {w.password, QString(w.password).replace(u'\'', QStringLiteral("''"))})
            EXPECT_FALSE(log.contains(form.toUtf8())) << "password in the server log: " << form.toStdString();
    }

    // The verifier is the password's: with the server asking for passwords, the
    // workstation logs in with it and with nothing else.
    ASSERT_TRUE(pg.requirePassword(QStringLiteral("Owner#1")));
    PgParams p = pg.params(QStringLiteral("qvshop"));
    p.user = till.user;
    p.password = till.password;
    EXPECT_NO_THROW(Database::openPostgres(p));
    p.password = QStringLiteral("Till'Pw8收银");
    EXPECT_THROW(Database::openPostgres(p), DbError);
}

// The network backup runs with the login the workstation connected with (kf.ini's
// user and password); without a password it would have to ask. The dump is its
// owner's alone.
TEST(ServerSecrets, NetworkBackupUsesTheWorkstationsOwnLogin)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    if (admin::findPgTool(QStringLiteral("pg_dump")).isEmpty()) GTEST_SKIP() << "no pg_dump";
    OwnCluster pg;
    ASSERT_TRUE(pg.start());
    const WorkstationLogin till{QStringLiteral("till"), QStringLiteral("Till'Pw9收银")};
    const auto made = ServerSetup::createDatabase(settingsOn(pg, QStringLiteral("postgres"), QStringLiteral("qvshop")), till);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    ASSERT_TRUE(pg.requirePassword(QStringLiteral("Owner#1")));
    // Nothing in the environment to fall back on.
    qunsetenv("PGPASSWORD");
    QTemporaryDir none;
    qputenv("PGPASSFILE", none.filePath(QStringLiteral("pgpass")).toUtf8());

    PgParams kf = pg.params(QStringLiteral("qvshop"));
    kf.user = till.user;
    kf.password = till.password;
    auto main = Database::openPostgres(kf);
    PgParams p = admin::connectionParams(*main);
    EXPECT_EQ(p.user, till.user);
    EXPECT_EQ(p.password, till.password);

    QTemporaryDir out;
    ::umask(022);
    QString written;
    EXPECT_NO_THROW(written = admin::backupServerDatabase(p, out.filePath(QStringLiteral("数据备份.backup"))));
    ASSERT_TRUE(QFileInfo::exists(written));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(admin::checkServerDump(written), QString());

    p.password.clear();
    EXPECT_THROW(admin::backupServerDatabase(p, out.filePath(QStringLiteral("无密码.backup"))), admin::PasswordNeeded);
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("无密码.backup"))));
    EXPECT_FALSE(QFileInfo::exists(admin::partFile(out.filePath(QStringLiteral("无密码.backup")))));
    qunsetenv("PGPASSFILE");
}
