#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "stock/PurchaseReceipt.h"

#include <QDate>
#include <QString>
#include <optional>

// A posted purchase receipt as stored.
struct StoredReceipt {
    QString number;
    QDate date;
    QString warehouse, supplier, employee, remark;
    Money payable, paid;
};

// Changes a posted purchase receipt. open() copies its stored lines into the
// scratch tables under its number; save() undoes the receipt as it is stored at
// that moment (read inside the transaction, not as it was when the window
// opened) and posts the edited lines under the same number, in one transaction.
// The receipt keeps its number and supplier: the payable is corrected on the
// supplier the receipt names.
class ReceiptEdit {
public:
    ReceiptEdit(Database &main, Database &temp) : main_(main), temp_(temp) {}

    // The stored header, with the receipt's lines loaded into the scratch tables
    // (replacing any left from an earlier edit of it). Nothing for an empty or
    // unknown number; then nothing is loaded.
    std::optional<StoredReceipt> open(const QString &number);

    // Saves the edit: header.supplier is not used (the stored one stays). Throws
    // InputError for bad input (nothing written) and DbError or another
    // std::exception when the save failed and was rolled back.
    void save(const QString &number, const ReceiptHeader &header);

    // The stored header (nothing when there is no such receipt).
    static std::optional<StoredReceipt> stored(Database &main, const QString &number);

private:
    Database &main_;
    Database &temp_;
};
