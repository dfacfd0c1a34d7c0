#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "app/Notices.h"
#include "documents/DocumentNumbers.h"
#include "documents/StockLedger.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

// How one kind of document is stored: its tables, the stores its lines move, the
// partner balance it changes and what it announces. A document kind is such a
// description plus the checks of its own window; postDocument does the rest the
// same way for every kind.
struct DocumentDescription {
    DocumentKind kind;
    QString headerTable;                 // the document's header row
    QString numberColumn;                // the header's (and, unless named below, every line row's) number column
    QString auxiliaryColumn;             // the number's date-and-counter part; empty: not kept
    QString lineTable;                   // one row per article line; empty: none
    QString sizeTable;                   // one row per size line; empty: none
    QString lineNumberColumn;            // the number column of lineTable's rows; empty: numberColumn
    QString sizeNumberColumn;            // the number column of sizeTable's rows; empty: numberColumn

    // Which warehouses the lines move, with what sign: each names the header column
    // that holds the warehouse. A receipt moves its 库房名称 up, a return down, a
    // transfer its 调出库房 down and its 调入库房 up.
    struct StoreMove {
        QString warehouseColumn;
        int sign;
    };
    std::vector<StoreMove> moves;
    // How the article's own total (商品列表.数量) follows the lines: up (1) when goods
    // come into the shop, down (-1) when they leave, not at all (0) when they move
    // between its warehouses.
    int articleTotalSign = 1;

    // The partner balance the document changes: partnerTable.balanceColumn of the row
    // whose keyColumn is the document's partner, by the document's partnerDelta.
    QString partnerTable;
    QString partnerKeyColumn;
    QString partnerBalanceColumn;

    ChangeNotices::Changes notices = ChangeNotices::Stock;   // none: nothing is announced
    QString noticeTable;
};

// An article line: its quantity moves each warehouse of the description's moves
// (with the sign there) and the article's total as the description says;
// `row` is its row of lineTable (the number column is filled in), empty for none.
struct DocumentLine {
    qint64 article = 0;
    QString name;                        // for the message when the article is gone
    Money quantity;
    StockDescription newRow;             // the columns of a stock row the move creates
    QVariantMap row;
};

// A size line: its quantity moves the size and colour rows of each warehouse of the
// description; `row` is its row of sizeTable (empty for none). `found` names the
// columns written onto a size row that is already there (a sale writes the line's
// name, number and barcode onto it).
struct DocumentSizeLine {
    qint64 article = 0;
    QString size;
    QString colour;
    Money quantity;
    StockDescription newRow;
    QVariantMap row;
    StockDescription found;
};

struct DocumentToPost {
    QVariantMap header;                  // the header row's columns (number columns are filled in)
    std::vector<DocumentLine> lines;
    std::vector<DocumentSizeLine> sizes;
    QString partner;                     // the partner whose balance moves; empty: none
    Money partnerDelta;
    // Writes of the kind's own inside the same transaction, after the lines (points,
    // quantities that may still be returned …). May throw to refuse the document.
    std::function<void(Database &, const DocumentNumber &)> alsoWrite;
    // Runs after the commit: the entry lines of the window go. A failure there never
    // undoes the stored document; the window clears them again when it next opens.
    std::function<void()> afterPosting;
};

// Stores the document in one transaction: takes the postings lock, draws the
// number for moment's day, writes the header, the lines and their stock movements,
// the partner balance and the kind's own writes, announces the change and commits;
// then clears the entry lines. Nothing is stored when anything fails (DbError; an
// article that no longer exists is named).
DocumentNumber postDocument(Database &db, const DocumentDescription &kind, const DocumentToPost &doc,
                            const QDate &day);
// The same for a document that depends on what is stored now (a return reads the
// sale it takes back again): `read` runs inside the transaction, under the postings
// lock and before the number is drawn, and gives the document, or throws to refuse
// it with nothing written.
DocumentNumber postDocument(Database &db, const DocumentDescription &kind,
                            const std::function<DocumentToPost(Database &)> &read, const QDate &day);

// Changes a stored document of the kind in one transaction under the postings lock
// (an approval replacing stock set by set): `write` does the kind's own writes and
// may throw to refuse with nothing written; then the kind's notices go out and the
// transaction commits.
void changeDocument(Database &db, const DocumentDescription &kind, const std::function<void(Database &)> &write);

// The parts of postDocument that an edit of a stored document also needs (it keeps
// its number and runs inside its own transaction): writes the line and size rows
// under `number` and moves the stores by them, `sign` times the description's sign
// (-1 takes stored lines back out).
void postDocumentLines(Database &db, const DocumentDescription &kind, const QVariantMap &header, const QString &number,
                       const std::vector<DocumentLine> &lines, const std::vector<DocumentSizeLine> &sizes, int sign = 1);
// Moves the partner balance of a document of the kind by delta.
void movePartnerBalance(Database &db, const DocumentDescription &kind, const QString &partner, Money delta);
