/*
 * Test helpers that seed and read a shop database for the goods-out and stock-count tests. Raw
 * inserts write purchase document headers, document lines and receipt size lines. GoodsShop builds
 * a small two-warehouse shop, and addManyStockRows fills one warehouse with many generated size
 * rows in one transaction. The stock readers go through scalar and turn quantities into text via
 * Money, so tests compare strings rather than numbers.
 */
#pragma once

#include "app/StockFixture.h"
#include "app/Database.h"
#include "ui/RecordList.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Shop data for the goods-out and count tests, on top of the shared stock fixture.
namespace outfixture {

using fixture::exec;

// Returns the first column of the first result row, or an invalid QVariant when the query yields
// no row; callers use isValid to tell a missing row from a stored value.
inline QVariant scalar(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

// Reads one whole number, such as a count(*) result.
inline qint64 count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return sqlvalue::wholeNumber(scalar(db, sql, params));
}

inline Money money(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return Money::fromVariant(scalar(db, sql, params));
}

inline void addSupplier(Database &db, const QString &name, const QString &payable)
{
    ShopBuilder(db).supplier(name, payable);
}

// A stored purchase document header.
inline void addDocument(Database &db, const QString &number, const QString &kind, const QDate &day,
                        const QString &payable, const QString &paid, const QString &supplier = QStringLiteral("甲供货商"))
{
    // The auxiliary number drops the first two characters of the document number, so "RK0001"
    // stores "0001". The warehouse is always 总仓, the employee 小王 and the remark empty; payable and
    // paid are passed through as text.
    exec(db, QStringLiteral("insert into 出库入库总表 (单据编号,货单辅助编号,单据类型,填表日期,库房名称,供货商,应付货款,实付货款,经手员工,备注) "
                            "values (:no,:aux,:k,:d,:w,:s,:p,:paid,:e,:r)"),
         {{QStringLiteral("no"), number}, {QStringLiteral("aux"), number.mid(2)}, {QStringLiteral("k"), kind},
          {QStringLiteral("d"), day}, {QStringLiteral("w"), QStringLiteral("总仓")}, {QStringLiteral("s"), supplier},
          {QStringLiteral("p"), payable}, {QStringLiteral("paid"), paid}, {QStringLiteral("e"), QStringLiteral("小王")},
          {QStringLiteral("r"), QString()}});
}

// A stored line of such a document.
inline void addDocumentLine(Database &db, const QString &number, const QString &kind, const QDate &day, qint64 article,
                            const QString &name, int quantity, const QString &price, const QString &key)
{
    // The amount is derived rather than passed in: the parsed price times the quantity, so price
    // "12.5" with quantity 4 stores 50. A price that fails to parse counts as a default Money.
    exec(db, QStringLiteral("insert into 出库入库明细表 (填表日期,单据编号,库房名称,经手员工,单据类型,商品名称,商品编码,数量,货号,进价,金额,临时码) "
                            "values (:d,:no,:w,:e,:k,:n,:a,:q,:h,:p,:amt,:key)"),
         {{QStringLiteral("d"), day}, {QStringLiteral("no"), number}, {QStringLiteral("w"), QStringLiteral("总仓")},
          {QStringLiteral("e"), QStringLiteral("小王")}, {QStringLiteral("k"), kind}, {QStringLiteral("n"), name},
          {QStringLiteral("a"), article}, {QStringLiteral("q"), quantity}, {QStringLiteral("h"), QString()},
          {QStringLiteral("p"), price},
          {QStringLiteral("amt"), QVariant::fromValue(Money::parse(price).value_or(Money()) * Money::fromInt(quantity))},
          {QStringLiteral("key"), key}});
}

inline void addReceiptSizeLine(Database &db, const QString &number, qint64 article, const QString &size,
                               const QString &colour, int quantity, const QString &key)
{
    // Unlike the document tables, this row carries no warehouse or date, only the document number,
    // article, size, colour, quantity and key.
    exec(db, QStringLiteral("insert into 入库尺码明细表 (单据编号,商品编码,尺码,颜色,数量,临时码) values (:no,:a,:s,:c,:q,:k)"),
         {{QStringLiteral("no"), number}, {QStringLiteral("a"), article}, {QStringLiteral("s"), size},
          {QStringLiteral("c"), colour}, {QStringLiteral("q"), quantity}, {QStringLiteral("k"), key}});
}

inline QStringList column(RecordList &list, const QString &name)
{
    // Loads every row first, so rowCount covers the whole result and not just the part already
    // fetched.
    list.fetchAll();
    QStringList r;
    const int c = list.columnIndex(name);
    // The text comes from the list's own data(), which is what the grid displays, not the raw
    // column value.
    for (int i = 0; i < list.rowCount(); ++i) r << list.data(list.index(i, c)).toString();   // as the grid shows it
    return r;
}

// Stock of one size row ("" when there is none).
inline QString sizeStock(Database &db, qint64 article, const QString &warehouse, const QString &size, const QString &colour)
{
    const QVariant v = scalar(db, QStringLiteral("select 数量 from 库存尺码表 where 商品编码=:a and 库房名称=:w and 商品尺码=:s and 颜色=:c"),
                              {{QStringLiteral("a"), article}, {QStringLiteral("w"), warehouse},
                               {QStringLiteral("s"), size}, {QStringLiteral("c"), colour}});
    // Quantities are formatted through Money so they compare as the same text the other readers
    // produce.
    return v.isValid() ? Money::fromVariant(v).toString() : QString();
}

inline QString warehouseStock(Database &db, qint64 article, const QString &warehouse)
{
    const QVariant v = scalar(db, QStringLiteral("select 数量 from 库存总表 where 商品编码=:a and 库房名称=:w"),
                              {{QStringLiteral("a"), article}, {QStringLiteral("w"), warehouse}});
    return v.isValid() ? Money::fromVariant(v).toString() : QString();
}

// 商品列表.数量 is the article's stored total; tests compare it with sumOverWarehouses to check that the
// two stay equal.
inline QString articleTotal(Database &db, qint64 article)
{
    return money(db, QStringLiteral("select 数量 from 商品列表 where id=:a"), {{QStringLiteral("a"), article}}).toString();
}

inline QString sumOverWarehouses(Database &db, qint64 article)
{
    return money(db, QStringLiteral("select sum(数量) from 库存总表 where 商品编码=:a"), {{QStringLiteral("a"), article}}).toString();
}

} // namespace outfixture

namespace outfixture {

inline void addBarcode(Database &db, qint64 article, const QString &size, const QString &colour, const QString &code)
{
    ShopBuilder(db).barcode(article, size, colour, code);
}

// A shop with two articles of sizes S/M/L by colours 黑/白, two warehouses with
// stock, barcodes and a supplier; 商品列表.数量 is the sum over the warehouses.
struct GoodsShop {
    // Article ids returned by addArticle; they are 0 until the constructor has run.
    qint64 shirt = 0, coat = 0;
    explicit GoodsShop(Database &db)
    {
        fixture::addSizes(db, QStringLiteral("上衣"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")});
        fixture::addColours(db, QStringLiteral("基本色"), {QStringLiteral("黑"), QStringLiteral("白")});
        fixture::addWarehouse(db, QStringLiteral("总仓"));
        fixture::addWarehouse(db, QStringLiteral("分仓"));
        shirt = fixture::addArticle(db, QStringLiteral("衬衫"), QStringLiteral("A01"), QStringLiteral("上衣"), QStringLiteral("基本色"));
        coat = fixture::addArticle(db, QStringLiteral("大衣"), QStringLiteral("C01"), QStringLiteral("上衣"), QStringLiteral("基本色"));
        // Shirt stock is 5 + 2 in 总仓 and 4 in 分仓, 11 in all; the coat has 3, all in 总仓.
        fixture::addStock(db, shirt, QStringLiteral("总仓"), QStringLiteral("S"), QStringLiteral("黑"), 5);
        fixture::addStock(db, shirt, QStringLiteral("总仓"), QStringLiteral("M"), QStringLiteral("白"), 2);
        fixture::addStock(db, shirt, QStringLiteral("分仓"), QStringLiteral("S"), QStringLiteral("黑"), 4);
        fixture::addStock(db, coat, QStringLiteral("总仓"), QStringLiteral("L"), QStringLiteral("白"), 3);
        // A barcode that begins another one: lookups must never match a leading part.
        addBarcode(db, shirt, QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("6901"));
        // "69012" begins with "6901" and belongs to another size of the same article, so a lookup
        // that matched a leading part would pick the wrong row.
        addBarcode(db, shirt, QStringLiteral("M"), QStringLiteral("黑"), QStringLiteral("69012"));
        addBarcode(db, shirt, QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("6902"));
        addBarcode(db, coat, QStringLiteral("L"), QStringLiteral("白"), QStringLiteral("7701"));
        // A barcode for a size and colour the coat has no stock row for.
        addBarcode(db, coat, QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("7702"));
        addSupplier(db, QStringLiteral("甲供货商"), QStringLiteral("1000"));
    }
};

} // namespace outfixture

namespace outfixture {

// A warehouse of many size rows: articles of perArticle sizes and colours ("S0".."S5"
// by "C0".."C4"), rows in all, quantity (n mod 9) and barcode "B<n>" for the n-th
// row; the first article is named firstName. Returns the warehouse's total.
inline qint64 addManyStockRows(Database &db, const QString &warehouse, int perArticle, int rows, const QString &firstName)
{
    // Both statements are prepared once and rebound on each row. Everything is committed together
    // only at the end, and 商品列表.数量 stays 0 for these articles.
    qint64 total = 0;
    Transaction tx(db);
    Query a(db), r(db);
    a.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,数量) values (:n,:h,0) returning id"));
    r.prepare(QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品名称,商品条码,货号) values (:a,:w,:s,:c,:q,:n,:b,:h)"));
    int made = 0;
    // Stops as soon as rows size rows exist, so the last article may get fewer than perArticle.
    // With rows of 0 or less, no article is inserted and 0 is returned.
    for (int i = 0; made < rows; ++i) {
        const QString name = i == 0 ? firstName : QStringLiteral("商品%1").arg(i);
        const qint64 id = a.bind(QStringLiteral("n"), name).bind(QStringLiteral("h"), QStringLiteral("H%1").arg(i)).execReturningKey();
        for (int k = 0; k < perArticle && made < rows; ++k, ++made) {
            // Size is S(k/5) and colour C(k%5): with perArticle 7, the first article gets
            // S0/C0..C4, S1/C0 and S1/C1. Quantity made%9 makes every ninth row 0.
            r.bind(QStringLiteral("a"), id).bind(QStringLiteral("w"), warehouse).bind(QStringLiteral("s"), QStringLiteral("S%1").arg(k / 5))
                .bind(QStringLiteral("c"), QStringLiteral("C%1").arg(k % 5)).bind(QStringLiteral("q"), made % 9).bind(QStringLiteral("n"), name)
                .bind(QStringLiteral("b"), QStringLiteral("B%1").arg(made)).bind(QStringLiteral("h"), QStringLiteral("H%1").arg(i)).exec();
            // For rows 10, the quantities are 0..8 then 0, so the total returned is 36.
            total += made % 9;
        }
    }
    tx.commit();
    return total;
}

} // namespace outfixture
