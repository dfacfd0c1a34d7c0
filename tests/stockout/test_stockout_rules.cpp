/*
 * Exercises stock-out entry and purchase return posting, once per engine. stockout::confirm checks
 * a whole size/colour grid for one article and warehouse. It then writes one line to 出库临时表 and its
 * size lines to 出库尺码临时表 in the scratch database, under a key it returns. deleteLine removes a line
 * together with its own size lines, and stockGrid reads one warehouse's size stock.
 * PurchaseReturn::post checks its header, then turns the scratch lines into a numbered return that
 * lowers size, warehouse and article stock and the supplier payable; when it fails, nothing is
 * written and the scratch lines stay.
 */
#include "StockOutFixture.h"
#include "app/Session.h"
#include "documents/DocumentNumbers.h"
#include "stock/PurchaseReturn.h"
#include "stock/StockOutEntry.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace outfixture;

namespace {

class StockOutRules : public ::testing::TestWithParam<Engine> {};

// The grid takes the article's sizes and colours; the text is placed as given, and confirm is what
// rejects bad cells.
SizeColourGrid entryGrid(Database &db, qint64 article, const std::vector<std::tuple<QString, QString, QString>> &cells)
{
    SizeColourGrid g = SizeColourGrid::forArticle(db, article);
    for (const auto &[size, colour, text] : cells) g.place(size, colour, text);
    return g;
}

// The A01 value reaches the line's 货号 and the last value is the warehouse, 总仓 unless another is
// passed.
stockout::Article shirtIn(const GoodsShop &g, const QString &warehouse = QStringLiteral("总仓"))
{
    return {g.shirt, QStringLiteral("衬衫"), QStringLiteral("A01"), QStringLiteral("衬衣类"), warehouse};
}

// Packs both scratch counts into one number, size lines × 1000 + lines, so 2 size lines and 2
// lines give 2002; this holds while there are fewer than 1000 lines.
qint64 scratchRows(Database &temp)
{
    return count(temp, QStringLiteral("select count(*) from 出库尺码临时表")) * 1000 + count(temp, QStringLiteral("select count(*) from 出库临时表"));
}

PostingContext now() { return {QStringLiteral("admin"), QStringLiteral("总部"), QDateTime::currentDateTime()}; }

} // namespace

TEST_P(StockOutRules, TheEntryGridIsCheckedWholeBeforeAnyLineIsWritten)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    GoodsShop g(shop.db());

    struct Case {
        QString bad;
        QString message;
    };
    // "abc" and "3件" are not numbers, and "1.5" is a number but not a whole one; the message names
    // the bad cell's size and colour.
    const std::vector<Case> cases = {
        {QStringLiteral("abc"), QStringLiteral("尺码M、颜色白的数量必须是数字！")},
        {QStringLiteral("1.5"), QStringLiteral("尺码M、颜色白的数量必须是整数！")},
        {QStringLiteral("3件"), QStringLiteral("尺码M、颜色白的数量必须是数字！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bad.toStdString());
        // The bad cell comes after good ones in writing order: still nothing is written.
        const SizeColourGrid grid = entryGrid(shop.db(), g.shirt, {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("2")},
                                                                  {QStringLiteral("M"), QStringLiteral("白"), c.bad}});
        // S黑 2 is valid and written before the bad cell, yet the throw leaves both scratch tables
        // empty.
        try {
            stockout::confirm(shop.db(), shop.temp(), shirtIn(g), grid);
            ADD_FAILURE() << "accepted";
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(scratchRows(shop.temp()), 0);
    }

    // Accepted: "00" (a line of 0), negatives; skipped: empty and "0". Size by size,
    // colour by colour within a size; the barcode of each size and colour.
    const SizeColourGrid grid = entryGrid(shop.db(), g.shirt, {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("3")},
                                                              {QStringLiteral("S"), QStringLiteral("白"), QStringLiteral("0")},
                                                              {QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("00")},
                                                              {QStringLiteral("M"), QStringLiteral("黑"), QStringLiteral("-2")},
                                                              {QStringLiteral("L"), QStringLiteral("黑"), QStringLiteral(" 4 ")}});
    // From this grid, S白 "0" is skipped, M白 "00" is kept as a line of 0, M黑 -2 is kept and " 4 "
    // is read as 4, so the line quantity is 3 + 0 - 2 + 4 = 5.
    const QString key = stockout::confirm(shop.db(), shop.temp(), shirtIn(g), grid);
    Query q(shop.temp());
    // Id order shows the writing order: S before M before L, and 黑 before 白 within M. L黑 has no
    // barcode, so its 条形码 is empty, and every size line carries the returned key.
    q.exec(QStringLiteral("select * from 出库尺码临时表 order by id"));
    QStringList lines;
    while (q.next())
        lines << QStringLiteral("%1/%2=%3:%4:%5").arg(q.text(QStringLiteral("尺码")), q.text(QStringLiteral("颜色")),
                                                     q.money(QStringLiteral("数量")).toString(), q.text(QStringLiteral("条形码")),
                                                     q.text(QStringLiteral("临时码")) == key ? QStringLiteral("key") : QStringLiteral("other"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("S/黑=3:6901:key"), QStringLiteral("M/黑=-2:69012:key"),
                                  QStringLiteral("M/白=0:6902:key"), QStringLiteral("L/黑=4::key")}));
    q.exec(QStringLiteral("select * from 出库临时表"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(QStringLiteral("数量")), Money::fromInt(5));
    // Entry computes no amount, so 金额 stays zero.
    EXPECT_EQ(q.money(QStringLiteral("金额")), Money());
    // The article id is stored as its decimal text.
    EXPECT_EQ(q.text(QStringLiteral("商品编码")), QString::number(g.shirt));
    EXPECT_EQ(q.text(QStringLiteral("货号")), QStringLiteral("A01"));
    EXPECT_FALSE(q.next());
}

TEST_P(StockOutRules, DeletingALineTakesOnlyItsOwnSizeLinesAndTheStockGridShowsOneWarehouse)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    GoodsShop g(shop.db());
    const SizeColourGrid one = entryGrid(shop.db(), g.shirt, {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("1")}});
    const SizeColourGrid two = entryGrid(shop.db(), g.shirt, {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("2")},
                                                             {QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("2")}});
    const QString k1 = stockout::confirm(shop.db(), shop.temp(), shirtIn(g), one);
    // Each confirm gets its own key, which links its line to its size lines.
    const QString k2 = stockout::confirm(shop.db(), shop.temp(), shirtIn(g), two);
    EXPECT_NE(k1, k2);
    const qint64 first = count(shop.temp(), QStringLiteral("select id from 出库临时表 where 临时码=:k"), {{QStringLiteral("k"), k1}});
    // Returns true when a line was removed and false once that id no longer exists.
    EXPECT_TRUE(stockout::deleteLine(shop.temp(), first));
    EXPECT_FALSE(stockout::deleteLine(shop.temp(), first));
    // Only k1's single size line went; k2's two remain.
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表 where 临时码=:k"), {{QStringLiteral("k"), k2}}), 2);
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表")), 2);
    EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库临时表")), 1);

    // Rows are sizes and columns are colours, and each cell shows only the named warehouse; a size
    // and colour with no stock row shows empty, not 0.
    const SizeColourGrid stock = stockout::stockGrid(shop.db(), g.shirt, QStringLiteral("总仓"));
    EXPECT_EQ(stock.cell(0, 0), QStringLiteral("5"));   // S 黑: 5 here, 4 in 分仓
    EXPECT_EQ(stock.cell(1, 1), QStringLiteral("2"));   // M 白
    EXPECT_EQ(stock.cell(1, 0), QString());             // M 黑: no row
    EXPECT_EQ(stockout::stockGrid(shop.db(), g.shirt, QStringLiteral("分仓")).cell(0, 0), QStringLiteral("4"));
}

TEST_P(StockOutRules, AReturnLowersEveryStoreAndThePayableInOneTransaction)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    GoodsShop g(shop.db());
    Database &db = shop.db();
    // One shirt line of 3: S黑 2 and M黑 1.
    stockout::confirm(db, shop.temp(), shirtIn(g), entryGrid(db, g.shirt, {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("2")},
                                                                       {QStringLiteral("M"), QStringLiteral("黑"), QStringLiteral("1")}}));
    PurchaseReturn rule(db, shop.temp());
    PurchaseReturn::Header h{QDate::currentDate(), QStringLiteral("总仓"), QStringLiteral("甲供货商"),
                             QStringLiteral("500"), QString(), QStringLiteral("小李"), QStringLiteral("质量问题")};

    // Checks first: nothing written, the lines kept.
    struct Check {
        QString supplier, warehouse, payable, message;
    };
    // Blank supplier, unknown supplier, missing warehouse and non-numeric payable, each with the
    // other fields valid, so each case meets exactly one check.
    for (const Check &c : std::vector<Check>{{QStringLiteral("  "), QStringLiteral("总仓"), QStringLiteral("1"), QStringLiteral("请选择供货商名称")},
                                             {QStringLiteral("乙"), QStringLiteral("总仓"), QStringLiteral("1"), QStringLiteral("供货商不正确")},
                                             {QStringLiteral("甲供货商"), QString(), QStringLiteral("1"), QStringLiteral("请选择库房名称")},
                                             {QStringLiteral("甲供货商"), QStringLiteral("总仓"), QStringLiteral("五百"), QStringLiteral("应付货款必须是数字！")}}) {
        PurchaseReturn::Header bad = h;
        bad.supplier = c.supplier;
        bad.warehouse = c.warehouse;
        bad.payable = c.payable;
        try {
            rule.post(bad, now());
            ADD_FAILURE() << "posted";
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
    }
    // No refused header wrote a document, and the scratch lines are still there for the posting
    // below.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 出库入库总表")), 0);

    const DocumentNumber n = rule.post(h, now());
    // TH, today's date and 01 for the first return of the day.
    EXPECT_EQ(n.number, QStringLiteral("TH") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01"));
    // 总仓 S黑 goes 5 - 2 = 3; M黑 had no row and is created at 0 - 1 = -1; 分仓 keeps its 4. The
    // warehouse goes 7 - 3 = 4 and the article 11 - 3 = 8, which is 4 in 总仓 plus 4 in 分仓.
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("S"), QStringLiteral("黑")), QStringLiteral("3"));
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("M"), QStringLiteral("黑")), QStringLiteral("-1"));
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("分仓"), QStringLiteral("S"), QStringLiteral("黑")), QStringLiteral("4"));
    EXPECT_EQ(warehouseStock(db, g.shirt, QStringLiteral("总仓")), QStringLiteral("4"));
    EXPECT_EQ(articleTotal(db, g.shirt), QStringLiteral("8"));
    EXPECT_EQ(articleTotal(db, g.shirt), sumOverWarehouses(db, g.shirt));
    // The new size row carries the line's barcode and 货号.
    EXPECT_EQ(scalar(db, QStringLiteral("select 商品条码 from 库存尺码表 where 商品尺码='M' and 颜色='黑'")).toString(), QStringLiteral("69012"));
    EXPECT_EQ(scalar(db, QStringLiteral("select 货号 from 库存尺码表 where 商品尺码='M' and 颜色='黑'")).toString(), QStringLiteral("A01"));
    // 500 owed back, nothing settled: the payable falls by 500.
    EXPECT_EQ(money(db, QStringLiteral("select 我方应付金额 from 供货商")), Money::fromInt(500));
    // Paid was left empty, so it is stored as zero and the payable falls by the full 500, from
    // 1000 to 500.
    EXPECT_EQ(money(db, QStringLiteral("select 实付货款 from 出库入库总表 where 单据编号=:n"), {{QStringLiteral("n"), n.number}}), Money());
    EXPECT_EQ(scalar(db, QStringLiteral("select 单据类型 from 出库入库总表")).toString(), QStringLiteral("采购退货"));
    // One detail line of 3 units, with no price or amount because entry computed none.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 出库入库明细表 where 单据编号=:n and 数量=3 and 进价=0 and 金额=0"),
                    {{QStringLiteral("n"), n.number}}), 1);
    // A return writes no receipt size lines.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 入库尺码明细表")), 0);
    // Success clears both scratch tables.
    EXPECT_EQ(scratchRows(shop.temp()), 0);

    // A failure part-way (an article deleted meanwhile) undoes everything and keeps the lines.
    stockout::confirm(db, shop.temp(), shirtIn(g), entryGrid(db, g.shirt, {{QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("1")}}));
    // A second line for the coat; the coat is then removed from 商品列表, so posting the two lines
    // fails with DbError.
    stockout::confirm(db, shop.temp(), {g.coat, QStringLiteral("大衣"), QStringLiteral("C01"), QString(), QStringLiteral("总仓")},
                      entryGrid(db, g.coat, {{QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("1")}}));
    exec(db, QStringLiteral("delete from 商品列表 where id=:a"), {{QStringLiteral("a"), g.coat}});
    h.paid = QStringLiteral("100");
    EXPECT_THROW(rule.post(h, now()), DbError);
    // Only the first return's header and line remain. The shirt's L白 row was not created, its
    // total stays 8, the payable stays 500, and both lines with their size lines are still there:
    // 2002.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 出库入库总表")), 1);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 出库入库明细表")), 1);
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("L"), QStringLiteral("白")), QString());
    EXPECT_EQ(articleTotal(db, g.shirt), QStringLiteral("8"));
    EXPECT_EQ(money(db, QStringLiteral("select 我方应付金额 from 供货商")), Money::fromInt(500));
    EXPECT_EQ(scratchRows(shop.temp()), 2002);
    // The number was not used up: the next return of the day is the second.
    exec(db, QStringLiteral("insert into 商品列表 (id,商品名称,数量) values (:a,'大衣',3)"), {{QStringLiteral("a"), g.coat}});
    // With the coat back, the same posting succeeds as 02, so the failed attempt used up no
    // number; 500 payable less 100 paid lowers the payable by 400, leaving 100.
    EXPECT_EQ(rule.post(h, now()).number.right(2), QStringLiteral("02"));
    EXPECT_EQ(money(db, QStringLiteral("select 我方应付金额 from 供货商")), Money::fromInt(1000 - 500 - 400));
}

INSTANTIATE_TEST_SUITE_P(Engines, StockOutRules, ::testing::ValuesIn(testEngines()), EngineParamName());
