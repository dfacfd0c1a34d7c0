/*
 * Writes numbered documents from a DocumentDescription: the header row, the article and size rows
 * with their stock movements, the partner balance and the kind's own writes. post opens a
 * transaction, takes the postings lock, draws the number and only then writes, so the number and
 * the rows are stored together or not at all. The two postDocument overloads differ only in
 * whether the document is given or is read inside that transaction. postDocumentLines and
 * movePartnerBalance also serve edits that keep their number, and RowInsert reuses one cached
 * insert per table while the row shape repeats.
 */
#include "documents/DocumentPosting.h"

#include <QStringList>

namespace {

// "insert into T (a,b) values (:a,:b)" for the row's columns. The columns come in
// the map's order, so one kind's rows give one text and one kept statement.
Query &insertStatement(Database &db, const QString &table, const QVariantMap &row)
{
    // QVariantMap keys come sorted, so rows with the same column names give the same text: {b,a}
    // gives "insert into T (a,b) values (:a,:b)".
    const QStringList columns = row.keys();
    QStringList values;
    values.reserve(columns.size());
    for (const QString &c : columns) values << QLatin1Char(':') + c;
    return db.cachedQuery(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
}

// The insert of one table's rows within one posting: its statement text is made
// from the first row's columns and kept while the rows have the same columns
// (every row of one kind's table has).
class RowInsert {
public:
    RowInsert(Database &db, QString table, QString numberColumn = QString())
        : db_(db), table_(std::move(table)), numberColumn_(std::move(numberColumn))
    {
    }
    // The row with the document's number in numberColumn (bound beside the row's own
    // columns, so the row is never copied).
    void add(const QVariantMap &row, const QString &number = QString())
    {
        // An empty table name means the kind keeps no such rows, and an empty row writes nothing.
        if (table_.isEmpty() || row.isEmpty()) return;
        // Only the column count is compared, so every row passed to one RowInsert must have the
        // same column names.
        if (!q_ || row.size() != columns_) {
            QVariantMap columns = row;
            // The number column is added with a null value to the statement's columns only, so its
            // placeholder exists while the caller's row stays untouched.
            if (!numberColumn_.isEmpty()) columns.insert(numberColumn_, QVariant());
            q_ = &insertStatement(db_, table_, columns);
            columns_ = row.size();
        }
        q_->bind(row);
        if (!numberColumn_.isEmpty()) q_->bind(numberColumn_, number);
        q_->exec();
    }
private:
    Database &db_;
    QString table_, numberColumn_;
    Query *q_ = nullptr;
    qsizetype columns_ = -1;
};

} // namespace

void postDocumentLines(Database &db, const DocumentDescription &kind, const QVariantMap &header, const QString &number,
                       const std::vector<DocumentLine> &lines, const std::vector<DocumentSizeLine> &sizes, int sign)
{
    StockLedger ledger(db);
    // Line and size rows use the header's number column when the description names none of their
    // own.
    RowInsert lineRows(db, kind.lineTable, kind.lineNumberColumn.isEmpty() ? kind.numberColumn : kind.lineNumberColumn);
    RowInsert sizeRows(db, kind.sizeTable, kind.sizeNumberColumn.isEmpty() ? kind.numberColumn : kind.sizeNumberColumn);
    for (const DocumentLine &l : lines) {
        // The sign here is sign times articleTotalSign: a receipt (1) posted with sign 1 adds the
        // quantity, and the same lines with sign -1 take it back out. With articleTotalSign 0, as
        // for a transfer, the total is not touched. A false return is reported as the article no
        // longer existing, and the throw leaves the enclosing transaction uncommitted.
        if (kind.articleTotalSign != 0 && !ledger.AdjustArticleTotal(l.article, l.quantity * Money::fromInt(sign * kind.articleTotalSign)))
            throw DbError(QStringLiteral("商品“%1”（商品编码%2）已不存在").arg(l.name).arg(l.article));
        // Each move reads its warehouse from the header, so a transfer of 5 with moves (调出库房, -1)
        // and (调入库房, +1) takes 5 from one warehouse and puts 5 into the other.
        for (const DocumentDescription::StoreMove &m : kind.moves)
            ledger.AdjustWarehouseStock(l.article, header.value(m.warehouseColumn).toString(),
                                        l.quantity * Money::fromInt(sign * m.sign), l.newRow);
        // The row is written after the stock moves, so a refused article throws before its row is
        // inserted.
        lineRows.add(l.row, number);
    }
    for (const DocumentSizeLine &s : sizes) {
        for (const DocumentDescription::StoreMove &m : kind.moves)
            ledger.AdjustSizeStock(s.article, header.value(m.warehouseColumn).toString(), s.size, s.colour,
                                   s.quantity * Money::fromInt(sign * m.sign), s.newRow, s.found);
        sizeRows.add(s.row, number);
    }
}

void movePartnerBalance(Database &db, const DocumentDescription &kind, const QString &partner, Money delta)
{
    // Nothing happens when the kind keeps no partner balance or the document has no partner;
    // coalesce lets a null balance start from 0.
    if (kind.partnerTable.isEmpty() || partner.isEmpty()) return;
    Query &u = db.cachedQuery(QStringLiteral("update %1 set %2=coalesce(%2,0)+:变动 where %3=:往来单位")
                                  .arg(kind.partnerTable, kind.partnerBalanceColumn, kind.partnerKeyColumn));
    u.bind(QStringLiteral("变动"), QVariant::fromValue(delta)).bind(QStringLiteral("往来单位"), partner).exec();
}

namespace {

DocumentNumber post(Database &db, const DocumentDescription &kind, const QDate &day,
                    const std::function<const DocumentToPost &(Database &)> &read)
{
    DocumentNumber number;
    std::function<void()> afterPosting;
    {
        Transaction tx(db);
        // The lock is taken before read runs, so what read sees stays as it is until the commit;
        // NextDocumentNumber needs this open transaction.
        db.lockPostings();
        const DocumentToPost &doc = read(db);
        number = NextDocumentNumber(db, kind.kind, day);
        QVariantMap header = doc.header;
        // The header gets the full number and, when the kind keeps it, the date-and-counter part
        // before its row is written.
        header.insert(kind.numberColumn, number.number);
        if (!kind.auxiliaryColumn.isEmpty()) header.insert(kind.auxiliaryColumn, number.auxiliary);
        RowInsert(db, kind.headerTable).add(header);
        postDocumentLines(db, kind, header, number.number, doc.lines, doc.sizes);
        movePartnerBalance(db, kind, doc.partner, doc.partnerDelta);
        if (doc.alsoWrite) doc.alsoWrite(db, number);
        if (kind.notices) announceChange(db, kind.notices, kind.noticeTable);
        tx.commit();
        // afterPosting is copied only after the commit succeeds, so a throw anywhere above leaves
        // it empty and nothing runs after a failed posting.
        afterPosting = doc.afterPosting;
    }
    // A DbError from afterPosting is swallowed: the document is already committed, and its number
    // is still returned.
    if (afterPosting) {
        try {
            afterPosting();
        } catch (const DbError &) {
        }
    }
    return number;
}

} // namespace

DocumentNumber postDocument(Database &db, const DocumentDescription &kind, const DocumentToPost &doc, const QDate &day)
{
    return post(db, kind, day, [&](Database &) -> const DocumentToPost & { return doc; });
}

DocumentNumber postDocument(Database &db, const DocumentDescription &kind,
                            const std::function<DocumentToPost(Database &)> &read, const QDate &day)
{
    DocumentToPost doc;
    // The read result is kept in a local of this function that outlives post, so the reference
    // post holds stays valid until it returns.
    return post(db, kind, day, [&](Database &d) -> const DocumentToPost & { return doc = read(d); });
}

void changeDocument(Database &db, const DocumentDescription &kind, const std::function<void(Database &)> &write)
{
    Transaction tx(db);
    // This is the same lock that posting takes, so changes and postings run one after another.
    db.lockPostings();
    write(db);
    if (kind.notices) announceChange(db, kind.notices, kind.noticeTable);
    tx.commit();
}
