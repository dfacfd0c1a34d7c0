/*
 * Tests the sales and wholesale query statements once per database engine. Each test builds a
 * goods shop, writes sale headers and lines straight into the tables with addSale (and wholesale
 * detail rows by plain SQL), then loads a salesquery statement into a RecordList. It compares one
 * shown column, the grouped rows or the footer sums with the expected text. The cases cover the
 * period, return, guide and card filters, the name-grouped summary with stored costs, and the
 * wholesale page with lines of both the current and the older format.
 */
#include "WholesaleFixture.h"
#include "sales/SalesFigures.h"
#include "sales/SalesQuery.h"
#include "sales/Wholesale.h"
#include "support/TestShop.h"
#include "ui/RecordList.h"

#include <gtest/gtest.h>

using namespace salesfixture;

namespace {

// Parameterised by Engine; the suite is instantiated over testEngines(), so every TEST_P runs once
// per engine, each on its own TestShop.
class SalesQueryTest : public ::testing::TestWithParam<Engine> {
protected:
    // Three sales: yesterday (guide 小王, card 888, a returned line), today at
    // midnight (guide 小李) and today at 23:59 (card 888); a wholesale of another day.
    void addSales(Database &db, qint64 shirt, qint64 coat)
    {
        // The times sit at the edges of today, LS2 at 00:00:00 and LS3 at 23:59:59, so a one-day
        // period must include both ends. PF1, 30 days back, is outside the today and yesterday
        // periods. LS1's coat line, with quantity −1, is the only return.
        const QDate today = QDate::currentDate();
        addSale(db, QStringLiteral("LS1"), QDateTime(today.addDays(-1), QTime(12, 0)), QStringLiteral("小王"), QStringLiteral("888"),
                QStringLiteral("10"),
                {{QStringLiteral("衬衫"), QStringLiteral("6901"), 2, QStringLiteral("200"), shirt},
                 {QStringLiteral("大衣"), QStringLiteral("7701"), -1, QStringLiteral("-300"), coat}});
        addSale(db, QStringLiteral("LS2"), QDateTime(today, QTime(0, 0)), QStringLiteral("小李"), QString(), QStringLiteral("20"),
                {{QStringLiteral("衬衫"), QStringLiteral("6902"), 1, QStringLiteral("100"), shirt}});
        addSale(db, QStringLiteral("LS3"), QDateTime(today, QTime(23, 59, 59)), QString(), QStringLiteral("888"), QStringLiteral("40"),
                {{QStringLiteral("围巾"), QStringLiteral("9999"), 3, QStringLiteral("90")}});
        addSale(db, QStringLiteral("PF1"), QDateTime(today.addDays(-30), QTime(9, 0)), QStringLiteral("小王"), QString(), QStringLiteral("80"),
                {{QStringLiteral("衬衫"), QStringLiteral("6901"), 5, QStringLiteral("400"), shirt}}, QStringLiteral("批发"));
    }
};

// Loads the statement into a list over its table and returns one column's cells as text, in the
// order the statement sorts them.
QStringList shown(Database &db, const salesquery::Statement &st, const QString &column)
{
    RecordList list(db, st.table);
    list.load(st);
    return outfixture::column(list, column);
}

} // namespace

TEST_P(SalesQueryTest, EachFilterSelectsItsLinesAndHeaders)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    addSales(db, g.shirt, g.coat);
    const QDate today = QDate::currentDate();
    using salesquery::Filter;
    // A filter with only the two dates set; every other field keeps its default.
    auto period = [&](QDate from, QDate to) {
        Filter f;
        f.from = from;
        f.to = to;
        return f;
    };
    Filter returns;
    returns.returns = true;
    Filter guide;
    guide.guide = QStringLiteral("小王");
    Filter card;
    card.card = QStringLiteral("888");
    // A typed value is bound, never statement text.
    Filter quoted;
    // If this text were pasted into the statement, the appended condition would be true for every
    // row and match everything. The empty expected lists show it is compared as one literal card
    // number.
    quoted.card = QStringLiteral("888' or '1'='1");
    Filter both = period(today.addDays(-1), today.addDays(-1));
    both.card = QStringLiteral("888");
    both.returns = true;

    struct Case {
        const char *what;
        Filter f;
        QStringList lines;     // 品名 of the line list, newest line first
        QStringList headers;   // 销售单号 of the header list, newest first
    };
    // The expected order is by record, not by 日期时间: PF1, written last, comes first in both lists
    // even though it is dated 30 days back. Its shirt line likewise heads the line list.
    const std::vector<Case> cases = {
        {"none", Filter{}, {QStringLiteral("衬衫"), QStringLiteral("围巾"), QStringLiteral("衬衫"), QStringLiteral("大衣"), QStringLiteral("衬衫")},
         {QStringLiteral("PF1"), QStringLiteral("LS3"), QStringLiteral("LS2"), QStringLiteral("LS1")}},
        {"today", period(today, today), {QStringLiteral("围巾"), QStringLiteral("衬衫")}, {QStringLiteral("LS3"), QStringLiteral("LS2")}},
        {"yesterday", period(today.addDays(-1), today.addDays(-1)), {QStringLiteral("大衣"), QStringLiteral("衬衫")}, {QStringLiteral("LS1")}},
        {"returns", returns, {QStringLiteral("大衣")}, {QStringLiteral("LS1")}},
        {"guide", guide, {QStringLiteral("衬衫"), QStringLiteral("大衣"), QStringLiteral("衬衫")}, {QStringLiteral("PF1"), QStringLiteral("LS1")}},
        {"card", card, {QStringLiteral("围巾"), QStringLiteral("大衣"), QStringLiteral("衬衫")}, {QStringLiteral("LS3"), QStringLiteral("LS1")}},
        {"quoted card", quoted, {}, {}},
        {"all three", both, {QStringLiteral("大衣")}, {QStringLiteral("LS1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(db, salesquery::lines(c.f), QStringLiteral("品名")), c.lines);
        EXPECT_EQ(shown(db, salesquery::headers(c.f), QStringLiteral("销售单号")), c.headers);
    }

    // Footer sums over the whole statement, by the database.
    const auto st = salesquery::lines(period(today.addDays(-1), today));
    // addSale writes 金额合计, 利润 and 销售价 all as the line's amount. Over yesterday and today the
    // amounts are 200 − 300 + 100 + 90 = 90, and both sum columns give 90.
    RecordList list(db, st.table);
    list.load(st);
    EXPECT_EQ(list.sums(st.sumColumns), (std::vector<Money>{Money::fromInt(90), Money::fromInt(90)}));
}

// Two articles of one name are one row; cost and margin come from the cost each
// line stored when sold, a line without one counts 0 and is counted.
TEST_P(SalesQueryTest, TheSummaryGroupsByNameWithTheStoredCostAndCountsLinesWithoutCost)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    // A second article with the same name 衬衫, so the summary must merge two article ids into one
    // row.
    const qint64 shirt2 = fixture::addArticle(db, QStringLiteral("衬衫"), QStringLiteral("A02"), QStringLiteral("上衣"), QStringLiteral("基本色"));
    const QDate today = QDate::currentDate();
    addSale(db, QStringLiteral("LS1"), QDateTime(today, QTime(9, 0)), QString(), QString(), QStringLiteral("0"),
            {{QStringLiteral("衬衫"), QStringLiteral("6901"), 2, QStringLiteral("200"), g.shirt, QStringLiteral("60")},
             {QStringLiteral("衬衫"), QStringLiteral("8801"), 1, QStringLiteral("150"), shirt2, QStringLiteral("80")},
             {QStringLiteral("大衣"), QStringLiteral("7701"), 1, QStringLiteral("300"), g.coat},
             {QStringLiteral("围巾"), QStringLiteral("9999"), 4, QStringLiteral("120")}});
    addSale(db, QStringLiteral("LS2"), QDateTime(today.addYears(-1), QTime(9, 0)), QString(), QString(), QStringLiteral("0"),
            {{QStringLiteral("衬衫"), QStringLiteral("6901"), -1, QStringLiteral("-100"), g.shirt, QStringLiteral("60")}});
    salesfigures::rebuild(db);   // the lines were written here, not posted

    // Cost is quantity times the line's stored 成本价. For today's 衬衫 that is 2×60 + 1×80 = 200,
    // against 350 in sales, for a margin of 150. Over every sale, the year-old return (−1 at 60)
    // brings the quantity to 2, the amount to 250 and the cost to 140. 围巾 and 大衣 store no cost, so
    // each counts 0 cost and adds 1 to 无成本行数.
    const auto rows = [&](const salesquery::Period &p) {
        const auto st = salesquery::summary(p, db.engine());
        RecordList list(db, st.table);
        list.load(st);
        list.fetchAll();
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList cells{list.value(r, QStringLiteral("品名")).toString()};
            for (const QString &c : st.sumColumns) cells << Money::fromVariant(list.value(r, c)).toString();
            out << cells.join(u' ');
        }
        // The footer is appended as the last entry, without a name, so the expected list ends with
        // the sums alone.
        QStringList sums;
        for (const Money &m : list.sums(st.sumColumns)) sums << m.toString();
        return out << sums.join(u' ');
    };
    // 品名 数量 金额合计 成本 毛利 无成本行数, largest quantity first, then the footer's sums.
    EXPECT_EQ(rows({today, today}), (QStringList{QStringLiteral("围巾 4 120 0 120 1"), QStringLiteral("衬衫 3 350 200 150 0"),
                                                 QStringLiteral("大衣 1 300 0 300 1"), QStringLiteral("8 770 200 570 2")}));
    // Every sale: the return a year ago nets against the name.
    EXPECT_EQ(rows({}), (QStringList{QStringLiteral("围巾 4 120 0 120 1"), QStringLiteral("衬衫 2 250 140 110 0"),
                                     QStringLiteral("大衣 1 300 0 300 1"), QStringLiteral("7 670 140 530 2")}));
}

TEST_P(SalesQueryTest, TheWholesalePageListsBillsLinesAndSumsWithABoundNameFilter)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    addSales(db, g.shirt, g.coat);
    const QDate day = QDate::currentDate().addDays(-30);
    // Both rows belong to PF1 on the same day; the second is named O'Neil, and its quote is
    // doubled inside the SQL literal.
    exec(db, QStringLiteral("insert into 批发明细表 (填表日期,单据编号,商品名称,商品编码,数量,进价,金额) values (:d,'PF1','衬衫',:a,5,80,400)"),
         {{QStringLiteral("d"), day}, {QStringLiteral("a"), g.shirt}});
    exec(db, QStringLiteral("insert into 批发明细表 (填表日期,单据编号,商品名称,商品编码,数量,进价,金额) values (:d,'PF1','O''Neil',:a,1,10,10)"),
         {{QStringLiteral("d"), day}, {QStringLiteral("a"), g.coat}});
    // A one-day period at that day with no article name, so both detail rows count.
    salesquery::WholesaleFilter f{day, day, std::nullopt};
    EXPECT_EQ(shown(db, salesquery::wholesaleBills(f), QStringLiteral("销售单号")), QStringList{QStringLiteral("PF1")});
    EXPECT_EQ(shown(db, salesquery::wholesaleLines(f), QStringLiteral("商品名称")), (QStringList{QStringLiteral("衬衫"), QStringLiteral("O'Neil")}));
    EXPECT_EQ(shown(db, salesquery::wholesaleBillLines(QStringLiteral("PF1")), QStringLiteral("数量")), (QStringList{QStringLiteral("5"), QStringLiteral("1")}));
    // Only the O'Neil row, with 金额 10, is left once the quoted name is applied as a filter value.
    f.articleName = QStringLiteral("O'Neil");
    EXPECT_EQ(shown(db, salesquery::wholesaleSummary(f), QStringLiteral("总金额")), QStringList{QStringLiteral("10")});
    // Starts the day after PF1, so an empty list shows that the start date excludes earlier bills.
    salesquery::WholesaleFilter other{day.addDays(1), QDate::currentDate(), std::nullopt};
    EXPECT_EQ(shown(db, salesquery::wholesaleBills(other), QStringLiteral("销售单号")), QStringList{});
}

// The 汇总表 sums lines of both formats: the lines a wholesale writes now (单据类型
// 批发, with their amount) and older ones (采购入库, 进价 and 金额 0), whose amount
// is that of the bill's sale lines of the article (by name when they lack it).
TEST_P(SalesQueryTest, TheWholesaleSummaryIsRightForLinesOfBothFormats)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    const QDate day = QDate::currentDate().addDays(-3);
    addCustomer(db, QStringLiteral("乙客户"), QStringLiteral("0"));
    // A current-format line: 2 shirts at 120 posted as a wholesale on day, worth 240.
    enterLine(db, shop.temp(), shirtIn(g.shirt), {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("2")}}, QStringLiteral("120"));
    Wholesale(db, shop.temp()).post({day, QStringLiteral("总仓"), QStringLiteral("乙客户"), QStringLiteral("0"), QString()},
                                    at(QDateTime(day, QTime(10, 0))));
    // An older bill: two shirts at 90 and a coat at 300 whose sale line has no article.
    addSale(db, QStringLiteral("PF20200101"), QDateTime(day, QTime(11, 0)), QString(), QString(), QStringLiteral("0"),
            {{QStringLiteral("衬衫"), QStringLiteral("b1"), 1, QStringLiteral("90"), g.shirt},
             {QStringLiteral("衬衫"), QStringLiteral("b2"), 1, QStringLiteral("90"), g.shirt},
             {QStringLiteral("大衣"), QStringLiteral("b3"), 1, QStringLiteral("300")}},
            QStringLiteral("批发"));
    // Older-format rows carry 进价 and 金额 0, so their amount comes from the bill's sale lines. For
    // the shirt that is 90 + 90 = 180, making 衬衫 4 for 240 + 180 = 420. The coat's sale line has
    // no article and is matched by the name 大衣, giving 300.
    for (const auto &[name, article, qty] : {std::tuple{"衬衫", g.shirt, 2}, std::tuple{"大衣", g.coat, 1}})
        exec(db, QStringLiteral("insert into 批发明细表 (填表日期,单据编号,单据类型,商品名称,商品编码,数量,进价,金额) "
                                "values (:d,'PF20200101','采购入库',:n,:a,:q,0,0)"),
             {{QStringLiteral("d"), day}, {QStringLiteral("n"), QString::fromUtf8(name)}, {QStringLiteral("a"), article},
              {QStringLiteral("q"), qty}});
    const salesquery::WholesaleFilter f{day, day, std::nullopt};
    // The summary is loaded three times, once per column, and the cells are paired by row
    // position. This relies on each load giving the same row order.
    const QStringList names = shown(db, salesquery::wholesaleSummary(f), QStringLiteral("商品名称"));
    const QStringList qty = shown(db, salesquery::wholesaleSummary(f), QStringLiteral("数量"));
    const QStringList totals = shown(db, salesquery::wholesaleSummary(f), QStringLiteral("总金额"));
    ASSERT_EQ(names.size(), 2);
    QStringList rows;
    for (int i = 0; i < names.size(); ++i) rows << names[i] + u':' + qty.value(i) + u':' + totals.value(i);
    // Sorted because the test checks the rows' contents, not the order the summary returns them
    // in.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("大衣:1:300"), QStringLiteral("衬衫:4:420")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesQueryTest, ::testing::ValuesIn(testEngines()), EngineParamName());
