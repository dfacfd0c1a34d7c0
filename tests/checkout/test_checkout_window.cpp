/*
 * Drives the checkout dialog TFxiaoshou_fukuan by keyboard, as a cashier would, once for each
 * database engine. It checks what the dialog leaves in the shop database, in the scratch cart
 * table 销售临时表, on a pseudo-terminal pole display and in a receipt file. Each test builds the shop,
 * sets the session user and branch with asCashier, and registers handlers on Harness's modal hook
 * before calling openWindow. The checkout handler runs while the window is open, and handlers
 * registered inside it answer the dialogs it opens in turn. Harness also records messages and
 * feeds answers to questions, which the tests then assert on.
 */
#include "CheckoutFixture.h"
#include "app/PoleDisplay.h"
#include "app/Session.h"
#include "sales/ui/Windows.h"
#include "sales/ui/Uxiaoshou_fukuan.h"
#include "support/Harness.h"
#include "support/Pty.h"
#include "support/TestShop.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace checkoutfixture;

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class CheckoutWindow : public ::testing::TestWithParam<Engine> {
protected:
    // Registers the checkout windows by name, so that openWindow and the modal handlers can find
    // TFxiaoshou_fukuan and its dialogs. The registry is reset here and again in the destructor,
    // so each test starts and ends the same way.
    CheckoutWindow()
    {
        registerCheckoutWindows();
        resetWindows();
    }
    // After the shop: a new shop starts a new session.
    static void asCashier()
    {
        session().CurrentUser = S("admin");
        session().CurrentBranch = S("总部");
    }
    ~CheckoutWindow() override { resetWindows(); }
};

QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, S(name)); }
// Label27 is the window's displayed cart total; the tests compare it as text, so 243.525 must show
// all three decimals.
QString total(QWidget *w) { return child<QLabel>(w, S("Label27"))->text(); }
// Sets the text, then presses Return in that field, which is how every dialog here takes its
// input. A field that is not found fails the test and reports its name.
void type(QWidget *w, const char *name, const char *text)
{
    QLineEdit *e = edit(w, name);
    ASSERT_TRUE(e) << name;
    e->setText(S(text));
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

TEST_P(CheckoutWindow, AWholeSaleByKeyboard)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Harness h;

    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), S("销售付款"));
        QLineEdit *entry = edit(&w, "Edit1");
        const QString mBlack = Shop::barcode(g.shirt, S("M"), S("黑"));
        // Two scans of one barcode: one line of 2.
        type(&w, "Edit1", mBlack.toUtf8().constData());
        EXPECT_EQ(total(&w), S("99"));
        type(&w, "Edit1", mBlack.toUtf8().constData());
        EXPECT_EQ(total(&w), S("198"));
        EXPECT_EQ(entry->text(), QString());

        // An article number: the goods list, Down into it, Enter picks from the grid.
        type(&w, "Edit1", "A012");
        auto *goods = child<QTableWidget>(&w, S("DBGridEh2"));
        ASSERT_TRUE(goods->isVisible());
        ASSERT_EQ(goods->rowCount(), 1);
        QTest::keyClick(entry, Qt::Key_Down);
        h.modal.on(S("TFshangpin_xuanze"), [&](QDialog &p) {
            auto *grid = child<SizeColourGridView>(&p, S("StringGrid1"));
            const SizeColourGrid &cells = grid->grid();
            // The picker's grid shows the 总仓 stock of 10 for M 黑; the cursor is then moved to L 白,
            // and Return adds that size and colour to the cart.
            EXPECT_EQ(cells.cell(int(cells.sizes().indexOf(S("M"))), int(cells.colours().indexOf(S("黑")))), S("10"));
            grid->setCurrentIndex(grid->gridModel()->cellIndex(int(cells.sizes().indexOf(S("L"))), int(cells.colours().indexOf(S("白")))));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::keyClick(goods, Qt::Key_Return);
        EXPECT_EQ(h.modal.opened, QStringList({S("TFxiaoshou_fukuan"), S("TFshangpin_xuanze")}));
        EXPECT_FALSE(goods->isVisible());
        // 198 plus 88.5 for the L 白 trousers gives 286.5, and the goods list is hidden again once
        // the article has been picked.
        EXPECT_EQ(total(&w), S("286.5"));

        // The member: 12 is also part of 123 and 9123; the first result is chosen.
        h.modal.on(S("TFhuiyuan"), [&](QDialog &m) {
            type(&m, "Edit1", "12");
            auto *found = child<QTableWidget>(&m, S("DBGridEh1"));
            ASSERT_EQ(found->rowCount(), 3);
            QTest::keyClick(found, Qt::Key_Return);
        });
        // Insert opens the member dialog; once 张三 is chosen, his 金卡 rate re-prices every line.
        QTest::keyClick(entry, Qt::Key_Insert);
        // Edit3, Edit4 and Edit7 show the chosen member's card, name and the account balance of
        // 100, which later pays part of the sale.
        EXPECT_EQ(edit(&w, "Edit3")->text(), S("12"));
        EXPECT_EQ(edit(&w, "Edit4")->text(), S("张三"));
        EXPECT_EQ(edit(&w, "Edit7")->text(), S("100"));
        EXPECT_EQ(total(&w), S("243.525"));   // 84.15 × 2 + 75.225

        // F8 on the current line (the trousers): 3 pieces.
        h.modal.on(S("TFshuliang"), [&](QDialog &d) {
            EXPECT_EQ(edit(&d, "Edit2")->text(), S("1"));
            type(&d, "Edit2", "3");
        });
        // The trousers line at the member price of 75.225 becomes 3 × 75.225 = 225.675, plus 168.3
        // for the shirts, giving 393.975.
        QTest::keyClick(entry, Qt::Key_F8);
        EXPECT_EQ(total(&w), S("393.975"));

        // F6: 90 percent, Enter through the three fields.
        h.modal.on(S("TFdazhe"), [&](QDialog &d) {
            type(&d, "Edit1", "90");
            // The discount works from the list amount 3 × 88.5 = 265.5: 10 percent off is 26.55,
            // leaving 238.95 due. Together with 168.3 for the shirts, the total is 407.25.
            EXPECT_EQ(edit(&d, "Edit2")->text(), S("26.55"));
            EXPECT_EQ(edit(&d, "Edit3")->text(), S("238.95"));
            QTest::keyClick(edit(&d, "Edit2"), Qt::Key_Return);
            QTest::keyClick(edit(&d, "Edit3"), Qt::Key_Return);
        });
        QTest::keyClick(entry, Qt::Key_F6);
        EXPECT_EQ(total(&w), S("407.25"));

        // F2: a price that is not a number is refused, then 80.
        h.modal.on(S("Tfdanjia"), [&](QDialog &d) {
            // The price dialog opens with the current unit price of 88.5 × 90% = 79.65.
            EXPECT_EQ(edit(&d, "Edit1")->text(), S("79.65"));
            type(&d, "Edit1", "八十");
            // A price that is not a number only records an error and leaves the dialog open, so
            // the next entry of 80 is taken in the same dialog.
            EXPECT_EQ(h.msgs.errors.value(0), S("商品定价必须是数字！"));
            EXPECT_TRUE(d.isVisible());
            type(&d, "Edit1", "80");
        });
        QTest::keyClick(entry, Qt::Key_F2);
        // 3 × 80 = 240 plus 168.3 gives 408.3.
        EXPECT_EQ(total(&w), S("408.3"));

        // F7: the whole cart at 90.
        h.modal.on(S("TFchengpi_dazhe"), [&](QDialog &d) { type(&d, "Edit2", "90"); });
        QTest::keyClick(entry, Qt::Key_F7);
        // The cart rate starts from list prices again, replacing both the member rate and the
        // typed 80: 2 × 89.1 plus 3 × 79.65 gives 417.15.
        EXPECT_EQ(total(&w), S("417.15"));

        // The promotion: every full 100 of the list prices (463.5) takes 20 off.
        h.modal.on(S("TFmane_cuxiao"), [&](QDialog &d) {
            edit(&d, "Edit1")->setText(S("100"));
            type(&d, "Edit2", "20");
        });
        // The list sum of 463.5 holds four hundreds, so 80 comes off and the total is 383.5. The
        // first scratch line, the shirts, is re-priced to 99 × 383.5/463.5 rounded to whole yuan,
        // which is 82.
        ASSERT_TRUE(click(&w, S("Button1")));
        EXPECT_EQ(total(&w), S("383.5"));
        EXPECT_EQ(money(shop.temp(), S("select 销售价 from 销售临时表 order by id")), M("82"));

        // F5: joint settlement with stored value; the change label follows.
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) {
            EXPECT_EQ(p.windowTitle(), S("收款提示：合计：383.5元"));
            EXPECT_EQ(edit(&p, "Edit13")->text(), S("383.5"));
            QTest::keyClick(edit(&p, "Edit13"), Qt::Key_F3);
            edit(&p, "Edit16")->setText(S("300"));
            edit(&p, "Edit18")->setText(S("90"));
            // 300 in cash plus 90 from the account, less 383.5, leaves 6.5 in change, and the
            // label updates before Return is pressed.
            EXPECT_EQ(child<QLabel>(&p, S("Label1"))->text(), S("找 零 ：6.5元"));
            QTest::keyClick(edit(&p, "Edit18"), Qt::Key_Return);
        });
        QTest::keyClick(entry, Qt::Key_F5);
        // The one error is the refused price from F2; the posting adds none.
        EXPECT_EQ(h.msgs.errors.size(), 1);
        // After posting, the total, the member card field and the scratch cart are all cleared for
        // the next customer.
        EXPECT_EQ(total(&w), S("0"));
        EXPECT_EQ(edit(&w, "Edit3")->text(), QString());
        EXPECT_EQ(count(shop.temp(), S("select count(*) from 销售临时表")), 0);
    });
    openWindow(S("TFxiaoshou_fukuan"));

    Query q(shop.db());
    q.exec(S("select * from 销售总表"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(S("折后金额")), M("383.5"));
    // Cash income is the total less the 90 taken from the account, 293.5, not the 300 handed over.
    EXPECT_EQ(q.money(S("现金收入")), M("293.5"));
    EXPECT_EQ(q.money(S("账户支付")), M("90"));
    EXPECT_EQ(q.text(S("会员卡号")), S("12"));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(count(shop.db(), S("select count(*) from 销售明细表")), 2);
    // The balance falls from 100 to 10 after 90 is paid from it, and the member's points come to
    // 383 for a sale of 383.5.
    EXPECT_EQ(money(shop.db(), S("select 帐户余额 from 零售会员 where 手工编码='12'")), M("10"));
    EXPECT_EQ(money(shop.db(), S("select 积分 from 零售会员 where 手工编码='12'")), M("383"));
    // M 黑 shirts in 总仓 went from 10 to 8. The L 白 trousers had no stock row, so selling three
    // leaves -3.
    EXPECT_EQ(sizeStock(shop.db(), g.shirt, S("M"), S("黑")), M("8"));
    EXPECT_EQ(sizeStock(shop.db(), g.pants, S("L"), S("白")), M("-3"));
}

// The customer sees the cart's total on the pole display after every scan: the
// display's bytes, read back from a pseudo-terminal standing in for its port.
// The cart numbers its lines (序号, first) and shows a long name whole.
TEST_P(CheckoutWindow, TheCartNumbersItsLinesAndShowsALongNameWhole)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    const QString longName = S("加厚加绒秋冬款男士长袖格子休闲衬衫（修身版）");
    exec(shop.db(), S("update 商品列表 set 商品名称=:n where id=:id"), {{S("n"), longName}, {S("id"), g.pants}});
    Harness h;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        // A fixed width gives the cart room, so the column-width check below tests the layout
        // rather than a small default window.
        w.resize(1024, 700);
        for (const QString &code : {Shop::barcode(g.shirt, S("M"), S("黑")), Shop::barcode(g.pants, S("M"), S("黑")),
                                    Shop::barcode(g.shirt, S("L"), S("白"))})
            type(&w, "Edit1", code.toUtf8().constData());
        auto *cart = child<QTableView>(&w, S("DBGridEh1"));
        QAbstractItemModel *m = cart->model();
        QHeaderView *head = cart->horizontalHeader();
        QStringList shown;   // the visible titles, left to right
        // Walks the header in visual order and maps each position back to its model column,
        // skipping hidden sections, so shown lists the titles as the cashier sees them.
        for (int v = 0; v < head->count(); ++v)
            if (!head->isSectionHidden(head->logicalIndex(v)))
                shown << m->headerData(head->logicalIndex(v), Qt::Horizontal).toString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), S("序号"));
        EXPECT_EQ(shown.value(2), S("商品名称"));
        const int number = head->logicalIndex(0), name = head->logicalIndex(2);
        ASSERT_EQ(m->rowCount(), 3);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(m->index(r, number).data().toString(), QString::number(r + 1));
        EXPECT_EQ(m->index(1, name).data().toString(), longName);
        // The name column must be at least as wide as the long name's pixel width in the view's
        // font, so the name is not cut off.
        EXPECT_GE(cart->columnWidth(name), cart->fontMetrics().horizontalAdvance(longName));
        // Saves a picture of the window only when QV_SNAPSHOT_DIR is set; the test does not depend
        // on it.
        if (qEnvironmentVariableIsSet("QV_SNAPSHOT_DIR"))
            w.grab().save(qEnvironmentVariable("QV_SNAPSHOT_DIR") + QStringLiteral("/checkout-cart.png"));
    });
    openWindow(S("TFxiaoshou_fukuan"));
    EXPECT_EQ(h.msgs.errors, QStringList());
}

TEST_P(CheckoutWindow, ThePoleDisplayShowsTheTotalAfterEachScan)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Harness h;
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    // Opens the pseudo-terminal's device at 2400 baud as the display port before the window opens,
    // so the window finds the display ready.
    ASSERT_TRUE(com_init_device(pty.device, 2400));
    QByteArray shown;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        const QString mBlack = Shop::barcode(g.shirt, S("M"), S("黑"));
        pty.readAll();   // whatever the window sent when it opened
        type(&w, "Edit1", mBlack.toUtf8().constData());
        type(&w, "Edit1", mBlack.toUtf8().constData());
        shown = pty.readAll();
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // Closes the display port after the window has closed, so later tests do not write to this
    // pseudo-terminal.
    com_rest();
    // Only the bytes written during the two scans are compared, and they must match exactly,
    // including their order.
    EXPECT_EQ(shown, QByteArray("\x1BQA99\r\x1Bs2\x1BQA198\r\x1Bs2"));
}

TEST_P(CheckoutWindow, AFailedPostingKeepsTheCartAndSaysWhy)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Harness h;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        QLineEdit *entry = edit(&w, "Edit1");
        // Nothing to settle yet.
        QTest::keyClick(entry, Qt::Key_F5);
        // F5 on an empty cart only tells the cashier so and opens no payment prompt.
        EXPECT_EQ(h.msgs.infos.value(0), S("无购买商品记录！！"));
        type(&w, "Edit1", Shop::barcode(g.shirt, S("M"), S("黑")).toUtf8().constData());
        h.modal.on(S("TFhuiyuan"), [&](QDialog &m) {
            type(&m, "Edit1", "张三");
            QTest::keyClick(child<QTableWidget>(&m, S("DBGridEh1")), Qt::Key_Return);
        });
        // F10 also opens the member dialog; searching by the name finds card 12, so the shirt
        // becomes 99 × 85% = 84.15.
        QTest::keyClick(entry, Qt::Key_F10);
        EXPECT_EQ(total(&w), S("84.15"));
        // The prompt saw a balance of 100; another till spends 50 of it first.
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) {
            QTest::keyClick(edit(&p, "Edit13"), Qt::Key_F3);
            edit(&p, "Edit16")->setText(S("0"));
            edit(&p, "Edit18")->setText(S("84.15"));
            // The balance is changed while the payment prompt is still open, after the prompt has
            // shown the old balance.
            exec(shop.db(), S("update 零售会员 set 帐户余额=50 where 手工编码='12'"));
            QTest::keyClick(edit(&p, "Edit18"), Qt::Key_Return);
        });
        QTest::keyClick(entry, Qt::Key_F5);
        // The prompt checks the balance as it is now.
        EXPECT_EQ(h.msgs.infos.value(1), S("该会员卡账户余额为：50，不能使用储值消费"));
        // The refused payment leaves the cart, its total and the member card exactly as they were.
        EXPECT_EQ(total(&w), S("84.15"));
        EXPECT_EQ(edit(&w, "Edit3")->text(), S("12"));
        // End empties the cart.
        QTest::keyClick(entry, Qt::Key_End);
        EXPECT_EQ(total(&w), S("0"));
        EXPECT_EQ(count(shop.temp(), S("select count(*) from 销售临时表")), 0);
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // Nothing was posted, and the account still holds the 50 set while the prompt was open.
    EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 0);
    EXPECT_EQ(money(shop.db(), S("select 帐户余额 from 零售会员 where 手工编码='12'")), M("50"));
}

TEST_P(CheckoutWindow, TheReceiptPrintsAfterTheSaleWasStoredAndAFailureNeverPostsItAgain)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    // An ESC/POS printer stood in by a file (it must exist: the device is never created).
    const QString device = shop.file(S("lp0"));
    {
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The printer type and device are read from the session, so changing the device inside the
    // window makes the next sale print to another path.
    session().ReceiptPrinterType = S("ESC/POS");
    session().ReceiptPrinterDevice = device;
    Harness h;
    const QString code = Shop::barcode(g.shirt, S("M"), S("黑"));
    // Each sale scans one shirt and pays 100 in Edit13; the prompt handler is registered before F5
    // so that it answers the prompt F5 opens.
    auto sell = [&](QDialog &w) {
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) {
            edit(&p, "Edit13")->setText(S("100"));
            QTest::keyClick(edit(&p, "Edit13"), Qt::Key_Return);
        });
        type(&w, "Edit1", code.toUtf8().constData());
        QTest::keyClick(edit(&w, "Edit1"), Qt::Key_F5);
    };
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        // With cb1 checked, the test expects a receipt in the device file after the sale.
        child<QCheckBox>(&w, S("cb1"))->setChecked(true);
        sell(w);
        EXPECT_EQ(h.msgs.errors, QStringList());
        // The printer got the receipt with the sale's number on it.
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString number = static_cast<TFxiaoshou_fukuan &>(w).lastSale->number.auxiliary;
        EXPECT_TRUE(bytes.contains(number.toLatin1())) << bytes.toHex().toStdString();
        // The printer goes away: the next sale is stored once, the failure says the
        // sale is stored and names it, printing again is offered (tried once more
        // here, then given up), and the checkout is ready for the next customer.
        session().ReceiptPrinterDevice = shop.file(S("no/such/printer"));
        // The first answer accepts a reprint, which fails again; the second declines it. Two
        // questions are therefore asked, and each must name the stored sale.
        h.msgs.answers = {true, false};
        sell(w);
        EXPECT_EQ(h.msgs.errors, QStringList());
        // The failure message names the sale by number.number, while the receipt above was checked
        // for number.auxiliary.
        const QString second = static_cast<TFxiaoshou_fukuan &>(w).lastSale->number.number;
        ASSERT_EQ(h.msgs.questions.size(), 2);
        for (const QString &q : h.msgs.questions) {
            EXPECT_TRUE(q.startsWith(S("销售已保存（销售单号 %1），小票没有打印：").arg(second))) << q.toStdString();
            EXPECT_TRUE(q.endsWith(S("要重新打印小票吗？"))) << q.toStdString();
        }
        EXPECT_EQ(total(&w), S("0"));
        EXPECT_EQ(count(shop.temp(), S("select count(*) from 销售临时表")), 0);
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // Both sales are stored once each, and the M 黑 stock in 总仓 fell from 10 to 8.
    EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 2);
    EXPECT_EQ(sizeStock(shop.db(), g.shirt, S("M"), S("黑")), M("8"));
}

TEST_P(CheckoutWindow, NoKeyGivesUpTheCartAndAMissingWarehouseIsToldBeforeThePayment)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Harness h;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        QLineEdit *entry = edit(&w, "Edit1");
        const QString code = Shop::barcode(g.shirt, S("M"), S("黑"));
        type(&w, "Edit1", code.toUtf8().constData());
        QTest::keyClick(entry, Qt::Key_Escape);
        // Escape in the entry field and in the window neither closes the window nor asks anything,
        // and the scanned line stays in the scratch table.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(h.msgs.questions.isEmpty());
        EXPECT_EQ(count(shop.temp(), S("select count(*) from 销售临时表")), 1);

        // No warehouse: said before the customer is asked to pay.
        auto *warehouse = child<QComboBox>(&w, S("ComboBox2"));
        // Index -1 leaves no warehouse chosen, which F5 must report before any payment prompt
        // opens.
        warehouse->setCurrentIndex(-1);
        QTest::keyClick(entry, Qt::Key_F5);
        EXPECT_EQ(h.msgs.infos, QStringList{S("请选择库房名称")});
        EXPECT_FALSE(h.modal.opened.contains(S("TFshoukuan_tishi")));

        // The close box asks; 取消 keeps the window and the cart.
        h.msgs.answers = {false};
        // The close is refused by answering the question with false, so the window and its one
        // cart line remain.
        w.close();
        EXPECT_EQ(h.msgs.questions, QStringList{S("放弃尚未保存的单据吗？")});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(count(shop.temp(), S("select count(*) from 销售临时表")), 1);
        // OK empties the cart as the window closes.
        w.close();
        EXPECT_FALSE(w.isVisible());
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // Closing the window emptied the scratch cart, and no sale was posted.
    EXPECT_EQ(count(shop.temp(), S("select count(*) from 销售临时表")), 0);
    EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 0);
}

// Runs every CheckoutWindow test once per engine, each with a fresh shop and window registry.
INSTANTIATE_TEST_SUITE_P(Engines, CheckoutWindow, ::testing::ValuesIn(testEngines()), EngineParamName());
