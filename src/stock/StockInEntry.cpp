/*
 * Keeps the scratch-database lines of one goods-in document: article lines in 入库临时表 and size lines
 * in 入库尺码临时表, with every statement limited by scope() and bound to document_. Confirming a grid
 * and scanning write both tables together in one transaction. Scanning first reads the barcode and
 * its article from the main database, then adds or raises lines under the scanned entry key. The
 * editing methods delete or re-price size lines and keep the article lines in step, and
 * rebuildArticleLines regroups the article lines from the size lines. Totals, counts and labels
 * read the same scoped rows, and labels also read retail prices from 商品列表.
 */
#include "stock/StockInEntry.h"

#include "documents/Posting.h"

#include <map>
#include <tuple>

namespace {

// The parameter name that every scope() condition binds. It carries document_, or the posted
// number in postedLabels.
const QString kDoc = QStringLiteral("单据编号");

// A stored whole number of the scratch tables (numeric affinity may hand back 3.0).
qint64 whole(const Query &query, const QString &column) { return query.integer(column); }

} // namespace

// coalesce turns a null 单据编号 into '', and documentParam binds '' for a new receipt, so lines with
// a missing number and lines with an empty number both belong to the new receipt.
QString StockInEntry::scope() { return QStringLiteral("coalesce(单据编号,'')=:单据编号"); }

QString StockInEntry::confirmGrid(const StockInArticle &article, const SizeColourGrid &grid)
{
    // Every cell first: a bad one stops the confirmation before anything is written.
    struct Cell {
        QString size, colour;
        qint64 quantity;
    };
    std::vector<Cell> cells;
    for (const SizeColourGrid::Entry &e : grid.filledCells()) {
        if (e.text.trimmed().isEmpty()) continue;
        const std::optional<Money> m = Money::parse(e.text);
        // A fractional entry such as "2.5" leaves a remainder of units modulo kScale and is
        // rejected. "-3" passes and becomes the quantity -3.
        if (!m || m->units() % Money::kScale != 0)
            throw InputError(QStringLiteral("尺码“%1”、颜色“%2”的数量“%3”不是整数，请改正后再确定（没有写入任何数量）")
                                 .arg(e.sizeName, e.colourName, e.text));
        // Dividing by kScale turns the exact money units back into a piece count.
        cells.push_back({e.sizeName, e.colourName, m->units() / Money::kScale});
    }

    // Barcodes are read from the main database before the scratch transaction opens, taking the
    // first barcode by id. A cell with no barcode gets an empty string, and labels() later lists
    // it under withoutBarcode.
    Query barcode(main_);
    barcode.prepare(QStringLiteral("select 商品条码 from 商品条码表 where 商品编码=:商品编码 and 颜色=:颜色 and 尺码=:尺码 order by id"));
    std::vector<QString> barcodes;
    barcodes.reserve(cells.size());
    for (const Cell &c : cells) {
        barcode.bind(QStringLiteral("商品编码"), article.id).bind(QStringLiteral("颜色"), c.colour)
            .bind(QStringLiteral("尺码"), c.size).exec();
        barcodes.push_back(barcode.next() ? barcode.text(QStringLiteral("商品条码")) : QString());
        // Finishing the statement lets the same prepared query be rebound for the next cell.
        barcode.finish();
    }

    // commit() is the last step, so an exception from any insert leaves it unreached.
    Transaction tx(temp_);
    const QString key = NextEntryKey(temp_);
    Query size(temp_);
    size.prepare(QStringLiteral(
        "insert into 入库尺码临时表 (商品编码,尺码,颜色,数量,临时码,货号,商品名称,单据编号,商品条码,单价,金额) "
        "values (:商品编码,:尺码,:颜色,:数量,:临时码,:货号,:商品名称,:单据编号,:商品条码,:单价,:金额)"));
    // The article line's 数量 is the sum of the cell quantities. Cells of 2, 3 and -1 give 4.
    qint64 total = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &c = cells[i];
        total += c.quantity;
        // 商品编码 is stored as the decimal text of the id. scan, deleteArticleLine and
        // rebuildArticleLines match it as text.
        size.bind(QStringLiteral("商品编码"), QString::number(article.id))
            .bind(QStringLiteral("尺码"), c.size)
            .bind(QStringLiteral("颜色"), c.colour)
            .bind(QStringLiteral("数量"), c.quantity)
            .bind(QStringLiteral("临时码"), key)
            .bind(QStringLiteral("货号"), article.articleNo)
            .bind(QStringLiteral("商品名称"), article.name)
            .bind(kDoc, document_)
            .bind(QStringLiteral("商品条码"), barcodes[i])
            .bind(QStringLiteral("单价"), QVariant::fromValue(article.unitPrice))
            .bind(QStringLiteral("金额"), QVariant::fromValue(Money::fromInt(c.quantity) * article.unitPrice))
            .exec();
    }
    // The article line's 金额 is total × price, so it equals the sum of the size lines' amounts at
    // that one price.
    Query line(temp_);
    line.prepare(QStringLiteral(
        "insert into 入库临时表 (商品名称,数量,商品编码,临时码,货号,进货单价,金额,单据编号) "
        "values (:商品名称,:数量,:商品编码,:临时码,:货号,:进货单价,:金额,:单据编号)"));
    line.bind(QStringLiteral("商品名称"), article.name)
        .bind(QStringLiteral("数量"), total)
        .bind(QStringLiteral("商品编码"), QString::number(article.id))
        .bind(QStringLiteral("临时码"), key)
        .bind(QStringLiteral("货号"), article.articleNo)
        .bind(QStringLiteral("进货单价"), QVariant::fromValue(article.unitPrice))
        .bind(QStringLiteral("金额"), QVariant::fromValue(Money::fromInt(total) * article.unitPrice))
        .bind(kDoc, document_)
        .exec();
    tx.commit();
    return key;
}

StockInEntry::Scan StockInEntry::scan(const QString &code)
{
    const QString barcode = code.trimmed();
    // A blank scan returns NotFound without touching either database.
    if (barcode.isEmpty()) return Scan::NotFound;

    // The barcode (indexed) and its article (by key). A scanner sends piece after
    // piece, so the statements are prepared once for the connection.
    Query &b = main_.cachedQuery(QStringLiteral(
        "select b.商品编码,b.商品货号,b.颜色,b.尺码,a.商品名称 from 商品条码表 b "
        "left join 商品列表 a on a.id=b.商品编码 where b.商品条码=:商品条码 order by b.id limit 1"));
    b.bind(QStringLiteral("商品条码"), barcode).exec();
    if (!b.next()) {
        b.finish();
        return Scan::NotFound;
    }
    const qint64 article = b.integer(QStringLiteral("商品编码"));
    const QString articleNo = b.text(QStringLiteral("商品货号"));
    const QString colour = b.text(QStringLiteral("颜色"));
    const QString size = b.text(QStringLiteral("尺码"));
    const QString name = b.text(QStringLiteral("商品名称"));
    // The main-database row is released before the scratch transaction starts.
    b.finish();

    const QString key = scannedEntryKey();
    const QString articleText = QString::number(article);
    // The size line and the article line are changed in one transaction, so their quantities move
    // together.
    Transaction tx(temp_);
    // The scanned lines are found through the entry key's index (the scanned lines of
    // one receipt, not the shop's barcodes).
    Query &f = temp_.cachedQuery(QStringLiteral("select ID,数量,单价 from 入库尺码临时表 where 临时码=:临时码 and 商品条码=:商品条码 and ")
                                 + scope() + QStringLiteral(" order by ID limit 1"));
    f.bind(QStringLiteral("临时码"), key).bind(QStringLiteral("商品条码"), barcode).bind(kDoc, document_).exec();
    Scan result;
    // An existing scanned size line gains one piece, and its 金额 is recomputed from its own 单价. At
    // 单价 10, 数量 2 becomes 3 and 金额 becomes 30.
    if (f.next()) {
        const qint64 id = f.integer(QStringLiteral("ID"));
        const qint64 qty = whole(f, QStringLiteral("数量")) + 1;
        const Money amount = Money::fromInt(qty) * f.money(QStringLiteral("单价"));
        // The select is finished before the update runs through the same connection.
        f.finish();
        Query &u = temp_.cachedQuery(QStringLiteral("update 入库尺码临时表 set 数量=:数量,金额=:金额 where ID=:ID"));
        u.bind(QStringLiteral("数量"), qty).bind(QStringLiteral("金额"), QVariant::fromValue(amount))
            .bind(QStringLiteral("ID"), id).exec();
        result = Scan::Raised;
    } else {
        f.finish();
        Query &i = temp_.cachedQuery(QStringLiteral(
            "insert into 入库尺码临时表 (商品编码,尺码,颜色,数量,临时码,货号,商品名称,商品条码,单价,金额,单据编号) "
            "values (:商品编码,:尺码,:颜色,1,:临时码,:货号,:商品名称,:商品条码,0,0,:单据编号)"));
        i.bind(QStringLiteral("商品编码"), articleText).bind(QStringLiteral("尺码"), size)
            .bind(QStringLiteral("颜色"), colour).bind(QStringLiteral("临时码"), key)
            .bind(QStringLiteral("货号"), articleNo).bind(QStringLiteral("商品名称"), name)
            .bind(QStringLiteral("商品条码"), barcode).bind(kDoc, document_).exec();
        result = Scan::Added;
    }

    // The article's one scanned article line gains the piece (or is started).
    Query &l = temp_.cachedQuery(QStringLiteral("select ID,数量,进货单价 from 入库临时表 where 临时码=:临时码 and 商品编码=:商品编码 and ")
                                 + scope() + QStringLiteral(" order by ID limit 1"));
    l.bind(QStringLiteral("临时码"), key).bind(QStringLiteral("商品编码"), articleText).bind(kDoc, document_).exec();
    // The first article line by ID is raised, whatever its price. After re-pricing, an article can
    // hold several scanned article lines.
    if (l.next()) {
        const qint64 id = l.integer(QStringLiteral("ID"));
        // 金额 is recomputed from the article line's own 进货单价.
        const qint64 qty = whole(l, QStringLiteral("数量")) + 1;
        const Money amount = Money::fromInt(qty) * l.money(QStringLiteral("进货单价"));
        l.finish();
        Query &u = temp_.cachedQuery(QStringLiteral("update 入库临时表 set 数量=:数量,金额=:金额 where ID=:ID"));
        u.bind(QStringLiteral("数量"), qty).bind(QStringLiteral("金额"), QVariant::fromValue(amount))
            .bind(QStringLiteral("ID"), id).exec();
    } else {
        l.finish();
        Query &i = temp_.cachedQuery(QStringLiteral(
            "insert into 入库临时表 (商品名称,数量,商品编码,临时码,货号,进货单价,金额,单据编号) "
            "values (:商品名称,1,:商品编码,:临时码,:货号,0,0,:单据编号)"));
        i.bind(QStringLiteral("商品名称"), name).bind(QStringLiteral("商品编码"), articleText)
            .bind(QStringLiteral("临时码"), key).bind(QStringLiteral("货号"), articleNo).bind(kDoc, document_).exec();
    }
    tx.commit();
    return result;
}

void StockInEntry::deleteArticleLine(qint64 rowId)
{
    Transaction tx(temp_);
    Query r(temp_);
    r.prepare(QStringLiteral("select 商品编码,临时码,进货单价 from 入库临时表 where ID=:ID and ") + scope());
    r.bind(QStringLiteral("ID"), rowId).bind(kDoc, document_).exec();
    // When the row is missing or belongs to another document, the method returns before any
    // delete.
    if (!r.next()) return;
    const QString article = r.text(QStringLiteral("商品编码"));
    const QString key = r.text(QStringLiteral("临时码"));
    const Money price = r.money(QStringLiteral("进货单价"));
    r.finish();

    Query d(temp_);
    if (key == scannedEntryKey()) {
        // All scanned lines share the key: only this article's scanned size lines go,
        // and where the article has scanned lines at several prices, this price's only.
        Query n(temp_);
        n.prepare(QStringLiteral("select count(*) as n from 入库临时表 where 临时码=:临时码 and 商品编码=:商品编码 and ") + scope());
        n.bind(QStringLiteral("临时码"), key).bind(QStringLiteral("商品编码"), article).bind(kDoc, document_).exec();
        // More than one scanned article line for this article means they differ in price, for
        // example after setArticlePrice. Only then is the price added to the delete condition.
        const bool several = n.next() && n.integer(QStringLiteral("n")) > 1;
        n.finish();
        d.prepare(QStringLiteral("delete from 入库尺码临时表 where 临时码=:临时码 and 商品编码=:商品编码 and ") + scope()
                  + (several ? QStringLiteral(" and 单价=:单价") : QString()));
        d.bind(QStringLiteral("商品编码"), article);
        if (several) d.bind(QStringLiteral("单价"), QVariant::fromValue(price));
    } else {
        // Any other entry key belongs to one grid confirmation, so all of its size lines go.
        d.prepare(QStringLiteral("delete from 入库尺码临时表 where 临时码=:临时码 and ") + scope());
    }
    d.bind(QStringLiteral("临时码"), key).bind(kDoc, document_).exec();
    Query l(temp_);
    // The article line is deleted by ID alone, because the select above already checked that it is
    // in scope.
    l.prepare(QStringLiteral("delete from 入库临时表 where ID=:ID"));
    l.bind(QStringLiteral("ID"), rowId).exec();
    tx.commit();
}

// Only the size line is removed, and its article line keeps its quantity and amount.
void StockInEntry::deleteSizeLine(qint64 rowId)
{
    Query d(temp_);
    d.prepare(QStringLiteral("delete from 入库尺码临时表 where ID=:ID and ") + scope());
    d.bind(QStringLiteral("ID"), rowId).bind(kDoc, document_).exec();
}

void StockInEntry::rebuildArticleLines()
{
    struct Group {
        QString article, name, articleNo, key;
        Money price, amount;
        qint64 quantity = 0;
    };
    Transaction tx(temp_);
    Query r(temp_);
    r.prepare(QStringLiteral("select * from 入库尺码临时表 where ") + scope() + QStringLiteral(" order by ID"));
    r.bind(kDoc, document_).exec();
    // Groups in the order their first size line was entered.
    std::vector<Group> groups;
    // The group key compares the price by its exact units, so equal prices always fall into one
    // group.
    std::map<std::tuple<QString, qint64, QString, QString, QString>, size_t> index;
    while (r.next()) {
        const Money price = r.money(QStringLiteral("单价"));
        const auto k = std::make_tuple(r.text(QStringLiteral("商品编码")), price.units(), r.text(QStringLiteral("货号")),
                                       r.text(QStringLiteral("商品名称")), r.text(QStringLiteral("临时码")));
        auto it = index.find(k);
        if (it == index.end()) {
            // A key seen for the first time appends a group, so the output follows first-entry
            // order. Size lines A@10×2, B@5×1, A@10×3 give A 5 pieces, then B 1 piece.
            it = index.emplace(k, groups.size()).first;
            groups.push_back({std::get<0>(k), std::get<3>(k), std::get<2>(k), std::get<4>(k), price, Money(), 0});
        }
        Group &g = groups[it->second];
        g.quantity += whole(r, QStringLiteral("数量"));
        // Amounts are summed from the stored 金额, not recomputed from price × quantity.
        g.amount += r.money(QStringLiteral("金额"));
    }
    r.finish();
    Query d(temp_);
    // All of the document's article lines are deleted and reinserted inside the transaction.
    d.prepare(QStringLiteral("delete from 入库临时表 where ") + scope());
    d.bind(kDoc, document_).exec();
    Query i(temp_);
    i.prepare(QStringLiteral("insert into 入库临时表 (商品名称,数量,商品编码,临时码,货号,进货单价,金额,单据编号) "
                             "values (:商品名称,:数量,:商品编码,:临时码,:货号,:进货单价,:金额,:单据编号)"));
    for (const Group &g : groups) {
        i.bind(QStringLiteral("商品名称"), g.name).bind(QStringLiteral("数量"), g.quantity)
            .bind(QStringLiteral("商品编码"), g.article).bind(QStringLiteral("临时码"), g.key)
            .bind(QStringLiteral("货号"), g.articleNo).bind(QStringLiteral("进货单价"), QVariant::fromValue(g.price))
            .bind(QStringLiteral("金额"), QVariant::fromValue(g.amount)).bind(kDoc, document_).exec();
    }
    tx.commit();
}

void StockInEntry::setArticlePrice(qint64 rowId, const QVariant &priceInput, const QVariant &previousInput)
{
    const Money price = requireAmount(priceInput, QStringLiteral("进货单价"));
    const Money previous = requireAmount(previousInput, QStringLiteral("进货单价"));
    // An unchanged price returns before any query runs.
    if (price == previous) return;
    Transaction tx(temp_);
    Query r(temp_);
    r.prepare(QStringLiteral("select 商品编码,临时码,数量 from 入库临时表 where ID=:ID"));
    r.bind(QStringLiteral("ID"), rowId).exec();
    if (!r.next()) return;
    const QString article = r.text(QStringLiteral("商品编码"));
    const QString key = r.text(QStringLiteral("临时码"));
    // The article line's own 数量 gives its new 金额.
    const qint64 qty = whole(r, QStringLiteral("数量"));
    r.finish();

    // The line stands for the size lines of its article and key at its price (the
    // grouping of rebuildArticleLines); the price is compared as money, exactly.
    Query sizes(temp_);
    sizes.prepare(QStringLiteral("select ID,数量,单价 from 入库尺码临时表 where 临时码=:临时码 and 商品编码=:商品编码 and ") + scope());
    sizes.bind(QStringLiteral("临时码"), key).bind(QStringLiteral("商品编码"), article).bind(kDoc, document_).exec();
    std::vector<std::pair<qint64, qint64>> rows;
    // Prices are compared in C++ as Money, so only the size lines at exactly the previous price
    // are re-priced.
    while (sizes.next())
        if (sizes.money(QStringLiteral("单价")) == previous)
            rows.emplace_back(sizes.integer(QStringLiteral("ID")), whole(sizes, QStringLiteral("数量")));
    sizes.finish();
    Query u(temp_);
    u.prepare(QStringLiteral("update 入库尺码临时表 set 单价=:单价,金额=:金额 where ID=:ID"));
    // Each size line's 金额 is its 数量 × the new price. Four pieces at 12 give 48.
    for (const auto &[id, n] : rows)
        u.bind(QStringLiteral("单价"), QVariant::fromValue(price))
            .bind(QStringLiteral("金额"), QVariant::fromValue(Money::fromInt(n) * price))
            .bind(QStringLiteral("ID"), id).exec();
    Query l(temp_);
    l.prepare(QStringLiteral("update 入库临时表 set 进货单价=:进货单价,金额=:金额 where ID=:ID"));
    l.bind(QStringLiteral("进货单价"), QVariant::fromValue(price))
        .bind(QStringLiteral("金额"), QVariant::fromValue(Money::fromInt(qty) * price))
        .bind(QStringLiteral("ID"), rowId).exec();
    tx.commit();
}

void StockInEntry::setSizeLine(qint64 rowId, const QVariant &priceInput, const QVariant &quantityInput)
{
    // Both inputs are checked before the update runs. The article line is not updated here.
    const Money price = requireAmount(priceInput, QStringLiteral("单价"));
    const qint64 qty = requireWholeNumber(quantityInput, QStringLiteral("数量"));
    Query u(temp_);
    u.prepare(QStringLiteral("update 入库尺码临时表 set 单价=:单价,数量=:数量,金额=:金额 where ID=:ID"));
    u.bind(QStringLiteral("单价"), QVariant::fromValue(price)).bind(QStringLiteral("数量"), qty)
        .bind(QStringLiteral("金额"), QVariant::fromValue(Money::fromInt(qty) * price))
        .bind(QStringLiteral("ID"), rowId).exec();
}

namespace {

Money sumOf(Database &temp, const QString &table, const QString &doc)
{
    // Amounts are read row by row and summed in Money, not with an SQL sum.
    Query s(temp);
    s.prepare(QStringLiteral("select 金额 from %1 where ").arg(table) + StockInEntry::scope());
    s.bind(kDoc, doc).exec();
    Money total;
    while (s.next()) total += s.money(QStringLiteral("金额"));   // exact: each stored amount is read back to four decimals
    return total;
}

} // namespace

Money StockInEntry::articleAmount() { return sumOf(temp_, QStringLiteral("入库临时表"), document_); }
Money StockInEntry::sizeAmount() { return sumOf(temp_, QStringLiteral("入库尺码临时表"), document_); }

int StockInEntry::articleLineCount()
{
    Query s(temp_);
    s.prepare(QStringLiteral("select count(*) as n from 入库临时表 where ") + scope());
    s.bind(kDoc, document_).exec();
    // With no row, the count is 0.
    return s.next() ? int(s.integer(QStringLiteral("n"))) : 0;
}

bool StockInEntry::hasLines()
{
    // Article lines are checked first, and the loop stops at the first row found in either table.
    for (const QString &t : {QStringLiteral("入库临时表"), QStringLiteral("入库尺码临时表")}) {
        Query s(temp_);
        s.prepare(QStringLiteral("select 1 as n from %1 where ").arg(t) + scope() + QStringLiteral(" limit 1"));
        s.bind(kDoc, document_).exec();
        if (s.next()) return true;
    }
    return false;
}

void StockInEntry::clear()
{
    // Both tables are emptied for this document in one transaction. Other documents' lines stay.
    Transaction tx(temp_);
    for (const QString &t : {QStringLiteral("入库临时表"), QStringLiteral("入库尺码临时表")}) {
        Query d(temp_);
        d.prepare(QStringLiteral("delete from %1 where ").arg(t) + scope());
        d.bind(kDoc, document_).exec();
    }
    tx.commit();
}

namespace {

// One size line as read for labels, from either the scratch table or the posted table.
struct PieceLine {
    qint64 article;
    QString name, articleNo, size, colour, barcode;
    qint64 quantity;
};

StockInEntry::Labels labelsOf(Database &main, const std::vector<PieceLine> &lines)
{
    StockInEntry::Labels out;
    Query a(main);
    a.prepare(QStringLiteral("select 零售价格 from 商品列表 where id=:id"));
    std::map<qint64, QString> prices;
    for (const PieceLine &l : lines) {
        // Lines with zero or negative quantity give no label and are not listed under
        // withoutBarcode.
        if (l.quantity <= 0) continue;
        if (l.barcode.trimmed().isEmpty()) {
            // simplified() collapses the gaps left by empty parts of the name.
            out.withoutBarcode << QStringList{l.name, l.articleNo, l.size, l.colour}.join(u' ').simplified();
            continue;
        }
        // Each article's retail price is looked up once and then reused for its other lines.
        auto p = prices.find(l.article);
        if (p == prices.end()) {
            a.bind(QStringLiteral("id"), l.article).exec();
            QString price;
            // A missing article or a null 零售价格 leaves the price text empty. Otherwise it has two
            // decimals, such as "59.00".
            if (a.next() && !a.value(QStringLiteral("零售价格")).isNull())
                price = QString::number(a.money(QStringLiteral("零售价格")).toDouble(), 'f', 2);
            a.finish();
            p = prices.emplace(l.article, price).first;
        }
        LabelRow row;
        row.insert(QStringLiteral("商品编码"), QString::number(l.article));
        row.insert(QStringLiteral("商品名称"), l.name);
        row.insert(QStringLiteral("商品货号"), l.articleNo);
        // The article number goes under both 商品货号 and 货号, so a layout that uses either field finds
        // it.
        row.insert(QStringLiteral("货号"), l.articleNo);
        row.insert(QStringLiteral("尺码"), l.size);
        row.insert(QStringLiteral("颜色"), l.colour);
        row.insert(QStringLiteral("商品条码"), l.barcode);
        row.insert(QStringLiteral("零售价格"), p->second);
        // The same row is repeated once per piece: a quantity of 3 gives three labels.
        for (qint64 i = 0; i < l.quantity; ++i) out.rows.push_back(row);
    }
    return out;
}

std::vector<PieceLine> pieceLines(Query &r)
{
    std::vector<PieceLine> lines;
    while (r.next())
        lines.push_back({r.integer(QStringLiteral("商品编码")), r.text(QStringLiteral("商品名称")), r.text(QStringLiteral("货号")),
                         r.text(QStringLiteral("尺码")), r.text(QStringLiteral("颜色")), r.text(QStringLiteral("商品条码")),
                         r.integer(QStringLiteral("数量"))});
    return lines;
}

} // namespace

StockInEntry::Labels StockInEntry::labels()
{
    Query r(temp_);
    // Size lines are read in ID order, so labels follow entry order.
    r.prepare(QStringLiteral("select * from 入库尺码临时表 where ") + scope() + QStringLiteral(" order by ID"));
    r.bind(kDoc, document_).exec();
    return labelsOf(main_, pieceLines(r));
}

StockInEntry::Labels StockInEntry::postedLabels(Database &main, const QString &number)
{
    // Reads the stored 入库尺码明细表 rows of the posted number from the main database, not the scratch
    // tables.
    Query r(main);
    r.prepare(QStringLiteral("select * from 入库尺码明细表 where 单据编号=:单据编号 order by id"));
    r.bind(kDoc, number).exec();
    return labelsOf(main, pieceLines(r));
}
