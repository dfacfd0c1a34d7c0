// Backup and restore of the shop's SQLite file: a copy taken while another process
// posts sales, the checks a backup must pass, names never reused, and a restore
// killed at every step leaving a shop that opens with the old or the new data.
#include "MaintenanceFixture.h"

#include "admin/ShopBackup.h"
#include "app/ShopFolder.h"
#include "support/TestShop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace maint;

namespace {

// Returns the new article's id taken from the returning clause, so the probe can sell this
// article.
qint64 addArticle(Database &db, const QString &name)
{
    Query q(db);
    q.prepare(S("insert into 商品列表 (商品名称,货号,零售价格,数量) values (:n,'P1',10,0) returning id"));
    q.bind(S("n"), name);
    return q.execReturningKey();
}

// Sale numbers from the probe's "POSTED <number>" output lines, in the order printed.
QStringList posted(const QByteArray &out)
{
    QStringList numbers;
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("POSTED ")) numbers << QString::fromUtf8(line.mid(7)).trimmed();
    return numbers;
}

// Removes the WAL, shared-memory and journal files beside a SQLite database, so the main file
// alone holds all its data.
void removeSidecars(const QString &path)
{
    for (const char *s : {"-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(s));
}

} // namespace

TEST(FileBackup, ACopyTakenWhileAnotherProcessSellsRestoresEverySaleCommittedBeforeIt)
{
    TestShop shop;
    Database &db = shop.db();
    exec(db, S("insert into 库房名称 (库房名称,所属分店) values ('总仓','总部')"));
    const qint64 article = addArticle(db, S("探针"));
    // Each sale the probe posts has three lines; the stock and detail checks below use this count.
    const int lines = 3;
    QProcess till;
    till.start(probePath(), {S("sqlite"), shop.file(S("data.mdb")), S("checkout"), shop.file(S("till.mdb")),
                             S("400"), QString::number(article), QString::number(lines)});
    ASSERT_TRUE(till.waitForStarted(10000));
    QByteArray out;
    while (posted(out).size() < 30 && till.waitForReadyRead(30000)) out += till.readAllStandardOutput();
    ASSERT_GE(posted(out).size(), 30) << till.readAllStandardError().toStdString();
    // Output already printed is read before the copy starts, so `before` lists only sales
    // committed before the backup.
    out += till.readAllStandardOutput();
    const QStringList before = posted(out);   // committed before the copy began

    const QString target = shop.file(S("营业中备份.mdb"));
    const QString written = admin::backupSqliteFile(shop.file(S("data.mdb")), target);
    EXPECT_EQ(written, target);
    // The probe must still be selling, so the copy was really taken while another process was
    // writing.
    EXPECT_EQ(till.state(), QProcess::Running) << "the sales should still be going on";
    EXPECT_EQ(admin::checkShopFile(written), QString());
    // No temporary part file is left next to the finished backup.
    EXPECT_FALSE(QFileInfo::exists(admin::partFile(target)));

    ASSERT_TRUE(till.waitForFinished(300000));
    ASSERT_EQ(till.exitCode(), 0) << till.readAllStandardError().toStdString();
    out += till.readAllStandardOutput();
    const qint64 all = posted(out).size();
    ASSERT_GT(all, before.size());

    // The restore steps run in this order: prepare checks and stages the backup, keepSafetyCopy
    // saves the current data, and replace swaps it in on the open connection.
    admin::SqliteRestore restore(shop.file(S("data.mdb")), written);
    restore.prepare();
    const QString safety = restore.keepSafetyCopy();
    restore.replace(db);
    // The shop is reopened so that the checks below read the restored file.
    shop.close();
    shop.open();
    Database &restored = shop.db();
    for (const QString &n : before)
        EXPECT_EQ(count(restored, S("select count(*) from 销售总表 where 销售单号=:n"), {{S("n"), n}}), 1) << n.toStdString();
    const qint64 sales = rows(restored, S("销售总表"));
    EXPECT_GE(sales, before.size());
    // At least every sale committed before the copy, and fewer than all sales, so the backup is a
    // snapshot taken during the run.
    EXPECT_LT(sales, all);
    // Whole sales only, and the stock matches them.
    EXPECT_EQ(count(restored, S("select count(*) from 销售总表 h where (select count(*) from 销售明细表 d "
                                "where d.销售单号=h.销售单号)<>:n"), {{S("n"), lines}}), 0);
    // Stock started at 0 and each posted line is expected to take one unit. For example, 40 sales
    // of 3 lines must sum to -120.
    EXPECT_EQ(count(restored, S("select coalesce(sum(数量),0) from 库存尺码表")), -sales * lines);
    // The safety copy holds everything up to the restore.
    shop.close();
    auto kept = Database::openSqliteReadOnly(safety);
    // The safety copy was taken after the probe had finished, so it holds every sale.
    EXPECT_EQ(rows(*kept, S("销售总表")), all);
}

TEST(FileBackup, NamesAreNeverReusedAndEndInMdbOnce)
{
    struct Case { const char *chosen, *expected; };
    // .mdb is added unless the name already ends in it, in any case; a different extension such as
    // .bak keeps it and gets .mdb added.
    for (const Case &c : {Case{"/x/备份", "/x/备份.mdb"}, Case{"/x/备份.mdb", "/x/备份.mdb"}, Case{"/x/B.MDB", "/x/B.MDB"},
                          Case{"/x/a.bak", "/x/a.bak.mdb"}})
        EXPECT_EQ(admin::backupFileName(S(c.chosen)), S(c.expected)) << c.chosen;

    TestShop shop;
    const QString target = shop.file(S("备份.mdb"));
    ASSERT_EQ(admin::backupSqliteFile(shop.file(S("data.mdb")), target), target);
    const QByteArray first = readAll(target);
    addArticle(shop.db(), S("后来的商品"));
    // Later backups to a name that is taken get (2), then (3), inserted before the extension.
    EXPECT_EQ(admin::backupSqliteFile(shop.file(S("data.mdb")), target), shop.file(S("备份(2).mdb")));
    EXPECT_EQ(admin::backupSqliteFile(shop.file(S("data.mdb")), target), shop.file(S("备份(3).mdb")));
    EXPECT_EQ(readAll(target), first);
    auto second = Database::openSqliteReadOnly(shop.file(S("备份(2).mdb")));
    // The second backup holds the data as it was when that backup was taken.
    EXPECT_EQ(count(*second, S("select count(*) from 商品列表 where 商品名称='后来的商品'")), 1);
}

TEST(FileBackup, OnlyASoundShopDatabasePassesTheCheck)
{
    TestShop shop;
    // Three hundred articles make the file span enough pages for the damage below to leave the
    // first page, and so the header, intact.
    for (int i = 0; i < 300; ++i) addArticle(shop.db(), QStringLiteral("商品%1").arg(i));
    const QString good = admin::backupSqliteFile(shop.file(S("data.mdb")), shop.file(S("good.mdb")));
    ASSERT_EQ(admin::checkShopFile(good), QString());
    const QByteArray bytes = readAll(good);
    auto write = [&](const char *name, const QByteArray &data) {
        QFile f(shop.file(S(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return shop.file(S(name));
    };
    // Pages past the first overwritten: the header still says SQLite.
    QByteArray damaged = bytes;
    // Bytes from 4096*3 = 12288 up to 4096*6 = 24576, or up to 100 bytes before the end in a
    // smaller file, are overwritten.
    for (int i = 4096 * 3; i < damaged.size() - 100 && i < 4096 * 6; ++i) damaged[i] = char(0x5a);
    const QString foreign = shop.file(S("foreign.mdb"));
    { auto db = Database::openSqlite(foreign); db->execute(S("create table 别的表 (a)")); }
    const QString newer = admin::backupSqliteFile(shop.file(S("data.mdb")), shop.file(S("newer.mdb")));
    { auto db = Database::openSqlite(newer); db->execute(S("update 版本号 set 版本号='999912310001'")); }
    const QString noVersion = admin::backupSqliteFile(shop.file(S("data.mdb")), shop.file(S("noversion.mdb")));
    { auto db = Database::openSqlite(noVersion); db->execute(S("delete from 版本号")); }

    struct Case { QString path; const char *says; };
    for (const Case &c : {Case{shop.file(S("missing.mdb")), "不存在"}, Case{write("text.mdb", "just text"), "不是数据库"},
                          Case{write("damaged.mdb", damaged), "损坏"}, Case{foreign, "没有本系统的数据表"},
                          Case{newer, "更新版本"}, Case{noVersion, "版本号"},
                          Case{write("half.mdb", bytes.left(bytes.size() / 2)), ""}}) {
        const QString problem = admin::checkShopFile(c.path);
        EXPECT_FALSE(problem.isEmpty()) << c.path.toStdString();
        EXPECT_TRUE(problem.contains(S(c.says))) << problem.toStdString();
    }
}

TEST(FileBackup, ARestoreOfABadFileOrWhileAnotherProgramHoldsTheShopChangesNothing)
{
    TestShop shop;
    Database &db = shop.db();
    exec(db, S("insert into 库房名称 (库房名称,所属分店) values ('总仓','总部')"));
    const qint64 article = addArticle(db, S("现有"));
    const QString backup = admin::backupSqliteFile(shop.file(S("data.mdb")), shop.file(S("b.mdb")));
    addArticle(db, S("备份之后"));

    QFile bad(shop.file(S("bad.mdb")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    admin::SqliteRestore refused(shop.file(S("data.mdb")), bad.fileName());
    // An unreadable backup is refused in prepare, before any staged file exists.
    EXPECT_THROW(refused.prepare(), admin::MaintenanceError);
    EXPECT_FALSE(QFileInfo::exists(shop.file(S("data.mdb.restore"))));

    // Another workstation in the middle of a posting.
    QProcess other;
    // The probe's hold mode keeps a posting open on the shop file and prints HOLDING once it is
    // holding.
    other.start(probePath(), {S("sqlite"), shop.file(S("data.mdb")), S("hold"), QString::number(article)});
    ASSERT_TRUE(other.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("HOLDING") && other.waitForReadyRead(30000)) out += other.readAllStandardOutput();
    ASSERT_TRUE(out.contains("HOLDING")) << other.readAllStandardError().toStdString();
    admin::SqliteRestore restore(shop.file(S("data.mdb")), backup);
    restore.prepare();
    restore.keepSafetyCopy();
    try {
        // replace must throw while the file is in use; reaching the next line means the restore
        // went ahead.
        restore.replace(db);
        ADD_FAILURE() << "the restore went ahead while another program had the shop open";
    } catch (const admin::MaintenanceError &e) {
        EXPECT_TRUE(e.text().contains(S("正在使用数据文件"))) << e.text().toStdString();
    }
    // discard removes the staged file, so no data.mdb.restore remains.
    restore.discard();
    other.kill();
    other.waitForFinished(10000);
    // Still the current data, and the connection works.
    EXPECT_EQ(rows(db, S("商品列表")), 2);
    EXPECT_FALSE(QFileInfo::exists(shop.file(S("data.mdb.restore"))));
}

TEST(FileBackup, ARestoreKilledAtAnyPointLeavesAShopThatOpensWithTheOldOrTheNewData)
{
    TestShop shop;
    addArticle(shop.db(), S("两边都有"));
    addArticle(shop.db(), S("只在备份里"));
    const QString backup = admin::backupSqliteFile(shop.file(S("data.mdb")), shop.file(S("新数据.mdb")));
    // The backup holds 两边都有 and 只在备份里; the current data holds 两边都有 and 只在当前.
    exec(shop.db(), S("delete from 商品列表 where 商品名称='只在备份里'"));
    addArticle(shop.db(), S("只在当前"));
    shop.close();
    const QString data = shop.file(S("data.mdb"));
    // With the shop closed and the sidecars removed, `old` holds the whole current database.
    removeSidecars(data);
    const QByteArray old = readAll(data);

    // 1 article only in the old data, 2 only in the new.
    auto which = [&]() -> int {
        shop.open();
        const qint64 oldOnly = count(shop.db(), S("select count(*) from 商品列表 where 商品名称='只在当前'"));
        const qint64 newOnly = count(shop.db(), S("select count(*) from 商品列表 where 商品名称='只在备份里'"));
        const qint64 both = count(shop.db(), S("select count(*) from 商品列表 where 商品名称='两边都有'"));
        shop.close();
        EXPECT_EQ(both, 1);
        EXPECT_NE(oldOnly, newOnly);
        return newOnly == 1 ? 2 : 1;
    };
    // Puts the old bytes back and removes the sidecars and any staged .restore file, so every run
    // starts from the same file.
    auto reset = [&] {
        removeSidecars(data);
        QFile::remove(data + S(".restore"));
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    };
    // killAt makes the probe stop itself at that restore step; a killAfterUs of 0 or more kills it
    // from outside after that many microseconds. Returns true when the probe ended by crashing.
    auto run = [&](int killAt, int killAfterUs) {
        QProcess p;
        p.start(probePath(), {S("restore"), data, backup, QString::number(killAt)});
        EXPECT_TRUE(p.waitForStarted(10000));
        if (killAfterUs >= 0) {
            QThread::usleep(killAfterUs);
            p.kill();
        }
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitStatus() == QProcess::CrashExit;
    };

    // At each step of the restore (0 checked ... 5 reopened).
    for (int step = 0; step <= 5; ++step) {
        SCOPED_TRACE(step);
        reset();
        EXPECT_TRUE(run(step, -1));
        // Killed at the Replaced step or any later one, the shop must open with the new data;
        // killed before it, with the old data.
        EXPECT_EQ(which(), step >= int(admin::RestoreStep::Replaced) ? 2 : 1);
    }
    // Not killed: the new data.
    reset();
    EXPECT_FALSE(run(-1, -1));
    EXPECT_EQ(which(), 2);
    // Killed from outside at random moments: one or the other, never a broken file.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        reset();
        // A random delay below 60000 µs, that is 60 ms.
        run(-1, int(QRandomGenerator::global()->bounded(60000)));
        const int got = which();
        EXPECT_TRUE(got == 1 || got == 2);
    }
}

// Copies of the shop's data hold members' personal data, operators' password hashes
// and the SMS account: each is its owner's alone (0600), like kf.ini, whatever the
// umask and wherever it is saved; a new shop folder is the owner's alone (0700).
TEST(FileBackup, CopiesOfTheDataAndANewShopFolderAreTheOwnersAlone)
{
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        // Keeps only the permission bits. A failed stat gives 0xffff, so a missing file can never
        // match 0600.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xffffu;
    };
    // Umask 022 would leave new files at 0644, so the 0600 checks pass only if the code sets the
    // mode itself.
    const mode_t oldMask = ::umask(022);
    TestShop shop;
    QTemporaryDir elsewhere;
    // The restore is staged from a fresh backup so that its staged file and safety copy can be
    // checked too.
    admin::SqliteRestore restore(shop.file(S("data.mdb")), admin::backupSqliteFile(shop.file(S("data.mdb")), shop.file(S("b.mdb"))));
    restore.prepare();
    struct Case { const char *what; QString path; };
    const Case cases[] = {
        {"backup in the shop folder", shop.file(S("b.mdb"))},
        {"backup saved elsewhere", admin::backupSqliteFile(shop.file(S("data.mdb")), elsewhere.filePath(S("备份.mdb")))},
        {"staged restore", restore.stagedFile()},
        {"safety copy", restore.keepSafetyCopy()},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QFileInfo::exists(c.path)) << c.what;
        EXPECT_EQ(modeOf(c.path), 0600u) << c.what;
    }
    EXPECT_TRUE(QFileInfo(restore.safetyCopy()).fileName().startsWith(S("恢复前自动备份")));
    restore.replace(shop.db());
    // The data file is still 0600 after replace has swapped in the restored copy.
    EXPECT_EQ(modeOf(shop.file(S("data.mdb"))), 0600u) << "the restored data";

    const QString folder = elsewhere.filePath(S("新店/门店一"));
    // Both levels of the folder path are created by makeShopFolder, and the last one must be 0700.
    ASSERT_TRUE(makeShopFolder(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(makeShopFolder(folder)) << "an existing folder is fine";
    ::umask(oldMask);
}
