/*
 * Reads, checks, writes and renders receipt templates. A template is a JSON object with paper
 * width, margin, font size, columns per line, and three bands of rows: the header, a line band
 * repeated for each cart line, and the footer. parse checks every field and row and stops with a
 * Chinese reason at the first fault; load, forStyle and inspect add file handling, style-to-file
 * naming and the state of a shop's own file. ReceiptLayout::build fills the [name] fields of
 * copied rows from a SaleReceipt. The layout is then either painted on a page sized to its rows or
 * turned into an ESC/POS byte stream, and toJson writes a template back in the form parse reads.
 */
#include "sales/ReceiptTemplate.h"

#include "app/Session.h"
#include "masterdata/BarcodePainter.h"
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
#include <QSaveFile>
#include <QStringEncoder>
#include <cmath>

namespace {

// Millimetres in one typographic point: 25.4 mm per inch over 72 points, about 0.353.
constexpr double kPointMm = 25.4 / 72.0;
constexpr double kLineSpacing = 1.4;   // row height as a multiple of the font size

Qt::Alignment alignment(const QJsonObject &o)
{
    // A missing or unknown align value means left.
    const QString a = o.value(QStringLiteral("align")).toString(QStringLiteral("left"));
    return a == QStringLiteral("center") ? Qt::AlignHCenter : a == QStringLiteral("right") ? Qt::AlignRight : Qt::AlignLeft;
}

bool parseRows(const QJsonObject &root, const char *band, const QString &bandName, std::vector<ReceiptRow> *out, QString *error)
{
    const QJsonValue v = root.value(QLatin1String(band));
    // An absent band counts as empty, not as an error; parse only refuses a template whose three
    // bands are all empty.
    if (v.isUndefined()) return true;
    if (!v.isArray()) {
        *error = QStringLiteral("“%1”必须是一组行").arg(QLatin1String(band));
        return false;
    }
    const QJsonArray rows = v.toArray();
    for (int i = 0; i < rows.size(); ++i) {
        // Rows are counted from one in messages; the third header row is 表头第3行.
        const QString where = QStringLiteral("%1第%2行").arg(bandName).arg(i + 1);
        if (!rows[i].isObject()) {
            *error = where + QStringLiteral("不是对象");
            return false;
        }
        const QJsonObject o = rows[i].toObject();
        ReceiptRow row;
        row.bold = o.value(QStringLiteral("bold")).toBool(false);
        row.large = o.value(QStringLiteral("large")).toBool(false);
        // A size of 0 means the template's own size, which rowHeightMm and paint fall back to.
        row.size = o.value(QStringLiteral("size")).toDouble(0);
        if (row.size < 0) {
            *error = where + QStringLiteral("的字号不能为负数");
            return false;
        }
        // The kind is fixed by the first key found in the order rule, cells, barcode, text, so a
        // row holding both text and cells is a cells row.
        if (o.contains(QStringLiteral("rule"))) {
            row.kind = ReceiptRow::Kind::Rule;
            const QString c = o.value(QStringLiteral("rule")).toString(QStringLiteral("-"));
            // Only one printable ASCII character from ! to ~ is accepted, so the rule fills one
            // ESC/POS column per character. A space or a full-width dash is refused.
            if (c.size() != 1 || c.at(0).unicode() > 0x7E || c.at(0).unicode() < 0x21) {
                *error = where + QStringLiteral("的分隔线字符必须是一个半角符号");
                return false;
            }
            row.ruleChar = c.at(0);
        } else if (o.contains(QStringLiteral("cells"))) {
            row.kind = ReceiptRow::Kind::Cells;
            // A cells value that is not an array reads as empty and is refused below for having no
            // cells. A cell that is not an object has no w and is refused for its width.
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
            // Widths may add up to less than 100, which leaves the right of the line blank. The
            // small tolerance lets decimal widths whose sum rounds a hair above 100 pass.
            if (total > 100.0001) {
                *error = where + QStringLiteral("各格宽度之和超过100");
                return false;
            }
        } else if (o.contains(QStringLiteral("barcode"))) {
            row.kind = ReceiptRow::Kind::Barcode;
            const QJsonValue b = o.value(QStringLiteral("barcode"));
            if (!b.isString() || b.toString().trimmed().isEmpty()) {
                *error = where + QStringLiteral("的条码barcode必须是一段文字，如[小票编号]");
                return false;
            }
            // The barcode height defaults to 10 mm.
            row.height = o.value(QStringLiteral("height")).toDouble(10);
            if (row.height < 3 || row.height > 50) {
                *error = where + QStringLiteral("的条码高度height必须是3到50之间的毫米数");
                return false;
            }
            // The barcode data is kept as one full-width centred cell, so field filling treats it
            // like any other cell.
            row.cells.push_back({b.toString(), 100, Qt::AlignHCenter});
        } else if (o.contains(QStringLiteral("text"))) {
            row.kind = ReceiptRow::Kind::Text;
            row.cells.push_back({o.value(QStringLiteral("text")).toString(), 100, alignment(o)});
        } else {
            *error = where + QStringLiteral("应有text、cells、rule或barcode之一");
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
        // A character that would cross the width is dropped along with everything after it, so a
        // two-column character is never split. The column it leaves becomes padding.
        if (used + charColumns(c) > width) break;
        cut += c;
        used += charColumns(c);
    }
    // For example, 商品A uses 2 + 2 + 1 = 5 columns. In width 6, pad is 1; centred, it gets no space
    // before and one after.
    const int pad = width - used;
    if (align & Qt::AlignRight) return QString(pad, QLatin1Char(' ')) + cut;
    if (align & Qt::AlignHCenter) return QString(pad / 2, QLatin1Char(' ')) + cut + QString(pad - pad / 2, QLatin1Char(' '));
    return cut + QString(pad, QLatin1Char(' '));
}

QString lineColumn(const CartLine &l, const QString &name)
{
    // The index in receiptColumnNames selects the field, so that list's order and these cases must
    // stay in step.
    switch (receiptColumnNames().indexOf(name)) {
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
    // build compares results against this same value to tell a column from anything else. A real
    // column that is empty still counts as a column.
    default: return QString(QChar(0xFFFF));   // not a column
    }
}

const char *alignName(Qt::Alignment a)
{
    // Center is tested before right; flags holding neither are written as left.
    return a & Qt::AlignHCenter ? "center" : a & Qt::AlignRight ? "right" : "left";
}

// align, bold, large and size are written only when they differ from parse's defaults, so a
// template read and written back keeps its meaning.
QJsonArray rowsJson(const std::vector<ReceiptRow> &rows)
{
    QJsonArray out;
    for (const ReceiptRow &row : rows) {
        QJsonObject o;
        switch (row.kind) {
        case ReceiptRow::Kind::Text:
            // A text row with no cell is written with empty text rather than skipped.
            o.insert(QStringLiteral("text"), row.cells.empty() ? QString() : row.cells.front().text);
            if (!row.cells.empty() && row.cells.front().align != Qt::AlignLeft)
                o.insert(QStringLiteral("align"), QLatin1String(alignName(row.cells.front().align)));
            break;
        case ReceiptRow::Kind::Cells: {
            QJsonArray cells;
            for (const ReceiptCell &c : row.cells) {
                QJsonObject cell{{QStringLiteral("text"), c.text}, {QStringLiteral("w"), c.widthPercent}};
                if (c.align != Qt::AlignLeft) cell.insert(QStringLiteral("align"), QLatin1String(alignName(c.align)));
                cells.append(cell);
            }
            o.insert(QStringLiteral("cells"), cells);
            break;
        }
        case ReceiptRow::Kind::Rule:
            o.insert(QStringLiteral("rule"), QString(row.ruleChar));
            break;
        case ReceiptRow::Kind::Barcode:
            o.insert(QStringLiteral("barcode"), row.cells.empty() ? QString() : row.cells.front().text);
            o.insert(QStringLiteral("height"), row.height);
            break;
        }
        if (row.bold) o.insert(QStringLiteral("bold"), true);
        if (row.large) o.insert(QStringLiteral("large"), true);
        if (row.size > 0) o.insert(QStringLiteral("size"), row.size);
        out.append(o);
    }
    return out;
}

// Height of a row in millimetres.
double rowHeightMm(const ReceiptRow &row, double templateSize)
{
    if (row.kind == ReceiptRow::Kind::Barcode) return row.height + 2;   // a millimetre clear above and below
    // A 9 pt row is 9 × 0.353 × 1.4 ≈ 4.45 mm high, and a large one twice that.
    return (row.size > 0 ? row.size : templateSize) * (row.large ? 2 : 1) * kPointMm * kLineSpacing;
}

// The data symbols of ESC/POS Code 128 data: a code-set switch and a doubled "{"
// are one symbol each, and the first switch is the start symbol itself.
int code128Symbols(const QByteArray &data)
{
    int n = 0;
    // Each pass steps over one symbol: two bytes for a {-pair, one otherwise. For {B A B {C
    // followed by the byte 12, n reaches 5 and the result is 4, leaving out the start symbol.
    for (qsizetype i = 0; i < data.size(); ++n) i += data.at(i) == '{' ? 2 : 1;
    return n - 1;
}

QString unencodableText(const QString &data) { return QStringLiteral("无法生成条码：%1").arg(data); }

} // namespace

const QStringList &receiptVariableNames()
{
    // These names may appear in any band. build prints a listed name as nothing when the sale has
    // no value for it, while an unknown name keeps its brackets.
    static const QStringList names = {QStringLiteral("小票标题"), QStringLiteral("操作员"), QStringLiteral("合计金额"),
        QStringLiteral("付款"), QStringLiteral("找零"), QStringLiteral("代金卷支付"), QStringLiteral("储值卡支付"),
        QStringLiteral("信用卡支付"), QStringLiteral("时间"), QStringLiteral("小票编号"), QStringLiteral("合计数量"),
        QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("本次积分"), QStringLiteral("累计积分")};
    return names;
}

const QStringList &receiptColumnNames()
{
    // Only line rows use these names, and their order is the index lineColumn switches on.
    static const QStringList names = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("货号"),
        QStringLiteral("商品类别"), QStringLiteral("尺码"), QStringLiteral("颜色"), QStringLiteral("条形码"),
        QStringLiteral("单价"), QStringLiteral("折扣率"), QStringLiteral("销售价"), QStringLiteral("数量"),
        QStringLiteral("金额合计")};
    return names;
}

std::optional<QByteArray> escPosCode128(const QString &text)
{
    // Only printable ASCII can be encoded. Empty text or any other character gives nothing, and
    // the callers then print a notice instead.
    if (text.isEmpty()) return std::nullopt;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return std::nullopt;
    auto isDigit = [&](qsizetype i) { return i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    QByteArray out;
    char set = 0;
    for (qsizetype i = 0; i < text.size();) {
        // run counts the digits starting at i. Runs shorter than four are sent one character at a
        // time in set B.
        qsizetype run = 0;
        while (isDigit(i + run)) ++run;
        if (run >= 4) {
            // An odd digit goes first in set B, the even rest in pairs in set C.
            if (run % 2) {
                if (set != 'B') out += "{B";
                set = 'B';
                out += char(text.at(i).unicode());
                ++i;
                --run;
            }
            if (set != 'C') out += "{C";
            set = 'C';
            // For 12345 the run is odd, so 1 goes in set B. Then 23 and 45 go in set C as the byte
            // values 23 and 45.
            for (qsizetype k = 0; k < run; k += 2)
                out += char((text.at(i + k).unicode() - '0') * 10 + (text.at(i + k + 1).unicode() - '0'));
            i += run;
            continue;
        }
        if (set != 'B') out += "{B";
        set = 'B';
        const char c = char(text.at(i).unicode());
        out += c;
        // A literal { is doubled; code128Symbols counts such a pair as one symbol.
        if (c == '{') out += '{';
        ++i;
    }
    // The length reaches the printer in a single byte, so longer data is refused.
    if (out.size() > 255) return std::nullopt;
    return out;
}

QString fillReceiptFields(const QString &text, const std::function<std::optional<QString>(const QString &)> &lookup)
{
    // A field is a bracketed name with no brackets inside it. [] is not a field, and [[时间]] fills
    // only the inner pair, keeping the outer brackets.
    static const QRegularExpression field(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString out;
    qsizetype last = 0;
    auto it = field.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const std::optional<QString> v = lookup(m.captured(1));
        // A name the lookup does not know is left exactly as written, brackets included.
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
    // 样式一 maps to 自定义报表1.json, and so on up to 样式六 and 自定义报表6.json.
    return QStringLiteral("自定义报表%1.json").arg(i + 1);
}

std::optional<ReceiptTemplate> ReceiptTemplate::parse(const QByteArray &json, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // Both a syntax error and valid JSON that is not an object are refused here.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("不是有效的JSON（第%1个字符附近）").arg(pe.offset);
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    ReceiptTemplate t;
    // A missing or non-numeric width reads as -1 and fails the range check, so width is the only
    // setting a template must give.
    t.width = root.value(QStringLiteral("width")).toDouble(-1);
    if (t.width < 30 || t.width > 300) {
        *error = QStringLiteral("纸宽width必须是30到300之间的毫米数");
        return std::nullopt;
    }
    t.margin = root.value(QStringLiteral("margin")).toDouble(3);
    // The two margins must leave some printable width; on 58 mm paper a margin of 29 is refused.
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
    // columns defaults to 32 for paper up to 60 mm and to 48 above. This matches what the format
    // comment gives for 58 mm and 80 mm paper.
    t.columns = root.value(QStringLiteral("columns")).toInt(t.width <= 60 ? 32 : 48);
    if (t.columns < 8 || t.columns > 200) {
        *error = QStringLiteral("每行字符数columns必须是8到200之间的整数");
        return std::nullopt;
    }
    // The bands are parsed in order, and the first faulty row stops the parse with its message.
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
    const QByteArray bytes = f.readAll();
    // A file that is not ours is reported as an old report to redesign, not as a JSON syntax
    // error.
    if (!isOurFormat(bytes)) {
        *error = QStringLiteral("小票模板%1是旧格式的报表，不能打印，请在系统设置的【预览和自定义默认小票】中重新设计").arg(path);
        return std::nullopt;
    }
    QString why;
    auto t = parse(bytes, &why);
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
    // The shop's own file wins when a shop folder is set and the file exists; otherwise the
    // program folder's copy is used. An own file that exists but is unreadable or faulty is an
    // error, not a reason to fall back.
    if (!paths().shopDir.isEmpty() && QFileInfo::exists(own)) return load(own, error);
    const QString shipped = paths().programFile(*name);
    if (QFileInfo::exists(shipped)) return load(shipped, error);
    *error = QStringLiteral("找不到小票模板%1").arg(*name);
    return std::nullopt;
}

bool ReceiptTemplate::isOurFormat(const QByteArray &bytes)
{
    // Ours is a JSON object; an old report is binary or XML. A JSON object cut
    // short or mistyped is still ours, only wrong.
    QByteArray start = bytes.trimmed();
    if (start.startsWith("\xEF\xBB\xBF")) start = start.mid(3).trimmed();
    if (!start.startsWith('{')) return false;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    // Text that starts with a brace but does not parse still counts as ours, so load reports its
    // JSON fault instead of calling it an old report.
    if (pe.error != QJsonParseError::NoError) return true;
    const QJsonObject o = doc.object();
    // A parsed object needs at least one of these keys; any other JSON object is not taken as a
    // template.
    for (const char *key : {"width", "header", "line", "footer"})
        if (o.contains(QLatin1String(key))) return true;
    return false;
}

namespace {
const char *const kFormatComment =
    "小票模板：width为纸宽（毫米，58或80），margin为左右留白，size为字号（磅），columns为ESC/POS小票机每行可打的半角字符数"
    "（58毫米纸32，80毫米纸48）。header各行打印一次，line各行按每一条销售明细各打印一次，footer各行最后打印一次。"
    "每行是text（一段文字，align可为left、center、right）、cells（一行分格，w为占打印宽度的百分数）、rule（分隔线，给出一个半角字符）"
    "或barcode（Code 128条码，如[小票编号]，height为条码高度毫米数）；bold为粗体，large为放大。文字中的[名称]打印对应内容："
    "小票标题、操作员、合计金额、付款、找零、代金卷支付、储值卡支付、信用卡支付、时间、小票编号、合计数量、会员卡号、会员姓名、"
    "本次积分、累计积分；明细行中另有商品编码、商品名称、货号、商品类别、尺码、颜色、条形码、单价、折扣率、销售价、数量、金额合计。"
    "可在系统设置的【预览和自定义默认小票】中修改。";
} // namespace

QByteArray ReceiptTemplate::toJson() const
{
    QJsonObject root;
    // parse ignores the comment key. It carries the format's description for whoever edits the
    // file by hand.
    root.insert(QStringLiteral("comment"), QString::fromUtf8(kFormatComment));
    root.insert(QStringLiteral("width"), width);
    root.insert(QStringLiteral("margin"), margin);
    root.insert(QStringLiteral("font"), font);
    root.insert(QStringLiteral("size"), size);
    root.insert(QStringLiteral("columns"), columns);
    root.insert(QStringLiteral("header"), rowsJson(header));
    root.insert(QStringLiteral("line"), rowsJson(line));
    root.insert(QStringLiteral("footer"), rowsJson(footer));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ReceiptTemplateFile> ReceiptTemplateFile::inspect(const QString &style, QString *error)
{
    const auto name = ReceiptTemplate::fileNameForStyle(style);
    if (!name) {
        *error = QStringLiteral("小票样式“%1”不存在，请选择样式一至样式六").arg(style);
        return std::nullopt;
    }
    ReceiptTemplateFile f;
    f.path = paths().shopFile(*name);
    // The old report of the same style has the same name ending in .frf, such as 自定义报表2.frf. It is
    // only looked at when no JSON file exists.
    QString oldName = *name;
    oldName.replace(QStringLiteral(".json"), QStringLiteral(".frf"));
    const QString oldReport = paths().shopFile(oldName);
    if (QFileInfo::exists(f.path)) {
        QFile file(f.path);
        // An unreadable own file is Broken and is its own oldPath.
        if (!file.open(QIODevice::ReadOnly)) {
            f.state = State::Broken;
            f.oldPath = f.path;
            f.problem = QStringLiteral("无法读取%1：%2").arg(f.path, file.errorString());
        } else {
            const QByteArray bytes = file.readAll();
            QString why;
            f.tpl = ReceiptTemplate::parse(bytes, &why);
            // A valid own template returns at once as Own. Every other case goes on to load the
            // shipped default as the starting template.
            if (f.tpl) {
                f.state = State::Own;
                return f;
            }
            f.oldPath = f.path;
            // A JSON file with faults is Broken and keeps parse's reason; any other content makes
            // it an old-format report.
            if (ReceiptTemplate::isOurFormat(bytes)) {
                f.state = State::Broken;
                f.problem = why;
            } else {
                f.state = State::OldFormat;
            }
        }
    } else if (QFileInfo::exists(oldReport)) {
        f.state = State::OldFormat;
        f.oldPath = oldReport;
    }
    const QString shipped = paths().programFile(*name);
    QString why;
    f.tpl = QFileInfo::exists(shipped) ? ReceiptTemplate::load(shipped, &why) : std::nullopt;
    // When the default is missing or faulty, error is set even though a template is still
    // returned, so the caller can show why while offering the fallback.
    if (!f.tpl) {
        // Without the default the shop can still design its own, from a title and a line.
        *error = why.isEmpty() ? QStringLiteral("找不到默认的小票模板%1").arg(shipped) : why;
        ReceiptTemplate t;
        ReceiptRow title;
        title.cells = {{QStringLiteral("[小票标题]"), 100, Qt::AlignHCenter}};
        title.bold = true;
        ReceiptRow line;
        line.kind = ReceiptRow::Kind::Cells;
        line.cells = {{QStringLiteral("[商品名称]"), 70, Qt::AlignLeft}, {QStringLiteral("[金额合计]"), 30, Qt::AlignRight}};
        t.header = {title};
        t.line = {line};
        f.tpl = t;
    }
    return f;
}

bool saveReceiptTemplate(const ReceiptTemplate &t, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the previous template in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入%1：%2").arg(path, out.errorString());
        return false;
    }
    const QByteArray bytes = t.toJson();
    // A short write is caught before commit, and commit also fails when writing hit an error.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("无法写入%1：%2").arg(path, out.errorString());
        return false;
    }
    return true;
}

std::optional<QString> keepBackupCopy(const QString &path, QString *error)
{
    QString target = path + QStringLiteral(".bak");
    // The first free name is taken: x.bak, then x.1.bak, x.2.bak and so on, so earlier backups are
    // kept.
    for (int i = 1; QFileInfo::exists(target); ++i) target = path + QStringLiteral(".%1.bak").arg(i);
    QFile source(path);
    if (!source.copy(target)) {
        *error = QStringLiteral("无法把%1另存为%2：%3").arg(path, target, source.errorString());
        return std::nullopt;
    }
    return target;
}

ReceiptLayout ReceiptLayout::build(const ReceiptTemplate &t, const SaleReceipt &r)
{
    ReceiptLayout layout;
    // The layout keeps a pointer to the template, which must outlive it; heightMm, paint and
    // escPos all read through it.
    layout.tpl = &t;
    // now is taken once, so every [时间] on the receipt shows the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    auto variables = [&](const QString &name) { return r.variable(name, now); };
    auto add = [&](const std::vector<ReceiptRow> &rows, const CartLine *line) {
        // Each row is copied, so filling its fields never changes the template.
        for (ReceiptRow row : rows) {
            for (ReceiptCell &c : row.cells)
                c.text = fillReceiptFields(c.text, [&](const QString &name) -> std::optional<QString> {
                    // Line rows look up cart columns first and only then receipt variables; header
                    // and footer rows pass no line.
                    if (line) {
                        const QString v = lineColumn(*line, name);
                        if (v != QString(QChar(0xFFFF))) return v;
                    }
                    if (std::optional<QString> v = variables(name)) return v;
                    // A variable this sale has no value for (本次积分 without a member)
                    // prints as nothing, never as its bracketed name.
                    if (receiptVariableNames().contains(name)) return QString();
                    return std::nullopt;
                });
            // A barcode whose data fills to blank is left out entirely, so it takes no height. An
            // example is [会员卡号] on a sale without a member.
            if (row.kind == ReceiptRow::Kind::Barcode && row.cells.front().text.trimmed().isEmpty()) continue;
            layout.rows.push_back(row);
        }
    };
    add(t.header, nullptr);
    // The line band repeats once per cart line in cart order; an empty cart prints only header and
    // footer.
    for (const CartLine &l : r.lines) add(t.line, &l);
    add(t.footer, nullptr);
    return layout;
}

double ReceiptLayout::heightMm() const
{
    // The margin is counted at top and bottom, so the page is exactly as tall as the rows it holds
    // plus both margins.
    double h = 2 * tpl->margin;
    for (const ReceiptRow &row : rows) h += rowHeightMm(row, tpl->size);
    return h;
}

void ReceiptLayout::setUpPage(QPagedPaintDevice &device) const
{
    // The page is cut to the receipt's width and computed height. Device margins are zero because
    // the template's own margin is drawn in.
    const QPageSize size(QSizeF(tpl->width, heightMm()), QPageSize::Millimeter, QStringLiteral("小票"), QPageSize::ExactMatch);
    device.setPageSize(size);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void ReceiptLayout::paint(QPainter &painter) const
{
    // Millimetres are converted through the painter's logical DPI, so the same layout fits a
    // preview and a printer. At 203 dpi a millimetre is about 8 dots.
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    const double left = tpl->margin * dotsPerMm;
    const double width = (tpl->width - 2 * tpl->margin) * dotsPerMm;
    double y = tpl->margin * dotsPerMm;
    for (const ReceiptRow &row : rows) {
        const double pt = (row.size > 0 ? row.size : tpl->size) * (row.large ? 2 : 1);
        const double h = rowHeightMm(row, tpl->size) * dotsPerMm;
        QFont font(tpl->font.isEmpty() ? QStringLiteral("WenQuanYi Micro Hei") : tpl->font);
        // The pixel size comes from points through millimetres, so text keeps its size at any DPI;
        // it is never below one pixel.
        font.setPixelSize(qMax(1, int(std::lround(pt * kPointMm * dotsPerMm))));
        font.setBold(row.bold);
        painter.setFont(font);
        if (row.kind == ReceiptRow::Kind::Barcode) {
            const QString data = row.cells.front().text;
            const QRectF bars(left, y + dotsPerMm, width, row.height * dotsPerMm);
            // When paintBarcodeSymbol reports failure, the notice is written across the row's full
            // height instead.
            if (!paintBarcodeSymbol(painter, code128Symbology(), data, bars))
                painter.drawText(QRectF(left, y, width, h), int(Qt::AlignCenter | Qt::TextWordWrap), unencodableText(data));
        } else if (row.kind == ReceiptRow::Kind::Rule) {
            // The character = draws a solid line and any other a dashed one; on ESC/POS the rule
            // repeats the character itself.
            QPen pen(Qt::black, qMax(1.0, 0.2 * dotsPerMm), row.ruleChar == QLatin1Char('=') ? Qt::SolidLine : Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(QPointF(left, y + h / 2), QPointF(left + width, y + h / 2));
            painter.setPen(Qt::black);
        } else {
            double x = left;
            for (const ReceiptCell &c : row.cells) {
                // Each cell takes its percent of the printable width, starting where the previous
                // one ended.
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
    // Text is sent in GBK, where a Chinese character takes two bytes, matching the two columns
    // charColumns counts for it.
    QStringEncoder gbk("GBK");
    QByteArray out("\x1B\x40\x1C\x26", 4);   // initialise; Chinese character mode
    for (const ReceiptRow &row : rows) {
        // Large rows are double width, so only half the columns fit.
        const int cols = row.large ? tpl->columns / 2 : tpl->columns;
        QString text;
        Qt::Alignment align = Qt::AlignLeft;
        if (row.kind == ReceiptRow::Kind::Barcode) {
            const QString data = row.cells.front().text;
            if (const std::optional<QByteArray> code = escPosCode128(data)) {
                // Font A is twelve dots wide, so a line of columns characters is the printable width in dots.
                const int dots = tpl->columns * 12;
                // Eleven modules a symbol (start, data, check), thirteen for the stop, ten of quiet zone each side.
                const int modules = 11 * (code128Symbols(*code) + 2) + 13 + 20;
                // For 48 columns (576 dots) and 10 data symbols, 11 × 12 + 13 + 20 = 165 modules,
                // and 576 / 165 gives 3-dot bars. Data needing more room is still printed with
                // 2-dot bars.
                const int module = qBound(2, dots / qMax(1, modules), 3);
                // The default height of 10 mm gives 80 dots.
                const int heightDots = qBound(1, int(std::lround(row.height * 8)), 255);   // eight dots a millimetre
                out += QByteArray("\x1B\x61\x01", 3);                  // centre
                out += QByteArray("\x1D\x68", 2) + char(heightDots);   // GS h: height
                out += QByteArray("\x1D\x77", 2) + char(module);       // GS w: module width
                out += QByteArray("\x1D\x48\x00", 3);                  // GS H: no text under it
                out += QByteArray("\x1D\x6B\x49", 3) + char(code->size()) + *code;   // GS k 73: Code 128
                out += QByteArray("\x1B\x61\x00", 3);
                continue;
            }
            // Unencodable data falls through to a centred text line carrying the notice.
            text = unencodableText(data);
            align = Qt::AlignHCenter;
        } else if (row.kind == ReceiptRow::Kind::Rule) {
            // The rule character is repeated across the row's columns, so a large row gets half as
            // many.
            text = QString(cols, row.ruleChar);
        } else if (row.kind == ReceiptRow::Kind::Text) {
            text = row.cells.front().text;
            align = row.cells.front().align;
        } else {
            int used = 0;
            double percent = 0;
            for (size_t i = 0; i < row.cells.size(); ++i) {
                percent += row.cells[i].widthPercent;
                // Each cell ends at its running percent of the columns, rounded down, so the cells
                // never add up past the line. Cells of 70 and 30 on 32 columns end at 22 and 32,
                // giving widths of 22 and 10.
                const int end = int(std::floor(cols * percent / 100 + 1e-9));
                text += fitColumns(row.cells[i].text, end - used, row.cells[i].align);
                used = end;
            }
            while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        }
        // Alignment, bold and double size are switched on only for this row and switched back
        // after its line feed, so every row starts from plain left-aligned text.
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
