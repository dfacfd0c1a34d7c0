/*
 * Builds the shared sales test data through ShopBuilder and provides one-value query helpers that
 * the checkout tests use to read stock and totals back. A test constructs Shop before any lookup.
 * Its constructor creates the sizes, colours and two warehouses, both articles with a barcode for
 * each size and colour, their stock, the member types and the members. It keeps the two article
 * ids in shirt and pants. scalar feeds money, which feeds count, so each read is one prepared,
 * bound query that yields the first column of its first row.
 */
#pragma once

#include "app/Database.h"
#include "app/StockFixture.h"
#include "sales/Cart.h"
#include "sales/SalePosting.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// A small shop to sell from: two articles in sizes S/M/L and colours 黑/白, a
// barcode for every size and colour, stock in 总仓, two member types and members
// whose cards contain one another.
namespace checkoutfixture {

using fixture::exec;

// Returns an invalid QVariant when the query gives no row, so a missing record reaches the caller
// as an empty value rather than stopping the test.
inline QVariant scalar(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}
inline Money money(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return Money::fromVariant(scalar(db, sql, params));
}
inline qint64 count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    // Goes through Money so that integer and decimal results read alike; units() divided by
    // Money::kScale keeps only the whole part, so a count of 5 comes back as 5.
    return money(db, sql, params).units() / Money::kScale;
}
// Dereferences the parse result without checking it, so it is meant only for literals written
// correctly in the tests.
inline Money M(const char *text) { return *Money::parse(QString::fromUtf8(text)); }

struct Shop {
    qint64 shirt = 0, pants = 0;
    explicit Shop(Database &db)
    {
        const QStringList sizes{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
        const QStringList colours{QStringLiteral("黑"), QStringLiteral("白")};
        ShopBuilder b(db);
        b.sizes(QStringLiteral("上衣"), sizes).colours(QStringLiteral("基本"), colours);
        b.warehouse(QStringLiteral("总仓")).warehouse(QStringLiteral("后仓"));
        // A01 and A012 are chosen so that one article number contains the other: typing A01 must
        // list both articles, while 012 lists only the trousers.
        shirt = b.article({.name = QStringLiteral("衬衫"), .articleNo = QStringLiteral("A01"), .sizeRule = QStringLiteral("上衣"),
                           .colourGroup = QStringLiteral("基本"), .price = QStringLiteral("99"), .category = QStringLiteral("衬衣类")});
        pants = b.article({.name = QStringLiteral("长裤"), .articleNo = QStringLiteral("A012"), .sizeRule = QStringLiteral("上衣"),
                           .colourGroup = QStringLiteral("基本"), .price = QStringLiteral("88.5"), .category = QStringLiteral("裤类")});
        for (qint64 a : {shirt, pants}) {
            for (const QString &s : sizes)
                for (const QString &c : colours) b.barcode(a, s, c, barcode(a, s, c));
            // 10 of M 黑 in 总仓 to sell from, 10 more in the stock room: 20 in the shop.
            b.stock(a, QStringLiteral("总仓"), QStringLiteral("M"), QStringLiteral("黑"), 10);
            // Both articles get the same two rows, so 总仓 alone holds 10 of M 黑 while the article's
            // own total counts 20.
            b.stock(a, QStringLiteral("后仓"), QStringLiteral("M"), QStringLiteral("黑"), 10);
        }
        // 金卡 carries a rate of 8.5 and 银卡 an empty QVariant; the member tests read these back as
        // 85 percent and as no rate.
        b.memberType(QStringLiteral("金卡"), 8.5).memberType(QStringLiteral("银卡"), QVariant());
        // The cards 12, 123 and 9123 each contain the shorter ones, and 9123 names a type that was
        // never created. Matching must therefore prefer an exact card, and describing a member
        // must cope with a missing type.
        addMember(db, QStringLiteral("12"), QStringLiteral("张三"), QStringLiteral("金卡"), QStringLiteral("100"));
        addMember(db, QStringLiteral("123"), QStringLiteral("李四"), QStringLiteral("银卡"), QStringLiteral("0"));
        addMember(db, QStringLiteral("9123"), QStringLiteral("王五"), QStringLiteral("已删类型"), QStringLiteral("0"));
    }
    static QString barcode(qint64 article, const QString &size, const QString &colour)
    {
        // 69, then the article id padded with zeros to three digits, then the size, then 1 for 黑
        // and 2 for any other colour. For example, article 5 in size M 黑 gives 69005M1.
        return QStringLiteral("69%1%2%3").arg(article, 3, 10, QLatin1Char('0')).arg(size, colour == QStringLiteral("黑") ? QStringLiteral("1") : QStringLiteral("2"));
    }
    static void addMember(Database &db, const QString &card, const QString &name, const QString &type, const QString &balance)
    {
        ShopBuilder(db).member(card, name, type, balance);
    }
};

// Reads only the 总仓 row of the size table, so the 10 pieces in 后仓 never show up here.
inline Money sizeStock(Database &db, qint64 article, const QString &size, const QString &colour)
{
    return money(db, QStringLiteral("select 数量 from 库存尺码表 where 商品编码=:a and 商品尺码=:s and 颜色=:c and 库房名称='总仓'"),
                 {{QStringLiteral("a"), article}, {QStringLiteral("s"), size}, {QStringLiteral("c"), colour}});
}
inline Money warehouseStock(Database &db, qint64 article)
{
    return money(db, QStringLiteral("select 数量 from 库存总表 where 商品编码=:a and 库房名称='总仓'"), {{QStringLiteral("a"), article}});
}
// The article's own 数量 column, which covers all warehouses rather than one.
inline Money articleTotal(Database &db, qint64 article)
{
    return money(db, QStringLiteral("select 数量 from 商品列表 where id=:a"), {{QStringLiteral("a"), article}});
}

} // namespace checkoutfixture
