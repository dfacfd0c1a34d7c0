#include "sales/SalesExport.h"

#include "app/schema/Schema.h"
#include "customers/Spreadsheet.h"

#include <QFile>
#include <QRegularExpression>

namespace salesexport {

namespace {

// How a column's stored value goes into its cell.
enum class Cell { Text, Number, Moment };

Cell cellKind(schema::Type type, bool asText)
{
    if (asText) return Cell::Text;
    switch (type) {
    case schema::Type::Currency:
    case schema::Type::Number:
    case schema::Type::Integer:
    case schema::Type::AutoNumber: return Cell::Number;
    case schema::Type::DateTime: return Cell::Moment;
    default: return Cell::Text;
    }
}

// The list reads its statement's own order terms as columns it adds to the
// statement ("qv_o0", "qv_o1", ...) and names them so in its order clause; the
// export reads the statement as it is, so those names go back to the terms
// ("编号 desc" of the line list) they stand for.
QString ownTermsResolved(const QString &order, const QString &sql)
{
    const int own = sql.lastIndexOf(QStringLiteral(" order by "));
    if (own < 0) return order;
    const QStringList terms = sql.mid(own + 10).split(u',');
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QString out = order;
    for (int i = int(terms.size()) - 1; i >= 0; --i)   // "qv_o10" before "qv_o1"
        out.replace(QStringLiteral("\"qv_o%1\"").arg(i), QString(terms[i]).remove(direction).trimmed());
    return out;
}

} // namespace

std::vector<Column> lineColumns()
{
    auto c = [](const char16_t *name, const char16_t *title = nullptr, bool text = false) {
        return Column{QString::fromUtf16(name), QString::fromUtf16(title ? title : name), text};
    };
    return {c(u"销售单号", nullptr, true), c(u"品名"), c(u"条形码", nullptr, true), c(u"计量单位", u"单位"), c(u"销售价"),
            c(u"数量"), c(u"可退数量"), c(u"打折", u"打折%"), c(u"金额合计", u"销售额"), c(u"利润"), c(u"操作员"),
            c(u"日期时间"), c(u"商品类别"), c(u"尺码"), c(u"颜色"), c(u"原销售单号", nullptr, true)};
}

std::vector<Column> headerColumns()
{
    auto c = [](const char16_t *name, bool text = false) { return Column{QString::fromUtf16(name), QString::fromUtf16(name), text}; };
    return {c(u"销售单号", true), c(u"现金收入"), c(u"账户支付"), c(u"代金卷"), c(u"信用卡收取"), c(u"日期时间"), c(u"操作员"),
            c(u"原销售单号", true), c(u"交班完毕")};
}

qint64 exportList(Database &db, const salesquery::Statement &list, const QString &order,
                  const std::vector<Column> &columns, const QString &path, const QString &sheetName,
                  const Progress &progress)
{
    // The statement without its own order when the list's order replaces it.
    QString base = list.sql;
    if (!order.isEmpty()) {
        const int own = base.lastIndexOf(QStringLiteral(" order by "));
        if (own >= 0) base.truncate(own);
    }

    qint64 total = 0;
    if (progress) {
        Query count(db);
        count.prepare(QStringLiteral("select count(*) as n from (%1) qv_export").arg(base));
        count.bind(list.params);
        count.exec();
        if (count.next()) total = count.integer(QStringLiteral("n"));
        count.finish();
    }

    // Moments are read as their stored text ("yyyy-MM-dd HH:mm:ss") on both
    // engines and go into date cells by position: no time-zone look-up per row.
    QStringList select;
    std::vector<Cell> kinds;
    for (const Column &c : columns) {
        const Cell kind = cellKind(schema::columnType(list.table, c.name), c.asText);
        kinds.push_back(kind);
        select << (kind == Cell::Moment && !db.isSqlite() ? QStringLiteral("cast(%1 as text)").arg(c.name) : c.name);
    }
    Query q(db);
    q.prepare(QStringLiteral("select %1 from (%2) qv_export%3")
                  .arg(select.join(u','), base,
                       order.isEmpty() ? QString() : QStringLiteral(" order by ") + ownTermsResolved(order, list.sql)));
    q.bind(list.params);
    q.raw().setForwardOnly(true);
    q.exec();

    SpreadsheetWriter out(path, sheetName);
    for (int i = 0; i < int(columns.size()); ++i) out.text(i, columns[std::size_t(i)].title);
    out.endRow();

    qint64 written = 0;
    const int n = int(columns.size());
    QSqlQuery &rows = q.raw();
    while (rows.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = rows.value(i);
            if (v.isNull()) continue;
            switch (kinds[std::size_t(i)]) {
            case Cell::Number: out.number(i, v.toDouble()); break;
            case Cell::Moment: out.storedMoment(i, v.toString()); break;
            case Cell::Text:
                // A number stored in a text column reads as it is shown.
                if (v.metaType().id() == QMetaType::QString) out.text(i, v.toString());
                else out.text(i, sqlvalue::display(v));
                break;
            }
        }
        out.endRow();
        ++written;
        if (progress && written % 1000 == 0 && !progress(written, total)) return -1;   // the writer removes its file
    }
    q.finish();
    if (progress && !progress(written, total)) return -1;
    out.finish();
    return written;
}

} // namespace salesexport
