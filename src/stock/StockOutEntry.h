#pragma once

#include "app/Database.h"
#include "masterdata/SizeColourGrid.h"

#include <QString>

// The stock-out side of size-by-colour entry (purchase returns, wholesale): the
// stock shown above the entry grid, confirming the grid into the scratch tables
// 出库尺码临时表 / 出库临时表, and deleting an entered article line.
namespace stockout {

// The article being entered and where the goods leave from.
struct Article {
    qint64 id = 0;          // 商品编码
    QString name;           // 商品名称
    QString articleNo;      // 货号
    QString category;       // 商品类别
    QString warehouse;      // 库房名称
};

// The article's grid with the stock of each size and colour in the warehouse
// (库存尺码表); sizes and colours without a row stay empty, other warehouses never show.
SizeColourGrid stockGrid(Database &db, qint64 articleId, const QString &warehouse);

// Confirms the entry grid. Every cell is checked first: a cell that is not a whole
// number throws InputError naming its size and colour, and nothing is written.
// Empty and "0" cells are skipped; anything else that reads as a whole number
// ("00", "-2") becomes a size line, size by size and colour by colour within a size,
// with the barcode of that size and colour (empty when there is none); then one
// article line with their sum, 单价 0 and 金额 0. All under one fresh entry key,
// in one transaction of the scratch database. Returns the key.
QString confirm(Database &main, Database &temp, const Article &article, const SizeColourGrid &entry);

// Deletes an article line of 出库临时表 (by its id) and the size lines of its entry
// key and article (scanned lines of several articles share one key), in one
// transaction. Returns false when the line is gone.
bool deleteLine(Database &temp, qint64 lineId);

// Empties the stock-out entry (出库临时表 and 出库尺码临时表) in one scratch
// transaction: when a window opens, and after its document was stored.
void clearLines(Database &temp);

} // namespace stockout
