#include "sales/SalesExport.h"

#include "app/schema/Schema.h"
#include "customers/Spreadsheet.h"

#include <QFile>

namespace salesexport {

namespace {

constexpr int kPage = 5000;

QVariant cellValue(const QVariant &raw, schema::Type type, bool asText)
{
    if (raw.isNull()) return QVariant();
    if (asText) return QVariant(sqlvalue::display(raw));
    switch (type) {
    case schema::Type::Currency:
    case schema::Type::Number: return QVariant::fromValue(Money::fromVariant(raw));
    case schema::Type::Integer:
    case schema::Type::AutoNumber: return QVariant(sqlvalue::wholeNumber(raw));
    case schema::Type::DateTime: {
        const QDateTime t = sqlvalue::parseMoment(raw);
        return t.isValid() ? QVariant(t) : QVariant(raw.toString());
    }
    default: return QVariant(raw.toString());
    }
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

qint64 exportList(Database &db, const salesquery::Statement &list, const QString &keyColumn, bool descending,
                  const std::vector<Column> &columns, const QString &path, const QString &sheetName,
                  const Progress &progress)
{
    // The statement without its own order: the export pages it by the key.
    QString base = list.sql;
    const int order = base.lastIndexOf(QStringLiteral(" order by "));
    if (order >= 0) base.truncate(order);
    auto bindAll = [&](Query &q) {
        q.bind(list.params);
    };

    qint64 total = 0;
    {
        Query count(db);
        count.prepare(QStringLiteral("select count(*) as n from (%1) qv_export").arg(base));
        bindAll(count);
        count.exec();
        if (count.next()) total = count.integer(QStringLiteral("n"));
    }

    QStringList names;
    std::vector<schema::Type> types;
    for (const Column &c : columns) {
        names << c.name;
        types.push_back(schema::columnType(list.table, c.name));
    }
    const QString select = QStringLiteral("select %1,%2 as qv_key from (%3) qv_export").arg(names.join(u','), keyColumn, base);
    const QString pageOrder = QStringLiteral(" order by qv_key%1 limit %2").arg(descending ? QStringLiteral(" desc") : QString()).arg(kPage);
    Query first(db), next(db);
    first.prepare(select + pageOrder);
    next.prepare(QStringLiteral("select * from (%1) qv_page where qv_key%2:qv_last").arg(select, descending ? QStringLiteral("<") : QStringLiteral(">"))
                 + pageOrder);

    SpreadsheetWriter out(path, sheetName);
    QVariantList header;
    for (const Column &c : columns) header << c.title;
    out.addRow(header);

    qint64 written = 0;
    QVariant last;
    const int n = int(columns.size());
    for (;;) {
        Query &q = last.isValid() ? next : first;
        bindAll(q);
        if (last.isValid()) q.bind(QStringLiteral("qv_last"), last);
        q.raw().setForwardOnly(true);
        q.exec();
        int read = 0;
        while (q.next()) {
            ++read;
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) row << cellValue(q.value(i), types[std::size_t(i)], columns[std::size_t(i)].asText);
            out.addRow(row);
            last = q.value(n);
            ++written;
            if (progress && written % 1000 == 0 && !progress(written, total)) return -1;   // the writer removes its file
        }
        q.finish();
        if (read < kPage) break;
    }
    if (progress && !progress(written, total)) return -1;
    out.finish();
    return written;
}

} // namespace salesexport
