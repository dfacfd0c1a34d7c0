/*
 * Checks barcode label printing end to end. It fills a shop with articles and takes the label rows
 * from the barcode window. It writes those rows to a PDF through LabelPrinter and a LabelTemplate,
 * then reads the PDF back with pdftoppm to render pages, zbarimg to decode the symbols and pdfinfo
 * for the page size, so those programs must be found on the path. The remaining tests cover
 * template parse errors, placeholder filling, and the order in which the shop's template file and
 * the program's default template are looked up.
 */
#include "app/Session.h"
#include "masterdata/LabelPrinter.h"
#include "masterdata/ui/Utiaoma_guanli.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "test_barcode_fixture.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace barcodefixture;

namespace {

// A small shop like the demo: several articles in both layouts, Chinese names,
// sizes and colours, and two articles whose barcodes coincide.
void fillDemoLikeShop(Database &db)
{
    addSizes(db, QStringLiteral("女装"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")});
    addSizes(db, QStringLiteral("裤装"), {QStringLiteral("28"), QStringLiteral("30")});
    addColours(db, QStringLiteral("常用色"), {QStringLiteral("黑色"), QStringLiteral("白色"), QStringLiteral("藏青")});
    const qint64 dress = addArticle(db, QStringLiteral("碎花连衣裙"), QStringLiteral("LYQ2026"), QStringLiteral("女装"),
                                    QStringLiteral("常用色"), QStringLiteral("货号+颜色+尺码"), QStringLiteral("268"));
    // 藏青 gets an empty code, so the dress can only produce barcodes for the two colours that have
    // one; the first test's 3 * 2 counts those.
    setCodes(db, dress, {{QStringLiteral("S"), QStringLiteral("01")}, {QStringLiteral("M"), QStringLiteral("02")}, {QStringLiteral("L"), QStringLiteral("03")}},
             {{QStringLiteral("黑色"), QStringLiteral("BK")}, {QStringLiteral("白色"), QStringLiteral("WH")}, {QStringLiteral("藏青"), QString()}});
    // The jeans use the opposite layout (size before colour), and only 藏青 has a code, so the two
    // sizes give two barcodes.
    const qint64 jeans = addArticle(db, QStringLiteral("修身牛仔裤（加长款）"), QStringLiteral("NZK-88"), QStringLiteral("裤装"),
                                    QStringLiteral("常用色"), QStringLiteral("货号+尺码+颜色"), QStringLiteral("199.9"));
    setCodes(db, jeans, {{QStringLiteral("28"), QStringLiteral("28")}, {QStringLiteral("30"), QStringLiteral("30")}},
             {{QStringLiteral("藏青"), QStringLiteral("9")}});
    // The same 货号 and codes twice: the second article's barcode would repeat the
    // first's, so it gets none (one barcode scans to one variant).
    for (const char16_t *name : {u"纯棉短袖T恤", u"纯棉短袖T恤（新款）"}) {
        // An empty layout string is passed here, unlike the two articles above.
        const qint64 tee = addArticle(db, QString::fromUtf16(name), QStringLiteral("T100"), QStringLiteral("女装"),
                                      QStringLiteral("常用色"), QString(), QStringLiteral("79"));
        setCodes(db, tee, {{QStringLiteral("M"), QStringLiteral("2")}}, {{QStringLiteral("白色"), QStringLiteral("1")}});
    }
}

// Waits up to 120000 ms (two minutes) and returns standard output split into lines. On a timeout
// or a failed start it records a non-fatal failure and returns an empty list without writing
// exitCode, so the caller's preset value stays.
QStringList run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (exitCode) *exitCode = p.exitCode();
    // SkipEmptyParts drops the empty piece after the final newline, so a tool that prints nothing
    // gives an empty list.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Renders the PDF at 300 dpi and decodes each page; one entry per page (the
// symbols found on it, joined by "|").
QStringList scanPages(const QString &pdf, const QString &dir)
{
    // rc starts at -1 so that a run which never writes the exit code still fails the check below.
    int rc = -1;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, dir + QStringLiteral("/page")}, &rc);
    EXPECT_EQ(rc, 0) << "pdftoppm failed";
    QStringList pages;
    // Sorting by name is what puts the page images in page order; the QR test compares the result
    // without sorting, so it depends on this.
    const QStringList pngs = QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &png : pngs)
        pages << run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), dir + u'/' + png}).join(u'|');
    return pages;
}

// Takes the list by value so callers can compare two lists as multisets without changing them.
QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

} // namespace

TEST(LabelPdf, PrintedLabelsScanToExactlyTheListedBarcodes)
{
    TestShop shop;
    Harness h;
    fillDemoLikeShop(shop.db());
    auto *w = windowAs<TFtiaoma_guanli>(QStringLiteral("TFtiaoma_guanli"));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    // After the two clicks, the window's labelRows() holds the rows to print; each row is read by
    // column title.
    const std::vector<LabelRow> rows = w->labelRows();
    QStringList listed;
    for (const LabelRow &r : rows) listed << r.value(QStringLiteral("商品条码"));
    // 9 rows expected: the dress's 3 sizes times its 2 coded colours, the jeans' 2 sizes times 1
    // colour, and a single tee, because the twin tee gets no barcode.
    ASSERT_EQ(listed.size(), 3 * 2 + 2 + 1);
    // T10012 appearing exactly once shows the second T100 article added no duplicate barcode.
    EXPECT_EQ(listed.count(QStringLiteral("T10012")), 1);
    // The price stored as "268" is printed with two decimals.
    EXPECT_EQ(rows.front().value(QStringLiteral("零售价格")), QStringLiteral("268.00"));

    QString notice, error;
    // No template file has been written for this shop, so forShop supplies the default; the test
    // only needs it to succeed.
    const auto tpl = LabelTemplate::forShop(&notice, &error);
    ASSERT_TRUE(tpl) << error.toStdString();
    EXPECT_EQ(tpl->size, QSizeF(40, 30));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(LabelPrinter(*tpl).writePdf(pdf, rows, &error)) << error.toStdString();

    const QStringList pages = scanPages(pdf, out.path());
    // If a label spilled onto a second page or two labels shared a page, the page count would
    // differ from the row count.
    EXPECT_EQ(pages.size(), rows.size());   // one label per page
    // Sorting both sides compares the barcodes as multisets, so each listed barcode must be
    // scanned exactly once, in any order.
    EXPECT_EQ(sorted(pages), sorted(listed));
    // Worked number: 40 mm = 40 / 25.4 × 72 ≈ 113.4 pt and 30 mm ≈ 85.0 pt.
    EXPECT_EQ(run(QStringLiteral("pdfinfo"), {pdf}).filter(QStringLiteral("Page size")).value(0).simplified(),
              QStringLiteral("Page size: 113 x 85 pts"));   // 40 x 30 mm in whole points
}

TEST(LabelPdf, TemplateChoosesTheSymbology)
{
    // The symbology field selects a QR code instead of the default, and show_text false leaves out
    // the human-readable line under the symbol.
    const QByteArray json = R"({ "width": 30, "height": 30, "objects": [
        { "type": "text", "x": 1, "y": 1, "w": 28, "h": 4, "text": "[商品名称] [尺码]" },
        { "type": "barcode", "x": 3, "y": 6, "w": 24, "h": 22, "field": "商品条码", "symbology": "qrcode", "show_text": false } ] })";
    QString error;
    const auto tpl = LabelTemplate::parse(json, &error);
    ASSERT_TRUE(tpl) << error.toStdString();
    const std::vector<LabelRow> rows = {{{QStringLiteral("商品条码"), QStringLiteral("LYQ2026BK01")}, {QStringLiteral("商品名称"), QStringLiteral("连衣裙")}},
                                        {{QStringLiteral("商品条码"), QStringLiteral("NZK-88309")}}};
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("qr.pdf"));
    ASSERT_TRUE(LabelPrinter(*tpl).writePdf(pdf, rows, &error));
    // Compared unsorted: page n must carry row n's barcode, whether or not the row has a 商品名称 for
    // the text object.
    EXPECT_EQ(scanPages(pdf, out.path()), (QStringList{QStringLiteral("LYQ2026BK01"), QStringLiteral("NZK-88309")}));
}

TEST(LabelTemplateFile, BadTemplatesAreRefusedWithTheReason)
{
    // The reason only has to appear somewhere in the error text, so the message may add more
    // around it.
    struct Case { const char *json; const char16_t *reason; };
    const Case cases[] = {
        {"{ \"width\": 40, ", u"不是有效的JSON"},
        {"{ \"width\": 0, \"height\": 30, \"objects\": [] }", u"标签的“width”必须是大于零的毫米数"},
        {"{ \"width\": 40, \"height\": 30, \"objects\": [] }", u"没有任何打印对象"},
        {"{ \"width\": 40, \"height\": 30, \"objects\": [ { \"type\": \"image\" } ] }", u"第1个对象的类型“image”不认识"},
        {"{ \"width\": 40, \"height\": 30, \"objects\": [ { \"type\": \"text\", \"x\": 1, \"y\": \"a\", \"w\": 5, \"h\": 5 } ] }",
         u"第1个对象的“y”必须是毫米数"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(LabelTemplate::parse(c.json, &error)) << c.json;
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.reason))) << error.toStdString();
    }
    // Known placeholders are replaced by the row's values, while an unknown one such as [未知] stays
    // in the text as typed.
    EXPECT_EQ(LabelPrinter::fill(QStringLiteral("颜色：[颜色] 尺码：[尺码] [未知]"),
                                 {{QStringLiteral("颜色"), QStringLiteral("黑色")}, {QStringLiteral("尺码"), QStringLiteral("M")}}),
              QStringLiteral("颜色：黑色 尺码：M [未知]"));
}

TEST(LabelTemplateFile, ShopTemplateComesFirstAndAMissingOneFallsBackToTheDefault)
{
    TestShop shop;
    QString notice, error;
    auto tpl = LabelTemplate::forShop(&notice, &error);
    ASSERT_TRUE(tpl) << error.toStdString();
    // A non-empty notice tells the user that the default template is in use because the shop has
    // no template file of its own.
    EXPECT_FALSE(notice.isEmpty());
    QFile f(shop.file(LabelTemplate::fileName()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({ "width": 50, "height": 25, "objects": [ { "type": "barcode", "x": 1, "y": 1, "w": 48, "h": 20 } ] })");
    f.close();
    notice.clear();
    // The shop's own file now exists and is read instead of the default, which leaves no notice.
    tpl = LabelTemplate::forShop(&notice, &error);
    ASSERT_TRUE(tpl) << error.toStdString();
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(tpl->size, QSizeF(50, 25));
    // A barcode object with no "field" prints 商品条码.
    EXPECT_EQ(tpl->objects.at(0).field, QStringLiteral("商品条码"));

    // Neither the shop's nor the program's template: nothing to print with.
    QFile::remove(shop.file(LabelTemplate::fileName()));
    // The program directory is pointed at the shop directory, which no longer holds a template, so
    // the fallback to the default fails as well.
    paths().programDir = shop.dir();
    EXPECT_FALSE(LabelTemplate::forShop(&notice, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("找不到条码标签模板"))) << error.toStdString();
}
