/*
 * Tests of the schema upgrade that runs during startup from a patch database, buding.mdb, in the
 * program folder. Each patch row carries a version, a kind and SQL. The main database takes rows
 * of kind "sql" on PostgreSQL or "access" on SQLite, and the scratch database takes kind "本地".
 * PatchFolder writes a test-made patch database and points paths().programDir at it. Other tests
 * point programDir at QV_BIN_DIR, set a shop back to an older version, and run the shipped patches
 * against it. parsePatchSource, the text form of patches, is tested as well.
 */
#include "StockFixture.h"

#include "app/SchemaUpgrade.h"
#include "app/Session.h"
#include "app/schema/Schema.h"
#include "support/TestShop.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The patch kind that applies to the main database on each engine. otherKind gives the one that
// must be ignored there.
QString mainKind(Engine e) { return e == Engine::PostgreSQL ? QStringLiteral("sql") : QStringLiteral("access"); }
QString otherKind(Engine e) { return e == Engine::PostgreSQL ? QStringLiteral("access") : QStringLiteral("sql"); }

// A patch database of the test's own in a folder that stands for the program's.
class PatchFolder {
public:
    // Writes buding.mdb into the temporary folder and makes that folder the program folder, so the
    // next open() reads these rows.
    void write(const QList<PatchRow> &rows)
    {
        writePatchDatabase(dir_.filePath(QStringLiteral("buding.mdb")), rows);
        paths().programDir = dir_.path();
    }
    // Points the program folder at a folder that holds no buding.mdb.
    void useEmptyFolder() { paths().programDir = dir_.path(); }
private:
    // The folder and its patch database are removed when the PatchFolder is destroyed.
    QTemporaryDir dir_;
};

// The name is placed inside SQL quotes as it is, so test names must not contain a single quote.
QString insertBranch(const QString &name) { return QStringLiteral("insert into 分店 (分店) values ('%1')").arg(name); }
QString insertCartLine(const QString &name) { return QStringLiteral("insert into 销售临时表 (商品名称) values ('%1')").arg(name); }

// Collects one column from every row, in the order the query returns them.
QStringList column(Database &db, const QString &sql, const QString &col)
{
    Query q(db);
    q.exec(sql);
    QStringList out;
    while (q.next()) out << q.text(col);
    return out;
}

QStringList branches(Database &db) { return column(db, QStringLiteral("select * from 分店 order by id"), QStringLiteral("分店")); }
QStringList cartLines(Database &db) { return column(db, QStringLiteral("select * from 销售临时表 order by id"), QStringLiteral("商品名称")); }
// Returned as a list, so a test also checks that 版本号 has exactly one row.
QStringList version(Database &db) { return column(db, QStringLiteral("select * from 版本号"), QStringLiteral("版本号")); }

} // namespace

class UpgradeOnEngines : public ::testing::TestWithParam<Engine> {};

// Main rows run in the patch table's stored order (B before A), and scratch rows run in version
// order. Rows not newer than the stored version are skipped, as are rows of the other kind. A
// failing statement is skipped without stopping the rest. Two rows with the same version both run.
TEST_P(UpgradeOnEngines, RunsNewStatementsOnceInTheirOrderSkippingFailures)
{
    QV_REQUIRE_ENGINE(GetParam());
    const Engine e = GetParam();
    TestShop shop(e, false);
    PatchFolder patch;
    const QString base = QString::fromLatin1(schema::kSchemaVersion);
    patch.write({
        {base, mainKind(e), insertBranch(QStringLiteral("已有版本"))},          // not newer than a new shop
        {QStringLiteral("201402010000"), mainKind(e), insertBranch(QStringLiteral("B"))},
        {QStringLiteral("201401010000"), mainKind(e), insertBranch(QStringLiteral("A"))},
        {QStringLiteral("201401150000"), mainKind(e), QStringLiteral("insert into 没有的表 values (1)")},
        {QStringLiteral("201403010000"), mainKind(e), insertBranch(QStringLiteral("C"))},
        {QStringLiteral("201403010000"), mainKind(e), QStringLiteral("ALTER TABLE 分店 ADD 电话 TEXT")},
        {QStringLiteral("201405010000"), otherKind(e), insertBranch(QStringLiteral("别的库"))},
        {QStringLiteral("201402010000"), QStringLiteral("本地"), insertCartLine(QStringLiteral("B"))},
        {QStringLiteral("201401010000"), QStringLiteral("本地"), insertCartLine(QStringLiteral("A"))},
        {QStringLiteral("201401200000"), QStringLiteral("本地"), QStringLiteral("this is not sql")},
        {QStringLiteral("201403010000"), QStringLiteral("本地"), insertCartLine(QStringLiteral("C"))},
    });
    TDM &dm = shop.open();

    // Main database: the patch table's stored order; scratch: version order.
    EXPECT_EQ(branches(dm.ADOConnection1), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(cartLines(dm.ADOtemp), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_NO_THROW(Query(dm.ADOConnection1).exec(QStringLiteral("select 电话 from 分店")));
    // Each database ends at the highest version it ran: 201403010000 in both.
    EXPECT_EQ(version(dm.ADOConnection1), QStringList{QStringLiteral("201403010000")});
    EXPECT_EQ(version(dm.ADOtemp), QStringList{QStringLiteral("201403010000")});
    // Exactly one notice, worded for the local database, even though both databases moved.
    EXPECT_EQ(dm.notices, QStringList{QStringLiteral("本地数据库版本升级到：201403010000")});

    // The second start finds both databases current and runs nothing.
    shop.close();
    TDM &again = shop.open();
    EXPECT_EQ(branches(again.ADOConnection1).size(), 3);
    EXPECT_EQ(cartLines(again.ADOtemp).size(), 3);
    EXPECT_TRUE(again.notices.isEmpty());
}

// Without rows of the main kind, the main version is stored as an empty string. Later, both rows
// (201001010000 and 201401010000) run, since empty sorts below any version, and the version
// becomes the highest of them.
TEST_P(UpgradeOnEngines, NoRowsForTheMainKindStoreAnEmptyVersionUntilRowsArrive)
{
    QV_REQUIRE_ENGINE(GetParam());
    const Engine e = GetParam();
    TestShop shop(e, false);
    PatchFolder patch;
    patch.write({{QStringLiteral("201401010000"), otherKind(e), insertBranch(QStringLiteral("别的库"))}});
    shop.open();
    EXPECT_EQ(version(shop.db()), QStringList{QString()});
    EXPECT_TRUE(branches(shop.db()).isEmpty());
    // No scratch rows: its version stays and nothing is announced.
    EXPECT_EQ(version(shop.temp()), QStringList{QString::fromLatin1(schema::kSchemaVersion)});
    EXPECT_TRUE(shop.dm().notices.isEmpty());

    // An empty version is below every version: all rows of the kind run.
    shop.close();
    patch.write({{QStringLiteral("201001010000"), mainKind(e), insertBranch(QStringLiteral("旧"))},
                 {QStringLiteral("201401010000"), mainKind(e), insertBranch(QStringLiteral("新"))}});
    shop.open();
    EXPECT_EQ(branches(shop.db()), (QStringList{QStringLiteral("旧"), QStringLiteral("新")}));
    EXPECT_EQ(version(shop.db()), QStringList{QStringLiteral("201401010000")});
}

// The stored "2014.0101.0000" compares as 201401010000. The row at that version is not newer and
// is skipped, while 201401010001 runs.
TEST_P(UpgradeOnEngines, DotsAreRemovedFromStoredVersions)
{
    QV_REQUIRE_ENGINE(GetParam());
    const Engine e = GetParam();
    TestShop shop(e);
    Query(shop.db()).exec(QStringLiteral("update 版本号 set 版本号='2014.0101.0000'"));
    shop.close();
    PatchFolder patch;
    patch.write({{QStringLiteral("201401010000"), mainKind(e), insertBranch(QStringLiteral("同版本"))},
                 {QStringLiteral("201401010001"), mainKind(e), insertBranch(QStringLiteral("更新"))}});
    shop.open();
    EXPECT_EQ(branches(shop.db()), QStringList{QStringLiteral("更新")});
}

// A scratch database without 版本号 starts from kScratchBaseVersion. The row at 201210290000 is not
// newer than that and is skipped, while the later row runs and sets the version.
TEST_P(UpgradeOnEngines, ScratchWithoutVersionTableStartsAtTheBuiltInVersion)
{
    QV_REQUIRE_ENGINE(GetParam());
    const Engine e = GetParam();
    TestShop shop(e);
    shop.temp().execute(QStringLiteral("drop table 版本号"));
    shop.close();
    PatchFolder patch;
    patch.write({{QStringLiteral("201210290000"), QStringLiteral("本地"), insertCartLine(QStringLiteral("基线"))},
                 {QStringLiteral("201211010000"), QStringLiteral("本地"), insertCartLine(QStringLiteral("补丁"))}});
    shop.open();
    EXPECT_EQ(cartLines(shop.temp()), QStringList{QStringLiteral("补丁")});
    EXPECT_EQ(version(shop.temp()), QStringList{QStringLiteral("201211010000")});
    EXPECT_EQ(shop.dm().notices, QStringList{QStringLiteral("本地数据库版本升级到：201211010000")});
}

// No scratch rows: 版本号 comes back holding kScratchBaseVersion, and nothing is announced.
TEST_P(UpgradeOnEngines, ScratchWithoutVersionTableAndNoPatchKeepsTheBuiltInVersion)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    shop.temp().execute(QStringLiteral("drop table 版本号"));
    shop.close();
    PatchFolder patch;
    patch.write({{QStringLiteral("201401010000"), mainKind(GetParam()), insertBranch(QStringLiteral("A"))}});
    shop.open();
    EXPECT_EQ(version(shop.temp()), QStringList{QString::fromLatin1(SchemaUpgrade::kScratchBaseVersion)});
    EXPECT_TRUE(shop.dm().notices.isEmpty());
}

// A missing buding.mdb gives one notice that starts with 数据库升级出错： and names the file. Startup goes
// on, and the stored version is untouched.
TEST_P(UpgradeOnEngines, MissingPatchDatabaseOrMainVersionTableIsReportedAndStartUpGoesOn)
{
    QV_REQUIRE_ENGINE(GetParam());
    const Engine e = GetParam();
    TestShop shop(e, false);
    PatchFolder patch;
    patch.useEmptyFolder();
    ASSERT_NO_THROW(shop.open());
    ASSERT_EQ(shop.dm().notices.size(), 1);
    EXPECT_TRUE(shop.dm().notices[0].startsWith(QStringLiteral("数据库升级出错："))) << shop.dm().notices[0].toStdString();
    EXPECT_TRUE(shop.dm().notices[0].contains(QStringLiteral("buding.mdb"))) << shop.dm().notices[0].toStdString();
    EXPECT_EQ(version(shop.db()), QStringList{QString::fromLatin1(schema::kSchemaVersion)});

    // No 版本号 in the main database: reported, and the scratch upgrade is skipped too.
    shop.db().execute(QStringLiteral("drop table 版本号"));
    shop.close();
    patch.write({{QStringLiteral("201401010000"), mainKind(e), insertBranch(QStringLiteral("A"))},
                 {QStringLiteral("201401010000"), QStringLiteral("本地"), insertCartLine(QStringLiteral("A"))}});
    ASSERT_NO_THROW(shop.open());
    EXPECT_EQ(shop.dm().notices.size(), 1);
    EXPECT_FALSE(shop.db().tableExists(QStringLiteral("版本号")));
    EXPECT_TRUE(branches(shop.db()).isEmpty());
    EXPECT_TRUE(cartLines(shop.temp()).isEmpty());
}

// 数据还原 has a right of its own at position 5 of right5: admin and whoever may
// initialise the data get it, nobody else, whatever the length of his string.
TEST_P(UpgradeOnEngines, ShippedPatchesGiveDataRestoreToThoseWhoMayInitialiseTheData)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    struct Case {
        const char *user, *before, *after;
    };
    const Case cases[] = {
        {"admin", "0000", "00001"},
        {"初始化", "0001", "00011"},
        {"收银", "1110", "11100"},
        {"短串", "1", "10000"},
        {"空白", "", "00000"},
        {"满权", "11111111111111111111", "11111111111111111111"},
        {"满权无初始化", "11101111111111111111", "11100111111111111111"},
    };
    {
        TDM &dm = shop.open();
        dm.ADOConnection1.execute(QStringLiteral("delete from 登陆"));
        for (const Case &c : cases)
            fixture::addOperator(dm.ADOConnection1, QString::fromUtf8(c.user), QString(), QStringLiteral("总部"),
                                 {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                  QString::fromUtf8(c.before)});
        // Setting the version back to 201306010049 makes the shipped rows after it run. The
        // version then ends at kSchemaVersion.
        dm.ADOConnection1.execute(QStringLiteral("update 版本号 set 版本号='201306010049'"));
        shop.close();
    }
    TDM &dm = shop.open();
    for (const Case &c : cases) {
        Query q(dm.ADOConnection1);
        q.prepare(QStringLiteral("select right5 from 登陆 where 用户=:u"));
        q.bind(QStringLiteral("u"), QString::fromUtf8(c.user)).exec();
        ASSERT_TRUE(q.next()) << c.user;
        EXPECT_EQ(q.text(QStringLiteral("right5")), QString::fromUtf8(c.after)) << c.user;
    }
    EXPECT_EQ(version(dm.ADOConnection1), QStringList{QString::fromLatin1(schema::kSchemaVersion)});
}

// The outbox gains the moment a row was queued; rows still waiting when the
// upgrade runs count as queued then, rows already attempted keep none.
TEST_P(UpgradeOnEngines, ShippedPatchesGiveWaitingSmsRowsTheUpgradeAsTheirQueuedMoment)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    {
        TDM &dm = shop.open();
        Database &db = dm.ADOConnection1;
        db.execute(QStringLiteral("ALTER TABLE fasongneirong DROP COLUMN rdsj"));
        db.execute(QStringLiteral("insert into fasongneirong (shouji,neirong,fasongwanbi) values ('1','waiting',%1)")
                       .arg(GetParam() == Engine::SQLite ? QStringLiteral("0") : QStringLiteral("false")));
        db.execute(QStringLiteral("insert into fasongneirong (shouji,neirong,fasongwanbi,zt) values ('2','sent',%1,'发送成功')")
                       .arg(GetParam() == Engine::SQLite ? QStringLiteral("1") : QStringLiteral("true")));
        db.execute(QStringLiteral("update 版本号 set 版本号='201306010049'"));
        shop.close();
    }
    // A two-second margin on each side of open() brackets the moment the upgrade writes into the
    // waiting row.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    TDM &dm = shop.open();
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    Query q(dm.ADOConnection1);
    // Ordering by zdid gives the waiting row first and the sent row second.
    q.exec(QStringLiteral("select neirong, rdsj from fasongneirong order by zdid"));
    ASSERT_TRUE(q.next());
    const QDateTime queued = q.moment(QStringLiteral("rdsj"));
    EXPECT_TRUE(queued >= before && queued <= after) << queued.toString(Qt::ISODate).toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(QStringLiteral("rdsj")).isNull());
    EXPECT_EQ(version(dm.ADOConnection1), QStringList{QString::fromLatin1(schema::kSchemaVersion)});
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeOnEngines, ::testing::ValuesIn(testEngines()), EngineParamName());

// A new database starts at the newest shipped version, so it runs no shipped patch.
TEST(ShippedPatches, NewestVersionOfEveryKindIsTheNewDatabaseVersion)
{
    auto patch = Database::openSqliteReadOnly(QStringLiteral(QV_BIN_DIR "/buding.mdb"));
    for (const QString kind : {QStringLiteral("access"), QStringLiteral("sql"), QStringLiteral("本地")}) {
        Query q(*patch);
        q.prepare(QStringLiteral("select max(版本号) as cc from 命令表 where 数据库=:k"));
        q.bind(QStringLiteral("k"), kind).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(QStringLiteral("cc")).remove(u'.'), QString::fromLatin1(schema::kSchemaVersion)) << kind.toStdString();
    }
}

// A header "@@ version kind" starts each patch. Lines starting with '#' and blank lines are
// dropped, and the trailing ';' is removed, while the SQL keeps its inner line breaks and
// indentation.
TEST(PatchSource, ParsesPatchesAndRejectsMalformedOnes)
{
    QList<PatchRow> rows;
    QString error;
    ASSERT_TRUE(parsePatchSource(QStringLiteral("# comment\n@@ 201401010000 access\n\n# note\nALTER TABLE 分店\n  ADD 电话 TEXT;\n"
                                                "\n# about the next patch\n"
                                                "@@ 201401020000 本地\nselect 1\n"), &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].version, QStringLiteral("201401010000"));
    EXPECT_EQ(rows[0].kind, QStringLiteral("access"));
    EXPECT_EQ(rows[0].sql, QStringLiteral("ALTER TABLE 分店\n  ADD 电话 TEXT"));
    EXPECT_EQ(rows[1].kind, QStringLiteral("本地"));

    // A header without a kind is rejected, with the error prefixed by its line number ("1:"). A
    // patch with no SQL before the next header is rejected too.
    EXPECT_FALSE(parsePatchSource(QStringLiteral("@@ 201401010000\nselect 1\n"), &rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("1:")));
    EXPECT_FALSE(parsePatchSource(QStringLiteral("@@ 201401010000 sql\n\n@@ 201401020000 sql\nselect 1\n"), &rows, &error));
}

// A database from before the SMS gateways' addresses were kept gets the two
// columns from the shipped patches, on either engine.
TEST_P(UpgradeOnEngines, ShippedPatchesGiveAnOlderSmsAccountItsGatewayAddresses)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    {
        TDM &dm = shop.open();
        for (const char *c : {"网关1地址", "网关2地址"})
            dm.ADOConnection1.execute(QStringLiteral("ALTER TABLE 短信帐户 DROP COLUMN %1").arg(QString::fromUtf8(c)));
        dm.ADOConnection1.execute(QStringLiteral("update 版本号 set 版本号='201306010010'"));
        shop.close();
    }
    TDM &dm = shop.open();
    EXPECT_NO_THROW(Query(dm.ADOConnection1).exec(QStringLiteral("select 网关1地址, 网关2地址 from 短信帐户")));
    EXPECT_EQ(version(dm.ADOConnection1), QStringList{QString::fromLatin1(schema::kSchemaVersion)});
}

// Rights added to a menu since an operator's strings were written: an operator gets
// them when he holds the entries they belong with, admin always; strings that
// already reach them (never cut by the operators window) keep what they say.
TEST_P(UpgradeOnEngines, ShippedPatchesAppendTheNewRightsToOlderOperators)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    struct Case {
        const char *user;
        const char *right2, *right3, *right4;        // as stored before
        const char *want2, *want3, *want4;          // after the upgrade
    };
    const Case cases[] = {
        {"admin", "0000", "000", "000", "0000111", "0001", "00011"},
        {"供货", "0010", "110", "100", "0010101", "1101", "10011"},
        {"批发", "0100", "100", "011", "0100011", "1000", "01100"},
        {"空白", "", "", "1", "0000000", "0000", "10011"},
        {"满权", "11111111111111111111", "11111111111111111111", "11111111111111111111",
         "11111111111111111111", "11111111111111111111", "11111111111111111111"},
    };
    {
        TDM &dm = shop.open();
        dm.ADOConnection1.execute(QStringLiteral("delete from 登陆"));
        for (const Case &c : cases)
            fixture::addOperator(dm.ADOConnection1, QString::fromUtf8(c.user), QString(), QStringLiteral("总部"),
                                 {QStringLiteral("1"), QString::fromUtf8(c.right2), QString::fromUtf8(c.right3),
                                  QString::fromUtf8(c.right4), QStringLiteral("1")});
        dm.ADOConnection1.execute(QStringLiteral("update 版本号 set 版本号='201306010018'"));
        shop.close();
    }
    TDM &dm = shop.open();
    for (const Case &c : cases) {
        Query q(dm.ADOConnection1);
        q.prepare(QStringLiteral("select right2, right3, right4 from 登陆 where 用户=:u"));
        q.bind(QStringLiteral("u"), QString::fromUtf8(c.user)).exec();
        ASSERT_TRUE(q.next()) << c.user;
        EXPECT_EQ(q.text(QStringLiteral("right2")), QString::fromUtf8(c.want2)) << c.user;
        EXPECT_EQ(q.text(QStringLiteral("right3")), QString::fromUtf8(c.want3)) << c.user;
        EXPECT_EQ(q.text(QStringLiteral("right4")), QString::fromUtf8(c.want4)) << c.user;
    }
    EXPECT_EQ(version(dm.ADOConnection1), QStringList{QString::fromLatin1(schema::kSchemaVersion)});
}
