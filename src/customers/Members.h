#pragma once

#include "app/Database.h"
#include "app/ListStatement.h"
#include "app/Money.h"
#include "customers/Spreadsheet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

// Retail members: the member list's searches, the card-number rule, recharges of
// stored value, and the members' spreadsheet export and import.
namespace members {

// The nineteen member columns in their stored order: the spreadsheet layout of the
// export and the import (columns A to S).
const QStringList &sheetColumns();

// A "like" pattern that finds text anywhere in a value: the typed text is matched
// literally (its % and _ are no wildcards); use with "like :x escape '\'".
QString containsPattern(const QString &typed);

// The member list's search: each ticked condition narrows the result.
struct Search {
    bool byRegion = false;
    QString region;
    bool byPhone = false;
    QString phone;
    bool byQQ = false;
    QString qq;
    bool birthdayToday = false;
    QDate today;
    bool byName = false;
    QString name;
};
using Statement = ListStatement;
Statement searchStatement(const Search &search);
// The region tree: every member (region empty) or the members of one region.
Statement regionStatement(const QString &region);

// Empty balances read as 0 from now on.
void repairBalances(Database &db);
// Rounds every member's points by the store's round function (one transaction).
void roundPoints(Database &db);

// The member (other than exceptId) holding this card number; empty when the card
// is free or the number is empty (an empty card number is not a card).
QString cardHolder(Database &db, const QString &card, const QVariant &exceptId = QVariant());

// What the user reads when a new member's card, or an edited one, is another member's.
QString duplicateNewCardText();      // "新卡号和其他零售会员卡号重复"
QString duplicateChangedCardText();  // "修改后的卡号和其他资料重复"


// Month and day of a stored birthday (0 and 0 when there is none), written to the
// member inside the caller's transaction.
void storeBirthdayParts(Database &db, const QVariant &memberId, const QVariant &birthday);

// A recharge: the amount is added to the member's stored value and one record is
// written with the balance before and after, the operator and how it was paid
// (现金 or 信用卡: a cash one is counted by the operator's shift close), in one
// transaction; a failure writes nothing. Throws InputError (no member chosen, an
// amount that is not money, a balance that would go below zero, a payment that is
// neither) or DbError.
struct Recharge {
    Money before, amount, after;
};
const QStringList &rechargePayments();   // 现金, 信用卡 (the first is the default)
Recharge recharge(Database &db, const QVariant &memberId, const QString &amountText, const QDateTime &moment,
                  const QString &operatorName = QString(), const QString &payment = rechargePayments().first());

// Progress of a long piece of work: done so far and the whole; false cancels.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Writes the rows of a statement on 零售会员 (in the given order, result column
// names) to an .xlsx file: a header row with the nineteen column names, then one
// row per member. Returns the number of members written. Throws SpreadsheetError
// or DbError; a cancelled export leaves no file and returns -1.
qint64 exportMembers(Database &db, const Statement &rows, const QString &orderClause, const QString &path,
                     const Progress &progress = {});

// An import, checked whole before anything is written.
struct ImportRow {
    int sheetRow = 0;
    QVariantList values;   // the nineteen columns, typed
    QString card;
};
struct ImportDuplicate {
    int sheetRow = 0;
    QString card;
    QString reason;        // "已是会员张三的卡号" or "与第3行重复"
};
struct ImportPlan {
    std::vector<ImportRow> rows;          // the rows before the first blank address
    QStringList errors;                   // "第3行：..." for each value that cannot be stored
    std::vector<ImportDuplicate> duplicates;
    int stopRow = 0;                      // the first row with a blank address (0: none)
    int filledBelow = 0;                  // rows with content below it, not imported
};
ImportPlan planImport(Database &db, const SheetData &sheet);
// Stores the plan's rows in one transaction, without its duplicates (which must be
// skipped: with duplicates and skipDuplicates false nothing is stored and
// InputError is thrown, as for a plan with errors); returns how many were stored,
// -1 when cancelled (nothing stored). Throws DbError (nothing stored).
qint64 storeImport(Database &db, const ImportPlan &plan, bool skipDuplicates, const Progress &progress = {});

// The notice shown before an import.
QString importNotice();

} // namespace members
