/*
 * Drives the payment and receipt windows, the partner statement window and the partner list
 * windows through their widgets on each test engine. Each test seeds partners and documents with
 * fixture helpers and registers a callback with h.modal.on for the window it opens. It then opens
 * that window by name with openWindow, acts on the window inside the callback, and checks the
 * database and the messages h recorded afterwards. SaveTo answers the save dialog so an export
 * writes into a temporary directory.
 */
#include "AccountsFixture.h"

#include "app/Session.h"
#include "customers/ui/Windows.h"
#include "customers/Spreadsheet.h"
#include "customers/ui/MoneyDocumentWindow.h"
#include "customers/ui/Uwanglai_duizhang.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/FileChooser.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace accountsfixture;
using accounts::Side;

namespace {

// Installs itself as the file chooser while it lives, so an export's save dialog returns path
// without asking anyone.
class SaveTo : public FileChooser {
public:
    QString path;
    SaveTo() { setFileChooser(this); }
    // Removes itself on destruction, so it must outlive the export that reads path.
    ~SaveTo() override { setFileChooser(nullptr); }
    // Any open request gets an empty path.
    QString openFile(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return path; }
};

// Builds a fresh shop and goods for each engine and registers the customers and accounts windows.
class AccountsWindows : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        QV_REQUIRE_ENGINE(GetParam());
        shop = std::make_unique<TestShop>(GetParam());
        goods = std::make_unique<GoodsShop>(shop->db());
        // The windows run as admin at 总部.
        session().CurrentUser = QStringLiteral("admin");
        session().CurrentBranch = QStringLiteral("总部");
        registerCustomersWindows();
        registerAccountsWindows();
        // Windows are reset in both SetUp and TearDown, so no window lingers between tests.
        resetWindows();
    }
    void TearDown() override { resetWindows(); }
    Database &db() { return shop->db(); }

    // Chooses the partner, types the amount and presses Enter until it is posted:
    // Enter moves field by field to 保存 without posting, and posts there.
    void postThroughWindow(QDialog &w, const QString &partner, const QString &amount)
    {
        auto *who = child<QComboBox>(&w, QStringLiteral("ComboBox1"));
        who->setCurrentIndex(who->findText(partner));
        auto *amountEdit = child<QLineEdit>(&w, QStringLiteral("Edit1"));
        ASSERT_TRUE(focusOn(amountEdit));
        amountEdit->setText(amount);
        // Counted first, so each Enter before 保存 can be shown to post nothing.
        const qint64 before = count(db(), QStringLiteral("select count(*) from 收付款单"));
        // Four Enters carry focus from Edit1 field by field to Button1; the check after each one
        // fails if any earlier field posts.
        for (int field = 0; field < 4; ++field) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单")), before);
        }
        // Fails here, before the posting Enter, if the focus order no longer ends on 保存.
        ASSERT_TRUE(child<QPushButton>(&w, QStringLiteral("Button1"))->hasFocus());
        // This Enter on 保存 posts or refuses, and the caller checks which.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    // The statement window's lines as "类型:余额", the ending rows included.
    static QStringList grid(QDialog &w)
    {
        // Column 2 holds the line's type and column 6 its running balance; both ending rows and
        // document rows use them.
        auto *g = child<QTableWidget>(&w, QStringLiteral("StringGrid1"));
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, 2)->text() + u':' + g->item(r, 6)->text();
        return out;
    }

    std::unique_ptr<TestShop> shop;
    std::unique_ptr<GoodsShop> goods;
    Harness h;
    // Read once per test, and every seeded date counts from it.
    const QDate today = QDate::currentDate();
};

} // namespace

TEST_P(AccountsWindows, ASupplierPaidInPartAndItsStatementExported)
{
    // Gives the supplier a stored 1500 and the customer 0.
    addPartners(db(), QStringLiteral("1500"), QStringLiteral("0"));
    // A receipt of 1000 with 600 paid three days ago raises the supplier's 1500 to 1900, which
    // Edit5 shows below.
    receive(db(), shop->temp(), goods->shirt, today.addDays(-3), QStringLiteral("1000"), QStringLiteral("600"));

    h.modal.on(QStringLiteral("TFfukuan_dan"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("付款单"));
        auto *who = child<QComboBox>(&w, QStringLiteral("ComboBox1"));
        ASSERT_GE(who->findText(kSupplier), 0);
        who->setCurrentIndex(who->findText(kSupplier));
        EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("Edit5"))->text(), QStringLiteral("1900"));
        // Not a number: refused, nothing written.
        postThroughWindow(w, kSupplier, QStringLiteral("一千"));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("付款金额必须是数字！")});
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单")), 0);
        // Paid in part.
        postThroughWindow(w, kSupplier, QStringLiteral("1200.5"));
        ASSERT_EQ(h.msgs.infos.size(), 1);
        // The first payment document of the day is numbered FK, then the date as yyyyMMdd, then
        // 01.
        EXPECT_TRUE(h.msgs.infos[0].contains(QStringLiteral("FK") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01")))
            << h.msgs.infos[0].toStdString();
        // 1900 − 1200.5 leaves 699.5 owing, and the message reports it.
        EXPECT_TRUE(h.msgs.infos[0].contains(QStringLiteral("699.5"))) << h.msgs.infos[0].toStdString();
        // After posting, Edit5 shows the new balance and Edit1 is cleared for the next amount.
        EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("Edit5"))->text(), QStringLiteral("699.5"));
        EXPECT_TRUE(child<QLineEdit>(&w, QStringLiteral("Edit1"))->text().isEmpty());
        auto &list = static_cast<MoneyDocumentWindow &>(w).documentList();
        // Loads every row before counting; only the one accepted payment is listed.
        list.fetchAll();
        ASSERT_EQ(list.rowCount(), 1);
        EXPECT_EQ(list.value(0, QStringLiteral("往来单位")).toString(), kSupplier);
        // The refused amount wrote nothing, so the footer sums only 1200.5.
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"))->text(), QStringLiteral("金额合计：1200.5"));
    });
    openWindow(QStringLiteral("TFfukuan_dan"));
    // The stored balance agrees with what the window reported.
    EXPECT_EQ(stored(db(), Side::Supplier), Money::parse(QStringLiteral("699.5")).value());

    QTemporaryDir dir;
    // Made before the statement window opens, so Button2's export receives files.path.
    SaveTo files;
    files.path = dir.filePath(QStringLiteral("对账单.xlsx"));
    // Cleared so the checks after the statement window see only its own messages.
    h.msgs.clear();
    h.modal.on(QStringLiteral("TFwanglai_duizhang"), [&](QDialog &w) {
        // The window opens on suppliers.
        EXPECT_TRUE(child<QRadioButton>(&w, QStringLiteral("rb1"))->isChecked());
        child<QComboBox>(&w, QStringLiteral("ComboBox1"))->setCurrentText(kSupplier);
        // A start a month back takes in the three-day-old receipt and opens with the 1500 before
        // it.
        child<QDateEdit>(&w, QStringLiteral("dp1"))->setDate(today.addMonths(-1));
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        // 1500 plus the receipt's 400 gives 1900, and the payment of 1200.5 brings it to 699.5.
        // Document settlement and book balance then match, so the difference is 0.
        EXPECT_EQ(grid(w), QStringList({QStringLiteral("期初余额:1500"), QStringLiteral("采购入库:1900"), QStringLiteral("付款单:699.5"),
                                        QStringLiteral("期末余额:699.5"), QStringLiteral("单据结算应付:699.5"),
                                        QStringLiteral("账上应付余额:699.5"), QStringLiteral("差额:0")}));
        EXPECT_TRUE(child<QLabel>(&w, QStringLiteral("Label1"))->text().startsWith(QStringLiteral("账目相符")));
        // Button2 exports through SaveTo; the export reports 导出完毕.
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
    });
    openWindow(QStringLiteral("TFwanglai_duizhang"));
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("导出完毕")});
    const SheetData sheet = readSpreadsheet(files.path);
    // Nine rows: the title, the header and the seven grid lines.
    ASSERT_EQ(sheet.rowCount(), 9);
    EXPECT_EQ(sheet.cell(1, 1), QStringLiteral("供货商：") + kSupplier);
    // Sheet columns sit one to the right of the grid's: the grid's column 6 balance is column 7
    // here, and its column 2 type is column 3.
    EXPECT_EQ(sheet.cell(2, 7), QStringLiteral("应付余额"));
    EXPECT_EQ(sheet.cell(3, 3), QStringLiteral("期初余额"));
    EXPECT_EQ(sheet.cell(4, 3), QStringLiteral("采购入库"));
    // Column 4 holds the receipt's amount of 1000 and column 6 its change of 400 (1000 − 600). Row
    // 5 is the payment, which lowers the payable by 1200.5.
    EXPECT_EQ(sheet.cell(4, 4), QStringLiteral("1000"));
    EXPECT_EQ(sheet.cell(4, 6), QStringLiteral("400"));
    EXPECT_EQ(sheet.cell(5, 6), QStringLiteral("-1200.5"));
    EXPECT_EQ(sheet.cell(8, 3), QStringLiteral("账上应付余额"));
    // Row 8 is the book balance line, 699.5 as in the grid.
    EXPECT_EQ(sheet.cell(8, 7), QStringLiteral("699.5"));
}

// Within a day the statement follows the moments the documents were stored at, so
// its running balance never shows a state that did not exist; an older receipt
// stored without its moment comes first.
TEST_P(AccountsWindows, ADaysDocumentsFollowTheMomentsTheyWereStoredAt)
{
    addPartners(db(), QStringLiteral("0"), QStringLiteral("0"));
    // Seeded out of order: the late receipt of 1000 at 21:03, the payment at 21:12, the return at
    // 21:30 and the older receipt of 500 at 22:00.
    const QString late = receive(db(), shop->temp(), goods->shirt, today, QStringLiteral("1000"), QStringLiteral("0"), kSupplier,
                                 QTime(21, 3));
    pay(db(), Side::Supplier, today, QStringLiteral("300"), kSupplier, QTime(21, 12));
    giveBack(db(), shop->temp(), goods->shirt, today, QStringLiteral("100"), QStringLiteral("0"), kSupplier, QTime(21, 30));
    const QString older = receive(db(), shop->temp(), goods->shirt, today, QStringLiteral("500"), QStringLiteral("0"), kSupplier,
                                  QTime(22, 0));
    // The two receipts and the return are in 出库入库总表, each with its moment; the payment is stored
    // in 收付款单.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 出库入库总表 where 录入时间 is not null")), 3);
    // Removing the older receipt's moment should move it to the front of the day.
    exec(db(), QStringLiteral("update 出库入库总表 set 录入时间=null where 单据编号=:n"), {{QStringLiteral("n"), older}});
    // The numbers alone would put the payment (FK) before both receipts (JH).
    h.modal.on(QStringLiteral("TFwanglai_duizhang"), [&](QDialog &w) {
        child<QComboBox>(&w, QStringLiteral("ComboBox1"))->setCurrentText(kSupplier);
        child<QDateEdit>(&w, QStringLiteral("dp1"))->setDate(today.addDays(-1));
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        // Following the moments, the balance runs 0, 500 (the receipt without a moment), 1500,
        // 1200 after paying 300, and 1100 after returning 100.
        EXPECT_EQ(grid(w).mid(0, 5), QStringList({QStringLiteral("期初余额:0"), QStringLiteral("采购入库:500"),
                                                   QStringLiteral("采购入库:1500"), QStringLiteral("付款单:1200"),
                                                   QStringLiteral("采购退货:1100")}));
        auto *g = child<QTableWidget>(&w, QStringLiteral("StringGrid1"));
        // Column 1 holds the document number, which shows which receipt stands where.
        EXPECT_EQ(g->item(1, 1)->text(), older);
        EXPECT_EQ(g->item(2, 1)->text(), late);
    });
    openWindow(QStringLiteral("TFwanglai_duizhang"));
    EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
}

TEST_P(AccountsWindows, ACustomerPayingInFullEndsAtZero)
{
    // The customer starts with a stored 50 owed.
    addPartners(db(), QStringLiteral("0"), QStringLiteral("50"));
    // At the start of the day, so it comes before the payments the window posts now.
    sell(db(), shop->temp(), goods->shirt, today, 2, QStringLiteral("200"), QStringLiteral("150"), kCustomer, QTime(0, 0));   // +250
    h.modal.on(QStringLiteral("TFshoukuan_dan"), [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("收款单"));
        // Receiving 300 brings the customer to 0.
        postThroughWindow(w, kCustomer, QStringLiteral("300"));
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
        ASSERT_EQ(h.msgs.infos.size(), 1);
        EXPECT_TRUE(h.msgs.infos[0].startsWith(QStringLiteral("收款单完毕，单号：SK"))) << h.msgs.infos[0].toStdString();
        // Paying more than is owed is taken, and said to be a prepayment.
        postThroughWindow(w, kCustomer, QStringLiteral("20"));
        ASSERT_EQ(h.msgs.infos.size(), 2);
        // The extra 20 leaves the customer at −20, reported as paid in advance.
        EXPECT_TRUE(h.msgs.infos[1].contains(QStringLiteral("客户已预付 20"))) << h.msgs.infos[1].toStdString();
    });
    openWindow(QStringLiteral("TFshoukuan_dan"));
    // Stored as −20, matching the message.
    EXPECT_EQ(stored(db(), Side::Customer), Money::fromInt(-20));

    h.modal.on(QStringLiteral("TFwanglai_duizhang"), [&](QDialog &w) {
        // rb2 switches the partner list to customers, so the supplier is no longer offered.
        child<QRadioButton>(&w, QStringLiteral("rb2"))->setChecked(true);
        auto *who = child<QComboBox>(&w, QStringLiteral("ComboBox1"));
        EXPECT_EQ(who->findText(kSupplier), -1);
        who->setCurrentText(kCustomer);
        // Enter in the partner's name shows the statement.
        QTest::keyClick(who->lineEdit(), Qt::Key_Return);
        // Opening 50, the wholesale to 300, the receipts to 0 and −20. The documents' −20 equals
        // the stored −20, so the difference is 0.
        EXPECT_EQ(grid(w), QStringList({QStringLiteral("期初余额:50"), QStringLiteral("批发:300"), QStringLiteral("收款单:0"),
                                        QStringLiteral("收款单:-20"), QStringLiteral("期末余额:-20"),
                                        QStringLiteral("单据结算应收:-20"), QStringLiteral("账上应收余额:-20"),
                                        QStringLiteral("差额:0")}));
        EXPECT_TRUE(child<QLabel>(&w, QStringLiteral("Label1"))->text().startsWith(QStringLiteral("账目相符")));
        // A drift behind the documents' back shows at once.
        exec(db(), QStringLiteral("update 批发客户资料 set 我方应收金额=5"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
        EXPECT_TRUE(child<QLabel>(&w, QStringLiteral("Label1"))->text().startsWith(QStringLiteral("对账不符")));
        // The stored 5 against the documents' −20 gives a difference of 25.
        EXPECT_EQ(grid(w).last(), QStringLiteral("差额:25"));
    });
    openWindow(QStringLiteral("TFwanglai_duizhang"));
}

// A money document window lists the last month's documents of its kind as it
// opens; Enter in a date field lists another period, a reversed one is refused;
// closing asks only while an amount is typed.
TEST_P(AccountsWindows, TheDocumentListShowsTheLastMonthAndClosingAsksOnlyForATypedAmount)
{
    addPartners(db(), QStringLiteral("1000"), QStringLiteral("500"));
    // Of these, the −20 day supplier payment and the −3 day receipt fall within the last month.
    // The −40 and −45 day ones fall within two months.
    pay(db(), Side::Supplier, today.addDays(-20), QStringLiteral("100"));
    pay(db(), Side::Supplier, today.addDays(-40), QStringLiteral("50"));
    pay(db(), Side::Customer, today.addDays(-3), QStringLiteral("70"));
    pay(db(), Side::Customer, today.addDays(-45), QStringLiteral("30"));
    struct Case {
        const char *window;
        QString lastMonth, twoMonths;   // DBGridEh1Footer
    };
    // The footer totals each window should show: one month then two (100 then 150 paid, 70 then
    // 100 received).
    const std::vector<Case> cases = {
        {"TFfukuan_dan", QStringLiteral("金额合计：100"), QStringLiteral("金额合计：150")},
        {"TFshoukuan_dan", QStringLiteral("金额合计：70"), QStringLiteral("金额合计：100")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        // Cleared per window, so the refusal message is checked exactly.
        h.msgs.clear();
        h.modal.on(QString::fromLatin1(c.window), [&](QDialog &w) {
            auto *footer = child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"));
            auto *from = child<QDateEdit>(&w, QStringLiteral("dp2"));
            auto *to = child<QDateEdit>(&w, QStringLiteral("dp3"));
            ASSERT_TRUE(footer && from && to);
            EXPECT_EQ(footer->text(), c.lastMonth);
            auto &list = static_cast<MoneyDocumentWindow &>(w).documentList();
            list.fetchAll();
            // One document of the window's kind falls within the last month.
            EXPECT_EQ(list.rowCount(), 1);

            // From two months back, Enter in the end date lists the period again.
            from->setDate(today.addMonths(-2));
            ASSERT_TRUE(focusOn(to));
            QTest::keyClick(to, Qt::Key_Return);
            EXPECT_EQ(footer->text(), c.twoMonths);
            // A start after the end is refused with a message, and the listed period and footer
            // stay as they were.
            from->setDate(today.addDays(1));
            QTest::keyClick(to, Qt::Key_Return);
            EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("开始日期不能晚于结束日期")});
            EXPECT_EQ(footer->text(), c.twoMonths);
            EXPECT_TRUE(w.isVisible());

            // An amount typed: closing asks, and "no" keeps the window.
            child<QLineEdit>(&w, QStringLiteral("Edit1"))->setText(QStringLiteral("10"));
            // The queued answer declines the question that closing asks.
            h.msgs.answers = {false};
            QTest::keyClick(&w, Qt::Key_Escape);
            EXPECT_EQ(h.msgs.questions.size(), 1);
            EXPECT_TRUE(w.isVisible());
            // With Edit1 empty, Escape closes without a second question.
            child<QLineEdit>(&w, QStringLiteral("Edit1"))->clear();
            QTest::keyClick(&w, Qt::Key_Escape);
            EXPECT_EQ(h.msgs.questions.size(), 1);
            EXPECT_FALSE(w.isVisible());
        });
        openWindow(QString::fromLatin1(c.window));
        // The callback ran, so every check inside it happened.
        EXPECT_TRUE(h.modal.opened.contains(QString::fromLatin1(c.window)));
    }
    // Only the four seeded documents exist; the amounts typed in the windows were never posted.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单")), 4);
}

// The partner lists: a new partner's typed balance is its opening balance; a
// rename reaches the payments and wholesales; a partner its payments name stays.
TEST_P(AccountsWindows, PartnerListsKeepOpeningBalancesRenamesAndUsedPartners)
{
    h.modal.on(QStringLiteral("TFgonghuoshang_list"), [&](QDialog &w) {
        // Registered inside the list's callback, so it answers the add dialog that Button1 opens.
        h.modal.on(QStringLiteral("TFgonghuoshang_add"), [](QDialog &d) {
            child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("远山制衣"));
            child<QLineEdit>(&d, QStringLiteral("DBEdit5"))->setText(QStringLiteral("1500"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
    });
    openWindow(QStringLiteral("TFgonghuoshang_list"));
    // The balance typed as DBEdit5 was stored as the supplier's opening.
    EXPECT_EQ(money(db(), QStringLiteral("select 期初应付 from 供货商 where 供货商名称='远山制衣'")), Money::fromInt(1500));
    pay(db(), Side::Supplier, today, QStringLiteral("100"), QStringLiteral("远山制衣"));
    // A payment after the opening still leaves the statement agreeing.
    EXPECT_TRUE(accounts::statement(db(), Side::Supplier, QStringLiteral("远山制衣"), today, today).agrees());

    addCustomer(db(), kCustomer, QStringLiteral("0"));
    sell(db(), shop->temp(), goods->shirt, today, 1, QStringLiteral("90"), QStringLiteral("0"));
    pay(db(), Side::Customer, today, QStringLiteral("40"));
    h.msgs.clear();
    h.modal.on(QStringLiteral("TFpifa_kehu_list"), [&](QDialog &w) {
        // The grid's model is the RecordList; all rows are loaded so the customer's row can be
        // found by name.
        auto *list = qobject_cast<RecordList *>(child<QTableView>(&w, QStringLiteral("DBGridEh1"))->model());
        ASSERT_NE(list, nullptr);
        list->fetchAll();
        int row = -1;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->value(i, QStringLiteral("客户名称")).toString() == kCustomer) row = i;
        ASSERT_GE(row, 0);
        // Button2 edits the current row, so the customer must be selected first.
        list->setCurrentRow(row);
        h.modal.on(QStringLiteral("TFpifa_kehu_add"), [](QDialog &d) {
            child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("东门批发总部"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        // Named in a receipt of money: not deleted.
        h.msgs.answers = {true};
        click(&w, QStringLiteral("Button3"));
    });
    openWindow(QStringLiteral("TFpifa_kehu_list"));
    // The rename stuck and the delete did not remove the customer.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 批发客户资料 where 客户名称='东门批发总部'")), 1);
    EXPECT_TRUE(h.msgs.errors.join(u'\n').contains(QStringLiteral("已用在收款单中"))) << h.msgs.errors.join(u'\n').toStdString();
    // The rename reached the receipt of money and the wholesale that name the customer.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单 where 往来单位='东门批发总部'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 销售总表 where 客户名称='东门批发总部'")), 1);
    const accounts::Statement s = accounts::statement(db(), Side::Customer, QStringLiteral("东门批发总部"), today, today);
    // Each line reads type:change:balance; the wholesale of 90 less the receipt of 40 ends at 50.
    EXPECT_EQ(lines(s), QStringList({QStringLiteral("期初余额:0:0"), QStringLiteral("批发:90:90"), QStringLiteral("收款单:-40:50")}));
}

// Runs every AccountsWindows test once for each engine that testEngines returns.
INSTANTIATE_TEST_SUITE_P(Engines, AccountsWindows, ::testing::ValuesIn(testEngines()), EngineParamName());
