// The server restore: into a new database beside the shop's, swapped in by renaming,
// with the postings lock held; and in place for a login that may not do that.
#include "MaintenanceFixture.h"

#include "admin/ServerBackup.h"
#include "admin/ui/Ushujv_guanli.h"
#include "app/Udm.h"
#include "support/Harness.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace maint;

namespace {

PgParams shopParams(TestShop &shop, const QString &user = QString())
{
    PgParams p = TestShop::pgServer();
    p.database = shop.pgDatabase();
    if (!user.isEmpty()) p.user = user;
    return p;
}

void addArticle(Database &db, const QString &name)
{
    exec(db, S("insert into 商品列表 (商品名称,货号,零售价格,数量) values (:n,'X',10,0)"), {{S("n"), name}});
}

qint64 articles(Database &db, const QString &name)
{
    return count(db, S("select count(*) from 商品列表 where 商品名称=:n"), {{S("n"), name}});
}

// What a fresh connection to the shop's database name finds.
qint64 articlesNow(TestShop &shop, const QString &name)
{
    auto db = Database::openPostgres(shopParams(shop));
    return articles(*db, name);
}

// A posting on db: the postings lock, a row, the commit. "" when it was stored,
// else the error's text.
QString post(Database &db, const QString &name)
{
    try {
        Transaction tx(db);
        db.lockPostings();
        addArticle(db, name);
        tx.commit();
        return {};
    } catch (const DbError &e) {
        return e.text();
    }
}

// Databases the restores left beside the shop's (kept copies, stopped restores).
QStringList besideDatabases(TestShop &shop)
{
    auto server = Database::openPostgres(TestShop::pgServer());
    Query q(*server);
    q.prepare(S("select datname from pg_database where datname like :p order by 1"));
    q.bind(S("p"), shop.pgDatabase() + S("\\_恢复%")).exec();
    QStringList out;
    while (q.next()) out << q.text(S("datname"));
    return out;
}

void dropBeside(TestShop &shop)
{
    auto server = Database::openPostgres(TestShop::pgServer());
    for (const QString &d : besideDatabases(shop))
        server->execute(S("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(d));
}

void ensureRole(Database &db, const QString &role, const QString &options)
{
    db.execute(S("DO $$ BEGIN IF NOT EXISTS (select 1 from pg_roles where rolname='%1') THEN CREATE ROLE %1 %2; END IF; END $$")
                 .arg(role, options));
}

// A shop with a workstation login and a read-only login as the setup program makes
// them, an article before the backup and one after it.
struct RestoreShop {
    TestShop shop{Engine::PostgreSQL};
    QString dump;
    RestoreShop()
    {
        Database &db = shop.db();
        ensureRole(db, S("qv_restore_till"), S("LOGIN"));
        ensureRole(db, S("qv_restore_view"), S("LOGIN"));
        const QString name = S("\"%1\"").arg(shop.pgDatabase());
        for (const QString &sql : {S("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(name),
                                   S("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO qv_restore_till").arg(name),
                                   S("GRANT CONNECT ON DATABASE %1 TO qv_restore_view").arg(name),
                                   S("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
                                   S("GRANT USAGE ON SCHEMA public TO qv_restore_till, qv_restore_view"),
                                   S("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO qv_restore_till"),
                                   S("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO qv_restore_till"),
                                   S("GRANT SELECT ON ALL TABLES IN SCHEMA public TO qv_restore_view"),
                                   S("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO qv_restore_till")})
            db.execute(sql);
        addArticle(db, S("备份前"));
        dump = admin::backupServerDatabase(shopParams(shop), shop.file(S("备份.backup")));
        addArticle(db, S("备份后"));
    }
    ~RestoreShop() { dropBeside(shop); }
};

} // namespace

TEST(ServerRestore, AWorkstationDuringTheRestoreIsHeldOffAndThenPostsIntoTheWholeNewData)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    RestoreShop r;
    auto till = Database::openPostgres(shopParams(r.shop, S("qv_restore_till")));
    till->setLockWait(300);
    ASSERT_EQ(post(*till, S("恢复前的单据")), QString());

    // At each step before the swap: a till that was connected, and one that connects
    // now, find the old data and may not post.
    std::map<admin::ServerRestoreStep, QStringList> refusals;
    std::map<admin::ServerRestoreStep, qint64> oldRowsSeen;
    const auto atStep = [&](admin::ServerRestoreStep s) {
        if (s != admin::ServerRestoreStep::Restoring && s != admin::ServerRestoreStep::Granting) return;
        refusals[s] << post(*till, S("恢复中的单据"));
        auto late = Database::openPostgres(shopParams(r.shop, S("qv_restore_till")));
        late->setLockWait(300);
        oldRowsSeen[s] = articles(*late, S("备份后"));
        refusals[s] << post(*late, S("恢复中连上的单据"));
    };
    const admin::ServerRestoreResult done =
        admin::restoreServerBeside(shopParams(r.shop), r.dump, r.shop.file(S("恢复前.backup")), atStep);

    for (const auto s : {admin::ServerRestoreStep::Restoring, admin::ServerRestoreStep::Granting}) {
        ASSERT_EQ(refusals[s].size(), 2) << int(s);
        for (const QString &why : refusals[s]) EXPECT_EQ(why, DbError::lockWaitText(1)) << int(s);
        EXPECT_EQ(oldRowsSeen[s], 1) << int(s);
    }
    // The new data, and nothing posted meanwhile in either database.
    EXPECT_EQ(articlesNow(r.shop, S("备份前")), 1);
    EXPECT_EQ(articlesNow(r.shop, S("备份后")), 0);
    EXPECT_EQ(articlesNow(r.shop, S("恢复前的单据")), 0);
    for (const QString &n : {S("恢复中的单据"), S("恢复中连上的单据")}) EXPECT_EQ(articlesNow(r.shop, n), 0) << n.toStdString();
    PgParams kept = shopParams(r.shop);
    kept.database = done.keptDatabase;
    auto old = Database::openPostgres(kept);
    EXPECT_EQ(articles(*old, S("备份后")), 1);
    EXPECT_EQ(articles(*old, S("恢复前的单据")), 1);
    EXPECT_EQ(articles(*old, S("恢复中的单据")), 0);
    EXPECT_EQ(besideDatabases(r.shop), QStringList{done.keptDatabase});
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    ASSERT_TRUE(QFileInfo::exists(done.safetyFile));
    EXPECT_FALSE(QFile::permissions(done.safetyFile) & others);

    // The till's session was ended; its next posting connects again, to the new
    // database, where the workstation login keeps its rights.
    QString after = post(*till, S("恢复后的单据"));
    if (!after.isEmpty()) after = post(*till, S("恢复后的单据"));
    EXPECT_EQ(after, QString());
    EXPECT_EQ(articlesNow(r.shop, S("恢复后的单据")), 1);
    // The read-only login reads and may not write; a login without a grant may not connect.
    auto view = Database::openPostgres(shopParams(r.shop, S("qv_restore_view")));
    EXPECT_EQ(articles(*view, S("备份前")), 1);
    EXPECT_THROW(addArticle(*view, S("不许写")), DbError);
    ensureRole(*old, S("qv_restore_stranger"), S("LOGIN"));
    EXPECT_THROW(Database::openPostgres(shopParams(r.shop, S("qv_restore_stranger"))), DbError);
}

TEST(ServerRestore, ARestoreKilledAtAnyStepLeavesTheOldDataOrTheNew)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    RestoreShop r;
    const PgParams p = shopParams(r.shop);
    struct Case {
        admin::ServerRestoreStep killAt;
        bool newData;
    };
    const Case cases[] = {{admin::ServerRestoreStep::Locking, false},  {admin::ServerRestoreStep::SafetyCopy, false},
                          {admin::ServerRestoreStep::Restoring, false}, {admin::ServerRestoreStep::Granting, false},
                          {admin::ServerRestoreStep::Swapping, false},  {admin::ServerRestoreStep::Done, true}};
    for (const Case &c : cases) {
        QProcess probe;
        probe.start(probePath(), {S("pgrestore"), p.server, p.user, p.database, r.dump, QString::number(int(c.killAt))});
        ASSERT_TRUE(probe.waitForFinished(120000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit) << out.toStdString() << probe.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(S("STEP %1").arg(int(c.killAt)))) << out.toStdString();
        EXPECT_FALSE(out.contains(S("RESTORED")));
        // The shop's database is there, whole, and takes postings.
        EXPECT_EQ(articlesNow(r.shop, S("备份前")), 1) << int(c.killAt);
        EXPECT_EQ(articlesNow(r.shop, S("备份后")), c.newData ? 0 : 1) << int(c.killAt);
        auto till = Database::openPostgres(shopParams(r.shop, S("qv_restore_till")));
        EXPECT_EQ(post(*till, S("之后的单据")), QString()) << int(c.killAt);
    }
    // A stopped restore's half-made database goes with the next restore.
    dropBeside(r.shop);
    QProcess stopped;
    stopped.start(probePath(), {S("pgrestore"), p.server, p.user, p.database, r.dump,
                                QString::number(int(admin::ServerRestoreStep::Granting))});
    ASSERT_TRUE(stopped.waitForFinished(120000));
    ASSERT_EQ(besideDatabases(r.shop).size(), 1);
    EXPECT_TRUE(besideDatabases(r.shop)[0].contains(S("_恢复中_")));
    const admin::ServerRestoreResult done = admin::restoreServerBeside(p, r.dump, QString());
    EXPECT_EQ(besideDatabases(r.shop), QStringList{done.keptDatabase});
}

TEST(ServerRestore, ALoginThatMayNotSwapDatabasesIsToldWhatItLacksAndMayRestoreInPlace)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    RestoreShop r;
    Database &db = r.shop.db();
    // The shop's owner as a plain login: owns the database and its tables, nothing more.
    ensureRole(db, S("qv_restore_owner"), S("LOGIN"));
    db.execute(S("ALTER DATABASE \"%1\" OWNER TO qv_restore_owner").arg(r.shop.pgDatabase()));
    db.execute(S("DO $$ DECLARE t record; BEGIN FOR t IN select c.relname, c.relkind from pg_class c where "
               "c.relnamespace='public'::regnamespace and c.relkind='r' LOOP EXECUTE format('ALTER TABLE %I OWNER TO "
               "qv_restore_owner', t.relname); END LOOP; END $$"));
    db.execute(S("ALTER SCHEMA public OWNER TO qv_restore_owner"));
    const PgParams owner = shopParams(r.shop, S("qv_restore_owner"));

    const QStringList missing = admin::missingRestorePrivileges(owner);
    ASSERT_EQ(missing.size(), 2) << missing.join(u'\n').toStdString();
    EXPECT_TRUE(missing[0].contains(S("CREATEDB")));
    EXPECT_TRUE(missing[1].contains(S("pg_signal_backend")));
    EXPECT_EQ(admin::missingRestorePrivileges(shopParams(r.shop)), QStringList());   // the server's administrator
    PgParams stranger = shopParams(r.shop, S("qv_restore_till"));
    EXPECT_EQ(admin::missingRestorePrivileges(stranger).size(), 3);

    // The window names what is missing; "no" changes nothing.
    Harness h;
    ChooseFile files;
    Tshujv_guanli::setLoginPrompt([](const QString &, const QString &, bool) {
        return std::optional<Tshujv_guanli::Login>(Tshujv_guanli::Login{S("qv_restore_owner"), QString()});
    });
    Tshujv_guanli w;
    w.show();
    files.next = r.dump;
    h.msgs.answers = {true, false};
    ASSERT_TRUE(click(&w, S("Button2")));
    ASSERT_EQ(h.msgs.questions.size(), 2) << h.msgs.all.join(u'\n').toStdString();
    EXPECT_TRUE(h.msgs.questions[1].contains(S("CREATEDB"))) << h.msgs.questions[1].toStdString();
    EXPECT_TRUE(h.msgs.questions[1].contains(S("直接在当前数据库中恢复")));
    EXPECT_EQ(articlesNow(r.shop, S("备份后")), 1);

    // "yes": restored in place, and a till that posts meanwhile is held off.
    auto till = Database::openPostgres(shopParams(r.shop, S("qv_restore_till")));
    till->setLockWait(300);
    QString refused;
    admin::restoreServerInPlace(owner, r.dump, QString(), [&](admin::ServerRestoreStep s) {
        if (s == admin::ServerRestoreStep::Restoring) refused = post(*till, S("恢复中的单据"));
    });
    EXPECT_EQ(refused, DbError::lockWaitText(1));
    EXPECT_EQ(articlesNow(r.shop, S("备份后")), 0);
    // The new tables carry the workstation login's rights again.
    EXPECT_EQ(post(*till, S("恢复后的单据")), QString());
    Query pid(*till);
    pid.exec(S("select pg_backend_pid() as p"));
    pid.next();
    const qint64 tillPid = pid.integer(S("p"));
    till.reset();
    ASSERT_TRUE(waitUntilNoSession(db, S("pid=%1").arg(tillPid)));
    addArticle(db, S("备份后"));

    h.msgs.clear();
    h.msgs.answers = {true, true};
    ASSERT_TRUE(click(&w, S("Button2")));
    Tshujv_guanli::setLoginPrompt({});
    ASSERT_EQ(h.msgs.infos.size(), 1) << h.msgs.all.join(u'\n').toStdString();
    EXPECT_TRUE(h.msgs.infos[0].startsWith(S("数据文件恢复成功\n")));
    EXPECT_EQ(articlesNow(r.shop, S("备份前")), 1);
    EXPECT_EQ(articlesNow(r.shop, S("备份后")), 0);
    EXPECT_TRUE(besideDatabases(r.shop).isEmpty());
}
