#pragma once

#include "admin/DataInitialisation.h"
#include "app/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDM;

namespace admin {

// The fixed access code of the data initialisation (a property of the program,
// not of an operator).
bool isInitialisationCode(const QString &typed);

// Empties what the chosen boxes name, all in one transaction: when a statement
// fails nothing has changed and the DbError tells why.
void initialiseData(Database &db, const InitialisationChoice &choice);

// The repair of stock rows of older versions that lack the barcode or the article
// number: each missing value is filled from the variant's row of the barcode table
// (empty when there is none); values already there stay. One statement per column.
QStringList oldDataRepairStatements();
// Runs them in one transaction; done(n, total) after each. Returns the rows filled.
qint64 repairOldStockRows(Database &db, const std::function<void(int done, int total)> &done = {});

// Brings a restored main database up to this program's version (a backup of an
// older version). Returns what the user should read ("" when nothing).
QStringList upgradeRestored(TDM &dm);

} // namespace admin
