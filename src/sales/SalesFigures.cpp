/*
 * Keeps the monthly sales figures table 销售月汇总 in step with the sale lines. add folds one
 * document's lines into sums per article and name, putting lines with a negative quantity into the
 * returned columns, and upserts each sum so that postings sharing a month, branch, article and
 * name add up in one row. rebuild deletes every row and computes the same sums with one grouped
 * insert … select over all lines. monthOf and monthExpression give the same yyyymm integer in C++
 * and in SQL, so both writers key their rows alike.
 */
#include "sales/SalesFigures.h"

#include <map>
#include <tuple>

namespace salesfigures {

namespace {

// Wraps a Money for binding as a parameter.
QVariant m(Money v) { return QVariant::fromValue(v); }

// Shared by add's insert and rebuild's insert … select, so both write the same columns in the same
// order; the first four are the conflict key of add's upsert.
const QString kColumns = QStringLiteral("月份,分店,商品编码,品名,数量,金额合计,成本,退货数量,退货金额,退货成本,无成本行数");

// What one key of the figures adds up to.
struct Sums {
    Money quantity, amount, cost, returnedQuantity, returnedAmount, returnedCost;
    // Lines whose unitCost is null; they add nothing to the cost sums.
    qint64 withoutCost = 0;
};

} // namespace

// A March day gives year*100+3; an invalid day gives 0, the month under which lines without a
// moment are kept.
int monthOf(const QDate &day) { return day.isValid() ? day.year() * 100 + day.month() : 0; }

QString monthExpression(Engine engine, const QString &column)
{
    // Either form yields null for a null column, which rebuild turns into month 0 as monthOf does
    // for an invalid day.
    return engine == Engine::PostgreSQL ? QStringLiteral("cast(to_char(%1,'YYYYMM') as integer)").arg(column)
                                        : QStringLiteral("cast(strftime('%Y%m',%1) as integer)").arg(column);
}

void add(Database &db, const QDateTime &moment, const QString &branch, const std::vector<Line> &lines)
{
    // A document's lines of one article and name go in as one row.
    std::map<std::tuple<qint64, QString>, Sums> keyed;
    for (const Line &l : lines) {
        // Lines of the same article and name merge into one key, so a document's repeated article
        // becomes one upsert.
        Sums &s = keyed[{l.articleId, l.name}];
        // Quantity times unit cost, so a return line gets a negative cost; a null unitCost adds
        // zero.
        const Money cost = l.unitCost.isNull() ? Money() : l.quantity * Money::fromVariant(l.unitCost);
        // A line of quantity -2 and amount -30 adds -2 and -30 to the returned sums; a zero
        // quantity counts on the sold side.
        if (l.quantity < Money()) {
            s.returnedQuantity += l.quantity;
            s.returnedAmount += l.amount;
            s.returnedCost += cost;
        } else {
            s.quantity += l.quantity;
            s.amount += l.amount;
            s.cost += cost;
        }
        if (l.unitCost.isNull()) ++s.withoutCost;
    }
    // The upsert adds these sums to the row already stored under the same month, branch, article
    // and name.
    Query &q = db.cachedQuery(
        QStringLiteral("insert into 销售月汇总 (") + kColumns
        + QStringLiteral(") values (:月份,:分店,:商品编码,:品名,:数量,:金额合计,:成本,:退货数量,:退货金额,:退货成本,:无成本行数)"
                         " on conflict (月份,分店,商品编码,品名) do update set 数量=销售月汇总.数量+excluded.数量,"
                         "金额合计=销售月汇总.金额合计+excluded.金额合计,成本=销售月汇总.成本+excluded.成本,"
                         "退货数量=销售月汇总.退货数量+excluded.退货数量,退货金额=销售月汇总.退货金额+excluded.退货金额,"
                         "退货成本=销售月汇总.退货成本+excluded.退货成本,无成本行数=销售月汇总.无成本行数+excluded.无成本行数"));
    // Every line of the document takes the month of its one moment.
    const int month = monthOf(moment.date());
    // Matches rebuild, which maps a null or empty branch to kNoBranch.
    const QString b = branch.isEmpty() ? kNoBranch : branch;
    for (const auto &[key, s] : keyed) {
        q.bind(QStringLiteral("月份"), month)
            .bind(QStringLiteral("分店"), b)
            .bind(QStringLiteral("商品编码"), std::get<0>(key))
            .bind(QStringLiteral("品名"), std::get<1>(key))
            .bind(QStringLiteral("数量"), m(s.quantity))
            .bind(QStringLiteral("金额合计"), m(s.amount))
            .bind(QStringLiteral("成本"), m(s.cost))
            .bind(QStringLiteral("退货数量"), m(s.returnedQuantity))
            .bind(QStringLiteral("退货金额"), m(s.returnedAmount))
            .bind(QStringLiteral("退货成本"), m(s.returnedCost))
            .bind(QStringLiteral("无成本行数"), s.withoutCost)
            .exec();
    }
}

QVariant costNow(Database &db, qint64 articleId)
{
    const QVariant none(QMetaType::fromType<QString>());   // bound as null
    // An unknown article gives null without querying.
    if (articleId == 0) return none;
    Query &q = db.cachedQuery(QStringLiteral("select 预设进价 from 商品列表 where id=:id"));
    q.bind(QStringLiteral("id"), articleId).exec();
    QVariant cost = none;
    // Null when the article has no row or its 预设进价 is null.
    if (q.next() && !q.value(QStringLiteral("预设进价")).isNull()) cost = QVariant::fromValue(q.money(QStringLiteral("预设进价")));
    q.finish();
    return cost;
}

void rebuild(Database &db)
{
    // The same sums as add(), over every line with its header's branch.
    const QString returned = QStringLiteral("coalesce(m.数量,0)<0");
    // A null quantity or null cost gives 0 cost, as add's zero for a null unitCost.
    const QString cost = QStringLiteral("coalesce(m.数量*m.成本价,0)");
    const QString sql =
        QStringLiteral("insert into 销售月汇总 (") + kColumns + QStringLiteral(") select coalesce(")
        + monthExpression(db.engine(), QStringLiteral("m.日期时间"))
        + QStringLiteral(",0),coalesce(nullif(h.分店,''),'%1'),coalesce(m.商品编码,0),coalesce(m.品名,''),"
                         "sum(case when %2 then 0 else coalesce(m.数量,0) end),"
                         "sum(case when %2 then 0 else coalesce(m.金额合计,0) end),"
                         "sum(case when %2 then 0 else %3 end),"
                         "sum(case when %2 then m.数量 else 0 end),"
                         "sum(case when %2 then coalesce(m.金额合计,0) else 0 end),"
                         "sum(case when %2 then %3 else 0 end),"
                         "sum(case when m.成本价 is null then 1 else 0 end)"
                         " from 销售明细表 m left join 销售总表 h on h.销售单号=m.销售单号 group by 1,2,3,4")
              .arg(kNoBranch, returned, cost);
    // The delete and the insert commit together; an exception from either leaves the transaction
    // uncommitted.
    Transaction tx(db);
    db.execute(QStringLiteral("delete from 销售月汇总"));
    db.execute(sql);
    tx.commit();
}

} // namespace salesfigures
