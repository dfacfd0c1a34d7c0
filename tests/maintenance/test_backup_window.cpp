// The data management window: backup and restore of the shop file, and of the
// server database with pg_dump/pg_restore on the test server.
#include "MaintenanceFixture.h"

#include "admin/ServerBackup.h"
#include "admin/ShopBackup.h"
#include "admin/ui/Ushujv_guanli.h"
#include "app/IniFile.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "shell/Umain.h"
#include "support/Harness.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <gtest/gtest.h>

using namespace maint;

namespace {

void addArticle(Database &db, const QString &name)
{
    // Article number 'X', price 10, stock 0; only the name varies.
    exec(db, S("insert into 商品列表 (商品名称,货号,零售价格,数量) values (:n,'X',10,0)"), {{S("n"), name}});
}

qint64 articles(const QString &name)
{
    // Counts through the application's own connection DM->ADOConnection1, so it sees what the
    // window's restore did on that connection.
    return count(DM->ADOConnection1, S("select count(*) from 商品列表 where 商品名称=:n"), {{S("n"), name}});
}

QString lastBackupDate(TestShop &shop)
{
    // Returns an empty string when shezhi.ini has no 最后备份时间 entry, that is, when no backup has
    // been recorded.
    return IniFile(shop.file(S("shezhi.ini"))).read(S("最后备份时间"), S("值"), QString());
}

QStringList filesLike(TestShop &shop, const QString &pattern)
{
    // Only plain files in the shop folder whose names match the wildcard pattern.
    return QDir(shop.dir()).entryList({pattern}, QDir::Files);
}

// Installs a login prompt that records each reason given and whether it asked for a user name. It
// always answers with the test server's credentials. The destructor removes the prompt so later
// tests do not get this one.
struct ServerLogins {
    QStringList asked;
    QList<bool> askedForUser;
    ServerLogins()
    {
        Tshujv_guanli::setLoginPrompt([this](const QString &why, const QString &, bool askUser) {
            asked << why;
            askedForUser << askUser;
            const PgParams p = TestShop::pgServer();
            return std::optional<Tshujv_guanli::Login>(Tshujv_guanli::Login{p.user, p.password});
        });
    }
    ~ServerLogins() { Tshujv_guanli::setLoginPrompt({}); }
};

} // namespace

TEST(BackupWindow, TheShopFileIsBackedUpUnderAFreeNameAndRestoredAfterTheQuestion)
{
    TestShop shop;
    Harness h;
    ChooseFile files;
    addArticle(shop.db(), S("备份前"));
    Tshujv_guanli w;
    w.show();
    EXPECT_EQ(child<QPushButton>(&w, S("Button1"))->text(), S("备份"));
    EXPECT_EQ(child<QPushButton>(&w, S("Button2"))->text(), S("恢复"));

    // A name chosen without an extension; the backup is expected to be written as 周一.mdb.
    files.next = shop.file(S("周一"));
    ASSERT_TRUE(click(&w, S("Button1")));
    EXPECT_EQ(h.msgs.all, QStringList{S("info:数据文件备份成功！")});
    EXPECT_EQ(files.captions, QStringList{S("选择备份路径和文件名")});
    EXPECT_EQ(admin::checkShopFile(shop.file(S("周一.mdb"))), QString());
    // A successful backup records today's date in shezhi.ini.
    EXPECT_EQ(lastBackupDate(shop), sqlvalue::dayText(QDate::currentDate()));

    // The same name again: the first backup stays, the second gets a name of its own.
    h.msgs.clear();
    // The bytes of the first backup are kept, to show that the second backup does not overwrite
    // it.
    const QByteArray first = readAll(shop.file(S("周一.mdb")));
    files.next = shop.file(S("周一.mdb"));
    ASSERT_TRUE(click(&w, S("Button1")));
    ASSERT_EQ(h.msgs.infos.size(), 1);
    EXPECT_TRUE(h.msgs.infos[0].startsWith(S("数据文件备份成功！\n")));
    // The name the second backup got, with (2) added, is reported in the success message.
    EXPECT_TRUE(h.msgs.infos[0].contains(S("周一(2).mdb"))) << h.msgs.infos[0].toStdString();
    EXPECT_EQ(readAll(shop.file(S("周一.mdb"))), first);

    addArticle(shop.db(), S("备份后"));
    // Cancelled dialog: nothing happens, the connection stays usable.
    h.msgs.clear();
    // An empty path is what the chooser returns for a cancelled dialog.
    files.next.clear();
    ASSERT_TRUE(click(&w, S("Button2")));
    EXPECT_TRUE(h.msgs.all.isEmpty());
    // The article is still found, so the connection was neither closed nor lost.
    EXPECT_EQ(articles(S("备份后")), 1);

    // A file that is no shop database: refused before the question.
    QFile junk(shop.file(S("杂物.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    files.next = junk.fileName();
    ASSERT_TRUE(click(&w, S("Button2")));
    ASSERT_EQ(h.msgs.errors.size(), 1);
    EXPECT_TRUE(h.msgs.errors[0].startsWith(S("数据文件恢复失败，当前数据没有改动。"))) << h.msgs.errors[0].toStdString();
    // The file was checked before any question was asked, so no question appears.
    EXPECT_TRUE(h.msgs.questions.isEmpty());
    EXPECT_EQ(articles(S("备份后")), 1);

    // The question declined: nothing changes, nothing is left beside the shop file.
    h.msgs.clear();
    files.next = shop.file(S("周一.mdb"));
    // The one question, whether to restore, is answered no.
    h.msgs.answers = {false};
    ASSERT_TRUE(click(&w, S("Button2")));
    EXPECT_EQ(h.msgs.questions.size(), 1);
    EXPECT_EQ(articles(S("备份后")), 1);
    // Neither a staged .restore file nor a safety copy was left behind.
    EXPECT_FALSE(QFileInfo::exists(shop.file(S("data.mdb.restore"))));
    EXPECT_TRUE(filesLike(shop, S("恢复前自动备份*")).isEmpty());

    // Restored: the backup's data on the same connection, the current data kept aside.
    h.msgs.clear();
    // The same backup file again; this time the restore goes through.
    ASSERT_TRUE(click(&w, S("Button2")));
    ASSERT_EQ(h.msgs.infos.size(), 1) << h.msgs.all.join(u'\n').toStdString();
    EXPECT_TRUE(h.msgs.infos[0].startsWith(S("数据文件恢复成功\n")));
    EXPECT_EQ(articles(S("备份前")), 1);
    EXPECT_EQ(articles(S("备份后")), 0);
    EXPECT_TRUE(child<QPushButton>(&w, S("Button2"))->isEnabled());
    // Exactly one safety copy of the data from before the restore, and its name is in the message.
    const QStringList safety = filesLike(shop, S("恢复前自动备份*.mdb"));
    ASSERT_EQ(safety.size(), 1);
    EXPECT_TRUE(h.msgs.infos[0].contains(safety[0]));
    // The safety copy is opened read-only and must still hold the article added after the backup.
    auto kept = Database::openSqliteReadOnly(shop.file(safety[0]));
    EXPECT_EQ(count(*kept, S("select count(*) from 商品列表 where 商品名称='备份后'")), 1);
    // The restored shop takes new rows.
    addArticle(DM->ADOConnection1, S("恢复后"));
    EXPECT_EQ(articles(S("恢复后")), 1);
}

TEST(BackupWindow, TheServerDatabaseMakesTheRoundTripWhenNoOtherWorkstationIsConnected)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL);
    Harness h;
    ChooseFile files;
    ServerLogins logins;
    addArticle(shop.db(), S("备份前"));
    Tshujv_guanli w;
    w.show();

    // Without an extension the server dump is written as 服务器备份.backup.
    files.next = shop.file(S("服务器备份"));
    ASSERT_TRUE(click(&w, S("Button1")));
    EXPECT_EQ(h.msgs.all, QStringList{S("info:数据文件备份成功！")});
    const QString dump = shop.file(S("服务器备份.backup"));
    EXPECT_EQ(admin::checkServerDump(dump), QString());
    // The dump must list the sales detail table, so it holds the shop's tables.
    EXPECT_TRUE(admin::dumpTables(dump).contains(S("销售明细表")));
    EXPECT_EQ(lastBackupDate(shop), sqlvalue::dayText(QDate::currentDate()));
    EXPECT_TRUE(logins.asked.isEmpty());   // the test server asks no password

    addArticle(shop.db(), S("备份后"));
    // Another workstation on the database: named in the question, and "no" restores nothing.
    h.msgs.clear();
    const PgParams server = TestShop::pgServer();
    {
        // A separate, named Qt connection stands in for another workstation on the shop's
        // database.
        QSqlDatabase other = QSqlDatabase::addDatabase(S("QPSQL"), S("另一台工作站"));
        other.setHostName(server.host());
        other.setPort(server.port());
        other.setUserName(server.user);
        other.setPassword(server.password);
        other.setDatabaseName(shop.pgDatabase());
        // The application_name till-2 is what the restore question is expected to show for this
        // workstation.
        other.setConnectOptions(S("application_name=till-2"));   // the server keeps ASCII names only
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        files.next = dump;
        // First question (restore?) answered yes, the second (which names the other workstation)
        // answered no.
        h.msgs.answers = {true, false};
        ASSERT_TRUE(click(&w, S("Button2")));
        ASSERT_EQ(h.msgs.questions.size(), 2) << h.msgs.all.join(u'\n').toStdString();
        // The other workstation appears as its application name with its client address.
        EXPECT_TRUE(h.msgs.questions[1].contains(S("till-2 (127.0.0.1)"))) << h.msgs.questions[1].toStdString();
        EXPECT_TRUE(h.msgs.infos.isEmpty());
        EXPECT_TRUE(h.msgs.errors.isEmpty());
        EXPECT_EQ(articles(S("备份后")), 1);
        other.close();
    }
    // The connection is removed only after the block has destroyed its QSqlDatabase handle, since
    // Qt warns about and keeps connections still in use.
    QSqlDatabase::removeDatabase(S("另一台工作站"));
    {
        auto watcher = Database::openPostgres(server);
        // Without this wait the next restore could still see till-2 and ask the second question
        // again.
        ASSERT_TRUE(waitUntilNoSession(*watcher, S("application_name='till-2'")));
    }

    h.msgs.clear();
    logins.asked.clear();
    logins.askedForUser.clear();
    ASSERT_TRUE(click(&w, S("Button2")));
    // With no other workstation left, only the restore question is asked.
    EXPECT_EQ(h.msgs.questions.size(), 1);
    EXPECT_EQ(logins.askedForUser, QList<bool>{true});   // the owner's login, asked then
    ASSERT_EQ(h.msgs.infos.size(), 1) << h.msgs.all.join(u'\n').toStdString();
    EXPECT_TRUE(h.msgs.infos[0].startsWith(S("数据文件恢复成功\n")));
    EXPECT_EQ(articles(S("备份前")), 1);
    EXPECT_EQ(articles(S("备份后")), 0);
    // The data from before the restore is kept as a dump that passes the same check as a backup.
    const QStringList safety = filesLike(shop, S("恢复前自动备份*.backup"));
    ASSERT_EQ(safety.size(), 1);
    EXPECT_EQ(admin::checkServerDump(shop.file(safety[0])), QString());
    addArticle(DM->ADOConnection1, S("恢复后"));
    EXPECT_EQ(articles(S("恢复后")), 1);
    // The scratch database was not touched.
    EXPECT_TRUE(DM->ADOtemp.tableExists(S("销售临时表")));
    // The database the shop had before is kept beside it under a name of its own.
    {
        auto admin = Database::openPostgres(server);
        Query kept(*admin);
        kept.prepare(S("select datname from pg_database where datname like :p"));
        // Underscores are escaped because _ is a LIKE wildcard, so only databases named <shop
        // database>_恢复前_<something> match.
        kept.bind(S("p"), shop.pgDatabase() + S("\\_恢复前\\_%")).exec();
        QStringList names;
        while (kept.next()) names << kept.text(S("datname"));
        ASSERT_EQ(names.size(), 1);
        EXPECT_TRUE(h.msgs.infos[0].contains(names[0])) << h.msgs.infos[0].toStdString();
        // The kept database is dropped, with FORCE ending any session still on it, so it does not
        // build up on the test server.
        admin->execute(S("DROP DATABASE \"%1\" WITH (FORCE)").arg(names[0]));
    }

    // A file that is no dump of a shop: refused before the question.
    h.msgs.clear();
    QFile junk(shop.file(S("杂物.backup")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    files.next = junk.fileName();
    ASSERT_TRUE(click(&w, S("Button2")));
    ASSERT_EQ(h.msgs.errors.size(), 1);
    EXPECT_TRUE(h.msgs.questions.isEmpty());
    // The article added after the restore is still there, so the refused file changed nothing.
    EXPECT_EQ(articles(S("恢复后")), 1);
}

TEST(BackupWindow, AMissingClientToolIsToldWithThePackageThatBringsIt)
{
    QV_REQUIRE_ENGINE(Engine::PostgreSQL);
    TestShop shop(Engine::PostgreSQL);
    Harness h;
    ChooseFile files;
    Tshujv_guanli w;
    w.show();
    // pg_dump is found in the normal setup, so the failure below comes only from the changed tool
    // folder.
    EXPECT_FALSE(admin::findPgTool(S("pg_dump")).isEmpty());
    // The variable is saved and restored before any assertion, so a failing check cannot leave it
    // pointing at the shop folder.
    const QByteArray before = qgetenv("QUENVAR_PG_BINDIR");
    qputenv("QUENVAR_PG_BINDIR", shop.dir().toUtf8());   // a folder without the tools
    files.next = shop.file(S("服务器备份"));
    // The click's result is not asserted; only the messages and the files left behind are checked.
    click(&w, S("Button1"));
    if (before.isEmpty()) qunsetenv("QUENVAR_PG_BINDIR");
    else qputenv("QUENVAR_PG_BINDIR", before);
    ASSERT_EQ(h.msgs.errors.size(), 1) << h.msgs.all.join(u'\n').toStdString();
    EXPECT_TRUE(h.msgs.errors[0].startsWith(S("数据文件备份失败！\n找不到 PostgreSQL 的 pg_dump 程序")));
    // The error names the package that installs the client tools.
    EXPECT_TRUE(h.msgs.errors[0].contains(S("postgresql-client")));
    EXPECT_TRUE(h.msgs.infos.isEmpty());
    // The failed backup left no file or partial file, and no backup date was recorded.
    EXPECT_TRUE(filesLike(shop, S("服务器备份*")).isEmpty());
    EXPECT_EQ(lastBackupDate(shop), QString());
}

TEST(BackupWindow, TheMenuEntriesOpenItWithTheirOwnButtonOnly)
{
    TestShop shop;
    Harness h;
    TFmain main;
    QList<QPair<bool, bool>> seen;
    QString note;
    // One handler for each of the two openings expected from the two menu entries.
    for (int i = 0; i < 2; ++i)
        h.modal.on(S("Tshujv_guanli"), [&](QDialog &w) {
            seen << qMakePair(child<QPushButton>(&w, S("Button1"))->isEnabled(),
                              child<QPushButton>(&w, S("Button2"))->isEnabled());
            note = child<QLabel>(&w, S("Label2"))->text();
        });
    ASSERT_TRUE(click(&main, S("N37")));
    ASSERT_TRUE(click(&main, S("N38")));
    EXPECT_EQ(h.modal.opened, (QStringList{S("Tshujv_guanli"), S("Tshujv_guanli")}));
    // N37 opens the window with only the backup button enabled, and N38 with only the restore
    // button enabled.
    EXPECT_EQ(seen, (QList<QPair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_TRUE(h.msgs.all.isEmpty());
    // The note names the receipt designs the shop folder keeps.
    EXPECT_TRUE(note.contains(S("自定义报表N.json"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QDir::toNativeSeparators(paths().shopDir))) << note.toStdString();
    EXPECT_FALSE(note.contains(S("frf"))) << note.toStdString();
}
