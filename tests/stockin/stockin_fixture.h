/*
 * Builds a small shop for the goods-in tests through ShopBuilder on a TestShop and fills the
 * session's user, branch and rights. It also offers read-back helpers for the three stock stores,
 * supplier payables and the scratch database's tables. scalar and money bind each map entry by its
 * key and read the column v. When no row comes back they return -999999, so a missing row cannot
 * be mistaken for zero. The stock helpers sum with coalesce, so a key with no rows reads 0 and
 * duplicate rows add up.
 */
#pragma once

#include "app/Database.h"
#include "app/Session.h"
#include "support/ShopBuilder.h"
#include "support/TestShop.h"

#include <QString>
#include <QStringList>

// A small shop for the goods-in tests: one size rule (S, M, L), one colour group
// (红, 黑), two articles, barcodes for some of their sizes and colours, two
// warehouses and two suppliers.
namespace stockinfixture {

// Builds a QString from a UTF-16 literal, so the Chinese text reaches the database unchanged.
inline QString zh(const char16_t *t) { return QString::fromUtf16(t); }

inline qint64 scalar(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    // -999999 marks "no row" for integer results.
    return q.next() ? q.integer(QStringLiteral("v")) : -999999;
}

inline Money money(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    // The same marker, as Money, for amount columns.
    return q.next() ? q.money(QStringLiteral("v")) : Money::fromInt(-999999);
}

struct Shop {
    TestShop shop;
    qint64 shirt = 0, jeans = 0;
    // Uses SQLite unless a test passes another engine.
    explicit Shop(Engine e = Engine::SQLite) : shop(e)
    {
        ShopBuilder b(shop.db());
        // Every article uses these sizes and colours, so each grid is S/M/L by 红/黑.
        b.sizes(QStringLiteral("上衣"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")})
            .colours(QStringLiteral("基本色"), {zh(u"红"), zh(u"黑")});
        shirt = addArticle(zh(u"条纹衬衫"), QStringLiteral("CS01"), QStringLiteral("12.5"), QStringLiteral("89"));
        jeans = addArticle(zh(u"直筒牛仔裤"), QStringLiteral("NZ02"), QStringLiteral("40"), QStringLiteral("159"));
        // Only four barcodes exist: shirt S红, M红 and M黑, and jeans L黑. Scanning any other
        // combination has no barcode to find.
        addBarcode(shirt, QStringLiteral("CS01"), zh(u"红"), QStringLiteral("S"), QStringLiteral("CS01S1"));
        addBarcode(shirt, QStringLiteral("CS01"), zh(u"红"), QStringLiteral("M"), QStringLiteral("CS01M1"));
        addBarcode(shirt, QStringLiteral("CS01"), zh(u"黑"), QStringLiteral("M"), QStringLiteral("CS01M2"));
        addBarcode(jeans, QStringLiteral("NZ02"), zh(u"黑"), QStringLiteral("L"), QStringLiteral("NZ02L2"));
        b.warehouse(QStringLiteral("总仓"), zh(u"总店")).warehouse(QStringLiteral("东仓"), zh(u"总店"));
        // 华纺服饰 starts with a payable of 100, the baseline later checks add to. 远东制衣 is given no
        // amount.
        b.supplier(QStringLiteral("华纺服饰"), QStringLiteral("100")).supplier(QStringLiteral("远东制衣"));
        // Fills the session fields before any test posts.
        session().CurrentUser = QStringLiteral("admin");
        session().CurrentBranch = zh(u"总店");
        session().RightsGroup3 = QStringLiteral("111111111");
    }
    Database &db() { return shop.db(); }
    Database &temp() { return shop.temp(); }

    // Adds an article with the shared size rule and colour group, and returns its id.
    qint64 addArticle(const QString &name, const QString &no, const QString &cost, const QString &price)
    {
        return ShopBuilder(db()).article({.name = name, .articleNo = no, .sizeRule = QStringLiteral("上衣"),
                                          .colourGroup = QStringLiteral("基本色"), .cost = cost, .price = price});
    }
    void addBarcode(qint64 article, const QString &no, const QString &colour, const QString &size, const QString &code)
    {
        ShopBuilder(db()).barcode(article, size, colour, code, no);
    }

    // Stock of the three stores.
    qint64 articleTotal(qint64 a) { return scalar(db(), QStringLiteral("select 数量 as v from 商品列表 where id=:a"), {{QStringLiteral("a"), a}}); }
    // Sums every 库存总表 row for the article and warehouse.
    qint64 warehouse(qint64 a, const QString &w)
    {
        return scalar(db(), QStringLiteral("select coalesce(sum(数量),0) as v from 库存总表 where 商品编码=:a and 库房名称=:w"),
                      {{QStringLiteral("a"), a}, {QStringLiteral("w"), w}});
    }
    // Sums the 库存尺码表 rows for one article, warehouse, size and colour.
    qint64 size(qint64 a, const QString &w, const QString &sz, const QString &c)
    {
        return scalar(db(), QStringLiteral("select coalesce(sum(数量),0) as v from 库存尺码表 where 商品编码=:a and 库房名称=:w "
                                           "and 商品尺码=:s and 颜色=:c"),
                      {{QStringLiteral("a"), a}, {QStringLiteral("w"), w}, {QStringLiteral("s"), sz}, {QStringLiteral("c"), c}});
    }
    // Returns -999999 as Money when no supplier has that name.
    Money payable(const QString &supplier)
    {
        return money(db(), QStringLiteral("select 我方应付金额 as v from 供货商 where 供货商名称=:n"), {{QStringLiteral("n"), supplier}});
    }
    // Counts rows in a scratch table of temp(). The table name is joined straight into the SQL
    // text.
    qint64 tempRows(const QString &table) { return scalar(temp(), QStringLiteral("select count(*) as v from ") + table); }
};

} // namespace stockinfixture
