#pragma once

#include "app/Database.h"
#include "app/ListStatement.h"
#include "masterdata/SizeColourGrid.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The statements behind the query page of the purchase documents (receipts and
// returns): the documents of a period, their lines, the lines of the period and
// their sums per article. Every typed value (dates, kind, article name) is a bound
// parameter; a statement is handed to a list (RecordList), which pages it and has
// its footer sums computed by the database.
namespace purchasequery {

// The document kinds the page serves (出库入库总表.单据类型).
inline QString receiptKind() { return QStringLiteral("采购入库"); }
inline QString returnKind() { return QStringLiteral("采购退货"); }

struct Filter {
    QDate from, to;                       // 开始日期, 结束日期, both days included
    QString kind;                         // 单据类型
    std::optional<QString> articleName;   // 商品名称, matched exactly (lines and summary only)
};

using Statement = ListStatement;

// 单据表: the headers of the period.
Statement documents(const Filter &f);
// 明细表: the lines of the period.
Statement lines(const Filter &f);
// 汇总表: quantity and amount per article name.
Statement summary(const Filter &f);
// The lines of one document (单据明细内容).
Statement documentLines(const QString &documentNumber);

// The size-by-colour breakdown of a posted receipt line, from 入库尺码明细表:
// the article's grid with the quantities of (number, article, entry key) placed.
SizeColourGrid lineBreakdown(Database &db, qint64 articleId, const QString &documentNumber,
                             const QString &entryKey);

} // namespace purchasequery
