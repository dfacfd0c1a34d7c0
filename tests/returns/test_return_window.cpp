/*
 * Drives the 按小票退货 window, TFxiaopiao_tuihuo, through the Harness on each engine: opened from the
 * checkout with F11 or on its own, it takes a scanned or typed sale number, fills its grid, shows
 * the refund as quantities are typed, asks before posting and then clears itself. Harness.modal
 * runs a handler when a named dialog opens, and Harness.msgs records questions, infos, errors and
 * confirmations and answers questions from its queued answers. Once the windows close, the tests
 * check stock, returnable quantities, member 12's balance and points, and the printed receipt.
 */
#include "ReturnFixture.h"
#include "app/Session.h"
#include "sales/ui/Windows.h"
#include "sales/Receipt.h"
#include "sales/ui/Uxiaopiao_tuihuo.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace returnfixture;

namespace {

class ReturnWindow : public ::testing::TestWithParam<Engine> {
protected:
    // Registers the checkout and return windows and clears any open window, so each test starts
    // fresh; the destructor clears them again.
    ReturnWindow()
    {
        registerCheckoutWindows();
        registerReturnsWindows();
        resetWindows();
    }
    ~ReturnWindow() override { resetWindows(); }
    // After the shop: a new shop starts a new session.
    static void asCashier(const char *rights4 = "11111")
    {
        session().CurrentUser = S("收银员");
        session().CurrentBranch = S("总部");
        // With 11111 the return is offered; the test without the right passes 11101 instead.
        session().RightsGroup4 = S(rights4);
    }
};

void scan(QWidget *w, const QString &text)
{
    // Types into the window's Edit1 and presses Return, as a barcode scan would.
    auto *e = child<QLineEdit>(w, S("Edit1"));
    ASSERT_TRUE(e);
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

QString cell(QTableWidget *g, int row, int column) { return g->item(row, column) ? g->item(row, column)->text() : S("<none>"); }

QString readGbk(const QString &path)
{
    QFile f(path);
    // <unreadable> makes the receipt's contains checks fail with the text shown.
    if (!f.open(QIODevice::ReadOnly)) return S("<unreadable>");
    // The receipt is read back as GBK before its Chinese text is searched.
    QStringDecoder gbk("GBK");
    return gbk.decode(f.readAll());
}

} // namespace

TEST_P(ReturnWindow, FromTheCheckoutAScannedReceiptTakesGoodsBackAndMoreThanIsLeftIsRefused)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    // A second warehouse for the checkout to sell from.
    fixture::addWarehouse(db, S("分仓"));
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "3"}, {g.pants, "M", "黑", "1"}}, storedValue("100", "285.5"));
    asCashier();
    // The return's receipt goes to an ESC/POS printer standing in as a file.
    const QString printer = shop.file(S("lp0"));
    session().ReceiptPrinterType = S("ESC/POS");
    session().ReceiptPrinterDevice = printer;
    {
        QFile device(printer);   // a printer's device is there before anything is printed
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    }
    // Printing is switched on, so posting the return prints its receipt.
    ASSERT_TRUE(writePrintSwitch(tsyqIniPath(), true));
    Harness h;

    // The handlers nest: the checkout's handler registers the return window's before F11 opens it
    // from inside the checkout.
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &checkout) {
        auto *button = child<QPushButton>(&checkout, S("Button5"));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isEnabled());
        // The checkout sells from 分仓: the goods go back there unless the cashier says otherwise.
        auto *warehouses = child<QComboBox>(&checkout, S("ComboBox2"));
        warehouses->setCurrentIndex(warehouses->findText(S("分仓")));

        h.modal.on(S("TFxiaopiao_tuihuo"), [&](QDialog &w) {
            EXPECT_EQ(w.windowTitle(), S("按小票退货"));
            auto *back = child<QComboBox>(&w, S("ComboBox1"));
            // The return window starts on the checkout's 分仓; moving it to 总仓 is why 总仓 reads 8 at
            // the end.
            EXPECT_EQ(back->currentText(), S("分仓"));
            back->setCurrentIndex(back->findText(S("总仓")));
            auto *grid = child<QTableWidget>(&w, S("StringGrid1"));
            auto *refund = child<QLabel>(&w, S("Label2"));

            // The receipt's barcode is the sale number.
            scan(&w, sold);
            ASSERT_EQ(grid->rowCount(), 2);
            using C = TFxiaopiao_tuihuo;
            EXPECT_EQ(cell(grid, 0, C::ColName), S("衬衫"));
            EXPECT_EQ(cell(grid, 0, C::ColSold), S("3"));
            EXPECT_EQ(cell(grid, 0, C::ColReturned), S("0"));
            EXPECT_EQ(cell(grid, 0, C::ColReturnable), S("3"));
            // After a scan the cursor waits in the first line's 退货数量 cell.
            EXPECT_EQ(grid->currentRow(), 0);
            EXPECT_EQ(grid->currentColumn(), int(C::ColQuantity));
            EXPECT_TRUE(child<QLabel>(&w, S("Label1"))->text().contains(S("会员：12 张三")));

            // Editing the cell recomputes the totals at once: 99 refunded, 25.68 of it to the
            // stored value as 100 × 99 / 385.5.
            grid->item(0, C::ColQuantity)->setText(S("1"));
            EXPECT_EQ(cell(grid, 0, C::ColRefund), S("99"));
            EXPECT_EQ(refund->text(), S("退货1件    退款合计：99元    退回储值：25.68元    退现金：73.32元"));
            // Enter on the lines posts after the question.
            h.msgs.answers.push_back(true);
            QTest::keyClick(grid, Qt::Key_Return);
            // One question before posting, answered yes from the queue.
            ASSERT_EQ(h.msgs.questions.size(), 1);
            EXPECT_EQ(h.msgs.questions[0], S("确定按销售单%1退货吗？\n退货1件，退款合计：99元\n退回会员储值：25.68元\n退现金：73.32元").arg(sold));
            EXPECT_EQ(h.msgs.errors.join(S("|")).toStdString(), std::string());
            // The handler runs only for TFxiaopiao_tuihuo, so the cast holds; lastReturn keeps the
            // return just posted.
            auto &win = static_cast<TFxiaopiao_tuihuo &>(w);
            ASSERT_TRUE(win.lastReturn);
            EXPECT_EQ(child<QLabel>(&w, S("Label3"))->text(),
                      S("已退货：%1（原销售单%2），退款99元，退回储值25.68元，退现金73.32元").arg(win.lastReturn->number.number, sold));
            // After posting, the grid and the number are cleared for the next receipt.
            EXPECT_EQ(grid->rowCount(), 0);
            EXPECT_EQ(child<QLineEdit>(&w, S("Edit1"))->text(), QString());

            // The same receipt again: one shirt came back, three more are refused.
            h.msgs.clear();
            scan(&w, sold);
            EXPECT_EQ(cell(grid, 0, C::ColReturned), S("1"));
            EXPECT_EQ(cell(grid, 0, C::ColReturnable), S("2"));
            grid->item(0, C::ColQuantity)->setText(S("3"));
            // Too many shows the refusal in Label2 in place of the totals; Enter then reports it
            // as info and asks nothing.
            EXPECT_EQ(refund->text(), S("“衬衫 M 黑”最多还能退2，不能退3"));
            QTest::keyClick(grid, Qt::Key_Return);
            EXPECT_EQ(h.msgs.infos, QStringList{S("“衬衫 M 黑”最多还能退2，不能退3")});
            EXPECT_EQ(h.msgs.questions, QStringList());

            // A number that is no sale.
            h.msgs.clear();
            scan(&w, S("LS1"));
            EXPECT_EQ(h.msgs.infos, QStringList{S("没有找到销售单：LS1")});
            EXPECT_EQ(grid->rowCount(), 0);
        });
        // F11 in the checkout's Edit1 opens the return window.
        QTest::keyClick(child<QLineEdit>(&checkout, S("Edit1")), Qt::Key_F11);
        EXPECT_EQ(h.modal.opened, QStringList({S("TFxiaoshou_fukuan"), S("TFxiaopiao_tuihuo")}));
    });
    // Both handlers run from inside this call.
    openWindow(S("TFxiaoshou_fukuan"));

    // 总仓: 7 + 1. Only the first return was posted.
    EXPECT_EQ(sizeStock(db, g.shirt, S("M"), S("黑")), M("8"));
    EXPECT_EQ(returnable(db, sold, g.shirt, "M", "黑"), M("2"));
    EXPECT_EQ(balance(db), M("25.68"));
    EXPECT_EQ(points(db), M("286"));
    // The sale and one return; the refused attempts wrote no header.
    EXPECT_EQ(count(db, S("select count(*) from 销售总表")), 2);

    // The receipt says it is a return and carries the negative line and refund.
    const QString receipt = readGbk(printer);
    EXPECT_TRUE(receipt.contains(S("（退货单）"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(S("-99"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(S("-73.32"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(S("-25.68"))) << receipt.toStdString();
}

TEST_P(ReturnWindow, WithoutTheRightTheCheckoutOffersNoReturn)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    // 11101 withholds the return.
    asCashier("11101");
    Harness h;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &checkout) {
        // The return button is disabled, and F11 only tells the cashier why.
        EXPECT_FALSE(child<QPushButton>(&checkout, S("Button5"))->isEnabled());
        QTest::keyClick(child<QLineEdit>(&checkout, S("Edit1")), Qt::Key_F11);
        EXPECT_EQ(h.msgs.infos, QStringList{S("您没有按小票退货的权限")});
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // The return window never opened.
    EXPECT_EQ(h.modal.opened, QStringList{S("TFxiaoshou_fukuan")});
}

TEST_P(ReturnWindow, FromTheMenuTheReturnChoosesItsWarehouseAndAnsweringNoPostsNothing)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    fixture::addWarehouse(db, S("分仓"));
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "2"}}, sales::Settlement{});
    asCashier();
    Harness h;
    h.modal.on(S("TFxiaopiao_tuihuo"), [&](QDialog &w) {
        auto *warehouse = child<QComboBox>(&w, S("ComboBox1"));
        // Opened from the menu, the return window starts on 总仓.
        EXPECT_EQ(warehouse->currentText(), S("总仓"));
        auto *grid = child<QTableWidget>(&w, S("StringGrid1"));
        // The number without LS still finds the sale.
        scan(&w, sold.mid(2));
        ASSERT_EQ(grid->rowCount(), 1);
        grid->item(0, TFxiaopiao_tuihuo::ColQuantity)->setText(S("2"));
        // A cash sale: no stored value part, 2 × 99 all in cash.
        EXPECT_EQ(child<QLabel>(&w, S("Label2"))->text(), S("退货2件    退款合计：198元    退现金：198元"));
        // Cancelled at the question: nothing happens.
        h.msgs.answers.push_back(false);
        ASSERT_TRUE(click(&w, S("Button2")));
        EXPECT_EQ(h.msgs.questions.size(), 1);
        // Answering no leaves the grid filled and writes no header.
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(count(db, S("select count(*) from 销售总表")), 1);
        // Into 分仓 this time.
        warehouse->setCurrentIndex(warehouse->findText(S("分仓")));
        h.msgs.answers.push_back(true);
        ASSERT_TRUE(click(&w, S("Button2")));
        EXPECT_EQ(grid->rowCount(), 0);
    });
    openWindow(S("TFxiaopiao_tuihuo"));
    EXPECT_EQ(h.msgs.errors, QStringList());
    // 总仓 keeps 10 − 2 sold, since both pieces went back to 分仓.
    EXPECT_EQ(sizeStock(db, g.shirt, S("M"), S("黑")), M("8"));
    EXPECT_EQ(money(db, S("select 数量 from 库存尺码表 where 商品编码=:a and 库房名称='分仓' and 商品尺码='M' and 颜色='黑'"),
                    {{S("a"), g.shirt}}),
              M("2"));
    // Both pieces are back; nothing more can be returned.
    EXPECT_EQ(returnable(db, sold, g.shirt, "M", "黑"), Money());
}

TEST_P(ReturnWindow, AReturnByEnterAlone)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "2"}}, sales::Settlement{});
    asCashier();
    Harness h;
    h.modal.on(S("TFxiaopiao_tuihuo"), [&](QDialog &w) {
        auto *number = child<QLineEdit>(&w, S("Edit1"));
        auto *grid = child<QTableWidget>(&w, S("StringGrid1"));
        ASSERT_TRUE(focusOn(number));
        QTest::keyClicks(number, sold);
        QTest::keyClick(number, Qt::Key_Return);
        ASSERT_EQ(grid->rowCount(), 1);
        // Return in the number field loads the sale and moves focus to the grid.
        ASSERT_TRUE(grid->hasFocus());
        // 1 typed into 退货数量 (its editor opens with the key), Enter: the quantity is
        // taken and the return confirmed, 确定 being the default button there.
        QTest::keyClick(grid, Qt::Key_1);
        // Typing 1 opens the cell's editor, which takes the focus.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(h.msgs.infos, QStringList());
        // The posted return is reported once as a confirmation, naming the one piece.
        ASSERT_EQ(h.msgs.confirmations.size(), 1);
        EXPECT_TRUE(h.msgs.confirmations[0].contains(S("退货1件"))) << h.msgs.confirmations[0].toStdString();
        EXPECT_EQ(grid->rowCount(), 0);
    });
    openWindow(S("TFxiaopiao_tuihuo"));
    EXPECT_EQ(h.msgs.errors, QStringList());
    // 2 sold, 1 back.
    EXPECT_EQ(returnable(db, sold, g.shirt, "M", "黑"), M("1"));
    EXPECT_EQ(count(db, S("select count(*) from 销售总表")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReturnWindow, ::testing::ValuesIn(testEngines()), EngineParamName());
