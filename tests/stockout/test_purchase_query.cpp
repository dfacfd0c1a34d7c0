/*
 * Exercises the purchase query page against one seeded shop per database engine. QueryShop writes
 * three receipts and one return, with lines and size lines, dated relative to today. Each test
 * builds a PurchaseQueryPage for one document kind, drives its widgets by object name and reads
 * back the lists, footers and size/colour breakdown. The first test covers the document view,
 * changing the current document, the edit signal and widening the period; the second covers how a
 * typed article name filters the line and summary views.
 */
#include "StockOutFixture.h"
#include "stock/PurchaseQuery.h"
#include "stock/ui/PurchaseQueryPage.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "masterdata/ui/SizeColourGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

using namespace outfixture;

namespace {

class PurchaseQueryTest : public ::testing::TestWithParam<Engine> {};

// Seeds sizes S and M, colours 黑 and 白, two articles and four documents dated today or three days
// back, so a query over the page's default period sees today's documents only.
struct QueryShop {
    TestShop shop;
    qint64 tee = 0, coat = 0;
    // Read once, so the seeded dates and the later widening of the period refer to the same day.
    QDate today = QDate::currentDate();
    explicit QueryShop(Engine e) : shop(e)
    {
        Database &db = shop.db();
        fixture::addSizes(db, QStringLiteral("上衣"), {QStringLiteral("S"), QStringLiteral("M")});
        fixture::addColours(db, QStringLiteral("基本色"), {QStringLiteral("黑"), QStringLiteral("白")});
        tee = fixture::addArticle(db, QStringLiteral("O'Neil T恤"), QStringLiteral("A01"), QStringLiteral("上衣"), QStringLiteral("基本色"));
        coat = fixture::addArticle(db, QStringLiteral("大衣"), QStringLiteral("C01"), QStringLiteral("上衣"), QStringLiteral("基本色"));
        // The three receipts use this kind and the last document uses returnKind, so a receipt
        // page must leave that one out.
        const QString in = purchasequery::receiptKind();
        // Today: two receipts; three days ago: one; today also a return (another kind).
        addDocument(db, QStringLiteral("JH2026010101"), in, today, QStringLiteral("1000"), QStringLiteral("600"));
        // 5 at 20 and 2 at 300 give quantity 7 and amount 100 + 600 = 700, the DBGridEh5Footer
        // values checked later.
        addDocumentLine(db, QStringLiteral("JH2026010101"), in, today, tee, QStringLiteral("O'Neil T恤"), 5, QStringLiteral("20"), QStringLiteral("k1"));
        addDocumentLine(db, QStringLiteral("JH2026010101"), in, today, coat, QStringLiteral("大衣"), 2, QStringLiteral("300"), QStringLiteral("k2"));
        // Only the T恤 line k1 has a breakdown, M白 3 and S黑 2, which add up to its quantity 5; the
        // coat line has none.
        addReceiptSizeLine(db, QStringLiteral("JH2026010101"), tee, QStringLiteral("M"), QStringLiteral("白"), 3, QStringLiteral("k1"));
        addReceiptSizeLine(db, QStringLiteral("JH2026010101"), tee, QStringLiteral("S"), QStringLiteral("黑"), 2, QStringLiteral("k1"));
        // With the first receipt this gives the document footer: payable 1000 + 80.5 = 1080.5 and
        // paid 600 + 80.5 = 680.5.
        addDocument(db, QStringLiteral("JH2026010102"), in, today, QStringLiteral("80.5"), QStringLiteral("80.5"));
        addDocumentLine(db, QStringLiteral("JH2026010102"), in, today, tee, QStringLiteral("O'Neil T恤"), 1, QStringLiteral("80.5"), QStringLiteral("k3"));
        // Outside the default period until dp2 is moved five days back.
        addDocument(db, QStringLiteral("JH2025122901"), in, today.addDays(-3), QStringLiteral("7"), QStringLiteral("0"));
        addDocumentLine(db, QStringLiteral("JH2025122901"), in, today.addDays(-3), tee, QStringLiteral("O'Neil T恤"), 7, QStringLiteral("1"), QStringLiteral("k4"));
        // Same day as the receipts but another kind, so its payable 50 and quantity 4 appear in no
        // receipt total.
        addDocument(db, QStringLiteral("TH2026010101"), purchasequery::returnKind(), today, QStringLiteral("50"), QStringLiteral("0"));
        addDocumentLine(db, QStringLiteral("TH2026010101"), purchasequery::returnKind(), today, tee, QStringLiteral("O'Neil T恤"), 4, QStringLiteral("0"), QStringLiteral("k5"));
    }
};

} // namespace

TEST_P(PurchaseQueryTest, DocumentsOfThePeriodAndKindWithTheirLinesSumsAndBreakdown)
{
    QV_REQUIRE_ENGINE(GetParam());
    QueryShop s(GetParam());
    Harness h;
    // The return page, built with both flags false, has neither Button6 nor StringGrid3.
    PurchaseQueryPage page(s.shop.db(), {purchasequery::receiptKind(), true, true});
    QSignalSpy edits(&page, &PurchaseQueryPage::editRequested);

    // Nothing is listed before 查询; "修改" without a document says so.
    EXPECT_EQ(page.documentsList().rowCount(), 0);
    // Before a query there is no current document, so 修改 shows the message and emits nothing.
    ASSERT_TRUE(click(&page, QStringLiteral("Button6")));
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("请先查询并选择要修改的单据")});
    EXPECT_EQ(edits.count(), 0);

    // Only today's two receipts: the older one is outside the period and the return is of another
    // kind.
    ASSERT_TRUE(click(&page, QStringLiteral("Button5")));
    EXPECT_EQ(column(page.documentsList(), QStringLiteral("单据编号")),
              (QStringList{QStringLiteral("JH2026010101"), QStringLiteral("JH2026010102")}));
    EXPECT_EQ(child<QLabel>(&page, QStringLiteral("DBGridEh4Footer"))->text(),
              QStringLiteral("应付货款合计：1080.5    实付货款合计：680.5"));
    // The first document is current: its lines are shown, the first line's breakdown too.
    EXPECT_EQ(column(page.documentLinesList(), QStringLiteral("商品名称")),
              (QStringList{QStringLiteral("O'Neil T恤"), QStringLiteral("大衣")}));
    // Totals only the lines of the current (first) document, not of both listed documents.
    EXPECT_EQ(child<QLabel>(&page, QStringLiteral("DBGridEh5Footer"))->text(),
              QStringLiteral("数量合计：7    金额合计：700"));
    // Rows are sizes and columns are colours in the order 黑, 白: cell(1, 1) is M白 with 3, cell(0,
    // 0) is S黑 with 2, and S白, which has no size line, stays empty rather than showing 0.
    const SizeColourGrid &g = child<SizeColourGridView>(&page, QStringLiteral("StringGrid3"))->grid();
    ASSERT_EQ(g.sizes(), (QStringList{QStringLiteral("S"), QStringLiteral("M")}));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("3"));
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(g.cell(0, 1), QString());

    // Clicking the second document shows its lines; "修改" hands its number over.
    auto *grid4 = child<QTableView>(&page, QStringLiteral("DBGridEh4"));
    // Emitting the view's clicked signal stands in for a click on the second row; that document
    // becomes current and its single line of quantity 1 is shown.
    grid4->clicked(page.documentsList().index(1, 0));
    EXPECT_EQ(column(page.documentLinesList(), QStringLiteral("数量")), QStringList{QStringLiteral("1")});
    ASSERT_TRUE(click(&page, QStringLiteral("Button6")));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toString(), QStringLiteral("JH2026010102"));

    // A wider period takes in the older receipt; the return never shows here.
    child<QDateEdit>(&page, QStringLiteral("dp2"))->setDate(s.today.addDays(-5));
    // The query has to be run again after moving dp2; the expected list puts the older receipt
    // first.
    ASSERT_TRUE(click(&page, QStringLiteral("Button5")));
    EXPECT_EQ(column(page.documentsList(), QStringLiteral("单据编号")),
              (QStringList{QStringLiteral("JH2025122901"), QStringLiteral("JH2026010101"), QStringLiteral("JH2026010102")}));

    // The return window's page lists returns only and has no 修改 or breakdown.
    PurchaseQueryPage returns(s.shop.db(), {purchasequery::returnKind(), false, false});
    // A null child means the page never creates these widgets in this configuration, rather than
    // hiding them.
    EXPECT_EQ(child<QPushButton>(&returns, QStringLiteral("Button6")), nullptr);
    EXPECT_EQ(child<SizeColourGridView>(&returns, QStringLiteral("StringGrid3")), nullptr);
    ASSERT_TRUE(click(&returns, QStringLiteral("Button5")));
    EXPECT_EQ(column(returns.documentsList(), QStringLiteral("单据编号")), QStringList{QStringLiteral("TH2026010101")});
}

TEST_P(PurchaseQueryTest, LineAndSummaryViewsFilterByTheNameAsTypedNeverAsStatementText)
{
    QV_REQUIRE_ENGINE(GetParam());
    QueryShop s(GetParam());
    Harness h;
    PurchaseQueryPage page(s.shop.db(), {purchasequery::receiptKind(), true, true});
    auto *name = child<QComboBox>(&page, QStringLiteral("ComboBox4"));
    auto *filterOn = child<QCheckBox>(&page, QStringLiteral("CheckBox1"));

    // The document view hides the name filter and unchecks it.
    filterOn->setChecked(true);
    // rb1 is checked first so that the switch to rb2 is a real change whatever view the page
    // starts in. In the line view the documents grid and 修改 are hidden and DBGridEh3 is shown;
    // isVisibleTo is used because the page itself is never shown.
    child<QRadioButton>(&page, QStringLiteral("rb1"))->setChecked(true);
    child<QRadioButton>(&page, QStringLiteral("rb2"))->setChecked(true);
    EXPECT_FALSE(child<QWidget>(&page, QStringLiteral("DBGridEh4"))->isVisibleTo(&page));
    EXPECT_TRUE(child<QWidget>(&page, QStringLiteral("DBGridEh3"))->isVisibleTo(&page));
    EXPECT_FALSE(child<QWidget>(&page, QStringLiteral("Button6"))->isVisibleTo(&page));
    // Returning to the document view clears and hides the filter check; the line view shows it
    // again.
    child<QRadioButton>(&page, QStringLiteral("rb1"))->setChecked(true);
    EXPECT_FALSE(filterOn->isChecked());
    EXPECT_FALSE(filterOn->isVisibleTo(&page));
    child<QRadioButton>(&page, QStringLiteral("rb2"))->setChecked(true);
    EXPECT_TRUE(filterOn->isVisibleTo(&page));

    struct Case {
        QString typed;
        bool filtered;
        QStringList quantities;   // 明细表 of today
        QString summary;          // 汇总表 footer
    };
    // Unfiltered: 5, 2 and 1 from today's receipts, with 100 + 600 + 80.5 = 780.5. The T恤 name,
    // quote included, matches as typed: 5 + 1 = 6 and 180.5. A name shaped like a statement
    // fragment and a lone % match no article, so the name is compared as a plain value and % is
    // not taken as a wildcard.
    const std::vector<Case> cases = {
        {QString(), false, {QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("1")}, QStringLiteral("数量合计：8    金额合计：780.5")},
        {QStringLiteral("O'Neil T恤"), true, {QStringLiteral("5"), QStringLiteral("1")}, QStringLiteral("数量合计：6    金额合计：180.5")},
        {QStringLiteral("大衣' or '1'='1"), true, {}, QStringLiteral("数量合计：0    金额合计：0")},
        {QStringLiteral("%"), true, {}, QStringLiteral("数量合计：0    金额合计：0")},
        {QStringLiteral("大衣"), true, {QStringLiteral("2")}, QStringLiteral("数量合计：2    金额合计：600")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The previous case ended in the summary view, so the line view is chosen again. The check
        // is set after each view change because changing views can clear it, as rb1 does.
        child<QRadioButton>(&page, QStringLiteral("rb2"))->setChecked(true);
        filterOn->setChecked(c.filtered);
        name->setEditText(c.typed);
        ASSERT_TRUE(click(&page, QStringLiteral("Button5")));
        EXPECT_EQ(column(page.linesList(), QStringLiteral("数量")), c.quantities);
        child<QRadioButton>(&page, QStringLiteral("rb3"))->setChecked(true);
        filterOn->setChecked(c.filtered);
        ASSERT_TRUE(click(&page, QStringLiteral("Button5")));
        EXPECT_EQ(child<QLabel>(&page, QStringLiteral("DBGridEh2Footer"))->text(), c.summary);
    }
    // No typed name, however odd, may raise an error; each one only changes the result.
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseQueryTest, ::testing::ValuesIn(testEngines()), EngineParamName());
