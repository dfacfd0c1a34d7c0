/*
 * Turns an Excel file into rows of text and writes member rows out as an .xlsx file.
 * readSpreadsheet checks the file's first bytes and sends it to readXlsx, which streams the zip's
 * workbook, relationships, shared strings, styles and active sheet through QXmlStreamReader, or to
 * readXls, which runs libfreexl in a forked child and gets the rows back through a pipe. Both
 * readers turn numbers into text through spreadsheetNumberText, and date-styled .xlsx numbers
 * through serialText, so every cell is plain text. SpreadsheetWriter calls libxlsxwriter through
 * pointers loaded once by xlsxWriter(): construct it, write cells and end each row in order, then
 * call finish; destroying it unfinished deletes the file.
 */
#include "customers/Spreadsheet.h"

#include "app/Money.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <xlsxwriter.h>

#include <QDataStream>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Rows and columns count from 1. Anything outside the stored grid reads as an empty string, so
// trailing cells dropped from a row and rows beyond the end read as blank.
QString SheetData::cell(int row, int column) const
{
    if (row < 1 || row > int(rows.size())) return {};
    const QStringList &r = rows[row - 1];
    return column >= 1 && column <= r.size() ? r[column - 1] : QString();
}

// Gives the text a member field should hold for a number cell. Plain integers lose their leading
// zeros ("007" gives "7", "-000" gives "0"). Decimal or exponent forms that are whole keep every
// digit ("1.5E2": digits "15", point 1+2=3, padded to "150"). Anything else goes through a double.
// Text that is not a number comes back unchanged and untrimmed.
QString spreadsheetNumberText(const QString &stored)
{
    static const QRegularExpression whole(QStringLiteral("^([+-]?)0*(\\d+)$"));
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const QString s = stored.trimmed();
    QRegularExpressionMatch m = whole.match(s);
    if (m.hasMatch()) {
        const QString digits = m.captured(2);
        return (m.captured(1) == u"-" && digits != u"0" ? QStringLiteral("-") : QString()) + digits;
    }
    m = decimal.match(s);
    // Requiring digits before or after the point keeps ".", "" and "e5" out of this branch.
    if (m.hasMatch() && (!m.captured(2).isEmpty() || !m.captured(3).isEmpty())) {
        // A whole number written with a decimal point or an exponent keeps its digits
        // exactly ("1.10101199001012E+17" is 110101199001012000).
        const QString intPart = m.captured(2), frac = m.captured(3);
        const int exp = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        QString digits = intPart + frac;
        const int point = int(intPart.size()) + exp;
        // The point position is bounded so the zero padding stays at most 40 digits; a negative
        // position (such as "1e-7", where the point is 1-7=-6) goes to the double path.
        if (point >= 0 && point <= 40) {
            bool integral = true;
            // The value is whole only when every digit past the point position is zero: "12.50"
            // has "50" there, so it goes on to the double path and comes out as "12.5".
            for (int i = point; i < digits.size(); ++i)
                if (digits[i] != u'0') integral = false;
            if (integral) {
                QString n = point >= digits.size() ? digits + QString(point - digits.size(), u'0') : digits.left(point);
                while (n.size() > 1 && n.startsWith(u'0')) n.remove(0, 1);
                if (n.isEmpty()) n = QStringLiteral("0");
                return (m.captured(1) == u"-" && n != u"0" ? QStringLiteral("-") : QString()) + n;
            }
        }
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return stored;
    // Fifteen significant digits hide binary noise: "0.30000000000000004" is not whole, so it
    // reaches this line and prints "0.3".
    QString t = QString::number(d, 'g', 15);
    // Where %g picks an exponent form, the number is printed fixed with 20 decimals and its
    // trailing zeros are dropped, so "1e-7" becomes "0.0000001".
    if (t.contains(u'e') || t.contains(u'E')) {
        t = QString::number(d, 'f', 20);
        if (t.contains(u'.')) {
            while (t.endsWith(u'0')) t.chop(1);
            if (t.endsWith(u'.')) t.chop(1);
        }
    }
    return t;
}

namespace {

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

// ---------------------------------------------------------------- .xlsx

// Whether a number format shows a date or time: the built-in date and time formats,
// and custom formats with date or time letters outside quoted text and brackets.
bool isDateFormat(int id, const QString &code)
{
    // These id ranges are the built-in number formats that the check treats as dates or times;
    // other ids depend on their custom code.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)) return true;
    if (code.isEmpty()) return false;
    QString plain;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            // This skips the quoted text up to its closing quote; the loop's own ++i then steps
            // past that quote.
            for (++i; i < code.size() && code[i] != u'"'; ++i) {}
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // A backslash escapes the next character, and _ and * take one character as padding,
            // so the next character is skipped and never counts as a date letter.
            ++i;
        } else if (c == u'[') {
            // Bracketed parts count only as elapsed-time markers ([h], [mm], [ss]). Colour or
            // locale brackets such as "[Red]" add nothing, so "[Red]0" is not a date format.
            const int end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" || inner == u"s" || inner == u"ss") plain += u'h';
            // Setting i to the ']' lets the loop's ++i move past it; without a ']' the scan ends
            // here.
            i = end < 0 ? code.size() : end;
        } else {
            plain += c.toLower();
        }
    }
    // A code containing "general" is shown as a number even if other letters remain.
    if (plain.contains(QStringLiteral("general"))) return false;
    for (const QChar c : plain)
        if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') return true;
    return false;
}

// Turns a date-styled serial number into text. Whole days and seconds of the day are separated,
// and any value outside 0..2958466 or not a number is treated as a plain number instead.
QString serialText(const QString &stored, bool date1904)
{
    bool ok = false;
    const double serial = stored.trimmed().toDouble(&ok);
    if (!ok || serial < 0 || serial > 2958466) return spreadsheetNumberText(stored);
    qint64 days = qint64(std::floor(serial));
    // Seconds are rounded, so a fraction just below a whole day rounds to 86400 and is carried
    // into the next day at 00:00:00.
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate day;
    // In the 1900 system, serials from 61 count from 1899-12-30 and those below 60 from
    // 1899-12-31, so both sides of serial 60 land on the right calendar day.
    if (date1904) day = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61) day = QDate(1899, 12, 30).addDays(days);
    else if (days == 60) day = QDate(1900, 2, 28);   // the 1900 system's 29 February that never was
    else day = QDate(1899, 12, 31).addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    // A value below one day with a time gives only the clock (0.75 gives 18*3600=64800 seconds,
    // "18:00:00"); a whole-day value gives only the date.
    if (days == 0 && seconds > 0) return time.toString(QStringLiteral("HH:mm:ss"));
    if (seconds == 0) return day.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A part of an .xlsx unpacks to at most this much, and a sheet holds at most this
// many cells (counting the empty ones before a cell of a row): a file that claims
// more is refused before it takes the machine's memory (a "zip bomb" of a few
// kilobytes can unpack to gigabytes). A shop's member sheet stays far below both.
constexpr qint64 kMaxUnpackedPart = 128LL * 1024 * 1024;
constexpr qint64 kMaxCells = 5000000;

// Opens the .xlsx as a zip for reading in the constructor and closes it in the destructor. A file
// that is not a zip throws at construction. Entries are looked up without regard to letter case.
class XlsxFile {
public:
    explicit XlsxFile(const QString &path) : path_(path), zip_(path)
    {
        if (!zip_.open(QuaZip::mdUnzip))
            throw SpreadsheetError(QStringLiteral("无法打开文件“%1”：它不是有效的Excel文件").arg(fileName(path)));
    }
    ~XlsxFile() { zip_.close(); }

    // Selecting the entry moves the zip's current file as a side effect; entry() selects again
    // before it reads.
    bool has(const QString &name) { return zip_.setCurrentFile(name, QuaZip::csInsensitive); }

    // Returns the unpacked bytes of one part. A missing optional part gives an empty array, which
    // QXmlStreamReader reads as having no elements. The size stated in the zip is checked first,
    // then the bytes actually read are counted against the same limit.
    QByteArray entry(const QString &name, bool required = true)
    {
        if (!zip_.setCurrentFile(name, QuaZip::csInsensitive)) {
            if (required) throw broken();
            return {};
        }
        QuaZipFileInfo64 info;
        if (zip_.getCurrentFileInfo(&info) && qint64(info.uncompressedSize) > kMaxUnpackedPart) throw tooLarge();
        QuaZipFile f(&zip_);
        if (!f.open(QIODevice::ReadOnly)) throw broken();
        // The size the zip states may lie: the reading stops at the limit too.
        QByteArray data;
        char chunk[65536];
        for (;;) {
            const qint64 n = f.read(chunk, sizeof chunk);
            if (n < 0) throw broken();
            if (n == 0) break;
            if (data.size() + n > kMaxUnpackedPart) throw tooLarge();
            data.append(chunk, qsizetype(n));
        }
        f.close();
        // An error the zip library reports when the entry is closed also makes the part count as
        // damaged.
        if (f.getZipError() != UNZ_OK) throw broken();
        return data;
    }

    // The megabyte figure in the message is derived from the byte limit: 128 * 1024 * 1024 / (1024
    // * 1024) gives 128.
    SpreadsheetError tooLarge() const
    {
        return SpreadsheetError(QStringLiteral("无法读取文件“%1”：表格太大（解压后超过%2 MB或多于%3个单元格），"
                                               "文件可能已损坏，请检查后分成几个文件导入")
                                    .arg(fileName(path_))
                                    .arg(kMaxUnpackedPart / (1024 * 1024))
                                    .arg(kMaxCells));
    }

    SpreadsheetError broken() const
    {
        return SpreadsheetError(QStringLiteral("无法读取文件“%1”：Excel文件已损坏或格式不对").arg(fileName(path_)));
    }

private:
    QString path_;
    QuaZip zip_;
};

// Relationship targets are relative to xl/: "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml", a leading '/' makes the target relative to the zip's root, and any
// "../" steps drop the xl/ base.
QString resolveTarget(const QString &target)
{
    if (target.startsWith(u'/')) return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl/");
    while (t.startsWith(QStringLiteral("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base + t;
}

// The text of an <si> or <is> element: its <t> runs, without phonetic runs.
QString readRichText(QXmlStreamReader &x, const QString &endName)
{
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh") ++phonetic;
            else if (x.name() == u"t" && phonetic == 0) text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh") --phonetic;
            else if (x.name() == endName) break;
        }
    }
    return text;
}

// "AB12" -> column 28 (1-based); 0 when the reference has no letters.
int columnOf(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        if (c >= u'A' && c <= u'Z') col = col * 26 + (c.unicode() - u'A' + 1);
        else if (c >= u'a' && c <= u'z') col = col * 26 + (c.unicode() - u'a' + 1);
        else break;
    }
    return col;
}

// Skips the leading letters and reads the rest as the row: "AB12" gives 12. A rest that is not a
// number gives 0, which the caller ignores.
int rowOf(QStringView ref)
{
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) ++i;
    return ref.mid(i).toInt();
}

// Reads the active sheet of an .xlsx. The workbook gives the sheet order, the active tab and the
// date system. The relationships map each sheet's id to its part and also locate shared strings
// and styles. The styles say which cell styles show dates. The sheet's cells then fill rows by
// their references.
SheetData readXlsx(const QString &path)
{
    XlsxFile file(path);

    // The workbook: its sheets in order, the active one, the date system.
    QStringList sheetIds;
    int active = 0;
    bool date1904 = false;
    {
        QXmlStreamReader x(file.entry(QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == u"workbookPr") {
                const QString v = x.attributes().value(QStringLiteral("date1904")).toString();
                date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (x.name() == u"workbookView") {
                active = x.attributes().value(QStringLiteral("activeTab")).toInt();
            } else if (x.name() == u"sheet") {
                // The attribute's local name is compared, so the prefixed relationship id matches
                // "id" while sheetId does not.
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == u"id") sheetIds << a.value().toString();
            }
        }
        if (x.hasError()) throw file.broken();
    }
    if (sheetIds.isEmpty()) throw file.broken();
    // An activeTab outside the sheet list falls back to the first sheet.
    if (active < 0 || active >= sheetIds.size()) active = 0;

    QHash<QString, QString> targets;
    QString sharedPath, stylesPath;
    {
        QXmlStreamReader x(file.entry(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != u"Relationship") continue;
            const QString id = x.attributes().value(QStringLiteral("Id")).toString();
            const QString type = x.attributes().value(QStringLiteral("Type")).toString();
            const QString target = resolveTarget(x.attributes().value(QStringLiteral("Target")).toString());
            targets.insert(id, target);
            if (type.endsWith(QStringLiteral("/sharedStrings"))) sharedPath = target;
            else if (type.endsWith(QStringLiteral("/styles"))) stylesPath = target;
        }
    }
    const QString sheetPath = targets.value(sheetIds[active]);
    if (sheetPath.isEmpty()) throw file.broken();

    QStringList shared;
    // Shared strings are optional: they are read only when the relationships name them or the
    // default part exists.
    if (!sharedPath.isEmpty() || file.has(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(file.entry(sharedPath.isEmpty() ? QStringLiteral("xl/sharedStrings.xml") : sharedPath, false));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") shared << readRichText(x, QStringLiteral("si"));
        }
    }

    // Which cell styles show dates.
    std::vector<bool> dateStyle;
    {
        const QByteArray styles = file.entry(stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : stylesPath, false);
        QHash<int, QString> codes;
        QXmlStreamReader x(styles);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt")
                    codes.insert(x.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                 x.attributes().value(QStringLiteral("formatCode")).toString());
                else if (x.name() == u"cellXfs") inCellXfs = true;
                else if (inCellXfs && x.name() == u"xf") {
                    const int id = x.attributes().value(QStringLiteral("numFmtId")).toInt();
                    dateStyle.push_back(isDateFormat(id, codes.value(id)));
                }
            } else if (x.isEndElement() && x.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    }

    SheetData out;
    QXmlStreamReader x(file.entry(sheetPath));
    int rowNo = 0;
    qint64 cells = 0;
    QStringList *row = nullptr;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            const int r = x.attributes().value(QStringLiteral("r")).toInt();
            // A row without an r attribute is taken as the one after the previous row.
            rowNo = r > 0 ? r : rowNo + 1;
            if (rowNo > 1048576) throw file.broken();
            // The row list grows to the row number, so skipped rows stay as empty lists.
            if (int(out.rows.size()) < rowNo) out.rows.resize(rowNo);
            row = &out.rows[rowNo - 1];
        } else if (x.isStartElement() && x.name() == u"c" && row) {
            const QXmlStreamAttributes attrs = x.attributes();
            const QString ref = attrs.value(QStringLiteral("r")).toString();
            const QString type = attrs.value(QStringLiteral("t")).toString();
            const int style = attrs.value(QStringLiteral("s")).toInt();
            // A cell without a reference goes right after the row's last stored column.
            int col = ref.isEmpty() ? int(row->size()) + 1 : columnOf(ref);
            if (!ref.isEmpty() && rowOf(ref) != rowNo && rowOf(ref) > 0) {
                // A cell that names another row than its <row> (never seen in practice).
                rowNo = rowOf(ref);
                if (int(out.rows.size()) < rowNo) out.rows.resize(rowNo);
                row = &out.rows[rowNo - 1];
            }
            if (col < 1 || col > 16384) throw file.broken();
            // Columns added to a row count against the cell limit, gaps included: a lone cell in
            // column 16384 adds 16384 at once.
            if (col > row->size()) {
                cells += col - row->size();
                if (cells > kMaxCells) throw file.tooLarge();
            }
            QString raw;
            bool haveValue = false, inlineText = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v") {
                    raw = x.readElementText();
                    haveValue = true;
                } else if (x.isStartElement() && x.name() == u"is") {
                    raw = readRichText(x, QStringLiteral("is"));
                    haveValue = inlineText = true;
                } else if (x.isEndElement() && x.name() == u"c") {
                    break;
                }
            }
            // A cell without a <v> or inline text (one that is only styled) adds nothing to the
            // row.
            if (!haveValue) continue;
            QString text;
            if (inlineText || type == u"inlineStr" || type == u"str" || type == u"e") text = raw;
            else if (type == u"s") {
                bool ok = false;
                const int i = raw.toInt(&ok);
                // A shared-string index that is not a number or falls outside the table marks the
                // file as damaged, not just the cell as empty.
                if (!ok || i < 0 || i >= shared.size()) throw file.broken();
                text = shared[i];
            } else if (type == u"b") text = raw.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (type == u"d") text = raw;   // an ISO date written as such
            else if (style >= 0 && style < int(dateStyle.size()) && dateStyle[style]) text = serialText(raw, date1904);
            else text = spreadsheetNumberText(raw);
            while (row->size() < col) row->append(QString());
            (*row)[col - 1] = text;
        }
    }
    if (x.hasError()) throw file.broken();
    // Trailing rows without any text are not part of the sheet.
    while (!out.rows.empty() && out.rows.back().join(QString()).isEmpty()) out.rows.pop_back();
    return out;
}

// ---------------------------------------------------------------- .xls

// The cells of an .xls read with libfreexl; 0 when read, 1 when libfreexl does
// not open the file, 2 when a sheet or cell cannot be read.
int readXlsCells(const QString &path, SheetData &out)
{
    const void *h = nullptr;
    const QByteArray local = QFile::encodeName(path);
    if (freexl_open(local.constData(), &h) != FREEXL_OK) {
        // A handle left behind by a failed open is closed here, because the Closer below exists
        // only once the open succeeds.
        if (h) freexl_close(h);
        return 1;
    }
    // Closes the handle on each return that follows, including the early failures.
    struct Closer {
        const void *h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK) return 2;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) return 2;
    out.rows.resize(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList &row = out.rows[r];
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) return 2;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = spreadsheetNumberText(QString::number(v.value.double_value, 'g', 17)); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
            case FREEXL_CELL_DATETIME: {
                text = QString::fromUtf8(v.value.text_value);
                if (text.endsWith(QStringLiteral(" 00:00:00"))) text.chop(9);
                break;
            }
            default: break;
            }
            if (text.isEmpty()) continue;
            while (row.size() < c + 1) row.append(QString());
            row[c] = text;
        }
    }
    while (!out.rows.empty() && out.rows.back().join(QString()).isEmpty()) out.rows.pop_back();
    return 0;
}

// Repeats partial writes and writes interrupted by a signal; returns false on an error or a write
// that makes no progress.
bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// libfreexl reads past its buffers on some damaged files (a string that claims to
// be longer than its record): it runs in a child process, so such a file ends that
// process, not the program, and is refused like any damaged file. The child sends
// the rows back through a pipe and ends without running anything of the program's.
SheetData readXls(const QString &path)
{
    auto refused = [&](int why) {
        return SpreadsheetError(why == 1 ? QStringLiteral("无法读取文件“%1”：Excel文件已损坏、加密或格式不对").arg(fileName(path))
                                         : QStringLiteral("无法读取文件“%1”：Excel文件已损坏或格式不对").arg(fileName(path)));
    };
    int fds[2];
    // O_CLOEXEC keeps the pipe's ends out of any program started by exec.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw SpreadsheetError(QStringLiteral("无法读取文件“%1”：%2").arg(fileName(path), QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw SpreadsheetError(QStringLiteral("无法读取文件“%1”：%2").arg(fileName(path), QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (child == 0) {
        ::close(fds[0]);
        SheetData sheet;
        const int rc = readXlsCells(path, sheet);
        QByteArray data;
        if (rc == 0) {
            QDataStream s(&data, QIODevice::WriteOnly);
            s << qint64(sheet.rows.size());
            for (const QStringList &row : sheet.rows) s << row;
        }
        ::_exit(rc == 0 && !writeAll(fds[1], data) ? 3 : rc);
    }
    ::close(fds[1]);
    QByteArray data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(chunk, qsizetype(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, such as a crash inside libfreexl, is reported as a damaged file.
    if (!WIFEXITED(status)) throw refused(2);
    // Exit code 1 (libfreexl did not open the file) gets the message that also names encryption;
    // every other non-zero code gets the plain damaged-file message.
    if (WEXITSTATUS(status) != 0) throw refused(WEXITSTATUS(status));
    SheetData out;
    QDataStream s(data);
    qint64 rows = 0;
    s >> rows;
    // A row count outside 0..65536 means the data from the pipe cannot be trusted as rows, so the
    // file is refused.
    if (rows < 0 || rows > 65536) throw refused(2);
    out.rows.resize(size_t(rows));
    for (QStringList &row : out.rows) s >> row;
    if (s.status() != QDataStream::Ok) throw refused(2);
    return out;
}

} // namespace

// Chooses the reader by the first eight bytes, not by the file's extension: the zip signature
// means .xlsx, and the eight-byte header compared below means .xls.
SheetData readSpreadsheet(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SpreadsheetError(QStringLiteral("无法打开文件“%1”：%2").arg(fileName(path), f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("PK\x03\x04")) return readXlsx(path);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) return readXls(path);
    throw SpreadsheetError(QStringLiteral("文件“%1”不是Excel文件（.xlsx或.xls）").arg(fileName(path)));
}

// ---------------------------------------------------------------- writer

namespace {

// libxlsxwriter zips through Debian's libminizip, and QuaZip carries its own copy
// of the same zip functions under the same names. Loaded into one symbol scope,
// the writer's zip calls would land in QuaZip's copy (which takes a QIODevice,
// not a file name) and crash. So the writer is loaded apart, with its own
// dependencies looked up first, and called through these pointers.
struct XlsxWriterApi {
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    QString problem;
};

// Loads the library and its functions once, on first use; C++ initializes the static only once,
// even with several threads. The names are tried in order, the build's own library name first. The
// handle is never closed, because the pointers point into it.
const XlsxWriterApi &xlsxWriter()
{
    static const XlsxWriterApi api = [] {
        XlsxWriterApi a;
        void *h = nullptr;
        for (const char *name : {QV_XLSXWRITER_LIB, "libxlsxwriter.so.4", "libxlsxwriter.so"}) {
#if defined(__SANITIZE_ADDRESS__)
            // AddressSanitizer's runtime refuses RTLD_DEEPBIND: in the sanitizer
            // build the writer gets a link namespace of its own instead, which keeps
            // its zip functions apart from QuaZip's the same way.
            h = dlmopen(LM_ID_NEWLM, name, RTLD_NOW | RTLD_LOCAL);
#else
            h = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#endif
            if (h) break;
        }
        if (!h) {
            a.problem = QStringLiteral("找不到写Excel文件所需的程序库libxlsxwriter：%1").arg(QString::fromLocal8Bit(dlerror()));
            return a;
        }
        auto load = [&](auto &fn, const char *symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, symbol));
            // A missing symbol leaves its pointer null and sets problem, and SpreadsheetWriter's
            // constructor refuses to start with any problem set.
            if (!fn) a.problem = QStringLiteral("程序库libxlsxwriter缺少%1").arg(QString::fromLatin1(symbol));
        };
        load(a.workbook_new_opt, "workbook_new_opt");
        load(a.workbook_add_worksheet, "workbook_add_worksheet");
        load(a.workbook_add_format, "workbook_add_format");
        load(a.workbook_close, "workbook_close");
        load(a.format_set_num_format, "format_set_num_format");
        load(a.worksheet_write_string, "worksheet_write_string");
        load(a.worksheet_write_number, "worksheet_write_number");
        load(a.worksheet_write_datetime, "worksheet_write_datetime");
        load(a.lxw_strerror, "lxw_strerror");
        return a;
    }();
    return api;
}

} // namespace

// row is the 0-based row being written, firstError keeps the first error libxlsxwriter returned,
// and finished stops every write once finish has run.
struct SpreadsheetWriter::Impl {
    QString path;
    QByteArray localPath;
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *dateFormat = nullptr;
    lxw_format *momentFormat = nullptr;
    lxw_row_t row = 0;
    lxw_error firstError = LXW_NO_ERROR;
    bool finished = false;

    QByteArray utf8;                 // the text cell being written
    QStringEncoder encoder{QStringEncoder::Utf8};

    void note(lxw_error e)
    {
        // Only the first error is kept, so finish reports the cause and not a later failure that
        // follows from it.
        if (e != LXW_NO_ERROR && firstError == LXW_NO_ERROR) firstError = e;
    }
    // A date cell, or a date-and-time cell when it has a time of day.
    // Whether a cell may be written into the current row.
    bool writable() const
    {
        // Cells written after finish are dropped silently; the row limit throws.
        if (finished) return false;
        if (row >= LXW_ROW_MAX) throw SpreadsheetError(QStringLiteral("行数超过Excel工作表的上限"));
        return true;
    }
    void moment(int column, int y, int mo, int d, int h, int mi, int s)
    {
        if (!writable()) return;
        lxw_datetime dt = {y, mo, d, h, mi, double(s)};
        // A time of exactly midnight gets the date-only format, so a date-time at 00:00:00 shows
        // as a plain date.
        const bool dayOnly = h == 0 && mi == 0 && s == 0;
        note(xlsxWriter().worksheet_write_datetime(sheet, row, lxw_col_t(column), &dt, dayOnly ? dateFormat : momentFormat));
    }
};

// Fails early: the library must have loaded and the path must open for writing. Append mode is
// used so that an existing file is not emptied by the check, and a file the check created is
// removed again.
SpreadsheetWriter::SpreadsheetWriter(const QString &path, const QString &sheetName) : d_(std::make_unique<Impl>())
{
    if (!xlsxWriter().problem.isEmpty()) throw SpreadsheetError(xlsxWriter().problem);
    d_->path = path;
    d_->localPath = QFile::encodeName(path);
    // Refuse a place that cannot take the file before any work is done.
    {
        QFile probe(path);
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            throw SpreadsheetError(QStringLiteral("无法写入文件“%1”：%2").arg(fileName(path), probe.errorString()));
        probe.close();
        if (!existed) QFile::remove(path);
    }
    lxw_workbook_options options = {};
    // In constant-memory mode libxlsxwriter writes each row out once the next one begins, so cells
    // must go row by row in order; a later row cannot be revisited.
    options.constant_memory = LXW_TRUE;
    d_->book = xlsxWriter().workbook_new_opt(d_->localPath.constData(), &options);
    if (!d_->book) throw SpreadsheetError(QStringLiteral("无法创建Excel文件“%1”").arg(fileName(path)));
    const QByteArray name = sheetName.toUtf8();
    // An empty sheet name passes null, which leaves libxlsxwriter's own default name.
    d_->sheet = xlsxWriter().workbook_add_worksheet(d_->book, name.isEmpty() ? nullptr : name.constData());
    if (!d_->sheet) {
        xlsxWriter().workbook_close(d_->book);
        d_->book = nullptr;
        QFile::remove(path);
        throw SpreadsheetError(QStringLiteral("无法创建Excel文件“%1”").arg(fileName(path)));
    }
    d_->dateFormat = xlsxWriter().workbook_add_format(d_->book);
    xlsxWriter().format_set_num_format(d_->dateFormat, "yyyy-mm-dd");
    d_->momentFormat = xlsxWriter().workbook_add_format(d_->book);
    xlsxWriter().format_set_num_format(d_->momentFormat, "yyyy-mm-dd hh:mm:ss");
}

// A writer destroyed without finish closes the workbook and deletes the file, so a cancelled or
// failed export leaves no half-written file.
SpreadsheetWriter::~SpreadsheetWriter()
{
    if (d_->book && !d_->finished) {
        xlsxWriter().workbook_close(d_->book);
        QFile::remove(d_->path);
    }
}

// The list's position is the column, from 0. Null values leave blank cells; Money and the integer
// and floating types become numbers; dates and date-times become date cells; anything else is
// written as text. The row is ended afterwards.
void SpreadsheetWriter::addRow(const QVariantList &values)
{
    for (int c = 0; c < values.size(); ++c) {
        const QVariant &v = values[c];
        if (v.isNull()) continue;
        const int type = v.metaType().id();
        if (v.metaType() == QMetaType::fromType<Money>()) {
            number(c, v.value<Money>().toDouble());
        } else if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
            // Wall-clock fields as they are, without a time-zone conversion.
            const QDate day = type == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
            const QTime time = type == QMetaType::QDate ? QTime(0, 0) : v.toDateTime().time();
            d_->moment(c, day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
        } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
                   || type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Float) {
            number(c, v.toDouble());
        } else {
            text(c, v.toString());
        }
    }
    endRow();
}

void SpreadsheetWriter::number(int column, double value)
{
    if (!d_->writable()) return;
    // Numbers are written without a format, so they appear in the sheet's default style.
    d_->note(xlsxWriter().worksheet_write_number(d_->sheet, d_->row, lxw_col_t(column), value, nullptr));
}

void SpreadsheetWriter::text(int column, QStringView value)
{
    // An empty text writes no cell at all, leaving it blank rather than holding an empty string.
    if (value.isEmpty() || !d_->writable()) return;
    // One buffer for every cell: at most three bytes of UTF-8 per UTF-16 unit.
    const qsizetype room = value.size() * 3 + 1;
    if (d_->utf8.size() < room) d_->utf8.resize(room);
    char *end = d_->encoder.appendToBuffer(d_->utf8.data(), value);
    *end = '\0';
    d_->note(xlsxWriter().worksheet_write_string(d_->sheet, d_->row, lxw_col_t(column), d_->utf8.constData(), nullptr));
}

// Writes text that holds a stored date or date-time as a real date cell. The fields sit at fixed
// positions: exactly 10 characters give a date, and 19 or more with a space or 'T' at position 10
// give a date-time, with anything after the seconds ignored. A length from 11 to 18, a character
// in the wrong place or an impossible date or time writes the text as it is.
void SpreadsheetWriter::storedMoment(int column, QStringView s)
{
    // "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" (a fraction of a second may follow).
    auto digits = [&](qsizetype from, qsizetype n, int &out) {
        out = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            const char16_t ch = s[i].unicode();
            if (ch < u'0' || ch > u'9') return false;
            out = out * 10 + int(ch - u'0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    const bool hasTime = s.size() >= 19;
    const bool ok = s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d)
                    && QDate::isValid(y, mo, d)
                    && (s.size() == 10
                        || (hasTime && (s[10] == u' ' || s[10] == u'T') && s[13] == u':' && s[16] == u':' && digits(11, 2, h)
                            && digits(14, 2, mi) && digits(17, 2, sec) && QTime::isValid(h, mi, sec)));
    if (!ok) {
        text(column, s);
        return;
    }
    d_->moment(column, y, mo, d, h, mi, sec);
}

void SpreadsheetWriter::endRow()
{
    // Rows are not counted once the writer is finished.
    if (d_->finished) return;
    ++d_->row;
}

// Runs once: later calls and the destructor do nothing, because finished is set and book is
// cleared. The first error noted while writing wins over the error from closing. On any error the
// file is removed and the library's error text is reported.
void SpreadsheetWriter::finish()
{
    if (d_->finished) return;
    d_->finished = true;
    const lxw_error closed = xlsxWriter().workbook_close(d_->book);
    d_->book = nullptr;
    const lxw_error e = d_->firstError != LXW_NO_ERROR ? d_->firstError : closed;
    if (e != LXW_NO_ERROR) {
        QFile::remove(d_->path);
        throw SpreadsheetError(QStringLiteral("写入Excel文件“%1”失败：%2").arg(fileName(d_->path), QString::fromUtf8(xlsxWriter().lxw_strerror(e))));
    }
}
