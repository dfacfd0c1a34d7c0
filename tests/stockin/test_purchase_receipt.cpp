// Posting a purchase receipt: the three stock stores, the stored lines, the number,
// the supplier's payable, the checks, and a failure that leaves nothing behind.
#include "documents/Posting.h"
#include "stock/PurchaseReceipt.h"
#include "stock/StockInEntry.h"
#include "stockin_fixture.h"

#include <gtest/gtest.h>

using namespace stockinfixture;

namespace {

// Builds the article part of a grid line from the fixture's names and 货号. The cost must parse as
// Money, because the optional is dereferenced without a check.
StockInArticle article(Shop &s, qint64 id, const char *cost)
{
    StockInArticle a;
    a.id = id;
    a.name = id == s.shirt ? zh(u"条纹衬衫") : zh(u"直筒牛仔裤");
    a.articleNo = id == s.shirt ? QStringLiteral("CS01") : QStringLiteral("NZ02");
    a.unitPrice = *Money::parse(QString::fromLatin1(cost));
    return a;
}

// Builds a header into 总仓 with a fixed employee and remark. An empty payable or paid is left as an
// empty string.
ReceiptHeader header(const QString &supplier = zh(u"华纺服饰"), const QString &payable = QString(), const QString &paid = QString())
{
    ReceiptHeader h;
    h.date = QDate::currentDate();
    h.warehouse = zh(u"总仓");
    h.supplier = supplier;
    h.payable = payable;
    h.paid = paid;
    h.employee = zh(u"小王");
    h.remark = zh(u"春装");
    return h;
}

// Parses a literal amount and dereferences the optional without a check.
Money m(const char *t) { return *Money::parse(QString::fromLatin1(t)); }

} // namespace

class PurchaseReceiptTest : public ::testing::TestWithParam<Engine> {};

TEST_P(PurchaseReceiptTest, AGridReceiptRaisesAllThreeStoresAndStoresItsLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    SizeColourGrid g = SizeColourGrid::forArticle(s.db(), s.shirt);
    g.place(QStringLiteral("S"), zh(u"红"), QStringLiteral("3"));
    g.place(QStringLiteral("M"), zh(u"黑"), QStringLiteral("2"));
    // Keeps the 临时码 that confirmGrid returns, so the stored size lines can be matched to this grid
    // later.
    const QString key = entry.confirmGrid(article(s, s.shirt, "12.5"), g);
    SizeColourGrid j = SizeColourGrid::forArticle(s.db(), s.jeans);
    j.place(QStringLiteral("L"), zh(u"黑"), QStringLiteral("4"));
    entry.confirmGrid(article(s, s.jeans, "40"), j);

    // Payable 1000 and paid 600, so 400 is left owing on this receipt.
    const DocumentNumber n = PurchaseReceipt(s.db(), s.temp()).post(header(zh(u"华纺服饰"), QStringLiteral("1000"), QStringLiteral("600")),
                                                                    PostingContext::fromSession());
    // The number is JH, then today's date as yyyyMMdd, then a two-digit sequence that starts at
    // 01.
    EXPECT_EQ(n.number, QStringLiteral("JH") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01"));
    // The shirt grid gives 3 + 2 = 5 pieces, and the jeans grid gives 4.
    EXPECT_EQ(s.articleTotal(s.shirt), 5);
    EXPECT_EQ(s.articleTotal(s.jeans), 4);
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"总仓")), 5);
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("S"), zh(u"红")), 3);
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("M"), zh(u"黑")), 2);
    EXPECT_EQ(s.size(s.jeans, zh(u"总仓"), QStringLiteral("L"), zh(u"黑")), 4);
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"东仓")), 0);
    // A new stock row takes the line's name, 货号 and barcode.
    Query r(s.db());
    // Only the shirt M黑 row has size M, so the row found here is that one.
    r.exec(QStringLiteral("select * from 库存尺码表 where 商品尺码='M'"));
    ASSERT_TRUE(r.next());
    // The row's barcode matches the fixture's barcode for shirt M黑.
    EXPECT_EQ(r.text(QStringLiteral("商品条码")), QStringLiteral("CS01M2"));
    EXPECT_EQ(r.text(QStringLiteral("货号")), QStringLiteral("CS01"));
    // Ends the query before the next statements run on the database.
    r.finish();

    const QVariantMap num{{QStringLiteral("n"), n.number}};
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表 where 单据编号=:n and 单据类型='采购入库'"), num), 1);
    // Two article lines, one for each confirmed grid.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库明细表 where 单据编号=:n"), num), 2);
    // 3 + 2 + 4 = 9 pieces across the size lines.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select sum(数量) as v from 入库尺码明细表 where 单据编号=:n"), num), 9);
    // 5 × 12.5 + 4 × 40 = 62.5 + 160 = 222.5.
    EXPECT_EQ(money(s.db(), QStringLiteral("select sum(金额) as v from 出库入库明细表 where 单据编号=:n"), num), m("222.5"));
    // The shirt grid's two cells are stored under its 临时码.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 入库尺码明细表 where 单据编号=:n and 临时码=:k"),
                     {{QStringLiteral("n"), n.number}, {QStringLiteral("k"), key}}), 2);
    EXPECT_EQ(money(s.db(), QStringLiteral("select 应付货款 as v from 出库入库总表 where 单据编号=:n"), num), m("1000"));
    // 100 before, 400 left unpaid.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("500"));
    // Posted lines are gone from the scratch tables; the next receipt counts on.
    EXPECT_EQ(s.tempRows(QStringLiteral("入库临时表")), 0);
    EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 0);
    entry.scan(QStringLiteral("CS01S1"));
    // A second receipt on the same day gets sequence 02.
    EXPECT_TRUE(PurchaseReceipt(s.db(), s.temp()).post(header(), PostingContext::fromSession(), true).number.endsWith(QStringLiteral("02")));
}

TEST_P(PurchaseReceiptTest, TheSupplierOwesTheUnpaidPartWhichMayBeNegative)
{
    QV_REQUIRE_ENGINE(GetParam());
    struct Case {
        const char *payable, *paid, *after;
    };
    // Each case gives the payable, the paid amount and the expected rise in the supplier's
    // payable. An empty paid counts as nothing paid. Paying more than is payable lowers the
    // balance. Four decimals are kept.
    const Case cases[] = {{"", "", "0"}, {"250", "250", "0"}, {"1000", "600", "400"}, {"300", "450.5", "-150.5"}, {"0.3333", "", "0.3333"}};
    Shop s(GetParam());
    Money before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payable);
        // Scans one shirt M红 so that every receipt has a line to post.
        StockInEntry(s.db(), s.temp()).scan(QStringLiteral("CS01M1"));
        PurchaseReceipt(s.db(), s.temp()).post(header(zh(u"远东制衣"), QString::fromLatin1(c.payable), QString::fromLatin1(c.paid)),
                                               PostingContext::fromSession(), true);
        const Money now = s.payable(zh(u"远东制衣"));
        // Compares only the rise, so the cases add up on one supplier.
        EXPECT_EQ(now - before, m(c.after));
        before = now;
    }
    // The posts to 远东制衣 left the other supplier's 100 untouched.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("100"));
}

TEST_P(PurchaseReceiptTest, ChecksComeBeforeAnythingIsWritten)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    PurchaseReceipt receipt(s.db(), s.temp());
    // Returns the InputError text, or "posted" when post went through.
    const auto refused = [&](const ReceiptHeader &h) -> QString {
        try {
            receipt.post(h, PostingContext::fromSession());
        } catch (const InputError &e) {
            return e.text();
        }
        return QStringLiteral("posted");
    };
    // A supplier of only spaces counts as no supplier.
    EXPECT_EQ(refused(header(QStringLiteral("  "))), zh(u"请选择供货商名称"));
    EXPECT_EQ(refused(header(zh(u"无此供货商"))), zh(u"供货商不正确"));
    // With a known supplier but no lines, the refusal is about the missing goods.
    EXPECT_EQ(refused(header()), zh(u"请选择批发的商品"));
    // Lines of a receipt being edited are not lines of a new one.
    StockInEntry(s.db(), s.temp(), QStringLiteral("JH2000010101")).scan(QStringLiteral("CS01S1"));
    EXPECT_EQ(refused(header()), zh(u"请选择批发的商品"));
    StockInEntry(s.db(), s.temp()).scan(QStringLiteral("CS01S1"));
    // With a line present, a payable that is not a number is refused next.
    EXPECT_EQ(refused(header(zh(u"华纺服饰"), QStringLiteral("一百"))), zh(u"应付货款必须是数字！"));
    ReceiptHeader noWarehouse = header();
    noWarehouse.warehouse.clear();
    // An empty warehouse is refused even when everything else is valid.
    EXPECT_EQ(refused(noWarehouse), zh(u"请选择库房名称"));
    // None of the refusals wrote a header or moved any stock.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), 0);
    EXPECT_EQ(s.articleTotal(s.shirt), 0);

    // Posted: the edited receipt's scratch lines are still there, untouched.
    receipt.post(header(), PostingContext::fromSession(), true);
    EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 1);
    EXPECT_EQ(s.articleTotal(s.shirt), 1);
}

TEST_P(PurchaseReceiptTest, PostingFromTheScanPagePostsArticleLinesRebuiltFromTheSizeLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    // The repeated CS01S1 scan shares one size line. That leaves three lines, with ids[2] on the
    // jeans.
    for (const char *c : {"CS01S1", "CS01S1", "CS01M2", "NZ02L2"}) entry.scan(QString::fromLatin1(c));
    // Quantities and prices typed on the scan page, not yet seen by the article lines.
    Query q(s.temp());
    q.exec(QStringLiteral("select ID,商品条码 from 入库尺码临时表 order by ID"));
    std::vector<std::pair<qint64, QString>> ids;
    while (q.next()) ids.emplace_back(q.integer(QStringLiteral("ID")), q.text(QStringLiteral("商品条码")));
    q.finish();
    // Sets shirt S红 to quantity 5 at 20 and jeans L黑 to quantity 2 at 45.5, as values typed on the
    // scan page.
    entry.setSizeLine(ids[0].first, QStringLiteral("20"), QStringLiteral("5"));
    entry.setSizeLine(ids[2].first, QStringLiteral("45.5"), QStringLiteral("2"));

    const DocumentNumber n = PurchaseReceipt(s.db(), s.temp()).post(header(), PostingContext::fromSession(), true);
    // Shirt 5 + 1 (M黑) = 6, and jeans 2.
    EXPECT_EQ(s.articleTotal(s.shirt), 6);
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"总仓")), 6);
    EXPECT_EQ(s.articleTotal(s.jeans), 2);
    EXPECT_EQ(s.warehouse(s.jeans, zh(u"总仓")), 2);
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("S"), zh(u"红")), 5);
    const QVariantMap num{{QStringLiteral("n"), n.number}};
    // 5 × 20 + 2 × 45.5 = 100 + 91 = 191. The unpriced M黑 line adds nothing.
    EXPECT_EQ(money(s.db(), QStringLiteral("select sum(金额) as v from 出库入库明细表 where 单据编号=:n"), num), m("191"));
    // The rebuilt article lines carry the same total quantity as the size lines.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select sum(数量) as v from 出库入库明细表 where 单据编号=:n"), num),
              scalar(s.db(), QStringLiteral("select sum(数量) as v from 入库尺码明细表 where 单据编号=:n"), num));
}

TEST_P(PurchaseReceiptTest, AFailedPostingStoresNothingAndKeepsTheLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    StockInEntry entry(s.db(), s.temp());
    entry.scan(QStringLiteral("CS01S1"));
    entry.scan(QStringLiteral("NZ02L2"));
    // The jeans were deleted from the goods list meanwhile: the second line fails.
    Query d(s.db());
    d.prepare(QStringLiteral("delete from 商品列表 where id=:id"));
    // Deleting the jeans from the goods list makes the jeans line fail during posting.
    d.bind(QStringLiteral("id"), s.jeans).exec();
    try {
        PurchaseReceipt(s.db(), s.temp()).post(header(zh(u"华纺服饰"), QStringLiteral("500")), PostingContext::fromSession(), true);
        ADD_FAILURE() << "posted";
    } catch (const InputError &) {
        ADD_FAILURE() << "refused as input";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(zh(u"直筒牛仔裤"))) << e.what();
    }
    // The failure undid everything: no header, no lines, no stock, and the payable still at 100.
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), 0);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库明细表")), 0);
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 库存总表")), 0);
    EXPECT_EQ(s.articleTotal(s.shirt), 0);
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("100"));
    // Both scratch tables keep the two lines, so the receipt can be posted again.
    EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 2);
    EXPECT_EQ(s.tempRows(QStringLiteral("入库临时表")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseReceiptTest, ::testing::ValuesIn(testEngines()), EngineParamName());
