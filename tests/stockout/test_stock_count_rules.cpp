/*
 * Exercises the stock count rules on a shop with a main database and a scratch one, once per
 * engine. importBook copies one warehouse's book quantities into 库存盘点临时表, scan finds or adds lines
 * by barcode, and counted quantities are written with refreshDifference recomputing the
 * difference. save then turns the scratch lines into a numbered count, and approve sets the
 * warehouse's size stock to the counted quantities. The tests check that an approved count is not
 * approved or deleted again, that article totals stay the sum over warehouses, that a large
 * warehouse arrives whole and that only a stored approval announces a stock change.
 */
#include "StockOutFixture.h"
#include "stock/StockCount.h"
#include "documents/StockLedger.h"
#include "support/TestShop.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace outfixture;

namespace {

class StockCountRules : public ::testing::TestWithParam<Engine> {};

// The user given here is what save stores as 盘点人.
PostingContext counter() { return {QStringLiteral("盘点员"), QStringLiteral("总部"), QDateTime::currentDateTime()}; }

// Sets 实盘数 directly, then refreshDifference recomputes that line's 差异数; book 5 with counted 4
// gives -1, as checked below.
void setCounted(Database &temp, qint64 line, int counted)
{
    exec(temp, QStringLiteral("update 库存盘点临时表 set 实盘数=:q where 编号=:n"), {{QStringLiteral("q"), counted}, {QStringLiteral("n"), line}});
    stockcount::refreshDifference(temp, line);
}

// A movement through the ledger (all three stores), in its own transaction.
void move(Database &db, qint64 article, const QString &size, const QString &colour, int quantity)
{
    Transaction tx(db);
    StockLedger l(db);
    // The same quantity goes to the article total, the warehouse and the size row, so the three
    // stores keep agreeing, and all three are committed together.
    l.AdjustArticleTotal(article, Money::fromInt(quantity));
    l.AdjustWarehouseStock(article, QStringLiteral("总仓"), Money::fromInt(quantity));
    l.AdjustSizeStock(article, QStringLiteral("总仓"), size, colour, Money::fromInt(quantity));
    tx.commit();
}

qint64 lineOf(Database &temp, qint64 article, const QString &size, const QString &colour)
{
    // count here yields the 编号 of the matching line; the article id is compared as text.
    return count(temp, QStringLiteral("select 编号 from 库存盘点临时表 where 商品编码=:a and 尺码=:s and 颜色=:c"),
                 {{QStringLiteral("a"), QString::number(article)}, {QStringLiteral("s"), size}, {QStringLiteral("c"), colour}});
}

// Lists a warehouse's size rows as article, size and colour followed by "=quantity", sorted by
// those three, so M sorts before S: the shirt's "M白=0" comes before its "S黑=4".
QStringList warehouseRows(Database &db, const QString &warehouse)
{
    Query q(db);
    q.prepare(QStringLiteral("select 商品编码,商品尺码,颜色,数量 from 库存尺码表 where 库房名称=:w order by 商品编码,商品尺码,颜色"));
    q.bind(QStringLiteral("w"), warehouse).exec();
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1%2%3=%4").arg(q.integer(QStringLiteral("商品编码")) ? q.text(QStringLiteral("商品编码")) : QString(),
                                              q.text(QStringLiteral("商品尺码")), q.text(QStringLiteral("颜色")),
                                              q.money(QStringLiteral("数量")).toString());
    return out;
}

} // namespace

TEST_P(StockCountRules, ImportScanSaveApproveOnceAndTheArticleTotalsStayTheSumOverWarehouses)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Database &temp = shop.temp();
    // In 总仓 the shop holds shirt S黑 5, shirt M白 2 and coat L白 3, and in 分仓 shirt S黑 4, as the
    // totals below bear out.
    GoodsShop g(db);
    // One size row of the shirt lost its 货号: its lines must still make one warehouse row.
    exec(db, QStringLiteral("update 库存尺码表 set 货号=null where 商品尺码='M'"));

    // Book quantities of 总仓 only.
    std::vector<std::pair<qint64, qint64>> steps;
    // Three rows, 总仓 only; the callback receives (done, total) and finishes at (3, 3).
    EXPECT_EQ(stockcount::importBook(db, temp, QStringLiteral("总仓"), [&](qint64 d, qint64 t) { steps.push_back({d, t}); }), 3);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(qint64(3), qint64(3)));
    // Imported lines start uncounted, with counted and difference null and price 0.
    EXPECT_EQ(count(temp, QStringLiteral("select count(*) from 库存盘点临时表 where 实盘数 is null and 差异数 is null and 单价=0")), 3);
    // 5 comes from 总仓; the 4 held in 分仓 are not included.
    EXPECT_EQ(count(temp, QStringLiteral("select 账面数 from 库存盘点临时表 where 商品编码=:a and 尺码='S'"),
                    {{QStringLiteral("a"), QString::number(g.shirt)}}), 5);

    // Scanning: an empty field, an unknown code, a line that exists (found by article,
    // size and colour, not by the barcode "6901" that begins "69012"), a new line.
    for (const auto &[code, message] : std::vector<std::pair<QString, QString>>{{QStringLiteral("  "), QStringLiteral("请输入条码")},
                                                                               {QStringLiteral("690"), QStringLiteral("没有找到该条码")}}) {
        // Whitespace alone counts as empty, and "690" matches no barcode even though existing
        // barcodes begin with it.
        try {
            stockcount::scan(db, temp, code);
            ADD_FAILURE() << "scanned";
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), message);
        }
    }
    // 6902 is shirt M白, which is already imported, so its line is returned and nothing is added.
    const auto found = stockcount::scan(db, temp, QStringLiteral("6902"));
    EXPECT_FALSE(found.added);
    EXPECT_EQ(found.line, lineOf(temp, g.shirt, QStringLiteral("M"), QStringLiteral("白")));
    // 69012 is shirt M黑, which has no book row in 总仓, so a new line with book 0, counted 1,
    // difference 1 and price 100 is added.
    const auto added = stockcount::scan(db, temp, QStringLiteral("69012"));
    EXPECT_TRUE(added.added);
    EXPECT_EQ(added.line, lineOf(temp, g.shirt, QStringLiteral("M"), QStringLiteral("黑")));
    EXPECT_EQ(count(temp, QStringLiteral("select count(*) from 库存盘点临时表 where 编号=:n and 账面数=0 and 实盘数=1 and 差异数=1 and 单价=100"),
                    {{QStringLiteral("n"), added.line}}), 1);
    // The same piece again finds the line just added.
    EXPECT_EQ(stockcount::scan(db, temp, QStringLiteral("69012")).line, added.line);
    // The three imported lines plus the one scan added; scanning 69012 twice added only one line.
    EXPECT_EQ(count(temp, QStringLiteral("select count(*) from 库存盘点临时表")), 4);

    // Counted: S黑 4 of 5, L白 (coat) 3 of 3; M白 never typed.
    setCounted(temp, lineOf(temp, g.shirt, QStringLiteral("S"), QStringLiteral("黑")), 4);
    setCounted(temp, lineOf(temp, g.coat, QStringLiteral("L"), QStringLiteral("白")), 3);
    EXPECT_EQ(money(temp, QStringLiteral("select 差异数 from 库存盘点临时表 where 商品编码=:a and 尺码='S'"),
                    {{QStringLiteral("a"), QString::number(g.shirt)}}), Money::fromInt(-1));
    // Book 5 + 2 + 3 + 0 = 10 and counted 4 + 3 + 1 = 8; M白, never counted, adds nothing to the
    // counted total.
    const stockcount::Totals t = stockcount::totals(temp);
    EXPECT_EQ(t.book, Money::fromInt(10));
    EXPECT_EQ(t.counted, Money::fromInt(8));
    EXPECT_EQ(t.lines, 4);

    // The number is PD, today's date and a two-digit sequence, 01 for the first count of the day.
    const DocumentNumber n = stockcount::save(db, temp, QStringLiteral("总仓"), QStringLiteral("年末"), counter());
    EXPECT_EQ(n.number, QStringLiteral("PD") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01"));
    EXPECT_EQ(stockcount::stateOf(db, n.number), stockcount::notApproved());
    EXPECT_EQ(scalar(db, QStringLiteral("select 盘点人 from 库存盘点总表")).toString(), QStringLiteral("盘点员"));
    // The never-typed line is saved as 0 with its difference; the scratch lines stay.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存盘点明细表 where 盘点编号=:n"), {{QStringLiteral("n"), n.number}}), 4);
    // M白 is saved with counted 0 and difference 0 - 2 = -2. Save also fills the scratch line, so
    // no null counted remains there.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存盘点明细表 where 尺码='M' and 颜色='白' and 实盘数=0 and 差异数=-2")), 1);
    EXPECT_EQ(count(temp, QStringLiteral("select count(*) from 库存盘点临时表 where 实盘数 is null")), 0);

    // Stock moves between saving and approving: approval sets the counted quantities.
    move(db, g.shirt, QStringLiteral("L"), QStringLiteral("黑"), 9);

    // After the save the shirt gained L黑 9 in 总仓. Approval replaces the warehouse's size rows with
    // the counted lines, so L黑 disappears and M黑 = 1 comes from the scanned line.
    stockcount::approve(db, n.number);
    const QString s = QString::number(g.shirt), c = QString::number(g.coat);
    EXPECT_EQ(warehouseRows(db, QStringLiteral("总仓")),
              (QStringList{s + QStringLiteral("M白=0"), s + QStringLiteral("M黑=1"), s + QStringLiteral("S黑=4"), c + QStringLiteral("L白=3")}));
    // A count of 总仓 leaves 分仓 as it was.
    EXPECT_EQ(warehouseRows(db, QStringLiteral("分仓")), QStringList{s + QStringLiteral("S黑=4")});
    // The shirt has one total row in 总仓, even though its size rows differ in 货号.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存总表 where 库房名称='总仓' and 商品编码=:a"), {{QStringLiteral("a"), g.shirt}}), 1);
    // Shirt 4 + 0 + 1 = 5 in 总仓; with 4 in 分仓 its article total is 9.
    EXPECT_EQ(warehouseStock(db, g.shirt, QStringLiteral("总仓")), QStringLiteral("5"));
    EXPECT_EQ(warehouseStock(db, g.coat, QStringLiteral("总仓")), QStringLiteral("3"));
    EXPECT_EQ(articleTotal(db, g.shirt), QStringLiteral("9"));
    for (qint64 a : {g.shirt, g.coat}) EXPECT_EQ(articleTotal(db, a), sumOverWarehouses(db, a));
    EXPECT_EQ(stockcount::stateOf(db, n.number), stockcount::approved());

    // Approved once only: approving or deleting again is refused and changes nothing.
    move(db, g.coat, QStringLiteral("L"), QStringLiteral("白"), 2);
    // The coat has just moved to 5 in 总仓. A refused approval must not reset it to the counted 3,
    // and a refused delete must not change the state.
    for (auto act : {std::function<void()>([&] { stockcount::approve(db, n.number); }),
                     std::function<void()>([&] { stockcount::remove(db, n.number); })}) {
        try {
            act();
            ADD_FAILURE() << "accepted";
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("失败，该库存盘点单已被审核"));
        }
    }
    EXPECT_EQ(warehouseStock(db, g.coat, QStringLiteral("总仓")), QStringLiteral("5"));
    EXPECT_EQ(stockcount::stateOf(db, n.number), stockcount::approved());

    // A second count of the day; deleted, then approved after all (as the states allow).
    const DocumentNumber second = stockcount::save(db, temp, QStringLiteral("总仓"), QString(), counter());
    // Saved from the scratch lines that the first save kept; as the second count of the day it
    // ends in 02.
    EXPECT_EQ(second.number.right(2), QStringLiteral("02"));
    // Deleting twice is accepted and leaves the state deleted. A deleted count can still be
    // approved, and its coat line of 3 brings the coat from 5 back to 3.
    stockcount::remove(db, second.number);
    EXPECT_EQ(stockcount::stateOf(db, second.number), stockcount::deleted());
    stockcount::remove(db, second.number);
    EXPECT_EQ(stockcount::stateOf(db, second.number), stockcount::deleted());
    stockcount::approve(db, second.number);
    EXPECT_EQ(warehouseStock(db, g.coat, QStringLiteral("总仓")), QStringLiteral("3"));
    for (qint64 a : {g.shirt, g.coat}) EXPECT_EQ(articleTotal(db, a), sumOverWarehouses(db, a));
}

TEST_P(StockCountRules, AnEmptyCountEmptiesTheWarehouseAndTheStateFilterIsBound)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    // A warehouse name made only of spaces is refused.
    EXPECT_THROW(stockcount::save(db, shop.temp(), QStringLiteral(" "), QString(), counter()), InputError);
    // Nothing was imported in this test, so the scratch table is empty and the count has no lines.
    const DocumentNumber n = stockcount::save(db, shop.temp(), QStringLiteral("分仓"), QString(), counter());
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存盘点明细表")), 0);
    // Approving an empty count removes every size row of 分仓; the shirt total drops from 5 + 2 + 4
    // = 11 to the 7 left in 总仓.
    stockcount::approve(db, n.number);
    EXPECT_TRUE(warehouseRows(db, QStringLiteral("分仓")).isEmpty());
    EXPECT_EQ(warehouseStock(db, g.shirt, QStringLiteral("分仓")), QString());
    EXPECT_EQ(articleTotal(db, g.shirt), QStringLiteral("7"));
    EXPECT_EQ(articleTotal(db, g.shirt), sumOverWarehouses(db, g.shirt));

    // Runs the list statement for one state, or for every state when none is given, and counts the
    // rows it returns.
    auto listed = [&](const std::optional<QString> &state) {
        const auto st = stockcount::countsStatement(state);
        Query q(db);
        q.prepare(st.sql);
        q.bind(st.params);
        q.exec();
        int rows = 0;
        while (q.next()) ++rows;
        return rows;
    };
    EXPECT_EQ(listed(std::nullopt), 1);
    EXPECT_EQ(listed(QStringLiteral("已审核")), 1);
    EXPECT_EQ(listed(QStringLiteral("未审核")), 0);
    // The state is bound as a parameter, so text shaped like a condition matches no state and does
    // not widen the filter.
    EXPECT_EQ(listed(QStringLiteral("x' or '1'='1")), 0);
}

TEST_P(StockCountRules, AWarehouseOfManyBatchesArrivesWhole)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Database &temp = shop.temp();
    // 1,234 size rows: several full batches of every batched statement and a partial one.
    const int articles = 42, perArticle = 30, rows = 1234;
    // Text that means something to statements and array literals arrives as typed.
    const QString tricky = QStringLiteral("引号\"反斜杠\\逗号,括号{}NULL'");
    // 1,234 rows at 30 per article need 42 articles, the last with 4 rows. The checks below expect
    // exactly perArticle lines to carry the tricky name. The call returns the total booked
    // quantity.
    const qint64 total = addManyStockRows(db, QStringLiteral("大仓"), perArticle, rows, tricky);
    // The progress callback may be left out.
    EXPECT_EQ(stockcount::importBook(db, temp, QStringLiteral("大仓")), rows);
    EXPECT_EQ(money(temp, QStringLiteral("select sum(账面数) from 库存盘点临时表")), Money::fromInt(total));
    // Every imported row keeps its own barcode, so none were merged or dropped.
    EXPECT_EQ(count(temp, QStringLiteral("select count(distinct 商品条码) from 库存盘点临时表")), rows);
    {
        // The count grid reads one page, whatever the number of lines.
        RecordList grid(temp, QStringLiteral("库存盘点临时表"));
        // The grid loads one page, fewer than 617 rows read, yet its sums cover the whole table.
        const auto st = stockcount::linesStatement();
        grid.load(st);
        EXPECT_GT(grid.rowCount(), 0);
        EXPECT_LT(grid.rowsRead(), rows / 2);
        EXPECT_EQ(grid.sums({QStringLiteral("账面数")})[0], Money::fromInt(total));
    }
    // Everything counted one more than booked.
    exec(temp, QStringLiteral("update 库存盘点临时表 set 实盘数=账面数+1"));
    // Every line is counted at book + 1, so each detail line differs by exactly 1.
    const DocumentNumber n = stockcount::save(db, temp, QStringLiteral("大仓"), QString(), counter());
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存盘点明细表 where 盘点编号=:n and 差异数=1"), {{QStringLiteral("n"), n.number}}), rows);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存盘点明细表 where 商品名称=:t"), {{QStringLiteral("t"), tricky}}), perArticle);
    stockcount::approve(db, n.number);
    // Approval leaves 1,234 size rows and 42 total rows, one per article, and each store rises by
    // 1,234, one unit per line.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存尺码表 where 库房名称='大仓'")), rows);
    EXPECT_EQ(money(db, QStringLiteral("select sum(数量) from 库存尺码表 where 库房名称='大仓'")), Money::fromInt(total + rows));
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 库存总表 where 库房名称='大仓'")), articles);
    EXPECT_EQ(money(db, QStringLiteral("select sum(数量) from 商品列表")), Money::fromInt(total + rows));
}

// Windows refresh their stock from the notices: an approval changes stock, a saved
// count does not, nor does an approval that is refused.
TEST_P(StockCountRules, OnlyAnApprovalThatIsStoredAnnouncesAStockChange)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    stockcount::importBook(db, shop.temp(), QStringLiteral("总仓"));
    // The spy is attached after the import, so only the save and the approvals are observed.
    QSignalSpy spy(&changeNotices(), &ChangeNotices::changed);
    const DocumentNumber n = stockcount::save(db, shop.temp(), QStringLiteral("总仓"), QString(), counter());
    EXPECT_EQ(spy.count(), 0);
    stockcount::approve(db, n.number);
    ASSERT_EQ(spy.count(), 1);
    // The approval produces one notice with the Stock flag; the refused second approval adds none.
    EXPECT_TRUE(spy.at(0).at(0).value<ChangeNotices::Changes>().testFlag(ChangeNotices::Stock));
    EXPECT_THROW(stockcount::approve(db, n.number), InputError);
    EXPECT_EQ(spy.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, StockCountRules, ::testing::ValuesIn(testEngines()), EngineParamName());
