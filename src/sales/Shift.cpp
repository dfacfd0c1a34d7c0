#include "sales/Shift.h"

#include "app/Notices.h"
#include "documents/DocumentNumbers.h"

namespace sales {

namespace {

QVariant m(Money v) { return QVariant::fromValue(v); }

// The headers a close hands over: the operator's retail sales and returns that no
// close has taken yet. Wholesale is settled with the customer, not in the drawer.
const char kPending[] = "h.操作员=:操作员 and h.销售类型='零售' and h.交班完毕='否'";

Money amount(const QString &text, const QString &label, bool emptyIsZero)
{
    const Money v = requireAmount(text, label, emptyIsZero);
    if (v < Money()) throw InputError(QStringLiteral("%1不能为负数").arg(label));
    return v;
}

} // namespace

std::optional<OpenShift> Shift::openShift(const QString &operatorName)
{
    Query q(db_);
    q.prepare(QStringLiteral("select id,开班时间,备用金 from 交班记录 where 操作员=:操作员 and 交班时间 is null "
                             "order by id desc limit 1"));
    q.bind(QStringLiteral("操作员"), operatorName).exec();
    if (!q.next()) return std::nullopt;
    return OpenShift{q.integer(QStringLiteral("id")), q.moment(QStringLiteral("开班时间")), q.money(QStringLiteral("备用金"))};
}

Money Shift::openingFloat(const QString &floatText) { return amount(floatText, QStringLiteral("备用金"), true); }

OpenShift Shift::open(const QString &operatorName, const QString &floatText, const QDateTime &moment)
{
    const Money openingFloat = Shift::openingFloat(floatText);
    Transaction tx(db_);
    // Two tills of one operator asking at once open one shift between them.
    db_.lockPostings();
    if (std::optional<OpenShift> already = openShift(operatorName)) {
        tx.commit();
        return *already;
    }
    Query q(db_);
    q.prepare(QStringLiteral("insert into 交班记录 (操作员,开班时间,备用金) values (:操作员,:开班时间,:备用金) returning id"));
    OpenShift s{0, moment, openingFloat};
    q.bind(QStringLiteral("操作员"), operatorName)
        .bind(QStringLiteral("开班时间"), moment)
        .bind(QStringLiteral("备用金"), m(openingFloat));
    s.id = q.execReturningKey();
    tx.commit();
    return s;
}

ShiftTotals Shift::totalsOf(const QString &where, const QVariantMap &params)
{
    // A return is a header whose lines record the sale they take back, or whose
    // total is below zero (goods taken back by a negative line).
    const QString isReturn = QStringLiteral(
        "(coalesce(h.折后金额,0)<0 or exists (select 1 from 销售明细表 d where d.销售单号=h.销售单号 "
        "and d.原销售单号 is not null and d.原销售单号<>''))");
    Query q(db_);
    q.prepare(QStringLiteral(
        "select count(*) as n, sum(case when %1 then 1 else 0 end) as nr, "
        "sum(case when h.现金收入>0 then h.现金收入 else 0 end) as cin, "
        "sum(case when h.现金收入<0 then -h.现金收入 else 0 end) as cout, "
        "sum(coalesce(h.账户支付,0)) as sv, sum(coalesce(h.信用卡收取,0)) as card, sum(coalesce(h.代金卷,0)) as vch, "
        "sum(case when h.收款方式='签单' then h.折后金额 else 0 end) as acct, sum(coalesce(h.折后金额,0)) as total, "
        "min(h.日期时间) as first, max(h.id) as last from 销售总表 h where %2")
                  .arg(isReturn, where));
    q.bind(params);
    q.exec();
    ShiftTotals t;
    if (q.next()) {
        const qint64 n = q.integer(QStringLiteral("n"));
        t.returns = q.integer(QStringLiteral("nr"));
        t.sales = n - t.returns;
        t.cashIn = q.money(QStringLiteral("cin"));
        t.cashOut = q.money(QStringLiteral("cout"));
        t.storedValue = q.money(QStringLiteral("sv"));
        t.creditCard = q.money(QStringLiteral("card"));
        t.voucher = q.money(QStringLiteral("vch"));
        t.onAccount = q.money(QStringLiteral("acct"));
        t.total = q.money(QStringLiteral("total"));
        if (n > 0) t.first = q.moment(QStringLiteral("first"));
        t.lastHeader = q.integer(QStringLiteral("last"));
    }
    q.finish();
    return t;
}

ShiftSummary Shift::summary(const QString &operatorName)
{
    ShiftSummary s;
    s.operatorName = operatorName;
    s.open = openShift(operatorName);
    s.totals = totalsOf(QString::fromUtf8(kPending), {{QStringLiteral("操作员"), operatorName}});
    if (s.open) {
        s.openedAt = s.open->openedAt;
        s.openingFloat = s.open->openingFloat;
    } else {
        s.openedAt = s.totals.first;
    }
    return s;
}

ShiftRecord Shift::close(const ShiftSummary &seen, const QString &countedText, const PostingContext &context)
{
    const Money counted = amount(countedText, QStringLiteral("实点现金"), false);
    if (seen.empty()) throw InputError(QStringLiteral("没有需要交班的销售记录"));

    Transaction tx(db_);
    db_.lockPostings();
    const DocumentNumber number = NextDocumentNumber(db_, DocumentKind::ShiftClose, context.moment.date());

    qint64 id = 0;
    if (seen.open) {
        // Only the close that finds the shift still open may close it.
        Query q(db_);
        q.prepare(QStringLiteral("update 交班记录 set 交班编号=:交班编号, 交班时间=:交班时间 where id=:id and 交班时间 is null"));
        q.bind(QStringLiteral("交班编号"), number.number)
            .bind(QStringLiteral("交班时间"), context.moment)
            .bind(QStringLiteral("id"), seen.open->id)
            .exec();
        if (q.numRowsAffected() != 1) throw InputError(QStringLiteral("这个班次已在其他收款台交班，请重新打开交班窗口"));
        id = seen.open->id;
    } else {
        Query q(db_);
        q.prepare(QStringLiteral("insert into 交班记录 (交班编号,操作员,开班时间,交班时间,备用金) "
                                 "values (:交班编号,:操作员,:开班时间,:交班时间,:备用金) returning id"));
        q.bind(QStringLiteral("交班编号"), number.number)
            .bind(QStringLiteral("操作员"), seen.operatorName)
            .bind(QStringLiteral("开班时间"), seen.openedAt.isValid() ? QVariant(seen.openedAt) : QVariant(context.moment))
            .bind(QStringLiteral("交班时间"), context.moment)
            .bind(QStringLiteral("备用金"), m(Money()));
        id = q.execReturningKey();
    }

    // The guard 交班完毕='否' in the statement itself: a header another close has
    // marked meanwhile is not marked again, and the totals below are those of the
    // headers this statement marked. Sales rung up after the summary stay for the next shift.
    if (seen.totals.lastHeader > 0) {
        Query mark(db_);
        mark.prepare(QStringLiteral("update 销售总表 set 交班完毕='是', 交班编号=:交班编号 where ")
                     + QString::fromUtf8(kPending).remove(QStringLiteral("h.")) + QStringLiteral(" and id<=:last"));
        mark.bind(QStringLiteral("交班编号"), number.number)
            .bind(QStringLiteral("操作员"), seen.operatorName)
            .bind(QStringLiteral("last"), seen.totals.lastHeader)
            .exec();
        if (mark.numRowsAffected() == 0 && !seen.open)
            throw InputError(QStringLiteral("这些销售已在其他收款台交班，没有需要交班的销售记录"));
    }
    const ShiftTotals t = totalsOf(QStringLiteral("h.交班编号=:交班编号"), {{QStringLiteral("交班编号"), number.number}});

    ShiftRecord r;
    r.id = id;
    r.number = number.number;
    r.operatorName = seen.operatorName;
    r.openedAt = seen.openedAt.isValid() ? seen.openedAt : context.moment;
    r.closedAt = context.moment;
    r.openingFloat = seen.openingFloat;
    r.totals = t;
    r.expectedCash = r.openingFloat + t.cashIn - t.cashOut;
    r.countedCash = counted;
    r.difference = counted - r.expectedCash;

    Query store(db_);
    store.prepare(QStringLiteral(
        "update 交班记录 set 现金收入=:现金收入, 现金退款=:现金退款, 储值支付=:储值支付, 信用卡收取=:信用卡收取, "
        "代金卷=:代金卷, 签单金额=:签单金额, 销售金额=:销售金额, 销售笔数=:销售笔数, 退货笔数=:退货笔数, "
        "应有现金=:应有现金, 实点现金=:实点现金, 差额=:差额 where id=:id"));
    store.bind(QStringLiteral("现金收入"), m(t.cashIn))
        .bind(QStringLiteral("现金退款"), m(t.cashOut))
        .bind(QStringLiteral("储值支付"), m(t.storedValue))
        .bind(QStringLiteral("信用卡收取"), m(t.creditCard))
        .bind(QStringLiteral("代金卷"), m(t.voucher))
        .bind(QStringLiteral("签单金额"), m(t.onAccount))
        .bind(QStringLiteral("销售金额"), m(t.total))
        .bind(QStringLiteral("销售笔数"), t.sales)
        .bind(QStringLiteral("退货笔数"), t.returns)
        .bind(QStringLiteral("应有现金"), m(r.expectedCash))
        .bind(QStringLiteral("实点现金"), m(r.countedCash))
        .bind(QStringLiteral("差额"), m(r.difference))
        .bind(QStringLiteral("id"), id)
        .exec();
    announceChange(db_, ChangeNotices::Sales);
    tx.commit();
    return r;
}

std::optional<ShiftRecord> Shift::readRecord(const QString &where, const QVariant &key)
{
    Query q(db_);
    q.prepare(QStringLiteral("select * from 交班记录 where ") + where + QStringLiteral(" and 交班时间 is not null"));
    q.bind(QStringLiteral("k"), key).exec();
    if (!q.next()) return std::nullopt;
    ShiftRecord r;
    r.id = q.integer(QStringLiteral("id"));
    r.number = q.text(QStringLiteral("交班编号"));
    r.operatorName = q.text(QStringLiteral("操作员"));
    r.openedAt = q.moment(QStringLiteral("开班时间"));
    r.closedAt = q.moment(QStringLiteral("交班时间"));
    r.openingFloat = q.money(QStringLiteral("备用金"));
    r.expectedCash = q.money(QStringLiteral("应有现金"));
    r.countedCash = q.money(QStringLiteral("实点现金"));
    r.difference = q.money(QStringLiteral("差额"));
    ShiftTotals &t = r.totals;
    t.cashIn = q.money(QStringLiteral("现金收入"));
    t.cashOut = q.money(QStringLiteral("现金退款"));
    t.storedValue = q.money(QStringLiteral("储值支付"));
    t.creditCard = q.money(QStringLiteral("信用卡收取"));
    t.voucher = q.money(QStringLiteral("代金卷"));
    t.onAccount = q.money(QStringLiteral("签单金额"));
    t.total = q.money(QStringLiteral("销售金额"));
    t.sales = q.integer(QStringLiteral("销售笔数"));
    t.returns = q.integer(QStringLiteral("退货笔数"));
    q.finish();
    return r;
}

std::optional<ShiftRecord> Shift::record(qint64 id) { return readRecord(QStringLiteral("id=:k"), id); }

std::optional<ShiftRecord> Shift::record(const QString &number) { return readRecord(QStringLiteral("交班编号=:k"), number); }

} // namespace sales
