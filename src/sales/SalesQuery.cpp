#include "sales/SalesQuery.h"

namespace salesquery {

namespace {

// The period as a half-open range of moments, so the last day is included up to
// the next midnight whatever the time of day stored.
QString periodCondition(const std::optional<QDate> &from, const std::optional<QDate> &to, const QString &column,
                        QVariantMap &params)
{
    QString out;
    if (from) {
        out += QStringLiteral(" and %1>=:sj1").arg(column);
        params.insert(QStringLiteral("sj1"), *from);
    }
    if (to) {
        out += QStringLiteral(" and %1<:sj2").arg(column);
        params.insert(QStringLiteral("sj2"), to->addDays(1));
    }
    return out;
}

const QString kLineColumns = QStringLiteral(
    "编号,销售单号,品名,条形码,计量单位,销售价,数量,可退数量,打折,金额合计,利润,操作员,日期时间,商品类别,尺码,颜色,销售类型,原销售单号");

} // namespace

Statement lines(const Filter &f)
{
    QVariantMap params;
    QString sql = QStringLiteral("select ") + kLineColumns + QStringLiteral(" from 销售明细表 where 1=1")
        + periodCondition(f.from, f.to, QStringLiteral("日期时间"), params);
    if (f.returns) sql += QStringLiteral(" and 数量<0");
    if (f.guide) {
        sql += QStringLiteral(" and 销售单号 in (select 销售单号 from 销售总表 where 导购员=:导购员)");
        params.insert(QStringLiteral("导购员"), *f.guide);
    }
    if (f.card) {
        sql += QStringLiteral(" and 销售单号 in (select 销售单号 from 销售总表 where 会员卡号=:会员卡号)");
        params.insert(QStringLiteral("会员卡号"), *f.card);
    }
    return {QStringLiteral("销售明细表"), sql + QStringLiteral(" order by 编号 desc"), params,
            {QStringLiteral("金额合计"), QStringLiteral("利润")}};
}

Statement headers(const Filter &f)
{
    QVariantMap params;
    // A return shows the sale it takes back (its lines record it); 交班完毕 whether
    // the document has been handed over at a shift close.
    QString sql = QStringLiteral("select id,销售单号,现金收入,账户支付,代金卷,信用卡收取,日期时间,操作员,导购员,会员卡号,销售类型,客户名称,"
                                 "(select min(d.原销售单号) from 销售明细表 d where d.销售单号=销售总表.销售单号) as 原销售单号,交班完毕"
                                 " from 销售总表 where 1=1")
        + periodCondition(f.from, f.to, QStringLiteral("日期时间"), params);
    if (f.returns)
        sql += QStringLiteral(" and 销售单号 in (select 销售单号 from 销售明细表 where 数量<0)");
    if (f.guide) {
        sql += QStringLiteral(" and 导购员=:导购员");
        params.insert(QStringLiteral("导购员"), *f.guide);
    }
    if (f.card) {
        sql += QStringLiteral(" and 会员卡号=:会员卡号");
        params.insert(QStringLiteral("会员卡号"), *f.card);
    }
    return {QStringLiteral("销售总表"), sql + QStringLiteral(" order by id desc"), params,
            {QStringLiteral("现金收入"), QStringLiteral("账户支付"), QStringLiteral("代金卷"), QStringLiteral("信用卡收取")}};
}

namespace {

// The summary's lines with their article: the one recorded on the line, else the
// article of the line's barcode.
QString resolvedLines(const Period &p, QVariantMap &params)
{
    return QStringLiteral("select m.品名 as 品名,m.数量 as 数量,m.金额合计 as 金额合计,"
                          "coalesce(m.商品编码,(select min(b.商品编码) from 商品条码表 b where b.商品条码=m.条形码)) as 商品编码"
                          " from 销售明细表 m where 1=1")
        + periodCondition(p.from, p.to, QStringLiteral("m.日期时间"), params);
}

} // namespace

Statement summary(const Period &p)
{
    QVariantMap params;
    const QString sql =
        QStringLiteral("select s.品名 as 品名,s.商品编码 as 商品编码,sum(s.数量) as 数量,sum(s.金额合计) as 金额合计,"
                       "sum(s.数量*g.预设进价) as 成本,sum(s.金额合计)-sum(s.数量*g.预设进价) as 毛利"
                       " from (")
        + resolvedLines(p, params)
        + QStringLiteral(") s left join (select id,coalesce(预设进价,0) as 预设进价 from 商品列表) g on g.id=s.商品编码 group by s.品名,s.商品编码 order by sum(s.数量) desc,s.品名,s.商品编码");
    return {QStringLiteral("销售明细表"), sql, params,
            {QStringLiteral("数量"), QStringLiteral("金额合计"), QStringLiteral("成本"), QStringLiteral("毛利")}};
}

SummaryTotals summaryTotals(Database &db, const Period &p)
{
    // Grouped by whether the article is known: at most two rows.
    QVariantMap params;
    const QString unknown = QStringLiteral("case when g.id is null then 1 else 0 end");
    Query q(db);
    q.prepare(QStringLiteral("select ") + unknown
              + QStringLiteral(" as 未知,sum(s.数量) as 数量,sum(s.金额合计) as 金额合计,sum(s.数量*g.预设进价) as 成本 from (")
              + resolvedLines(p, params) + QStringLiteral(") s left join (select id,coalesce(预设进价,0) as 预设进价 from 商品列表) g on g.id=s.商品编码 group by ") + unknown);
    q.bind(params);
    q.exec();
    SummaryTotals t;
    while (q.next()) {
        if (q.integer(QStringLiteral("未知")) != 0) {
            t.unknownQuantity = q.money(QStringLiteral("数量"));
            t.unknownAmount = q.money(QStringLiteral("金额合计"));
        } else {
            t.quantity = q.money(QStringLiteral("数量"));
            t.amount = q.money(QStringLiteral("金额合计"));
            t.cost = q.money(QStringLiteral("成本"));
        }
    }
    t.margin = t.amount - t.cost;
    return t;
}

std::vector<ChartBar> summaryChart(Database &db, const Period &p, int top)
{
    QVariantMap params;
    Query q(db);
    q.prepare(QStringLiteral("select 品名,sum(数量) as 数量 from 销售明细表 where 1=1")
              + periodCondition(p.from, p.to, QStringLiteral("日期时间"), params)
              + QStringLiteral(" group by 品名 order by sum(数量) desc,品名"));
    q.bind(params);
    q.exec();
    std::vector<ChartBar> bars;
    Money rest;
    int n = 0;
    bool more = false;
    while (q.next()) {
        if (n++ < top) {
            bars.push_back({q.text(QStringLiteral("品名")), q.money(QStringLiteral("数量"))});
        } else {
            rest += q.money(QStringLiteral("数量"));
            more = true;
        }
    }
    if (more) bars.push_back({QStringLiteral("其他"), rest});
    return bars;
}

namespace {

QString wholesaleName(const WholesaleFilter &f, QVariantMap &params)
{
    if (!f.articleName) return QString();
    params.insert(QStringLiteral("商品名称"), *f.articleName);
    return QStringLiteral(" and 商品名称=:商品名称");
}

QVariantMap days(const WholesaleFilter &f)
{
    return {{QStringLiteral("sj1"), f.from}, {QStringLiteral("sj2"), f.to.addDays(1)}};
}

} // namespace

Statement wholesaleBills(const WholesaleFilter &f)
{
    QVariantMap params = days(f);
    params.insert(QStringLiteral("销售类型"), QStringLiteral("批发"));
    return {QStringLiteral("销售总表"),
            QStringLiteral("select * from 销售总表 where 日期时间>=:sj1 and 日期时间<:sj2 and 销售类型=:销售类型 order by 日期时间,销售单号"),
            params,
            {QStringLiteral("折后金额"), QStringLiteral("现金收入")}};
}

Statement wholesaleLines(const WholesaleFilter &f)
{
    QVariantMap params = days(f);
    const QString name = wholesaleName(f, params);
    return {QStringLiteral("批发明细表"),
            QStringLiteral("select * from 批发明细表 where 填表日期>=:sj1 and 填表日期<:sj2") + name
                + QStringLiteral(" order by 填表日期,单据编号"),
            params,
            {QStringLiteral("数量"), QStringLiteral("金额")}};
}

Statement wholesaleSummary(const WholesaleFilter &f)
{
    QVariantMap params = days(f);
    const QString name = wholesaleName(f, params);
    // Older wholesales wrote their lines as "采购入库" with 进价 and 金额 0: their
    // amount is that of the sale lines of the same bill and article (by name where
    // the line did not record its article).
    const QString amount = QStringLiteral(
        "case when w.单据类型='采购入库' then coalesce((select sum(s.金额合计) from 销售明细表 s where s.销售单号=w.单据编号 "
        "and (s.商品编码=w.商品编码 or (s.商品编码 is null and s.品名=w.商品名称))),0) else coalesce(w.金额,0) end");
    return {QStringLiteral("批发明细表"),
            QStringLiteral("select 商品名称,sum(数量) as 数量,sum(%1) as 总金额 from 批发明细表 w where 填表日期>=:sj1 and 填表日期<:sj2")
                    .arg(amount)
                + name + QStringLiteral(" group by 商品名称 order by 商品名称"),
            params,
            {QStringLiteral("数量"), QStringLiteral("总金额")}};
}

Statement wholesaleBillLines(const QString &number)
{
    return {QStringLiteral("批发明细表"),
            QStringLiteral("select * from 批发明细表 where 单据编号=:单据编号 order by id"),
            {{QStringLiteral("单据编号"), number}},
            {QStringLiteral("数量"), QStringLiteral("金额")}};
}

} // namespace salesquery
