#pragma once

#include "app/Database.h"
#include "sales/SalesQuery.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Writes a list of the sales query to an .xlsx file: row 1 the column titles as
// the list shows them, then the rows in the list's order. Rows are read in pages
// by the list's key and streamed to the sheet, so neither the database result nor
// the sheet is ever held whole (a million lines export in constant memory).
namespace salesexport {

struct Column {
    QString name;           // the statement's column
    QString title;          // its title in row 1
    bool asText = false;    // written as a text cell whatever it holds (numbers, barcodes)
};

// Progress of the export: rows written and the whole; false cancels.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The list is read ordered by keyColumn (descending or not), which must be one of
// the statement's result columns and unique. Returns the rows written, -1 when
// cancelled (no file is left). Throws SpreadsheetError or DbError.
qint64 exportList(Database &db, const salesquery::Statement &list, const QString &keyColumn, bool descending,
                  const std::vector<Column> &columns, const QString &path, const QString &sheetName,
                  const Progress &progress = {});

// The columns of the line list ("按商品") and of the header list ("按订单"), with
// the titles the grids show; 销售单号 and 条形码 are text cells.
std::vector<Column> lineColumns();
std::vector<Column> headerColumns();

} // namespace salesexport
