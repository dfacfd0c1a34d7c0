/*
 * Shows a LabelSource's labels one at a time, painted into an image at ten dots per millimetre,
 * with buttons and a spin box to move between them, and prints any range of them through
 * printLabelsOn with a progress dialog that can cancel. Every page change goes through setPage,
 * which clamps the page, updates the spin box and buttons, and calls render; render asks the
 * source only for the label shown, so rows are read in blocks around it. The dialog keeps
 * references to the printer and the source, which must outlive it.
 */
#include "masterdata/ui/LabelPreview.h"

#include "app/PrintQueues.h"
#include "app/Session.h"
#include "masterdata/LabelSource.h"
#include "ui/Messages.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Modal.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// The preview draws a label at ten dots a millimetre: 40 × 30 mm shows as 400 × 300.
constexpr double kDotsPerMm = 10.0;

using controls::button;

} // namespace

LabelPreview::LabelPreview(const LabelPrinter &printer, LabelSource &source, QWidget *parent)
    : QDialog(parent), printer_(printer), source_(source)
{
    setObjectName(QStringLiteral("LabelPreview"));
    setWindowTitle(QStringLiteral("条码标签预览"));

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *print = button(this, QStringLiteral("PrintButton"), QStringLiteral("打印…"));
    first_ = button(this, QStringLiteral("FirstPage"), QStringLiteral("首张"));
    previous_ = button(this, QStringLiteral("PreviousPage"), QStringLiteral("上一张"));
    number_ = new QSpinBox(this);
    number_->setObjectName(QStringLiteral("PageNumber"));
    // At least 1, so an empty source still gives a valid range, and no more than int's maximum
    // because the count is a qint64.
    number_->setRange(1, int(qMin<qint64>(qMax<qint64>(pageCount(), 1), std::numeric_limits<int>::max())));
    // valueChanged then fires only once editing ends, so typing 123 does not render pages 1 and 12
    // on the way.
    number_->setKeyboardTracking(false);
    total_ = new QLabel(QStringLiteral("共%1张").arg(pageCount()), this);
    total_->setObjectName(QStringLiteral("PageCount"));
    next_ = button(this, QStringLiteral("NextPage"), QStringLiteral("下一张"));
    last_ = button(this, QStringLiteral("LastPage"), QStringLiteral("末张"));
    auto *close = button(this, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    bar->addWidget(print);
    bar->addSpacing(16);
    for (QWidget *w : {static_cast<QWidget *>(first_), static_cast<QWidget *>(previous_), static_cast<QWidget *>(number_),
                       static_cast<QWidget *>(total_), static_cast<QWidget *>(next_), static_cast<QWidget *>(last_)})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(close);
    outer->addLayout(bar);

    view_ = new QLabel(this);
    view_->setObjectName(QStringLiteral("PageView"));
    view_->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(view_);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    outer->addWidget(scroll, 1);

    connect(print, &QPushButton::clicked, this, &LabelPreview::PrintClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(first_, &QPushButton::clicked, this, [this] { setPage(1); });
    connect(previous_, &QPushButton::clicked, this, [this] { setPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { setPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { setPage(pageCount()); });
    // setPage sets the spin box with its signals blocked, so this connection does not call setPage
    // again.
    connect(number_, &QSpinBox::valueChanged, this, [this](int v) { setPage(v); });
    resize(720, 520);
    // image_ is still null here, so this first call renders even if page_ already equals 1.
    setPage(1);
}

qint64 LabelPreview::pageCount() const { return source_.count(); }

void LabelPreview::setPage(qint64 page)
{
    // Pages are 1-based and clamped: 0 becomes 1, and a page past the end becomes the last one;
    // with no labels the page is 1.
    page = qBound<qint64>(1, page, qMax<qint64>(pageCount(), 1));
    if (page == page_ && !image_.isNull()) return;
    page_ = page;
    {
        QSignalBlocker block(number_);
        number_->setValue(int(page));
    }
    first_->setEnabled(page > 1);
    previous_->setEnabled(page > 1);
    // With no labels all four buttons are disabled, since page 1 is neither above 1 nor below 0.
    next_->setEnabled(page < pageCount());
    last_->setEnabled(page < pageCount());
    render();
}

void LabelPreview::render()
{
    const QSizeF mm = printer_.labelTemplate().size;
    // A 40 × 30 mm label gives a 400 × 300 image; the 10000 dots per metre set below give
    // paintLabel its scale through the device resolution.
    image_ = QImage(QSize(qRound(mm.width() * kDotsPerMm), qRound(mm.height() * kDotsPerMm)), QImage::Format_RGB32);
    image_.setDotsPerMeterX(qRound(kDotsPerMm * 1000));
    image_.setDotsPerMeterY(qRound(kDotsPerMm * 1000));
    image_.fill(Qt::white);
    if (pageCount() > 0) {
        // LabelSource::row can throw DbError, so the read and the paint run inside guarded.
        guarded([&] {
            // page_ is 1-based and row indexes are 0-based.
            const LabelRow row = source_.row(page_ - 1);
            QPainter painter(&image_);
            printer_.paintLabel(painter, row);
        });
    }
    view_->setPixmap(QPixmap::fromImage(image_));
}

void LabelPreview::PrintClick()
{
    const qint64 count = pageCount();
    if (count <= 0) return;
    QPrinter printer(QPrinter::HighResolution);
    // Full page puts the painter's origin at the paper's corner, matching the margin-less page
    // setUpPage sets.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("条码标签"));
    // The dialog starts on the workstation's label printer (系统设置) while it exists.
    if (const QString chosen = session().LabelPrinter; !chosen.isEmpty() && !QPrinterInfo::printerInfo(chosen).isNull())
        printer.setPrinterName(chosen);
    // Set before the dialog opens, so it starts with the label size.
    printer_.setUpPage(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("LabelPrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, int(qMin<qint64>(count, std::numeric_limits<int>::max())));
    if (showModal(dialog) != QDialog::Accepted) return;

    qint64 first = 0, n = count;
    // fromPage is 1-based and toPage 0 means to the end: with 10 labels and the range 3–20, first
    // is 2 and n is 10 − 2 = 8, labels 3 to 10. A range starting at 12 gives n = −1, which returns
    // below.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        n = qMin<qint64>(count, printer.toPage() > 0 ? printer.toPage() : count) - first;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = page_ - 1;
        n = 1;
    }
    if (n <= 0) return;

    // The bar's maximum is capped at int's maximum; labels are counted as qint64.
    QProgressDialog progress(QStringLiteral("正在打印条码标签……"), QStringLiteral("取消"), 0, int(qMin<qint64>(n, std::numeric_limits<int>::max())), this);
    progress.setObjectName(QStringLiteral("LabelPrintProgress"));
    progress.setWindowTitle(QStringLiteral("打印条码标签"));
    progress.setWindowModality(Qt::WindowModal);
    // Prints that finish within 300 ms never show the dialog.
    progress.setMinimumDuration(300);
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    QString error;
    bool printed = true;
    guarded([&] {
        printed = printLabelsOn(printer, printer_, first, n, [this](qint64 i) { return source_.row(i); },
                                [&](qint64 done, qint64 total) {
            // The text and bar are updated at most every 50 ms, and always on the last label, so a
            // long print does not spend its time redrawing.
            if (done == total || sinceUpdate.elapsed() >= 50) {
                progress.setLabelText(QStringLiteral("正在打印条码标签……（%1/%2）").arg(done).arg(total));
                progress.setValue(int(done));
                sinceUpdate.restart();
            }
            // Returning false stops LabelPrinter::print after this label.
            if (progress.wasCanceled()) {
                printer.abort();
                return false;
            }
            return true;
        }, &error);
    });
    if (!printed) messages().error(QStringLiteral("条码标签没有打印：") + error);
}

// Only output to a real printer first asks printQueueProblem about its queue and stops with that
// text; PDF output skips the check. The reason for a failure goes into *error when error is given.
bool printLabelsOn(QPrinter &printer, const LabelPrinter &labels, qint64 first, qint64 count,
                   const LabelPrinter::RowSource &rowAt, const LabelPrinter::Progress &progress, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error) *error = text;
        return false;
    };
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        if (const auto problem = printQueueProblem(printer.printerName())) return fail(*problem);
    }
    if (!labels.print(printer, first, count, rowAt, progress))
        return fail(QStringLiteral("无法在打印机“%1”上打印条码标签").arg(printer.printerName()));
    return true;
}
