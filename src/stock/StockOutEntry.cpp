/*
 * Reads stock into an article's size-by-colour grid and turns an entry grid into scratch-table
 * lines for a stock-out document. confirm checks every cell and looks up barcodes in the main
 * database before it opens one transaction on the scratch database. In that transaction it writes
 * one size line per accepted cell and one article line holding their sum, all under a fresh entry
 * key. deleteLine and clearLines remove those scratch lines again; deleteLine removes only the
 * size lines whose key and article match the deleted line.
 */
#include "stock/StockOutEntry.h"

#include "documents/Posting.h"

#include <vector>

namespace stockout {

// Starts from the article's own grid, so only its sizes and colours have cells, then places each
// stock row of this warehouse into its matching cell.
SizeColourGrid stockGrid(Database &db, qint64 articleId, const QString &warehouse)
{
    SizeColourGrid grid = SizeColourGrid::forArticle(db, articleId);
    Query q(db);
    q.prepare(QStringLiteral("select 商品尺码,颜色,数量 from 库存尺码表 where 库房名称=:库房名称 and 商品编码=:商品编码"));
    q.bind(QStringLiteral("库房名称"), warehouse).bind(QStringLiteral("商品编码"), articleId).exec();
    while (q.next())
        grid.place(q.text(QStringLiteral("商品尺码")), q.text(QStringLiteral("颜色")), q.money(QStringLiteral("数量")));
    return grid;
}

QString confirm(Database &main, Database &temp, const Article &article, const SizeColourGrid &entry)
{
    struct SizeLine {
        QString size, colour, barcode;
        qint64 quantity;
    };
    // Every cell first, so a bad one leaves nothing behind.
    std::vector<SizeLine> lines;
    // Sum of the accepted quantities, written later as the article line's 数量: cells of 2 and 3
    // give 5.
    qint64 total = 0;
    for (const SizeColourGrid::Entry &e : entry.filledCells()) {
        if (e.text.trimmed().isEmpty()) continue;   // blanks typed into a cell are nothing
        // Throws on a cell that is not a whole number, with a message naming its size and colour,
        // before any barcode is read or any row is written.
        const qint64 q = requireWholeNumber(e.text, QStringLiteral("尺码%1、颜色%2的数量").arg(e.sizeName, e.colourName), false);
        lines.push_back({e.sizeName, e.colourName, QString(), q});
        total += q;
    }
    Query barcode(main);
    barcode.prepare(QStringLiteral("select 商品条码 from 商品条码表 where 商品编码=:商品编码 and 颜色=:颜色 and 尺码=:尺码"));
    // Barcodes are read from the main database before the transaction opens; a size and colour
    // with no barcode row keeps an empty barcode.
    for (SizeLine &l : lines) {
        barcode.bind(QStringLiteral("商品编码"), article.id)
            .bind(QStringLiteral("颜色"), l.colour)
            .bind(QStringLiteral("尺码"), l.size)
            .exec();
        if (barcode.next()) l.barcode = barcode.text(QStringLiteral("商品条码"));
        // Releases the result so the same prepared query can be bound and run again for the next
        // line.
        barcode.finish();
    }

    // Everything from the key to the article line runs inside tx; an exception from any exec means
    // commit is never reached.
    Transaction tx(temp);
    const QString key = NextEntryKey(temp);
    // The article id goes into 商品编码 of both scratch tables as decimal text.
    const QString code = QString::number(article.id);
    Query size(temp);
    size.prepare(QStringLiteral("insert into 出库尺码临时表 (商品编码,尺码,颜色,数量,临时码,商品名称,商品类别,条形码) "
                                "values (:商品编码,:尺码,:颜色,:数量,:临时码,:商品名称,:商品类别,:条形码)"));
    for (const SizeLine &l : lines) {
        size.bind(QStringLiteral("商品编码"), code)
            .bind(QStringLiteral("尺码"), l.size)
            .bind(QStringLiteral("颜色"), l.colour)
            .bind(QStringLiteral("数量"), l.quantity)
            .bind(QStringLiteral("临时码"), key)
            .bind(QStringLiteral("商品名称"), article.name)
            .bind(QStringLiteral("商品类别"), article.category)
            .bind(QStringLiteral("条形码"), l.barcode)
            .exec();
    }
    Query line(temp);
    line.prepare(QStringLiteral("insert into 出库临时表 (商品名称,数量,商品编码,临时码,货号,单价,金额) "
                                "values (:商品名称,:数量,:商品编码,:临时码,:货号,:单价,:金额)"));
    line.bind(QStringLiteral("商品名称"), article.name)
        .bind(QStringLiteral("数量"), QVariant::fromValue(Money::fromInt(total)))
        .bind(QStringLiteral("商品编码"), code)
        .bind(QStringLiteral("临时码"), key)
        .bind(QStringLiteral("货号"), article.articleNo)
        .bind(QStringLiteral("单价"), QVariant::fromValue(Money()))
        .bind(QStringLiteral("金额"), QVariant::fromValue(Money()))
        .exec();
    tx.commit();
    return key;
}

bool deleteLine(Database &temp, qint64 lineId)
{
    Transaction tx(temp);
    Query find(temp);
    find.prepare(QStringLiteral("select 临时码,商品编码 from 出库临时表 where id=:id"));
    find.bind(QStringLiteral("id"), lineId).exec();
    // An id with no row returns false before anything is deleted.
    if (!find.next()) return false;
    const QString key = find.text(QStringLiteral("临时码"));
    const QString article = find.text(QStringLiteral("商品编码"));
    find.finish();
    Query q(temp);
    // Scanned pieces of every article share one key: only this line's article goes.
    q.prepare(QStringLiteral("delete from 出库尺码临时表 where 临时码=:临时码 and 商品编码=:商品编码"));
    q.bind(QStringLiteral("临时码"), key).bind(QStringLiteral("商品编码"), article).exec();
    q.prepare(QStringLiteral("delete from 出库临时表 where id=:id"));
    q.bind(QStringLiteral("id"), lineId).exec();
    tx.commit();
    return true;
}

void clearLines(Database &temp)
{
    // Empties both tables in one transaction, size lines first.
    Transaction tx(temp);
    Query q(temp);
    q.exec(QStringLiteral("delete from 出库尺码临时表"));
    q.exec(QStringLiteral("delete from 出库临时表"));
    tx.commit();
}

} // namespace stockout
