#include "sales/SalesQuery.h"

#include "sales/SalesFigures.h"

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

// The summary's rows of the lines in a range of moments (both ends optional), one
// per name. Each part of the summary groups by name itself, so the outer grouping
// adds up a few rows per name.
QString summaryLines(const std::optional<QDate> &from, const std::optional<QDate> &to, const QString &suffix,
                     QVariantMap &params)
{
    QString sql = QStringLiteral("select coalesce(品名,'') as 品名,sum(coalesce(数量,0)) as 数量,sum(coalesce(金额合计,0)) as 金额合计,"
                                 "sum(coalesce(数量*成本价,0)) as 成本,sum(case when 成本价 is null then 1 else 0 end) as 无成本行数"
                                 " from 销售明细表 where 1=1");
    if (from) {
        sql += QStringLiteral(" and 日期时间>=:from") + suffix;
        params.insert(QStringLiteral("from") + suffix, *from);
    }
    if (to) {
        sql += QStringLiteral(" and 日期时间<:to") + suffix;
        params.insert(QStringLiteral("to") + suffix, to->addDays(1));
    }
    return sql + QStringLiteral(" group by coalesce(品名,'')");
}

QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }

} // namespace

Statement summary(const Period &p, Engine engine, Source source)
{
    QVariantMap params;
    QStringList parts;
    if (source == Source::Lines) {
        parts << summaryLines(p.from, p.to, QStringLiteral("1"), params);
    } else {
        // The whole months inside the period come from the kept figures, the days
        // before the first and after the last of them from the lines.
        std::optional<QDate> firstFull, lastFull;
        if (p.from) firstFull = p.from->day() == 1 ? *p.from : firstOfMonth(*p.from).addMonths(1);
        if (p.to) lastFull = p.to->day() == p.to->daysInMonth() ? *p.to : firstOfMonth(*p.to).addDays(-1);
        if (firstFull && lastFull && *firstFull > *lastFull) {
            parts << summaryLines(p.from, p.to, QStringLiteral("1"), params);
        } else {
            // On SQLite the months are compared as "+月份": a year is most of the
            // figures, read faster walking the name-ordered index that holds every
            // summed column (grouping without a sort) than the month index row by row.
            // PostgreSQL gets the plain column: it estimates the range from it and
            // groups a parallel scan by hashing (the expression hides the estimate
            // and makes it sort on disk).
            const QString month = engine == Engine::SQLite ? QStringLiteral("+月份") : QStringLiteral("月份");
            QString kept = QStringLiteral("select 品名,sum(数量+退货数量) as 数量,sum(金额合计+退货金额) as 金额合计,"
                                          "sum(成本+退货成本) as 成本,sum(无成本行数) as 无成本行数 from 销售月汇总 where 1=1");
            // Month 0 holds the lines without a moment: only a period open at both ends has them.
            if (firstFull || lastFull) {
                kept += QStringLiteral(" and ") + month + QStringLiteral(">=:m1");
                params.insert(QStringLiteral("m1"), firstFull ? salesfigures::monthOf(*firstFull) : 1);
            }
            if (lastFull) {
                kept += QStringLiteral(" and ") + month + QStringLiteral("<=:m2");
                params.insert(QStringLiteral("m2"), salesfigures::monthOf(*lastFull));
            }
            parts << kept + QStringLiteral(" group by 品名");
            if (p.from && *p.from < *firstFull) parts << summaryLines(p.from, firstFull->addDays(-1), QStringLiteral("1"), params);
            if (p.to && *lastFull < *p.to) parts << summaryLines(lastFull->addDays(1), p.to, QStringLiteral("2"), params);
        }
    }
    const QString sql = QStringLiteral("select 品名,sum(数量) as 数量,sum(金额合计) as 金额合计,sum(成本) as 成本,"
                                       "sum(金额合计)-sum(成本) as 毛利,sum(无成本行数) as 无成本行数 from (")
        + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") s group by 品名 order by sum(数量) desc,品名");
    return {salesfigures::kTable, sql, params,
            {QStringLiteral("数量"), QStringLiteral("金额合计"), QStringLiteral("成本"), QStringLiteral("毛利"),
             QStringLiteral("无成本行数")},
            /*readWhole=*/true};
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
            {QStringLiteral("数量"), QStringLiteral("总金额")},
            /*readWhole=*/true};
}

Statement wholesaleBillLines(const QString &number)
{
    return {QStringLiteral("批发明细表"),
            QStringLiteral("select * from 批发明细表 where 单据编号=:单据编号 order by id"),
            {{QStringLiteral("单据编号"), number}},
            {QStringLiteral("数量"), QStringLiteral("金额")}};
}

} // namespace salesquery
