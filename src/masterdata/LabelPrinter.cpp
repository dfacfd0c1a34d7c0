/*
 * Lays out label templates on a paged device, one page per row of field values, each page sized
 * exactly to the template in millimetres. Each template object is drawn either as text with its
 * bracketed fields filled in or as a barcode through paintBarcodeSymbol. The vector overload of
 * print and writePdf both lead to the counted print. That print sets the page up, begins the
 * painter, paints the labels one by one and asks progress after each.
 */
#include "masterdata/LabelPrinter.h"

#include "masterdata/BarcodePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <cmath>

namespace {

QFont fontFor(const LabelTemplate &t, const LabelObject &o)
{
    // The object's font is used first, then the template's, then WenQuanYi Micro Hei; the size is
    // in points.
    QFont f(o.font.isEmpty() ? (t.font.isEmpty() ? QStringLiteral("WenQuanYi Micro Hei") : t.font) : o.font);
    f.setPointSizeF(o.size);
    f.setBold(o.bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace

QString LabelPrinter::fill(const QString &text, const LabelRow &row)
{
    // A field is a bracketed name with no brackets inside. With the row {货号: A01}, "货号:[货号] [颜色]"
    // becomes "货号:A01 [颜色]".
    static const QRegularExpression field(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString out;
    qsizetype last = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Copies the literal text between the previous match and this one.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        // An unknown name stays as written, so a misspelt field shows on the label.
        out += row.contains(name) ? row.value(name) : m.captured(0);
        last = m.capturedEnd();
    }
    // Appends the tail after the last field, or the whole text when there is no field.
    out += QStringView(text).mid(last);
    return out;
}

void LabelPrinter::setUpPage(QPagedPaintDevice &device) const
{
    // The page has the template's size and zero margins, so template millimetres are measured from
    // the page's top-left corner.
    const QPageSize size(template_.size, QPageSize::Millimeter, QStringLiteral("条码标签"), QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool LabelPrinter::print(QPagedPaintDevice &device, const std::vector<LabelRow> &rows) const
{
    return print(device, 0, qint64(rows.size()), [&rows](qint64 i) { return rows[size_t(i)]; });
}

bool LabelPrinter::print(QPagedPaintDevice &device, qint64 first, qint64 count, const RowSource &rowAt,
                         const Progress &progress) const
{
    setUpPage(device);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    bool stopped = false;
    for (qint64 i = 0; i < count && !stopped; ++i) {
        // The device starts on its first page; each further label opens a new one.
        if (i > 0) device.newPage();
        paintLabel(painter, rowAt(first + i));
        // When progress returns false, printing stops after the label just painted.
        stopped = progress && !progress(i + 1, count);
    }
    // Ending a printer's painter hands the job over; a stopped print has nothing to hand.
    const bool ended = painter.end();
    return ended || stopped;
}

bool LabelPrinter::writePdf(const QString &path, const std::vector<LabelRow> &rows, QString *error) const
{
    QPdfWriter pdf(path);
    // At 1200 dpi, paintLabel's dotsPerMm is about 47.2, so template millimetres become fine
    // device coordinates.
    pdf.setResolution(1200);
    pdf.setTitle(QStringLiteral("条码标签"));
    pdf.setCreator(QStringLiteral("Quenvar"));
    if (!print(pdf, rows)) {
        *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    return true;
}

void LabelPrinter::paintLabel(QPainter &painter, const LabelRow &row) const
{
    // Template rectangles are in millimetres; both axes are converted with the device's horizontal
    // logical dpi.
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    painter.save();
    for (const LabelObject &o : template_.objects) {
        const QRectF area(o.rect.x() * dotsPerMm, o.rect.y() * dotsPerMm, o.rect.width() * dotsPerMm,
                          o.rect.height() * dotsPerMm);
        if (o.kind == LabelObject::Kind::Barcode) {
            // A barcode object encodes the row's value for its field, not its text.
            paintBarcode(painter, o, area, row.value(o.field));
            continue;
        }
        painter.setFont(fontFor(template_, o));
        painter.setPen(Qt::black);
        // Filled text wider than the area is cut with an ellipsis so that it stays on one line.
        const QString text = painter.fontMetrics().elidedText(fill(o.text, row), Qt::ElideRight, int(area.width()));
        painter.drawText(area, int(o.align | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
    painter.restore();
}

void LabelPrinter::paintBarcode(QPainter &painter, const LabelObject &o, const QRectF &area, const QString &data) const
{
    if (data.isEmpty()) return;
    QFont font = fontFor(template_, o);
    painter.setFont(font);
    // Room for the human-readable line is taken from the bottom only when showText is set.
    const double textHeight = o.showText ? QFontMetricsF(font, painter.device()).height() : 0;

    // The bars keep at least a third of the area: a 90-dot area with 70-dot text gets 30-dot bars.
    const QRectF bars(area.x(), area.y(), area.width(), qMax(area.height() - textHeight, area.height() / 3));
    const std::optional<QRectF> drawn = paintBarcodeSymbol(painter, o.symbology, data, bars);
    if (!drawn) {
        // Not encodable in this symbology (e.g. Chinese in Code 128): say so on the label.
        painter.setPen(Qt::black);
        // A frame and the message mark where the barcode would have been.
        painter.drawRect(area);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("无法生成条码：%1").arg(data));
        return;
    }
    if (o.showText) {
        painter.setPen(Qt::black);
        // The text sits right under the bars that were actually drawn, which for a linear symbol
        // is the bottom of bars.
        const QRectF textArea(area.x(), drawn->bottom(), area.width(), textHeight);
        painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, data);
    }
}
