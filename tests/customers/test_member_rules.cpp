/*
 * Tests the member rules in members:: directly, without windows, once for each database engine.
 * They cover recharges, which move a balance and write its record together or not at all, and
 * searches built as SQL with bound parameters. They also cover point rounding and the import path:
 * planImport turns a SheetData into a plan holding errors, duplicates, rows and the blank-address
 * stop, and storeImport stores that plan. Sheets are built in memory with the header taken from
 * members::sheetColumns(), so each value lands in the column the import reads. The last test
 * exports members and imports the file again.
 */
#include "customers/Members.h"
#include "member_test_support.h"
#include "documents/Posting.h"

#include <QTemporaryDir>
#include <memory>

namespace {

// Each test gets its own TestShop, so no rows carry over between tests or engines.
class MemberRules : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // The engine check runs before the shop is built, so no shop is made for an engine the
        // check stops.
        QV_REQUIRE_ENGINE(GetParam());
        shop = std::make_unique<TestShop>(GetParam());
    }
    Database &db() { return shop->db(); }
    // Counts by reading every id through rows() rather than count(*), so an empty table gives 0
    // and no query result has to be parsed.
    qint64 count(const QString &table) { return rows(db(), QStringLiteral("select id from ") + table).size(); }
    std::unique_ptr<TestShop> shop;
};

// Source literals are UTF-8; this turns them into QString for table names, column names and
// expected messages.
QString s(const char *t) { return QString::fromUtf8(t); }

// A sheet in memory: row 1 the header, then the rows given as column -> text.
SheetData sheetOf(const std::vector<QMap<QString, QString>> &members)
{
    // Row 1 of every sheet is the header from sheetColumns(), so the first member is sheet row 2,
    // the row number the import's messages use.
    SheetData sheet;
    sheet.rows.push_back(members::sheetColumns());
    for (const auto &m : members) {
        QStringList row;
        // QMap::value gives an empty string for a column the member map lacks, so every row has
        // exactly one cell per sheet column.
        for (const QString &c : members::sheetColumns()) row << m.value(c);
        sheet.rows.push_back(row);
    }
    return sheet;
}

// The address defaults to a non-empty value because a blank address stops an import; tests that
// want the stop pass an empty QString.
QMap<QString, QString> member(const QString &name, const QString &card, const QString &address = QStringLiteral("杭州"))
{
    return {{QStringLiteral("客户姓名"), name}, {QStringLiteral("手工编码"), card}, {QStringLiteral("联系地址"), address}};
}

} // namespace

TEST_P(MemberRules, RechargeMovesTheBalanceAndWritesItsRecordTogether)
{
    const qint64 id = addMember(db(), {{s("客户姓名"), s("张三")}, {s("客户类型"), s("金卡")}, {s("客户地区"), s("城东")},
                                       {s("联系电话"), s("13800138000")}, {s("帐户余额"), QVariant::fromValue(*Money::parse(s("120.5")))}});
    const QDateTime at(QDate(2026, 12, 11), QTime(9, 15, 0));
    // The amount goes in as typed text and is parsed by recharge; 120.5 + 50 gives before 120.5
    // and after 170.5, and the balance column holds the after value.
    const members::Recharge r = members::recharge(db(), id, s("50"), at);
    EXPECT_EQ(r.before.toString(), s("120.5"));
    EXPECT_EQ(r.after.toString(), s("170.5"));
    EXPECT_EQ(rows(db(), s("select 帐户余额 from 零售会员")), QStringList{s("170.5")});
    // The record copies the member's id, name, type, region and phone at the time of the recharge,
    // with the three amounts beside them.
    EXPECT_EQ(rows(db(), s("select 客户编号,客户姓名,客户类型,客户地区,联系电话,充值前余额,充值金额,充值后余额 from 充值记录")),
              QStringList{QStringLiteral("%1|张三|金卡|城东|13800138000|120.5|50|170.5").arg(id)});
    Query t(db());
    t.exec(s("select 充值时间 from 充值记录"));
    ASSERT_TRUE(t.next());
    // The record's time is the moment passed in, not the clock, which is why the test can compare
    // it exactly.
    EXPECT_EQ(t.moment(s("充值时间")), at);
}

TEST_P(MemberRules, ARechargeThatCannotBeMadeWritesNothing)
{
    const qint64 id = addMember(db(), {{s("客户姓名"), s("张三")}, {s("帐户余额"), 30}});
    struct Case {
        QVariant member;
        const char *amount, *message;
    };
    // A null QVariant and an empty QString both count as no member; an id 1000 past the only
    // member is gone; amounts with words, a thousands comma or a unit are refused; -30.01 would
    // take the balance of 30 below zero by 0.01.
    const Case cases[] = {
        {QVariant(), "50", "没有选择会员，不能充值"},
        {QString(), "50", "没有选择会员，不能充值"},
        {id + 1000, "50", "该会员已不存在，充值未完成"},
        {id, "", "请输入充值金额"},
        {id, "五十", "充值金额必须是数字！"},
        {id, "1,000", "充值金额必须是数字！"},
        {id, "50元", "充值金额必须是数字！"},
        {id, "-30.01", "充值后帐户余额不能小于0（现有余额30）"},
    };
    for (const Case &c : cases) {
        try {
            members::recharge(db(), c.member, s(c.amount), QDateTime::currentDateTime());
            ADD_FAILURE() << "accepted " << c.amount;
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), s(c.message)) << c.amount;
        }
        // Checked after every case, not once at the end, so a case that wrote something and then
        // threw would be caught at that case.
        EXPECT_EQ(rows(db(), s("select 帐户余额 from 零售会员")), QStringList{s("30")});
        EXPECT_EQ(count(s("充值记录")), 0);
    }
    // Taking money off down to zero is a correction the shop may make.
    members::recharge(db(), id, s("-30"), QDateTime::currentDateTime());
    // -30 leaves exactly 0, so the limit lets the balance reach zero but not go under it.
    EXPECT_EQ(rows(db(), s("select 帐户余额 from 零售会员")), QStringList{s("0")});
}

TEST_P(MemberRules, ABalanceIsNotMovedWhenItsRecordCannotBeWritten)
{
    const qint64 id = addMember(db(), {{s("客户姓名"), s("张三")}, {s("帐户余额"), 10}});
    // With the record table gone the record cannot be written; the balance staying at 10 shows the
    // balance update does not survive the failed record.
    db().execute(s("drop table 充值记录"));
    EXPECT_THROW(members::recharge(db(), id, s("50"), QDateTime::currentDateTime()), DbError);
    EXPECT_EQ(rows(db(), s("select 帐户余额 from 零售会员")), QStringList{s("10")});
}

TEST_P(MemberRules, SearchesBindTheTypedTextAndNarrow)
{
    const QDate today = QDate::currentDate();
    addMember(db(), {{s("客户姓名"), s("100%纯棉")}, {s("客户地区"), s("城东")}, {s("联系电话"), s("13800138000,0571-88")}, {s("QQ"), s("12345")}});
    addMember(db(), {{s("客户姓名"), s("1000号")}, {s("客户地区"), s("城西")}, {s("联系电话"), s("13900139000")}, {s("QQ"), s("5_5")},
                     {s("生日月"), today.month()}, {s("生日日"), today.day()}});
    addMember(db(), {{s("客户姓名"), s("王'五")}, {s("客户地区"), s("城东")}, {s("联系电话"), s("0571-1388")}, {s("QQ"), s("545")},
                     {s("生日月"), today.month()}, {s("生日日"), today.addDays(1).day()}});
    // Runs the statement as searchStatement builds it, binding its params and adding an order by
    // id, and returns the names found as one comma-joined string.
    auto names = [&](const members::Search &f) {
        const members::Statement st = members::searchStatement(f);
        Query q(db());
        q.prepare(st.sql + s(" order by id"));
        q.bind(st.params);
        q.exec();
        QStringList r;
        while (q.next()) r << q.text(s("客户姓名"));
        return r.join(u',');
    };
    members::Search all;
    EXPECT_EQ(names(all), s("100%纯棉,1000号,王'五"));
    members::Search f;
    f.byName = true;
    f.name = s("100%");
    // The typed text is bound and matched literally: 100% would also match 1000号 if % were a
    // wildcard.
    EXPECT_EQ(names(f), s("100%纯棉"));   // % is a character here, not "anything"
    f.name = s("'");
    EXPECT_EQ(names(f), s("王'五"));
    f = {};
    f.byQQ = true;
    // Likewise _ matches only the QQ that holds an underscore (5_5), not 545.
    f.qq = s("_");
    EXPECT_EQ(names(f), s("1000号"));
    f = {};
    f.byPhone = true;
    // Phone is a substring match: 138 is inside 13800138000,0571-88 and 0571-1388 but not
    // 13900139000.
    f.phone = s("138");
    EXPECT_EQ(names(f), s("100%纯棉,王'五"));
    // Each further condition is ANDed onto the phone filter; region 城东 and QQ containing 4 (12345,
    // 545) keep both members, then name 五 leaves one.
    f.byRegion = true;
    f.region = s("城东");
    EXPECT_EQ(names(f), s("100%纯棉,王'五"));
    f.byQQ = true;
    f.qq = s("4");
    EXPECT_EQ(names(f), s("100%纯棉,王'五"));
    f.byName = true;
    f.name = s("五");
    EXPECT_EQ(names(f), s("王'五"));
    f = {};
    // Only month and day are compared with today; the third member's day is tomorrow's, so only
    // 1000号 matches.
    f.birthdayToday = true;
    f.today = today;
    EXPECT_EQ(names(f), s("1000号"));
}

TEST_P(MemberRules, PointsAreRoundedByTheStore)
{
    addMember(db(), {{s("客户姓名"), s("甲")}, {s("积分"), QVariant::fromValue(*Money::parse(s("12.5")))}});
    addMember(db(), {{s("客户姓名"), s("乙")}, {s("积分"), QVariant::fromValue(*Money::parse(s("12.4")))}});
    // 12.5 becomes 13 and 12.4 becomes 12, so a half rounds up.
    members::roundPoints(db());
    EXPECT_EQ(rows(db(), s("select 积分 from 零售会员 order by id")), QStringList({s("13"), s("12")}));
}

TEST_P(MemberRules, AnImportIsCheckedWholeAndNamesEachBadCell)
{
    // Each bad row is a member 甲 without a card with one cell replaced; the other cells stay valid
    // so each row yields one error.
    auto bad = [](const char *column, const char *value) {
        QMap<QString, QString> m = member(QStringLiteral("甲"), QString());
        m.insert(s(column), s(value));
        return m;
    };
    // Only values their column cannot hold.
    const SheetData sheet = sheetOf({member(s("好人"), s("C1")), bad("购物次数", "三次"), bad("购物金额", "12元"),
                                     bad("积分", "abc"), bad("帐户余额", "1,000"), bad("生日", "32874"),
                                     bad("生日", "1990-02-30"), bad("生日月", "7月"), bad("生日日", "5.5")});
    const members::ImportPlan plan = members::planImport(db(), sheet);
    // Each error names sheet row, column letter, column name and value; for example the second
    // member is sheet row 3 and 购物次数 is the 11th sheet column, K. Every bad row is reported, not
    // just the first.
    EXPECT_EQ(plan.errors, QStringList({s("第3行K列：购物次数“三次”必须是数字"), s("第4行L列：购物金额“12元”必须是数字"),
                                        s("第5行M列：积分“abc”必须是数字"), s("第6行Q列：帐户余额“1,000”必须是数字"),
                                        s("第7行G列：生日“32874”不是日期"), s("第8行G列：生日“1990-02-30”不是日期"),
                                        s("第9行R列：生日月“7月”必须是整数"), s("第10行S列：生日日“5.5”必须是整数")}));
    // A plan with errors is refused whole even when duplicates may be skipped, and the valid row
    // 好人 is not stored either.
    EXPECT_THROW(members::storeImport(db(), plan, true), InputError);
    EXPECT_EQ(count(s("零售会员")), 0);
}

// The import makes no checks of its own: whatever the member table can hold is
// stored as typed.
TEST_P(MemberRules, AnImportStoresWhatTheTableCanHoldAsTyped)
{
    // 生日月 13, 生日日 0 and a fractional 购物次数 are not checked for range or wholeness and are stored as
    // written.
    QMap<QString, QString> m = member(s("甲"), s("C1"));
    m.insert(s("信用等级"), s("一般"));
    m.insert(s("黑名单"), s("Y"));
    m.insert(s("购物次数"), s("1.5"));
    m.insert(s("生日月"), s("13"));
    m.insert(s("生日日"), s("0"));
    QMap<QString, QString> n = member(s("乙"), s("C2"));
    n.insert(s("信用等级"), s("很好，常来"));
    // 乙 leaves 购物次数 empty, which is stored as 0, while an empty 生日月 or 生日日 stays empty.
    const members::ImportPlan plan = members::planImport(db(), sheetOf({m, n}));
    ASSERT_TRUE(plan.errors.isEmpty()) << plan.errors.join(u'\n').toStdString();
    EXPECT_EQ(members::storeImport(db(), plan, false), 2);
    EXPECT_EQ(rows(db(), s("select 客户姓名,信用等级,黑名单,购物次数,生日月,生日日 from 零售会员 order by id")),
              QStringList({s("甲|一般|Y|1.5|13|0"), s("乙|很好，常来||0||")}));
}

TEST_P(MemberRules, ImportedValuesAreTrimmedTypedAndCarryTheBirthdaysMonthAndDay)
{
    // Spaces around name, card and address are trimmed before storing.
    QMap<QString, QString> m = member(s(" 张三 "), s(" A1 "), s(" 杭州路1号 "));
    m.insert(s("生日"), s("1990/1/5"));
    // A birthday is parsed from 1990/1/5 and its month 1 and day 5 replace the 7 typed for 生日月.
    m.insert(s("生日月"), s("7"));   // the birthday decides
    m.insert(s("身份证号"), s("110101199001051234"));
    m.insert(s("购物次数"), s("3"));
    m.insert(s("购物金额"), s("99.5"));
    m.insert(s("帐户余额"), s(""));
    QMap<QString, QString> noBirthday = member(s("李四"), QString());
    // Without a birthday the typed 生日日 9 is kept and 生日月 stays empty; 帐户余额 given as empty and 积分
    // left out both store 0.
    noBirthday.insert(s("生日日"), s("9"));
    const members::ImportPlan plan = members::planImport(db(), sheetOf({m, noBirthday}));
    ASSERT_TRUE(plan.errors.isEmpty()) << plan.errors.join(u'\n').toStdString();
    EXPECT_EQ(members::storeImport(db(), plan, false), 2);
    EXPECT_EQ(rows(db(), s("select 客户姓名,手工编码,联系地址,身份证号,生日月,生日日,购物次数,购物金额,积分,帐户余额 from 零售会员 order by id")),
              QStringList({s("张三|A1|杭州路1号|110101199001051234|1|5|3|99.5|0|0"), s("李四||杭州|||9|0|0|0|0")}));
    Query q(db());
    q.exec(s("select 生日 from 零售会员 order by id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.moment(s("生日")), QDate(1990, 1, 5).startOfDay());
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(s("生日")).isNull());
}

TEST_P(MemberRules, CardsHeldOrRepeatedAreFoundBeforeAnythingIsStored)
{
    addMember(db(), {{s("客户姓名"), s("老会员")}, {s("手工编码"), s("A1")}});
    const SheetData sheet = sheetOf({member(s("甲"), s("A1")), member(s("乙"), s("B2")), member(s("丙"), s("B2")),
                                     member(s("丁"), QString()), member(s("戊"), QString())});
    const members::ImportPlan plan = members::planImport(db(), sheet);
    // Two duplicates: row 2 takes A1, already held by 老会员, and row 4 repeats row 3's B2; the first
    // row holding a card is kept and only later rows are marked. Empty cards of 丁 and 戊 never
    // collide.
    ASSERT_EQ(plan.duplicates.size(), 2u);
    EXPECT_EQ(plan.duplicates[0].sheetRow, 2);
    EXPECT_EQ(plan.duplicates[0].reason, s("已是会员老会员的卡号"));
    EXPECT_EQ(plan.duplicates[1].sheetRow, 4);
    EXPECT_EQ(plan.duplicates[1].reason, s("与第3行重复"));
    // Without the user's choice to skip them nothing is stored.
    EXPECT_THROW(members::storeImport(db(), plan, false), InputError);
    EXPECT_EQ(count(s("零售会员")), 1);
    // Skipping the duplicates stores 乙, 丁 and 戊 and returns 3.
    EXPECT_EQ(members::storeImport(db(), plan, true), 3);
    EXPECT_EQ(rows(db(), s("select 客户姓名 from 零售会员 order by id")), QStringList({s("老会员"), s("乙"), s("丁"), s("戊")}));
}

TEST_P(MemberRules, TheBlankAddressStopIsKeptAndWhatLiesBelowIsCounted)
{
    // 乙 at sheet row 3 has a blank address, so the plan keeps only 甲 from row 2.
    SheetData sheet = sheetOf({member(s("甲"), s("1")), member(s("乙"), s("2"), QString()), member(s("丙"), s("3"))});
    // Below the stop: 丙, an empty row, a row of spaces and a row with a phone; filledBelow counts
    // 2, so rows with nothing or only spaces are not counted.
    sheet.rows.push_back(QStringList());
    sheet.rows.push_back({QString(), QString(), QStringLiteral("  ")});
    sheet.rows.push_back({QString(), QString(), QStringLiteral("13800138000")});
    const members::ImportPlan plan = members::planImport(db(), sheet);
    ASSERT_EQ(plan.rows.size(), 1u);
    EXPECT_EQ(plan.stopRow, 3);
    EXPECT_EQ(plan.filledBelow, 2);
    // A blank address in the first member row gives an empty plan with stopRow 2 and 丙 counted
    // below.
    const members::ImportPlan none = members::planImport(db(), sheetOf({member(s("乙"), s("2"), QString()), member(s("丙"), s("3"))}));
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.stopRow, 2);
    EXPECT_EQ(none.filledBelow, 1);
}

TEST_P(MemberRules, ACancelledImportStoresNothing)
{
    std::vector<QMap<QString, QString>> many;
    for (int i = 0; i < 1200; ++i) many.push_back(member(QStringLiteral("会员%1").arg(i), QStringLiteral("K%1").arg(i)));
    const members::ImportPlan plan = members::planImport(db(), sheetOf(many));
    qint64 seen = 0;
    // The callback gets the count done so far; returning false at 1000 cancels, storeImport
    // returns -1 and none of the 1000 already passed remain.
    EXPECT_EQ(members::storeImport(db(), plan, false, [&](qint64 done, qint64) {
                  seen = done;
                  return done < 1000;
              }),
              -1);
    EXPECT_EQ(seen, 1000);
    EXPECT_EQ(count(s("零售会员")), 0);
    // The same plan is stored in full afterwards, so a cancelled run leaves the plan usable.
    EXPECT_EQ(members::storeImport(db(), plan, false), 1200);
}

TEST_P(MemberRules, AnExportedSheetImportsUnchanged)
{
    addMember(db(), {{s("客户类型"), s("金卡")}, {s("客户地区"), s("城东")}, {s("联系电话"), s("13800138000,13900139000")},
                     {s("客户姓名"), s("张三")}, {s("客户单位"), s("华联")}, {s("身份证号"), s("110101199001051234")},
                     {s("生日"), QDate(1990, 1, 5).startOfDay()}, {s("联系地址"), s("杭州路1号")}, {s("客户备注"), s("老客户")},
                     {s("信用等级"), s("好")}, {s("购物次数"), 3}, {s("购物金额"), QVariant::fromValue(*Money::parse(s("1234.5678")))},
                     {s("积分"), QVariant::fromValue(*Money::parse(s("30.5")))}, {s("手工编码"), s("00012345678901234567")},
                     {s("黑名单"), s("否")}, {s("QQ"), s("123456789")}, {s("帐户余额"), QVariant::fromValue(*Money::parse(s("170.5")))},
                     {s("生日月"), 1}, {s("生日日"), 5}});
    addMember(db(), {{s("客户姓名"), s("李四")}, {s("联系地址"), s("城西")}});
    addMember(db(), {{s("客户姓名"), s("王五")}, {s("联系地址"), s("城南")}, {s("客户地区"), s("城东")}});
    const QString cols = members::sheetColumns().join(u',');
    // The table is read in sheet column order so it can be compared with what comes back after the
    // round trip.
    const QStringList before = rows(db(), QStringLiteral("select %1 from 零售会员 order by id").arg(cols));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.xlsx"));
    // The rows a search shows, in the list's order.
    members::Search f;
    f.byRegion = true;
    f.region = s("城东");
    // The export follows the search and the given order: 城东 has 张三 and 王五, and name descending
    // puts 王五 in sheet row 2; column 4 is the name column.
    EXPECT_EQ(members::exportMembers(db(), members::searchStatement(f), s("\"客户姓名\" desc, \"id\" asc"), path), 2);
    SheetData sheet = readSpreadsheet(path);
    ASSERT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.rows[0], members::sheetColumns());
    EXPECT_EQ(sheet.cell(2, 4), s("王五"));
    EXPECT_EQ(sheet.cell(3, 4), s("张三"));

    // regionStatement with an empty region and no order exports all three members to the same
    // path, replacing the first file.
    EXPECT_EQ(members::exportMembers(db(), members::regionStatement(QString()), QString(), path), 3);
    sheet = readSpreadsheet(path);
    // The table is emptied so the import must recreate every member from the file alone.
    Query(db()).exec(s("delete from 零售会员"));
    const members::ImportPlan plan = members::planImport(db(), sheet);
    ASSERT_TRUE(plan.errors.isEmpty()) << plan.errors.join(u'\n').toStdString();
    EXPECT_EQ(members::storeImport(db(), plan, false), 3);
    QStringList after = rows(db(), QStringLiteral("select %1 from 零售会员 order by id").arg(cols));
    // Empty numbers of the members that had none come back as 0.
    QStringList expected = before;
    // Members added without numbers read back empty before but 0 after, since the import stores
    // empty numbers as 0; the expected rows set those four columns to 0.
    for (QString &r : expected) {
        QStringList v = r.split(u'|');
        for (const char *c : {"购物次数", "购物金额", "积分", "帐户余额"}) {
            const int i = members::sheetColumns().indexOf(s(c));
            if (v[i].isEmpty()) v[i] = s("0");
        }
        r = v.join(u'|');
    }
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberRules, ::testing::ValuesIn(testEngines()), EngineParamName());
