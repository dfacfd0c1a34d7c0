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

// The sales summary: per goods name (two articles of one name are one row), the
// quantity, the amount, the cost stored on the lines when they were sold (成本)
// and the margin (毛利), largest quantity first, with the number of lines that
// stored no cost (无成本行数; they count 0 in 成本). Returns are netted in.
//
// Read from the kept sales figures for the whole months of the period and from the
// lines for the part-months at its ends; Source::Lines reads every line instead
// (what the kept figures must always agree with).
struct Period {
    std::optional<QDate> from, to;   // both days included; unset: every sale
};
// The engine the statement is for: their planners want the month range written
// differently (see the statement).
enum class Source { Kept, Lines };
Statement summary(const Period &p, Engine engine, Source source = Source::Kept);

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
