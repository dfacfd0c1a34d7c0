/*
 * Works out and posts a return of goods against a retail receipt. `load` reads the sale's header,
 * its lines (finding the article through the barcode table when a line has no article code), what
 * earlier returns of it paid back, and its member. `planReturn` turns the cashier's picks into
 * per-line quantities and refunds and splits the total between stored value and cash. `post` runs
 * both again inside the posting transaction, builds a negative retail document, lowers 可退数量 with a
 * guarded update, writes the sales figures and settles the member's account. `lineRefund` and
 * `storedValueShare` make the amounts of several partial returns add up exactly.
 */
#include "sales/SaleReturn.h"

#include "masterdata/Lookups.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <map>

namespace sales {

namespace {

// Wraps a Money as a QVariant for binding to a query.
QVariant m(Money v) { return QVariant::fromValue(v); }

// The amount of the first `pieces` pieces of a line taken back: the line's whole
// 金额合计 when every piece is back, else 销售价 × pieces.
Money amountOf(const ReturnableLine &l, Money pieces)
{
    // Using the stored 金额合计 for the full count means any discount or rounding difference lands on
    // the last pieces returned.
    if (pieces == l.quantity) return l.amount;
    return l.salePrice * pieces;
}

QString lineLabel(const ReturnableLine &l)
{
    // Size and colour are left out when empty; the label is quoted for use inside error messages.
    QStringList parts{l.name};
    if (!l.size.isEmpty()) parts << l.size;
    if (!l.colour.isEmpty()) parts << l.colour;
    return QStringLiteral("“%1”").arg(parts.join(QLatin1Char(' ')));
}

// units × units / units, rounded to the cent with halves away from zero, in units.
Money proportionToCent(Money value, Money part, Money whole)
{
    // A zero total gives a zero share instead of dividing by zero.
    if (whole.units() == 0) return Money();
    // The product of two unit counts can overflow 64 bits, hence __int128. The denominator carries
    // the extra ×100, so the quotient counts hundreds of units and is scaled back below.
    const __int128 num = __int128(value.units()) * part.units();
    const __int128 den = __int128(whole.units()) * 100;
    __int128 q = num / den;
    const __int128 r = num % den;
    // Rounds half away from zero: num 450 over den 300 gives q 1 with remainder 150, and 2×150 ≥
    // 300 makes q 2, so 200 units.
    const __int128 twice = (r < 0 ? -r : r) * 2;
    const __int128 absDen = den < 0 ? -den : den;
    if (twice >= absDen) q += ((num < 0) != (den < 0)) ? -1 : 1;
    return Money::fromUnits(int64_t(q * 100));
}

QString normalisedNumber(const QString &typed)
{
    QString n = typed.trimmed();
    // Only a leading "ls" in any case is upper-cased; the rest is kept as typed after trimming.
    if (n.startsWith(QStringLiteral("ls"), Qt::CaseInsensitive)) n = QStringLiteral("LS") + n.mid(2);
    return n;
}

} // namespace

Money ReturnableSale::returnableQuantity() const
{
    // Lines with a quantity of 0 or below were goods taken back in the sale itself and add
    // nothing.
    Money sum;
    for (const ReturnableLine &l : lines)
        if (l.quantity > Money()) sum += l.returnable;
    return sum;
}

Money lineRefund(const ReturnableLine &line, Money alreadyReturned, Money quantity)
{
    // For a line of 3 pieces at 销售价 10 with 金额合计 27, returning 2 gives 20 − 0 = 20 and a later
    // return of 1 gives 27 − 20 = 7, which adds up to 27.
    return amountOf(line, alreadyReturned + quantity) - amountOf(line, alreadyReturned);
}

Money storedValueShare(Money paid, Money saleTotal, Money returnedAmountAfter, bool everythingBack,
                       Money creditedBefore, Money refund)
{
    // Nothing is credited when the sale used no stored value or this return refunds nothing.
    if (paid <= Money() || refund <= Money()) return Money();
    Money due = paid;
    // Once every line is fully back, the whole amount paid is due, so no rounding is left over.
    // Example: paid 30, total 100, 20 returned so far gives 6; after a second return reaching 50
    // it gives 15, so that return credits 9.
    if (!everythingBack && saleTotal > Money()) due = qMin(paid, proportionToCent(paid, returnedAmountAfter, saleTotal));
    Money credit = due - creditedBefore;
    // Earlier credits above what is due now give 0. Capping at the refund keeps the cash part from
    // going negative.
    if (credit < Money()) credit = Money();
    if (credit > refund) credit = refund;
    return credit;
}

ReturnPlan planReturn(const ReturnableSale &sale, const std::vector<ReturnPick> &picks)
{
    // The quantity chosen per line (a line picked twice adds up).
    std::map<qint64, Money> chosen;
    for (const ReturnPick &p : picks) {
        const auto it = std::find_if(sale.lines.begin(), sale.lines.end(),
                                     [&](const ReturnableLine &l) { return l.lineId == p.lineId; });
        if (it == sale.lines.end()) throw InputError(QStringLiteral("销售单%1中没有这一行商品").arg(sale.number));
        // A duplicate pick of the same line adds to its quantity. A zero pick is skipped, but a
        // line id not in the sale is still rejected.
        const Money q = requireAmount(p.quantity, QStringLiteral("退货数量"));
        if (q < Money()) throw InputError(QStringLiteral("%1的退货数量不能为负数").arg(lineLabel(*it)));
        if (q == Money()) continue;
        chosen[p.lineId] += q;
    }
    ReturnPlan plan;
    Money returnedAfter;   // amount of the sale's lines taken back, this return included
    bool everythingBack = true;
    // Every line of the sale is walked, not only the picked ones, because the cumulative returned
    // amount and the all-back test need the unpicked lines too.
    for (const ReturnableLine &l : sale.lines) {
        if (l.quantity <= Money()) continue;   // goods taken back in the sale itself
        const auto it = chosen.find(l.lineId);
        const Money q = it == chosen.end() ? Money() : it->second;
        if (q > Money()) {
            if (q > l.returnable)
                throw InputError(QStringLiteral("%1最多还能退%2，不能退%3").arg(lineLabel(l), l.returnable.toString(), q.toString()));
            if (l.articleId == 0)
                throw InputError(QStringLiteral("%1找不到对应的商品，不能退货").arg(lineLabel(l)));
            const Money refund = lineRefund(l, l.returned(), q);
            plan.lines.push_back({l, q, refund});
            plan.quantity += q;
            plan.refund += refund;
        }
        // An unpicked line still adds what earlier returns took, so the total is the amount
        // returned across all returns, this one included.
        returnedAfter += amountOf(l, l.returned() + q);
        if (l.returnable - q != Money()) everythingBack = false;
    }
    // Picks on lines of quantity 0 or below were skipped by the loop above and are rejected here.
    // The lookup cannot miss, because the first loop checked every id.
    for (const auto &[id, q] : chosen) {
        const auto it = std::find_if(sale.lines.begin(), sale.lines.end(),
                                     [&](const ReturnableLine &l) { return l.lineId == id; });
        if (it->quantity <= Money()) throw InputError(QStringLiteral("%1是当时退回的商品，不能再退").arg(lineLabel(*it)));
    }
    // Reached when every pick was 0 or empty.
    if (plan.lines.empty()) throw InputError(QStringLiteral("请输入退货数量"));
    // Without a resolved member, the whole refund is paid in cash.
    if (sale.memberId != 0)
        plan.storedValue = storedValueShare(sale.storedValuePaid, sale.total, returnedAfter, everythingBack,
                                            sale.storedValueBack, plan.refund);
    plan.cash = plan.refund - plan.storedValue;
    return plan;
}

ReturnableSale SaleReturn::load(const QString &typed)
{
    QString number = normalisedNumber(typed);
    if (number.isEmpty()) throw InputError(QStringLiteral("请输入销售单号"));
    Query h(db_);
    h.prepare(QStringLiteral("select 销售单号,日期时间,操作员,导购员,会员卡号,折后金额,账户支付,销售类型 from 销售总表 where 销售单号=:销售单号"));
    h.bind(QStringLiteral("销售单号"), number).exec();
    bool found = h.next();
    // The receipt prints the number without its "LS": the digits alone are that sale.
    if (!found && QRegularExpression(QStringLiteral("^[0-9]+$")).match(number).hasMatch()) {
        h.finish();
        h.bind(QStringLiteral("销售单号"), QStringLiteral("LS") + number).exec();
        found = h.next();
    }
    if (!found) throw InputError(QStringLiteral("没有找到销售单：%1").arg(typed.trimmed()));
    ReturnableSale sale;
    sale.number = h.text(QStringLiteral("销售单号"));
    // A wholesale bill is recognised either by its 销售类型 or by its number's "PF" prefix.
    if (h.text(QStringLiteral("销售类型")) == QStringLiteral("批发") || sale.number.startsWith(QStringLiteral("PF")))
        throw InputError(QStringLiteral("%1是批发单，不能按小票退货").arg(sale.number));
    sale.moment = h.moment(QStringLiteral("日期时间"));
    sale.operatorName = h.text(QStringLiteral("操作员"));
    sale.guide = h.text(QStringLiteral("导购员"));
    sale.memberCard = h.text(QStringLiteral("会员卡号"));
    sale.total = h.money(QStringLiteral("折后金额"));
    sale.storedValuePaid = h.money(QStringLiteral("账户支付"));
    h.finish();

    // Lines without a 商品编码 take the smallest 商品编码 of their barcode. The left join keeps lines
    // whose article no longer exists.
    Query d(db_);
    d.prepare(QStringLiteral(
        "select s.编号 as 编号,s.品名 as 品名,s.条形码 as 条形码,s.商品类别 as 商品类别,s.尺码 as 尺码,s.颜色 as 颜色,"
        "s.销售价 as 销售价,s.打折 as 打折,s.数量 as 数量,s.金额合计 as 金额合计,s.可退数量 as 可退数量,"
        "s.原销售单号 as 原销售单号,s.成本价 as 成本价,g.id as 商品id,g.货号 as 货号"
        " from (select d.*,coalesce(d.商品编码,(select min(b.商品编码) from 商品条码表 b where b.商品条码=d.条形码)) as 所属商品"
        " from 销售明细表 d where d.销售单号=:销售单号) s left join 商品列表 g on g.id=s.所属商品 order by s.编号"));
    d.bind(QStringLiteral("销售单号"), sale.number).exec();
    bool isReturn = false;
    while (d.next()) {
        // A single line carrying an original sale marks the whole document as a return; this is
        // checked only after all lines are read.
        if (!d.text(QStringLiteral("原销售单号")).isEmpty()) isReturn = true;
        ReturnableLine l;
        l.lineId = d.integer(QStringLiteral("编号"));
        l.name = d.text(QStringLiteral("品名"));
        l.barcode = d.text(QStringLiteral("条形码"));
        l.category = d.text(QStringLiteral("商品类别"));
        l.size = d.text(QStringLiteral("尺码"));
        l.colour = d.text(QStringLiteral("颜色"));
        l.salePrice = d.money(QStringLiteral("销售价"));
        l.discountRate = d.money(QStringLiteral("打折"));
        l.quantity = d.money(QStringLiteral("数量"));
        l.amount = d.money(QStringLiteral("金额合计"));
        l.returnable = d.money(QStringLiteral("可退数量"));
        // Clamps 可退数量 into 0..数量; a line with a quantity of 0 or below cannot be returned.
        if (l.returnable < Money() || l.quantity <= Money()) l.returnable = Money();
        else if (l.returnable > l.quantity) l.returnable = l.quantity;
        l.unitCost = d.value(QStringLiteral("成本价"));
        // A stored cost is read as Money; a null cost stays null.
        if (!l.unitCost.isNull()) l.unitCost = QVariant::fromValue(d.money(QStringLiteral("成本价")));
        l.articleNo = d.text(QStringLiteral("货号"));
        // 0 when the article is unknown or no longer exists: such a line cannot go back into stock.
        l.articleId = d.integer(QStringLiteral("商品id"));
        sale.lines.push_back(l);
    }
    d.finish();
    if (isReturn) throw InputError(QStringLiteral("%1是退货单，不能再退货").arg(sale.number));

    // What earlier returns of this sale paid back (their totals are negative).
    Query r(db_);
    // Earlier returns are found through their lines' 原销售单号. Their sums are negative and are
    // negated below.
    r.prepare(QStringLiteral("select coalesce(sum(账户支付),0) as 储值,coalesce(sum(折后金额),0) as 合计 from 销售总表"
                             " where 销售单号 in (select 销售单号 from 销售明细表 where 原销售单号=:销售单号)"));
    r.bind(QStringLiteral("销售单号"), sale.number).exec();
    if (r.next()) {
        sale.storedValueBack = -r.money(QStringLiteral("储值"));
        sale.refundedBefore = -r.money(QStringLiteral("合计"));
    }
    r.finish();

    // The member whose card the sale carries, when exactly one still has it.
    if (!sale.memberCard.isEmpty()) {
        Query mq(db_);
        mq.prepare(QStringLiteral("select id,客户姓名 from 零售会员 where 手工编码=:手工编码 order by id"));
        mq.bind(QStringLiteral("手工编码"), sale.memberCard).exec();
        int n = 0;
        while (mq.next()) {
            if (n++ == 0) {
                sale.memberId = mq.integer(QStringLiteral("id"));
                sale.memberName = mq.text(QStringLiteral("客户姓名"));
            }
        }
        // No member, or several members sharing the card, leaves memberId at 0, so no stored value
        // or points are touched.
        if (n != 1) {
            sale.memberId = 0;
            sale.memberName.clear();
        }
    }
    return sale;
}

PostedReturn SaleReturn::post(const QString &saleNumber, const std::vector<ReturnPick> &picks, const QString &warehouse,
                              const PostingContext &context)
{
    // Checked before any transaction starts.
    if (warehouse.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
    PostedReturn out;
    ReturnableSale sale;
    RetailHeader header;
    std::vector<RetailLine> stored;
    // Read again under the lock: another workstation may have taken goods of this sale back.
    auto read = [&](Database &db) {
        sale = load(saleNumber);
        out.plan = planReturn(sale, picks);
        out.originalSale = sale.number;
        out.moment = context.moment;
        out.warehouse = warehouse;
        out.guide = sale.guide;

        const Money refund = out.plan.refund;
        header.operatorName = context.operatorName;
        header.moment = context.moment;
        // Cash and stored value are paid out, so both tenders and the total are stored negative.
        header.tenders.cash = -out.plan.cash;
        header.tenders.storedValue = -out.plan.storedValue;
        header.total = -refund;
        header.memberCard = sale.memberCard;
        // The header keeps the exact quotient, while the member's points change by `wholePoints`:
        // a refund of 25 with a divisor of 10 gives −2.
        header.pointsEarned = sale.memberId ? (-refund) / context.pointsDivisor : Money();
        header.guide = sale.guide;
        header.warehouse = warehouse;
        header.branch = WarehouseBranch(db, warehouse);
        out.pointsEarned = header.pointsEarned;

        DocumentToPost doc;
        doc.header = retailHeaderRow(header);
        for (const ReturnPlan::Line &p : out.plan.lines) {
            const ReturnableLine &l = p.line;
            RetailLine line;
            line.name = l.name;
            line.barcode = l.barcode;
            line.articleNo = l.articleNo;
            line.category = l.category;
            line.size = l.size;
            line.colour = l.colour;
            line.salePrice = l.salePrice;
            line.discountRate = l.discountRate;
            // A negative quantity makes `addRetailLine` bring the pieces back into `warehouse`.
            line.quantity = -p.quantity;
            line.amount = -p.refund;
            line.returnable = Money();   // a return is not returned again
            line.articleId = l.articleId;
            line.originalSale = sale.number;
            // The cost of the sold line: a sale and its return cancel in the figures.
            line.unitCost = l.unitCost;
            addRetailLine(doc, header, line);
            stored.push_back(line);

            // The receipt line shows 销售价 as both unit and sale price, with negative quantity and
            // amount.
            CartLine c;
            c.articleId = l.articleId;
            c.name = l.name;
            c.articleNo = l.articleNo;
            c.category = l.category;
            c.barcode = l.barcode;
            c.size = l.size;
            c.colour = l.colour;
            c.unitPrice = l.salePrice;
            c.discountRate = l.discountRate;
            c.salePrice = l.salePrice;
            c.quantity = -p.quantity;
            c.amount = -p.refund;
            out.lines.push_back(c);
        }
        doc.alsoWrite = [&](Database &db, const DocumentNumber &) {
            // Each line's 可退数量 falls only while it still holds the pieces: whatever got
            // in between, more than was sold never comes back.
            Query &take = db.cachedQuery(QStringLiteral(
                "update 销售明细表 set 可退数量=可退数量-:数量 where 编号=:编号 and 可退数量>=:数量"));
            for (const ReturnPlan::Line &l : out.plan.lines) {
                take.bind(QStringLiteral("数量"), m(l.quantity)).bind(QStringLiteral("编号"), l.line.lineId).exec();
                // A line with fewer pieces left throws, so the whole posting rolls back.
                if (take.numRowsAffected() != 1)
                    throw InputError(QStringLiteral("%1的可退数量已不足（可能刚在其他收银台退过），请重新读取销售单").arg(lineLabel(l.line)));
            }
            addRetailFigures(db, header, stored);
            // With no member, the member fields of the result stay empty.
            if (!sale.memberId) return;
            // A negative debit credits the stored-value share back to the member's account.
            const MemberAfter after = settleMemberAccount(db, sale.memberId, -out.plan.storedValue,
                                                          wholePoints(-out.plan.refund, context.pointsDivisor));
            out.memberCard = sale.memberCard;
            out.memberName = after.name;
            out.memberPoints = after.points;
            out.memberBalance = after.balance;
        };
        return doc;
    };
    // The read callback runs inside the posting, and the document number is drawn for the
    // posting's date.
    out.number = postDocument(db_, retailDescription(), read, context.moment.date());
    return out;
}

} // namespace sales
