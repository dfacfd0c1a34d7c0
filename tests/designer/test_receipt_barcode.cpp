/*
 * Checks receipt barcode rows from start to finish. A template is parsed, checked and written back
 * as JSON, and a built layout leaves out barcode rows whose value is empty. The tests check the
 * ESC/POS Code 128 data and the printer command that carries it, and that a row with text Code 128
 * cannot carry prints as a message instead. A PDF of every default style and of a real checkout
 * sale must scan back to the sale number. The checkout fixture resets the window registry around
 * each test, and each test runs once per database engine.
 */
#include "DesignerSupport.h"
#include "app/Session.h"
#include "sales/ui/Windows.h"
#include "checkout/CheckoutFixture.h"
#include "sales/ReceiptTemplate.h"
#include "sales/ui/Uxiaoshou_fukuan.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace designertest;

namespace {

// Two footer barcodes, one with an explicit height and one without, so the tests see both the
// given and the default height, and a member barcode that is empty for a sale without a member.
const char *kBarcodeTemplate = R"({
  "width": 58, "columns": 32,
  "header": [ { "text": "[小票标题]" } ],
  "footer": [ { "barcode": "[小票编号]", "height": 12 }, { "barcode": "[会员卡号]" }, { "text": "谢谢" } ]
})";

} // namespace

TEST(ReceiptBarcode, RowsAreReadWrittenAndRefusedWithAReason)
{
    QString error;
    const auto t = ReceiptTemplate::parse(kBarcodeTemplate, &error);
    ASSERT_TRUE(t) << error.toStdString();
    ASSERT_EQ(t->footer.size(), 3u);
    EXPECT_EQ(t->footer[0].kind, ReceiptRow::Kind::Barcode);
    EXPECT_EQ(t->footer[0].cells.front().text, S("[小票编号]"));
    EXPECT_EQ(t->footer[0].height, 12);
    // No height in the JSON gives 10.
    EXPECT_EQ(t->footer[1].height, 10);   // the default height
    // Written and read back, the template is the same.
    const auto again = ReceiptTemplate::parse(t->toJson(), &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_TRUE(*again == *t);

    // Each rejected template must name the offending key in its error: an empty barcode value, a
    // non-string value, and heights 0 and 80, both of which the parser refuses.
    struct Case { const char *json, *says; };
    const Case cases[] = {
        {R"({"width":80,"footer":[{"barcode":""}]})", "barcode"},
        {R"({"width":80,"footer":[{"barcode":12}]})", "barcode"},
        {R"({"width":80,"footer":[{"barcode":"[小票编号]","height":0}]})", "height"},
        {R"({"width":80,"footer":[{"barcode":"[小票编号]","height":80}]})", "height"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(ReceiptTemplate::parse(c.json, &error)) << c.json;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.json << " -> " << error.toStdString();
    }
}

TEST(ReceiptBarcode, EmptyBarcodesAreLeftOutAndTheReceiptMakesRoomForTheRest)
{
    QString error;
    const auto t = ReceiptTemplate::parse(kBarcodeTemplate, &error);
    ASSERT_TRUE(t);
    SaleReceipt noMember = sampleSale();
    SaleReceipt member = sampleSale();
    member.memberCard = S("8001");
    // The same template is laid out for a sale without a member card and for one with card 8001.
    const ReceiptLayout a = ReceiptLayout::build(*t, noMember), b = ReceiptLayout::build(*t, member);
    // Title, sale-number barcode and thank-you text; the member barcode resolves to an empty value
    // and is dropped.
    ASSERT_EQ(a.rows.size(), 3u);   // the member's barcode is left out
    ASSERT_EQ(b.rows.size(), 4u);
    EXPECT_EQ(a.rows[1].cells.front().text, S("202612120007"));
    EXPECT_EQ(b.rows[2].cells.front().text, S("8001"));
    // The extra member row is expected to add its default 10 mm height plus 2 mm more to the
    // receipt.
    EXPECT_NEAR(b.heightMm() - a.heightMm(), 10 + 2, 1e-9);
}

TEST(ReceiptBarcode, EscPosCode128DataPicksTheCodeSets)
{
    struct Case { const char *text; QByteArray data; };
    // The expected data shows the choices: a long digit run goes in set C, letters go in set B,
    // and an odd-length digit run leaves its first digit in set B ("12345"). Digits at the start
    // may use C before switching to B ("8001X"). A short digit run stays in B ("123"), and a
    // literal brace is doubled ("A1{2").
    const Case cases[] = {
        {"202612120007", QByteArray("{C") + QByteArray("\x14\x1a\x0c\x0c\x00\x07", 6)},
        {"LS202612120007", QByteArray("{BLS{C") + QByteArray("\x14\x1a\x0c\x0c\x00\x07", 6)},
        {"12345", QByteArray("{B1{C") + QByteArray("\x17\x2d", 2)},
        {"A1{2", QByteArray("{BA1{{2")},
        {"123", QByteArray("{B123")},
        {"8001X", QByteArray("{C") + QByteArray("\x50\x01", 2) + QByteArray("{BX")},
    };
    for (const Case &c : cases) {
        const auto got = escPosCode128(S(c.text));
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(got->toHex(' '), c.data.toHex(' ')) << c.text;
    }
    // Text Code 128 cannot encode (Chinese), empty text and text too long (300 characters) give no
    // data.
    EXPECT_FALSE(escPosCode128(S("会员8001")));
    EXPECT_FALSE(escPosCode128(QString()));
    EXPECT_FALSE(escPosCode128(QString(300, QLatin1Char('A'))));
}

TEST(ReceiptBarcode, EscPosPrintsItWithThePrintersOwnCode128Command)
{
    QString error;
    // The second barcode resolves to a Chinese member name, which Code 128 cannot carry.
    const auto t = ReceiptTemplate::parse(R"({"width":58,"columns":32,"footer":[{"barcode":"[小票编号]","height":10},{"barcode":"[会员姓名]"}]})", &error);
    ASSERT_TRUE(t) << error.toStdString();
    SaleReceipt r = sampleSale();
    r.memberCard = S("8001");
    r.memberName = S("李四");
    const QByteArray bytes = ReceiptLayout::build(*t, r).escPos();
    const QByteArray code = QByteArray("{C") + QByteArray("\x14\x1a\x0c\x0c\x00\x07", 6);
    // The whole command run must appear in one piece. The length byte is taken from code.size(),
    // so it counts the set-switch prefix as well as the data.
    const QByteArray expected = QByteArray("\x1B\x61\x01", 3)        // centred
                              + QByteArray("\x1D\x68\x50", 3)        // 80 dots high
                              + QByteArray("\x1D\x77\x03", 3)        // three dots a module
                              + QByteArray("\x1D\x48\x00", 3)        // no text under it
                              + QByteArray("\x1D\x6B\x49", 3) + char(code.size()) + code
                              + QByteArray("\x1B\x61\x00", 3);
    EXPECT_TRUE(bytes.contains(expected)) << bytes.toHex(' ').toStdString();
    // Chinese has no Code 128: the text says so instead of a wrong barcode.
    QStringEncoder gbk("GBK");
    // The unprintable row is printed as GBK text that names its value in brackets.
    EXPECT_TRUE(bytes.contains(QByteArray(gbk.encode(S("无法生成条码：[李四]"))))) << bytes.toHex(' ').toStdString();
    // Only one barcode command in all the output, so no barcode was sent for the member name.
    EXPECT_EQ(bytes.count(QByteArray("\x1D\x6B", 2)), 1);
}

TEST(ReceiptBarcode, EveryDefaultStyleCarriesTheSaleNumberAsABarcodeThatScans)
{
    QTemporaryDir shop;
    // Styles are looked up from the build's program folder, and the PDFs are written into a
    // temporary shop folder.
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    paths().shopDir = shop.path();
    const char *styles[] = {"样式一", "样式二", "样式三", "样式四", "样式五", "样式六"};
    for (int i = 0; i < 6; ++i) {
        ReceiptPrintOptions o;
        o.style = S(styles[i]);
        o.copies = S("1");
        o.pdfPath = shop.filePath(QStringLiteral("r%1.pdf").arg(i + 1));
        // A different 12-digit number for each style, so a stale PDF cannot pass: for i = 0 the
        // number is "2026121200" + "11" = 202612120011.
        const QString number = QStringLiteral("2026121200%1").arg(i + 11);
        QString error;
        ASSERT_TRUE(printReceipt(sampleSale(number.toUtf8().constData()), o, &error)) << error.toStdString();
        // Each PDF must scan to exactly one barcode, the sale number, and nothing else.
        EXPECT_EQ(scanPdf(o.pdfPath, shop.path()), QStringList{number}) << styles[i];
    }
}

// ---- at the checkout -------------------------------------------------------------

class CheckoutReceiptBarcode : public ::testing::TestWithParam<Engine> {
protected:
    // Registers the checkout windows and clears the registry before and after each test, so
    // windows from one engine's run do not carry into the next.
    CheckoutReceiptBarcode()
    {
        registerCheckoutWindows();
        resetWindows();
    }
    ~CheckoutReceiptBarcode() override { resetWindows(); }
};

TEST_P(CheckoutReceiptBarcode, TheReceiptOfAPostedSaleScansToItsNumber)
{
    // Skips the test when this engine is not available.
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    checkoutfixture::Shop g(shop.db());
    session().CurrentUser = S("admin");
    session().CurrentBranch = S("总部");
    // Style and copies are taken from the session, because the checkout prints with the session's
    // settings.
    session().ReceiptStyle = S("样式二");
    session().ReceiptCopies = S("1");
    Harness h;
    const QString pdf = shop.file(S("receipt.pdf"));
    // A shirt in size M and colour black is sold at the checkout and its receipt printed to a PDF.
    // The sale number that was posted is returned.
    const QString number = sellAndPrintToPdf(h, checkoutfixture::Shop::barcode(g.shirt, S("M"), S("黑")), pdf);
    EXPECT_EQ(h.msgs.errors, QStringList());
    // A sale number has 12 characters, as in the default-style test.
    ASSERT_EQ(number.size(), 12) << number.toStdString();
    EXPECT_EQ(scanPdf(pdf, shop.dir()), QStringList{number});
}

// One instance per engine from testEngines(), each named by EngineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, CheckoutReceiptBarcode, ::testing::ValuesIn(testEngines()), EngineParamName());
