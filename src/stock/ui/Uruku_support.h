#pragma once

#include "app/Database.h"
#include "stock/StockInEntry.h"
#include "ui/Controls.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class SizeColourGridView;
class RecordList;

// What the goods-in windows share.
namespace stockinui {

using controls::button;
// The warehouses the operator may receive into: the branch's, or all for "admin".
QStringList warehouses(Database &db);
QStringList suppliers(Database &db);
QStringList employees(Database &db);
// Whether the operator may see purchase prices (进货价查看).
bool canSeePurchasePrices();

// The article lines (入库临时表) and size lines (入库尺码临时表) of one document.
void loadArticleLines(RecordList &list, const QString &documentNumber);
void loadSizeLines(RecordList &list, const QString &documentNumber);

// Shows the size-by-colour breakdown of an article (its sizes and colours from
// main): the statement on source gives 尺码, 颜色 and 数量 per row.
void showBreakdown(SizeColourGridView *grid, Database &main, Database &source, qint64 article, const QString &sql,
                   const QVariantMap &params);

// The article lines of a goods-in document as its windows lay them out: 添加产品
// and 删除产品 above, the lines (DBGridEh1) with the breakdown of the clicked one
// beside them, the sums (Footer1) below.
struct ArticleLinesArea {
    QWidget *area;
    QPushButton *add, *remove;
    QTableView *lines;
    SizeColourGridView *breakdown;
    QLabel *footer;
};
ArticleLinesArea articleLinesArea(QWidget *parent, const QString &breakdownName);
// The breakdown of the current article line of lines, whose size lines were entered
// under documentNumber ("" for a new receipt).
void showLineBreakdown(SizeColourGridView *grid, Database &main, Database &temp, const RecordList &lines,
                       const QString &documentNumber);
// The footer of a line list: 数量, and 金额 where prices are shown, summed over every line.
void showLineSums(QLabel *footer, RecordList &lines, bool withAmount);

// Previews (and prints) labels; lines without a barcode are named first.
void printLabels(QWidget *parent, const StockInEntry::Labels &labels);

} // namespace stockinui
