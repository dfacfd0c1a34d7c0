/*
 * Prints a receipt layout in one of three ways: raw ESC/POS bytes to a device, a PDF file, or a
 * system printer with an optional preview. printReceipt checks the copy count taken from settings
 * text, loads the template for the chosen style and builds the layout. It then hands the layout to
 * printReceiptLayout, which other callers can also use directly with a layout they built
 * themselves. Both functions report failure the same way: they return false and, only when `error`
 * is non-null, write a message for the user into it.
 */
#include "app/PrintQueues.h"
#include "sales/Receipt.h"
#include "sales/ReceiptTemplate.h"
#include "ui/Modal.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Applies to the whole ESC/POS write, not to each copy.
constexpr int kEscPosTimeoutMs = 5000;

// Paints copies of the receipt, one page each. False when the device cannot be painted on.
bool paintCopies(QPagedPaintDevice &device, const ReceiptLayout &layout, int copies)
{
    QPainter painter;
    if (!painter.begin(&device)) return false;
    for (int i = 0; i < copies; ++i) {
        // A new page is started before every copy except the first, so 3 copies give exactly 3
        // pages with no blank page at the end.
        if (i > 0) device.newPage();
        layout.paint(painter);
    }
    // The result of end() is returned so that a failure at the final flush, such as an unwritable
    // PDF file, also counts as a failed print.
    return painter.end();
}

} // namespace

bool printReceipt(const SaleReceipt &receipt, const ReceiptPrintOptions &options, QString *error)
{
    QString why;
    auto fail = [&](const QString &text) {
        if (error) *error = text;
        return false;
    };
    bool isNumber = false;
    // The count is settings text. Trimming lets " 2 " pass, while "2.5", "0", "101" and an empty
    // value are all refused with the message below.
    const int copies = options.copies.trimmed().toInt(&isNumber);
    if (!isNumber || copies < 1 || copies > 100)
        return fail(QStringLiteral("打印份数“%1”不是1到100之间的整数，请在系统设置中改正").arg(options.copies));
    // The template is read anew for every receipt, so a shop's edit shows on the next one.
    const std::optional<ReceiptTemplate> tpl = ReceiptTemplate::forStyle(options.style, &why);
    if (!tpl) return fail(why);
    const ReceiptLayout layout = ReceiptLayout::build(*tpl, receipt);
    // The document name shown in print queues is "小票" followed by the receipt number.
    return printReceiptLayout(layout, copies, QStringLiteral("小票%1").arg(receipt.receiptNumber()), options, error);
}

bool printReceiptLayout(const ReceiptLayout &layout, int copies, const QString &docName,
                        const ReceiptPrintOptions &options, QString *error)
{
    QString why;
    auto fail = [&](const QString &text) {
        if (error) *error = text;
        return false;
    };
    // ESC/POS takes precedence over the other options: pdfPath and preview are ignored on this
    // path.
    if (options.kind == ReceiptPrinterKind::EscPos) {
        if (options.device.trimmed().isEmpty())
            return fail(QStringLiteral("小票打印机设为ESC/POS，但没有设置它的设备，请在系统设置中填写"));
        QByteArray bytes;
        // All copies are joined into one byte stream and sent in a single write. For example, 2
        // copies send escPos() twice, back to back.
        for (int i = 0; i < copies; ++i) bytes += layout.escPos();
        if (!writeToPrinterDevice(options.device.trimmed(), bytes, kEscPosTimeoutMs, &why))
            return fail(QStringLiteral("小票打印出错（%1）：%2").arg(options.device, why));
        return true;
    }

    // A non-empty pdfPath writes a file instead of printing, and preview is not offered for it.
    if (!options.pdfPath.isEmpty()) {
        QPdfWriter pdf(options.pdfPath);
        pdf.setTitle(QStringLiteral("小票"));
        pdf.setResolution(300);
        layout.setUpPage(pdf);
        if (!paintCopies(pdf, layout, copies)) return fail(QStringLiteral("无法写入%1").arg(options.pdfPath));
        return true;
    }

    QPrinter printer(QPrinter::HighResolution);
    const QString name = options.device.trimmed();
    if (!name.isEmpty()) {
        // Only a named printer is checked for existence. An empty name leaves QPrinter on its
        // default printer.
        if (QPrinterInfo::printerInfo(name).isNull())
            return fail(QStringLiteral("找不到打印机“%1”，请检查系统设置中的小票打印机").arg(name));
        printer.setPrinterName(name);
    }
    // A preview needs no printer; printing does.
    if (!options.preview && (printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid()))
        return fail(QStringLiteral("没有可用的打印机，请安装打印机或在系统设置中选择小票打印机"));
    printer.setFullPage(true);
    printer.setDocName(docName);
    layout.setUpPage(printer);
    if (options.preview) {
        QPrintPreviewDialog preview(&printer, options.parent);
        preview.setObjectName(QStringLiteral("ReceiptPreview"));
        preview.setWindowTitle(QStringLiteral("小票预览"));
        // The flag starts true and is ANDed with each paint pass, so once any pass fails it stays
        // false until the preview closes.
        bool painted = true;
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter *p) { painted = paintCopies(*p, layout, copies) && painted; });
        // This blocks until the preview is closed. Printing from inside the preview paints through
        // the same lambda.
        showModal(preview);
        if (!painted) return fail(QStringLiteral("小票预览失败"));
        return true;
    }
    // A stopped queue, or one that refuses jobs, would take the receipt without a word.
    if (const auto problem = printQueueProblem(printer.printerName())) return fail(*problem);
    if (!paintCopies(printer, layout, copies))
        return fail(QStringLiteral("无法在打印机%1上打印小票").arg(printer.printerName()));
    return true;
}
