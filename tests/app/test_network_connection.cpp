#include "app/IniFile.h"
#include "app/ServerSetup.h"
#include "app/SixBit.h"
#include "app/Udm.h"
#include "support/Harness.h"
#include "support/OwnCluster.h"
#include "support/TestShop.h"
#include "ui/Guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// A new shop on the cluster, opened as the program opens it.
std::unique_ptr<TDM> openShopOn(OwnCluster &pg, const TestShop &folder)
{
    Database::openPostgres(pg.params())->execute(QStringLiteral("CREATE DATABASE qvshop ENCODING 'UTF8' TEMPLATE template0"));
    writeNetworkKf(folder, pg.params(QStringLiteral("qvshop")));
    auto dm = TDM::open();
    DM = dm.get();
    return dm;
}

qint64 count(Database &db, const QString &sql)
{
    Query q(db);
    q.exec(sql);
    return q.next() ? q.integer(QStringLiteral("n")) : -1;
}

const QString kLost = QStringLiteral("与数据库服务器的连接已断开");

} // namespace

// The server goes away under an open shop: every action says so in Chinese (never
// an empty box), and once the server is back the next action works again, with
// queries prepared before the loss, without restarting the program.
TEST(ConnectionLoss, ServerStoppedAndRestartedUnderAnOpenShop)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    OwnCluster pg;
    ASSERT_TRUE(pg.start());
    TestShop folder(Engine::SQLite, false);
    auto dm = openShopOn(pg, folder);
    Database &db = dm->ADOConnection1;
    Query list(db);
    list.prepare(QStringLiteral("select count(*) as n from 分店 where 分店<>:x"));
    list.bind(QStringLiteral("x"), QStringLiteral("总部")).exec();
    Query(db).exec(QStringLiteral("insert into 分店 (分店) values ('一店')"));
    list.exec();
    ASSERT_TRUE(list.next());
    ASSERT_EQ(list.integer(QStringLiteral("n")), 1);

    pg.stop();
    Harness h;
    EXPECT_FALSE(guarded([&] { list.exec(); }));
    EXPECT_FALSE(guarded([&] { Query(db).exec(QStringLiteral("select count(*) as n from 库房名称")); }));
    EXPECT_FALSE(guarded([&] { Transaction tx(db); Query(db).exec(QStringLiteral("delete from 分店")); tx.commit(); }));
    ASSERT_EQ(h.msgs.errors.size(), 3);
    for (const QString &e : h.msgs.errors) {
        EXPECT_TRUE(e.startsWith(kLost)) << e.toStdString();
        // The server's or driver's own text only as the details, without the
        // driver's empty "()" where a server would give its error code.
        EXPECT_FALSE(e.contains(QStringLiteral("()"))) << e.toStdString();
        const qsizetype details = e.indexOf(QStringLiteral("\n\n详细信息："));
        if (details >= 0) EXPECT_FALSE(e.mid(details).trimmed().endsWith(QStringLiteral("详细信息："))) << e.toStdString();
    }
    try {
        db.execute(QStringLiteral("select 1"));
        ADD_FAILURE() << "ran without a server";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.connectionLost());
    }

    ASSERT_TRUE(pg.restart());
    h.msgs.clear();
    EXPECT_TRUE(guarded([&] {
        list.exec();
        ASSERT_TRUE(list.next());
        EXPECT_EQ(list.integer(QStringLiteral("n")), 1);   // the delete above never happened
    }));
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
    EXPECT_FALSE(db.connectionBroken());
    Transaction tx(db);
    Query(db).exec(QStringLiteral("insert into 分店 (分店) values ('二店')"));
    tx.commit();
    EXPECT_EQ(count(db, QStringLiteral("select count(*) as n from 分店")), 2);
}

// A posting cut off by the loss is rolled back by the server and reported as
// failed; the connection is not left inside the transaction.
TEST(ConnectionLoss, InterruptedPostingFailsAndLeavesNothing)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    OwnCluster pg;
    ASSERT_TRUE(pg.start());
    TestShop folder(Engine::SQLite, false);
    auto dm = openShopOn(pg, folder);
    Database &db = dm->ADOConnection1;

    struct Case { const char *what; bool statementAfterLoss; bool nested; };
    const Case cases[] = {
        {"commit right after the loss", false, false},
        {"statement after the loss", true, false},
        {"inner guard's statement after the loss", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool threw = false;
        try {
            Transaction tx(db);
            Query(db).exec(QStringLiteral("insert into 分店 (分店) values ('半途')"));
            pg.stop();
            if (c.statementAfterLoss) {
                try {
                    std::optional<Transaction> inner;
                    if (c.nested) inner.emplace(db);
                    Query(db).exec(QStringLiteral("insert into 分店 (分店) values ('半途2')"));
                    if (inner) inner->commit();
                } catch (const DbError &e) {
                    EXPECT_TRUE(e.connectionLost()) << e.text().toStdString();
                }
            }
            tx.commit();   // whatever the caller did with the failure, this may not succeed
        } catch (const DbError &e) {
            threw = true;
            EXPECT_FALSE(e.text().isEmpty());
        }
        EXPECT_TRUE(threw);
        EXPECT_FALSE(db.inTransaction());
        ASSERT_TRUE(pg.restart());
        EXPECT_EQ(count(db, QStringLiteral("select count(*) as n from 分店")), 0);
    }
}

// A refused login at start-up says why in Chinese, with the server's text beneath;
// the same reason shows in the setup program's connection test.
TEST(ConnectionLoss, WrongPasswordAtStartUpSaysWhy)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    OwnCluster pg;
    ASSERT_TRUE(pg.start());
    Database::openPostgres(pg.params())->execute(QStringLiteral("CREATE DATABASE qvshop ENCODING 'UTF8' TEMPLATE template0"));
    ASSERT_TRUE(pg.requirePassword(QStringLiteral("正确的密码")));

    TestShop folder(Engine::SQLite, false);
    PgParams p = pg.params(QStringLiteral("qvshop"));
    p.password = QStringLiteral("错误的密码");
    writeNetworkKf(folder, p);
    try {
        TDM::open();
        FAIL() << "opened with a wrong password";
    } catch (const StartupError &e) {
        EXPECT_EQ(e.kind(), StartupError::Kind::ServerUnreachable);
        const QStringList lines = e.text().split(u'\n');
        ASSERT_GE(lines.size(), 3) << e.text().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("连接失败，请您先进行数据库设置！！"));
        EXPECT_EQ(lines[1], QStringLiteral("服务器拒绝了登录：用户名或密码不正确。"));
        EXPECT_TRUE(e.text().contains(QStringLiteral("password authentication failed"))) << e.text().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("temp.mdb"))));

    ServerSettings s;
    s.mode = QStringLiteral("网络版");
    s.server = p.server;
    s.user = p.user;
    s.password = p.password;
    s.database = p.database;
    const auto tested = ServerSetup::testConnection(s);
    EXPECT_FALSE(tested.ok);
    EXPECT_TRUE(tested.message.startsWith(QStringLiteral("连接失败：服务器拒绝了登录：用户名或密码不正确。"))) << tested.message.toStdString();

    // With the right password the shop opens.
    p.password = QStringLiteral("正确的密码");
    writeNetworkKf(folder, p);
    auto dm = TDM::open();
    EXPECT_TRUE(dm->networkMode());
    EXPECT_TRUE(dm->ADOConnection1.tableExists(QStringLiteral("登陆")));
}

TEST(ConnectionFailure, ReasonsInChinese)
{
    struct Case { const char *server; const char *reason; };
    const Case cases[] = {
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for user \"shop\"",
         "服务器拒绝了登录：用户名或密码不正确。"},
        {"fe_sendauth: no password supplied", "服务器拒绝了登录：用户名或密码不正确。"},
        {"FATAL:  role \"shop\" does not exist", "服务器上没有这个用户名。"},
        {"FATAL:  database \"shop\" does not exist", "服务器上没有这个数据库。"},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on that host?",
         "无法连接到数据库服务器，请检查服务器地址、端口和网络，以及数据库服务器是否已经启动。"},
        {"could not translate host name \"nohost\" to address: Name or service not known", "找不到这个服务器名称，请检查服务器地址。"},
        {"something else entirely", "数据库服务器拒绝了连接。"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Database::connectionFailureReason(QString::fromUtf8(c.server)), QString::fromUtf8(c.reason)) << c.server;
}

// No error box is ever empty: a failure that comes without any text gets one.
TEST(ErrorText, FailuresWithoutTextGetAChineseText)
{
    EXPECT_EQ(DbError(QString()).text(), DbError::fallbackText());
    EXPECT_EQ(DbError(QStringLiteral("  \n")).text(), DbError::fallbackText());
    EXPECT_FALSE(DbError::fallbackText().isEmpty());
    Harness h;
    EXPECT_FALSE(guarded([] { throw std::runtime_error(""); }));
    EXPECT_FALSE(guarded([] { throw DbError(QString()); }));
    ASSERT_EQ(h.msgs.errors.size(), 2);
    for (const QString &e : h.msgs.errors) EXPECT_EQ(e, DbError::fallbackText());
}
