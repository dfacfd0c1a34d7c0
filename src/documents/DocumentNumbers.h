#pragma once

#include "app/Database.h"

#include <QDate>
#include <QString>

// The kinds of numbered documents, each counted on its own per day.
enum class DocumentKind {
    PurchaseReceipt,
    PurchaseReturn,
    StockCount,
    RetailSale,
    Wholesale,
    Transfer,     // stock moved between warehouses (库存调拨)
    ShiftClose,   // a cashier's shift handed over (交班)
    Payment,      // money paid to a supplier (付款单)
    Collection    // money received from a wholesale customer (收款单)
};

struct DocumentNumber {
    QString auxiliary;   // "yyyyMMdd" + the day's counter: "2026121101", "202612110001"
    QString number;      // the kind's prefix + auxiliary: "JH2026121101", "LS202612110001"
};

// The kind's number prefix ("JH", "TH", "PD", "LS", "PF", "DB", "JB", "FK", "SK") and counter digits (2 or 4).
QString documentPrefix(DocumentKind kind);
int counterDigits(DocumentKind kind);

// Draws the next number of the kind for the day `today` (the date part of every
// number is the day it is drawn, also for a back-dated purchase document).
//
// Must be called inside the transaction that stores the document: it takes the
// postings lock (Database::lockPostings) that the database holds until that
// transaction ends, so two workstations never draw the same number. The day's
// largest counter is found among the kind's stored numbers by its numeric value,
// and past 99 (or 9999) documents a day the counter simply grows a digit ("…99" is
// followed by "…100"), so numbers stay unique and increasing and never run into the
// date digits; a number already stored is never drawn again.
DocumentNumber NextDocumentNumber(Database &db, DocumentKind kind, const QDate &today = QDate::currentDate());
