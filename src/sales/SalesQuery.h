#pragma once

#include "app/Database.h"
#include "app/ListStatement.h"
#include "app/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

// The statements behind the looks back at what was sold: the sales query's line and
// header lists, the sales summary, and the query page of the wholesale window.
// Every typed value is a bound parameter; a statement is handed to a list
// (RecordList), which pages it and has its footer sums computed by the database.
namespace salesquery {

using Statement = ListStatement;

// The sales query's filters; an unset one does not limit.
struct Filter {
    std::optional<QDate> from, to;   // 时间从 … 到, both days included
    bool returns = false;            // 退货: lines with a negative quantity
    std::optional<QString> guide;    // 导购员 of the sale
    std::optional<QString> card;     // 会员卡号 of the sale
};

// The line list ("按商品"), newest line first; a return's lines name the sale they
// take back (原销售单号). The guide and member filters select
// the lines of the sales with that guide or card (the postings store both on the
// sale only).
Statement lines(const Filter &f);
// The header list ("按订单"), newest sale first, with the sale a return takes back
// (原销售单号) and the handover state (交班完毕). With 退货, the sales that have a
// returned line.
Statement headers(const Filter &f);

// The sales summary: per goods name (and article), the quantity, the amount, the
// cost of what was sold at the article's purchase price (预设进价) and the margin,
// largest quantity first (an article without a purchase price costs 0). Lines whose article is unknown (neither recorded on the
// line nor found through its barcode) have no cost and no margin.
struct Period {
    std::optional<QDate> from, to;   // both days included; unset: every sale
};
Statement summary(const Period &p);
// Totals of the summary's period: amount and cost of the lines whose article is
// known, and the amount of those whose article is unknown (counted apart).
struct SummaryTotals {
    Money quantity, amount, cost, margin;   // lines of known articles
    Money unknownQuantity, unknownAmount;   // lines of unknown article
};
SummaryTotals summaryTotals(Database &db, const Period &p);
// The chart of the summary: quantity per goods name, the `top` largest first, the
// remaining names summed into one last bar "其他" (only when there are some).
struct ChartBar {
    QString name;
    Money quantity;
};
std::vector<ChartBar> summaryChart(Database &db, const Period &p, int top);

// The wholesale window's query page.
struct WholesaleFilter {
    QDate from, to;                        // both days included
    std::optional<QString> articleName;    // 商品名称, matched exactly (lines and summary)
};
// 单据表: the wholesales of the period.
Statement wholesaleBills(const WholesaleFilter &f);
// 明细表: their article lines.
Statement wholesaleLines(const WholesaleFilter &f);
// 汇总表: quantity and amount per goods name.
Statement wholesaleSummary(const WholesaleFilter &f);
// The article lines of one wholesale.
Statement wholesaleBillLines(const QString &number);

} // namespace salesquery
