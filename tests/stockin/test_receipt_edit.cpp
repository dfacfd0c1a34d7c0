// Editing a posted receipt: it is taken back as stored and posted again under its
// number, in one transaction.
#include "documents/Posting.h"
#include "stock/PurchaseReceipt.h"
#include "stock/ReceiptEdit.h"
#include "stock/StockInEntry.h"
#include "stockin_fixture.h"

#include <gtest/gtest.h>

using namespace stockinfixture;

namespace {

// Parses a literal amount and dereferences the optional without a check.
Money m(const char *t) { return *Money::parse(QString::fromLatin1(t)); }

// Builds a header for 华纺服饰 with the given warehouse and amounts, and no remark.
ReceiptHeader header(const QString &warehouse, const char *payable, const char *paid)
{
    ReceiptHeader h;
    h.date = QDate::currentDate();
    h.warehouse = warehouse;
    h.supplier = zh(u"华纺服饰");
    h.payable = QString::fromLatin1(payable);
    h.paid = QString::fromLatin1(paid);
    h.employee = zh(u"小王");
    return h;
}

// A posted receipt into 总仓: shirts S红 ×3 and M黑 ×2 by grid at 12.5, jeans L黑 ×1
// scanned; 应付 500, 实付 200.
QString postReceipt(Shop &s)
{
    // Posting 应付 500 with 实付 200 raises 华纺服饰 from 100 to 400.
    StockInEntry entry(s.db(), s.temp());
    StockInArticle a;
    a.id = s.shirt;
    a.name = zh(u"条纹衬衫");
    a.articleNo = QStringLiteral("CS01");
    a.unitPrice = m("12.5");
    SizeColourGrid g = SizeColourGrid::forArticle(s.db(), s.shirt);
    g.place(QStringLiteral("S"), zh(u"红"), QStringLiteral("3"));
    g.place(QStringLiteral("M"), zh(u"黑"), QStringLiteral("2"));
    entry.confirmGrid(a, g);
    entry.scan(QStringLiteral("NZ02L2"));
    return PurchaseReceipt(s.db(), s.temp()).post(header(zh(u"总仓"), "500", "200"), PostingContext::fromSession()).number;
}

// The defaulted == compares the stock, the lines and the payable all at once.
struct Snapshot {
    QStringList stock, lines;
    Money payable;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(Shop &s)
{
    Snapshot out;
    Query q(s.db());
    // Each query sorts by its key columns, so equal data always gives equal lists.
    q.exec(QStringLiteral("select 商品编码,库房名称,商品尺码,颜色,数量 from 库存尺码表 order by 商品编码,库房名称,商品尺码,颜色"));
    while (q.next())
        out.stock << QStringLiteral("%1/%2/%3/%4=%5").arg(q.text(QStringLiteral("商品编码")), q.text(QStringLiteral("库房名称")),
                                                          q.text(QStringLiteral("商品尺码")), q.text(QStringLiteral("颜色")))
                         .arg(q.integer(QStringLiteral("数量")));
    q.exec(QStringLiteral("select 商品编码,库房名称,数量 from 库存总表 order by 商品编码,库房名称"));
    while (q.next())
        out.stock << QStringLiteral("%1/%2=%3").arg(q.text(QStringLiteral("商品编码")), q.text(QStringLiteral("库房名称")))
                         .arg(q.integer(QStringLiteral("数量")));
    // Article totals take the form "id=quantity". The failed-save test removes the deleted jeans
    // entry by that form.
    q.exec(QStringLiteral("select id,数量 from 商品列表 order by id"));
    while (q.next()) out.stock << QStringLiteral("%1=%2").arg(q.integer(QStringLiteral("id"))).arg(q.integer(QStringLiteral("数量")));
    // Stored article lines with quantity, cost, amount, 临时码 and warehouse, so a repost that
    // changes any of them breaks equality.
    q.exec(QStringLiteral("select 商品编码,数量,进价,金额,临时码,库房名称 from 出库入库明细表 order by 商品编码,临时码"));
    while (q.next())
        out.lines << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(q.text(QStringLiteral("商品编码"))).arg(q.integer(QStringLiteral("数量")))
                         .arg(q.money(QStringLiteral("进价")).toString(), q.money(QStringLiteral("金额")).toString(),
                              q.text(QStringLiteral("临时码")), q.text(QStringLiteral("库房名称")));
    // Stored size lines, including their 临时码 and barcode.
    q.exec(QStringLiteral("select 商品编码,尺码,颜色,数量,临时码,商品条码 from 入库尺码明细表 order by 商品编码,尺码,颜色"));
    while (q.next())
        out.lines << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(q.text(QStringLiteral("商品编码")), q.text(QStringLiteral("尺码")),
                                                             q.text(QStringLiteral("颜色")))
                         .arg(q.integer(QStringLiteral("数量")))
                         .arg(q.text(QStringLiteral("临时码")), q.text(QStringLiteral("商品条码")));
    // Takes the supplier's payable into the snapshot as well.
    out.payable = s.payable(zh(u"华纺服饰"));
    return out;
}

} // namespace

class ReceiptEditTest : public ::testing::TestWithParam<Engine> {};

TEST_P(ReceiptEditTest, SavingUnchangedLeavesStockLinesAndPayableAsTheyWere)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    const QString number = postReceipt(s);
    const Snapshot before = snapshot(s);
    // 100 + (500 - 200) = 400.
    EXPECT_EQ(before.payable, m("400"));
    ReceiptEdit edit(s.db(), s.temp());
    const std::optional<StoredReceipt> r = edit.open(number);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->warehouse, zh(u"总仓"));
    EXPECT_EQ(r->supplier, zh(u"华纺服饰"));
    EXPECT_EQ(r->payable, m("500"));
    // Opening the receipt loaded its two article lines into the scratch tables under its number.
    EXPECT_EQ(StockInEntry(s.db(), s.temp(), number).articleLineCount(), 2);
    // Reversing and reposting the same content must net to zero everywhere, payable included.
    edit.save(number, header(zh(u"总仓"), "500", "200"));
    EXPECT_EQ(snapshot(s), before);
}

TEST_P(ReceiptEditTest, ChangedQuantitiesAndWarehouseMoveTheStockWhereItBelongs)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    const QString number = postReceipt(s);
    // Stock of the shirt in 东仓 from elsewhere stays as it is.
    StockInEntry(s.db(), s.temp()).scan(QStringLiteral("CS01S1"));
    // A separate receipt puts one shirt S红 into 东仓, with nothing owed.
    ReceiptHeader other = header(zh(u"东仓"), "0", "0");
    PurchaseReceipt(s.db(), s.temp()).post(other, PostingContext::fromSession());

    ReceiptEdit edit(s.db(), s.temp());
    ASSERT_TRUE(edit.open(number));
    StockInEntry lines(s.db(), s.temp(), number);
    // The jeans line goes, two more shirts M红 come in by scanning, the rest stays.
    Query q(s.temp());
    // 商品编码 in the scratch table is compared as text, so the id is passed as a string.
    q.prepare(QStringLiteral("select ID from 入库临时表 where 单据编号=:n and 商品编码=:a"));
    q.bind(QStringLiteral("n"), number).bind(QStringLiteral("a"), QString::number(s.jeans)).exec();
    ASSERT_TRUE(q.next());
    const qint64 jeansLine = q.integer(QStringLiteral("ID"));
    q.finish();
    lines.deleteArticleLine(jeansLine);
    lines.scan(QStringLiteral("CS01M1"));
    lines.scan(QStringLiteral("CS01M1"));
    // Rebuilds the article lines from the size lines, which now include the two scanned M红 pieces.
    lines.rebuildArticleLines();
    edit.save(number, header(zh(u"东仓"), "600", "600"));

    EXPECT_EQ(s.warehouse(s.shirt, zh(u"总仓")), 0);
    EXPECT_EQ(s.warehouse(s.jeans, zh(u"总仓")), 0);
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("S"), zh(u"红")), 0);
    EXPECT_EQ(s.size(s.jeans, zh(u"总仓"), QStringLiteral("L"), zh(u"黑")), 0);
    // 1 from the other receipt, plus 3 + 2 from the grid, plus 2 scanned M红 gives 8.
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"东仓")), 1 + 5 + 2);
    EXPECT_EQ(s.size(s.shirt, zh(u"东仓"), QStringLiteral("S"), zh(u"红")), 1 + 3);
    EXPECT_EQ(s.size(s.shirt, zh(u"东仓"), QStringLiteral("M"), zh(u"红")), 2);
    EXPECT_EQ(s.size(s.shirt, zh(u"东仓"), QStringLiteral("M"), zh(u"黑")), 2);
    EXPECT_EQ(s.articleTotal(s.shirt), 8);
    // With its line deleted, the jeans are taken back completely.
    EXPECT_EQ(s.articleTotal(s.jeans), 0);
    // The receipt now holds exactly the edited lines, in its new warehouse; the
    // supplier owes nothing for it any more (100 from before).
    const QVariantMap num{{QStringLiteral("n"), number}};
    // 3 + 2 + 2 = 7 pieces, all now under 东仓.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select sum(数量) as v from 出库入库明细表 where 单据编号=:n and 库房名称='东仓'"), num), 7);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select sum(数量) as v from 入库尺码明细表 where 单据编号=:n"), num), 7);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表 where 单据编号=:n and 库房名称='东仓'"), num), 1);
    // 400 - (500 - 200) + (600 - 600) = 100.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("100"));
}

TEST_P(ReceiptEditTest, TheReversalTakesBackTheReceiptAsStoredNowNotAsFirstRead)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    const QString number = postReceipt(s);
    // Two workstations open the same receipt; the first saves one more jeans.
    ReceiptEdit first(s.db(), s.temp()), second(s.db(), s.temp());
    ASSERT_TRUE(first.open(number));
    // The extra scan lands on the receipt's jeans line, making 2.
    StockInEntry(s.db(), s.temp(), number).scan(QStringLiteral("NZ02L2"));
    first.save(number, header(zh(u"总仓"), "800", "200"));
    EXPECT_EQ(s.articleTotal(s.jeans), 2);
    // 400 - 300 + (800 - 200) = 700.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("700"));
    // The second saves the lines it loaded at the start (one jeans): the stored two
    // are taken back, so stock ends at exactly what the second edit holds.
    ASSERT_TRUE(second.open(number));
    Query q(s.temp());
    q.prepare(QStringLiteral("update 入库尺码临时表 set 数量=1 where 单据编号=:n and 商品条码='NZ02L2'"));
    q.bind(QStringLiteral("n"), number).exec();
    StockInEntry(s.db(), s.temp(), number).rebuildArticleLines();
    // Meanwhile the first saves again with three jeans, directly in the database.
    Query d(s.db());
    // Changes every stored place to 3 jeans, so the reversal has to use the stored quantity.
    d.prepare(QStringLiteral("update 入库尺码明细表 set 数量=3 where 单据编号=:n and 商品条码='NZ02L2'"));
    d.bind(QStringLiteral("n"), number).exec();
    d.prepare(QStringLiteral("update 出库入库明细表 set 数量=3 where 单据编号=:n and 商品编码=:a"));
    d.bind(QStringLiteral("n"), number).bind(QStringLiteral("a"), s.jeans).exec();
    d.prepare(QStringLiteral("update 商品列表 set 数量=3 where id=:a"));
    d.bind(QStringLiteral("a"), s.jeans).exec();
    d.prepare(QStringLiteral("update 库存总表 set 数量=3 where 商品编码=:a"));
    d.bind(QStringLiteral("a"), s.jeans).exec();
    d.prepare(QStringLiteral("update 库存尺码表 set 数量=3 where 商品编码=:a"));
    d.bind(QStringLiteral("a"), s.jeans).exec();
    second.save(number, header(zh(u"总仓"), "500", "200"));
    // The stored 3 are taken back and the 1 is reposted: 3 - 3 + 1 = 1. Reversing the 2 read
    // earlier would leave 2.
    EXPECT_EQ(s.articleTotal(s.jeans), 1);
    EXPECT_EQ(s.warehouse(s.jeans, zh(u"总仓")), 1);
    EXPECT_EQ(s.size(s.jeans, zh(u"总仓"), QStringLiteral("L"), zh(u"黑")), 1);
    EXPECT_EQ(s.articleTotal(s.shirt), 5);
    // 700 - (800 - 200) + (500 - 200) = 400.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("400"));
}

TEST_P(ReceiptEditTest, UnknownNumbersOpenNothingAndAFailedSaveChangesNothing)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    const QString number = postReceipt(s);
    ReceiptEdit edit(s.db(), s.temp());
    // An empty number and an unknown number both open nothing, and load no scratch rows.
    EXPECT_FALSE(edit.open(QString()));
    EXPECT_FALSE(edit.open(QStringLiteral("JH1999010101")));
    EXPECT_EQ(s.tempRows(QStringLiteral("入库临时表")), 0);
    // Saving an unknown number throws and leaves the payable as it was.
    EXPECT_THROW(edit.save(QStringLiteral("JH1999010101"), header(zh(u"总仓"), "1", "1")), std::runtime_error);
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("400"));

    ASSERT_TRUE(edit.open(number));
    const Snapshot before = snapshot(s);
    // A payable of "5百" is not a number and is refused as input.
    EXPECT_THROW(edit.save(number, header(zh(u"总仓"), "5百", "0")), InputError);
    // An article deleted meanwhile makes the repost fail after the reversal: all of it is undone.
    Query d(s.db());
    d.prepare(QStringLiteral("delete from 商品列表 where id=:id"));
    d.bind(QStringLiteral("id"), s.jeans).exec();
    Snapshot expected = before;
    // The delete removed the jeans' 商品列表 row, so its "id=1" entry drops out of the expected
    // snapshot. Everything else must be as before.
    expected.stock.removeAll(QStringLiteral("%1=1").arg(s.jeans));
    bool failed = false;
    try {
        // Swallows an InputError without setting failed, so only a non-input failure passes this
        // test.
        edit.save(number, header(zh(u"东仓"), "900", "0"));
    } catch (const InputError &) {
    } catch (const std::exception &) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(snapshot(s), expected);
    // The receipt's two scratch lines survive the failed save.
    EXPECT_EQ(StockInEntry(s.db(), s.temp(), number).articleLineCount(), 2);
}

// Runs every ReceiptEditTest once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiptEditTest, ::testing::ValuesIn(testEngines()), EngineParamName());
