#pragma once

#include "app/Database.h"
#include "app/Session.h"
#include "support/TestShop.h"

#include <QString>
#include <QStringList>

// A small shop for the goods-in tests: one size rule (S, M, L), one colour group
// (红, 黑), two articles, barcodes for some of their sizes and colours, two
// warehouses and two suppliers.
namespace stockinfixture {

inline QString zh(const char16_t *t) { return QString::fromUtf16(t); }

inline qint64 scalar(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    return q.next() ? q.integer(QStringLiteral("v")) : -999999;
}

inline Money money(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    for (auto it = params.begin(); it != params.end(); ++it) q.bind(it.key(), it.value());
    q.exec();
    return q.next() ? q.money(QStringLiteral("v")) : Money::fromInt(-999999);
}

struct Shop {
    TestShop shop;
    qint64 shirt = 0, jeans = 0;
    explicit Shop(Engine e = Engine::SQLite) : shop(e)
    {
        Database &db = shop.db();
        Query q(db);
        q.exec(QStringLiteral("insert into 尺码规则 (尺码规则) values ('上衣')"));
        q.prepare(QStringLiteral("insert into 商品尺码 (尺码规则,尺码,排序编号) values ('上衣',:s,:n)"));
        int n = 0;
        for (const char *sz : {"S", "M", "L"}) q.bind(QStringLiteral("s"), QString::fromLatin1(sz)).bind(QStringLiteral("n"), ++n).exec();
        q.exec(QStringLiteral("insert into 颜色组 (颜色组) values ('基本色')"));
        q.prepare(QStringLiteral("insert into 颜色列表 (颜色组,颜色) values ('基本色',:c)"));
        for (const char16_t *c : {u"红", u"黑"}) q.bind(QStringLiteral("c"), zh(c)).exec();
        shirt = addArticle(zh(u"条纹衬衫"), QStringLiteral("CS01"), QStringLiteral("12.5"), QStringLiteral("89"));
        jeans = addArticle(zh(u"直筒牛仔裤"), QStringLiteral("NZ02"), QStringLiteral("40"), QStringLiteral("159"));
        addBarcode(shirt, QStringLiteral("CS01"), zh(u"红"), QStringLiteral("S"), QStringLiteral("CS01S1"));
        addBarcode(shirt, QStringLiteral("CS01"), zh(u"红"), QStringLiteral("M"), QStringLiteral("CS01M1"));
        addBarcode(shirt, QStringLiteral("CS01"), zh(u"黑"), QStringLiteral("M"), QStringLiteral("CS01M2"));
        addBarcode(jeans, QStringLiteral("NZ02"), zh(u"黑"), QStringLiteral("L"), QStringLiteral("NZ02L2"));
        q.exec(QStringLiteral("insert into 库房名称 (库房名称,所属分店) values ('总仓','总店')"));
        q.exec(QStringLiteral("insert into 库房名称 (库房名称,所属分店) values ('东仓','总店')"));
        q.exec(QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values ('华纺服饰',100)"));
        q.exec(QStringLiteral("insert into 供货商 (供货商名称,我方应付金额) values ('远东制衣',0)"));
        session().CurrentUser = QStringLiteral("admin");
        session().CurrentBranch = zh(u"总店");
        session().RightsGroup3 = QStringLiteral("111111111");
    }
    Database &db() { return shop.db(); }
    Database &temp() { return shop.temp(); }

    qint64 addArticle(const QString &name, const QString &no, const QString &cost, const QString &price)
    {
        Query q(db());
        q.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,尺码规则,颜色组,预设进价,零售价格,数量) "
                                 "values (:n,:h,'上衣','基本色',:c,:p,0) returning id"));
        q.bind(QStringLiteral("n"), name).bind(QStringLiteral("h"), no).bind(QStringLiteral("c"), cost)
            .bind(QStringLiteral("p"), price);
        return q.execReturningKey();
    }
    void addBarcode(qint64 article, const QString &no, const QString &colour, const QString &size, const QString &code)
    {
        Query q(db());
        q.prepare(QStringLiteral("insert into 商品条码表 (商品编码,商品货号,颜色,尺码,商品条码) values (:a,:h,:c,:s,:b)"));
        q.bind(QStringLiteral("a"), article).bind(QStringLiteral("h"), no).bind(QStringLiteral("c"), colour)
            .bind(QStringLiteral("s"), size).bind(QStringLiteral("b"), code).exec();
    }

    // Stock of the three stores.
    qint64 articleTotal(qint64 a) { return scalar(db(), QStringLiteral("select 数量 as v from 商品列表 where id=:a"), {{QStringLiteral("a"), a}}); }
    qint64 warehouse(qint64 a, const QString &w)
    {
        return scalar(db(), QStringLiteral("select coalesce(sum(数量),0) as v from 库存总表 where 商品编码=:a and 库房名称=:w"),
                      {{QStringLiteral("a"), a}, {QStringLiteral("w"), w}});
    }
    qint64 size(qint64 a, const QString &w, const QString &sz, const QString &c)
    {
        return scalar(db(), QStringLiteral("select coalesce(sum(数量),0) as v from 库存尺码表 where 商品编码=:a and 库房名称=:w "
                                           "and 商品尺码=:s and 颜色=:c"),
                      {{QStringLiteral("a"), a}, {QStringLiteral("w"), w}, {QStringLiteral("s"), sz}, {QStringLiteral("c"), c}});
    }
    Money payable(const QString &supplier)
    {
        return money(db(), QStringLiteral("select 我方应付金额 as v from 供货商 where 供货商名称=:n"), {{QStringLiteral("n"), supplier}});
    }
    qint64 tempRows(const QString &table) { return scalar(temp(), QStringLiteral("select count(*) as v from ") + table); }
};

} // namespace stockinfixture
