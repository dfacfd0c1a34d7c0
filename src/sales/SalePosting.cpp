/*
 * Posts a retail sale. It reads the cart from the scratch table, works out the total, the tenders
 * and the member's points, and turns each cart line into a document line and a size row under one
 * header row for postDocument. The writes that belong to a stored sale go into doc.alsoWrite,
 * which postDocument is given together with the database: opening the shift, adding the sales
 * figures, and settling the member's stored value and points. The checks that can refuse the sale
 * (warehouse, card, empty cart, joint amounts, stored value without a member, opening float) all
 * come before postDocument is called.
 */
#include "sales/SalePosting.h"
#include "sales/Shift.h"

#include "app/Notices.h"
#include "masterdata/Lookups.h"
#include "sales/MemberCard.h"
#include "sales/SalesFigures.h"

namespace sales {

namespace {

// Wraps a Money in a QVariant so it can sit in the row maps the document is written from.
QVariant m(Money v) { return QVariant::fromValue(v); }

// Joint-settlement fields go through requireAmount and must not be negative, so a negative entry
// cannot lower the sum that tendersOf checks against the amount due.
Money jointAmount(const QString &text, const QString &label)
{
    const Money v = requireAmount(text, label);
    if (v < Money()) throw InputError(QStringLiteral("%1不能为负数").arg(label));
    return v;
}

} // namespace

// Both amounts are in the same units, so only their ratio counts: a total of 250 units over a
// divisor of 100 gives 2, and -250 (a return) gives -2. A zero divisor gives 0 points instead of
// dividing by zero.
qint64 wholePoints(Money total, Money divisor)
{
    if (divisor.units() == 0) return 0;
    return total.units() / divisor.units();   // C++ division truncates toward zero
}

const DocumentDescription &retailDescription()
{
    // Built once and shared by every post call; the -1 signs are what postDocument applies to the
    // 库房名称 stock move and to the article totals.
    static const DocumentDescription d{.kind = DocumentKind::RetailSale,
                                       .headerTable = QStringLiteral("销售总表"),
                                       .numberColumn = QStringLiteral("销售单号"),
                                       .auxiliaryColumn = QStringLiteral("销售辅助单号"),
                                       .sizeTable = QStringLiteral("销售明细表"),
                                       .moves = {{QStringLiteral("库房名称"), -1}},
                                       .articleTotalSign = -1,
                                       .notices = ChangeNotices::Stock | ChangeNotices::Sales};
    return d;
}

QVariantMap retailHeaderRow(const RetailHeader &h)
{
    // A null QVariant of type QString, so a missing method or signer is stored as a typed null
    // rather than as empty text.
    const QVariant nullText(QMetaType::fromType<QString>());
    return {{QStringLiteral("操作员"), h.operatorName},
            {QStringLiteral("日期时间"), h.moment},
            {QStringLiteral("账户支付"), m(h.tenders.storedValue)},
            {QStringLiteral("现金收入"), m(h.tenders.cash)},
            {QStringLiteral("代金卷"), m(h.tenders.voucher)},
            {QStringLiteral("信用卡收取"), m(h.tenders.creditCard)},
            {QStringLiteral("收款方式"), h.tenders.method.isNull() ? nullText : h.tenders.method},
            {QStringLiteral("折后金额"), m(h.total)},
            {QStringLiteral("签单人"), h.tenders.signer.isNull() ? nullText : h.tenders.signer},
            {QStringLiteral("交班完毕"), QStringLiteral("否")},
            {QStringLiteral("会员卡号"), h.memberCard},
            {QStringLiteral("获取积分"), m(h.pointsEarned)},
            {QStringLiteral("销售类型"), QStringLiteral("零售")},
            {QStringLiteral("导购员"), h.guide},
            {QStringLiteral("库房名称"), h.warehouse},
            {QStringLiteral("分店"), h.branch}};
}

void addRetailLine(DocumentToPost &doc, const RetailHeader &h, const RetailLine &l)
{
    const QVariant nullText(QMetaType::fromType<QString>());
    // The line's name, number and barcode go onto the size row it finds too.
    const StockDescription described{l.name, l.articleNo, l.barcode};
    // The document line carries only the article, name, quantity and description; every other
    // column goes on the size row below.
    doc.lines.push_back({l.articleId, l.name, l.quantity, {l.name, l.articleNo, std::nullopt}, {}});
    // The size row repeats header fields (operator, time, guide, card) so that each row can be
    // read without the header. The original sale number and the cost are stored as null when they
    // are absent.
    doc.sizes.push_back({l.articleId, l.size, l.colour, l.quantity, described,
                         {{QStringLiteral("品名"), l.name},
                          {QStringLiteral("条形码"), l.barcode},
                          {QStringLiteral("计量单位"), QStringLiteral("套")},
                          {QStringLiteral("销售价"), m(l.salePrice)},
                          {QStringLiteral("数量"), m(l.quantity)},
                          {QStringLiteral("可退数量"), m(l.returnable)},
                          {QStringLiteral("金额合计"), m(l.amount)},
                          {QStringLiteral("操作员"), h.operatorName},
                          {QStringLiteral("日期时间"), h.moment},
                          {QStringLiteral("打折"), m(l.discountRate)},
                          {QStringLiteral("利润"), m(l.quantity * l.salePrice)},
                          {QStringLiteral("销售类型"), QStringLiteral("零售")},
                          {QStringLiteral("商品类别"), l.category},
                          {QStringLiteral("尺码"), l.size},
                          {QStringLiteral("颜色"), l.colour},
                          {QStringLiteral("导购员"), h.guide},
                          {QStringLiteral("会员卡号"), h.memberCard},
                          // the summary costs lines by their article
                          {QStringLiteral("商品编码"), l.articleId},
                          {QStringLiteral("原销售单号"), l.originalSale.isEmpty() ? nullText : QVariant(l.originalSale)},
                          {QStringLiteral("成本价"), l.unitCost.isNull() ? nullText : l.unitCost}},
                         described});
}

void addRetailFigures(Database &db, const RetailHeader &h, const std::vector<RetailLine> &lines)
{
    std::vector<salesfigures::Line> figures;
    figures.reserve(lines.size());
    // Each line gives its article, name, quantity, amount and the cost found when the sale was
    // posted, and they are added under the sale's moment and branch.
    for (const RetailLine &l : lines) figures.push_back({l.articleId, l.name, l.quantity, l.amount, l.unitCost});
    salesfigures::add(db, h.moment, h.branch, figures);
}

MemberAfter settleMemberAccount(Database &db, qint64 memberId, Money debit, qint64 points)
{
    // A positive debit spends stored value, a negative one refunds it, and zero leaves the balance
    // untouched.
    if (debit > Money()) {
        // The balance is checked again in the same statement: another workstation
        // may have spent it since the prompt looked (an empty balance covers nothing).
        Query &q = db.cachedQuery(QStringLiteral(
            "update 零售会员 set 帐户余额=帐户余额-:使用 where id=:id and 帐户余额>=:使用"));
        q.bind(QStringLiteral("使用"), m(debit)).bind(QStringLiteral("id"), memberId).exec();
        // Zero rows affected means either that the balance is short or that the member is gone;
        // both refuse the sale.
        if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("该会员卡账户余额不足"));
    } else if (debit < Money()) {
        Query &q = db.cachedQuery(QStringLiteral("update 零售会员 set 帐户余额=coalesce(帐户余额,0)+:退回 where id=:id"));
        q.bind(QStringLiteral("退回"), m(-debit)).bind(QStringLiteral("id"), memberId).exec();
        if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("会员已不存在，储值无法退回"));
    }
    // Points are added whatever their sign and even when zero; coalesce treats a null point total
    // as 0.
    Query &p = db.cachedQuery(QStringLiteral("update 零售会员 set 积分=coalesce(积分,0)+:金额 where id=:id"));
    p.bind(QStringLiteral("金额"), points).bind(QStringLiteral("id"), memberId).exec();
    Query &after = db.cachedQuery(QStringLiteral("select 客户姓名,积分,帐户余额 from 零售会员 where id=:id"));
    after.bind(QStringLiteral("id"), memberId).exec();
    MemberAfter r;
    // When the member row is not found, the result keeps its default name, points and balance.
    if (after.next()) {
        r.name = after.text(QStringLiteral("客户姓名"));
        r.points = after.money(QStringLiteral("积分"));
        r.balance = after.money(QStringLiteral("帐户余额"));
    }
    after.finish();
    announceChange(db, ChangeNotices::Members, QStringLiteral("零售会员"));
    return r;
}

Tenders tendersOf(const Settlement &s, Money due)
{
    Tenders t;
    // Cash takes the whole amount due as cash. OnAccount records no amount paid, only the method
    // 签单 and the signer. Joint splits the payment over four tenders.
    switch (s.tender) {
    case Tender::Cash:
        t.cash = due;
        break;
    case Tender::OnAccount:
        t.method = QStringLiteral("签单");
        t.signer = s.signer;
        break;
    case Tender::Joint: {
        const Money cash = jointAmount(s.cash, QStringLiteral("现金"));
        t.voucher = jointAmount(s.voucher, QStringLiteral("代金卷"));
        t.storedValue = jointAmount(s.storedValue, QStringLiteral("储值支付"));
        t.creditCard = jointAmount(s.creditCard, QStringLiteral("信用卡"));
        if (due > cash + t.voucher + t.storedValue + t.creditCard)
            throw InputError(QStringLiteral("联合结账总金额小于应付金额"));
        // Example: with 100 due, 50 cash, 20 voucher and 40 credit card, the sum is 110, the
        // change is 10 and the cash kept is 40. With 120 on card and no cash, the change is 20 and
        // the cash is -20.
        t.change = t.creditCard + t.storedValue + t.voucher + cash - due;
        t.cash = cash - t.change;   // the change comes out of the cash (may go below 0)
        break;
    }
    }
    return t;
}

PostedSale SalePosting::post(const Settlement &s, const PostingContext &context)
{
    if (s.warehouse.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
    std::optional<MemberRow> member;
    if (!s.memberCard.trimmed().isEmpty()) {
        // Only the first matching member is used.
        const CardMatch match = matchCard(db_, s.memberCard);
        if (!match.found()) throw InputError(match.message());
        member = match.members.front();
    }
    PostedSale sale;
    sale.lines = scratch::cartLines(temp_);
    if (sale.lines.empty()) throw InputError(QStringLiteral("无购买商品记录！！"));
    Money sum;
    for (const CartLine &l : sale.lines) {
        sum += l.amount;
        sale.quantity += l.quantity;
    }
    // An amount due given in the settlement overrides the cart's sum.
    sale.total = s.due.value_or(sum);
    sale.tenders = tendersOf(s, sale.total);
    if (sale.tenders.storedValue > Money() && !member)
        throw InputError(QStringLiteral("该会员卡账户余额为：0，不能使用储值消费"));
    sale.settlement = s;
    sale.moment = context.moment;
    // The points shown on the header and the receipt use Money division. The member's account is
    // credited with wholePoints, which truncates.
    sale.pointsEarned = member ? sale.total / context.pointsDivisor : Money();

    if (s.openingFloat) Shift::openingFloat(*s.openingFloat);   // refused before anything is written

    RetailHeader header;
    header.operatorName = context.operatorName;
    header.moment = context.moment;
    header.tenders = sale.tenders;
    header.total = sale.total;
    header.memberCard = member ? member->card : QString();
    header.pointsEarned = sale.pointsEarned;
    header.guide = s.guide;
    header.warehouse = s.warehouse;
    // The branch is looked up from the chosen warehouse.
    header.branch = WarehouseBranch(db_, s.warehouse);

    DocumentToPost doc;
    doc.header = retailHeaderRow(header);
    doc.lines.reserve(sale.lines.size());
    doc.sizes.reserve(sale.lines.size());
    std::vector<RetailLine> stored;
    stored.reserve(sale.lines.size());
    for (const CartLine &l : sale.lines) {
        RetailLine line;
        line.name = l.name;
        line.barcode = l.barcode;
        line.articleNo = l.articleNo;
        line.category = l.category;
        line.size = l.size;
        line.colour = l.colour;
        line.salePrice = l.salePrice;
        line.discountRate = l.discountRate;
        line.quantity = l.quantity;
        line.amount = l.amount;
        // A fresh sale can be returned in full, so the returnable quantity starts at the quantity
        // sold.
        line.returnable = l.quantity;
        line.articleId = l.articleId;
        // The cost is taken now and stored with the line, so the figures keep the cost as it was
        // at the time of the sale.
        line.unitCost = salesfigures::costNow(db_, l.articleId);
        addRetailLine(doc, header, line);
        stored.push_back(std::move(line));
    }
    // The callback captures s, context, header, stored and sale by reference, so it may only run
    // while post is still executing.
    doc.alsoWrite = [&](Database &db, const DocumentNumber &) {
        // The shift opens with the sale: a sale that is not stored opens none.
        if (s.openingFloat) Shift(db).open(context.operatorName, *s.openingFloat, context.moment);
        addRetailFigures(db, header, stored);
        if (!member) return;
        const MemberAfter after = settleMemberAccount(db, member->id, sale.tenders.storedValue,
                                                      wholePoints(sale.total, context.pointsDivisor));
        // The member's fields are set on the returned sale only here, after settlement. If the
        // callback does not get this far, they stay empty.
        sale.memberCard = member->card;
        sale.memberName = after.name;
        sale.memberPoints = after.points;
        sale.memberBalance = after.balance;
    };
    // The document is numbered by the sale's date, and that number is returned with the sale.
    sale.number = postDocument(db_, retailDescription(), doc, context.moment.date());
    return sale;
}

} // namespace sales
