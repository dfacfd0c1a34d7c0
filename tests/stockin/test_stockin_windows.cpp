// The goods-in windows driven by their controls: a receipt by grid and by scanning,
// a bad grid cell, the price right, and the edit of a posted receipt.
#include "documents/Posting.h"
#include "stock/PurchaseReceipt.h"
#include "stock/ui/PurchaseQueryPage.h"
#include "stock/ui/Ucaigou_jinhuo.h"
#include "stock/ui/Uruku.h"
#include "stock/ui/Uruku_add.h"
#include "stock/ui/Uxiugai_rukudan.h"
#include "stockin_fixture.h"
#include "support/Harness.h"
#include "ui/RecordList.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace stockinfixture;

namespace {

Money m(const char *t) { return *Money::parse(QString::fromLatin1(t)); }

// Fetches every row first, so rows beyond the first fetched batch are searched too. Returns the
// first row whose column text equals value, or -1.
int rowOf(RecordList &list, const QString &column, const QString &value)
{
    list.fetchAll();
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.value(r, column).toString() == value) return r;
    return -1;
}

// In the picker: double-click the article with 货号 no, fill the grid's cells, confirm.
void pickWithGrid(Harness &h, const QString &no, std::vector<std::tuple<QString, QString, QString>> cells,
                  bool expectClosed = true)
{
    // The handler runs later, when the picker opens, after this function has returned. That is why
    // no, cells and expectClosed are captured by value; only the harness, which outlives the
    // window, is captured by reference.
    h.modal.on(QStringLiteral("TFruku"), [&h, no, cells, expectClosed](QDialog &d) {
        auto &picker = static_cast<TFruku &>(d);
        const int row = rowOf(picker.ADOQuery1(), QStringLiteral("货号"), no);
        ASSERT_GE(row, 0);
        // Registered before the double-click, because the double-click is what opens the grid
        // dialog.
        h.modal.on(QStringLiteral("TFruku_add"), [cells, expectClosed](QDialog &g) {
            auto &entry = static_cast<TFruku_add &>(g);
            // Works on a copy of the grid and sets it back whole.
            SizeColourGrid grid = entry.grid()->grid();
            for (const auto &[size, colour, text] : cells) grid.place(size, colour, text);
            entry.grid()->setGrid(grid);
            ASSERT_TRUE(click(&g, QStringLiteral("Button1")));
            // With a bad cell, Button1 leaves the grid dialog open (expectClosed false).
            EXPECT_EQ(g.isVisible(), !expectClosed);
        });
        auto *goods = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
        Q_EMIT goods->doubleClicked(picker.ADOQuery1().index(row, 0));
        // Closes the picker; its result is not checked.
        click(&d, QStringLiteral("Button1"));
    });
}

} // namespace

class StockInWindows : public ::testing::TestWithParam<Engine> {};

TEST_P(StockInWindows, AReceiptByGridAndByScanningIsPostedWithTheSuppliersPayable)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    // Fetched before the window opens, so the test can read its record lists during and after the
    // modal run.
    auto *w = windowAs<TFcaigou_jinhuo>(QStringLiteral("TFcaigou_jinhuo"));
    ASSERT_NE(w, nullptr);
    // Lines left from an earlier session are cleared when the window opens.
    StockInEntry(s.db(), s.temp()).scan(QStringLiteral("CS01S1"));

    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("采购进货"));
        EXPECT_EQ(w->ADOQuery1().rowCount(), 0);
        EXPECT_EQ(child<QComboBox>(&d, QStringLiteral("ComboBox1"))->currentText(), zh(u"总仓"));
        // Warehouse defaults to 总仓; no supplier is chosen.
        EXPECT_EQ(child<QComboBox>(&d, QStringLiteral("ComboBox2"))->currentIndex(), -1);

        // A bad cell: told, nothing written, the grid stays open.
        pickWithGrid(h, QStringLiteral("CS01"), {{QStringLiteral("S"), zh(u"红"), QStringLiteral("3")},
                                                  {QStringLiteral("M"), zh(u"黑"), QStringLiteral("x")}}, false);
        // Button1 opens the picker. The bad cell gives exactly one error naming it, and nothing
        // reaches the scratch table.
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        ASSERT_EQ(h.msgs.errors.size(), 1);
        EXPECT_TRUE(h.msgs.errors[0].contains(QStringLiteral("尺码“M”、颜色“黑”"))) << h.msgs.errors[0].toStdString();
        EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 0);
        h.msgs.clear();

        pickWithGrid(h, QStringLiteral("CS01"), {{QStringLiteral("S"), zh(u"红"), QStringLiteral("3")},
                                                  {QStringLiteral("M"), zh(u"黑"), QStringLiteral("2")}});
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
        ASSERT_EQ(w->ADOQuery1().rowCount(), 1);
        // 3 + 2 pieces at 12.5 = 62.5.
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("Edit2"))->text(), QStringLiteral("62.5"));
        // The line's breakdown.
        auto *lines = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
        // Clicking an article line fills the breakdown grid with that line's quantities.
        Q_EMIT lines->clicked(w->ADOQuery1().index(0, 0));
        const SizeColourGrid shown = child<SizeColourGridView>(&d, QStringLiteral("StringGrid1"))->grid();
        EXPECT_EQ(shown.cell(0, 0), QStringLiteral("3"));
        EXPECT_EQ(shown.cell(1, 1), QStringLiteral("2"));

        // Scanning on the second page: an unknown code is told, a known one counted.
        child<QTabWidget>(&d, QStringLiteral("PageControl2"))->setCurrentIndex(1);
        auto *scan = child<QLineEdit>(&d, QStringLiteral("Edit1"));
        for (const char *code : {"NZ02L2", "BOGUS", "NZ02L2"}) {
            scan->setText(QString::fromLatin1(code));
            Q_EMIT scan->returnPressed();
        }
        // Only the unknown code is reported. The two NZ02L2 scans count into one line.
        EXPECT_EQ(h.msgs.infos, QStringList{zh(u"该条码不存在")});
        // ADOQuery6 lists size lines: S红, M黑 and the scanned jeans.
        EXPECT_EQ(w->ADOQuery6().rowCount(), 3);   // two grid lines and the scanned one
        // A price typed on the scan page.
        const int jeans = rowOf(w->ADOQuery6(), QStringLiteral("商品条码"), QStringLiteral("NZ02L2"));
        ASSERT_GE(jeans, 0);
        w->ADOQuery6().setCurrentRow(jeans);
        ASSERT_TRUE(w->ADOQuery6().setData(w->ADOQuery6().index(jeans, w->ADOQuery6().columnIndex(QStringLiteral("单价"))),
                                           QStringLiteral("40")));
        // The typed price is only written on post(). processEvents() then lets pending events run
        // before the totals are read.
        ASSERT_TRUE(w->ADOQuery6().post());
        QCoreApplication::processEvents();

        auto *supplier = child<QComboBox>(&d, QStringLiteral("ComboBox2"));
        supplier->setCurrentIndex(supplier->findText(zh(u"远东制衣")));
        // 62.5 + 2 × 40 = 142.5 owed. With 100 paid, 42.5 is added to the supplier's payable,
        // which starts at 0.
        child<QLineEdit>(&d, QStringLiteral("Edit2"))->setText(QStringLiteral("142.5"));
        child<QLineEdit>(&d, QStringLiteral("Edit3"))->setText(QStringLiteral("100"));
        h.msgs.clear();
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));   // posted from the scan page
        EXPECT_EQ(h.msgs.infos, QStringList{zh(u"入库完毕")});
        // A successful posting closes the window and empties the scratch tables.
        EXPECT_FALSE(d.isVisible());
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));

    EXPECT_EQ(s.articleTotal(s.shirt), 5);
    EXPECT_EQ(s.articleTotal(s.jeans), 2);
    EXPECT_EQ(s.warehouse(s.jeans, zh(u"总仓")), 2);
    // M黑 2 comes from the grid, so it is stored per size and colour as well as per article.
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("M"), zh(u"黑")), 2);
    EXPECT_EQ(money(s.db(), QStringLiteral("select sum(金额) as v from 出库入库明细表")), m("142.5"));
    EXPECT_EQ(s.payable(zh(u"远东制衣")), m("42.5"));
    EXPECT_EQ(s.tempRows(QStringLiteral("入库尺码临时表")), 0);
}

// The breakdown beside the lines shows a line of many sizes whole: every size and
// the 合计 column can be brought into view (scrolling where the window is narrow).
TEST_P(StockInWindows, TheBreakdownShowsEverySizeAndTheTotalColumn)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    const QStringList more = {QStringLiteral("XL"), QStringLiteral("XXL"), QStringLiteral("3XL"), QStringLiteral("4XL"),
                              QStringLiteral("5XL"), QStringLiteral("6XL"), zh(u"均码")};
    Query add(s.db());
    add.prepare(QStringLiteral("insert into 商品尺码 (尺码规则,尺码,排序编号) values ('上衣',:s,:n)"));
    // Adds seven sizes to the 上衣 rule with sort numbers from 4, so the shirt's grid has ten sizes.
    for (int i = 0; i < more.size(); ++i) add.bind(QStringLiteral("s"), more[i]).bind(QStringLiteral("n"), 4 + i).exec();
    Harness h;
    auto *w = windowAs<TFcaigou_jinhuo>(QStringLiteral("TFcaigou_jinhuo"));
    ASSERT_NE(w, nullptr);
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        d.resize(1024, 640);
        pickWithGrid(h, QStringLiteral("CS01"), {{QStringLiteral("S"), zh(u"红"), QStringLiteral("3")},
                                                  {QStringLiteral("6XL"), zh(u"黑"), QStringLiteral("12345")},
                                                  {zh(u"均码"), zh(u"黑"), QStringLiteral("2")}});
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        ASSERT_EQ(w->ADOQuery1().rowCount(), 1);
        auto *lines = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
        Q_EMIT lines->clicked(w->ADOQuery1().index(0, 0));
        QCoreApplication::processEvents();
        auto *grid = child<SizeColourGridView>(&d, QStringLiteral("StringGrid1"));
        const int columns = grid->model()->columnCount();
        // One column for colours, ten sizes, then 合计.
        ASSERT_EQ(columns, 1 + 10 + 1);   // colours, ten sizes, 合计
        EXPECT_EQ(grid->model()->index(0, columns - 1).data().toString(), QStringLiteral("合计"));
        // Row 0 holds the headers. Row 2's total is 12345 + 2 = 12347.
        EXPECT_EQ(grid->model()->index(2, columns - 1).data().toString(), QStringLiteral("12347"));
        // Writes a screenshot only when QV_SNAPSHOT_DIR is set.
        if (qEnvironmentVariableIsSet("QV_SNAPSHOT_DIR"))
            d.grab().save(qEnvironmentVariable("QV_SNAPSHOT_DIR") + QStringLiteral("/receipt-breakdown.png"));
        // Each column wide enough for its text; in a window of 1024 the whole breakdown shows.
        int width = 0;
        // Each column must be at least as wide as the text of every cell in it. width sums the
        // column widths.
        for (int c = 0; c < columns; ++c) {
            width += grid->columnWidth(c);
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(grid->model()->index(r, c).data().toString()))
                    << r << "," << c;
        }
        // At 1024 pixels every column fits without scrolling.
        EXPECT_GE(grid->viewport()->width(), width);
        // A narrow window: the breakdown scrolls to its 合计 column.
        d.resize(640, 480);
        // Clicked again so the breakdown is laid out for the smaller window.
        Q_EMIT lines->clicked(w->ADOQuery1().index(0, 0));
        QCoreApplication::processEvents();
        EXPECT_LT(grid->viewport()->width(), width);
        // Scrolling brings the 合计 column into view even though the columns no longer fit.
        grid->scrollTo(grid->model()->index(0, columns - 1));
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(0, columns - 1)).center()));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
}

TEST_P(StockInWindows, SavingWithoutSupplierOrLinesIsRefusedAndTheWindowStaysOpen)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        // Saving is checked in order: the first click, without a supplier, asks for one; the
        // second, with a supplier but no lines, asks for goods.
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
        auto *supplier = child<QComboBox>(&d, QStringLiteral("ComboBox2"));
        supplier->setCurrentIndex(supplier->findText(zh(u"华纺服饰")));
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.infos, (QStringList{zh(u"请选择供货商名称"), zh(u"请选择批发的商品")}));
        EXPECT_TRUE(d.isVisible());
        // Prices are hidden without the right 进货价查看 (after the next opening).
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), 0);

    // The window reads the session's rights when it opens, so this change takes effect on the next
    // opening only.
    session().RightsGroup3 = QStringLiteral("110111111");
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        pickWithGrid(h, QStringLiteral("NZ02"), {{QStringLiteral("L"), zh(u"黑"), QStringLiteral("1")}});
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        auto *w = static_cast<TFcaigou_jinhuo *>(&d);
        auto *grid = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
        // Price and amount columns are hidden while quantity stays visible.
        EXPECT_TRUE(grid->isColumnHidden(w->ADOQuery1().columnIndex(QStringLiteral("进货单价"))));
        EXPECT_TRUE(grid->isColumnHidden(w->ADOQuery1().columnIndex(QStringLiteral("金额"))));
        EXPECT_FALSE(grid->isColumnHidden(w->ADOQuery1().columnIndex(QStringLiteral("数量"))));
        EXPECT_TRUE(child<QLineEdit>(&d, QStringLiteral("Edit2"))->isReadOnly());
        // Edit2 is read-only yet still shows the total, 1 × 40.
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("Edit2"))->text(), QStringLiteral("40"));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
}

TEST_P(StockInWindows, TheEditChangesQuantitiesAndWarehouseAndKeepsTheSupplier)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    // Post a receipt of 3 shirts into 总仓 through the window.
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        pickWithGrid(h, QStringLiteral("CS01"), {{QStringLiteral("S"), zh(u"红"), QStringLiteral("3")}});
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        auto *supplier = child<QComboBox>(&d, QStringLiteral("ComboBox2"));
        supplier->setCurrentIndex(supplier->findText(zh(u"华纺服饰")));
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    // The receipt posted above is taken to be the day's first, with number JH, then the date, then
    // 01.
    const QString number = QStringLiteral("JH") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01");
    ASSERT_EQ(s.warehouse(s.shirt, zh(u"总仓")), 3);

    auto *edit = windowAs<TFxiugai_rukudan>(QStringLiteral("TFxiugai_rukudan"));
    ASSERT_NE(edit, nullptr);
    // An unknown number shows an info message, and the window does not load.
    edit->documentNumber = QStringLiteral("JH1999010101");
    h.msgs.clear();
    openWindow(QStringLiteral("TFxiugai_rukudan"));
    EXPECT_FALSE(edit->loaded());
    EXPECT_EQ(h.msgs.infos, QStringList{zh(u"入库单JH1999010101不存在")});

    edit->documentNumber = number;
    h.msgs.clear();
    h.modal.on(QStringLiteral("TFxiugai_rukudan"), [&](QDialog &d) {
        ASSERT_TRUE(edit->loaded());
        EXPECT_EQ(child<QLabel>(&d, QStringLiteral("Label10"))->text(), number);
        // The supplier of a posted receipt cannot be changed in the edit.
        EXPECT_FALSE(child<QComboBox>(&d, QStringLiteral("ComboBox2"))->isEnabled());
        EXPECT_EQ(child<QComboBox>(&d, QStringLiteral("ComboBox2"))->currentText(), zh(u"华纺服饰"));
        ASSERT_EQ(edit->ADOQuery1().rowCount(), 1);
        // Replace the line: delete it, add 2 jeans and 4 shirts M红 through the picker.
        edit->ADOQuery1().setCurrentRow(0);
        // Button2 deletes the current line.
        ASSERT_TRUE(click(&d, QStringLiteral("Button2")));
        EXPECT_EQ(edit->ADOQuery1().rowCount(), 0);
        h.modal.on(QStringLiteral("TFruku"), [&](QDialog &p) {
            auto &picker = static_cast<TFruku &>(p);
            // The picker carries the receipt's number, so its lines are added to the edited
            // receipt.
            EXPECT_EQ(picker.documentNumber, number);
            for (const auto &[no, size, colour, qty] :
                 {std::make_tuple(QStringLiteral("NZ02"), QStringLiteral("L"), zh(u"黑"), QStringLiteral("2")),
                  std::make_tuple(QStringLiteral("CS01"), QStringLiteral("M"), zh(u"红"), QStringLiteral("4"))}) {
                // The structured bindings are captured through init-captures, because lambdas
                // before C++20 cannot name them in a capture list.
                h.modal.on(QStringLiteral("TFruku_add"), [size = size, colour = colour, qty = qty](QDialog &g) {
                    auto &entry = static_cast<TFruku_add &>(g);
                    SizeColourGrid grid = entry.grid()->grid();
                    grid.place(size, colour, qty);
                    entry.grid()->setGrid(grid);
                    click(&g, QStringLiteral("Button1"));
                });
                const int row = rowOf(picker.ADOQuery1(), QStringLiteral("货号"), no);
                Q_EMIT child<QTableView>(&p, QStringLiteral("DBGridEh1"))->doubleClicked(picker.ADOQuery1().index(row, 0));
            }
            // The picker's ADOQuery2 holds the two lines picked.
            EXPECT_EQ(picker.ADOQuery2().rowCount(), 2);
        });
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        EXPECT_EQ(edit->ADOQuery1().rowCount(), 2);
        auto *warehouse = child<QComboBox>(&d, QStringLiteral("ComboBox1"));
        warehouse->setCurrentText(zh(u"东仓"));
        // 300 owed and 0 paid on the new lines.
        child<QLineEdit>(&d, QStringLiteral("Edit2"))->setText(QStringLiteral("300"));
        child<QLineEdit>(&d, QStringLiteral("Edit3"))->setText(QStringLiteral("0"));
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
        EXPECT_FALSE(d.isVisible());
    });
    openWindow(QStringLiteral("TFxiugai_rukudan"));
    EXPECT_EQ(h.msgs.infos, QStringList{zh(u"修改完毕")});

    // The old 3 shirts leave 总仓 and the new quantities land in 东仓, with the jeans counted there.
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"总仓")), 0);
    EXPECT_EQ(s.size(s.shirt, zh(u"总仓"), QStringLiteral("S"), zh(u"红")), 0);
    EXPECT_EQ(s.warehouse(s.shirt, zh(u"东仓")), 4);
    EXPECT_EQ(s.size(s.shirt, zh(u"东仓"), QStringLiteral("M"), zh(u"红")), 4);
    EXPECT_EQ(s.warehouse(s.jeans, zh(u"东仓")), 2);
    EXPECT_EQ(s.articleTotal(s.shirt), 4);
    EXPECT_EQ(s.articleTotal(s.jeans), 2);
    // 100 before; the receipt's unpaid part is now 300.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("400"));
}

TEST_P(StockInWindows, AFailedPostingIsToldAndTheWindowStaysOpenWithItsLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        // Posting fails because the article was deleted after the line was picked.
        auto *w = static_cast<TFcaigou_jinhuo *>(&d);
        pickWithGrid(h, QStringLiteral("NZ02"), {{QStringLiteral("L"), zh(u"黑"), QStringLiteral("2")}});
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        // The article is deleted on another workstation before the receipt is saved.
        Query del(s.db());
        del.prepare(QStringLiteral("delete from 商品列表 where id=:id"));
        del.bind(QStringLiteral("id"), s.jeans).exec();
        auto *supplier = child<QComboBox>(&d, QStringLiteral("ComboBox2"));
        supplier->setCurrentIndex(supplier->findText(zh(u"华纺服饰")));
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
        ASSERT_EQ(h.msgs.errors.size(), 1);
        // The failure is shown as an error, and nothing is reported as done.
        EXPECT_TRUE(h.msgs.errors[0].startsWith(zh(u"入库失败，错误提示"))) << h.msgs.errors[0].toStdString();
        EXPECT_TRUE(h.msgs.infos.isEmpty());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(w->ADOQuery1().rowCount(), 1);
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), 0);
    // Neither a receipt nor a payable change is stored; 100 is the supplier's starting payable.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("100"));
}

TEST_P(StockInWindows, APriceTypedIntoAnArticleLineReachesItsSizeLinesAndTheAmounts)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        auto *w = static_cast<TFcaigou_jinhuo *>(&d);
        pickWithGrid(h, QStringLiteral("CS01"), {{QStringLiteral("S"), zh(u"红"), QStringLiteral("3")},
                                                  {QStringLiteral("M"), zh(u"黑"), QStringLiteral("4")}});
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        RecordList &lines = w->ADOQuery1();
        lines.setCurrentRow(0);
        const QModelIndex price = lines.index(0, lines.columnIndex(QStringLiteral("进货单价")));
        // Text that is not a price is refused and changes nothing.
        EXPECT_FALSE(lines.setData(price, QStringLiteral("贵")));
        EXPECT_EQ(money(s.temp(), QStringLiteral("select 进货单价 as v from 入库临时表")), m("12.5"));
        // 3 + 4 = 7 pieces, and 7 × 33.3333 = 233.3331, carried to the size lines and to both
        // total fields.
        ASSERT_TRUE(lines.setData(price, QStringLiteral("33.3333")));
        ASSERT_TRUE(lines.post());
        QCoreApplication::processEvents();
        EXPECT_EQ(money(s.temp(), QStringLiteral("select sum(金额) as v from 入库尺码临时表")), m("233.3331"));
        EXPECT_EQ(money(s.temp(), QStringLiteral("select 金额 as v from 入库临时表")), m("233.3331"));
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("Edit2"))->text(), QStringLiteral("233.3331"));
        // The paid field follows the new total.
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("Edit3"))->text(), QStringLiteral("233.3331"));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
}

TEST_P(StockInWindows, TheQueryPageEditsAPostedReceiptAndPrintsItsLabels)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    StockInEntry entry(s.db(), s.temp());
    // Three pieces, posted with 300 owed and 0 paid, raise the payable from 100 to 400.
    for (const char *code : {"CS01S1", "CS01S1", "NZ02L2"}) entry.scan(QString::fromLatin1(code));
    const QString number = PurchaseReceipt(s.db(), s.temp())
                               .post({QDate::currentDate(), zh(u"总仓"), zh(u"华纺服饰"), QStringLiteral("300"), QStringLiteral("0"),
                                      QString(), QString()}, PostingContext::fromSession(), true).number;
    ASSERT_EQ(s.payable(zh(u"华纺服饰")), m("400"));

    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        auto *w = static_cast<TFcaigou_jinhuo *>(&d);
        PurchaseQueryPage *page = w->queryPage();
        ASSERT_NE(page, nullptr);
        child<QTabWidget>(&d, QStringLiteral("PageControl1"))->setCurrentWidget(page);
        // Nothing chosen yet.
        ASSERT_TRUE(click(&d, QStringLiteral("Button11")));
        // Button5 runs the query, which finds the one posted receipt.
        ASSERT_TRUE(click(page, QStringLiteral("Button5")));
        ASSERT_EQ(page->documentsList().rowCount(), 1);
        page->documentsList().setCurrentRow(0);
        EXPECT_EQ(page->currentDocumentNumber(), number);

        // Labels of the posted receipt: one per piece received.
        h.modal.on(QStringLiteral("LabelPreview"), [](QDialog &p) { EXPECT_EQ(p.windowTitle(), QStringLiteral("入库标签预览（3张）")); });
        // One label per piece: 2 shirts + 1 jeans = 3.
        ASSERT_TRUE(click(&d, QStringLiteral("Button11")));

        // 修改: the receipt is paid in full; the lists show it afterwards.
        h.modal.on(QStringLiteral("TFxiugai_rukudan"), [&](QDialog &e) {
            EXPECT_EQ(child<QLabel>(&e, QStringLiteral("Label10"))->text(), number);
            // Paying the full 300 brings the payable back down to 100.
            child<QLineEdit>(&e, QStringLiteral("Edit3"))->setText(QStringLiteral("300"));
            ASSERT_TRUE(click(&e, QStringLiteral("Button3")));
        });
        // Button6 opens the edit for the chosen receipt. Afterwards the list is refreshed and
        // shows the new paid amount.
        ASSERT_TRUE(click(page, QStringLiteral("Button6")));
        ASSERT_EQ(page->documentsList().rowCount(), 1);
        EXPECT_EQ(Money::fromVariant(page->documentsList().value(0, QStringLiteral("实付货款"))), m("300"));

        // A receipt deleted meanwhile opens nothing.
        page->documentsList().setCurrentRow(0);
        Query del(s.db());
        del.prepare(QStringLiteral("delete from 出库入库总表 where 单据编号=:n"));
        del.bind(QStringLiteral("n"), number).exec();
        // The receipt is gone from the database, so Button6 shows a "does not exist" info message
        // and opens no second edit window.
        ASSERT_TRUE(click(page, QStringLiteral("Button6")));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    EXPECT_EQ(h.modal.opened.count(QStringLiteral("TFxiugai_rukudan")), 1);
    EXPECT_EQ(h.modal.opened.count(QStringLiteral("LabelPreview")), 1);
    // (Besides the notice that the program's own label template is used.)
    QStringList said = h.msgs.infos;
    // Messages about the label template are dropped before the comparison.
    said.removeIf([](const QString &t) { return t.contains(QStringLiteral("模板")); });
    EXPECT_EQ(said, (QStringList{zh(u"请先查询并选择要打印标签的入库单"), zh(u"修改完毕"), zh(u"入库单%1不存在").arg(number)}));
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("100"));
    // Deleting the receipt row with raw SQL leaves the stock of 2 shirts in place.
    EXPECT_EQ(s.articleTotal(s.shirt), 2);
}

namespace {

// On the scan page of an open receipt window: scans the codes, then types a price
// into the size line of `priced` and leaves it pending, as a cashier's cell edit is
// before the row is left.
void scanAndTypePrice(QDialog &d, TFcaigou_jinhuo &w, const QStringList &codes, const QString &priced, const QString &price)
{
    child<QTabWidget>(&d, QStringLiteral("PageControl2"))->setCurrentIndex(1);
    auto *scan = child<QLineEdit>(&d, QStringLiteral("Edit1"));
    for (const QString &code : codes) {
        scan->setText(code);
        Q_EMIT scan->returnPressed();
    }
    RecordList &sizes = w.ADOQuery6();
    const int row = rowOf(sizes, QStringLiteral("商品条码"), priced);
    ASSERT_GE(row, 0);
    sizes.setCurrentRow(row);
    ASSERT_TRUE(sizes.setData(sizes.index(row, sizes.columnIndex(QStringLiteral("单价"))), price));
    // setData leaves the row in Edit state, not posted. This matches a cashier's cell edit before
    // the row is left.
    ASSERT_EQ(sizes.state(), RecordList::State::Edit);
}

void chooseSupplier(QDialog &d, const QString &name)
{
    auto *supplier = child<QComboBox>(&d, QStringLiteral("ComboBox2"));
    supplier->setCurrentIndex(supplier->findText(name));
}

} // namespace

TEST_P(StockInWindows, AReceiptSavedStraightAfterAPriceWasTypedStoresTheLinesSum)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    // Two pieces scanned, 100 typed as their price, 保存 at once: 200 owed and paid.
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        scanAndTypePrice(d, *static_cast<TFcaigou_jinhuo *>(&d), {QStringLiteral("NZ02L2"), QStringLiteral("NZ02L2")},
                         QStringLiteral("NZ02L2"), QStringLiteral("100"));
        chooseSupplier(d, zh(u"远东制衣"));
        // Saving while the price edit is still pending must post it first, or the totals would
        // miss the 100.
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.infos, QStringList{zh(u"入库完毕")});
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    EXPECT_EQ(money(s.db(), QStringLiteral("select 应付货款 as v from 出库入库总表")), m("200"));
    // The paid field defaults to the total, so 200 is owed and 200 paid.
    EXPECT_EQ(money(s.db(), QStringLiteral("select 实付货款 as v from 出库入库总表")), m("200"));
    EXPECT_EQ(money(s.db(), QStringLiteral("select sum(金额) as v from 出库入库明细表")), m("200"));

    // One piece at 50, the grid left for 实付货款, 0 typed there: the payable rises by 50.
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        auto &w = *static_cast<TFcaigou_jinhuo *>(&d);
        scanAndTypePrice(d, w, {QStringLiteral("CS01S1")}, QStringLiteral("CS01S1"), QStringLiteral("50"));
        // Moving focus from the grid to Edit3 posts the pending row, which returns to Browse and
        // refreshes both totals to 50.
        ASSERT_TRUE(focusOn(child<QTableView>(&d, QStringLiteral("DBGridEh6"))));
        auto *paid = child<QLineEdit>(&d, QStringLiteral("Edit3"));
        ASSERT_TRUE(focusOn(paid));
        EXPECT_EQ(w.ADOQuery6().state(), RecordList::State::Browse);
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("Edit2"))->text(), QStringLiteral("50"));
        EXPECT_EQ(paid->text(), QStringLiteral("50"));
        paid->setText(QStringLiteral("0"));
        chooseSupplier(d, zh(u"华纺服饰"));
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    const QVariantMap second{{QStringLiteral("s"), zh(u"华纺服饰")}};
    EXPECT_EQ(money(s.db(), QStringLiteral("select 应付货款 as v from 出库入库总表 where 供货商=:s"), second), m("50"));
    EXPECT_EQ(money(s.db(), QStringLiteral("select 实付货款 as v from 出库入库总表 where 供货商=:s"), second), m("0"));
    // 50 owed and 0 paid raise the payable from 100 to 150.
    EXPECT_EQ(s.payable(zh(u"华纺服饰")), m("150"));
}

TEST_P(StockInWindows, TwoScannedLinesOfOneArticleKeepTheirOwnPrices)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    // Lists barcode=price per size line, sorted by barcode.
    auto sizePrices = [&] {
        QStringList out;
        Query q(s.temp());
        q.exec(QStringLiteral("select 商品条码,单价 from 入库尺码临时表 order by 商品条码"));
        while (q.next()) out << q.text(QStringLiteral("商品条码")) + u'=' + q.money(QStringLiteral("单价")).toString();
        return out;
    };
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        auto &w = *static_cast<TFcaigou_jinhuo *>(&d);
        scanAndTypePrice(d, w, {QStringLiteral("CS01S1"), QStringLiteral("CS01M2")}, QStringLiteral("CS01S1"), QStringLiteral("10"));
        ASSERT_TRUE(w.ADOQuery6().post());
        const int other = rowOf(w.ADOQuery6(), QStringLiteral("商品条码"), QStringLiteral("CS01M2"));
        w.ADOQuery6().setCurrentRow(other);
        ASSERT_TRUE(w.ADOQuery6().setData(w.ADOQuery6().index(other, w.ADOQuery6().columnIndex(QStringLiteral("单价"))),
                                          QStringLiteral("20")));
        ASSERT_TRUE(w.ADOQuery6().post());
        auto *pages = child<QTabWidget>(&d, QStringLiteral("PageControl2"));
        pages->setCurrentIndex(0);
        RecordList &lines = w.ADOQuery1();
        // The two scans of the shirt carry different prices, so they form two article lines.
        ASSERT_EQ(lines.rowCount(), 2);
        // The line at 10 becomes 15: only its own size line follows.
        auto priced = [&lines](const char *price) {
            lines.fetchAll();
            for (int r = 0; r < lines.rowCount(); ++r)
                if (Money::fromVariant(lines.value(r, QStringLiteral("进货单价"))) == m(price)) return r;
            return -1;
        };
        const int cheap = priced("10");
        ASSERT_GE(cheap, 0);
        lines.setCurrentRow(cheap);
        ASSERT_TRUE(lines.setData(lines.index(cheap, lines.columnIndex(QStringLiteral("进货单价"))), QStringLiteral("15")));
        ASSERT_TRUE(lines.post());
        // Only the S line moves to 15. The total becomes 15 + 20 = 35.
        EXPECT_EQ(sizePrices(), (QStringList{QStringLiteral("CS01M2=20"), QStringLiteral("CS01S1=15")}));
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("Edit2"))->text(), QStringLiteral("35"));
        // Saving a line whose price did not change re-prices nothing; nor does a page switch merge them.
        const int dear = priced("20");
        ASSERT_GE(dear, 0);
        lines.setCurrentRow(dear);
        // Posting the same price again, then switching pages and back, neither re-prices nor
        // merges the lines.
        ASSERT_TRUE(lines.setData(lines.index(dear, lines.columnIndex(QStringLiteral("进货单价"))), QStringLiteral("20")));
        ASSERT_TRUE(lines.post());
        pages->setCurrentIndex(1);
        pages->setCurrentIndex(0);
        EXPECT_EQ(w.ADOQuery1().rowCount(), 2);
        EXPECT_EQ(sizePrices(), (QStringList{QStringLiteral("CS01M2=20"), QStringLiteral("CS01S1=15")}));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
}

TEST_P(StockInWindows, EscapeAsksBeforeLinesAreDroppedAndEnterMovesOnToSave)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        // Without lines Escape closes at once.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(h.msgs.questions.isEmpty());
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));

    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        pickWithGrid(h, QStringLiteral("CS01"), {{QStringLiteral("S"), zh(u"红"), QStringLiteral("3")}});
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        chooseSupplier(d, zh(u"华纺服饰"));
        // Escape, the close box and 关闭 ask; 取消 keeps the window and its lines.
        h.msgs.answers = {false, false, false};
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
        ASSERT_TRUE(click(&d, QStringLiteral("Button4")));
        EXPECT_EQ(h.msgs.questions, QStringList(3, zh(u"放弃尚未保存的单据吗？")));
        EXPECT_TRUE(d.isVisible());
        // The article line is still there after all three refusals.
        EXPECT_EQ(s.tempRows(QStringLiteral("入库临时表")), 1);

        // Enter in 实付货款 moves on, field by field, to 保存; only there does it post.
        auto *paid = child<QLineEdit>(&d, QStringLiteral("Edit3"));
        ASSERT_TRUE(focusOn(paid));
        // Return moves focus from Edit3 to ComboBox3, then to Edit4, then to Button3. Nothing is
        // posted until Return is pressed on Button3.
        QTest::keyClick(paid, Qt::Key_Return);
        EXPECT_TRUE(child<QComboBox>(&d, QStringLiteral("ComboBox3"))->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(child<QLineEdit>(&d, QStringLiteral("Edit4"))->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(child<QPushButton>(&d, QStringLiteral("Button3"))->hasFocus());
        EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(h.msgs.infos, QStringList{zh(u"入库完毕")});
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    EXPECT_EQ(scalar(s.db(), QStringLiteral("select count(*) as v from 出库入库总表")), 1);
}

TEST_P(StockInWindows, TheEditOfAReceiptChangesALinesAmountAndKeepsItsPrice)
{
    QV_REQUIRE_ENGINE(GetParam());
    Shop s(GetParam());
    Harness h;
    StockInEntry entry(s.db(), s.temp());
    for (int i = 0; i < 4; ++i) entry.scan(QStringLiteral("CS01S1"));
    // Sets the single size line to price 12.5 and quantity 4. It is then posted with 50 owed and
    // 50 paid.
    entry.setSizeLine(scalar(s.temp(), QStringLiteral("select ID as v from 入库尺码临时表")), QStringLiteral("12.5"), 4);
    const QString number = PurchaseReceipt(s.db(), s.temp())
                               .post({QDate::currentDate(), zh(u"总仓"), zh(u"华纺服饰"), QStringLiteral("50"), QStringLiteral("50"),
                                      QString(), QString()}, PostingContext::fromSession(), true).number;
    auto *edit = windowAs<TFxiugai_rukudan>(QStringLiteral("TFxiugai_rukudan"));
    ASSERT_NE(edit, nullptr);
    edit->documentNumber = number;
    h.modal.on(QStringLiteral("TFxiugai_rukudan"), [&](QDialog &d) {
        RecordList &lines = edit->ADOQuery1();
        ASSERT_EQ(lines.rowCount(), 1);
        lines.setCurrentRow(0);
        // In the edit window the price cell is refused, while the amount stays editable.
        EXPECT_FALSE(lines.setData(lines.index(0, lines.columnIndex(QStringLiteral("进货单价"))), QStringLiteral("9")));
        ASSERT_TRUE(lines.setData(lines.index(0, lines.columnIndex(QStringLiteral("金额"))), QStringLiteral("47.5")));
        // Escape with the change unsaved asks; 取消 keeps it.
        h.msgs.answers = {false};
        // Escape with an unsaved change asks first; answering no keeps the window and the change.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(h.msgs.questions, QStringList{zh(u"放弃尚未保存的单据吗？")});
        ASSERT_TRUE(d.isVisible());
        ASSERT_TRUE(click(&d, QStringLiteral("Button3")));
        EXPECT_FALSE(d.isVisible());
    });
    openWindow(QStringLiteral("TFxiugai_rukudan"));
    EXPECT_EQ(money(s.db(), QStringLiteral("select 金额 as v from 出库入库明细表")), m("47.5"));
    // The amount is stored as typed, and the price stays 12.5. It is not recomputed as 47.5 / 4.
    EXPECT_EQ(money(s.db(), QStringLiteral("select 进价 as v from 出库入库明细表")), m("12.5"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StockInWindows, ::testing::ValuesIn(testEngines()), EngineParamName());
