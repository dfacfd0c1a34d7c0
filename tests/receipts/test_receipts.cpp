/*
 * Tests the receipt path end to end: the variables a SaleReceipt answers, filling bracketed
 * fields, loading and checking templates, building a layout, turning it into ESC/POS bytes, and
 * sending those bytes to device files, ptys, TCP ports, PDF or a preview dialog. It also covers
 * the cash drawer pulse, the ini switches and the settings that feed printing. The helpers at the
 * top build one fixed two-line cash sale, optional member fields and a tiny 16-column template,
 * which the layout, ESC/POS and printing tests all share. Tests that load a template by style set
 * paths().programDir and paths().shopDir first, because forStyle looks in the shop directory
 * before the shipped defaults.
 */
#include "app/IniFile.h"
#include "app/Session.h"
#include "app/ShopSettings.h"
#include "sales/CashDrawer.h"
#include "sales/Receipt.h"
#include "sales/ReceiptTemplate.h"
#include "support/Harness.h"
#include "support/Pty.h"
#include "support/TestShop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Builds a cart line whose article fields are fixed and whose name, quantity, price and amount
// come from the caller. The price fills both unitPrice and salePrice, with discountRate at 100.
// Every XL size in the PDF test comes from here.
CartLine line(const char *name, const char *qty, const char *price, const char *amount)
{
    CartLine l;
    l.articleId = 7;
    l.name = QString::fromUtf8(name);
    l.articleNo = QStringLiteral("A-100");
    l.category = QStringLiteral("上衣");
    l.size = QStringLiteral("XL");
    l.colour = QStringLiteral("红色");
    l.barcode = QStringLiteral("6901234567892");
    // Money::parse is dereferenced without a check, so each numeric argument must be text that
    // parses.
    l.unitPrice = *Money::parse(QString::fromUtf8(price));
    l.discountRate = Money::fromInt(100);
    l.salePrice = *Money::parse(QString::fromUtf8(price));
    l.quantity = *Money::parse(QString::fromUtf8(qty));
    l.amount = *Money::parse(QString::fromUtf8(amount));
    return l;
}

SaleReceipt cashSale()
{
    SaleReceipt r;
    r.title = QStringLiteral("东门服装店");
    r.operatorName = QStringLiteral("张三");
    r.saleNumber = QStringLiteral("LS202612120007");
    r.auxiliaryNumber = QStringLiteral("202612120007");
    r.totalText = QStringLiteral("88.5");
    r.payment = ReceiptPayment::Cash;
    r.tenderedText = QStringLiteral("100");
    r.changeText = QStringLiteral("11.5");
    // The amount is passed in rather than computed: 1.5 × 25.6667 is about 38.5, and the receipt
    // prints the given 38.5.
    r.lines = {line("衬衫", "1", "50", "50"), line("长裤", "1.5", "25.6667", "38.5")};
    return r;
}

// Takes the receipt by value and returns it with a member card, name, points earned as Money and
// points-after as text.
SaleReceipt withMember(SaleReceipt r)
{
    r.memberCard = QStringLiteral("8001");
    r.memberName = QStringLiteral("李四");
    r.pointsEarned = *Money::parse(QStringLiteral("17.7"));
    r.pointsAfter = QStringLiteral("217");
    return r;
}

QString value(const SaleReceipt &r, const char *name)
{
    const auto v = r.variable(QString::fromUtf8(name), QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
    return v ? *v : QStringLiteral("<none>");
}

// A failed open records a fatal failure but returns only from this helper, so the calling test
// keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Returns a marker instead of empty bytes when the file cannot be opened, so a missing file never
// matches an expected empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A 58 mm, 16-column template: a centred bold title and a rule, one row per cart line split 50/50
// between name and amount, and a large footer with the total. A one-line cart lays out as 4 rows:
// title, rule, line, footer.
const char *kTinyTemplate = R"({
  "width": 58, "columns": 16,
  "header": [ { "text": "[小票标题]", "align": "center", "bold": true }, { "rule": "=" } ],
  "line": [ { "cells": [ { "text": "[商品名称]", "w": 50 }, { "text": "[金额合计]", "w": 50, "align": "right" } ] } ],
  "footer": [ { "text": "合计[合计金额]", "large": true } ]
})";

} // namespace

// ---- the variables a receipt answers ---------------------------------------------

TEST(ReceiptVariables, ByPaymentPage)
{
    // The same sale is read under three payment kinds. Only the payment field and the amount texts
    // differ between them.
    SaleReceipt cash = cashSale();
    SaleReceipt onAccount = cashSale();
    onAccount.payment = ReceiptPayment::OnAccount;
    onAccount.signerName = QStringLiteral("王五");
    SaleReceipt joint = cashSale();
    joint.payment = ReceiptPayment::Joint;
    joint.totalText = QStringLiteral("200");
    joint.cashText = QStringLiteral("50");
    joint.voucherText = QStringLiteral("100");
    joint.storedValueText = QStringLiteral("0");
    joint.creditCardText = QStringLiteral("60");
    joint.changeText = QStringLiteral("10");   // the joint change never shows as 找零

    struct Case { const SaleReceipt *r; const char *name, *expected; };
    // Cash shows the tendered amount as 付款. On account shows zero for every payment field. Joint
    // shows its cash part (50) as 付款, its voucher and card parts, and 0 for 找零.
    const Case cases[] = {
        {&cash, "付款", "100"}, {&cash, "找零", "11.5"}, {&cash, "代金卷支付", "0"},
        {&cash, "储值卡支付", "0"}, {&cash, "信用卡支付", "0"},
        {&onAccount, "付款", "0"}, {&onAccount, "找零", "0"}, {&onAccount, "代金卷支付", "0"},
        {&onAccount, "储值卡支付", "0"}, {&onAccount, "信用卡支付", "0"},
        {&joint, "付款", "50"}, {&joint, "找零", "0"}, {&joint, "代金卷支付", "100"},
        {&joint, "储值卡支付", "0"}, {&joint, "信用卡支付", "60"}, {&joint, "合计金额", "200"},
    };
    // Streaming the name labels which variable failed, since the loop body is shared.
    for (const Case &c : cases) EXPECT_EQ(value(*c.r, c.name), QString::fromUtf8(c.expected)) << c.name;
}

TEST(ReceiptVariables, HeaderAndMember)
{
    // numberOnly clears auxiliaryNumber, yet 小票编号 is still expected to read 202612120007.
    const SaleReceipt none = cashSale();
    const SaleReceipt member = withMember(cashSale());
    SaleReceipt numberOnly = cashSale();
    numberOnly.auxiliaryNumber.clear();

    struct Case { const SaleReceipt *r; const char *name, *expected; };
    // Without a member, the card and points-after answer empty and the name answers "[]", while
    // 本次积分 does not answer at all. Names with a trailing space, column names such as 商品名称, and
    // unknown names are not receipt variables.
    const Case cases[] = {
        {&none, "小票标题", "东门服装店"}, {&none, "操作员", "张三"}, {&none, "合计金额", "88.5"},
        {&none, "时间", "2026-12-12 09:30:05"}, {&none, "小票编号", "202612120007"},
        {&numberOnly, "小票编号", "202612120007"}, {&none, "合计数量", "2.5"},
        {&none, "会员卡号", ""}, {&none, "会员姓名", "[]"}, {&none, "累计积分", ""}, {&none, "本次积分", "<none>"},
        {&member, "会员卡号", "8001"}, {&member, "会员姓名", "[李四]"}, {&member, "本次积分", "17.7"},
        {&member, "累计积分", "217"},
        {&none, "小票标题 ", "<none>"}, {&none, "商品名称", "<none>"}, {&none, "未知", "<none>"},
    };
    for (const Case &c : cases) EXPECT_EQ(value(*c.r, c.name), QString::fromUtf8(c.expected)) << c.name;
}

// receiptTitle uses CompanyFullName, and falls back to ProgramTitle only when the company name is
// empty.
TEST(ReceiptVariables, TitleIsTheCompanyNameElseTheProgramTitle)
{
    Session s;
    s.CompanyFullName = QStringLiteral("东门服装有限公司");
    s.ProgramTitle = QStringLiteral("收银");
    EXPECT_EQ(receiptTitle(s), QStringLiteral("东门服装有限公司"));
    s.CompanyFullName.clear();
    EXPECT_EQ(receiptTitle(s), QStringLiteral("收银"));
}

TEST(ReceiptVariables, FieldsFilledUnknownBracketsKept)
{
    // The three lookup outcomes: a value, an empty value, and no answer.
    auto lookup = [](const QString &n) -> std::optional<QString> {
        if (n == QStringLiteral("合计金额")) return QStringLiteral("12.5");
        if (n == QStringLiteral("会员卡号")) return QString();
        return std::nullopt;
    };
    // Known names are replaced and an empty value vanishes. An unknown [备注], an empty [] and a
    // lone [ are all kept verbatim.
    EXPECT_EQ(fillReceiptFields(QStringLiteral("合计[合计金额]元[会员卡号]|[备注][]["), lookup),
              QStringLiteral("合计12.5元|[备注][]["));
}

// ---- templates -------------------------------------------------------------------

TEST(ReceiptTemplates, EveryStyleHasAShippedDefault)
{
    QTemporaryDir shop;
    // forStyle needs both directories: the shipped defaults come from the build's bin directory
    // and own files from the temporary shop.
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    paths().shopDir = shop.path();
    const char *styles[] = {"样式一", "样式二", "样式三", "样式四", "样式五", "样式六"};
    // Style N maps to 自定义报表N.json. Every shipped default is 58 mm with 32 columns or 80 mm with
    // 48, and each has at least one line row.
    for (int i = 0; i < 6; ++i) {
        const QString style = QString::fromUtf8(styles[i]);
        EXPECT_EQ(ReceiptTemplate::fileNameForStyle(style), QStringLiteral("自定义报表%1.json").arg(i + 1));
        QString error;
        const auto t = ReceiptTemplate::forStyle(style, &error);
        ASSERT_TRUE(t) << error.toStdString();
        EXPECT_TRUE(t->width == 58 || t->width == 80) << i;
        EXPECT_EQ(t->columns, t->width == 58 ? 32 : 48) << i;
        EXPECT_FALSE(t->line.empty()) << i;
    }
    QString error;
    // A style outside the six gives an error that names the requested style.
    EXPECT_FALSE(ReceiptTemplate::forStyle(QStringLiteral("样式七"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("样式七"))) << error.toStdString();

    // The shop's own file wins over the default.
    writeFile(shop.filePath(QStringLiteral("自定义报表2.json")), kTinyTemplate);
    // kTinyTemplate's 16 columns prove that the shop file was read instead of the shipped default.
    const auto own = ReceiptTemplate::forStyle(QStringLiteral("样式二"), &error);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->columns, 16);
    // A broken own file is an error naming the file, not a silent fall-back.
    writeFile(shop.filePath(QStringLiteral("自定义报表3.json")), "{ \"width\": 80, ");
    EXPECT_FALSE(ReceiptTemplate::forStyle(QStringLiteral("样式三"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("自定义报表3.json"))) << error.toStdString();
}

// Each bad template must fail with an error containing the given fragment, for example a missing
// width, a line cell without w, or cell widths summing past 100.
TEST(ReceiptTemplates, BadTemplatesAreRefusedWithAReason)
{
    struct Case { const char *json, *says; };
    const Case cases[] = {
        {"[1,2]", "JSON"},
        {R"({"header":[{"text":"x"}]})", "width"},
        {R"({"width":80,"margin":40,"header":[{"text":"x"}]})", "margin"},
        {R"({"width":80})", "没有任何打印行"},
        {R"({"width":80,"line":[{"cells":[{"text":"x"}]}]})", "宽度w"},
        {R"({"width":80,"line":[{"cells":[{"text":"x","w":60},{"text":"y","w":60}]}]})", "超过100"},
        {R"({"width":80,"footer":[{"rule":"——"}]})", "分隔线"},
        {R"({"width":80,"footer":[{"bold":true}]})", "text、cells、rule或barcode"},
        {R"({"width":80,"columns":3,"footer":[{"text":"x"}]})", "columns"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(ReceiptTemplate::parse(c.json, &error)) << c.json;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.json << " -> " << error.toStdString();
    }
}

// Row count grows by exactly one row per cart line: 1 line gives 4 rows, and 5 lines give 8.
TEST(ReceiptTemplates, ReceiptGrowsWithTheCart)
{
    QString error;
    const auto t = ReceiptTemplate::parse(kTinyTemplate, &error);
    ASSERT_TRUE(t);
    SaleReceipt one = cashSale();
    // Keeps only the first line, 衬衫.
    one.lines.resize(1);
    SaleReceipt five = cashSale();
    five.lines = {one.lines[0], one.lines[0], one.lines[0], one.lines[0], one.lines[0]};
    const ReceiptLayout a = ReceiptLayout::build(*t, one), b = ReceiptLayout::build(*t, five);
    EXPECT_EQ(a.rows.size(), 4u);
    EXPECT_EQ(b.rows.size(), 8u);
    // Each added row is expected to add 9 × 25.4 / 72 × 1.4 = 4.445 mm, so four extra rows add
    // 17.78 mm.
    const double lineMm = 9 * 25.4 / 72 * 1.4;
    EXPECT_NEAR(b.heightMm() - a.heightMm(), 4 * lineMm, 1e-9);
}

// A sale without a member: the member's variables print as nothing in every
// shipped style and in the shop's own, while other bracketed text stays.
TEST(ReceiptTemplates, AVariableWithoutValuePrintsAsNothing)
{
    QTemporaryDir shop;
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    paths().shopDir = shop.path();
    // The shop's own 样式六 uses the member-only variables, the unknown [备注] and the member name and
    // card together in one field.
    writeFile(shop.filePath(QStringLiteral("自定义报表6.json")), R"({
  "width": 58,
  "header": [ { "text": "本次积分：[本次积分]" }, { "text": "累计积分：[累计积分]" } ],
  "line": [ { "cells": [ { "text": "[商品名称][备注]", "w": 100 } ] } ],
  "footer": [ { "text": "会员：[会员姓名][会员卡号]" } ]
})");
    const SaleReceipt none = cashSale();
    // Captures each innermost bracketed name, so [a[b]] yields b.
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    for (const char *style : {"样式一", "样式二", "样式三", "样式四", "样式五", "样式六"}) {
        QString error;
        const auto t = ReceiptTemplate::forStyle(QString::fromUtf8(style), &error);
        ASSERT_TRUE(t) << error.toStdString();
        for (const ReceiptRow &row : ReceiptLayout::build(*t, none).rows)
            for (const ReceiptCell &c : row.cells) {
                auto it = bracketed.globalMatch(c.text);
                while (it.hasNext()) {
                    const QString name = it.next().captured(1);
                    // A bracketed name that is a known variable or column means the layout left it
                    // unfilled, which the test forbids for every shipped style.
                    EXPECT_FALSE(receiptVariableNames().contains(name) || receiptColumnNames().contains(name))
                        << style << ": " << c.text.toStdString();
                }
            }
    }
    QString error;
    const auto own = ReceiptTemplate::forStyle(QStringLiteral("样式六"), &error);
    ASSERT_TRUE(own) << error.toStdString();
    const ReceiptLayout layout = ReceiptLayout::build(*own, none);
    ASSERT_GE(layout.rows.size(), 4u);
    // 本次积分 gives no answer without a member, yet the layout prints it as nothing instead of
    // keeping the brackets.
    EXPECT_EQ(layout.rows[0].cells.front().text, QStringLiteral("本次积分："));
    EXPECT_EQ(layout.rows[1].cells.front().text, QStringLiteral("累计积分："));
    // The unknown [备注] survives next to the filled product name.
    EXPECT_EQ(layout.rows[2].cells.front().text, none.lines.front().name + QStringLiteral("[备注]"));
    // The member name answers "[]" and the empty card adds nothing, so the footer ends in a bare
    // "[]".
    EXPECT_EQ(layout.rows.back().cells.front().text, QStringLiteral("会员：[]"));
    // With a member the same receipt carries the points.
    EXPECT_EQ(ReceiptLayout::build(*own, withMember(cashSale())).rows[0].cells.front().text, QStringLiteral("本次积分：17.7"));
}

// ---- ESC/POS ---------------------------------------------------------------------

TEST(ReceiptEscPos, BytesAreGbkTextWithAlignmentEmphasisAndCut)
{
    QString error;
    const auto t = ReceiptTemplate::parse(kTinyTemplate, &error);
    ASSERT_TRUE(t);
    SaleReceipt r = cashSale();
    // The bytes under test come from the same tiny template, built for the unchanged two-line cash
    // sale.
    const QByteArray bytes = ReceiptLayout::build(*t, r).escPos();

    QStringEncoder gbk("GBK");
    QByteArray expected("\x1B\x40\x1C\x26", 4);
    expected += QByteArray("\x1B\x61\x01\x1B\x45\x01", 6) + QByteArray(gbk.encode(QStringLiteral("东门服装店"))) + '\n'
              + QByteArray("\x1B\x45\x00\x1B\x61\x00", 6);
    // The rule character is repeated across all 16 columns.
    expected += QByteArray(16, '=') + '\n';
    // 16 columns: 8 for the name, 8 for the amount right-aligned; a Chinese character takes two.
    expected += QByteArray(gbk.encode(QStringLiteral("衬衫"))) + "          50\n";
    // 长裤 takes 4 columns plus 4 padding, and "38.5" needs 4 more spaces to right-align in 8.
    expected += QByteArray(gbk.encode(QStringLiteral("长裤"))) + "        38.5\n";
    expected += QByteArray("\x1D\x21\x11", 3) + QByteArray(gbk.encode(QStringLiteral("合计88.5"))) + '\n' + QByteArray("\x1D\x21\x00", 3);
    expected += QByteArray("\x1B\x64\x04\x1D\x56\x01", 6);
    // Comparing spaced hex strings makes a mismatch show the exact differing bytes.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

// Every printing test starts from a temporary shop whose 样式一 is the tiny template, printed as two
// copies unless a test changes it.
class ReceiptPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths().programDir = QStringLiteral(QV_BIN_DIR);
        paths().shopDir = shop.path();
        // Because 样式一 is the tiny template, printReceipt output can be compared with oneCopy.
        writeFile(shop.filePath(QStringLiteral("自定义报表1.json")), kTinyTemplate);
        options.style = QStringLiteral("样式一");
        options.copies = QStringLiteral("2");
    }
    // Builds the expected bytes of one copy straight from the tiny template. The parse result is
    // dereferenced unchecked.
    QByteArray oneCopy()
    {
        QString error;
        const auto t = ReceiptTemplate::parse(kTinyTemplate, &error);
        return ReceiptLayout::build(*t, cashSale()).escPos();
    }
    QTemporaryDir shop;
    ReceiptPrintOptions options;
};

// Existing content "OLD" must stay in front: the device is appended to, and the two copies follow
// back to back.
TEST_F(ReceiptPrinting, EscPosToADeviceFileWritesEveryCopyWithoutTruncating)
{
    const QString device = shop.filePath(QStringLiteral("lp0"));
    writeFile(device, "OLD");
    options.kind = ReceiptPrinterKind::EscPos;
    options.device = device;
    QString error;
    ASSERT_TRUE(printReceipt(cashSale(), options, &error)) << error.toStdString();
    EXPECT_EQ(readFile(device), QByteArray("OLD") + oneCopy() + oneCopy());
}

// The bytes read from the pty's other end must equal exactly one copy.
TEST_F(ReceiptPrinting, EscPosToAPtyArrivesUnchanged)
{
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    options.kind = ReceiptPrinterKind::EscPos;
    options.device = pty.device;
    options.copies = QStringLiteral("1");
    QString error;
    ASSERT_TRUE(printReceipt(cashSale(), options, &error)) << error.toStdString();
    EXPECT_EQ(pty.readAll().toHex(' '), oneCopy().toHex(' '));
}

// A device written as host:port is sent over TCP. The port is reached through the listening
// socket's backlog before the test accepts.
TEST_F(ReceiptPrinting, EscPosToAPrintersTcpPort)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    options.kind = ReceiptPrinterKind::EscPos;
    options.device = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    QString error;
    ASSERT_TRUE(printReceipt(cashSale(), options, &error)) << error.toStdString();
    ASSERT_TRUE(server.waitForNewConnection(2000));
    QTcpSocket *s = server.nextPendingConnection();
    QByteArray got;
    while (got.size() < 2 * oneCopy().size() && s->waitForReadyRead(2000)) got += s->readAll();
    got += s->readAll();
    EXPECT_EQ(got, oneCopy() + oneCopy());
}

// Bad copy counts (non-numeric, 0, 101, empty) and an unknown style are all refused. The device
// file stays empty, so nothing was written for any of them.
TEST_F(ReceiptPrinting, FailuresAreReportedAndNothingIsSent)
{
    const QString device = shop.filePath(QStringLiteral("lp0"));
    writeFile(device, QByteArray());
    options.kind = ReceiptPrinterKind::EscPos;
    options.device = device;
    struct Case { const char *style, *copies, *says; };
    const Case cases[] = {
        {"样式一", "abc", "打印份数“abc”"}, {"样式一", "0", "打印份数"}, {"样式一", "101", "打印份数"},
        {"样式一", "", "打印份数"}, {"样式九", "1", "样式九"},
    };
    for (const Case &c : cases) {
        options.style = QString::fromUtf8(c.style);
        options.copies = QString::fromUtf8(c.copies);
        QString error;
        EXPECT_FALSE(printReceipt(cashSale(), options, &error)) << c.copies;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
    EXPECT_EQ(readFile(device), QByteArray());

    options.style = QStringLiteral("样式一");
    options.copies = QStringLiteral("1");
    // A device path that does not exist fails with the 小票打印出错 prefix and is not created as a side
    // effect.
    options.device = shop.filePath(QStringLiteral("no-such-printer"));
    QString error;
    EXPECT_FALSE(printReceipt(cashSale(), options, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("小票打印出错"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(options.device));   // never created
    // Unlike the cash drawer, an ESC/POS printer with no device is an error.
    options.device.clear();
    EXPECT_FALSE(printReceipt(cashSale(), options, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("没有设置它的设备"))) << error.toStdString();
}

TEST_F(ReceiptPrinting, PdfTextReadsBackEveryVariableAndLineOnEveryCopy)
{
    // The PDF check depends on the pdftotext tool and is skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    options.style = QStringLiteral("样式三");   // the shipped 80 mm default with every column
    options.copies = QStringLiteral("2");
    options.pdfPath = shop.filePath(QStringLiteral("receipt.pdf"));
    SaleReceipt r = withMember(cashSale());
    // Three more lines of quantity 1 bring the total quantity to 2.5 + 3 = 5.5, matching the 合计数量
    // text checked below.
    for (int i = 0; i < 3; ++i) r.lines.push_back(line("外套", "1", "120", "120"));
    QString error;
    ASSERT_TRUE(printReceipt(r, options, &error)) << error.toStdString();

    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), options.pdfPath, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext separates pages with form feeds, and each copy is expected as one page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    for (const QString &page : pages) {
        for (const char *want : {"东门服装店", "202612120007", "张三", "88.5", "100", "11.5", "8001", "[李四]",
                                 "17.7", "217", "衬衫", "长裤", "38.5", "6901234567892", "合计数量：5.5"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(want))) << want << "\n" << page.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("外套")), 3) << page.toStdString();
        // All five cart lines have size XL, so every page must show it five times.
        EXPECT_EQ(page.count(QStringLiteral("XL")), 5) << page.toStdString();
    }
}

// Harness intercepts the modal dialog named ReceiptPreview, so no window waits for a user.
TEST_F(ReceiptPrinting, PreviewShowsEveryCopyWithoutAPrinter)
{
    Harness h;
    options.preview = true;
    options.copies = QStringLiteral("3");
    int pages = -1;
    h.modal.on(QStringLiteral("ReceiptPreview"), [&](QDialog &d) {
        auto *view = d.findChild<QPrintPreviewWidget *>();
        ASSERT_NE(view, nullptr);
        // The preview is refreshed before counting, so pageCount reflects the rendered copies: 3
        // copies, 3 pages.
        view->updatePreview();
        pages = view->pageCount();
    });
    QString error;
    ASSERT_TRUE(printReceipt(cashSale(), options, &error)) << error.toStdString();
    EXPECT_EQ(h.modal.opened, QStringList{QStringLiteral("ReceiptPreview")});
    EXPECT_EQ(pages, 3);

    // Printing straight away needs the printer that is named.
    options.preview = false;
    // Without preview, a system printer name that is not installed fails with that name in the
    // error.
    options.device = QStringLiteral("没有这台打印机");
    EXPECT_FALSE(printReceipt(cashSale(), options, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("没有这台打印机"))) << error.toStdString();
    // The empty-device case can only expect failure on a machine with no printers at all.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        options.device.clear();
        EXPECT_FALSE(printReceipt(cashSale(), options, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("没有可用的打印机"))) << error.toStdString();
    }
}

// ---- the cash drawer -------------------------------------------------------------

TEST(CashDrawer, NoDeviceMeansNoDrawer)
{
    // An empty device means there is no drawer: the call succeeds and leaves the error text
    // untouched.
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(openCashDrawer(QString(), &error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
}

TEST(CashDrawer, FileGetsExactlyThePulseAfterWhatItHeld)
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("drawer"));
    writeFile(device, "AB");
    QString error;
    ASSERT_TRUE(openCashDrawer(device, &error)) << error.toStdString();
    // The existing bytes "AB" (41 42) come first, with the pulse appended after them.
    EXPECT_EQ(readFile(device).toHex(' '), QByteArray("41 42 1b 70 00 3c ff"));
}

TEST(CashDrawer, PtyGetsExactlyThePulse)
{
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    QString error;
    ASSERT_TRUE(openCashDrawer(pty.device, &error)) << error.toStdString();
    EXPECT_EQ(pty.readAll().toHex(' '), QByteArray("1b 70 00 3c ff"));
}

// The drawer accepts the same host:port form as the printer, and the server reads until five bytes
// arrive.
TEST(CashDrawer, TcpPortGetsExactlyThePulse)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QString error;
    ASSERT_TRUE(openCashDrawer(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), &error)) << error.toStdString();
    ASSERT_TRUE(server.waitForNewConnection(2000));
    QTcpSocket *s = server.nextPendingConnection();
    QByteArray got;
    while (got.size() < 5 && s->waitForReadyRead(2000)) got += s->readAll();
    EXPECT_EQ(got.toHex(' '), QByteArray("1b 70 00 3c ff"));
}

// A missing path and a directory are both refused without being created. Each error is the fixed
// cashDrawerErrorText, then '\r', then a reason with the path.
TEST(CashDrawer, MissingDeviceIsNotCreatedAndSaysWhy)
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyS9"));
    QString error;
    EXPECT_FALSE(openCashDrawer(device, &error));
    EXPECT_FALSE(QFile::exists(device));
    // The reason in Chinese with the device's path, whatever the system's language.
    EXPECT_EQ(error, cashDrawerErrorText() + QLatin1Char('\r') + QStringLiteral("钱箱接口设备不存在：") + device);
    EXPECT_FALSE(openCashDrawer(dir.path(), &error));
    EXPECT_EQ(error, cashDrawerErrorText() + QLatin1Char('\r') + dir.path() + QStringLiteral("是文件夹，不是钱箱接口设备"));
    EXPECT_EQ(cashDrawerErrorText(), QStringLiteral("开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。"));
}

TEST(CashDrawer, ADeviceThatDoesNotAnswerNeverHoldsTheCheckout)
{
    // A pipe nobody reads: opening it for writing would wait for a reader forever.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // A fifo with no reader stands in for a device that never answers. The third argument is the
    // timeout in milliseconds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(openCashDrawer(fifo, &error, 500));
    // The 2-second bound allows slack over the 500 ms timeout.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(error.startsWith(cashDrawerErrorText())) << error.toStdString();

    // A serial line whose buffer is full: the write times out.
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    // More than any line buffer holds, never read: the write runs out of time.
    clock.restart();
    QString reason;
    // Writes 4 MiB (4 << 20 bytes) that nobody reads, so writeToPrinterDevice has to hit its 300
    // ms limit and report 没有响应.
    EXPECT_FALSE(writeToPrinterDevice(pty.device, QByteArray(4 << 20, 'x'), 300, &reason));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(reason.contains(QStringLiteral("没有响应"))) << reason.toStdString();
    // The line is full now (the kernel moves buffered bytes on behind the writer's
    // back, so fill it until it stays full): the drawer's pulse times out too.
    for (int settled = 0, tries = 0; settled < 3 && tries < 100; ++tries) {
        const QByteArray block(4096, 'x');
        settled = ::write(pty.slave, block.constData(), 1) > 0 ? 0 : settled + 1;
        while (::write(pty.slave, block.constData(), size_t(block.size())) > 0) {}
        ::usleep(20000);
    }
    clock.restart();
    // Once the line is full, the five-byte drawer pulse also times out, and the error keeps the
    // generic text and '\r' prefix.
    EXPECT_FALSE(openCashDrawer(pty.device, &error, 300));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(error.startsWith(cashDrawerErrorText() + QLatin1Char('\r'))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("没有响应"))) << error.toStdString();

    // A TCP port nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    clock.restart();
    EXPECT_FALSE(openCashDrawer(QStringLiteral("127.0.0.1:%1").arg(port), &error, 500));
    EXPECT_LT(clock.elapsed(), 2000);
}

// ---- settings --------------------------------------------------------------------

TEST(ReceiptSettings, PrintSwitchesInTsyqIni)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tsyq.ini"));
    // With no ini file, both switches read as off.
    ReceiptSwitches s = readReceiptSwitches(path);   // no file: both off
    EXPECT_FALSE(s.print);
    EXPECT_FALSE(s.preview);
    ASSERT_TRUE(writePrintSwitch(path, true));
    ASSERT_TRUE(writePreviewSwitch(path, true));
    s = readReceiptSwitches(path);
    EXPECT_TRUE(s.print);
    EXPECT_TRUE(s.preview);
    IniFile ini(path);
    // The print switch is stored as 打印 or 不打印 and the preview switch as 是 or 否, each under the key
    // 类型.
    EXPECT_EQ(ini.read(QStringLiteral("销售打印"), QStringLiteral("类型"), QString()), QStringLiteral("打印"));
    EXPECT_EQ(ini.read(QStringLiteral("打印预览"), QStringLiteral("类型"), QString()), QStringLiteral("是"));
    ASSERT_TRUE(writePrintSwitch(path, false));
    ASSERT_TRUE(writePreviewSwitch(path, false));
    EXPECT_EQ(ini.read(QStringLiteral("销售打印"), QStringLiteral("类型"), QString()), QStringLiteral("不打印"));
    EXPECT_EQ(ini.read(QStringLiteral("打印预览"), QStringLiteral("类型"), QString()), QStringLiteral("否"));
    // Any value other than 打印 reads as printing off.
    ASSERT_TRUE(ini.write(QStringLiteral("销售打印"), QStringLiteral("类型"), QStringLiteral("default")));
    EXPECT_FALSE(readReceiptSwitches(path).print);
}

TEST(ReceiptSettings, PrinterAndDrawerFromSzIni)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sz.ini"));
    Session s;
    // Loading from a missing sz.ini leaves the system printer type with empty printer and drawer
    // devices.
    shopsettings::load(s, path);   // no file
    EXPECT_EQ(s.ReceiptPrinterType, QStringLiteral("系统打印机"));
    EXPECT_EQ(s.ReceiptPrinterDevice, QString());
    EXPECT_EQ(s.DrawerPort, QString());
    // The second argument of fromSession becomes the preview flag.
    EXPECT_EQ(ReceiptPrintOptions::fromSession(s, false).kind, ReceiptPrinterKind::System);

    IniFile ini(path);
    ASSERT_TRUE(ini.write(QStringLiteral("小票打印机"), QStringLiteral("类型"), QStringLiteral("ESC/POS")));
    ASSERT_TRUE(ini.write(QStringLiteral("小票打印机"), QStringLiteral("设备"), QStringLiteral("192.168.1.50:9100")));
    ASSERT_TRUE(ini.write(QStringLiteral("钱箱接口"), QStringLiteral("类型"), QStringLiteral("/dev/usb/lp0")));
    ASSERT_TRUE(ini.write(QStringLiteral("打印份数"), QStringLiteral("类型"), QStringLiteral("3")));
    // Reloading reads the ESC/POS type, the TCP device, the drawer port and the copy count back
    // into the session.
    shopsettings::load(s, path);
    EXPECT_EQ(s.DrawerPort, QStringLiteral("/dev/usb/lp0"));
    const ReceiptPrintOptions o = ReceiptPrintOptions::fromSession(s, true);
    EXPECT_EQ(o.kind, ReceiptPrinterKind::EscPos);
    EXPECT_EQ(o.device, QStringLiteral("192.168.1.50:9100"));
    EXPECT_EQ(o.copies, QStringLiteral("3"));
    // The style comes out as 样式一 although sz.ini never set it.
    EXPECT_EQ(o.style, QStringLiteral("样式一"));
    EXPECT_TRUE(o.preview);
}

// Runs the member points test once for each engine in testEngines.
class ReceiptMember : public ::testing::TestWithParam<Engine> {};

TEST_P(ReceiptMember, PointsAfterTheSaleAreReadByExactCard)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Query q(shop.db());
    // One prepared insert is rebound and run twice, adding cards 8001 and 18001.
    q.prepare(QStringLiteral("insert into 零售会员 (客户姓名, 手工编码, 积分) values (:客户姓名, :手工编码, :积分)"));
    q.bind(QStringLiteral("客户姓名"), QStringLiteral("李四")).bind(QStringLiteral("手工编码"), QStringLiteral("8001"))
        .bind(QStringLiteral("积分"), 217).exec();
    q.bind(QStringLiteral("客户姓名"), QStringLiteral("王五")).bind(QStringLiteral("手工编码"), QStringLiteral("18001"))
        .bind(QStringLiteral("积分"), 5).exec();
    // The card must match exactly: 8001 does not pick 18001, and 800 is not a prefix match for
    // 8001.
    EXPECT_EQ(memberPointsText(shop.db(), QStringLiteral("8001")), QStringLiteral("217"));
    EXPECT_EQ(memberPointsText(shop.db(), QStringLiteral("18001")), QStringLiteral("5"));
    EXPECT_EQ(memberPointsText(shop.db(), QStringLiteral("800")), QString());
    // An empty card gives empty text instead of querying.
    EXPECT_EQ(memberPointsText(shop.db(), QString()), QString());
}

// Instantiates the suite over testEngines, named by EngineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiptMember, ::testing::ValuesIn(testEngines()), EngineParamName());
