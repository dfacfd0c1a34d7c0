#pragma once

#include "stockout/StockOutFixture.h"
#include "documents/Posting.h"
#include "stock/StockOutEntry.h"

#include <QDateTime>
#include <tuple>
#include <vector>

// Shop data for the wholesale and sales-query tests, on top of the goods-out shop.
namespace salesfixture {

using namespace outfixture;

inline void addCustomer(Database &db, const QString &name, const QString &receivable)
{
    ShopBuilder(db).customer(name, receivable);
}

// Enters one article line of a wholesale (as the stock-out grid confirms it) and
// gives it a unit price; returns the line's id in 出库临时表.
inline qint64 enterLine(Database &db, Database &temp, const stockout::Article &article,
                        const std::vector<std::tuple<QString, QString, QString>> &cells, const QString &price)
{
    SizeColourGrid g = SizeColourGrid::forArticle(db, article.id);
    for (const auto &[size, colour, text] : cells) g.place(size, colour, text);
    const QString key = stockout::confirm(db, temp, article, g);
    exec(temp, QStringLiteral("update 出库临时表 set 单价=:p,金额=数量*:p where 临时码=:k"),
         {{QStringLiteral("p"), price}, {QStringLiteral("k"), key}});
    return count(temp, QStringLiteral("select id from 出库临时表 where 临时码=:k"), {{QStringLiteral("k"), key}});
}

inline stockout::Article shirtIn(qint64 id, const QString &warehouse = QStringLiteral("总仓"))
{
    return {id, QStringLiteral("衬衫"), QStringLiteral("A01"), QStringLiteral("衬衣类"), warehouse};
}
inline stockout::Article coatIn(qint64 id, const QString &warehouse = QStringLiteral("总仓"))
{
    return {id, QStringLiteral("大衣"), QStringLiteral("C01"), QStringLiteral("外套"), warehouse};
}

inline PostingContext at(const QDateTime &moment = QDateTime::currentDateTime())
{
    return {QStringLiteral("admin"), QStringLiteral("总部"), moment};
}

// A stored sale header and its lines, as the postings write them.
struct SaleLine {
    QString name, barcode;
    int quantity;
    QString amount;
    qint64 article = 0;   // 0: not recorded (an older line)
    QString cost;         // 成本价 stored on the line; "": none (an older line)
};
inline void addSale(Database &db, const QString &number, const QDateTime &at, const QString &guide, const QString &card,
                    const QString &cash, const std::vector<SaleLine> &lines, const QString &kind = QStringLiteral("零售"))
{
    exec(db, QStringLiteral("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,操作员,导购员,会员卡号,折后金额,现金收入,账户支付,代金卷,信用卡收取) "
                            "values (:no,:aux,:k,:t,'admin',:g,:c,:cash,:cash,1,2,3)"),
         {{QStringLiteral("no"), number}, {QStringLiteral("aux"), number.mid(2)}, {QStringLiteral("k"), kind},
          {QStringLiteral("t"), at}, {QStringLiteral("g"), guide}, {QStringLiteral("c"), card}, {QStringLiteral("cash"), cash}});
    for (const SaleLine &l : lines)
        exec(db, QStringLiteral("insert into 销售明细表 (销售单号,日期时间,销售类型,操作员,品名,条形码,数量,可退数量,金额合计,利润,打折,销售价,商品编码,成本价) "
                                "values (:no,:t,:k,'admin',:n,:b,:q,:q,:a,:a,100,:a,:art,:cost)"),
             {{QStringLiteral("no"), number}, {QStringLiteral("t"), at}, {QStringLiteral("k"), kind},
              {QStringLiteral("n"), l.name}, {QStringLiteral("b"), l.barcode}, {QStringLiteral("q"), l.quantity},
              {QStringLiteral("a"), l.amount}, {QStringLiteral("art"), l.article ? QVariant(l.article) : QVariant(QMetaType::fromType<qint64>())},
              {QStringLiteral("cost"), l.cost.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(l.cost)}});
}

} // namespace salesfixture
