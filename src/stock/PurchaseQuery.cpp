/*
 * Builds the list statements for the purchase document query page. Each Statement names its table,
 * the select text, the bound parameters and the columns whose sums go in the footer. documents,
 * lines and summary share the period filter, and lines and summary add an exact article-name
 * filter when one is set. lineBreakdown works differently: it runs its query at once and fills a
 * size-by-colour grid.
 */
#include "stock/PurchaseQuery.h"

namespace purchasequery {

namespace {

// The period as a half-open range of moments: a document dated on the last day
// belongs to it whether its date was stored with or without a time of day.
QString periodCondition() { return QStringLiteral("填表日期>=:sj1 and 填表日期<:sj2 and 单据类型=:单据类型"); }

QVariantMap periodParams(const Filter &f)
{
    // sj2 is the day after to. With to on a day D, any time on D passes 填表日期<:sj2, while the first
    // moment of D+1 does not.
    return {{QStringLiteral("sj1"), f.from}, {QStringLiteral("sj2"), f.to.addDays(1)}, {QStringLiteral("单据类型"), f.kind}};
}

QString nameCondition(const Filter &f, QVariantMap &params)
{
    // With no name set, nothing is appended and params keeps only the period's three values.
    if (!f.articleName) return QString();
    params.insert(QStringLiteral("商品名称"), *f.articleName);
    return QStringLiteral(" and 商品名称=:商品名称");
}

} // namespace

Statement documents(const Filter &f)
{
    return {QStringLiteral("出库入库总表"),
            QStringLiteral("select * from 出库入库总表 where ") + periodCondition() + QStringLiteral(" order by 填表日期,单据编号"),
            periodParams(f),
            {QStringLiteral("应付货款"), QStringLiteral("实付货款")}};
}

Statement lines(const Filter &f)
{
    QVariantMap params = periodParams(f);
    const QString name = nameCondition(f, params);
    return {QStringLiteral("出库入库明细表"),
            QStringLiteral("select * from 出库入库明细表 where ") + periodCondition() + name
                + QStringLiteral(" order by 填表日期,单据编号"),
            params,
            {QStringLiteral("数量"), QStringLiteral("金额")}};
}

Statement summary(const Filter &f)
{
    QVariantMap params = periodParams(f);
    const QString name = nameCondition(f, params);
    // Quantities and amounts are summed per article name. The amount comes out as 总金额, which is
    // the column the footer sums.
    return {QStringLiteral("出库入库明细表"),
            QStringLiteral("select 商品名称,sum(数量) as 数量,sum(金额) as 总金额 from 出库入库明细表 where ") + periodCondition()
                + name + QStringLiteral(" group by 商品名称 order by 商品名称"),
            params,
            {QStringLiteral("数量"), QStringLiteral("总金额")}};
}

Statement documentLines(const QString &documentNumber)
{
    return {QStringLiteral("出库入库明细表"),
            QStringLiteral("select * from 出库入库明细表 where 单据编号=:单据编号 order by id"),
            {{QStringLiteral("单据编号"), documentNumber}},
            {QStringLiteral("数量"), QStringLiteral("金额")}};
}

SizeColourGrid lineBreakdown(Database &db, qint64 articleId, const QString &documentNumber, const QString &entryKey)
{
    // Starts from the article's grid, then places each grouped row's summed quantity at its size
    // and colour.
    SizeColourGrid grid = SizeColourGrid::forArticle(db, articleId);
    Query q(db);
    q.prepare(QStringLiteral("select 商品编码,尺码,颜色,sum(数量) as 数量 from 入库尺码明细表 where 商品编码=:商品编码 "
                             "and 单据编号=:单据编号 and 临时码=:临时码 group by 商品编码,尺码,颜色"));
    q.bind(QStringLiteral("商品编码"), articleId)
        .bind(QStringLiteral("单据编号"), documentNumber)
        .bind(QStringLiteral("临时码"), entryKey)
        .exec();
    while (q.next())
        grid.place(q.text(QStringLiteral("尺码")), q.text(QStringLiteral("颜色")), q.money(QStringLiteral("数量")));
    return grid;
}

} // namespace purchasequery
