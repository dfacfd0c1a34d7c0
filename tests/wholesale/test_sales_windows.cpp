/*
 * Drives three sales windows end to end against a fresh shop database for each engine: wholesale
 * entry, the sales query, and the product sales summary with its chart. Each test seeds data, then
 * registers a handler on the Harness under the window's class name. openWindow then shows the
 * window, and the handler makes its checks while the dialog is up. Checks placed after openWindow
 * see the database once the window has closed. Nested dialogs work the same way: their handlers
 * must be registered before the click that opens them. The helpers type into the size/colour grid,
 * find a row by its shown text, type a price, and seed three retail sales.
 */
#include "WholesaleFixture.h"
#include "app/Session.h"
#include "customers/member_test_support.h"
#include "sales/SalesFigures.h"
#include "sales/ui/Ushangpin_pifa.h"
#include "sales/ui/Ushangpin_xiaoshou_huizong.h"
#include "sales/ui/Uxiaoshou_chaxun.h"
#include "stock/ui/Uchuku.h"
#include "stock/ui/Uchuku_add.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace salesfixture;

namespace {

// Parameterised by Engine, so every test below runs once per engine that testEngines() returns.
class SalesWindows : public ::testing::TestWithParam<Engine> {
protected:
    // After the shop is opened (which starts a fresh session).
    static void asAdmin()
    {
        // Call only after TestShop is built, since opening the shop starts a new session and would
        // replace these values; the windows read user, branch and this rights field from the
        // session.
        session().CurrentUser = QStringLiteral("admin");
        session().CurrentBranch = QStringLiteral("总部");
        session().RightsGroup3 = QStringLiteral("11111111");
    }
    // Resetting the windows after each test keeps one engine's run from seeing windows left open
    // by the previous one.
    void TearDown() override { resetWindows(); }
};

void typeCell(SizeColourGridView *grid, const QString &size, const QString &colour, const QString &text)
{
    // Finds the cell by the positions of the size and colour in the grid's own lists, then writes
    // through the model the way an edit would.
    const SizeColourGrid &g = grid->grid();
    const QModelIndex cell = grid->gridModel()->cellIndex(int(g.sizes().indexOf(size)), int(g.colours().indexOf(colour)));
    // A fatal assertion here ends only this helper, not the calling test, so the caller goes on
    // even if the cell was not found.
    ASSERT_TRUE(cell.isValid());
    ASSERT_TRUE(grid->gridModel()->setData(cell, text));
}

int rowOf(RecordList &list, const QString &column, const QString &value)
{
    // The whole list is fetched before scanning, so a row beyond the loaded part can still match;
    // the first match wins and -1 means none.
    list.fetchAll();
    for (int r = 0; r < list.rowCount(); ++r)
        if (sqlvalue::display(list.value(r, column)) == value) return r;
    return -1;
}

// Types a price into the entry grid's 单价 cell and leaves it, as the user does.
void typePrice(RecordList &lines, int row, const QString &price)
{
    // The row is made current first, and the 单价 cell must be editable, before the value is
    // written.
    lines.setCurrentRow(row);
    ASSERT_TRUE(lines.flags(lines.index(row, lines.columnIndex(QStringLiteral("单价")))) & Qt::ItemIsEditable);
    lines.setData(lines.index(row, lines.columnIndex(QStringLiteral("单价"))), price);
    // Processing events lets the window's reactions to the edit (line amount, payable, paid) run
    // before the caller checks them.
    QCoreApplication::processEvents();
}

// Yesterday: 小王 with card 888 and a returned coat; today at midnight: 小李;
// today at 23:59:59: card 888.
void addSales(Database &db, qint64 shirt, qint64 coat)
{
    // Dates are relative to today, so the "today" filter must catch LS2 at 00:00 and LS3 at
    // 23:59:59, the two ends of the day, while LS1 falls outside. The coat line's quantity -1 and
    // amount -300 make it the return. The scarf line passes no article id.
    const QDate today = QDate::currentDate();
    addSale(db, QStringLiteral("LS1"), QDateTime(today.addDays(-1), QTime(12, 0)), QStringLiteral("小王"), QStringLiteral("888"),
            QStringLiteral("10"),
            {{QStringLiteral("衬衫"), QStringLiteral("006901"), 2, QStringLiteral("200"), shirt},
             {QStringLiteral("大衣"), QStringLiteral("7701"), -1, QStringLiteral("-300"), coat}});
    addSale(db, QStringLiteral("LS2"), QDateTime(today, QTime(0, 0)), QStringLiteral("小李"), QString(), QStringLiteral("20"),
            {{QStringLiteral("衬衫"), QStringLiteral("6902"), 1, QStringLiteral("100"), shirt}});
    addSale(db, QStringLiteral("LS3"), QDateTime(today, QTime(23, 59, 59)), QString(), QStringLiteral("888"), QStringLiteral("40"),
            {{QStringLiteral("围巾"), QStringLiteral("9999"), 3, QStringLiteral("90")}});
    // These two guides fill the query window's guide combo, which is expected to hold exactly 2
    // entries.
    exec(db, QStringLiteral("insert into 导购员 (姓名) values ('小李')"));
    exec(db, QStringLiteral("insert into 导购员 (姓名) values ('小王')"));
}

} // namespace

TEST_P(SalesWindows, AWholesaleIsEnteredByGridPricedPostedAndListedAndAFailureKeepsItsLines)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    asAdmin();
    addCustomer(db, QStringLiteral("乙客户"), QStringLiteral("0"));
    // Raises the shirt's S stock in 总仓 to 12, so selling ten S/黑 leaves 2, which is checked after
    // the window closes.
    exec(db, QStringLiteral("update 库存尺码表 set 数量=12 where 商品编码=:a and 库房名称='总仓' and 商品尺码='S'"), {{QStringLiteral("a"), g.shirt}});
    Harness h;

    h.modal.on(QStringLiteral("TFshangpin_pifa"), [&](QDialog &w) {
        auto &win = static_cast<TFshangpin_pifa &>(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("商品批发销售"));
        EXPECT_EQ(child<QComboBox>(&w, QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("总仓"));
        auto *customer = child<QComboBox>(&w, QStringLiteral("ComboBox2"));
        // Only 乙客户 exists. With nothing chosen yet, posting (Button3) is refused first for the
        // customer and only then for the missing goods.
        EXPECT_EQ(customer->count(), 1);
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("请选择客户名称")});
        customer->setCurrentIndex(0);
        h.msgs.clear();
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("请选择批发的商品")});

        // Ten shirts S/黑 through the picker and the grid.
        h.modal.on(QStringLiteral("TFchuku"), [&](QDialog &d) {
            auto &picker = static_cast<TFchuku &>(d);
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("商品批发"));
            h.modal.on(QStringLiteral("TFchuku_add"), [&](QDialog &e) {
                typeCell(static_cast<TFchuku_add &>(e).entryGrid(), QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("10"));
                ASSERT_TRUE(click(&e, QStringLiteral("Button1")));
            });
            Q_EMIT child<QTableView>(&d, QStringLiteral("DBGridEh1"))
                ->activated(picker.stockList().index(rowOf(picker.stockList(), QStringLiteral("商品名称"), QStringLiteral("衬衫")), 0));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        ASSERT_EQ(win.lineList().rowCount(), 1);
        EXPECT_EQ(column(win.lineList(), QStringLiteral("数量")), QStringList{QStringLiteral("10")});

        // A price of 50, then 45: the amount and both sums follow at once.
        auto *payable = child<QLineEdit>(&w, QStringLiteral("Edit2"));
        auto *paid = child<QLineEdit>(&w, QStringLiteral("Edit3"));
        // 10 pieces at 50 give 500, and at 45 give 450. The paid field follows the payable field,
        // which the user cannot edit.
        typePrice(win.lineList(), 0, QStringLiteral("50"));
        EXPECT_EQ(column(win.lineList(), QStringLiteral("金额")), QStringList{QStringLiteral("500")});
        EXPECT_EQ(payable->text(), QStringLiteral("500"));
        typePrice(win.lineList(), 0, QStringLiteral("45"));
        EXPECT_EQ(column(win.lineList(), QStringLiteral("金额")), QStringList{QStringLiteral("450")});
        EXPECT_EQ(payable->text(), QStringLiteral("450"));
        EXPECT_EQ(paid->text(), QStringLiteral("450"));
        EXPECT_TRUE(payable->isReadOnly());
        // A price that is not money is refused where it is typed.
        h.msgs.clear();
        typePrice(win.lineList(), 0, QStringLiteral("四十"));
        EXPECT_FALSE(h.msgs.errors.isEmpty());
        // Cancelling drops the refused edit, so the scratch table keeps the last good price of 45.
        win.lineList().cancel();
        EXPECT_EQ(money(shop.temp(), QStringLiteral("select 单价 from 出库临时表")), Money::fromInt(45));

        // What is paid: not money is refused; a failing posting keeps the lines.
        paid->setText(QStringLiteral("三百"));
        h.msgs.clear();
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("实付货款必须是数字！")});
        paid->setText(QStringLiteral("300"));
        // Deleting the article makes the posting fail inside the database. The error carries the
        // 录入失败： prefix, the entered line stays, and no sale header is written.
        exec(db, QStringLiteral("delete from 商品列表 where id=:a"), {{QStringLiteral("a"), g.shirt}});
        h.msgs.clear();
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        ASSERT_EQ(h.msgs.errors.size(), 1);
        EXPECT_TRUE(h.msgs.errors[0].startsWith(QStringLiteral("录入失败："))) << h.msgs.errors[0].toStdString();
        EXPECT_EQ(win.lineList().rowCount(), 1);
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from 销售总表")), 0);

        // The article back: the same lines post.
        exec(db, QStringLiteral("insert into 商品列表 (id,商品名称,货号,尺码规则,颜色组,数量) values (:a,'衬衫','A01','上衣','基本色',11)"),
             {{QStringLiteral("a"), g.shirt}});
        child<QComboBox>(&w, QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("小李"));
        h.msgs.clear();
        // Enter in 实付货款 moves on field by field to 保存 and posts only there.
        ASSERT_TRUE(focusOn(paid));
        QTest::keyClick(paid, Qt::Key_Return);
        EXPECT_TRUE(child<QComboBox>(&w, QStringLiteral("ComboBox3"))->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from 销售总表")), 0);
        ASSERT_TRUE(child<QPushButton>(&w, QStringLiteral("Button3"))->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // A successful posting clears the lines, resets payable to 0 and paid to empty, and keeps
        // the window open; a second posting is refused for lack of goods.
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("录入完毕")});
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
        EXPECT_EQ(win.lineList().rowCount(), 0);
        EXPECT_EQ(payable->text(), QStringLiteral("0"));
        EXPECT_EQ(paid->text(), QString());
        EXPECT_TRUE(w.isVisible());
        h.msgs.clear();
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("请选择批发的商品")});

        // The query page: bills with the clicked one's lines, lines, sums by name.
        const QString number = QStringLiteral("PF") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
        // Button5 runs the query for the list the radio buttons choose: bills by default, rb2 for
        // lines, rb3 for sums by name. On the sums list, CheckBox1 turns on the name filter typed
        // in ComboBox4.
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(column(win.billList(), QStringLiteral("销售单号")), QStringList{number});
        EXPECT_EQ(column(win.billList(), QStringLiteral("客户名称")), QStringList{QStringLiteral("乙客户")});
        Q_EMIT child<QTableView>(&w, QStringLiteral("DBGridEh4"))->clicked(win.billList().index(0, 0));
        EXPECT_EQ(column(win.billLineList(), QStringLiteral("金额")), QStringList{QStringLiteral("450")});
        // The footer sums the bills: 450 payable and 300 paid.
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh4Footer"))->text(), QStringLiteral("应付货款合计：450    实付货款合计：300"));
        child<QRadioButton>(&w, QStringLiteral("rb2"))->setChecked(true);
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(column(win.detailList(), QStringLiteral("单据编号")), QStringList{number});
        child<QRadioButton>(&w, QStringLiteral("rb3"))->setChecked(true);
        child<QCheckBox>(&w, QStringLiteral("CheckBox1"))->setChecked(true);
        child<QComboBox>(&w, QStringLiteral("ComboBox4"))->setEditText(QStringLiteral("大衣"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(win.summaryList().rowCount(), 0);
        child<QComboBox>(&w, QStringLiteral("ComboBox4"))->setEditText(QStringLiteral("衬衫"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(column(win.summaryList(), QStringLiteral("数量")), QStringList{QStringLiteral("10")});
    });
    openWindow(QStringLiteral("TFshangpin_pifa"));
    // After the window closes: S/黑 stock 12−10 = 2, article total 11−10 = 1, receivable 0+450−300
    // = 150, and the guide saved as 小李.
    EXPECT_EQ(sizeStock(db, g.shirt, QStringLiteral("总仓"), QStringLiteral("S"), QStringLiteral("黑")), QStringLiteral("2"));
    EXPECT_EQ(articleTotal(db, g.shirt), QStringLiteral("1"));
    EXPECT_EQ(money(db, QStringLiteral("select 我方应收金额 from 批发客户资料")), Money::fromInt(150));
    EXPECT_EQ(outfixture::scalar(db, QStringLiteral("select 导购员 from 销售总表")).toString(), QStringLiteral("小李"));
}

TEST_P(SalesWindows, TheSalesQueryFiltersItsListsAndExportsTheShownOneWithTextCells)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    asAdmin();
    addSales(db, g.shirt, g.coat);
    Harness h;
    TestFileChooser files;
    QTemporaryDir dir;

    h.modal.on(QStringLiteral("TFxiaoshou_chaxun"), [&](QDialog &w) {
        auto &win = static_cast<TFxiaoshou_chaxun &>(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("销售查询"));
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        // The lists stay empty until the first query (Button1).
        EXPECT_EQ(win.lineList().rowCount(), 0);
        const QDate today = QDate::currentDate();
        EXPECT_EQ(child<QDateEdit>(&w, QStringLiteral("dp1"))->date(), today);
        auto *period = child<QCheckBox>(&w, QStringLiteral("CheckBox1"));
        auto *returns = child<QCheckBox>(&w, QStringLiteral("CheckBox2"));
        auto *guide = child<QCheckBox>(&w, QStringLiteral("CheckBox4"));
        auto *card = child<QCheckBox>(&w, QStringLiteral("CheckBox6"));
        auto *guides = child<QComboBox>(&w, QStringLiteral("ComboBox2"));
        EXPECT_EQ(guides->count(), 2);

        // Each case names a filter, sets it, and gives the expected product names of the lines and
        // sale numbers of the headers, in the order the lists show them.
        struct Case {
            const char *what;
            std::function<void()> set;
            QStringList lines, headers;
        };
        // today keeps LS3 and LS2; returns keeps only the coat at -1; 小王 keeps both LS1 lines;
        // card 888 keeps LS3 and LS1.
        const std::vector<Case> cases = {
            {"none", [] {}, {QStringLiteral("围巾"), QStringLiteral("衬衫"), QStringLiteral("大衣"), QStringLiteral("衬衫")},
             {QStringLiteral("LS3"), QStringLiteral("LS2"), QStringLiteral("LS1")}},
            {"today", [&] { period->setChecked(true); }, {QStringLiteral("围巾"), QStringLiteral("衬衫")}, {QStringLiteral("LS3"), QStringLiteral("LS2")}},
            {"returns", [&] { returns->setChecked(true); }, {QStringLiteral("大衣")}, {QStringLiteral("LS1")}},
            {"guide", [&] { guide->setChecked(true); guides->setCurrentIndex(guides->findText(QStringLiteral("小王"))); },
             {QStringLiteral("大衣"), QStringLiteral("衬衫")}, {QStringLiteral("LS1")}},
            {"card", [&] { card->setChecked(true); child<QLineEdit>(&w, QStringLiteral("Edit1"))->setText(QStringLiteral("888")); },
             {QStringLiteral("围巾"), QStringLiteral("大衣"), QStringLiteral("衬衫")}, {QStringLiteral("LS3"), QStringLiteral("LS1")}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // All four filters are cleared before each case, so the cases never combine.
            for (QCheckBox *b : {period, returns, guide, card}) b->setChecked(false);
            c.set();
            ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
            EXPECT_EQ(column(win.lineList(), QStringLiteral("品名")), c.lines);
            EXPECT_EQ(column(win.headerList(), QStringLiteral("销售单号")), c.headers);
        }
        // After the last (card) case the footer sums 90 + 200 − 300 = −10 for sales, and profit
        // matches because no line stored a cost.
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"))->text(), QStringLiteral("销售额合计：-10    利润合计：-10"));

        // Export of the line list: every shown column with its title; numbers as
        // numbers, the sale number and barcode as text (the leading zero stays).
        const QString lines = dir.filePath(QStringLiteral("lines.xlsx"));
        // The test file chooser hands this path to the next save dialog. Each string from
        // openpyxlCells is one sheet row of type:value cells joined by "|".
        files.nextSave = lines;
        h.msgs.clear();
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("导出完毕，共导出3行到“lines.xlsx”")});
        const QStringList cells = openpyxlCells(lines);
        ASSERT_EQ(cells.size(), 4);
        EXPECT_EQ(cells[0], QStringLiteral("str:销售单号|str:品名|str:条形码|str:单位|str:销售价|str:数量|str:可退数量|str:打折%|str:销售额|"
                                           "str:利润|str:操作员|str:日期时间|str:商品类别|str:尺码|str:颜色|str:原销售单号"));
        // Row 3 is LS1's shirt line: the barcode stays text with its leading zero, the empty unit
        // reads as None, and the amounts are integers.
        EXPECT_TRUE(cells[3].startsWith(QStringLiteral("str:LS1|str:衬衫|str:006901|NoneType:None|int:200|int:2|int:2|int:100|int:200|int:200|str:admin|datetime:")))
            << cells[3].toStdString();

        // Sorted by a title, the sheet follows the grid: row 1 the titles, then the
        // rows in the list's new order (not the key's).
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEh1"));
        // Sorting the grid's view by 品名, descending, reorders the list itself, and the export must
        // follow that order.
        grid->sortByColumn(win.lineList().columnIndex(QStringLiteral("品名")), Qt::DescendingOrder);
        const QStringList sortedNames{QStringLiteral("衬衫"), QStringLiteral("大衣"), QStringLiteral("围巾")};
        ASSERT_EQ(column(win.lineList(), QStringLiteral("品名")), sortedNames);
        const QString sorted = dir.filePath(QStringLiteral("sorted.xlsx"));
        files.nextSave = sorted;
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        const QStringList sc = openpyxlCells(sorted);
        ASSERT_EQ(sc.size(), 4);
        EXPECT_EQ(sc[0], cells[0]);
        QStringList sheetNames, sheetNumbers;
        for (int r = 1; r < sc.size(); ++r) {
            sheetNumbers << sc[r].section(u'|', 0, 0);
            sheetNames << sc[r].section(u'|', 1, 1);
        }
        EXPECT_EQ(sheetNames, (QStringList{QStringLiteral("str:衬衫"), QStringLiteral("str:大衣"), QStringLiteral("str:围巾")}));
        EXPECT_EQ(sheetNumbers, (QStringList{QStringLiteral("str:LS1"), QStringLiteral("str:LS1"), QStringLiteral("str:LS3")}));
        // The old last row is now the first data row, with identical cells.
        EXPECT_EQ(sc[1], cells[3]);   // the same cells, only moved

        // The header list.
        child<QTabWidget>(&w, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        const QString heads = dir.filePath(QStringLiteral("heads.xlsx"));
        files.nextSave = heads;
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        const QStringList hc = openpyxlCells(heads);
        ASSERT_EQ(hc.size(), 3);
        EXPECT_EQ(hc[0], QStringLiteral("str:销售单号|str:现金收入|str:账户支付|str:代金卷|str:信用卡收取|str:日期时间|str:操作员|"
                                        "str:原销售单号|str:交班完毕"));
        EXPECT_TRUE(hc[1].startsWith(QStringLiteral("str:LS3|int:40|int:1|int:2|int:3|datetime:"))) << hc[1].toStdString();
    });
    openWindow(QStringLiteral("TFxiaoshou_chaxun"));
}

// One bar per name of the list, in the list's order, each with its value; the whole
// name shows however long; the footer counts the lines that stored no cost.
TEST_P(SalesWindows, TheSummaryChartsOneBarPerNameOfTheListWithItsValueAndWholeName)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop g(db);
    asAdmin();
    addSales(db, g.shirt, g.coat);
    // Gives the shirt lines a cost of 60 while the scarf line keeps none, which drives the
    // footer's cost and margin.
    exec(db, QStringLiteral("update 销售明细表 set 成本价=60 where 品名='衬衫'"));
    // Many names a year ago, one of them long.
    const QString longName = QStringLiteral("加厚加绒连帽拉链开衫卫衣（秋冬新款男女同款）");
    std::vector<SaleLine> many;
    // 25 short names with quantities 101 to 125, plus the long name, make the list too long to fit
    // without scrolling.
    for (int i = 1; i <= 25; ++i) many.push_back({QStringLiteral("款%1").arg(i), QString(), 100 + i, QStringLiteral("1")});
    many.push_back({longName, QString(), 7, QStringLiteral("700")});
    addSale(db, QStringLiteral("LS9"), QDateTime(QDate::currentDate().addYears(-1), QTime(9, 0)), QString(), QString(), QStringLiteral("0"), many);
    salesfigures::rebuild(db);   // the lines were written here, not posted
    Harness h;

    h.modal.on(QStringLiteral("TFshangpin_xiaoshou_huizong"), [&](QDialog &w) {
        auto &win = static_cast<TFshangpin_xiaoshou_huizong &>(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("商品销售汇总"));
        auto *pages = child<QTabWidget>(&w, QStringLiteral("PageControl1"));
        ASSERT_NE(pages, nullptr);
        // Today: the scarf's lines stored no cost, the shirt's cost 60.
        child<QCheckBox>(&w, QStringLiteral("CheckBox1"))->setChecked(true);
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        EXPECT_EQ(column(win.summaryList(), QStringLiteral("品名")), (QStringList{QStringLiteral("围巾"), QStringLiteral("衬衫")}));
        // Today: the scarf has 90 with no cost, so margin 90; the shirt has 100 at cost 60, so
        // margin 40. The footer sums 3+1 = 4 pieces, 190, 60 and 130, and notes the one line
        // without a cost.
        EXPECT_EQ(column(win.summaryList(), QStringLiteral("毛利")), (QStringList{QStringLiteral("90"), QStringLiteral("40")}));
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"))->text(),
                  QStringLiteral("数量合计：4    金额合计：190    进价成本合计：60    毛利合计：130\n"
                                 "其中1行销售没有记录成本，按0计入成本与毛利"));

        // The chart is the list's rows, the first at the top.
        auto chartMatchesList = [&](const char *when) {
            SCOPED_TRACE(when);
            QChart *chart = win.chart();
            ASSERT_EQ(chart->series().size(), 1);
            auto *bars = qobject_cast<QHorizontalBarSeries *>(chart->series()[0]);
            ASSERT_NE(bars, nullptr);
            EXPECT_TRUE(bars->isLabelsVisible());
            ASSERT_EQ(bars->barSets().size(), 1);
            QBarSet *set = bars->barSets()[0];
            auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
            ASSERT_NE(axis, nullptr);
            EXPECT_FALSE(axis->truncateLabels());
            RecordList &list = win.summaryList();
            list.fetchAll();
            ASSERT_EQ(set->count(), list.rowCount());
            ASSERT_EQ(axis->categories().size(), list.rowCount());
            for (int r = 0; r < list.rowCount(); ++r) {
                // The category axis counts from the bottom, so list row r goes to bar rowCount−1−r
                // and row 0 ends up on top; with 2 rows, row 0 → bar 1 and row 1 → bar 0.
                const int bar = list.rowCount() - 1 - r;
                EXPECT_EQ(axis->categories()[bar], list.value(r, QStringLiteral("品名")).toString());
                // Bar values are the list's 数量 converted through Money to double.
                EXPECT_EQ(set->at(bar), Money::fromVariant(list.value(r, QStringLiteral("数量"))).toDouble());
            }
            // A long list scrolls rather than squeezing its bars.
            auto *view = child<QWidget>(&w, QStringLiteral("Chart1"));
            ASSERT_NE(view, nullptr);
            // The chart's parent is the scroll box's viewport, so the scroll box is its
            // grandparent. Its minimum height grows with the row count so the bars keep their
            // height.
            EXPECT_EQ(view->parentWidget()->parentWidget(), child<QWidget>(&w, QStringLiteral("ScrollBox1")));
            EXPECT_GE(view->minimumHeight(), list.rowCount() * TFshangpin_xiaoshou_huizong::kBarRow);
        };
        pages->setCurrentIndex(1);
        chartMatchesList("today");

        // Every sale, asked with the chart showing: every name has its bar.
        child<QCheckBox>(&w, QStringLiteral("CheckBox1"))->setChecked(false);
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        // 25 short names + the long name + scarf, shirt and coat = 29 rows.
        EXPECT_EQ(win.summaryList().rowCount(), 29);
        chartMatchesList("every sale");
        EXPECT_TRUE(qobject_cast<QBarCategoryAxis *>(win.chart()->axes(Qt::Vertical).value(0))->categories().contains(longName));

        // The list ordered by a title: the chart follows.
        pages->setCurrentIndex(0);
        // The sort happens on the list page, and switching back to the chart page must redraw the
        // bars in the new order.
        win.summaryList().sort(win.summaryList().columnIndex(QStringLiteral("品名")), Qt::AscendingOrder);
        pages->setCurrentIndex(1);
        chartMatchesList("ordered by name");
    });
    openWindow(QStringLiteral("TFshangpin_xiaoshou_huizong"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesWindows, ::testing::ValuesIn(testEngines()), EngineParamName());
