#pragma once

#include "app/Database.h"
#include "app/ListStatement.h"
#include "app/Money.h"
#include "masterdata/SizeColourGrid.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The main window's stock overview: per-article totals (mode one), the rows per
// size and colour (mode two), the size-by-colour breakdown of one article and
// today's takings. The window only shows what these statements return.
namespace overview {

// The warehouse chosen in the filter ("所有仓库": every warehouse).
extern const char *const kAllWarehouses;

struct Filter {
    QString warehouse;   // kAllWarehouses or empty: every warehouse
    QString articleNo;   // part of 货号; empty: no condition
    bool singleWarehouse() const;
};

// The overview's statements end in an order that is total, so a list
// (RecordList) can read them a page at a time.
using Statement = ListStatement;

Statement modeOne(const Filter &f);   // 商品编码, 商品名称, 数量, 货号 per article
// Every 库存尺码表 row: by article, warehouse, then size in the size rule's order
// and colour in the colour group's order.
Statement modeTwo(const Filter &f);
// Sum of 数量 over the rows of mode two (the grid's footer), computed by the server
// in one aggregate statement.
Statement modeTwoTotal(const Filter &f);
QString modeTwoSum(Database &db, const Filter &f);

QStringList warehouses(Database &db);

// The stock of one article by size and colour, in one warehouse or all. A size or
// colour of a stock row that is not in the grid is not shown.
SizeColourGrid breakdown(Database &db, qint64 article, const Filter &f);

struct Takings {
    QString pieces;           // sum of 数量 of the sale lines
    Money discounted, cash, account, voucher, card;
};
// The sales of one day, from midnight up to (not including) the next midnight.
Takings takings(Database &db, const QDate &day);

} // namespace overview
