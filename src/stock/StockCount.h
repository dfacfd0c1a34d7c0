#pragma once

#include "app/Database.h"
#include "app/ListStatement.h"
#include "documents/DocumentNumbers.h"
#include "documents/DocumentPosting.h"
#include "documents/Posting.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// A stock count of one warehouse. Its lines are entered in the scratch table
// 库存盘点临时表 (book quantities imported from 库存尺码表, pieces scanned, counted
// quantities typed); saving stores them as a count document ("PD" number, state
// "未审核"); approving it replaces the warehouse's stock with the counted
// quantities; deleting marks it "已删除". A warehouse of hundreds of thousands of
// size rows is handled in batches inside one transaction, with progress.
namespace stockcount {

inline QString notApproved() { return QStringLiteral("未审核"); }
inline QString approved() { return QStringLiteral("已审核"); }
inline QString deleted() { return QStringLiteral("已删除"); }
inline QString alreadyApprovedText() { return QStringLiteral("失败，该库存盘点单已被审核"); }

// Progress of long work: done out of total steps (rows or statements).
using Progress = std::function<void(qint64 done, qint64 total)>;

// How a count is stored (库存盘点总表 under a "PD" number, its lines in
// 库存盘点明细表) and what its approval announces.
const DocumentDescription &description();

// Replaces the count lines with the book quantities of the warehouse: one line
// per size row (账面数 = its 数量, 单价 0, 实盘数 and 差异数 empty). One scratch
// transaction; nothing changes when it fails. Returns the number of lines.
qint64 importBook(Database &main, Database &temp, const QString &warehouse, const Progress &progress = {});

// A scanned barcode: the line of its article, size and colour, or a new line that
// counts the piece once (账面数 0, 实盘数 1, 差异数 1; 单价 = the article's
// 零售价格). InputError "请输入条码" / "没有找到该条码" when there is nothing to find.
struct ScanResult {
    qint64 line = 0;     // 编号 of the line
    bool added = false;  // a new line was written
};
ScanResult scan(Database &main, Database &temp, const QString &barcode);

// After 实盘数 of a line was changed: 差异数 = 实盘数 − 账面数 (empty when 实盘数 is).
void refreshDifference(Database &temp, qint64 line);

// Sums of the count lines: 账面数, 实盘数, 差异数 (差异数 of the lines counted so far).
struct Totals {
    Money book, counted, difference;
    qint64 lines = 0;
};
Totals totals(Database &temp);

// The count lines as the count grid shows them, in entry order; from a line on
// when `fromLine` is set (the grid opened at a scanned line).
ListStatement linesStatement(qint64 fromLine = 0);
// The counts of the list page, optionally of one state (bound, as typed).
ListStatement countsStatement(const std::optional<QString> &state);
// The lines of one saved count.
ListStatement countLinesStatement(const QString &number);

// Saves the count lines as a count of the warehouse: lines never counted get
// 实盘数 0 (in the scratch table, and so in the document), every 差异数 is
// recomputed; then one transaction: number, header (盘点人 = the operator,
// 盘点时间 = the context's moment, state "未审核"), the lines in batches. The
// lines stay in the scratch table. InputError "请选择库房名称" for no warehouse.
DocumentNumber save(Database &main, Database &temp, const QString &warehouse, const QString &remark,
                    const PostingContext &context, const Progress &progress = {});

// Approves the count: in one transaction that first requires it not yet approved
// (InputError alreadyApprovedText() otherwise, also when another workstation or
// a stale list approved it first), the counted warehouse's rows of 库存尺码表 and
// 库存总表 are replaced by the count's quantities (one size row per article, size
// and colour; one warehouse row per article), 商品列表.数量 moves by the
// warehouse's new total minus the total it replaces, and the state becomes
// "已审核". Set-based statements, a progress step each.
void approve(Database &main, const QString &number, const Progress &progress = {});

// Marks the count "已删除" unless it is approved (InputError alreadyApprovedText()).
void remove(Database &main, const QString &number);

// The stored state of a count ("" when there is no such count).
QString stateOf(Database &main, const QString &number);

} // namespace stockcount
