// The SMS windows driven by their controls: the account window against a stand-in
// gateway, composing and queuing, the outbox list, and the main window's timer.
#include "app/Session.h"
#include "shell/Umain.h"
#include "customers/Spreadsheet.h"
#include "sms/SmsAccount.h"
#include "sms/SmsOutbox.h"
#include "sms/ui/Uduanxin_fasong.h"
#include "sms/ui/Uduanxin_fasong_xiangxi.h"
#include "sms/ui/Uduanxin_zhanghu.h"
#include "sms_test_server.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/FileChooser.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sms;

namespace {

// Stands in for the main window: the account window finds the sending timer by name.
struct MainTimer {
    // Through Qt parenting, top owns the timer: it is deleted with top and can be found as a named
    // child of it.
    QWidget top;
    QTimer *timer;
    MainTimer() : timer(new QTimer(&top)) { timer->setObjectName(QStringLiteral("Timer_duanxin")); }
};

// Registers itself as the process-wide file chooser while it lives and clears the registration in
// its destructor, so it must outlive the clicks that open dialogs. Each save dialog is answered
// with path and each open dialog with an empty string.
class SaveTo : public FileChooser {
public:
    QString path;
    SaveTo() { setFileChooser(this); }
    ~SaveTo() override { setFileChooser(nullptr); }
    QString openFile(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return path; }
};

// Prepares, binds the named parameters and runs one statement. The result is dropped and no error
// is checked here.
void exec(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
}

// Adds one row to 零售会员. Region and address default to null strings when not given.
void addMember(Database &db, const QString &code, const QString &name, const QString &phone,
               const QString &region = QString(), const QString &address = QString())
{
    exec(db, QStringLiteral("insert into 零售会员 (手工编码,客户姓名,联系电话,客户地区,联系地址) values (:c,:n,:p,:r,:a)"),
         {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}, {QStringLiteral("p"), phone},
          {QStringLiteral("r"), region}, {QStringLiteral("a"), address}});
}

// Returns one column of every outbox row in zdid order, so tests can compare the rows by position.
QStringList outboxColumn(Database &db, const QString &column)
{
    QStringList out;
    Query q(db);
    q.exec(QStringLiteral("select * from fasongneirong order by zdid"));
    while (q.next()) out << q.text(column);
    return out;
}

} // namespace

// Members are built in declaration order before SetUp, so the named timer already exists when the
// window is fetched and shown.
class SmsAccountWindow : public ::testing::Test {
protected:
    TestShop shop;
    Harness h;
    GatewayStandIn gw;
    MainTimer main;
    TFduanxin_zhanghu *w = nullptr;
    void SetUp() override
    {
        w = windowAs<TFduanxin_zhanghu>(QStringLiteral("TFduanxin_zhanghu"));
        ASSERT_NE(w, nullptr);
        w->show();
    }
    // The window is only hidden here. The test never deletes it.
    void TearDown() override { w->hide(); }
    // A gateway request is answered asynchronously, so after the click this waits up to 10 seconds
    // for waiting() to turn false. A failing ASSERT inside this helper returns from press only,
    // not from the test.
    void press(const char *button)
    {
        ASSERT_TRUE(click(w, QString::fromLatin1(button)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->waiting(); }, 10000));
    }
};

TEST_F(SmsAccountWindow, APositiveBalanceStoresTheAccountAndSwitchesTheTimerOn)
{
    EXPECT_TRUE(w->rb2->isChecked());   // no account yet: 106类型
    // Any request gets a page reading 25, which is a positive balance.
    gw.answer = [](const QByteArray &) { return GatewayAnswer::page("25"); };
    w->Edit1->setText(QStringLiteral("门店#1"));
    w->Edit2->setText(QStringLiteral("a&b+c"));
    w->rb1->setChecked(true);
    w->Edit3->setText(gw.base());
    press("Button1");
    ASSERT_EQ(gw.requests.size(), 1);
    // rb1 picks this path and its parameter names. The exact line pins the percent-encoding of the
    // non-ASCII user name and the escaping of &, # and + in the password, which would otherwise
    // split or change the query.
    EXPECT_EQ(gw.requests[0].toStdString(),
              "GET /0576_GetAccount.asp?USERNAME=%C3%C5%B5%EA%231&PASSWORD=a%26b%2Bc HTTP/1.1");
    // h.msgs.all records each message as kind:text in the order it was shown.
    EXPECT_EQ(h.msgs.all, (QStringList{QStringLiteral("info:剩余条数：25条"), QStringLiteral("info:短信帐户设置完毕！！")}));
    EXPECT_TRUE(main.timer->isActive());
    const SmsAccount a = loadAccount(shop.db());
    EXPECT_EQ(a.user, QStringLiteral("门店#1"));
    EXPECT_EQ(a.password, QStringLiteral("a&b+c"));
    EXPECT_EQ(a.gatewayName, gateway0739Name());
    EXPECT_EQ(a.base0739, gw.base());
    EXPECT_EQ(session().SmsGateway, gateway0739Name());

    // Shown again: the stored account, its gateway chosen.
    w->hide();
    // The field is cleared before showing, so the expected text can only come from the stored
    // account.
    w->Edit1->clear();
    w->show();
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("门店#1"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("a&b+c"));
    EXPECT_TRUE(w->rb1->isChecked());

    // 删除帐户 empties the table and the fields and stops the timer.
    press("Button2");
    // The account row is gone after 删除帐户, not merely blanked.
    EXPECT_FALSE(loadAccount(shop.db()).stored);
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_TRUE(w->Edit2->text().isEmpty());
    EXPECT_FALSE(main.timer->isActive());
}

TEST_F(SmsAccountWindow, NoBalanceWrongAccountUnreachableGatewayAndNoAddress)
{
    w->Edit1->setText(QStringLiteral("shop"));
    w->Edit2->setText(QStringLiteral("pw"));
    w->rb2->setChecked(true);
    w->Edit4->setText(gw.base());
    // Each case is a gateway answer and the exact messages it must produce.
    struct Case {
        GatewayAnswer answer;
        QStringList said;
    };
    // Zero, a negative balance and a page that is not a number are all treated as a wrong account.
    // Only the numeric answers also report the balance.
    const Case cases[] = {
        {GatewayAnswer::page("0"), {QStringLiteral("info:剩余条数：0条"), QStringLiteral("error:短信帐户和密码错误！！")}},
        {GatewayAnswer::text("-1"), {QStringLiteral("info:剩余条数：-1条"), QStringLiteral("error:短信帐户和密码错误！！")}},
        {GatewayAnswer::page("<h1>Error 500</h1>"), {QStringLiteral("error:短信帐户和密码错误！！")}},
    };
    for (const Case &c : cases) {
        h.msgs.clear();
        // The lambda captures c by reference. It is replaced before each press, so it never
        // outlives its loop iteration.
        gw.answer = [&](const QByteArray &) { return c.answer; };
        press("Button3");
        EXPECT_EQ(h.msgs.all, c.said);
    }
    // rb2 selects the gateway whose address is in Edit4, with its own path and CP_ID/CP_PASSWORD
    // parameters.
    EXPECT_EQ(gw.requests.last().toStdString(), "GET /daredo/pushsms/mingxun_score.jsp?CP_ID=shop&CP_PASSWORD=pw HTTP/1.1");
    EXPECT_FALSE(loadAccount(shop.db()).stored);
    EXPECT_FALSE(main.timer->isActive());

    // Nothing listens: said so, not taken for a wrong password.
    h.msgs.clear();
    // refusedPort gives a port nothing listens on. The error must name the connection failure
    // instead of claiming the password is wrong.
    w->Edit4->setText(QStringLiteral("http://127.0.0.1:%1").arg(refusedPort()));
    press("Button1");
    ASSERT_EQ(h.msgs.errors.size(), 1);
    EXPECT_TRUE(h.msgs.errors[0].startsWith(QStringLiteral("无法连接短信网关"))) << h.msgs.errors[0].toStdString();

    // No address for the chosen gateway: no request at all.
    h.msgs.clear();
    // Holds the request count so the test can show that the refused attempt sends nothing.
    const qsizetype before = gw.requests.size();
    w->Edit4->clear();
    w->Edit3->setText(gw.base());   // gateway 1's address does not serve gateway 2
    press("Button1");
    EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("请填写所选类型的网关地址（短信服务商提供）！")});
    EXPECT_EQ(gw.requests.size(), before);
    EXPECT_FALSE(loadAccount(shop.db()).stored);
}

// Four members, each probing one case: a name with a quote and a percent sign, a phone field
// holding a landline and a mobile, a seven-digit number, and a mobile shared by two members.
class SmsComposeWindow : public ::testing::Test {
protected:
    TestShop shop;
    Harness h;
    TFduanxin_fasong *w = nullptr;
    void SetUp() override
    {
        Database &db = shop.db();
        addMember(db, QStringLiteral("V001"), QStringLiteral("张三"), QStringLiteral("13800000001"), QStringLiteral("城东"));
        addMember(db, QStringLiteral("V002"), QStringLiteral("O'Brien 100%"), QStringLiteral("0739-5551234,13800000002"),
                  QStringLiteral("城西"), QStringLiteral("解放路1号"));
        addMember(db, QStringLiteral("V003"), QStringLiteral("李四"), QStringLiteral("1380000"), QStringLiteral("城东"));
        addMember(db, QStringLiteral("V004"), QStringLiteral("王五 1000"), QStringLiteral("13800000001"), QStringLiteral("城西"));
        w = windowAs<TFduanxin_fasong>(QStringLiteral("TFduanxin_fasong"));
        ASSERT_NE(w, nullptr);
        w->show();
    }
    void TearDown() override { w->hide(); }
    // Reads 客户姓名 from each row of ADOQuery1 in the grid's row order.
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < w->ADOQuery1->rowCount(); ++r) out << w->ADOQuery1->value(r, QStringLiteral("客户姓名")).toString();
        return out;
    }
};

TEST_F(SmsComposeWindow, SearchesBindWhatIsTyped)
{
    EXPECT_EQ(names().size(), 4);
    struct Case {
        const char *field, *text;
        QStringList found;
    };
    // The search field is picked by the combo box text. The injection-shaped text finds nothing
    // because the typed text is bound as a value rather than spliced into the SQL.
    const Case cases[] = {
        {"客户姓名", "O'Brien", {QStringLiteral("O'Brien 100%")}},
        {"客户姓名", "100%", {QStringLiteral("O'Brien 100%")}},     // "%" typed is a percent sign, not a wildcard
        {"客户姓名", "' or '1'='1", {}},
        {"手工编号", "V003", {QStringLiteral("李四")}},
        {"区域", "城西", {QStringLiteral("O'Brien 100%"), QStringLiteral("王五 1000")}},
        {"联系地址", "解放", {QStringLiteral("O'Brien 100%")}},
    };
    for (const Case &c : cases) {
        w->ComboBox1->setCurrentText(QString::fromUtf8(c.field));
        w->Edit1->setText(QString::fromUtf8(c.text));
        // The search runs on returnPressed, which is emitted directly here.
        Q_EMIT w->Edit1->returnPressed();
        EXPECT_EQ(names(), c.found) << c.field << " " << c.text;
        // No error after quotes or % shows the typed text never breaks the statement.
        EXPECT_TRUE(h.msgs.errors.isEmpty());
    }
}

TEST_F(SmsComposeWindow, PickingQueuingAndExporting)
{
    // >> lists each member's mobile number once.
    ASSERT_TRUE(click(w, QStringLiteral("Button6")));
    // 4 members give 2 lines. V001 and V004 share one mobile, V002's mobile is taken out of its
    // mixed field, and V003's seven-digit number is left out.
    EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("13800000001\n13800000002"));
    // > adds the current member's phone as it is, twice if pressed twice.
    w->Memo1->clear();
    // Row 2 holds V003, whose number Button2 copies without checking it.
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(2, 0));
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("1380000\n1380000"));

    // Export of the numbers to a spreadsheet.
    QTemporaryDir dir;
    // Must be set up before Button7, whose save dialog receives chooser.path.
    SaveTo chooser;
    chooser.path = dir.filePath(QStringLiteral("numbers.xlsx"));
    ASSERT_TRUE(click(w, QStringLiteral("Button7")));
    // Memo1 held the same number twice, and both lines are counted and exported.
    EXPECT_EQ(h.msgs.infos.last(), QStringLiteral("导出完毕，共导出2个手机号到“numbers.xlsx”"));
    const SheetData sheet = readSpreadsheet(chooser.path);
    ASSERT_EQ(sheet.rowCount(), 2);
    // Both rows hold 1380000, so the duplicate is not removed on export.
    EXPECT_EQ(sheet.cell(2, 1), QStringLiteral("1380000"));

    // Queued now: one row per number, blank lines left out.
    w->Memo1->setPlainText(QStringLiteral("13800000001\n\n  \n13800000002\n"));
    w->Memo2->setPlainText(QStringLiteral("周末8折"));
    h.msgs.clear();
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    EXPECT_EQ(h.msgs.all, QStringList{QStringLiteral("info:录入完毕！！")});
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(w->Memo2->toPlainText().isEmpty());
    EXPECT_EQ(outboxColumn(shop.db(), QStringLiteral("shouji")),
              (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000002")}));
    // With no moment chosen, the send time of both rows reads empty.
    EXPECT_EQ(outboxColumn(shop.db(), QStringLiteral("fssj")), (QStringList{QString(), QString()}));

    // A moment that is not one, and an empty message, are refused before anything is queued.
    w->Memo1->setPlainText(QStringLiteral("13800000003"));
    w->Memo2->setPlainText(QStringLiteral("定时"));
    // Choosing RadioButton2 reveals Edit2 for the scheduled moment.
    w->RadioButton2->setChecked(true);
    EXPECT_FALSE(w->Edit2->isHidden());
    // Text that does not parse as a moment gives one error and queues nothing.
    w->Edit2->setText(QStringLiteral("下周一"));
    h.msgs.clear();
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    EXPECT_EQ(h.msgs.errors.size(), 1);
    w->Edit2->setText(QStringLiteral("2026-12-24 9:00"));
    w->Memo2->setPlainText(QStringLiteral("  "));
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    EXPECT_EQ(h.msgs.errors.last(), QStringLiteral("短信内容不能为空！"));
    // Still 2 rows: neither refused attempt wrote anything.
    EXPECT_EQ(outboxColumn(shop.db(), QStringLiteral("shouji")).size(), 2);

    w->Memo2->setPlainText(QStringLiteral("定时"));
    h.msgs.clear();
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    EXPECT_EQ(h.msgs.all, QStringList{QStringLiteral("info:录入完毕！！")});
    Query q(shop.db());
    q.exec(QStringLiteral("select fssj from fasongneirong where shouji='13800000003'"));
    ASSERT_TRUE(q.next());
    // The typed moment, with its one-digit hour, is stored as exactly that time.
    EXPECT_EQ(q.moment(QStringLiteral("fssj")), QDateTime(QDate(2026, 12, 24), QTime(9, 0)));
}

TEST(SmsOutboxWindow, DeletesOneRowOrAll)
{
    TestShop shop;
    Harness h;
    queueMessages(shop.db(), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, QStringLiteral("x"));
    // Marks message 1 as failed. Its text must show in the 发送完毕 column.
    recordResult(shop.db(), 1, QStringLiteral("余额不足"), false, QDateTime::currentDateTime());
    auto *w = windowAs<TFduanxin_fasong_xiangxi>(QStringLiteral("TFduanxin_fasong_xiangxi"));
    ASSERT_NE(w, nullptr);
    w->show();
    QAbstractItemModel *m = w->DBGridEh1->model();
    ASSERT_EQ(m->rowCount(), 3);
    // The columns as the grid shows them, in its order.
    QStringList titles;
    QHeaderView *header = w->DBGridEh1->horizontalHeader();
    int ztColumn = -1;
    // Walks visual positions, maps each to its logical column and skips hidden ones, so titles
    // follow what the user sees on screen. ztColumn keeps the logical index for reading data.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c)) continue;
        titles << m->headerData(c, Qt::Horizontal).toString();
        if (titles.last() == QStringLiteral("发送完毕")) ztColumn = c;
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("编号"), QStringLiteral("手机"), QStringLiteral("接收人姓名"),
                                   QStringLiteral("发送内容"), QStringLiteral("发送完毕"), QStringLiteral("发送时间")}));
    EXPECT_EQ(m->index(0, ztColumn).data().toString(), QStringLiteral("余额不足"));

    // Row 1 is the message to 2, so after the deletion 1 and 3 remain.
    w->DBGridEh1->setCurrentIndex(m->index(1, 0));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    EXPECT_EQ(h.msgs.infos.last(), QStringLiteral("删除完毕！！"));
    EXPECT_EQ(outboxColumn(shop.db(), QStringLiteral("shouji")), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    EXPECT_EQ(h.msgs.infos.last(), QStringLiteral("清空完毕！！"));
    EXPECT_TRUE(outboxColumn(shop.db(), QStringLiteral("shouji")).isEmpty());
    // The grid's model is refreshed after clearing, not only the table.
    EXPECT_EQ(m->rowCount(), 0);
    // On an empty outbox both buttons refuse with the same message. mid takes the last two infos.
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    EXPECT_EQ(h.msgs.infos.mid(h.msgs.infos.size() - 2),
              (QStringList{QStringLiteral("没有符合条件的数据，无法删除！！"), QStringLiteral("没有符合条件的数据，无法删除！！")}));
    w->hide();
}

TEST(SmsMainWindowTimer, EachTickSendsOneMessageWithoutWaitingAndStopsWithoutAnAccount)
{
    TestShop shop;
    Harness h;
    GatewayStandIn gw;
    SmsAccount a;
    a.user = QStringLiteral("shop");
    a.password = QStringLiteral("pw");
    a.base0739 = gw.base();
    storeAccount(shop.db(), a);
    queueMessages(shop.db(), {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("x"));
    // Gateway answers depend on the MOBILE parameter. 7 for mobile 1 is recorded as 发送成功 and -1 as
    // 余额不足.
    gw.answer = [](const QByteArray &line) {
        return GatewayStandIn::param(line, "MOBILE") == "1" ? GatewayAnswer::text("7") : GatewayAnswer::text("-1");
    };

    session().CurrentUser = QStringLiteral("admin");
    TFmain main;
    main.show();
    auto *timer = main.findChild<QTimer *>(QStringLiteral("Timer_duanxin"));
    // A stored account with an address starts the timer as soon as the main window is shown.
    ASSERT_TRUE(timer->isActive());
    for (int tick = 1; tick <= 2; ++tick) {
        // Ticks are called directly. A tick returns before the reply arrives, so the test waits
        // until that tick's row (tick-1 in zdid order) leaves sendingState.
        main.Timer_duanxinTimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outboxColumn(shop.db(), QStringLiteral("zt"))[tick - 1] != sendingState(); }, 10000));
    }
    EXPECT_EQ(outboxColumn(shop.db(), QStringLiteral("zt")), (QStringList{QStringLiteral("发送成功"), QStringLiteral("余额不足")}));
    // One request per tick: each tick takes exactly one queued message.
    EXPECT_EQ(gw.requests.size(), 2);
    EXPECT_TRUE(h.msgs.all.isEmpty());   // the timer never speaks in the middle of a sale

    deleteAccount(shop.db());
    // A tick that finds no account stops the timer.
    main.Timer_duanxinTimer();
    EXPECT_FALSE(timer->isActive());
    h.msgs.defaultAnswer = true;
}

// An account without its gateway's address (stored before the addresses were
// kept): the account window and the main window's status say that sending
// waits, the queued message keeps waiting, and once the address is there it goes.
TEST(SmsMainWindowTimer, AnAccountWithoutAddressSaysSoAndItsMessagesWait)
{
    TestShop shop;
    Harness h;
    GatewayStandIn gw;
    SmsAccount a;
    a.user = QStringLiteral("shop");
    a.password = QStringLiteral("pw");
    a.gatewayName = gateway0739Name();
    storeAccount(shop.db(), a);
    queueMessages(shop.db(), {QStringLiteral("1")}, QStringLiteral("x"));

    session().CurrentUser = QStringLiteral("admin");
    TFmain main;
    main.show();
    auto *state = child<QLabel>(&main, QStringLiteral("sb1Panel4"));
    // Three ticks with no address neither send, stop the timer nor show a message. They only set
    // the status label.
    for (int tick = 0; tick < 3; ++tick) main.Timer_duanxinTimer();
    EXPECT_EQ(state->text(), QStringLiteral("短信网关地址未设置，短信暂停发送"));
    EXPECT_TRUE(main.findChild<QTimer *>(QStringLiteral("Timer_duanxin"))->isActive());
    // The row's zt stays empty: it is never put into sendingState.
    EXPECT_EQ(outboxColumn(shop.db(), QStringLiteral("zt")), QStringList{QString()});
    EXPECT_TRUE(gw.requests.isEmpty());
    EXPECT_TRUE(h.msgs.all.isEmpty());

    auto *w = windowAs<TFduanxin_zhanghu>(QStringLiteral("TFduanxin_zhanghu"));
    ASSERT_NE(w, nullptr);
    w->show();
    // The account window reads the same condition and shows the same text in Label6.
    EXPECT_EQ(child<QLabel>(w, QStringLiteral("Label6"))->text(), QStringLiteral("短信网关地址未设置，短信暂停发送"));
    w->hide();

    // Storing the address again is enough. The reopened window clears Label6, and the next tick
    // clears the status and sends the waiting message.
    a.base0739 = gw.base();
    storeAccount(shop.db(), a);
    w->show();
    EXPECT_TRUE(child<QLabel>(w, QStringLiteral("Label6"))->text().isEmpty());
    w->hide();
    main.Timer_duanxinTimer();
    EXPECT_TRUE(state->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outboxColumn(shop.db(), QStringLiteral("zt"))[0] != sendingState(); }, 10000));
    EXPECT_EQ(gw.requests.size(), 1);
    h.msgs.defaultAnswer = true;
}
