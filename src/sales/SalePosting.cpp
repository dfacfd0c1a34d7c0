#include "sales/SalePosting.h"
#include "sales/Shift.h"

#include "app/Notices.h"
#include "masterdata/Lookups.h"
#include "sales/MemberCard.h"
#include "documents/StockLedger.h"
#include "sales/SalesFigures.h"

namespace sales {

namespace {

QVariant m(Money v) { return QVariant::fromValue(v); }

Money jointAmount(const QString &text, const QString &label)
{
    const Money v = requireAmount(text, label);
    if (v < Money()) throw InputError(QStringLiteral("%1不能为负数").arg(label));
    return v;
}

} // namespace

qint64 wholePoints(Money total, Money divisor)
{
    if (divisor.units() == 0) return 0;
    return total.units() / divisor.units();   // C++ division truncates toward zero
}

void insertRetailHeader(Database &db, const RetailHeader &h)
{
    const QVariant nullText(QMetaType::fromType<QString>());
    Query &q = db.cachedQuery(QStringLiteral(
        "insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,账户支付,现金收入,代金卷,信用卡收取,收款方式,折后金额,签单人,交班完毕,会员卡号,获取积分,销售类型,导购员,库房名称,分店) "
        "values (:销售辅助单号,:销售单号,:操作员,:日期时间,:账户支付,:现金收入,:代金卷,:信用卡收取,:收款方式,:折后金额,:签单人,:交班完毕,:会员卡号,:获取积分,:销售类型,:导购员,:库房名称,:分店)"));
    q.bind(QStringLiteral("销售辅助单号"), h.number.auxiliary)
        .bind(QStringLiteral("销售单号"), h.number.number)
        .bind(QStringLiteral("操作员"), h.operatorName)
        .bind(QStringLiteral("日期时间"), h.moment)
        .bind(QStringLiteral("账户支付"), m(h.tenders.storedValue))
        .bind(QStringLiteral("现金收入"), m(h.tenders.cash))
        .bind(QStringLiteral("代金卷"), m(h.tenders.voucher))
        .bind(QStringLiteral("信用卡收取"), m(h.tenders.creditCard))
        .bind(QStringLiteral("收款方式"), h.tenders.method.isNull() ? nullText : h.tenders.method)
        .bind(QStringLiteral("折后金额"), m(h.total))
        .bind(QStringLiteral("签单人"), h.tenders.signer.isNull() ? nullText : h.tenders.signer)
        .bind(QStringLiteral("交班完毕"), QStringLiteral("否"))
        .bind(QStringLiteral("会员卡号"), h.memberCard)
        .bind(QStringLiteral("获取积分"), m(h.pointsEarned))
        .bind(QStringLiteral("销售类型"), QStringLiteral("零售"))
        .bind(QStringLiteral("导购员"), h.guide)
        .bind(QStringLiteral("库房名称"), h.warehouse)
        .bind(QStringLiteral("分店"), h.branch)
        .exec();
}

void insertRetailLine(Database &db, const RetailHeader &h, const RetailLine &l)
{
    Query &q = db.cachedQuery(QStringLiteral(
        "insert into 销售明细表 (品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,日期时间,打折,利润,销售类型,商品类别,尺码,颜色,导购员,会员卡号,商品编码,原销售单号,成本价) "
        "values (:品名,:条形码,:计量单位,:销售价,:销售单号,:数量,:可退数量,:金额合计,:操作员,:日期时间,:打折,:利润,:销售类型,:商品类别,:尺码,:颜色,:导购员,:会员卡号,:商品编码,:原销售单号,:成本价)"));
    q.bind(QStringLiteral("品名"), l.name)
        .bind(QStringLiteral("条形码"), l.barcode)
        .bind(QStringLiteral("计量单位"), QStringLiteral("套"))
        .bind(QStringLiteral("销售价"), m(l.salePrice))
        .bind(QStringLiteral("销售单号"), h.number.number)
        .bind(QStringLiteral("数量"), m(l.quantity))
        .bind(QStringLiteral("可退数量"), m(l.returnable))
        .bind(QStringLiteral("金额合计"), m(l.amount))
        .bind(QStringLiteral("操作员"), h.operatorName)
        .bind(QStringLiteral("日期时间"), h.moment)
        .bind(QStringLiteral("打折"), m(l.discountRate))
        .bind(QStringLiteral("利润"), m(l.quantity * l.salePrice))
        .bind(QStringLiteral("销售类型"), QStringLiteral("零售"))
        .bind(QStringLiteral("商品类别"), l.category)
        .bind(QStringLiteral("尺码"), l.size)
        .bind(QStringLiteral("颜色"), l.colour)
        .bind(QStringLiteral("导购员"), h.guide)
        .bind(QStringLiteral("会员卡号"), h.memberCard)
        .bind(QStringLiteral("商品编码"), l.articleId)   // the summary costs lines by their article
        .bind(QStringLiteral("原销售单号"), l.originalSale.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(l.originalSale))
        .bind(QStringLiteral("成本价"), l.unitCost.isNull() ? QVariant(QMetaType::fromType<QString>()) : l.unitCost)
        .exec();
}

void addRetailFigures(Database &db, const RetailHeader &h, const std::vector<RetailLine> &lines)
{
    std::vector<salesfigures::Line> figures;
    figures.reserve(lines.size());
    for (const RetailLine &l : lines) figures.push_back({l.articleId, l.name, l.quantity, l.amount, l.unitCost});
    salesfigures::add(db, h.moment, h.branch, figures);
}

void moveRetailStock(StockLedger &ledger, qint64 articleId, const QString &warehouse, const QString &size,
                     const QString &colour, Money sold, const QString &name, const QString &articleNo,
                     const QString &barcode)
{
    // A retail document writes the line's name, number and barcode onto the size row it finds.
    const StockDescription desc{name, articleNo, barcode};
    ledger.AdjustSizeStock(articleId, warehouse, size, colour, -sold, desc, desc);
    ledger.AdjustWarehouseStock(articleId, warehouse, -sold, {name, articleNo, std::nullopt});
    if (!ledger.AdjustArticleTotal(articleId, -sold))
        throw DbError(QStringLiteral("商品%1（编码%2）已不存在").arg(name).arg(articleId));
}

MemberAfter settleMemberAccount(Database &db, qint64 memberId, Money debit, qint64 points)
{
    if (debit > Money()) {
        // The balance is checked again in the same statement: another workstation
        // may have spent it since the prompt looked (an empty balance covers nothing).
        Query &q = db.cachedQuery(QStringLiteral(
            "update 零售会员 set 帐户余额=帐户余额-:使用 where id=:id and 帐户余额>=:使用"));
        q.bind(QStringLiteral("使用"), m(debit)).bind(QStringLiteral("id"), memberId).exec();
        if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("该会员卡账户余额不足"));
    } else if (debit < Money()) {
        Query &q = db.cachedQuery(QStringLiteral("update 零售会员 set 帐户余额=coalesce(帐户余额,0)+:退回 where id=:id"));
        q.bind(QStringLiteral("退回"), m(-debit)).bind(QStringLiteral("id"), memberId).exec();
        if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("会员已不存在，储值无法退回"));
    }
    Query &p = db.cachedQuery(QStringLiteral("update 零售会员 set 积分=coalesce(积分,0)+:金额 where id=:id"));
    p.bind(QStringLiteral("金额"), points).bind(QStringLiteral("id"), memberId).exec();
    Query &after = db.cachedQuery(QStringLiteral("select 客户姓名,积分,帐户余额 from 零售会员 where id=:id"));
    after.bind(QStringLiteral("id"), memberId).exec();
    MemberAfter r;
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
    sale.total = s.due.value_or(sum);
    sale.tenders = tendersOf(s, sale.total);
    if (sale.tenders.storedValue > Money() && !member)
        throw InputError(QStringLiteral("该会员卡账户余额为：0，不能使用储值消费"));
    sale.settlement = s;
    sale.moment = context.moment;
    sale.pointsEarned = member ? sale.total / context.pointsDivisor : Money();

    if (s.openingFloat) Shift::openingFloat(*s.openingFloat);   // refused before anything is written

    Transaction tx(db_);
    db_.lockPostings();
    if (s.openingFloat) Shift(db_).open(context.operatorName, *s.openingFloat, context.moment);
    sale.number = NextDocumentNumber(db_, DocumentKind::RetailSale, context.moment.date());

    RetailHeader header;
    header.number = sale.number;
    header.operatorName = context.operatorName;
    header.moment = context.moment;
    header.tenders = sale.tenders;
    header.total = sale.total;
    header.memberCard = member ? member->card : QString();
    header.pointsEarned = sale.pointsEarned;
    header.guide = s.guide;
    header.warehouse = s.warehouse;
    header.branch = WarehouseBranch(db_, s.warehouse);
    insertRetailHeader(db_, header);

    StockLedger ledger(db_);
    std::vector<RetailLine> stored;
    stored.reserve(sale.lines.size());
    for (const CartLine &l : sale.lines) {
        moveRetailStock(ledger, l.articleId, s.warehouse, l.size, l.colour, l.quantity, l.name, l.articleNo, l.barcode);
        RetailLine line;
        line.name = l.name;
        line.barcode = l.barcode;
        line.category = l.category;
        line.size = l.size;
        line.colour = l.colour;
        line.salePrice = l.salePrice;
        line.discountRate = l.discountRate;
        line.quantity = l.quantity;
        line.amount = l.amount;
        line.returnable = l.quantity;
        line.articleId = l.articleId;
        line.unitCost = salesfigures::costNow(db_, l.articleId);
        insertRetailLine(db_, header, line);
        stored.push_back(std::move(line));
    }
    addRetailFigures(db_, header, stored);

    if (member) {
        const MemberAfter after = settleMemberAccount(db_, member->id, sale.tenders.storedValue,
                                                      wholePoints(sale.total, context.pointsDivisor));
        sale.memberCard = member->card;
        sale.memberName = after.name;
        sale.memberPoints = after.points;
        sale.memberBalance = after.balance;
    }
    announceChange(db_, ChangeNotices::Stock | ChangeNotices::Sales);
    tx.commit();
    return sale;
}

} // namespace sales
