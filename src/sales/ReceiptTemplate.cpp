#include "sales/ReceiptTemplate.h"

#include "app/Session.h"
#include "sales/Receipt.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QStringEncoder>
#include <cmath>

namespace {

constexpr double kPointMm = 25.4 / 72.0;
constexpr double kLineSpacing = 1.4;   // row height as a multiple of the font size

Qt::Alignment alignment(const QJsonObject &o)
{
    const QString a = o.value(QStringLiteral("align")).toString(QStringLiteral("left"));
    return a == QStringLiteral("center") ? Qt::AlignHCenter : a == QStringLiteral("right") ? Qt::AlignRight : Qt::AlignLeft;
}

bool parseRows(const QJsonObject &root, const char *band, const QString &bandName, std::vector<ReceiptRow> *out, QString *error)
{
    const QJsonValue v = root.value(QLatin1String(band));
    if (v.isUndefined()) return true;
    if (!v.isArray()) {
        *error = QStringLiteral("“%1”必须是一组行").arg(QLatin1String(band));
        return false;
    }
    const QJsonArray rows = v.toArray();
    for (int i = 0; i < rows.size(); ++i) {
        const QString where = QStringLiteral("%1第%2行").arg(bandName).arg(i + 1);
        if (!rows[i].isObject()) {
            *error = where + QStringLiteral("不是对象");
            return false;
        }
        const QJsonObject o = rows[i].toObject();
        ReceiptRow row;
        row.bold = o.value(QStringLiteral("bold")).toBool(false);
        row.large = o.value(QStringLiteral("large")).toBool(false);
        row.size = o.value(QStringLiteral("size")).toDouble(0);
        if (row.size < 0) {
            *error = where + QStringLiteral("的字号不能为负数");
            return false;
        }
        if (o.contains(QStringLiteral("rule"))) {
            row.kind = ReceiptRow::Kind::Rule;
            const QString c = o.value(QStringLiteral("rule")).toString(QStringLiteral("-"));
            if (c.size() != 1 || c.at(0).unicode() > 0x7E || c.at(0).unicode() < 0x21) {
                *error = where + QStringLiteral("的分隔线字符必须是一个半角符号");
                return false;
            }
            row.ruleChar = c.at(0);
        } else if (o.contains(QStringLiteral("cells"))) {
            row.kind = ReceiptRow::Kind::Cells;
            const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
            double total = 0;
            for (const QJsonValue &cv : cells) {
                const QJsonObject c = cv.toObject();
                ReceiptCell cell;
                cell.text = c.value(QStringLiteral("text")).toString();
                cell.widthPercent = c.value(QStringLiteral("w")).toDouble(-1);
                if (cell.widthPercent <= 0) {
                    *error = where + QStringLiteral("的每一格都要有大于零的宽度w（占打印宽度的百分数）");
                    return false;
                }
                total += cell.widthPercent;
                cell.align = alignment(c);
                row.cells.push_back(cell);
            }
            if (row.cells.empty()) {
                *error = where + QStringLiteral("没有任何格（cells）");
                return false;
            }
            if (total > 100.0001) {
                *error = where + QStringLiteral("各格宽度之和超过100");
                return false;
            }
        } else if (o.contains(QStringLiteral("text"))) {
            row.kind = ReceiptRow::Kind::Text;
            row.cells.push_back({o.value(QStringLiteral("text")).toString(), 100, alignment(o)});
        } else {
            *error = where + QStringLiteral("应有text、cells或rule之一");
            return false;
        }
        out->push_back(row);
    }
    return true;
}

// Columns a character takes on an ESC/POS printer: two for Chinese (full-width), one otherwise.
int charColumns(QChar c) { return c.unicode() < 0x80 ? 1 : 2; }

int textColumns(const QString &s)
{
    int n = 0;
    for (QChar c : s) n += charColumns(c);
    return n;
}

// The text cut to at most width columns and padded to exactly width as aligned.
QString fitColumns(const QString &s, int width, Qt::Alignment align)
{
    QString cut;
    int used = 0;
    for (QChar c : s) {
        if (used + charColumns(c) > width) break;
        cut += c;
        used += charColumns(c);
    }
    const int pad = width - used;
    if (align & Qt::AlignRight) return QString(pad, QLatin1Char(' ')) + cut;
    if (align & Qt::AlignHCenter) return QString(pad / 2, QLatin1Char(' ')) + cut + QString(pad - pad / 2, QLatin1Char(' '));
    return cut + QString(pad, QLatin1Char(' '));
}

QString lineColumn(const CartLine &l, const QString &name)
{
    static const QStringList names = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("货号"),
        QStringLiteral("商品类别"), QStringLiteral("尺码"), QStringLiteral("颜色"), QStringLiteral("条形码"),
        QStringLiteral("单价"), QStringLiteral("折扣率"), QStringLiteral("销售价"), QStringLiteral("数量"),
        QStringLiteral("金额合计")};
    switch (names.indexOf(name)) {
    case 0: return QString::number(l.articleId);
    case 1: return l.name;
    case 2: return l.articleNo;
    case 3: return l.category;
    case 4: return l.size;
    case 5: return l.colour;
    case 6: return l.barcode;
    case 7: return l.unitPrice.toString();
    case 8: return l.discountRate.toString();
    case 9: return l.salePrice.toString();
    case 10: return l.quantity.toString();
    case 11: return l.amount.toString();
    default: return QString(QChar(0xFFFF));   // not a column
    }
}

} // namespace

QString fillReceiptFields(const QString &text, const std::function<std::optional<QString>(const QString &)> &lookup)
{
    static const QRegularExpression field(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString out;
    qsizetype last = 0;
    auto it = field.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const std::optional<QString> v = lookup(m.captured(1));
        out += v ? *v : m.captured(0);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

std::optional<QString> ReceiptTemplate::fileNameForStyle(const QString &style)
{
    static const QStringList styles = {QStringLiteral("样式一"), QStringLiteral("样式二"), QStringLiteral("样式三"),
                                       QStringLiteral("样式四"), QStringLiteral("样式五"), QStringLiteral("样式六")};
    const int i = styles.indexOf(style);
    if (i < 0) return std::nullopt;
    return QStringLiteral("自定义报表%1.json").arg(i + 1);
}

std::optional<ReceiptTemplate> ReceiptTemplate::parse(const QByteArray &json, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("不是有效的JSON（第%1个字符附近）").arg(pe.offset);
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    ReceiptTemplate t;
    t.width = root.value(QStringLiteral("width")).toDouble(-1);
    if (t.width < 30 || t.width > 300) {
        *error = QStringLiteral("纸宽width必须是30到300之间的毫米数");
        return std::nullopt;
    }
    t.margin = root.value(QStringLiteral("margin")).toDouble(3);
    if (t.margin < 0 || 2 * t.margin >= t.width) {
        *error = QStringLiteral("边距margin不合适");
        return std::nullopt;
    }
    t.font = root.value(QStringLiteral("font")).toString();
    t.size = root.value(QStringLiteral("size")).toDouble(9);
    if (t.size <= 0) {
        *error = QStringLiteral("字号size必须大于零");
        return std::nullopt;
    }
    t.columns = root.value(QStringLiteral("columns")).toInt(t.width <= 60 ? 32 : 48);
    if (t.columns < 8 || t.columns > 200) {
        *error = QStringLiteral("每行字符数columns必须是8到200之间的整数");
        return std::nullopt;
    }
    if (!parseRows(root, "header", QStringLiteral("表头"), &t.header, error)
        || !parseRows(root, "line", QStringLiteral("明细"), &t.line, error)
        || !parseRows(root, "footer", QStringLiteral("表尾"), &t.footer, error))
        return std::nullopt;
    if (t.header.empty() && t.line.empty() && t.footer.empty()) {
        *error = QStringLiteral("没有任何打印行");
        return std::nullopt;
    }
    return t;
}

std::optional<ReceiptTemplate> ReceiptTemplate::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取小票模板%1：%2").arg(path, f.errorString());
        return std::nullopt;
    }
    QString why;
    auto t = parse(f.readAll(), &why);
    if (!t) *error = QStringLiteral("小票模板%1有误：%2").arg(path, why);
    return t;
}

std::optional<ReceiptTemplate> ReceiptTemplate::forStyle(const QString &style, QString *error)
{
    const auto name = fileNameForStyle(style);
    if (!name) {
        *error = QStringLiteral("小票样式“%1”不存在，请在系统设置中选择样式一至样式六").arg(style);
        return std::nullopt;
    }
    const QString own = paths().shopFile(*name);
    if (!paths().shopDir.isEmpty() && QFileInfo::exists(own)) return load(own, error);
    const QString shipped = paths().programFile(*name);
    if (QFileInfo::exists(shipped)) return load(shipped, error);
    *error = QStringLiteral("找不到小票模板%1").arg(*name);
    return std::nullopt;
}

ReceiptLayout ReceiptLayout::build(const ReceiptTemplate &t, const SaleReceipt &r)
{
    ReceiptLayout layout;
    layout.tpl = &t;
    const QDateTime now = QDateTime::currentDateTime();
    auto variables = [&](const QString &name) { return r.variable(name, now); };
    auto add = [&](const std::vector<ReceiptRow> &rows, const CartLine *line) {
        for (ReceiptRow row : rows) {
            for (ReceiptCell &c : row.cells)
                c.text = fillReceiptFields(c.text, [&](const QString &name) -> std::optional<QString> {
                    if (line) {
                        const QString v = lineColumn(*line, name);
                        if (v != QString(QChar(0xFFFF))) return v;
                    }
                    return variables(name);
                });
            layout.rows.push_back(row);
        }
    };
    add(t.header, nullptr);
    for (const CartLine &l : r.lines) add(t.line, &l);
    add(t.footer, nullptr);
    return layout;
}

double ReceiptLayout::heightMm() const
{
    double h = 2 * tpl->margin;
    for (const ReceiptRow &row : rows) h += (row.size > 0 ? row.size : tpl->size) * (row.large ? 2 : 1) * kPointMm * kLineSpacing;
    return h;
}

void ReceiptLayout::setUpPage(QPagedPaintDevice &device) const
{
    const QPageSize size(QSizeF(tpl->width, heightMm()), QPageSize::Millimeter, QStringLiteral("小票"), QPageSize::ExactMatch);
    device.setPageSize(size);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void ReceiptLayout::paint(QPainter &painter) const
{
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    const double left = tpl->margin * dotsPerMm;
    const double width = (tpl->width - 2 * tpl->margin) * dotsPerMm;
    double y = tpl->margin * dotsPerMm;
    for (const ReceiptRow &row : rows) {
        const double pt = (row.size > 0 ? row.size : tpl->size) * (row.large ? 2 : 1);
        const double h = pt * kPointMm * kLineSpacing * dotsPerMm;
        QFont font(tpl->font.isEmpty() ? QStringLiteral("WenQuanYi Micro Hei") : tpl->font);
        font.setPixelSize(qMax(1, int(std::lround(pt * kPointMm * dotsPerMm))));
        font.setBold(row.bold);
        painter.setFont(font);
        if (row.kind == ReceiptRow::Kind::Rule) {
            QPen pen(Qt::black, qMax(1.0, 0.2 * dotsPerMm), row.ruleChar == QLatin1Char('=') ? Qt::SolidLine : Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(QPointF(left, y + h / 2), QPointF(left + width, y + h / 2));
            painter.setPen(Qt::black);
        } else {
            double x = left;
            for (const ReceiptCell &c : row.cells) {
                const double w = width * c.widthPercent / 100;
                painter.drawText(QRectF(x, y, w, h), int(c.align | Qt::AlignVCenter | Qt::TextSingleLine), c.text);
                x += w;
            }
        }
        y += h;
    }
}

QByteArray ReceiptLayout::escPos() const
{
    QStringEncoder gbk("GBK");
    QByteArray out("\x1B\x40\x1C\x26", 4);   // initialise; Chinese character mode
    for (const ReceiptRow &row : rows) {
        const int cols = row.large ? tpl->columns / 2 : tpl->columns;
        QString text;
        Qt::Alignment align = Qt::AlignLeft;
        if (row.kind == ReceiptRow::Kind::Rule) {
            text = QString(cols, row.ruleChar);
        } else if (row.kind == ReceiptRow::Kind::Text) {
            text = row.cells.front().text;
            align = row.cells.front().align;
        } else {
            int used = 0;
            double percent = 0;
            for (size_t i = 0; i < row.cells.size(); ++i) {
                percent += row.cells[i].widthPercent;
                const int end = int(std::floor(cols * percent / 100 + 1e-9));
                text += fitColumns(row.cells[i].text, end - used, row.cells[i].align);
                used = end;
            }
            while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        }
        if (align != Qt::AlignLeft) out += QByteArray("\x1B\x61", 2) + char(align & Qt::AlignHCenter ? 1 : 2);
        if (row.bold) out += QByteArray("\x1B\x45\x01", 3);
        if (row.large) out += QByteArray("\x1D\x21\x11", 3);
        out += QByteArray(gbk.encode(text));
        out += '\n';
        if (row.large) out += QByteArray("\x1D\x21\x00", 3);
        if (row.bold) out += QByteArray("\x1B\x45\x00", 3);
        if (align != Qt::AlignLeft) out += QByteArray("\x1B\x61\x00", 3);
    }
    out += QByteArray("\x1B\x64\x04", 3);    // feed four lines past the cutter
    out += QByteArray("\x1D\x56\x01", 3);    // partial cut
    return out;
}
