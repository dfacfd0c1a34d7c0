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
    return money(db, sql, params).units() / Money::kScale;
}
inline Money M(const char *text) { return *Money::parse(QString::fromUtf8(text)); }

struct Shop {
    qint64 shirt = 0, pants = 0;
    explicit Shop(Database &db)
    {
        fixture::addSizes(db, QStringLiteral("上衣"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")});
        fixture::addColours(db, QStringLiteral("基本"), {QStringLiteral("黑"), QStringLiteral("白")});
        fixture::addWarehouse(db, QStringLiteral("总仓"));
        shirt = fixture::addArticle(db, QStringLiteral("衬衫"), QStringLiteral("A01"), QStringLiteral("上衣"), QStringLiteral("基本"));
        pants = fixture::addArticle(db, QStringLiteral("长裤"), QStringLiteral("A012"), QStringLiteral("上衣"), QStringLiteral("基本"));
        exec(db, QStringLiteral("update 商品列表 set 零售价格=99,商品类别='衬衣类',数量=20 where id=:id"), {{QStringLiteral("id"), shirt}});
        exec(db, QStringLiteral("update 商品列表 set 零售价格=88.5,商品类别='裤类',数量=20 where id=:id"), {{QStringLiteral("id"), pants}});
        for (qint64 a : {shirt, pants})
            for (const QString &s : {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")})
                for (const QString &c : {QStringLiteral("黑"), QStringLiteral("白")})
                    exec(db, QStringLiteral("insert into 商品条码表 (商品编码,商品货号,颜色,尺码,商品条码) values (:a,'',:c,:s,:b)"),
                         {{QStringLiteral("a"), a}, {QStringLiteral("c"), c}, {QStringLiteral("s"), s},
                          {QStringLiteral("b"), barcode(a, s, c)}});
        for (qint64 a : {shirt, pants})
            fixture::addStock(db, a, a == shirt ? QStringLiteral("衬衫") : QStringLiteral("长裤"),
                              a == shirt ? QStringLiteral("A01") : QStringLiteral("A012"), QStringLiteral("总仓"),
                              QStringLiteral("M"), QStringLiteral("黑"), 10);
        exec(db, QStringLiteral("insert into 客户类型 (客户类型,折扣率) values ('金卡',8.5)"));
        exec(db, QStringLiteral("insert into 客户类型 (客户类型,折扣率) values ('银卡',null)"));
        addMember(db, QStringLiteral("12"), QStringLiteral("张三"), QStringLiteral("金卡"), QStringLiteral("100"));
        addMember(db, QStringLiteral("123"), QStringLiteral("李四"), QStringLiteral("银卡"), QStringLiteral("0"));
        addMember(db, QStringLiteral("9123"), QStringLiteral("王五"), QStringLiteral("已删类型"), QStringLiteral("0"));
    }
    static QString barcode(qint64 article, const QString &size, const QString &colour)
    {
        return QStringLiteral("69%1%2%3").arg(article, 3, 10, QLatin1Char('0')).arg(size, colour == QStringLiteral("黑") ? QStringLiteral("1") : QStringLiteral("2"));
    }
    static void addMember(Database &db, const QString &card, const QString &name, const QString &type, const QString &balance)
    {
        exec(db, QStringLiteral("insert into 零售会员 (手工编码,客户姓名,客户类型,积分,帐户余额,联系电话) values (:c,:n,:t,0,:b,'')"),
             {{QStringLiteral("c"), card}, {QStringLiteral("n"), name}, {QStringLiteral("t"), type}, {QStringLiteral("b"), balance}});
    }
};

inline Money sizeStock(Database &db, qint64 article, const QString &size, const QString &colour)
{
    return money(db, QStringLiteral("select 数量 from 库存尺码表 where 商品编码=:a and 商品尺码=:s and 颜色=:c and 库房名称='总仓'"),
                 {{QStringLiteral("a"), article}, {QStringLiteral("s"), size}, {QStringLiteral("c"), colour}});
}
inline Money warehouseStock(Database &db, qint64 article)
{
    return money(db, QStringLiteral("select 数量 from 库存总表 where 商品编码=:a and 库房名称='总仓'"), {{QStringLiteral("a"), article}});
}
inline Money articleTotal(Database &db, qint64 article)
{
    return money(db, QStringLiteral("select 数量 from 商品列表 where id=:a"), {{QStringLiteral("a"), article}});
}

} // namespace checkoutfixture
