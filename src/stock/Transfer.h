#pragma once

#include "app/Database.h"
#include "app/ListStatement.h"
#include "documents/DocumentNumbers.h"
#include "documents/Posting.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// Stock moved from one warehouse to another (库存调拨). The goods are entered in
// the stock-out scratch tables (出库临时表, 出库尺码临时表) like any other
// stock-out: through the picker and grid of the source warehouse's stock, or by
// scanning barcodes (one scanned article line per article, one scanned size line
// per barcode, all under the key "扫码"). Posting stores the transfer in
// 调拨总表 / 调拨明细表 and moves every size and colour out of the source and into
// the target warehouse; the articles' totals over all warehouses stay as they are.
namespace transfer {

// A barcode scanned into the transfer. NotFound ("该条码不存在") changes nothing;
// otherwise the barcode's scanned size line gains one piece (or is added with one)
// and so does its article's scanned line.
enum class Scan { NotFound, Added, Raised };
Scan scan(Database &main, Database &temp, const QString &barcode);

struct Header {
    QDate date;          // 填表日期
    QString source;      // 调出库房
    QString target;      // 调入库房
    QString employee;    // 经手员工
    QString remark;      // 备注
};

// Posts the entered lines. Checks first (InputError with the message to show,
// nothing written): both warehouses chosen and existing and not the same, at least
// one piece, quantities whole numbers not below zero. Then one transaction: the
// "DB" number, the header, one line per article, size and colour (pieces of the
// same size and colour entered twice are added up), each size row moved out of the
// source and into the target, and each article's warehouse rows likewise. The
// source may go below zero. A failure rolls everything back (DbError) and the
// entered lines stay; after the commit they are cleared.
DocumentNumber post(Database &main, Database &temp, const Header &header, const PostingContext &context);
// The checks of the header alone (InputError), as post() makes them first.
void checkHeader(Database &main, const Header &header);

// A size and colour the entered lines take more of than the source holds (the
// posting allows it: the source then goes below zero; the window asks first).
struct Shortage {
    QString name, articleNo, size, colour;
    Money wanted, held;
};
// Reads the entered lines as post() does (and throws InputError for the same
// faults), writing nothing.
std::vector<Shortage> shortages(Database &main, Database &temp, const QString &source);
// "<品名>（<尺码>，<颜色>）调拨N件：调出库房只有M件", a line each, then "，仍要调拨吗？".
QString shortageQuestion(const std::vector<Shortage> &list);

// The warehouses goods may be sent to: every warehouse of every branch, in the
// order they were added (the source is chosen among the operator's own).
QStringList targetWarehouses(Database &db);

// Whether the two warehouses belong to different branches (库房名称.所属分店), so
// the goods travel with a delivery note. A warehouse that is not in the list
// counts as belonging to no branch.
bool betweenBranches(Database &db, const QString &source, const QString &target);

// The statements of the transfer list: transfers dated in the period (both days
// included) in date and number order, and the lines of one transfer.
using Statement = ListStatement;
Statement transfersIn(const QDate &from, const QDate &to);
Statement linesOf(const QString &number);

// A posted transfer as its delivery note shows it.
struct DeliveryNote {
    QString number, employee, remark;
    QDate date;
    QString source, sourceBranch, target, targetBranch;
    struct Line {
        QString name, articleNo, colour, size, barcode;
        Money quantity;
    };
    std::vector<Line> lines;   // every size and colour, article by article
    Money total() const;
};
// Throws InputError when no transfer has the number.
DeliveryNote deliveryNote(Database &db, const QString &number);
// The note as a printable page (HTML for QTextDocument): title "送货单", the
// transfer's number, date, both warehouses with their branches, handler and remark,
// then one row per article, size and colour and the total.
QString deliveryNoteHtml(const DeliveryNote &note, const QString &shopTitle);
// Writes the note to a PDF file; false with the reason when it cannot.
bool writeDeliveryNotePdf(const DeliveryNote &note, const QString &shopTitle, const QString &path, QString *error);

} // namespace transfer
