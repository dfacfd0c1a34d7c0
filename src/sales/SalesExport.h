#pragma once

#include "app/Database.h"
#include "sales/SalesQuery.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Writes a list of the sales query to an .xlsx file: row 1 the column titles as
// the list shows them, then the rows in the list's order. The rows are read by
// one forward-only statement and streamed to the sheet cell by cell, so neither
// the result nor the sheet is ever held whole (a million lines export in
// constant memory).
namespace salesexport {

struct Column {
    QString name;           // the statement's column
    QString title;          // its title in row 1
    bool asText = false;    // written as a text cell whatever it holds (numbers, barcodes)
};

// Progress of the export: rows written and the whole; false cancels.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The rows are read in `order`, the list's current order as RecordList gives it
// (orderClause(): result columns of the statement, each "asc" or "desc"), so the
// sheet shows them as the grid does, a title sort included; empty: the
// statement's own order. Returns the rows written, -1 when cancelled (no file is
// left). Throws SpreadsheetError or DbError.
qint64 exportList(Database &db, const salesquery::Statement &list, const QString &order,
                  const std::vector<Column> &columns, const QString &path, const QString &sheetName,
                  const Progress &progress = {});

// The columns of the line list ("按商品") and of the header list ("按订单"), with
// the titles the grids show; 销售单号 and 条形码 are text cells.
std::vector<Column> lineColumns();
std::vector<Column> headerColumns();

} // namespace salesexport
