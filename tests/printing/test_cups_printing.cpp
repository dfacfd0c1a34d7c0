/*
 * A test suite whose fixture starts one CupsScheduler for the whole process and gives each test
 * its own shop folder. Each test adds queues by name and prints through the program's own entry
 * points: printReceipt, printReceiptLayout, printLabelsOn and the 系统设置 window. received waits for
 * the queue to empty and copies what its file device got into the shop folder. pdfPages,
 * pdfBarcodes and pageSize then read it back with the command-line PDF and barcode tools. Queues
 * live as long as the scheduler, so each test uses queue names of its own, and job counts reflect
 * only that test's jobs.
 */
#include "CupsScheduler.h"

#include "admin/ui/Uxitong_shezhi.h"
#include "app/PrintQueues.h"
#include "app/Session.h"
#include "app/ShopSettings.h"
#include "masterdata/LabelPrinter.h"
#include "masterdata/LabelTemplate.h"
#include "masterdata/ui/LabelPreview.h"
#include "sales/Receipt.h"
#include "sales/ReceiptTemplate.h"
#include "sales/ZReport.h"
#include "support/Harness.h"
#include "ui/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// Receipts, labels and the Z report printed through a real CUPS scheduler by queue
// name, the way a shop's printer receives them, and read back from what the queue's
// device got: text with pdftotext, barcodes with pdftoppm and zbarimg.

namespace {

// Turns a UTF-8 literal into a QString; the test data below is written as plain UTF-8 char
// strings.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Waits up to two minutes. A timeout or a non-zero exit adds a non-fatal failure with the tool's
// stderr and returns an empty string, so callers go on with empty results instead of stopping.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of every page, split at the form feeds.
QStringList pdfPages(const QString &pdf)
{
    // -layout keeps columns on their lines, and - sends the text to standard output.
    // SkipEmptyParts drops the empty piece after the last form feed, and also any page with no
    // text at all.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .split(u'\f', Qt::SkipEmptyParts);
}

// The barcodes found on each page, one entry a page ("|"-joined when several).
QStringList pdfBarcodes(const QString &pdf, const QString &dir)
{
    // Renders every page at 300 dpi into dir as page-N.png files, which the loop then reads in
    // name order.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, dir + QStringLiteral("/page")});
    QStringList pages;
    for (const QString &png : QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QProcess p;
        // Called directly rather than through run, so its exit status is never checked; a page
        // with no readable code gives an empty entry. --raw prints only each code's data.
        p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), dir + u'/' + png});
        p.waitForFinished(60000);
        QStringList found = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Sorted so that several codes on one page compare the same whatever order they were found
        // in.
        std::sort(found.begin(), found.end());
        pages << found.join(u'|');
        // Each PNG is deleted once read, so a later call on the same folder does not pick up old
        // pages.
        QFile::remove(dir + u'/' + png);
    }
    return pages;
}

QString pageSize(const QString &pdf)
{
    // Returns the pdfinfo line with runs of spaces collapsed by simplified, so callers compare
    // against text such as Page size: 113 x 85 pts. The result is empty when the tool fails or
    // prints no such line.
    const QStringList info = run(QStringLiteral("pdfinfo"), {pdf}).split(u'\n');
    for (const QString &line : info)
        if (line.startsWith(QStringLiteral("Page size:"))) return line.simplified();
    return QString();
}

// Builds one cart line with fixed article fields; only name, quantity, price and barcode vary. The
// amount is unit price times quantity, so two at 25 give 50. The dereferences assume that every
// literal passed here parses as money.
CartLine line(const char *name, const char *qty, const char *price, const char *barcode)
{
    CartLine l;
    l.articleId = 7;
    l.name = S(name);
    l.articleNo = QStringLiteral("A-100");
    l.category = QStringLiteral("上衣");
    l.size = QStringLiteral("XL");
    l.colour = QStringLiteral("红色");
    l.barcode = S(barcode);
    l.unitPrice = *Money::parse(S(price));
    l.discountRate = Money::fromInt(100);
    l.salePrice = l.unitPrice;
    l.quantity = *Money::parse(S(qty));
    l.amount = l.unitPrice * l.quantity;
    return l;
}

// A cash sale whose figures agree: 88 + 2 × 25 = 138 total, with 200 tendered and 62 change. The
// receipt test looks for these values on the page.
SaleReceipt sale()
{
    SaleReceipt r;
    r.title = QStringLiteral("东门服装店");
    r.operatorName = QStringLiteral("张三");
    r.saleNumber = QStringLiteral("LS202612120007");
    r.auxiliaryNumber = QStringLiteral("202612120007");
    r.postedAt = QDateTime(QDate(2026, 12, 12), QTime(9, 30));
    r.totalText = QStringLiteral("138");
    r.payment = ReceiptPayment::Cash;
    r.tenderedText = QStringLiteral("200");
    r.changeText = QStringLiteral("62");
    r.lines = {line("碎花连衣裙", "1", "88", "LYQ202601BK"), line("修身牛仔裤", "2", "25", "NZK882809")};
    return r;
}

// A closed shift whose cash figures agree. The 100 opening float plus 138 taken in cash makes 238
// expected, and 236.5 counted leaves a difference of 236.5 − 238 = −1.5.
sales::ShiftRecord closedShift()
{
    sales::ShiftRecord s;
    s.id = 1;
    s.number = QStringLiteral("JB2026121201");
    s.operatorName = QStringLiteral("收银员");
    s.openedAt = QDateTime(QDate(2026, 12, 12), QTime(8, 0));
    s.closedAt = QDateTime(QDate(2026, 12, 12), QTime(20, 0));
    s.openingFloat = Money::fromInt(100);
    s.expectedCash = *Money::parse(QStringLiteral("238"));
    s.countedCash = *Money::parse(QStringLiteral("236.5"));
    s.difference = *Money::parse(QStringLiteral("-1.5"));
    s.totals.sales = 3;
    s.totals.cashIn = *Money::parse(QStringLiteral("138"));
    s.totals.total = *Money::parse(QStringLiteral("138"));
    return s;
}

// One label's fields as name-value pairs. Only the goods name and the barcode differ between
// labels, and those are what the label test checks page by page.
LabelRow label(const char *name, const char *barcode)
{
    return {{QStringLiteral("商品名称"), S(name)}, {QStringLiteral("商品货号"), QStringLiteral("LYQ2026")},
            {QStringLiteral("颜色"), QStringLiteral("黑色")}, {QStringLiteral("尺码"), QStringLiteral("M")},
            {QStringLiteral("零售价格"), QStringLiteral("268.00")}, {QStringLiteral("商品条码"), S(barcode)}};
}

class CupsPrinting : public ::testing::Test {
protected:
    // One scheduler for the test program's process: the CUPS client reads where its
    // server is once, before the first question.
    static void SetUpTestSuite()
    {
        scheduler_ = std::make_unique<CupsScheduler>();
        QString why;
        started_ = scheduler_->start(&why);
        // The result is kept rather than asserted here, so each test reports the reason through
        // its own SetUp.
        startError_ = why;
    }
    // Destroying the scheduler stops cupsd and removes its folder after the last test.
    static void TearDownTestSuite() { scheduler_.reset(); }

    void SetUp() override
    {
        // A test that needs the scheduler fails without it: CI installs cups.
        ASSERT_TRUE(started_) << startError_.toStdString();
        // QV_BIN_DIR is a build-time path. shopDir points at this test's own temporary folder, so
        // settings and read-back PDFs from one test never reach the next.
        paths().programDir = QStringLiteral(QV_BIN_DIR);
        paths().shopDir = shop_.path();
    }

    QString addQueue(const QString &name)
    {
        QString why;
        const QString file = scheduler_->addQueue(name, &why);
        // A non-fatal check: the test goes on with an empty device path, and later checks on it
        // fail.
        EXPECT_FALSE(file.isEmpty()) << why.toStdString();
        return file;
    }
    // Options that send a receipt in style 样式三, one copy, to the system printer named by queue.
    // Tests change the copies or pass these options to the other print calls.
    ReceiptPrintOptions toQueue(const QString &queue) const
    {
        ReceiptPrintOptions o;
        o.style = QStringLiteral("样式三");
        o.copies = QStringLiteral("1");
        o.kind = ReceiptPrinterKind::System;
        o.device = queue;
        return o;
    }
    // What the queue's device received, kept as a file to read back.
    QString received(const QString &queue, const QString &device)
    {
        // Uses the 30 s default; empty bytes mean the job did not finish or the file was not
        // written.
        const QByteArray bytes = scheduler_->waitForOutput(queue, device);
        // Every queue here uses the pass-through driver, so the bytes must be the PDF that Qt
        // produced. On failure the first 64 bytes and the scheduler's log tail are shown.
        EXPECT_TRUE(bytes.startsWith("%PDF")) << "the queue received " << bytes.left(64).toStdString() << "\n"
                                              << scheduler_->logTail().toStdString();
        // Copied to <queue>.pdf in the shop folder because the PDF tools take a file path.
        const QString copy = shop_.filePath(queue + QStringLiteral(".pdf"));
        QFile f(copy);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return copy;
    }

    // Static so that the one scheduler outlives every test object; the start result and its reason
    // are kept beside it for SetUp.
    static std::unique_ptr<CupsScheduler> scheduler_;
    static bool started_;
    static QString startError_;
    QTemporaryDir shop_;
};

std::unique_ptr<CupsScheduler> CupsPrinting::scheduler_;
bool CupsPrinting::started_ = false;
QString CupsPrinting::startError_;

} // namespace

TEST_F(CupsPrinting, ReceiptArrivesWithItsTextAndTheSaleNumberAsABarcode)
{
    const QString device = addQueue(QStringLiteral("receipts"));
    ReceiptPrintOptions o = toQueue(QStringLiteral("receipts"));
    // Two copies must arrive as two pages of a single job, which the job count at the end checks.
    o.copies = QStringLiteral("2");
    QString error;
    ASSERT_TRUE(printReceipt(sale(), o, &error)) << error.toStdString();
    const QString pdf = received(QStringLiteral("receipts"), device);

    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);   // both copies, one job
    for (const QString &page : pages)
        for (const char *want : {"东门服装店", "张三", "碎花连衣裙", "修身牛仔裤", "LYQ202601BK", "138", "200", "62"})
            EXPECT_TRUE(page.contains(S(want))) << want << "\n" << page.toStdString();
    // One barcode per page, each carrying the auxiliaryNumber value 202612120007 rather than the
    // saleNumber with its LS prefix.
    EXPECT_EQ(pdfBarcodes(pdf, shop_.path()), (QStringList{QStringLiteral("202612120007"), QStringLiteral("202612120007")}));
    // The receipt keeps its own paper: 80 mm wide.
    EXPECT_TRUE(pageSize(pdf).startsWith(QStringLiteral("Page size: 227 x "))) << pageSize(pdf).toStdString();
    EXPECT_EQ(scheduler_->allJobs(QStringLiteral("receipts")), 1);
}

TEST_F(CupsPrinting, PageOfLabelsArrivesAndEveryLabelScans)
{
    const QString device = addQueue(QStringLiteral("labels"));
    QString notice, error;
    const auto tpl = LabelTemplate::forShop(&notice, &error);   // the shop has none: the default
    ASSERT_TRUE(tpl) << error.toStdString();
    const LabelPrinter labels(*tpl);
    const std::vector<LabelRow> rows = {label("碎花连衣裙", "LYQ2026BK01"), label("修身牛仔裤", "NZK882809"),
                                        label("纯棉短袖T恤", "T10012")};
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("labels"));
    // Native format means Qt hands the job to the system queue named labels instead of writing a
    // PDF itself.
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("条码标签"));
    // Prints rows 0 to 2 by index through the lambda, each label on its own page, as the three
    // pages and the per-page barcodes below show.
    ASSERT_TRUE(printLabelsOn(printer, labels, 0, qint64(rows.size()), [&](qint64 i) { return rows[size_t(i)]; }, {}, &error))
        << error.toStdString();
    const QString pdf = received(QStringLiteral("labels"), device);

    // Each label's barcode scans back on its own page, in row order.
    EXPECT_EQ(pdfBarcodes(pdf, shop_.path()),
              (QStringList{QStringLiteral("LYQ2026BK01"), QStringLiteral("NZK882809"), QStringLiteral("T10012")}));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("碎花连衣裙"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("纯棉短袖T恤"))) << pages[2].toStdString();
    // 40 mm × 72 / 25.4 ≈ 113.4 points wide and 30 mm ≈ 85.0 points high.
    EXPECT_EQ(pageSize(pdf), QStringLiteral("Page size: 113 x 85 pts"));   // the label's 40 x 30 mm
}

TEST_F(CupsPrinting, ZReportArrivesAsText)
{
    const QString device = addQueue(QStringLiteral("zreport"));
    // The layout is built from style 样式一 paper and closedShift, then sent to the zreport queue
    // under the document name 交班单JB2026121201.
    const ReceiptTemplate paper = sales::zReportPaper(QStringLiteral("样式一"));
    const ReceiptLayout layout = sales::zReportLayout(paper, closedShift(), QStringLiteral("东门服装店"), false,
                                                      QDateTime(QDate(2026, 12, 12), QTime(20, 1)));
    QString error;
    ASSERT_TRUE(printReceiptLayout(layout, 1, QStringLiteral("交班单JB2026121201"), toQueue(QStringLiteral("zreport")), &error))
        << error.toStdString();
    const QStringList pages = pdfPages(received(QStringLiteral("zreport"), device));
    ASSERT_EQ(pages.size(), 1);
    // 236.5 and -1.5 come from closedShift; finding them shows that the figures, not just the
    // headings, reached the page.
    for (const char *want : {"东门服装店", "交班单", "交班编号：JB2026121201", "收银员：收银员", "236.5", "-1.5"})
        EXPECT_TRUE(pages[0].contains(S(want))) << want << "\n" << pages[0].toStdString();
}

// Qt would hand a job to a stopped queue, or one that refuses jobs, without a word:
// the program asks CUPS first, says why in Chinese and sends nothing.
TEST_F(CupsPrinting, StoppedOrRefusingQueueIsToldAndGetsNoJob)
{
    // Each case gives the queue, the command that stops it, an optional reason passed as -r, and
    // the phrase the program's message must contain.
    struct Case { const char *queue, *command, *reason, *says; };
    const Case cases[] = {
        {"stopped", "cupsdisable", nullptr, "已暂停"},
        {"nopaper", "cupsdisable", "缺纸", "已暂停（缺纸）"},
        {"refusing", "cupsreject", nullptr, "拒绝接收打印任务"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.queue);
        const QString queue = S(c.queue);
        // A fresh queue for each case, so no case inherits another's state and its device file
        // does not exist yet.
        const QString device = addQueue(queue);
        QStringList args;
        if (c.reason) args << QStringLiteral("-r") << S(c.reason);
        QString why;
        // The queue name is appended last, after any reason, so the second case runs cupsdisable
        // -r 缺纸 nopaper.
        ASSERT_TRUE(scheduler_->admin(S(c.command), args << queue, &why)) << why.toStdString();

        // The message must name both the queue and its state; each of the three print paths below
        // must fail with exactly this text.
        const auto problem = printQueueProblem(queue);
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->contains(S(c.says)) && problem->contains(queue)) << problem->toStdString();

        QString error;
        EXPECT_FALSE(printReceipt(sale(), toQueue(queue), &error));
        EXPECT_EQ(error, *problem);
        const ReceiptTemplate paper = sales::zReportPaper(QStringLiteral("样式一"));
        EXPECT_FALSE(printReceiptLayout(sales::zReportLayout(paper, closedShift(), QStringLiteral("东门服装店"), false), 1,
                                        QStringLiteral("交班单"), toQueue(queue), &error));
        EXPECT_EQ(error, *problem);

        QString notice;
        const auto tpl = LabelTemplate::forShop(&notice, &error);
        ASSERT_TRUE(tpl);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        const LabelRow row = label("碎花连衣裙", "LYQ2026BK01");
        EXPECT_FALSE(printLabelsOn(printer, LabelPrinter(*tpl), 0, 1, [&](qint64) { return row; }, {}, &error));
        EXPECT_EQ(error, *problem);

        // No job reached CUPS and the file device was never written, so every refusal happened
        // before anything was sent.
        EXPECT_EQ(scheduler_->allJobs(queue), 0);
        EXPECT_FALSE(QFile::exists(device));
    }
    // A queue that is enabled and accepting again prints.
    QString why;
    // Only stopped is enabled again; it was disabled but never set to reject, so enabling alone
    // clears its problem.
    ASSERT_TRUE(scheduler_->admin(QStringLiteral("cupsenable"), {QStringLiteral("stopped")}, &why)) << why.toStdString();
    EXPECT_FALSE(printQueueProblem(QStringLiteral("stopped")).has_value());
    // A name CUPS does not know gives its own message naming that printer.
    EXPECT_EQ(printQueueProblem(QStringLiteral("没有这台打印机")).value_or(QString()),
              QStringLiteral("找不到打印机“没有这台打印机”，请检查系统设置中选择的打印机"));
}

TEST_F(CupsPrinting, QueuesAreListedWithTheDefault)
{
    addQueue(QStringLiteral("counter"));
    addQueue(QStringLiteral("backroom"));
    // No earlier test in this file sets a default, so none exists yet, and the empty name, which
    // means the default, is reported as a problem.
    EXPECT_EQ(defaultPrintQueue(), QString());
    EXPECT_TRUE(printQueueProblem(QString()).value_or(QString()).contains(QStringLiteral("没有默认打印机")));
    QString why;
    // After lpadmin -d, counter is the default, so the empty name resolves to it and reports no
    // problem.
    ASSERT_TRUE(scheduler_->admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("counter")}, &why))
        << why.toStdString();
    // Sorted, with the queues earlier tests of this process added.
    const QStringList queues = systemPrintQueues();
    EXPECT_TRUE(queues.contains(QStringLiteral("backroom")) && queues.contains(QStringLiteral("counter")))
        << queues.join(u' ').toStdString();
    EXPECT_TRUE(std::is_sorted(queues.begin(), queues.end())) << queues.join(u' ').toStdString();
    EXPECT_EQ(defaultPrintQueue(), QStringLiteral("counter"));
    EXPECT_FALSE(printQueueProblem(QString()).has_value());
}

// 系统设置 lists the queues for the receipt printer and for labels, prints its test
// page on the queue as chosen in the window, and keeps the label printer in sz.ini.
TEST_F(CupsPrinting, SettingsWindowListsTheQueuesPrintsATestPageAndKeepsTheLabelPrinter)
{
    // Harness collects the messages the window shows in h.msgs, which the checks below read.
    Harness h;
    const QString device = addQueue(QStringLiteral("till"));
    addQueue(QStringLiteral("tags"));
    auto *w = windowAs<TFxitong_shezhi>(QStringLiteral("TFxitong_shezhi"));
    ASSERT_NE(w, nullptr);
    w->show();
    QStringList listed;
    // Reads the queue names from item data, not from the shown text.
    for (int i = 0; i < w->ComboBox4->count(); ++i) listed << w->ComboBox4->itemData(i).toString();
    EXPECT_EQ(listed.value(0), QString());   // the default printer first
    EXPECT_TRUE(listed.contains(QStringLiteral("till")) && listed.contains(QStringLiteral("tags"))) << listed.join(u' ').toStdString();
    // The receipt printer list, ComboBox3, has as many entries as the label printer list,
    // ComboBox4.
    EXPECT_EQ(w->ComboBox3->count(), w->ComboBox4->count());

    w->rbys3->setChecked(true);
    w->ComboBox3->setCurrentIndex(w->ComboBox3->findData(QStringLiteral("till")));
    // setCurrentIndex does not emit activated, so the signal is sent by hand as a user's choice
    // would send it; the window then copies the chosen queue into Edit1.
    emit w->ComboBox3->activated(w->ComboBox3->currentIndex());
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("till"));
    // Button3 prints the test page to the queue chosen in the window, here till.
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    EXPECT_EQ(h.msgs.errors, QStringList());
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("测试页已送往小票打印机")});
    const QStringList pages = pdfPages(received(QStringLiteral("till"), device));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("打印测试页"))) << pages[0].toStdString();

    // A stopped queue: the test page says why and nothing is sent.
    QString why;
    // After cupsdisable the same button must report the stopped queue instead of printing.
    ASSERT_TRUE(scheduler_->admin(QStringLiteral("cupsdisable"), {QStringLiteral("till")}, &why)) << why.toStdString();
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    ASSERT_EQ(h.msgs.errors.size(), 1);
    EXPECT_TRUE(h.msgs.errors[0].startsWith(QStringLiteral("测试页没有打印：打印机“till”已暂停"))) << h.msgs.errors[0].toStdString();
    // Still one job: the earlier test page, with nothing added by the refused attempt.
    EXPECT_EQ(scheduler_->allJobs(QStringLiteral("till")), 1);

    w->ComboBox4->setCurrentIndex(w->ComboBox4->findData(QStringLiteral("tags")));
    // Button1 stores the choices and closes the window. The session then holds both queues, and
    // sz.ini holds the label printer, as a freshly loaded Session shows.
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(session().LabelPrinter, QStringLiteral("tags"));
    EXPECT_EQ(session().ReceiptPrinterDevice, QStringLiteral("till"));
    Session fresh;
    shopsettings::load(fresh, paths().shopFile(QStringLiteral("sz.ini")));
    EXPECT_EQ(fresh.LabelPrinter, QStringLiteral("tags"));

    // Shown again, both lists start on the stored queues.
    w->show();
    EXPECT_EQ(w->ComboBox3->currentData().toString(), QStringLiteral("till"));
    EXPECT_EQ(w->ComboBox4->currentData().toString(), QStringLiteral("tags"));
    w->close();
}
