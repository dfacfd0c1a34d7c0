#pragma once

#include "app/Database.h"
#include "app/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

// The kept sales figures (销售月汇总): per month, branch, article and name, what was
// sold (数量, 金额合计, 成本) and what came back (退货…, the lines with a negative
// quantity), and how many lines stored no cost. Reports over long periods read
// them instead of the lines, so they do not grow with the years.
//
// Every writer of 销售明细表 keeps them true: a posting adds its lines in its own
// transaction (add); a writer of many lines at once (the demo history, a restore)
// builds them again from the lines (rebuild); the data initialisation empties
// them with the lines.
namespace salesfigures {

// The table's name, for the writers that empty or list it.
inline const QString kTable = QStringLiteral("销售月汇总");
// The branch of a sale stored without one (older retail sales).
inline const QString kNoBranch = QStringLiteral("未注明分店");

// One line as a posting stores it.
struct Line {
    qint64 articleId = 0;   // 0: unknown article
    QString name;           // 品名
    Money quantity, amount; // 数量, 金额合计 (negative for goods taken back)
    QVariant unitCost;      // 成本价 as stored (null: no cost)
};

// The month key of a moment: yyyymm.
int monthOf(const QDate &day);

// Adds the lines of one document posted at `moment` from `branch` ("" is
// kNoBranch). To be called inside the posting's transaction.
void add(Database &db, const QDateTime &moment, const QString &branch, const std::vector<Line> &lines);

// The cost a line stores when it is sold now: its article's 预设进价 (null when
// the article is unknown or has none).
QVariant costNow(Database &db, qint64 articleId);

// Builds the figures again from every line (one delete, one insert … select).
// To be called inside a transaction, or it runs in its own.
void rebuild(Database &db);

// The month expression (yyyymm as an integer, null for no moment) of a moment
// column on the database's engine.
QString monthExpression(Engine engine, const QString &column);

} // namespace salesfigures
