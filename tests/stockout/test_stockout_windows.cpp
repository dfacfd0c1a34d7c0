/*
 * Drives the purchase-return window (TFcaigou_tuihuo) and the stock-count window (TFkucun_pandian)
 * through their widgets, once per database engine, and checks both what the windows say and what
 * ends up in the tables. Each test builds a TestShop with GoodsShop articles, fills the session as
 * admin and installs a Harness. The Harness's modal runner shows each window and hands it to the
 * handler queued for its objectName, so every h.modal.on must come before the openWindow or click
 * that shows that window. Handlers for windows opened from inside a window are queued inside the
 * outer handler. Database checks placed after openWindow run once the window has been put away.
 */
#include "StockOutFixture.h"
#include "app/Session.h"
#include "stock/StockCount.h"
#include "stock/ui/PurchaseQueryPage.h"
#include "stock/ui/Ucaigou_tuihuo.h"
#include "stock/ui/Uchuku.h"
#include "stock/ui/Uchuku_add.h"
#include "stock/ui/Ukucun_pandian.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace outfixture;

namespace {

// Parameterised over Engine so every test runs against each engine that testEngines() yields.
class StockOutWindows : public ::testing::TestWithParam<Engine> {
protected:
    // Each test calls this before opening any window.
    void asAdmin()
    {
        session().CurrentUser = QStringLiteral("admin");
        session().CurrentBranch = QStringLiteral("总部");
        // A rights string of all ones.
        session().RightsGroup3 = QStringLiteral("11111111");
    }
};

// Types text into the entry-grid cell for a size and a colour, found by their positions in the
// grid's size and colour lists. A size or colour the grid lacks gives index -1 and an invalid
// cell. The ASSERT then fails and returns from this helper only, and the calling test goes on.
void typeCell(SizeColourGridView *grid, const QString &size, const QString &colour, const QString &text)
{
    // g is a reference, so the size and colour lists are read from the grid the view holds now.
    const SizeColourGrid &g = grid->grid();
    const QModelIndex cell = grid->gridModel()->cellIndex(int(g.sizes().indexOf(size)), int(g.colours().indexOf(colour)));
    ASSERT_TRUE(cell.isValid());
    ASSERT_TRUE(grid->gridModel()->setData(cell, text));
}

// Returns the first row whose column shows value, or -1 when there is none.
int rowOf(RecordList &list, const QString &column, const QString &value)
{
    // Fetches every row first, so a match beyond the first page the list has read is still found.
    list.fetchAll();
    for (int r = 0; r < list.rowCount(); ++r)
        if (sqlvalue::display(list.value(r, column)) == value) return r;
    return -1;
}

// In a stock-out window: 添加产品, the article by name in the warehouse's stock, one
// cell of its grid typed and confirmed.
void pickOne(Harness &h, QDialog &w, const QString &article, const QString &size, const QString &colour,
             const QString &quantity)
{
    // Queued before Button1 is clicked, because the picker is shown from inside that click and
    // takes the first handler queued under its name.
    h.modal.on(QStringLiteral("TFchuku"), [&h, article, size, colour, quantity](QDialog &d) {
        auto &picker = static_cast<TFchuku &>(d);
        // Queued before the stock row is activated, since activation is what shows TFchuku_add
        // here.
        h.modal.on(QStringLiteral("TFchuku_add"), [size, colour, quantity](QDialog &e) {
            typeCell(static_cast<TFchuku_add &>(e).entryGrid(), size, colour, quantity);
            ASSERT_TRUE(click(&e, QStringLiteral("Button1")));
        });
        // If rowOf finds nothing it returns -1, so the index passed is invalid and no entry grid
        // is expected to open.
        Q_EMIT child<QTableView>(&d, QStringLiteral("DBGridEh1"))
            ->activated(picker.stockList().index(rowOf(picker.stockList(), QStringLiteral("商品名称"), article), 0));
    });
    ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
}

} // namespace

// Covers a return built through picker and grid, posted once with stock and payables updated, and
// a second posting that fails while keeping the window and its line.
TEST_P(StockOutWindows, AReturnIsEnteredThroughThePickerAndGridAndPostedOrKeptOnFailure)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    asAdmin();
    Harness h;

    // The window opens with 总仓 and the supplier 甲供货商 already chosen.
    h.modal.on(QStringLiteral("TFcaigou_tuihuo"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("采购退货"));
        EXPECT_EQ(child<QComboBox>(&w, QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("总仓"));
        EXPECT_EQ(child<QComboBox>(&w, QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("甲供货商"));

        h.modal.on(QStringLiteral("TFchuku"), [&](QDialog &d) {
            auto &picker = static_cast<TFchuku &>(d);
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("采购退货"));
            // The picker lists the two articles held in 总仓, 衬衫 and 大衣.
            EXPECT_EQ(column(picker.stockList(), QStringLiteral("商品名称")), (QStringList{QStringLiteral("衬衫"), QStringLiteral("大衣")}));
            h.modal.on(QStringLiteral("TFchuku_add"), [&](QDialog &e) {
                auto &grid = static_cast<TFchuku_add &>(e);
                // Stock of 总仓 above; an empty entry grid below.
                EXPECT_EQ(grid.stockGrid()->grid().cell(0, 0), QStringLiteral("5"));
                EXPECT_EQ(grid.entryGrid()->grid().cell(0, 0), QString());
                typeCell(grid.entryGrid(), QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("1"));
                // "二" is not a digit string, so confirming gives one error naming size M and
                // colour 白. The grid stays open and nothing reaches 出库尺码临时表.
                typeCell(grid.entryGrid(), QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("二"));
                ASSERT_TRUE(click(&e, QStringLiteral("Button1")));
                EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("尺码M、颜色白的数量必须是数字！")});
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表")), 0);
                // With the cell corrected the confirm goes through and the grid closes.
                typeCell(grid.entryGrid(), QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("2"));
                ASSERT_TRUE(click(&e, QStringLiteral("Button1")));
                EXPECT_FALSE(e.isVisible());
            });
            auto *stock = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
            Q_EMIT stock->activated(picker.stockList().index(rowOf(picker.stockList(), QStringLiteral("商品名称"), QStringLiteral("衬衫")), 0));
            // The two typed cells, 1 + 2, form one line with quantity 3.
            EXPECT_EQ(column(picker.lineList(), QStringLiteral("数量")), QStringList{QStringLiteral("3")});
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        auto &ret = static_cast<TFcaigou_tuihuo &>(w);
        EXPECT_EQ(column(ret.lineList(), QStringLiteral("商品名称")), QStringList{QStringLiteral("衬衫")});
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"))->text(), QStringLiteral("数量合计：3"));

        // The query page later shows 300 as this return's 应付货款.
        child<QLineEdit>(&w, QStringLiteral("Edit2"))->setText(QStringLiteral("300"));
        child<QLineEdit>(&w, QStringLiteral("Edit3"))->setText(QStringLiteral("100"));
        h.msgs.clear();
        // Button3 posts the return, reports 出库完毕 and closes the window.
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("出库完毕")});
        EXPECT_FALSE(w.isVisible());
    });
    openWindow(QStringLiteral("TFcaigou_tuihuo"));
    // S黑 goes from 5 to 4 after returning 1. M白 ends at 0 after returning its 2.
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("S"), QStringLiteral("黑")), QStringLiteral("4"));
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("M"), QStringLiteral("白")), QStringLiteral("0"));
    EXPECT_EQ(warehouseStock(db, g.shirt, QStringLiteral("总仓")), QStringLiteral("4"));
    EXPECT_EQ(articleTotal(db, g.shirt), QStringLiteral("8"));
    EXPECT_EQ(money(db, QStringLiteral("select 我方应付金额 from 供货商")), Money::fromInt(800));

    // Opened again: empty lines; a posting that fails keeps the window and its lines.
    h.msgs.clear();
    // The second opening starts with no lines.
    h.modal.on(QStringLiteral("TFcaigou_tuihuo"), [&](QDialog &w) {
        auto &ret = static_cast<TFcaigou_tuihuo &>(w);
        EXPECT_EQ(ret.lineList().rowCount(), 0);
        // The posted return is on the query page.
        ASSERT_TRUE(click(ret.queryPage(), QStringLiteral("Button5")));
        EXPECT_EQ(column(ret.queryPage()->documentsList(), QStringLiteral("应付货款")), QStringList{QStringLiteral("300")});

        pickOne(h, w, QStringLiteral("大衣"), QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("1"));
        // Deleting the coat's article after picking it makes the posting at Button3 fail.
        exec(db, QStringLiteral("delete from 商品列表 where id=:a"), {{QStringLiteral("a"), g.coat}});
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        ASSERT_EQ(h.msgs.errors.size(), 1);
        EXPECT_TRUE(h.msgs.errors[0].startsWith(QStringLiteral("出库失败,错误提示"))) << h.msgs.errors[0].toStdString();
        EXPECT_TRUE(w.isVisible());
        // The window stays open and the unposted line is kept.
        EXPECT_EQ(ret.lineList().rowCount(), 1);
        // Deleting the line takes its size lines too.
        ret.lineList().setCurrentRow(0);
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_EQ(ret.lineList().rowCount(), 0);
        EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表")), 0);
    });
    openWindow(QStringLiteral("TFcaigou_tuihuo"));
    // Only the first return was posted, and the coat's 总仓 stock is unchanged at 3.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from 出库入库总表")), 1);
    EXPECT_EQ(warehouseStock(db, g.coat, QStringLiteral("总仓")), QStringLiteral("3"));
}

// Covers importing a warehouse's books into a count, scanning, editing, saving twice, approving
// once, and refusing approval from a list row that no longer shows the current state.
TEST_P(StockOutWindows, ACountIsImportedScannedSavedAndApprovedOnceEvenFromAStaleList)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    asAdmin();
    Harness h;

    h.modal.on(QStringLiteral("TFkucun_pandian"), [&](QDialog &w) {
        auto &count_ = static_cast<TFkucun_pandian &>(w);
        auto *warehouse = child<QComboBox>(&w, QStringLiteral("ComboBox1"));
        EXPECT_EQ(warehouse->currentText(), QString());
        // With no warehouse chosen, Button1 only asks for one.
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("请选择库房名称")});

        warehouse->setEditText(QStringLiteral("总仓"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        // Importing 总仓 gives 3 lines and locks the warehouse choice.
        EXPECT_EQ(count_.lineList().rowCount(), 3);
        EXPECT_FALSE(warehouse->isEnabled());
        EXPECT_EQ(count_.importedWarehouse(), QStringLiteral("总仓"));

        // A scanned piece the books do not hold: a line counting it once.
        auto *scan = child<QLineEdit>(&w, QStringLiteral("Edit2"));
        // 69012 matches no book line, so a new line with book 0 and counted 1 is added. That makes
        // the footer totals 4 lines, book 10, counted 1 and difference 1, which shows the
        // difference is counted minus book.
        scan->setText(QStringLiteral("69012"));
        QTest::keyClick(scan, Qt::Key_Return);
        EXPECT_EQ(count_.lineList().rowCount(), 4);
        EXPECT_EQ(scan->text(), QString());
        EXPECT_EQ(sqlvalue::display(count_.lineList().current(QStringLiteral("颜色"))), QStringLiteral("黑"));
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"))->text(),
                  QStringLiteral("共4行    账面数合计：10    实盘数合计：1    差异数合计：1"));
        // A piece of a line that is there: the list moves to it.
        scan->setText(QStringLiteral("6901"));
        QTest::keyClick(scan, Qt::Key_Return);
        const int row = count_.lineList().currentRow();
        EXPECT_EQ(sqlvalue::display(count_.lineList().value(row, QStringLiteral("尺码"))), QStringLiteral("S"));
        EXPECT_EQ(sqlvalue::display(count_.lineList().value(row, QStringLiteral("颜色"))), QStringLiteral("黑"));
        // Its counted quantity typed into the grid: stored with its difference.
        const int counted = count_.lineList().columnIndex(QStringLiteral("实盘数"));
        // Counting 4 against the line's book 5 gives a difference of 4 − 5 = −1, both in the temp
        // table and in the list.
        ASSERT_TRUE(count_.lineList().setData(count_.lineList().index(row, counted), QStringLiteral("4")));
        // Lets queued work run before the temp table is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(money(shop.temp(), QStringLiteral("select 差异数 from 库存盘点临时表 where 尺码='S'")), Money::fromInt(-1));
        EXPECT_EQ(sqlvalue::display(count_.lineList().value(row, QStringLiteral("差异数"))), QStringLiteral("-1"));

        h.msgs.clear();
        // Each click of Button2 saves the current lines as a new count, so two counts exist after
        // the second click.
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("插入完毕")});
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));   // a second count of the same lines

        ASSERT_TRUE(click(&w, QStringLiteral("Button4")));
        ASSERT_EQ(count_.countList().rowCount(), 2);
        count_.countList().setCurrentRow(0);
        EXPECT_EQ(count_.countLineList().rowCount(), 4);
        const QString first = count_.countList().current(QStringLiteral("盘点编号")).toString();
        h.msgs.clear();
        // The single queued true answers the approval question.
        h.msgs.answers = {true};
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(h.msgs.questions, QStringList{QStringLiteral("库存盘点审核之后，将会改变库存数量，确实要审核该库存盘点表吗？")});
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("盘点成功")});
        EXPECT_EQ(stockcount::stateOf(db, first), stockcount::approved());
        EXPECT_EQ(warehouseStock(db, g.shirt, QStringLiteral("总仓")), QStringLiteral("5"));   // S黑 4 + M黑 1 + M白 0
        // Per article, the overall total must equal the sum over its warehouses after approval.
        for (qint64 a : {g.shirt, g.coat}) EXPECT_EQ(articleTotal(db, a), sumOverWarehouses(db, a));

        // The second count approved by another workstation; this list still says 未审核.
        count_.countList().setCurrentRow(1);
        const QString second = count_.countList().current(QStringLiteral("盘点编号")).toString();
        EXPECT_EQ(count_.countList().current(QStringLiteral("状态")).toString(), stockcount::notApproved());
        // Approved directly in the database, while the window's row still shows 未审核. The coat's
        // stock is then raised by 7 to see whether the stale approval touches it.
        stockcount::approve(db, second);
        exec(db, QStringLiteral("update 库存总表 set 数量=数量+7 where 商品编码=:a and 库房名称='总仓'"), {{QStringLiteral("a"), g.coat}});
        count_.countList().setCurrentRow(1);
        h.msgs.clear();
        // The stale row is refused with an error instead of being applied a second time.
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("失败，该库存盘点单已被审核")});
        // Never counted, so both counts set it to 0; a rebuild now would undo the 7.
        EXPECT_EQ(warehouseStock(db, g.coat, QStringLiteral("总仓")), QStringLiteral("7"));

        // The state filter is bound as typed.
        child<QCheckBox>(&w, QStringLiteral("CheckBox1"))->setChecked(true);
        auto *state = child<QComboBox>(&w, QStringLiteral("ComboBox2"));
        state->setEditText(QStringLiteral("已审核"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button4")));
        EXPECT_EQ(count_.countList().rowCount(), 2);
        state->setEditText(QStringLiteral("x' or '1'='1"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button4")));
        EXPECT_EQ(count_.countList().rowCount(), 0);
        state->setEditText(QStringLiteral("已审核"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button4")));
        h.msgs.clear();
        // Button6 on an approved count is refused with the same message.
        ASSERT_TRUE(click(&w, QStringLiteral("Button6")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("失败，该库存盘点单已被审核")});
    });
    openWindow(QStringLiteral("TFkucun_pandian"));
    // Only the count window itself was shown modally, with no other window opened from it.
    EXPECT_EQ(h.modal.opened, QStringList{QStringLiteral("TFkucun_pandian")});
}

// A count of 4500 lines: the list reads only a page, and a scan of the last line must still land
// on it without reading every row.
TEST_P(StockOutWindows, AScanFarDownALargeCountOpensTheGridAtItsLine)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    asAdmin();
    // More lines than the grid reads on to find a line.
    const int rows = 4500;
    // The rows' barcodes run up to B4499, which the next lines treat as the last row.
    addManyStockRows(db, QStringLiteral("大仓"), 30, rows, QStringLiteral("首件"));
    const QVariant last = scalar(db, QStringLiteral("select 商品编码 from 库存尺码表 where 商品条码='B4499'"));
    // Gives that last row's article, colour and size the extra barcode SCAN-LAST, so the scan has
    // to be resolved to the line through 商品条码表.
    exec(db, QStringLiteral("insert into 商品条码表 (商品编码,商品货号,颜色,尺码,商品条码) values (:a,'',:c,:s,'SCAN-LAST')"),
         {{QStringLiteral("a"), last},
          {QStringLiteral("c"), scalar(db, QStringLiteral("select 颜色 from 库存尺码表 where 商品条码='B4499'"))},
          {QStringLiteral("s"), scalar(db, QStringLiteral("select 商品尺码 from 库存尺码表 where 商品条码='B4499'"))}});
    Harness h;
    h.modal.on(QStringLiteral("TFkucun_pandian"), [&](QDialog &w) {
        auto &count_ = static_cast<TFkucun_pandian &>(w);
        child<QComboBox>(&w, QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("大仓"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        // Fewer rows are read than exist, yet the footer counts all 4500.
        EXPECT_LT(count_.lineList().rowCount(), rows);   // one page
        EXPECT_TRUE(child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"))->text().startsWith(QStringLiteral("共4500行")));
        auto *scan = child<QLineEdit>(&w, QStringLiteral("Edit2"));
        scan->setText(QStringLiteral("SCAN-LAST"));
        QTest::keyClick(scan, Qt::Key_Return);
        EXPECT_EQ(count_.lineList().current(QStringLiteral("商品条码")).toString(), QStringLiteral("B4499"));
        // The line was reached with fewer than 4500 rows read, and no message was shown.
        EXPECT_LT(count_.lineList().rowsRead(), qint64(rows));
        EXPECT_TRUE(h.msgs.all.isEmpty()) << h.msgs.all.join(u'\n').toStdString();
    });
    openWindow(QStringLiteral("TFkucun_pandian"));
}

// The saved counts' page: Enter in its filter lists the counts of the state ticked
// or all of them, says how many, and sums the current count's lines below.
TEST_P(StockOutWindows, TheCountsPageListsByStateOnEnterAndSumsTheCurrentCountsLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    asAdmin();
    Harness h;
    // One count of 总仓's 3 lines is saved first, so the counts page has exactly one count to list.
    h.modal.on(QStringLiteral("TFkucun_pandian"), [&](QDialog &w) {
        auto &count_ = static_cast<TFkucun_pandian &>(w);
        child<QComboBox>(&w, QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("总仓"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        ASSERT_EQ(h.msgs.infos, QStringList{QStringLiteral("插入完毕")});

        child<QTabWidget>(&w, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        auto *byState = child<QCheckBox>(&w, QStringLiteral("CheckBox1"));
        auto *counts = child<QLabel>(&w, QStringLiteral("DBGridEh2Footer"));
        auto *sums = child<QLabel>(&w, QStringLiteral("DBGridEh3Footer"));
        ASSERT_TRUE(byState && counts && sums);
        // Enter goes to the focused widget, so the checkbox must really hold focus first.
        ASSERT_TRUE(focusOn(byState));
        // Unticked, Enter lists counts of any state: the 1 count, with its 3 lines below.
        QTest::keyClick(byState, Qt::Key_Return);
        EXPECT_EQ(counts->text(), QStringLiteral("共1张盘点单"));
        EXPECT_EQ(count_.countLineList().rowCount(), 3);
        // Sums a 库存盘点明细表 column in the database, and the footer must show the same three totals.
        const auto total = [&](const char *column) {
            return money(db, QStringLiteral("select sum(%1) from 库存盘点明细表").arg(QString::fromUtf8(column))).toString();
        };
        EXPECT_EQ(sums->text(), QStringLiteral("账面数合计：%1    实盘数合计：%2    差异数合计：%3")
                                    .arg(total("账面数"), total("实盘数"), total("差异数")));

        byState->setChecked(true);
        child<QComboBox>(&w, QStringLiteral("ComboBox2"))->setEditText(stockcount::approved());
        // Ticked with 已审核, the unapproved count is left out, so 0 counts and no lines are shown.
        QTest::keyClick(byState, Qt::Key_Return);
        EXPECT_EQ(counts->text(), QStringLiteral("共0张盘点单"));
        EXPECT_EQ(count_.countLineList().rowCount(), 0);
        EXPECT_TRUE(w.isVisible());
        // Only the earlier save's message was shown, and Enter did not close the window.
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("插入完毕")});
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
    });
    openWindow(QStringLiteral("TFkucun_pandian"));
    EXPECT_EQ(h.modal.opened, QStringList{QStringLiteral("TFkucun_pandian")});
}

// The return and the count alike: Escape with lines asks and keeps them on 取消;
// Enter in the remark moves on to the posting button and posts nothing itself.
TEST_P(StockOutWindows, EscapeKeepsTheLinesOnCancelAndEnterInTheRemarkPostsNothing)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    asAdmin();
    Harness h;
    // window is the objectName, remark and post name controls, lines counts the unsaved temp rows
    // and posted counts the saved documents. fill puts lines into the window.
    struct Case {
        const char *window, *remark, *post, *lines, *posted;
        std::function<void(QDialog &)> fill;
    };
    const std::vector<Case> cases = {
        {"TFcaigou_tuihuo", "Edit4", "Button3", "select count(*) from 出库临时表", "select count(*) from 出库入库总表",
         [&](QDialog &w) { pickOne(h, w, QStringLiteral("衬衫"), QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("1")); }},
        {"TFkucun_pandian", "Edit1", "Button2", "select count(*) from 库存盘点临时表", "select count(*) from 库存盘点总表",
         [&](QDialog &w) {
             child<QComboBox>(&w, QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("总仓"));
             ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        h.msgs.clear();
        h.modal.on(QString::fromLatin1(c.window), [&](QDialog &w) {
            c.fill(w);
            // The count taken after filling is compared after the refused Escape, to show the
            // lines are untouched.
            const qint64 lines = count(shop.temp(), QString::fromUtf8(c.lines));
            ASSERT_GT(lines, 0);
            h.msgs.clear();
            // The one false answer is used by the first Escape.
            h.msgs.answers = {false};
            QTest::keyClick(&w, Qt::Key_Escape);
            EXPECT_EQ(h.msgs.questions, QStringList{QStringLiteral("放弃尚未保存的单据吗？")});
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(count(shop.temp(), QString::fromUtf8(c.lines)), lines);

            auto *remark = child<QLineEdit>(&w, QString::fromLatin1(c.remark));
            ASSERT_TRUE(focusOn(remark));
            // Enter in the remark only moves focus to the post button.
            QTest::keyClick(remark, Qt::Key_Return);
            EXPECT_TRUE(child<QWidget>(&w, QString::fromLatin1(c.post))->hasFocus());
            EXPECT_EQ(count(db, QString::fromUtf8(c.posted)), 0);
            EXPECT_TRUE(w.isVisible());
            // 确定 this time: the window goes and nothing was posted.
            QTest::keyClick(&w, Qt::Key_Escape);
            EXPECT_FALSE(w.isVisible());
        });
        openWindow(QString::fromLatin1(c.window));
        // Nothing was posted for either window after it closed.
        EXPECT_EQ(count(db, QString::fromUtf8(c.posted)), 0);
    }
}

// Runs the suite once for each engine from testEngines(), with EngineParamName() naming each run.
INSTANTIATE_TEST_SUITE_P(Engines, StockOutWindows, ::testing::ValuesIn(testEngines()), EngineParamName());
