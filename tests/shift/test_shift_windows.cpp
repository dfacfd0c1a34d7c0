/*
 * GUI tests for the shift close dialog (TFjiaoban) and for how the checkout (TFxiaoshou_fukuan)
 * opens and closes shifts, run once per database engine. Each test builds a fresh TestShop, calls
 * asCashier after it to set the session, and posts sales, wholesales or top-ups through the shift
 * fixture. It then registers Harness handlers keyed by window name and calls openWindow. The
 * handlers run while each modal dialog is open, so every check on a dialog lives inside its
 * handler. A nested dialog's handler must be registered before the key or click that opens it.
 * After the window returns, the tests check the database, the messages collected in h.msgs, and
 * the Z report, which is read back either as text from a PDF or as the raw bytes sent to an
 * ESC/POS device.
 */
#include "ShiftFixture.h"
#include "app/IniFile.h"
#include "app/Session.h"
#include "customers/Accounts.h"
#include "sales/ui/Windows.h"
#include "sales/ui/Ujiaoban.h"
#include "sales/ui/Uxiaoshou_fukuan.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/WindowRegistry.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace shiftfixture;
using namespace sales;

namespace {

class ShiftWindows : public ::testing::TestWithParam<Engine> {
protected:
    // resetWindows runs once each parameterised test ends, after the test body and its locals are
    // gone.
    ~ShiftWindows() override { resetWindows(); }
    // After the shop (a new shop starts a new session).
    static void asCashier(const char *rights4 = "11111")
    {
        // Both window sets are registered by name, so the windowAs and openWindow lookups below
        // only find the checkout and shift windows after this call.
        registerCheckoutWindows();
        registerShiftWindows();
        session().CurrentUser = kCashier;
        session().CurrentBranch = S("总部");
        // The rights string is stored exactly as given. With "1000", the checkout's Button8 is
        // disabled and no shift is kept.
        session().RightsGroup4 = S(rights4);
    }
};

// Finds a QLineEdit by its object name below w.
QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, S(name)); }

// The first shift closed today: a close takes its number from the day it is made.
QString firstShiftToday() { return S("JB") + QDate::currentDate().toString(S("yyyyMMdd")) + S("01"); }

// Turns the float count at the opening of a shift on or off, as 系统设置 stores it.
void countFloat(TestShop &shop, bool on)
{
    // A failed write fails the test here, because the float question depends on the value read
    // back from sz.ini.
    ASSERT_TRUE(IniFile(shop.file(S("sz.ini"))).write(S("开班时清点备用金"), S("类型"), on ? S("是") : S("否")));
}

// Returns the PDF's text with its layout kept. It returns an empty string if pdftotext has not
// finished within 30 seconds, so every contains check that follows then fails.
QString pdfText(const QString &path)
{
    QProcess p;
    // The output file "-" makes pdftotext write to standard output, which is read back below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_P(ShiftWindows, CloseWithACountedAmountPrintsTheZReportAndLeavesNothingBehind)
{
    QV_REQUIRE_ENGINE(GetParam());
    // A missing pdftotext fails the test instead of skipping it, because the Z report can only be
    // checked through its text.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_FAIL() << "pdftotext missing";
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Seller seller(shop.db(), shop.temp(), g);
    // The shift is opened directly at 08:00 with a float of 200; Edit2 and Edit12 show exactly
    // these values.
    Shift(shop.db()).open(kCashier, S("200"), at(kCashier, 8).moment);
    const CashierShift sold(seller);
    Harness h;

    auto *win = windowAs<TFjiaoban>(S("TFjiaoban"));
    ASSERT_TRUE(win);
    // The Z report's PDF is written into the shop's folder so that pdfText can read it back after
    // the dialog closes.
    win->pdfPath = shop.file(S("z.pdf"));
    QString reprinted;
    h.modal.on(S("TFjiaoban"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), S("交班"));
        // Edit3 to Edit13 hold, in this order: sales, returns, total, cash in, cash out, stored
        // value, card, voucher, on account, float and expected cash. The expected cash is 200 +
        // 163.5 − 99 = 264.5.
        const std::pair<const char *, const char *> shown[] = {
            {"Edit1", "收银员"}, {"Edit2", "2026-12-12 08:00:00"}, {"Edit3", "5"}, {"Edit4", "1"}, {"Edit5", "359.5"},
            {"Edit6", "163.5"}, {"Edit7", "99"}, {"Edit8", "80"}, {"Edit9", "120"}, {"Edit10", "35"},
            {"Edit11", "60"}, {"Edit12", "200"}, {"Edit13", "264.5"}};
        for (const auto &[name, value] : shown) EXPECT_EQ(edit(&w, name)->text(), S(value)) << name;
        // Edit14 is the only field the cashier types into, and Edit15 shows the difference as it
        // is typed.
        QLineEdit *counted = edit(&w, "Edit14");
        EXPECT_FALSE(counted->isReadOnly());
        // A count that is not a number is refused and nothing is handed over.
        counted->setText(S("二百六"));
        // No difference is shown while the count is not a number.
        EXPECT_EQ(edit(&w, "Edit15")->text(), QString());
        // Return in the count field confirms the close. Here it is refused with an information
        // message, and the cash sale stays unhanded.
        QTest::keyClick(counted, Qt::Key_Return);
        EXPECT_EQ(h.msgs.infos.value(0), S("实点现金必须是数字！"));
        EXPECT_EQ(handedOver(shop.db(), sold.cashSale), S("否"));

        counted->setText(S("260"));
        // 260 − 264.5 = −4.5, computed as soon as the text changes and before anything is
        // confirmed.
        EXPECT_EQ(edit(&w, "Edit15")->text(), S("-4.5"));
        QTest::keyClick(counted, Qt::Key_Return);   // Enter confirms
        EXPECT_EQ(h.msgs.errors, QStringList());
        // The message is at index 1 because index 0 holds the earlier refusal. The shift number
        // uses today's date, not the date of the sales.
        EXPECT_EQ(h.msgs.infos.value(1), S("交班完成，交班编号：%1，差额：-4.5").arg(firstShiftToday()));
        // The window now shows what is left: nothing.
        EXPECT_EQ(edit(&w, "Edit3")->text(), S("0"));
        EXPECT_EQ(edit(&w, "Edit13")->text(), S("0"));
        // With nothing left to hand over, the confirm button is disabled, yet Return in the count
        // field still tries and is refused.
        EXPECT_FALSE(child<QPushButton>(&w, S("Button1"))->isEnabled());
        QTest::keyClick(counted, Qt::Key_Return);
        EXPECT_EQ(h.msgs.infos.value(2), S("没有需要交班的销售记录"));

        // The past shift is listed and printed again from what was stored.
        child<QTabWidget>(&w, S("PageControl1"))->setCurrentIndex(1);
        // The second tab lists the stored shifts. Exactly one row is expected, namely the shift
        // just closed.
        auto *list = child<QTableView>(&w, S("DBGridEh1"));
        ASSERT_EQ(list->model()->rowCount(), 1);
        const QString zPdf = win->pdfPath;
        // The reprint goes to its own file, so z.pdf keeps the first print. The path is restored
        // right after the click.
        win->pdfPath = shop.file(S("z-again.pdf"));
        ASSERT_TRUE(click(&w, S("Button3")));
        reprinted = pdfText(win->pdfPath);
        win->pdfPath = zPdf;
        QTest::keyClick(list, Qt::Key_Escape);
    });
    openWindow(S("TFjiaoban"));
    // Only the close dialog opened, so neither the refusal nor the reprint raised another modal
    // window.
    ASSERT_EQ(h.modal.opened, QStringList{S("TFjiaoban")});
    EXPECT_EQ(h.msgs.errors, QStringList());

    const QString z = pdfText(shop.file(S("z.pdf")));
    for (const QString &want : {S("交班单"), S("交班编号：") + firstShiftToday(), S("收银员：收银员"), S("开班时间：2026-12-12 08:00:00"),
                                S("销售笔数：5"), S("退货笔数：1"), S("359.5"), S("163.5"), S("264.5"), S("260"), S("-4.5")})
        EXPECT_TRUE(z.contains(want)) << want.toStdString() << "\n" << z.toStdString();
    // Only a reprint carries the 重打 marker.
    EXPECT_FALSE(z.contains(S("重打")));
    // Each tender on its own line with its amount.
    for (const auto &[label, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"现金收入：", "163.5"}, {"现金退款：", "99"}, {"储值支付：", "80"}, {"信用卡：", "120"},
             {"代金卷：", "35"}, {"签单：", "60"}, {"备用金：", "200"}, {"应有现金：", "264.5"},
             {"实点现金：", "260"}, {"差额：", "-4.5"}}) {
        // Each label must end its own line with its value, so a value printed elsewhere on the
        // page does not count.
        const QStringList lines = z.split(QLatin1Char('\n'));
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(S(label)); });
        ASSERT_NE(it, lines.end()) << label << "\n" << z.toStdString();
        EXPECT_TRUE(it->trimmed().endsWith(S(value))) << it->toStdString();
    }
    // The reprint is built from the stored record, and it adds the reprint title and the reprint
    // time.
    for (const QString &want : {S("交班单（重打）"), firstShiftToday(), S("264.5"), S("-4.5"), S("重打时间：")})
        EXPECT_TRUE(reprinted.contains(want)) << want.toStdString() << "\n" << reprinted.toStdString();

    for (const QString &sale : {sold.cashSale, sold.storedSale, sold.cardSale, sold.accountSale, sold.voucherSale, sold.giveBack}) {
        EXPECT_EQ(handedOver(shop.db(), sale), S("是"));
        EXPECT_EQ(shiftOf(shop.db(), sale), firstShiftToday());
    }
    // After the close, no header of this cashier is left to hand over.
    EXPECT_TRUE(Shift(shop.db()).summary(kCashier).empty());
}

// The drawer also holds what the cashier took besides retail: the 实付 of his
// wholesales and his cash top-ups, each on its own line of the close and of the Z
// report. A card top-up, another cashier's money and a receipt from a partner stay out.
TEST_P(ShiftWindows, CashTopUpsAndWholesaleMoneyCountInTheDrawer)
{
    QV_REQUIRE_ENGINE(GetParam());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_FAIL() << "pdftotext missing";
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Seller seller(shop.db(), shop.temp(), g);
    Shift(shop.db()).open(kCashier, S("100"), at(kCashier, 8).moment);
    const QString sale = seller.sell(Seller::cash(), "88.5", "1", at(kCashier, 9));
    // Only the 200 actually paid counts toward the drawer, not the 300 billed.
    const QString sold = wholesale(shop.db(), shop.temp(), g, 2, "150", "200", at(kCashier, 10));   // 300, 200 paid
    topUp(shop.db(), "50", "现金", at(kCashier, 11));
    // A card top-up stays out of the shift because only cash top-ups are handed over.
    topUp(shop.db(), "70", "信用卡", at(kCashier, 11, 30));
    // This wholesale and the next top-up belong to another cashier and wait for that cashier's
    // close.
    const QString other = wholesale(shop.db(), shop.temp(), g, 1, "150", "150", at(S("另一位"), 12));
    topUp(shop.db(), "40", "现金", at(S("另一位"), 12));
    // The customer pays 100 of what he owes in cash: a collection, settled with the account.
    accounts::post(shop.db(), accounts::Side::Customer, {QDate(2026, 12, 12), S("甲客户"), S("100"), S("现金"), S("小李"), QString()},
                   at(kCashier, 12, 30));
    // 100 float + 88.5 retail + 200 wholesale + 50 top-up.
    Harness h;
    auto *win = windowAs<TFjiaoban>(S("TFjiaoban"));
    ASSERT_TRUE(win);
    win->pdfPath = shop.file(S("z.pdf"));
    h.modal.on(S("TFjiaoban"), [&](QDialog &w) {
        // Edit16 and Edit17 show the wholesale money paid and the cash top-ups.
        const std::pair<const char *, const char *> shown[] = {
            {"Edit3", "1"}, {"Edit5", "88.5"}, {"Edit6", "88.5"}, {"Edit16", "200"}, {"Edit17", "50"},
            {"Edit12", "100"}, {"Edit13", "438.5"}};
        for (const auto &[name, value] : shown) EXPECT_EQ(edit(&w, name)->text(), S(value)) << name;
        edit(&w, "Edit14")->setText(S("440"));
        // 440 − 438.5 = 1.5.
        EXPECT_EQ(edit(&w, "Edit15")->text(), S("1.5"));
        QTest::keyClick(edit(&w, "Edit14"), Qt::Key_Return);
        EXPECT_EQ(h.msgs.infos.value(0), S("交班完成，交班编号：%1，差额：1.5").arg(firstShiftToday()));
        // After the close, both extra lines drop to 0, because their rows now carry the shift
        // number.
        EXPECT_EQ(edit(&w, "Edit16")->text(), S("0"));
        EXPECT_EQ(edit(&w, "Edit17")->text(), S("0"));
        QTest::keyClick(edit(&w, "Edit14"), Qt::Key_Escape);
    });
    openWindow(S("TFjiaoban"));
    EXPECT_EQ(h.msgs.errors, QStringList());

    const QString z = pdfText(shop.file(S("z.pdf")));
    const QStringList lines = z.split(QLatin1Char('\n'));
    for (const auto &[label, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"批发笔数：1", "充值笔数：1"}, {"批发实付：", "200"}, {"充值现金：", "50"}, {"现金收入：", "88.5"},
             {"备用金：", "100"}, {"应有现金：", "438.5"}, {"实点现金：", "440"}, {"差额：", "1.5"}}) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(S(label)); });
        ASSERT_NE(it, lines.end()) << label << "\n" << z.toStdString();
        EXPECT_TRUE(it->trimmed().endsWith(S(value))) << it->toStdString();
    }

    // The close took exactly the cashier's sale, wholesale and cash top-up; the rest waits.
    for (const QString &n : {sale, sold}) EXPECT_EQ(shiftOf(shop.db(), n), firstShiftToday()) << n.toStdString();
    EXPECT_EQ(handedOver(shop.db(), other), S("否"));
    // Only the 50 cash top-up was tagged with the shift number.
    EXPECT_EQ(money(shop.db(), S("select sum(充值金额) from 充值记录 where 交班编号=:n"), {{S("n"), firstShiftToday()}}), M("50"));
    // The 70 card top-up and the other cashier's 40 stay untagged: 70 + 40 = 110.
    EXPECT_EQ(money(shop.db(), S("select sum(充值金额) from 充值记录 where 交班编号 is null")), M("110"));
    const std::optional<ShiftRecord> r = Shift(shop.db()).record(firstShiftToday());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->totals.wholesales, 1);
    EXPECT_EQ(r->totals.wholesaleCash, M("200"));
    EXPECT_EQ(r->totals.topUps, 1);
    EXPECT_EQ(r->totals.topUpCash, M("50"));
    EXPECT_EQ(r->expectedCash, M("438.5"));
    // The other cashier has no float: 150 paid on the wholesale + 40 top-up = 190.
    const ShiftSummary next = Shift(shop.db()).summary(S("另一位"));
    EXPECT_EQ(next.totals.wholesaleCash, M("150"));
    EXPECT_EQ(next.totals.topUpCash, M("40"));
    EXPECT_EQ(next.expectedCash(), M("190"));
}

TEST_P(ShiftWindows, CheckoutAsksForTheFloatBeforeTheFirstSaleOfAShift)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    // Turns the float question on; without this, the checkout goes straight to payment.
    countFloat(shop, true);
    Harness h;
    const QString code = Shop::barcode(g.shirt, S("M"), S("黑"));
    // Sets the payment prompt to be answered with 100 and Return, in place of the Escape answer
    // used earlier.
    auto pay = [&] {
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) {
            edit(&p, "Edit13")->setText(S("100"));
            QTest::keyClick(edit(&p, "Edit13"), Qt::Key_Return);
        });
    };
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        // With the full rights, the checkout offers the close button.
        EXPECT_TRUE(child<QPushButton>(&w, S("Button8"))->isEnabled());
        QLineEdit *entry = edit(&w, "Edit1");
        entry->setText(code);
        QTest::keyClick(entry, Qt::Key_Return);

        // Cancelling the float question posts nothing and keeps the cart.
        h.modal.on(S("TFkaiban"), [&](QDialog &k) { QTest::keyClick(edit(&k, "Edit1"), Qt::Key_Escape); });
        // F5 starts payment. While no shift is open, the float question comes first, and
        // cancelling it stops before the payment prompt.
        QTest::keyClick(entry, Qt::Key_F5);
        EXPECT_EQ(h.modal.opened, (QStringList{S("TFxiaoshou_fukuan"), S("TFkaiban")}));
        // Label27 keeps the cart's 99 after the cancel and only shows 0 once a sale posts.
        EXPECT_EQ(child<QLabel>(&w, S("Label27"))->text(), S("99"));
        EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 0);
        EXPECT_EQ(count(shop.db(), S("select count(*) from 交班记录")), 0);

        // A float that is not a number is refused in the question; then 200 opens the shift.
        h.modal.on(S("TFkaiban"), [&](QDialog &k) {
            // The float box starts at 0.
            EXPECT_EQ(edit(&k, "Edit1")->text(), S("0"));
            edit(&k, "Edit1")->setText(S("abc"));
            QTest::keyClick(edit(&k, "Edit1"), Qt::Key_Return);
            EXPECT_TRUE(k.isVisible());
            // A bad float is an error message, not an info, and the dialog stays open for another
            // try.
            EXPECT_EQ(h.msgs.errors.value(0), S("备用金必须是数字！"));
            edit(&k, "Edit1")->setText(S("200"));
            QTest::keyClick(edit(&k, "Edit1"), Qt::Key_Return);
        });
        // The payment given up: no sale, and no shift either; the float is kept.
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) { QTest::keyClick(edit(&p, "Edit13"), Qt::Key_Escape); });
        // This time the float is accepted but the payment is cancelled.
        QTest::keyClick(entry, Qt::Key_F5);
        EXPECT_EQ(h.modal.opened.mid(2), (QStringList{S("TFkaiban"), S("TFshoukuan_tishi")}));
        // A shift row is only written together with a posted sale, so a cancelled payment leaves
        // none.
        EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 0);
        EXPECT_EQ(count(shop.db(), S("select count(*) from 交班记录")), 0);
        pay();
        QTest::keyClick(entry, Qt::Key_F5);
        // The float given before is kept, so this F5 asks only for payment.
        EXPECT_EQ(h.modal.opened.mid(4), (QStringList{S("TFshoukuan_tishi")}));
        EXPECT_EQ(child<QLabel>(&w, S("Label27"))->text(), S("0"));
        EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 1);
        // The shift is stored open, with no close time, and holds the float of 200 that was
        // entered.
        EXPECT_EQ(money(shop.db(), S("select 备用金 from 交班记录 where 交班时间 is null and 操作员=:o"), {{S("o"), kCashier}}),
                  M("200"));

        // The next sale of the open shift asks nothing.
        entry->setText(code);
        QTest::keyClick(entry, Qt::Key_Return);
        pay();
        QTest::keyClick(entry, Qt::Key_F5);
        // While the shift is open, the checkout never asks for the float again.
        EXPECT_EQ(h.modal.opened.mid(5), QStringList{S("TFshoukuan_tishi")});
        EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 2);

        // The checkout's button opens the close with both sales and the float.
        h.modal.on(S("TFjiaoban"), [&](QDialog &j) {
            EXPECT_EQ(edit(&j, "Edit3")->text(), S("2"));
            EXPECT_EQ(edit(&j, "Edit12")->text(), S("200"));
            // 200 float + two cash sales of 99 = 398.
            EXPECT_EQ(edit(&j, "Edit13")->text(), S("398"));
        });
        ASSERT_TRUE(click(&w, S("Button8")));
        EXPECT_EQ(h.modal.opened.mid(6), QStringList{S("TFjiaoban")});
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // The only error message is the refusal of "abc".
    EXPECT_EQ(h.msgs.errors.size(), 1);
    EXPECT_EQ(count(shop.db(), S("select count(*) from 交班记录")), 1);
}

// A new shop does not count the float unless it is turned on: the checkout goes
// straight to the payment prompt, no shift is opened, and the close counts from 0.
TEST_P(ShiftWindows, WithoutTheFloatSettingTheCheckoutGoesStraightToPayment)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Harness h;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        QLineEdit *entry = edit(&w, "Edit1");
        entry->setText(Shop::barcode(g.shirt, S("M"), S("黑")));
        QTest::keyClick(entry, Qt::Key_Return);
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) {
            edit(&p, "Edit13")->setText(S("100"));
            QTest::keyClick(edit(&p, "Edit13"), Qt::Key_Return);
        });
        QTest::keyClick(entry, Qt::Key_F5);
        h.modal.on(S("TFjiaoban"), [&](QDialog &j) {
            EXPECT_EQ(edit(&j, "Edit3")->text(), S("1"));
            // No shift was opened, so the float counts as 0 and the expected cash is just the one
            // 99 sale.
            EXPECT_EQ(edit(&j, "Edit12")->text(), S("0"));
            EXPECT_EQ(edit(&j, "Edit13")->text(), S("99"));
        });
        ASSERT_TRUE(click(&w, S("Button8")));
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // The float question never appears.
    EXPECT_EQ(h.modal.opened, (QStringList{S("TFxiaoshou_fukuan"), S("TFshoukuan_tishi"), S("TFjiaoban")}));
    EXPECT_EQ(h.msgs.errors, QStringList());
    EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 1);
    EXPECT_EQ(count(shop.db(), S("select count(*) from 交班记录")), 0);
    // The shop's answer was stored the first time it was needed.
    EXPECT_EQ(IniFile(shop.file(S("sz.ini"))).read(S("开班时清点备用金"), S("类型"), QString()), S("否"));
}

// The setting is decided once, by whether the shop already keeps shifts, and then
// stays as stored whatever happens to the shifts.
TEST_P(ShiftWindows, TheFloatSettingIsDecidedOnceByWhetherTheShopKeepsShifts)
{
    QV_REQUIRE_ENGINE(GetParam());
    struct Case {
        const char *name;
        bool keepsShifts;
        // Any other value is written to sz.ini before the check.
        const char *stored;   // "" when nothing is stored yet
        bool expected;
    };
    // The stored value wins over whether shifts exist. Only when nothing is stored does an
    // existing shift turn counting on.
    const Case cases[] = {{"new shop", false, "", false}, {"shop with shifts", true, "", true},
                          {"turned on in a new shop", false, "是", true}, {"turned off with shifts", true, "否", false}};
    for (const Case &c : cases) {
        TestShop shop(GetParam());
        const QString path = shop.file(S("sz.ini"));
        // Opening a shift leaves a row in 交班记录, which is what "keeps shifts" means here.
        if (c.keepsShifts) Shift(shop.db()).open(kCashier, S("50"), at(kCashier, 8).moment);
        if (*c.stored) IniFile(path).write(S("开班时清点备用金"), S("类型"), S(c.stored));
        Shift shift(shop.db());
        // With false, the decision is made without writing, and the file stays as it was.
        EXPECT_EQ(shift.countsFloatAtOpen(path, false), c.expected) << c.name;
        EXPECT_EQ(IniFile(path).read(S("开班时清点备用金"), S("类型"), QString()), S(c.stored)) << c.name;   // only read
        // With true, the decision is stored as 是 or 否, as the check after it shows.
        EXPECT_EQ(shift.countsFloatAtOpen(path, true), c.expected) << c.name;
        EXPECT_EQ(IniFile(path).read(S("开班时清点备用金"), S("类型"), QString()), c.expected ? S("是") : S("否")) << c.name;
        // Decided: a shift stored (or all of them gone) later changes nothing.
        if (c.keepsShifts)
            exec(shop.db(), S("delete from 交班记录"));
        else
            Shift(shop.db()).open(kCashier, S("50"), at(kCashier, 8).moment);
        // The stored answer now decides, so removing or adding shifts does not change the result.
        EXPECT_EQ(shift.countsFloatAtOpen(path, true), c.expected) << c.name;
    }
}

TEST_P(ShiftWindows, WithoutTheRightTheCheckoutKeepsNoShift)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier("1000");
    Harness h;
    h.modal.on(S("TFxiaoshou_fukuan"), [&](QDialog &w) {
        // Without the right, the close button is disabled.
        EXPECT_FALSE(child<QPushButton>(&w, S("Button8"))->isEnabled());
        QLineEdit *entry = edit(&w, "Edit1");
        entry->setText(Shop::barcode(g.shirt, S("M"), S("黑")));
        QTest::keyClick(entry, Qt::Key_Return);
        // The amount is confirmed without being typed.
        h.modal.on(S("TFshoukuan_tishi"), [&](QDialog &p) { QTest::keyClick(edit(&p, "Edit13"), Qt::Key_Return); });
        QTest::keyClick(entry, Qt::Key_F5);
    });
    openWindow(S("TFxiaoshou_fukuan"));
    // No float question is asked, and no shift row appears even though a sale posted.
    EXPECT_EQ(h.modal.opened, (QStringList{S("TFxiaoshou_fukuan"), S("TFshoukuan_tishi")}));
    EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表")), 1);
    EXPECT_EQ(count(shop.db(), S("select count(*) from 交班记录")), 0);
}

// The Z report goes where the workstation's receipts go: here an ESC/POS printer's
// device, in GBK with the cut at the end. A receipt template the shop has spoilt
// does not keep the report from printing (on 80 mm paper).
TEST_P(ShiftWindows, ZReportToAnEscPosPrinterEvenWithASpoiltReceiptTemplate)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    asCashier();
    Seller seller(shop.db(), shop.temp(), g);
    seller.sell(Seller::cash(), "88.5", "1", at(kCashier, 9));
    const QString device = shop.file(S("lp0"));
    // The device starts as an empty file so that only the report's bytes end up in it. The custom
    // template is spoilt JSON, a lone "{".
    for (const auto &[path, bytes] : {std::pair{device, QByteArray()}, std::pair{shop.file(S("自定义报表1.json")), QByteArray("{")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // These session fields send the Z report to the device file instead of to a PDF.
    session().ReceiptPrinterType = S("ESC/POS");
    session().ReceiptPrinterDevice = device;
    Harness h;
    h.modal.on(S("TFjiaoban"), [&](QDialog &w) {
        edit(&w, "Edit14")->setText(S("90"));
        // Button1 confirms the close: 90 counted against the 88.5 sale and no float gives a
        // difference of 1.5.
        ASSERT_TRUE(click(&w, S("Button1")));
    });
    openWindow(S("TFjiaoban"));
    EXPECT_EQ(h.msgs.errors, QStringList());
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Each expected string is encoded to GBK and searched for in the raw bytes.
    QStringEncoder gbk("GBK");
    for (const QString &want : {S("交班单"), S("交班编号：") + firstShiftToday(), S("现金收入："), S("88.5"), S("差额："), S("1.5")})
        EXPECT_TRUE(bytes.contains(QByteArray(gbk.encode(want)))) << want.toStdString();
    // A separator of 48 dashes marks the 80 mm layout.
    EXPECT_TRUE(bytes.contains(QByteArray(48, '-') + '\n'));   // 80 mm: 48 characters a line
    // The report must end with the ESC/POS paper cut.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x1D\x56\x01", 3)));
    // The newest sale is the one handed over by this close.
    EXPECT_EQ(handedOver(shop.db(), scalar(shop.db(), S("select max(销售单号) from 销售总表")).toString()), S("是"));
}

// One instance of each test runs for every engine that testEngines returns.
INSTANTIATE_TEST_SUITE_P(Engines, ShiftWindows, ::testing::ValuesIn(testEngines()), EngineParamName());
