// Labels of the goods received: one per piece, through the shop's label template;
// the printed PDF scans back to each barcode as many times as pieces came in.
#include "masterdata/LabelPrinter.h"
#include "documents/Posting.h"
#include "stock/PurchaseReceipt.h"
#include "stock/StockInEntry.h"
#include "stock/ui/Ucaigou_jinhuo.h"
#include "stockin_fixture.h"
#include "support/Harness.h"
#include "ui/WindowRegistry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace stockinfixture;

namespace {

// Starts the program and waits up to 120000 ms. If it times out or cannot be started, it records a
// non-fatal test failure and returns an empty list, so the caller's comparison then fails as well.
// Otherwise it returns standard output split on newlines, with empty lines dropped.
QStringList run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Renders the PDF at 300 dpi into page*.png files in dir, then reads each page with zbarimg. All
// codes found on one page are joined with '|' into a single entry. The result therefore equals
// kExpected only if every label is its own page carrying exactly one barcode.
QStringList decode(const QString &pdf, const QString &dir)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, dir + QStringLiteral("/page")});
    QStringList codes;
    for (const QString &png : QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        codes << run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), dir + u'/' + png}).join(u'|');
    // Sorted so that the order of pages or labels does not matter, only how many times each code
    // appears.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Shirts S红 ×2, M黑 ×1 and L红 ×1 (no barcode) by grid, jeans L黑 ×3 scanned.
void enterReceipt(Shop &s)
{
    // The entry object is thrown away when the function returns; the lines live in the scratch
    // tables of s.temp(), where a fresh StockInEntry reads them back.
    StockInEntry entry(s.db(), s.temp());
    StockInArticle a;
    a.id = s.shirt;
    a.name = zh(u"条纹衬衫");
    a.articleNo = QStringLiteral("CS01");
    SizeColourGrid g = SizeColourGrid::forArticle(s.db(), s.shirt);
    g.place(QStringLiteral("S"), zh(u"红"), QStringLiteral("2"));
    g.place(QStringLiteral("M"), zh(u"黑"), QStringLiteral("1"));
    g.place(QStringLiteral("L"), zh(u"红"), QStringLiteral("1"));
    // A negative cell is written as a quantity of -1, but it yields no label. The six rows are S红
    // 2, M黑 1 and the three scans.
    g.place(QStringLiteral("L"), zh(u"黑"), QStringLiteral("-1"));
    entry.confirmGrid(a, g);
    // Three scans of one code raise a single size line to 3 instead of adding three lines.
    for (int i = 0; i < 3; ++i) entry.scan(QStringLiteral("NZ02L2"));
}

// Kept in sorted order, because both decode() and the posted-labels check sort before comparing.
const QStringList kExpected = {QStringLiteral("CS01M2"), QStringLiteral("CS01S1"), QStringLiteral("CS01S1"),
                               QStringLiteral("NZ02L2"), QStringLiteral("NZ02L2"), QStringLiteral("NZ02L2")};

} // namespace

TEST(ReceiptLabels, OneLabelPerPieceAndThePdfScansBackToThem)
{
    Shop s;
    enterReceipt(s);
    const StockInEntry::Labels labels = StockInEntry(s.db(), s.temp()).labels();
    // 2 + 1 + 3 = 6 rows. L红 has no barcode, so it is left out of the rows and named in
    // withoutBarcode instead.
    ASSERT_EQ(labels.rows.size(), 6u);
    EXPECT_EQ(labels.withoutBarcode, QStringList{zh(u"条纹衬衫 CS01 L 红")});
    EXPECT_EQ(labels.rows.front().value(QStringLiteral("零售价格")), QStringLiteral("89.00"));
    // The first row is the S shirt, so the label rows follow the entry's lines, grid before scans.
    EXPECT_EQ(labels.rows.front().value(QStringLiteral("尺码")), QStringLiteral("S"));

    QString notice, error;
    // The template lookup may report through notice, for example that the program's own template
    // is used, and fails only when error is set.
    const auto tpl = LabelTemplate::forShop(&notice, &error);
    ASSERT_TRUE(tpl) << error.toStdString();
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(LabelPrinter(*tpl).writePdf(pdf, labels.rows, &error)) << error.toStdString();
    EXPECT_EQ(decode(pdf, out.path()), kExpected);

    // The posted receipt gives the same labels from its stored size lines.
    const DocumentNumber n = PurchaseReceipt(s.db(), s.temp()).post(
        {QDate::currentDate(), zh(u"总仓"), zh(u"华纺服饰"), QString(), QString(), QString(), QString()}, PostingContext::fromSession());
    // The posted labels come from the receipt's stored lines found by document number, not from
    // the scratch tables. Their codes are sorted, so only the multiset of barcodes is checked.
    const StockInEntry::Labels posted = StockInEntry::postedLabels(s.db(), n.number);
    QStringList codes;
    for (const LabelRow &r : posted.rows) codes << r.value(QStringLiteral("商品条码"));
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, kExpected);
    EXPECT_EQ(posted.withoutBarcode, labels.withoutBarcode);
}

TEST(ReceiptLabels, TheEntryPageNamesLinesWithoutBarcodeAndPreviewsTheRest)
{
    Shop s;
    Harness h;
    // The receipt is entered inside the handler, after the window has opened, because opening the
    // window clears lines left in the scratch tables.
    h.modal.on(QStringLiteral("TFcaigou_jinhuo"), [&](QDialog &d) {
        enterReceipt(s);
        // Registered before the click so that the preview opened by Button10 is caught. Its title
        // counts the six labels.
        h.modal.on(QStringLiteral("LabelPreview"), [](QDialog &p) {
            EXPECT_EQ(p.windowTitle(), QStringLiteral("入库标签预览（6张）"));
        });
        ASSERT_TRUE(click(&d, QStringLiteral("Button10")));
    });
    openWindow(QStringLiteral("TFcaigou_jinhuo"));
    EXPECT_TRUE(h.modal.opened.contains(QStringLiteral("LabelPreview")));
    ASSERT_FALSE(h.msgs.infos.isEmpty());
    // The line without a barcode is reported to the user as an info message, not as an error.
    EXPECT_TRUE(h.msgs.infos[0].contains(zh(u"条纹衬衫 CS01 L 红"))) << h.msgs.infos[0].toStdString();
}
