/*
 * Lays out the Z report of a stored ShiftRecord as rows of a ReceiptLayout. text, pair and rule
 * make full-width, two-column and ruled rows. zReportPaper keeps only a template's paper settings.
 * zReportLayout adds a fixed sequence of rows, taking every figure from the record, so a reprint
 * repeats the close.
 */
#include "sales/ZReport.h"

namespace sales {

namespace {

ReceiptRow text(const QString &t, Qt::Alignment align = Qt::AlignLeft, bool bold = false)
{
    ReceiptRow r;
    r.kind = ReceiptRow::Kind::Text;
    // One cell of width 100, against the 50 + 50 of pair().
    r.cells.push_back({t, 100, align});
    r.bold = bold;
    return r;
}

// A label on the left and its value on the right.
ReceiptRow pair(const QString &label, const QString &value, bool bold = false)
{
    ReceiptRow r;
    r.kind = ReceiptRow::Kind::Cells;
    r.cells.push_back({label, 50, Qt::AlignLeft});
    r.cells.push_back({value, 50, Qt::AlignRight});
    r.bold = bold;
    return r;
}

ReceiptRow rule(QChar c = QLatin1Char('-'))
{
    ReceiptRow r;
    r.kind = ReceiptRow::Kind::Rule;
    r.ruleChar = c;
    return r;
}

// An invalid moment prints as empty, so the label stands alone.
QString moment(const QDateTime &t) { return t.isValid() ? sqlvalue::momentText(t) : QString(); }

} // namespace

ReceiptTemplate zReportPaper(const QString &style)
{
    QString why;
    if (const std::optional<ReceiptTemplate> t = ReceiptTemplate::forStyle(style, &why)) {
        ReceiptTemplate paper = *t;
        // Only the paper settings remain; the template's own header, line and footer content is
        // dropped.
        paper.header.clear();
        paper.line.clear();
        paper.footer.clear();
        return paper;
    }
    return ReceiptTemplate{};   // 80 mm, 48 characters a line
}

ReceiptLayout zReportLayout(const ReceiptTemplate &paper, const ShiftRecord &s, const QString &title, bool reprint,
                            const QDateTime &printedAt)
{
    ReceiptLayout l;
    // The layout points at the caller's paper rather than holding a copy, which is why the paper
    // must outlive it.
    l.tpl = &paper;
    auto add = [&](ReceiptRow r) { l.rows.push_back(std::move(r)); };
    const ShiftTotals &t = s.totals;
    // The shop title is optional; the report heading follows it either way.
    if (!title.isEmpty()) add(text(title, Qt::AlignHCenter, true));
    add(text(reprint ? QStringLiteral("交班单（重打）") : QStringLiteral("交班单"), Qt::AlignHCenter, true));
    add(text(QStringLiteral("交班编号：") + s.number));
    add(text(QStringLiteral("收银员：") + s.operatorName));
    add(text(QStringLiteral("开班时间：") + moment(s.openedAt)));
    add(text(QStringLiteral("交班时间：") + moment(s.closedAt)));
    add(rule());
    add(pair(QStringLiteral("销售笔数：%1").arg(t.sales), QStringLiteral("退货笔数：%1").arg(t.returns)));
    add(pair(QStringLiteral("销售合计："), t.total.toString(), true));
    add(pair(QStringLiteral("现金收入："), t.cashIn.toString()));
    add(pair(QStringLiteral("现金退款："), t.cashOut.toString()));
    add(pair(QStringLiteral("储值支付："), t.storedValue.toString()));
    add(pair(QStringLiteral("信用卡："), t.creditCard.toString()));
    add(pair(QStringLiteral("代金卷："), t.voucher.toString()));
    add(pair(QStringLiteral("签单："), t.onAccount.toString()));
    add(rule());
    // Cash the drawer took besides retail: wholesale money and stored-value top-ups.
    add(pair(QStringLiteral("批发笔数：%1").arg(t.wholesales), QStringLiteral("充值笔数：%1").arg(t.topUps)));
    add(pair(QStringLiteral("批发实付："), t.wholesaleCash.toString()));
    add(pair(QStringLiteral("充值现金："), t.topUpCash.toString()));
    add(rule());
    // The float, expected cash, counted cash and difference are read as stored and never
    // recomputed here, so a reprint matches the original slip.
    add(pair(QStringLiteral("备用金："), s.openingFloat.toString()));
    add(pair(QStringLiteral("应有现金："), s.expectedCash.toString()));
    add(pair(QStringLiteral("实点现金："), s.countedCash.toString()));
    add(pair(QStringLiteral("差额："), s.difference.toString(), true));
    add(rule());
    // Only a reprint shows when it was printed; printedAt is otherwise unused.
    if (reprint) add(text(QStringLiteral("重打时间：") + moment(printedAt)));
    add(text(QStringLiteral("收银员签字：")));
    add(text(QStringLiteral("主管签字：")));
    return l;
}

} // namespace sales
