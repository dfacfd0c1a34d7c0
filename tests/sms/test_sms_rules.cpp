// The SMS rules against a stand-in gateway on 127.0.0.1: the exact requests, how
// every reply lands in the outbox, claiming, the due rule, and the account.
#include "app/Session.h"
#include "app/schema/Schema.h"
#include "customers/Spreadsheet.h"
#include "sms/Recipients.h"
#include "sms/SmsAccount.h"
#include "sms/SmsGateway.h"
#include "sms/SmsOutbox.h"
#include "documents/Posting.h"
#include "sms_test_server.h"
#include "support/TestShop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <set>

using namespace sms;

namespace {

// One outbox row as these tests read it: the phone, the status text zt, the finished flag and the
// send moment.
struct Row {
    QString shouji, zt;
    bool fasongwanbi = false;
    QDateTime fssj;
};

std::vector<Row> outbox(Database &db)
{
    std::vector<Row> rows;
    Query q(db);
    // Ordering by zdid returns the rows in the order the tests queued them, which the index-based
    // checks rely on.
    q.exec(QStringLiteral("select * from fasongneirong order by zdid"));
    while (q.next())
        rows.push_back({q.text(QStringLiteral("shouji")), q.text(QStringLiteral("zt")),
                        q.boolean(QStringLiteral("fasongwanbi")), q.moment(QStringLiteral("fssj"))});
    return rows;
}

// Stores one account and puts base only into the chosen gateway's address field. The other
// gateway's address stays empty, which WithoutAnAccountOrAnAddressNothingIsSent relies on.
void storeTestAccount(Database &db, const QString &base, Gateway g = Gateway::G0739,
                      const QString &user = QStringLiteral("shop1"), const QString &password = QStringLiteral("pw"))
{
    SmsAccount a;
    a.user = user;
    a.password = password;
    a.gatewayName = nameOf(g);
    (g == Gateway::G106 ? a.base106 : a.base0739) = base;
    storeAccount(db, a);
}

// Ticks until nothing is due, waiting for each request's outcome; returns how
// many messages were started.
int sendAll(SmsSender &s, const QDateTime &now = QDateTime::currentDateTime(), int limit = 100)
{
    int started = 0;
    // limit bounds the loop, so a sender that keeps starting messages cannot spin forever.
    for (int i = 0; i < limit; ++i) {
        const SmsSender::Tick t = s.tick(now);
        // Any other tick result, such as NothingDue, Busy or NoAccount, stops the counting.
        if (t != SmsSender::Tick::Started) break;
        ++started;
        // Each send is waited out because a tick made while the sender is busy returns Busy, not
        // Started.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !s.busy(); }, 10000));
    }
    return started;
}

} // namespace

// ---- Requests and replies (no database) ----

TEST(SmsRequests, ValuesArePercentEncodedAsGbkAndTheServerReceivesExactlyThisLine)
{
    struct Case {
        QUrl url;
        QByteArray line;
    };
    GatewayStandIn gw;
    const QString b = gw.base();
    const Case cases[] = {
        {balanceUrl(Gateway::G0739, b, QStringLiteral("a&b"), QStringLiteral("p#1+2")),
         "GET /0576_GetAccount.asp?USERNAME=a%26b&PASSWORD=p%231%2B2 HTTP/1.1"},
        {balanceUrl(Gateway::G106, b + u'/', QStringLiteral("cp01"), QStringLiteral("密")),
         "GET /daredo/pushsms/mingxun_score.jsp?CP_ID=cp01&CP_PASSWORD=%C3%DC HTTP/1.1"},
        {sendUrl(Gateway::G0739, b, QStringLiteral("shop"), QStringLiteral("x y"), QStringLiteral("13800000000"),
                 QStringLiteral("你好 A&B=1%")),
         "GET /0576_IO.asp?USERNAME=shop&password=x%20y&MOBILE=13800000000&CONTENT=%C4%E3%BA%C3%20A%26B%3D1%25 HTTP/1.1"},
        {sendUrl(Gateway::G106, b, QStringLiteral("cp"), QStringLiteral("pw"), QStringLiteral("13900000000"),
                 QStringLiteral("你好#")),
         "GET /daredo/pushsms/mingxun_mt_rpt.jsp?CP_ID=cp&CP_PASSWORD=pw&PHONE=13900000000&DELIVEROID=0&MSG=%C4%E3%BA%C3%23"
         "&SPNUMBER=100301&SVCTYPE=TEST&LINKID=TEST&AUTHCODE=QXWZ HTTP/1.1"},
    };
    GatewayClient client;
    for (const Case &c : cases) {
        bool done = false;
        // Answered means the client got an HTTP reply, whatever its body says.
        client.get(c.url, [&](const GatewayReply &r) {
            EXPECT_EQ(r.status, GatewayReply::Status::Answered);
            done = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        ASSERT_FALSE(gw.requests.isEmpty());
        EXPECT_EQ(gw.requests.last().toStdString(), c.line.toStdString());
    }
    // There is exactly one request per URL, so the client made no repeats.
    EXPECT_EQ(gw.requests.size(), 4);
}

TEST(SmsRequests, NoBaseAddressNoRequest)
{
    EXPECT_TRUE(sendUrl(Gateway::G0739, QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("1"),
                        QStringLiteral("x")).isEmpty());
    // A base made only of spaces counts as no address, just like an empty one.
    EXPECT_TRUE(balanceUrl(Gateway::G106, QStringLiteral("  "), QStringLiteral("a"), QStringLiteral("b")).isEmpty());
}

TEST(SmsReplies, TheTextOfAReplyIsTheBodyTextOrTheWholeReplyTrimmed)
{
    struct Case {
        QByteArray body, type;
        QString text;
    };
    // HTML is reduced to its body text with entities decoded, and plain text is trimmed. Bytes
    // declared as gb2312, or undeclared and not valid UTF-8, are decoded as GBK; undeclared valid
    // UTF-8 is read as UTF-8.
    const Case cases[] = {
        {"<HTML><HEAD></HEAD><BODY>\r\n15\r\n</BODY></HTML>", "text/html", QStringLiteral("15")},
        {"  -999 \r\n", "text/plain", QStringLiteral("-999")},
        {"<html><body><p>OK</p> &amp; <b>42</b></body></html>", "text/html", QStringLiteral("OK & 42")},
        {"\xd3\xe0\xb6\xee", "text/plain; charset=gb2312", QStringLiteral("余额")},
        {"\xd3\xe0\xb6\xee", "", QStringLiteral("余额")},          // not UTF-8: read as GBK
        {"\xe4\xbd\x99\xe9\xa2\x9d", "", QStringLiteral("余额")},  // valid UTF-8
    };
    for (const Case &c : cases) EXPECT_EQ(replyText(c.body, c.type), c.text) << c.body.toStdString();
}

TEST(SmsReplies, SendRepliesOfBothGateways)
{
    struct Case {
        Gateway g;
        QString reply;
        bool understood;
        QString zt;
        bool finished;
    };
    // For G0739, a positive number means sent, and the listed negatives are understood failures
    // that stay unfinished. Anything else is unrecognised but finished, so it is not sent again.
    // For G106, OK anywhere in the reply wins over ERROR, and ERROR alone is a finished failure.
    const Case cases[] = {
        {Gateway::G0739, QStringLiteral("1"), true, QStringLiteral("发送成功"), true},
        {Gateway::G0739, QStringLiteral("2048"), true, QStringLiteral("发送成功"), true},
        {Gateway::G0739, QStringLiteral("-1"), true, QStringLiteral("余额不足"), false},
        {Gateway::G0739, QStringLiteral("-2"), true, QStringLiteral("余额为０"), false},
        {Gateway::G0739, QStringLiteral("-8"), true, QStringLiteral("内容为空"), false},
        {Gateway::G0739, QStringLiteral("-9"), true, QStringLiteral("帐号不正确"), false},
        {Gateway::G0739, QStringLiteral("-999"), true, QStringLiteral("提交失败、帐号有误、参数有误"), false},
        {Gateway::G0739, QStringLiteral("0"), false, QStringLiteral("无法识别的回复：0"), true},
        {Gateway::G0739, QStringLiteral("Server Error"), false, QStringLiteral("无法识别的回复：Server Error"), true},
        {Gateway::G106, QStringLiteral("result=OK"), true, QStringLiteral("发送成功"), true},
        {Gateway::G106, QStringLiteral("ERROR:12"), true, QStringLiteral("发送失败"), true},
        {Gateway::G106, QStringLiteral("ERROR then OK"), true, QStringLiteral("发送成功"), true},
        {Gateway::G106, QStringLiteral("1"), false, QStringLiteral("无法识别的回复：1"), true},
    };
    for (const Case &c : cases) {
        const SendResult r = interpretSendReply(c.g, c.reply);
        EXPECT_EQ(r.understood, c.understood) << c.reply.toStdString();
        EXPECT_EQ(r.zt, c.zt) << c.reply.toStdString();
        EXPECT_EQ(r.finished, c.finished) << c.reply.toStdString();
    }
}

TEST(SmsRecipients, TheMobileNumberOfAPhoneText)
{
    // Each case gives the mobile expected from a phone text, with empty meaning none. A longer
    // trailing run of digits is cut to eleven characters, a ten-character number is rejected, and
    // a landline alone gives nothing.
    const std::pair<const char *, const char *> cases[] = {
        {"13812345678", "13812345678"},
        {"0739-5551234,13812345678", "13812345678"},
        {"0739-5551234,13812345678999", "13812345678"},
        {"13812345678,0739-5551234", "13812345678"},
        {"1381234567", ""},              // 10 characters: not a mobile number
        {"0739-5551234", ""},
        {"0739,1381", ""},
        {"", ""},
    };
    for (const auto &[phone, mobile] : cases)
        EXPECT_EQ(mobileOf(QString::fromUtf8(phone)), QString::fromUtf8(mobile)) << phone;
    // Existing entries are kept, and only new mobiles are appended. So the repeated number and the
    // short 12 add nothing, and the landline part of the combined text is dropped.
    EXPECT_EQ(addMobiles({QStringLiteral("13800000000")},
                         {QStringLiteral("13800000000"), QStringLiteral("010-1,13900000000"), QStringLiteral("12"),
                          QStringLiteral("13900000000")}),
              (QStringList{QStringLiteral("13800000000"), QStringLiteral("13900000000")}));
}

TEST(SmsRecipients, ExportWritesOneNumberPerRowIntoColumnA)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("numbers.xlsx"));
    // The empty entry is skipped and the padded one is trimmed, which leaves two rows.
    exportNumbers(path, {QStringLiteral("13800000000"), QString(), QStringLiteral(" 13900000000 ")});
    const SheetData sheet = readSpreadsheet(path);
    ASSERT_EQ(sheet.rowCount(), 2);
    // cell is 1-based here: row 1, column 1 is the first cell of column A.
    EXPECT_EQ(sheet.cell(1, 1), QStringLiteral("13800000000"));
    EXPECT_EQ(sheet.cell(2, 1), QStringLiteral("13900000000"));
}

TEST(SmsOutboxMoments, TypedMoments)
{
    // Dash and slash dates parse, as do single-digit fields and missing seconds; free text, month
    // 13 and an empty string give an invalid moment.
    EXPECT_EQ(parseTypedMoment(QStringLiteral("2026-12-12 08:30:00")), QDateTime(QDate(2026, 12, 12), QTime(8, 30)));
    EXPECT_EQ(parseTypedMoment(QStringLiteral("2026/12/2 8:05")), QDateTime(QDate(2026, 12, 2), QTime(8, 5)));
    EXPECT_FALSE(parseTypedMoment(QStringLiteral("明天上午")).isValid());
    EXPECT_FALSE(parseTypedMoment(QStringLiteral("2026-13-01 08:00")).isValid());
    EXPECT_FALSE(parseTypedMoment(QString()).isValid());
}

// ---- Against a shop on both engines ----

class SmsRules : public ::testing::TestWithParam<Engine> {};

TEST_P(SmsRules, TheAccountKeepsItsPasswordEncodedAndItsGatewayAddresses)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    EXPECT_FALSE(loadAccount(shop.db()).stored);
    SmsAccount a;
    a.user = QStringLiteral("门店&1");
    a.password = QStringLiteral("p#ss+密码");
    a.gatewayName = gateway106Name();
    a.base0739 = QStringLiteral("http://gw1:8004");
    a.base106 = QStringLiteral("http://gw2");
    storeAccount(shop.db(), a);
    a.user = QStringLiteral("门店2");
    storeAccount(shop.db(), a);     // the first row is edited, never a second one added

    Query q(shop.db());
    // The raw column is read to check that the password is not stored as typed.
    q.exec(QStringLiteral("select count(*) as n, max(密码) as p from 短信帐户"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("n")), 1);
    // The stored value neither contains the typed prefix nor is empty, so it was encoded rather
    // than dropped.
    EXPECT_FALSE(q.text(QStringLiteral("p")).contains(QStringLiteral("p#ss")));
    EXPECT_FALSE(q.text(QStringLiteral("p")).isEmpty());
    q.finish();

    const SmsAccount b = loadAccount(shop.db());
    EXPECT_EQ(b.user, QStringLiteral("门店2"));
    EXPECT_EQ(b.password, QStringLiteral("p#ss+密码"));
    // gateway() follows gatewayName, and base() returns that gateway's own address, so base0739
    // survives untouched alongside it.
    EXPECT_EQ(b.gateway(), Gateway::G106);
    EXPECT_EQ(b.base(), QStringLiteral("http://gw2"));
    EXPECT_EQ(b.base0739, QStringLiteral("http://gw1:8004"));
    // Storing the account also updates the session's gateway name.
    EXPECT_EQ(session().SmsGateway, gateway106Name());
    deleteAccount(shop.db());
    EXPECT_FALSE(loadAccount(shop.db()).stored);
}

TEST_P(SmsRules, AnOlderDatabaseGetsTheAddressColumns)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // The current table is swapped for one without the address columns, as an older database has
    // it.
    db.execute(QStringLiteral("drop table 短信帐户"));
    schema::Table older;
    older.name = QStringLiteral("短信帐户");
    older.columns = {{QStringLiteral("id"), schema::Type::AutoNumber},
                     {QStringLiteral("用户名"), schema::Type::Text},
                     {QStringLiteral("密码"), schema::Type::Text},
                     {QStringLiteral("网关"), schema::Type::Text}};
    db.execute(schema::createTableSql(older, db.engine()));
    SmsAccount a;
    a.user = QStringLiteral("u");
    a.base0739 = QStringLiteral("http://h:8004");
    // storeAccount must add the missing columns before writing, or base0739 could not be read
    // back.
    storeAccount(db, a);
    EXPECT_EQ(loadAccount(db).base0739, QStringLiteral("http://h:8004"));
}

TEST_P(SmsRules, EveryReplyLandsInTheOutboxAsItShould)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GatewayStandIn gw;
    // The reply is chosen by the number the message goes to.
    const QHash<QByteArray, GatewayAnswer> byMobile = {
        {"1001", GatewayAnswer::page("57")},
        {"1002", GatewayAnswer::text("-1")},
        {"1003", GatewayAnswer::text("-2")},
        {"1004", GatewayAnswer::text("-8")},
        {"1005", GatewayAnswer::text("-9")},
        {"1006", GatewayAnswer::page("-999")},
        {"1007", GatewayAnswer::text("<garbage>?")},
        {"1008", GatewayAnswer::hang()},
        {"1009", {GatewayAnswer::Close, {}, {}}},
    };
    // The MOBILE parameter of each request picks its reply; numbers not listed get the text 1.
    gw.answer = [&](const QByteArray &line) {
        return byMobile.value(GatewayStandIn::param(line, "MOBILE"), GatewayAnswer::text("1"));
    };
    storeTestAccount(db, gw.base(), Gateway::G0739, QStringLiteral("shop&1"), QStringLiteral("p+w"));
    QStringList numbers;
    for (int i = 1; i <= 9; ++i) numbers << QStringLiteral("100%1").arg(i);
    ASSERT_EQ(queueMessages(db, numbers, QStringLiteral("会员日 8折")), 9);

    SmsSender sender(db);
    // A short timeout lets the hanging 1008 end quickly and be recorded as a timeout.
    sender.setTimeout(400);
    // This gives a second of slack for the fssj check further down.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_EQ(sendAll(sender), 9);
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NothingDue);   // nothing is sent twice

    // One request per message; the network layer repeats a GET once by itself when
    // the server drops the connection without a byte of answer (1009).
    std::map<QByteArray, int> perMobile;
    for (const QByteArray &line : gw.requests) ++perMobile[GatewayStandIn::param(line, "MOBILE")];
    ASSERT_EQ(perMobile.size(), 9u);
    for (const auto &[mobile, n] : perMobile) EXPECT_EQ(n, mobile == "1009" ? 2 : 1) << mobile.toStdString();
    // The first request shows the account's user and password percent-encoded and the content sent
    // as escaped multi-byte text.
    EXPECT_EQ(gw.requests[0].toStdString(),
              "GET /0576_IO.asp?USERNAME=shop%261&password=p%2Bw&MOBILE=1001&CONTENT=%BB%E1%D4%B1%C8%D5%208%D5%DB HTTP/1.1");
    const auto rows = outbox(db);
    // These are the expected zt and finished flag for 1001 to 1008, in queue order. Understood
    // failures stay unfinished, while an unrecognised reply and a timeout are finished.
    const std::pair<const char *, bool> expected[] = {
        {"发送成功", true}, {"余额不足", false}, {"余额为０", false}, {"内容为空", false}, {"帐号不正确", false},
        {"提交失败、帐号有误、参数有误", false}, {"无法识别的回复：<garbage>?", true}, {"发送超时", true},
    };
    ASSERT_EQ(rows.size(), 9u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[i].zt, QString::fromUtf8(expected[i].first)) << i;
        EXPECT_EQ(rows[i].fasongwanbi, expected[i].second) << i;
        EXPECT_GE(rows[i].fssj, before) << i;
    }
    // An aborted connection records the can't-connect prefix followed by a reason, and the row
    // stays unfinished.
    EXPECT_TRUE(rows[8].zt.startsWith(QStringLiteral("网关无法连接"))) << rows[8].zt.toStdString();
    EXPECT_FALSE(rows[8].fasongwanbi);
}

// GBK is what the gateways take: a text with characters it cannot hold is refused
// before anything is queued, naming them; a row queued by older versions is never
// sent as "?" (and never reported as sent).
TEST_P(SmsRules, TextThatGbkCannotHoldIsRefusedNamingTheCharacters)
{
    QV_REQUIRE_ENGINE(GetParam());
    struct Case { const char *text; QStringList bad; };
    // Full-width punctuation and ASCII are accepted. The emoji and the Hangul characters are each
    // reported once, in order of first appearance, even when repeated.
    const Case cases[] = {
        {"会员日 8折！￥99 ~^_^~", {}},
        {"周年庆😀，满减🎉😀", {QStringLiteral("😀"), QStringLiteral("🎉")}},
        {"韩国品牌 한국 上新", {QStringLiteral("한"), QStringLiteral("국")}},
        {"?", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(charactersGbkCannotHold(QString::fromUtf8(c.text)), c.bad) << c.text;
        // unsendableCharactersText is empty exactly when no character is bad.
        EXPECT_EQ(unsendableCharactersText(QString::fromUtf8(c.text)).isEmpty(), c.bad.isEmpty()) << c.text;
    }

    TestShop shop(GetParam());
    Database &db = shop.db();
    // queueMessages must throw InputError here; reaching the next line means the text was queued.
    try {
        queueMessages(db, {QStringLiteral("1001"), QStringLiteral("1002")}, QStringLiteral("周年庆😀 满减"));
        ADD_FAILURE() << "queued";
    } catch (const InputError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("短信内容中有短信网关无法发送的字符：😀\n请删除或换成其他文字后再发送。"));
    }
    // The refusal happens before any row is written.
    EXPECT_TRUE(outbox(db).empty());

    GatewayStandIn gw;
    storeTestAccount(db, gw.base());
    Query q(db);
    // This row is inserted directly, skipping the check, like a row that older versions could
    // leave behind.
    q.prepare(QStringLiteral("insert into fasongneirong (neirong,shouji,fasongwanbi) values (:t,'1003',:f)"));
    q.bind(QStringLiteral("t"), QStringLiteral("旧的😀")).bind(QStringLiteral("f"), false).exec();
    SmsSender sender(db);
    // Instead of sending such a row, the sender marks it finished with its own status and reports
    // nothing due.
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NothingDue);
    EXPECT_TRUE(gw.requests.isEmpty());
    const auto rows = outbox(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].zt, QStringLiteral("内容含有无法发送的字符"));
    EXPECT_TRUE(rows[0].fasongwanbi);
    // Because the row is finished, it is never picked up again.
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NothingDue);
    EXPECT_TRUE(gw.requests.isEmpty());
}

TEST_P(SmsRules, GatewayTwoAndARefusedPort)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GatewayStandIn gw;
    // Replies are keyed on PHONE, the number parameter that G106 uses.
    gw.answer = [](const QByteArray &line) {
        const QByteArray phone = GatewayStandIn::param(line, "PHONE");
        if (phone == "2001") return GatewayAnswer::page("<b>OK</b>");
        if (phone == "2002") return GatewayAnswer::page("ERROR 3");
        if (phone == "2003") return GatewayAnswer::page("ERROR ... OK");
        return GatewayAnswer::page("busy");
    };
    storeTestAccount(db, gw.base(), Gateway::G106);
    queueMessages(db, {QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2004")},
                  QStringLiteral("hi"));
    SmsSender sender(db);
    // Each of the four queued rows goes out exactly once.
    EXPECT_EQ(sendAll(sender), 4);
    ASSERT_EQ(gw.requests.size(), 4);
    EXPECT_EQ(gw.requests[1].toStdString(),
              "GET /daredo/pushsms/mingxun_mt_rpt.jsp?CP_ID=shop1&CP_PASSWORD=pw&PHONE=2002&DELIVEROID=0&MSG=hi"
              "&SPNUMBER=100301&SVCTYPE=TEST&LINKID=TEST&AUTHCODE=QXWZ HTTP/1.1");
    auto rows = outbox(db);
    EXPECT_EQ(rows[0].zt, QStringLiteral("发送成功"));
    EXPECT_EQ(rows[1].zt, QStringLiteral("发送失败"));
    EXPECT_TRUE(rows[1].fasongwanbi);
    EXPECT_EQ(rows[2].zt, QStringLiteral("发送成功"));
    EXPECT_EQ(rows[3].zt, QStringLiteral("无法识别的回复：busy"));

    // Nothing listens at the gateway's address: the row says so and is not retried.
    storeTestAccount(db, QStringLiteral("http://127.0.0.1:%1").arg(refusedPort()), Gateway::G106);
    queueMessages(db, {QStringLiteral("2005")}, QStringLiteral("hi"));
    EXPECT_EQ(sendAll(sender), 1);
    rows = outbox(db);
    EXPECT_EQ(rows[4].zt, QStringLiteral("网关无法连接：连接被拒绝"));
    // The row stays unfinished, like the aborted 1009 earlier.
    EXPECT_FALSE(rows[4].fasongwanbi);
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NothingDue);
}

TEST_P(SmsRules, ABatchForOneMomentIsSentWholeOnePerTickAndOnlyOnceItsMomentHasCome)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GatewayStandIn gw;
    storeTestAccount(db, gw.base());
    const QDateTime at(QDate(2026, 12, 24), QTime(9, 0));
    QStringList numbers{QStringLiteral("13800000001"), QString(), QStringLiteral("  "), QStringLiteral("13800000002"),
                        QStringLiteral("13800000003"), QStringLiteral("13800000004")};
    EXPECT_EQ(queueMessages(db, numbers, QStringLiteral("圣诞"), at), 4);   // blank lines are no messages
    // A single message for the next day, which must keep waiting after the batch has gone.
    queueMessages(db, {QStringLiteral("13900000000")}, QStringLiteral("later"), at.addDays(1));

    SmsSender sender(db);
    // One second before the moment nothing is due, and no request goes out.
    EXPECT_EQ(sender.tick(at.addSecs(-1)), SmsSender::Tick::NothingDue);
    EXPECT_TRUE(gw.requests.isEmpty());

    // Ticks well after the moment (the moment's own second may pass without a tick).
    const QDateTime later = at.addSecs(75);
    for (int tick = 1; tick <= 4; ++tick) {
        ASSERT_EQ(sender.tick(later), SmsSender::Tick::Started) << tick;
        EXPECT_EQ(sender.tick(later), SmsSender::Tick::Busy);   // one at a time
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.busy(); }, 10000));
        // Each Started tick produces exactly one request.
        EXPECT_EQ(gw.requests.size(), tick);
    }
    EXPECT_EQ(sender.tick(later), SmsSender::Tick::NothingDue);
    const auto rows = outbox(db);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i].zt, QStringLiteral("发送成功")) << i;
    // The next-day row is untouched: its zt is empty and its fssj still holds its scheduled
    // moment.
    EXPECT_TRUE(rows[4].zt.isEmpty());
    EXPECT_EQ(rows[4].fssj, at.addDays(1));
    // Once its moment has passed, that row becomes due.
    EXPECT_EQ(sender.tick(at.addDays(2)), SmsSender::Tick::Started);
}

TEST_P(SmsRules, AClaimedRowIsNeverClaimedAgainAndAnAbandonedClaimTimesOut)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    queueMessages(db, {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("x"));
    const QDateTime now = QDateTime::currentDateTime();
    // claimNext needs no sender or account; it only marks a due row as taken.
    const auto first = claimNext(db, now);
    ASSERT_TRUE(first);
    const auto second = claimNext(db, now);
    ASSERT_TRUE(second);
    EXPECT_NE(first->zdid, second->zdid);
    EXPECT_FALSE(claimNext(db, now));   // a workstation that ended mid-request leaves its rows claimed

    // At 60 seconds the claims still stand; by 180 both have expired and are closed as timed out.
    EXPECT_EQ(expireAbandonedClaims(db, now.addSecs(60)), 0);
    EXPECT_EQ(expireAbandonedClaims(db, now.addSecs(180)), 2);
    for (const Row &r : outbox(db)) {
        EXPECT_EQ(r.zt, QStringLiteral("发送超时"));
        EXPECT_TRUE(r.fasongwanbi);
    }
    // The expired rows are finished, so nothing is left to claim.
    EXPECT_FALSE(claimNext(db, now.addSecs(200)));
}

TEST_P(SmsRules, WithoutAnAccountOrAnAddressNothingIsSent)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    queueMessages(db, {QStringLiteral("1")}, QStringLiteral("x"));
    SmsSender sender(db);
    // A missing account and an account with no address for its gateway give different tick
    // results.
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NoAccount);
    storeTestAccount(db, QString());
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NotConfigured);
    // The address is kept per gateway: gateway 2's does not serve gateway 1.
    SmsAccount a = loadAccount(db);
    a.base106 = QStringLiteral("http://127.0.0.1:1");
    storeAccount(db, a);
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NotConfigured);
    // Neither of these states touches the queued row.
    EXPECT_TRUE(outbox(db)[0].zt.isEmpty());
}

// A row found due more than a day after its moment (its scheduled moment, or
// for a row to send at once the moment it was queued) expires unsent; a row
// missed by less is sent, a row not yet due waits.
TEST_P(SmsRules, ARowMoreThanADayPastItsMomentExpiresUnsent)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GatewayStandIn gw;
    storeTestAccount(db, gw.base());
    const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
    const QDateTime threeDaysAgo = now.addDays(-3);
    struct Case {
        const char *number;
        std::optional<QDateTime> at;   // scheduled moment; none: at once
        QDateTime queued;
        const char *zt;                // after sending
    };
    // An at-once row's age counts from queued, while a scheduled row's age counts from at whatever
    // queued says. 25 hours past expires, 23 hours or 1 hour past is sent, and an hour ahead
    // waits.
    const Case cases[] = {
        {"1", std::nullopt, now.addSecs(-25 * 3600), "已过期"},
        {"2", std::nullopt, now.addSecs(-23 * 3600), "发送成功"},
        {"3", now.addSecs(-25 * 3600), threeDaysAgo, "已过期"},
        {"4", now.addSecs(-3600), threeDaysAgo, "发送成功"},
        {"5", now.addSecs(3600), threeDaysAgo, ""},
    };
    for (const Case &c : cases) queueMessages(db, {QString::fromLatin1(c.number)}, QStringLiteral("x"), c.at, c.queued);
    SmsSender sender(db);
    // Only rows 2 and 4 go out, in queue order.
    EXPECT_EQ(sendAll(sender, now), 2);
    ASSERT_EQ(gw.requests.size(), 2);
    EXPECT_EQ(GatewayStandIn::param(gw.requests[0], "MOBILE"), "2");
    EXPECT_EQ(GatewayStandIn::param(gw.requests[1], "MOBILE"), "4");
    const auto rows = outbox(db);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].zt, QString::fromUtf8(cases[i].zt)) << cases[i].number;
        // A row is finished exactly when it has a status, whether it was sent or expired.
        EXPECT_EQ(rows[i].fasongwanbi, !rows[i].zt.isEmpty()) << cases[i].number;
    }
    // The queued moment is kept as written.
    Query q(db);
    q.exec(QStringLiteral("select rdsj from fasongneirong order by zdid"));
    ASSERT_TRUE(q.next());
    // rdsj reads back as the queued moment that was passed in.
    EXPECT_EQ(q.moment(QStringLiteral("rdsj")), cases[0].queued);
}

// Another workstation's connection to the shop's main database.
std::unique_ptr<Database> secondConnection(TestShop &shop)
{
    // For SQLite this is a second handle on the same file; otherwise it is a new connection to the
    // same PostgreSQL database.
    if (shop.engine() == Engine::SQLite) return Database::openSqlite(shop.file(QStringLiteral("data.mdb")));
    PgParams p = TestShop::pgServer();
    p.database = shop.pgDatabase();
    return Database::openPostgres(p);
}

TEST_P(SmsRules, OfTwoWorkstationsThatSawTheSameDueRowOnlyOneClaimsIt)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    auto other = secondConnection(shop);
    queueMessages(db, {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("x"));
    const QDateTime now = QDateTime::currentDateTime();
    // Before any claim, both connections see the same two rows as due.
    const auto mine = dueMessages(db, now, 8);
    const auto theirs = dueMessages(*other, now, 8);
    ASSERT_EQ(mine.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_TRUE(claim(db, mine[0].zdid, now));
    // A claim succeeds only while the row is unclaimed. So the other connection loses this row,
    // and claiming it again from the winning connection fails too.
    EXPECT_FALSE(claim(*other, theirs[0].zdid, now));
    EXPECT_FALSE(claim(db, mine[0].zdid, now));
    EXPECT_TRUE(claim(*other, theirs[1].zdid, now));
    // With both rows claimed, nothing is due.
    EXPECT_TRUE(dueMessages(db, now, 8).empty());
}

// A posting that shows progress lets the timer and replies in while its
// transaction is open: nothing is claimed in it, and a reply waits for its end, so
// the posting's rollback takes neither a claim nor a result with it.
TEST_P(SmsRules, NothingIsClaimedOrWrittenInsideAnotherTransaction)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GatewayStandIn gw;
    storeTestAccount(db, gw.base());
    queueMessages(db, {QStringLiteral("1")}, QStringLiteral("x"));
    SmsSender sender(db);
    {
        Transaction posting(db);
        // Inside an open transaction the sender answers Busy without claiming, so the rollback has
        // no claim to undo.
        EXPECT_EQ(sender.tick(), SmsSender::Tick::Busy);
    }
    EXPECT_TRUE(outbox(db)[0].zt.isEmpty());
    EXPECT_TRUE(gw.requests.isEmpty());

    ASSERT_EQ(sender.tick(), SmsSender::Tick::Started);
    {
        Transaction posting(db);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gw.requests.size() == 1; }, 10000));
        // This gives the reply extra time to arrive while the transaction is still open.
        QTest::qWait(300);
        EXPECT_TRUE(sender.busy());   // the reply came; its result waits for the posting
    }                                 // rolled back
    // After the rollback the held result is written and the sender goes idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.busy(); }, 10000));
    EXPECT_EQ(outbox(db)[0].zt, QStringLiteral("发送成功"));
    EXPECT_EQ(sender.tick(), SmsSender::Tick::NothingDue);
    EXPECT_EQ(gw.requests.size(), 1);
}

// Two workstations send from one outbox at once: each message goes out once.
TEST_P(SmsRules, TwoProcessesSendEachMessageOnce)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GatewayStandIn gw;
    storeTestAccount(db, gw.base());
    QStringList numbers;
    // Forty distinct numbers: 139 followed by the index zero-padded to eight digits.
    for (int i = 0; i < 40; ++i) numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    queueMessages(db, numbers, QStringLiteral("同时"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (shop.engine() == Engine::SQLite) {
        // Each child reads these variables to open the same database; for PostgreSQL the server
        // settings come from TestShop in the child.
        env.insert(QStringLiteral("QV_SMS_CHILD"), QStringLiteral("sqlite"));
        env.insert(QStringLiteral("QV_SMS_CHILD_DB"), shop.file(QStringLiteral("data.mdb")));
    } else {
        env.insert(QStringLiteral("QV_SMS_CHILD"), QStringLiteral("pg"));
        env.insert(QStringLiteral("QV_SMS_CHILD_DB"), shop.pgDatabase());
    }
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Reruns this test binary filtered to SmsWorkstation, so each child sends from the shared
        // outbox.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SmsWorkstation.*")});
        ASSERT_TRUE(p->waitForStarted(10000));
        procs.push_back(std::move(p));
    }
    // The stand-in gateway answers on this process's event loop while they run.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Both children must finish within the two-minute wait.
        for (auto &p : procs) if (p->state() != QProcess::NotRunning) return false;
        return true;
    }, 120000));
    int sentByChildren = 0;
    for (auto &p : procs) {
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        const qsizetype at = out.indexOf(QStringLiteral("SENT "));
        ASSERT_GE(at, 0) << out.toStdString();
        // Each child prints SENT n; the number after the prefix, up to the line end, is added to
        // the total.
        sentByChildren += out.mid(at + 5).section(u'\n', 0, 0).toInt();
    }
    // Counts summing to 40, with 40 requests for 40 distinct numbers, show no message went out
    // twice and none was skipped.
    EXPECT_EQ(sentByChildren, 40);
    EXPECT_EQ(gw.requests.size(), 40);
    std::set<QByteArray> mobiles;
    for (const QByteArray &line : gw.requests) mobiles.insert(GatewayStandIn::param(line, "MOBILE"));
    EXPECT_EQ(mobiles.size(), 40u);
    for (const Row &r : outbox(db)) EXPECT_EQ(r.zt, QStringLiteral("发送成功")) << r.shouji.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SmsRules, ::testing::ValuesIn(testEngines()), EngineParamName());

// The workstation process of TwoProcessesSendEachMessageOnce: runs only when that
// test starts it.
TEST(SmsWorkstation, SendsUntilNothingIsDue)
{
    const QString kind = qEnvironmentVariable("QV_SMS_CHILD");
    // Without the variable this is an ordinary run, and the test skips.
    if (kind.isEmpty()) GTEST_SKIP() << "started by TwoProcessesSendEachMessageOnce";
    std::unique_ptr<Database> db;
    if (kind == u"sqlite") {
        db = Database::openSqlite(qEnvironmentVariable("QV_SMS_CHILD_DB"));
    } else {
        PgParams p = TestShop::pgServer();
        p.database = qEnvironmentVariable("QV_SMS_CHILD_DB");
        db = Database::openPostgres(p);
    }
    SmsSender sender(*db);
    int sent = 0;
    for (;;) {
        const SmsSender::Tick t = sender.tick();
        if (t == SmsSender::Tick::NothingDue) break;
        // Any other tick, such as NoAccount or Busy, fails the child.
        ASSERT_EQ(t, SmsSender::Tick::Started);
        ++sent;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.busy(); }, 20000));
    }
    // Flushing makes sure the line reaches the parent before the process exits.
    std::printf("SENT %d\n", sent);
    std::fflush(stdout);
}
