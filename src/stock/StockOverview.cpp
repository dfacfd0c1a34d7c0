/*
 * Builds the SQL statements behind the stock overview and runs the small aggregate ones. A Filter
 * becomes the shared warehouse and 货号 conditions. modeOne, modeTwo and modeTwoTotal only return
 * statements for the caller to run. modeTwoSum, warehouses, breakdown and takings run their
 * queries on the given database and return values. A statement carries its parameters in a map,
 * which run binds in one call.
 */
#include "stock/StockOverview.h"

#include "app/schema/Schema.h"


namespace overview {

const char *const kAllWarehouses = "所有仓库";

bool Filter::singleWarehouse() const
{
    // True only for a non-empty name other than kAllWarehouses; an empty name and that name both
    // leave the warehouse unrestricted.
    return !warehouse.isEmpty() && warehouse != QString::fromUtf8(kAllWarehouses);
}

namespace {

// The conditions both modes share, appended to "where 1=1"; `row` qualifies the
// columns when the statement joins another table.
QString conditions(const Filter &f, QVariantMap &params, const QString &row = QString())
{
    QString sql;
    if (f.singleWarehouse()) {
        // With row "s." the condition reads " and s.库房名称=:库房名称"; without it the bare column name
        // is used.
        sql += QStringLiteral(" and %1库房名称=:库房名称").arg(row);
        params.insert(QStringLiteral("库房名称"), f.warehouse);
    }
    if (!f.articleNo.isEmpty()) {
        sql += QStringLiteral(" and %1货号 like :货号").arg(row);
        // The text is wrapped in % for a substring match: "A1" becomes "%A1%".
        params.insert(QStringLiteral("货号"), QString(u'%' + f.articleNo + u'%'));
    }
    return sql;
}

Query &run(Query &q, const Statement &st)
{
    q.prepare(st.sql);
    q.bind(st.params);
    // Returns the Query that exec returns, so callers can go on stepping through its rows.
    return q.exec();
}

QString numberText(const QVariant &v)
{
    return Money::fromVariant(v).toString();
}

} // namespace

Statement modeOne(const Filter &f)
{
    Statement st;
    st.table = QStringLiteral("库存总表");
    // The group by with sum adds up each article's rows across every warehouse the filter lets
    // through.
    st.sql = QStringLiteral("select 商品编码,商品名称,sum(数量) as 数量,货号 from 库存总表 where 1=1")
             + conditions(f, st.params)
             + QStringLiteral(" group by 商品编码,商品名称,货号 order by 商品编码,商品名称,货号");
    return st;
}

Statement modeTwo(const Filter &f)
{
    // The article's size rule and colour group put each article's rows in the
    // order its grid shows them; the key settles the rest, so pages never overlap.
    Statement st;
    st.table = QStringLiteral("库存尺码表");
    // The left join keeps stock rows that have no matching 商品列表 row; 商品编码 is cast to integer to
    // compare it with g.id.
    st.sql = QStringLiteral("select s.* from 库存尺码表 s left join 商品列表 g on g.id=cast(s.商品编码 as integer) "
                            "where 1=1")
             + conditions(f, st.params, QStringLiteral("s."))
             + QStringLiteral(" order by s.商品编码,s.商品名称,s.库房名称,")
             + gridorder::sizeTerms(QStringLiteral("g.尺码规则"), QStringLiteral("s.商品尺码")) + u','
             + gridorder::colourTerms(QStringLiteral("g.颜色组"), QStringLiteral("s.颜色"))
             + QStringLiteral(",s.商品尺码,s.颜色,s.id");
    return st;
}

Statement modeTwoTotal(const Filter &f)
{
    Statement st;
    st.table = QStringLiteral("库存尺码表");
    // Uses the same conditions as modeTwo but without the join, so the columns need no prefix.
    st.sql = QStringLiteral("select sum(数量) as 数量 from 库存尺码表 where 1=1") + conditions(f, st.params);
    return st;
}

QString modeTwoSum(Database &db, const Filter &f)
{
    Query q(db);
    run(q, modeTwoTotal(f));
    // Gives "0" when the statement returns no row.
    return q.next() ? numberText(q.value(QStringLiteral("数量"))) : QStringLiteral("0");
}

QStringList warehouses(Database &db)
{
    QStringList names;
    Query q(db);
    q.exec(QStringLiteral("select * from 库房名称 order by id"));
    while (q.next()) names << q.text(QStringLiteral("库房名称"));
    return names;
}

SizeColourGrid breakdown(Database &db, qint64 article, const Filter &f)
{
    SizeColourGrid grid = SizeColourGrid::forArticle(db, article);
    // A grid without cells is returned at once, without querying stock.
    if (grid.hasNoCells()) return grid;
    Statement st;
    st.sql = QStringLiteral("select 商品编码,商品尺码,颜色,sum(数量) as 数量 from 库存尺码表 where 商品编码=:商品编码");
    st.params.insert(QStringLiteral("商品编码"), article);
    if (f.singleWarehouse()) {
        st.sql += QStringLiteral(" and 库房名称=:库房名称");
        st.params.insert(QStringLiteral("库房名称"), f.warehouse);
    }
    // Grouping adds up each size and colour across the warehouses the filter lets through.
    st.sql += QStringLiteral(" group by 商品编码,商品尺码,颜色");
    Query q(db);
    run(q, st);
    while (q.next())
        grid.place(q.text(QStringLiteral("商品尺码")), q.text(QStringLiteral("颜色")), q.money(QStringLiteral("数量")));
    return grid;
}

Takings takings(Database &db, const QDate &day)
{
    Takings t;
    Query q(db);
    // Half-open, bound as days: a sale at exactly midnight belongs to the day it
    // starts, never also to the day before.
    q.prepare(QStringLiteral("select sum(数量) as cc from 销售明细表 where 日期时间>=:sj1 and 日期时间<:sj2"));
    q.bind(QStringLiteral("sj1"), day);
    q.bind(QStringLiteral("sj2"), day.addDays(1));
    q.exec();
    t.pieces = q.next() ? numberText(q.value(QStringLiteral("cc"))) : QStringLiteral("0");

    // The same query object is prepared again, and its bindings are set anew for the second
    // statement.
    q.prepare(QStringLiteral("select sum(折后金额) as 折后金额,sum(现金收入) as 现金收入,sum(账户支付) as 账户支付,"
                             "sum(代金卷) as 代金卷,sum(信用卡收取) as 信用卡收取 from 销售总表 "
                             "where 日期时间>=:sj1 and 日期时间<:sj2"));
    q.bind(QStringLiteral("sj1"), day);
    q.bind(QStringLiteral("sj2"), day.addDays(1));
    q.exec();
    // Each Money field keeps its default value when no row comes back.
    if (q.next()) {
        t.discounted = q.money(QStringLiteral("折后金额"));
        t.cash = q.money(QStringLiteral("现金收入"));
        t.account = q.money(QStringLiteral("账户支付"));
        t.voucher = q.money(QStringLiteral("代金卷"));
        t.card = q.money(QStringLiteral("信用卡收取"));
    }
    return t;
}

} // namespace overview
