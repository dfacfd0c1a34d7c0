/*
 * Cart operations for the checkout. Articles, barcodes and stock are read from db_, and every line
 * change is written to 销售临时表 in temp_. Edits read a line through lines() or line(), change its
 * fields in memory and write it back with rewrite(), which recomputes 金额合计. The promotion and the
 * item-discount helpers apply the same percent arithmetic through Money.
 */
#include "sales/Cart.h"

#include "customers/Members.h"
#include "documents/Posting.h"

namespace sales {

namespace {

// Wraps a Money value in a QVariant for binding.
QVariant m(Money v) { return QVariant::fromValue(v); }
const Money kHundred = Money::fromInt(100);

Article readArticle(const Query &q)
{
    Article a;
    a.id = q.integer(QStringLiteral("id"));
    a.name = q.text(QStringLiteral("商品名称"));
    a.articleNo = q.text(QStringLiteral("货号"));
    a.category = q.text(QStringLiteral("商品类别"));
    a.sizeRule = q.text(QStringLiteral("尺码规则"));
    a.colourGroup = q.text(QStringLiteral("颜色组"));
    a.price = q.money(QStringLiteral("零售价格"));
    a.quantity = q.money(QStringLiteral("数量"));
    a.note = q.text(QStringLiteral("备注"));
    return a;
}

} // namespace

// Multiplies first, then divides by 100. For example, 单价 199 at rate 85 gives 199 × 85 / 100 =
// 169.15.
Money priceAtRate(Money unitPrice, Money ratePercent) { return (unitPrice * ratePercent) / kHundred; }

Money wholeYuanHalfUp(Money v)
{
    const int64_t s = Money::kScale;
    // Adding half a yuan in units and then taking the floor rounds halves up, toward positive
    // infinity.
    int64_t u = v.units() + s / 2;
    int64_t whole = u / s;
    // Division truncates toward zero, so a negative u with a remainder is stepped down once. For
    // example, -2.6 becomes -2.1 and then -3, while -2.5 becomes exactly -2.
    if (u % s != 0 && u < 0) --whole;   // floor for negatives
    return Money::fromInt(whole);
}

Cart::Entry Cart::enterCode(const QString &typed)
{
    Entry e;
    const QString code = typed.trimmed();
    // Empty or whitespace-only input lists every article.
    if (code.isEmpty()) {
        e.articles = allArticles();
        e.kind = Entry::Articles;
        return e;
    }
    // The barcode as typed: the unique index answers at once, however many codes exist.
    Query &bc = db_.cachedQuery(QStringLiteral("select 商品编码,尺码,颜色 from 商品条码表 where 商品条码=:商品条码"));
    // The barcode is looked up exactly as typed, untrimmed, while the number search below uses the
    // trimmed code.
    bc.bind(QStringLiteral("商品条码"), typed).exec();
    if (bc.next()) {
        const qint64 id = bc.integer(QStringLiteral("商品编码"));
        const QString size = bc.text(QStringLiteral("尺码"));
        const QString colour = bc.text(QStringLiteral("颜色"));
        // The row's values are copied out before finish(), and bc is not read again afterwards.
        bc.finish();
        const std::optional<Article> a = article(id);
        // An Entry of kind Nothing is returned when the barcode's article no longer exists.
        if (!a) return e;   // a barcode of an article deleted since: nothing to sell
        e.rowId = addOrMerge(*a, size, colour, typed);
        e.kind = Entry::Line;
        return e;
    }
    bc.finish();
    Query q(db_);
    q.prepare(QStringLiteral("select * from 商品列表 where 货号 like :货号 escape '\\' order by id"));
    // The contains-pattern is matched with backslash as its escape character, as set by the escape
    // clause.
    q.bind(QStringLiteral("货号"), members::containsPattern(code)).exec();
    while (q.next()) e.articles.push_back(readArticle(q));
    // When nothing matches, the kind stays Nothing and the article list stays empty.
    if (!e.articles.empty()) e.kind = Entry::Articles;
    return e;
}

std::vector<Article> Cart::allArticles()
{
    std::vector<Article> r;
    Query q(db_);
    q.exec(QStringLiteral("select * from 商品列表 order by id"));
    while (q.next()) r.push_back(readArticle(q));
    return r;
}

std::optional<Article> Cart::article(qint64 id)
{
    Query &q = db_.cachedQuery(QStringLiteral("select * from 商品列表 where id=:id"));
    q.bind(QStringLiteral("id"), id).exec();
    std::optional<Article> a;
    if (q.next()) a = readArticle(q);
    q.finish();
    return a;
}

SizeColourGrid Cart::stockGrid(qint64 articleId, const QString &warehouse)
{
    // The grid starts from the article's own sizes and colours, and each stock row is placed into
    // its cell.
    SizeColourGrid g = SizeColourGrid::forArticle(db_, articleId);
    Query q(db_);
    q.prepare(QStringLiteral("select 商品尺码,颜色,数量 from 库存尺码表 where 商品编码=:商品编码 and 库房名称=:库房名称"));
    q.bind(QStringLiteral("商品编码"), articleId).bind(QStringLiteral("库房名称"), warehouse).exec();
    while (q.next())
        g.place(q.text(QStringLiteral("商品尺码")), q.text(QStringLiteral("颜色")), q.money(QStringLiteral("数量")));
    return g;
}

QString Cart::barcodeOf(qint64 articleId, const QString &size, const QString &colour)
{
    Query q(db_);
    q.prepare(QStringLiteral("select 商品条码 from 商品条码表 where 商品编码=:商品编码 and 颜色=:颜色 and 尺码=:尺码 order by id"));
    q.bind(QStringLiteral("商品编码"), articleId).bind(QStringLiteral("颜色"), colour).bind(QStringLiteral("尺码"), size).exec();
    // When several barcodes exist for the same article, size and colour, the one with the lowest
    // id is returned.
    return q.next() ? q.text(QStringLiteral("商品条码")) : QString();
}

qint64 Cart::addOrMerge(const Article &a, const QString &size, const QString &colour, const QString &barcode)
{
    // 商品编码 is stored in the cart as the decimal text of the article id.
    const QString code = QString::number(a.id);
    Query &find = temp_.cachedQuery(QStringLiteral("select id,销售价,数量 from 销售临时表 where 商品编码=:商品编码 and 尺码=:尺码 and 颜色=:颜色"));
    find.bind(QStringLiteral("商品编码"), code).bind(QStringLiteral("尺码"), size).bind(QStringLiteral("颜色"), colour).exec();
    if (find.next()) {
        const qint64 id = find.integer(QStringLiteral("id"));
        const Money price = find.money(QStringLiteral("销售价"));
        // On a merge the stored 销售价 is kept, so a line's discounted price survives repeated scans.
        // The quantity goes up by 1 and 金额合计 is recomputed from them.
        const Money quantity = find.money(QStringLiteral("数量")) + Money::fromInt(1);
        find.finish();
        Query &up = temp_.cachedQuery(QStringLiteral("update 销售临时表 set 数量=:数量,金额合计=:金额合计 where id=:id"));
        up.bind(QStringLiteral("数量"), m(quantity)).bind(QStringLiteral("金额合计"), m(price * quantity))
            .bind(QStringLiteral("id"), id).exec();
        return id;
    }
    find.finish();
    Query &ins = temp_.cachedQuery(QStringLiteral(
        "insert into 销售临时表 (商品编码,商品名称,货号,商品类别,条形码,尺码,颜色,单价,折扣率,销售价,数量,金额合计) "
        "values (:商品编码,:商品名称,:货号,:商品类别,:条形码,:尺码,:颜色,:单价,:折扣率,:销售价,:数量,:金额合计) returning id"));
    ins.bind(QStringLiteral("商品编码"), code)
        .bind(QStringLiteral("商品名称"), a.name)
        .bind(QStringLiteral("货号"), a.articleNo)
        .bind(QStringLiteral("商品类别"), a.category)
        .bind(QStringLiteral("条形码"), barcode)
        .bind(QStringLiteral("尺码"), size)
        .bind(QStringLiteral("颜色"), colour)
        .bind(QStringLiteral("单价"), m(a.price))
        .bind(QStringLiteral("折扣率"), m(kHundred))
        .bind(QStringLiteral("销售价"), m(a.price))
        .bind(QStringLiteral("数量"), m(Money::fromInt(1)))
        .bind(QStringLiteral("金额合计"), m(a.price));
    return ins.execReturningKey();
}

std::vector<CartLine> Cart::lines() { return scratch::cartLines(temp_); }

std::optional<CartLine> Cart::line(qint64 rowId)
{
    // Scans every line. When no line has this row id, the editing methods below do nothing.
    for (const CartLine &l : lines())
        if (l.rowId == rowId) return l;
    return std::nullopt;
}

bool Cart::isEmpty()
{
    Query q(temp_);
    q.exec(QStringLiteral("select count(*) as cc from 销售临时表"));
    // Also counts as empty when the count query returns no row.
    return !q.next() || q.integer(QStringLiteral("cc")) == 0;
}

Money Cart::total()
{
    // Summed here from the exact stored values rather than by the engine's floating sum.
    Money t;
    Query q(temp_);
    q.exec(QStringLiteral("select 金额合计 from 销售临时表"));
    while (q.next()) t += q.money(QStringLiteral("金额合计"));
    return t;
}

Money Cart::totalQuantity()
{
    Money t;
    Query q(temp_);
    q.exec(QStringLiteral("select 数量 from 销售临时表"));
    while (q.next()) t += q.money(QStringLiteral("数量"));
    return t;
}

void Cart::rewrite(const CartLine &l)
{
    Query &up = temp_.cachedQuery(QStringLiteral(
        "update 销售临时表 set 折扣率=:折扣率,销售价=:销售价,数量=:数量,金额合计=:金额合计 where id=:id"));
    up.bind(QStringLiteral("折扣率"), m(l.discountRate))
        .bind(QStringLiteral("销售价"), m(l.salePrice))
        .bind(QStringLiteral("数量"), m(l.quantity))
        .bind(QStringLiteral("金额合计"), m(l.salePrice * l.quantity))
        .bind(QStringLiteral("id"), l.rowId)
        .exec();
}

void Cart::applyRate(qint64 rowId, Money rate)
{
    std::optional<CartLine> l = line(rowId);
    if (!l) return;
    l->discountRate = rate;
    l->salePrice = priceAtRate(l->unitPrice, rate);
    rewrite(*l);
}

void Cart::applyRateToAll(Money rate)
{
    // Every line's rewrite is committed together in one transaction.
    Transaction tx(temp_);
    for (CartLine l : lines()) {
        l.discountRate = rate;
        l.salePrice = priceAtRate(l.unitPrice, rate);
        rewrite(l);
    }
    tx.commit();
}

void Cart::setQuantity(qint64 rowId, Money quantity)
{
    std::optional<CartLine> l = line(rowId);
    if (!l) return;
    l->quantity = quantity;
    // 销售价 and 折扣率 stay as they were, and only 金额合计 is recomputed in rewrite().
    rewrite(*l);
}

void Cart::setSalePrice(qint64 rowId, Money price)
{
    std::optional<CartLine> l = line(rowId);
    if (!l) return;
    l->salePrice = price;
    rewrite(*l);
}

void Cart::removeLine(qint64 rowId)
{
    Query q(temp_);
    q.prepare(QStringLiteral("delete from 销售临时表 where id=:id"));
    q.bind(QStringLiteral("id"), rowId).exec();
}

void Cart::clear()
{
    Query q(temp_);
    q.exec(QStringLiteral("delete from 销售临时表"));
}

std::optional<Money> Cart::applyPromotion(const Promotion &p)
{
    const std::vector<CartLine> all = lines();
    Money listSum, saleSum;
    for (const CartLine &l : all) {
        listSum += l.unitPrice * l.quantity;
        saleSum += l.salePrice * l.quantity;
    }
    // A zero threshold would divide by zero, and a zero list sum would make the ratio meaningless.
    if (p.threshold.units() == 0 || listSum.units() == 0) return std::nullopt;
    const Money base = p.onSalePrice ? saleSum : listSum;
    // Counts whole thresholds from the units. For example, a base of 350 with a threshold of 100
    // gives 3.
    const int64_t times = base.units() / p.threshold.units();   // whole thresholds, fraction dropped
    // For example, with list sum 300, threshold 100 and off 20, times is 3 and the total is 240,
    // giving a ratio of 0.8. A line priced at 150 becomes 120 at rate 80.
    const Money total = base - Money::fromInt(times) * p.off;
    // The ratio is always taken against the list-price sum, even when the base is the sale-price
    // sum.
    const Money ratio = total / listSum;
    Transaction tx(temp_);
    for (CartLine l : all) {
        l.discountRate = ratio * kHundred;
        // After whole-yuan rounding, the lines need not add up to total, so the returned total is
        // what the bill is settled at.
        l.salePrice = wholeYuanHalfUp(l.unitPrice * ratio);
        rewrite(l);
    }
    tx.commit();
    return total;
}

ItemDiscount discountFromRate(Money listAmount, Money rate)
{
    ItemDiscount d;
    d.rate = rate;
    // For example, A = 200 at rate 85 gives off 200 × 15 / 100 = 30 and due 170.
    d.off = (listAmount * (kHundred - rate)) / kHundred;
    d.due = listAmount - d.off;
    return d;
}

std::optional<ItemDiscount> discountFromAmount(Money listAmount, Money off)
{
    if (listAmount.units() == 0) return std::nullopt;
    ItemDiscount d;
    d.off = off;
    // The inverse of discountFromRate: for A = 200 with 30 off, the rate is 100 − 0.15 × 100 = 85.
    d.rate = kHundred - (off / listAmount) * kHundred;
    d.due = listAmount - off;
    return d;
}

Money typedAmount(const QString &text, const QString &label) { return requireAmount(text, label, false); }

} // namespace sales
