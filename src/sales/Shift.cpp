/*
 * Opens and closes cashier shifts in 交班记录 and totals what each close hands over. open records a
 * shift with its float unless the operator already has one open; summary reads the open shift and
 * the totals of the operator's sale headers and cash top-ups not yet handed over. close takes that
 * summary, marks the rows it saw with a new close number, totals exactly those marked rows again
 * and stores them on the shift row with expected cash, counted cash and difference. open and close
 * each run in a transaction after lockPostings, so tills asking at once take turns. record reads
 * back a closed shift by id or by number.
 */
#include "sales/Shift.h"

#include "app/IniFile.h"
#include "app/Notices.h"
#include "documents/DocumentNumbers.h"

namespace sales {

namespace {

// Wraps a Money for binding as a parameter.
QVariant m(Money v) { return QVariant::fromValue(v); }

// The headers a close hands over: the operator's retail sales and returns and his
// wholesales (whose 实付 the till took) that no close has taken yet.
const char kPending[] = "h.操作员=:操作员 and h.销售类型 in ('零售','批发') and h.交班完毕='否'";
// The top-ups a close hands over: the cash the operator took for stored value that
// no close has taken yet. A top-up paid by card, and one stored before top-ups
// recorded their operator, never reaches the drawer.
const char kPendingTopUps[] = "r.操作员=:操作员 and r.付款方式='现金' and coalesce(r.交班编号,'')=''";

// Parses through requireAmount, then rejects a value below zero: "-5" for 备用金 throws "备用金不能为负数".
Money amount(const QString &text, const QString &label, bool emptyIsZero)
{
    const Money v = requireAmount(text, label, emptyIsZero);
    if (v < Money()) throw InputError(QStringLiteral("%1不能为负数").arg(label));
    return v;
}

} // namespace

const QString &Shift::floatSettingSection()
{
    static const QString section = QStringLiteral("开班时清点备用金");
    return section;
}

// A stored setting wins; otherwise the answer is whether any shift record exists, and with store
// it is written so later calls read it from the file. An empty setting and an empty 交班记录 give
// false and store "否".
bool Shift::countsFloatAtOpen(const QString &szIniPath, bool store)
{
    const QString key = QStringLiteral("类型");
    IniFile ini(szIniPath);
    const QString stored = ini.read(floatSettingSection(), key, QString());
    if (!stored.isEmpty()) return stored == QStringLiteral("是");
    Query q(db_);
    q.exec(QStringLiteral("select id from 交班记录 limit 1"));
    const bool keepsShifts = q.next();
    q.finish();
    if (store) ini.write(floatSettingSection(), key, keepsShifts ? QStringLiteral("是") : QStringLiteral("否"));
    return keepsShifts;
}

// An operator's open shift is one without 交班时间; if several are open, the one with the highest id
// is returned.
std::optional<OpenShift> Shift::openShift(const QString &operatorName)
{
    Query q(db_);
    q.prepare(QStringLiteral("select id,开班时间,备用金 from 交班记录 where 操作员=:操作员 and 交班时间 is null "
                             "order by id desc limit 1"));
    q.bind(QStringLiteral("操作员"), operatorName).exec();
    if (!q.next()) return std::nullopt;
    return OpenShift{q.integer(QStringLiteral("id")), q.moment(QStringLiteral("开班时间")), q.money(QStringLiteral("备用金"))};
}

// An empty text is a zero float.
Money Shift::openingFloat(const QString &floatText) { return amount(floatText, QStringLiteral("备用金"), true); }

OpenShift Shift::open(const QString &operatorName, const QString &floatText, const QDateTime &moment)
{
    // Parsed before the transaction, so bad input throws before any lock is taken.
    const Money openingFloat = Shift::openingFloat(floatText);
    Transaction tx(db_);
    // Two tills of one operator asking at once open one shift between them.
    db_.lockPostings();
    // An already open shift is returned as it is stored; this call's moment and float are not
    // used.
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

// where and topUpWhere are bound with the same params, so both clauses must use only the
// parameters named there.
ShiftTotals Shift::totalsOf(const QString &where, const QString &topUpWhere, const QVariantMap &params)
{
    // A return is a retail header whose lines record the sale they take back, or
    // whose total is below zero (goods taken back by a negative line).
    const QString isReturn = QStringLiteral(
        "(coalesce(h.折后金额,0)<0 or exists (select 1 from 销售明细表 d where d.销售单号=h.销售单号 "
        "and d.原销售单号 is not null and d.原销售单号<>''))");
    // The tenders are those of retail; a wholesale brings its 实付 alone.
    const QString retail = QStringLiteral("h.销售类型='零售'");
    // A wholesale counts only in nw and wcash; its tenders are left out of the retail sums.
    const QString wholesale = QStringLiteral("h.销售类型='批发'");
    Query q(db_);
    q.prepare(QStringLiteral(
        "select sum(case when %1 then 1 else 0 end) as n, sum(case when %1 and %2 then 1 else 0 end) as nr, "
        "sum(case when %1 and h.现金收入>0 then h.现金收入 else 0 end) as cin, "
        "sum(case when %1 and h.现金收入<0 then -h.现金收入 else 0 end) as cout, "
        "sum(case when %1 then coalesce(h.账户支付,0) else 0 end) as sv, "
        "sum(case when %1 then coalesce(h.信用卡收取,0) else 0 end) as card, "
        "sum(case when %1 then coalesce(h.代金卷,0) else 0 end) as vch, "
        "sum(case when %1 and h.收款方式='签单' then h.折后金额 else 0 end) as acct, "
        "sum(case when %1 then coalesce(h.折后金额,0) else 0 end) as total, "
        "sum(case when %3 then 1 else 0 end) as nw, sum(case when %3 then coalesce(h.现金收入,0) else 0 end) as wcash, "
        "count(*) as headers, min(h.日期时间) as first, max(h.id) as last from 销售总表 h where %4")
                  .arg(retail, isReturn, wholesale, where));
    q.bind(params);
    q.exec();
    ShiftTotals t;
    if (q.next()) {
        const qint64 n = q.integer(QStringLiteral("n"));
        t.returns = q.integer(QStringLiteral("nr"));
        // Returns are counted among the retail headers: 10 retail headers of which 2 are returns
        // give 8 sales and 2 returns.
        t.sales = n - t.returns;
        t.cashIn = q.money(QStringLiteral("cin"));
        t.cashOut = q.money(QStringLiteral("cout"));
        t.storedValue = q.money(QStringLiteral("sv"));
        t.creditCard = q.money(QStringLiteral("card"));
        t.voucher = q.money(QStringLiteral("vch"));
        t.onAccount = q.money(QStringLiteral("acct"));
        t.total = q.money(QStringLiteral("total"));
        t.wholesales = q.integer(QStringLiteral("nw"));
        t.wholesaleCash = q.money(QStringLiteral("wcash"));
        // min over no rows is null, so first is read only when there was a header.
        if (q.integer(QStringLiteral("headers")) > 0) t.first = q.moment(QStringLiteral("first"));
        // The highest header id seen; close marks only rows up to it, so later sales are not
        // taken.
        t.lastHeader = q.integer(QStringLiteral("last"));
    }
    q.finish();

    Query r(db_);
    r.prepare(QStringLiteral("select count(*) as n, sum(coalesce(r.充值金额,0)) as cash, min(r.充值时间) as first, "
                             "max(r.id) as last from 充值记录 r where %1")
                  .arg(topUpWhere));
    r.bind(params);
    r.exec();
    if (r.next()) {
        t.topUps = r.integer(QStringLiteral("n"));
        t.topUpCash = r.money(QStringLiteral("cash"));
        t.lastTopUp = r.integer(QStringLiteral("last"));
        // first becomes the earlier of the first header and the first top-up.
        if (t.topUps > 0) {
            const QDateTime firstTopUp = r.moment(QStringLiteral("first"));
            if (!t.first.isValid() || (firstTopUp.isValid() && firstTopUp < t.first)) t.first = firstTopUp;
        }
    }
    r.finish();
    return t;
}

ShiftSummary Shift::summary(const QString &operatorName)
{
    ShiftSummary s;
    s.operatorName = operatorName;
    s.open = openShift(operatorName);
    s.totals = totalsOf(QString::fromUtf8(kPending), QString::fromUtf8(kPendingTopUps),
                        {{QStringLiteral("操作员"), operatorName}});
    if (s.open) {
        s.openedAt = s.open->openedAt;
        s.openingFloat = s.open->openingFloat;
    } else {
        // Without an open shift the shift is taken to begin at the earliest pending moment,
        // invalid when nothing is pending.
        s.openedAt = s.totals.first;
    }
    return s;
}

ShiftRecord Shift::close(const ShiftSummary &seen, const QString &countedText, const PostingContext &context)
{
    // The counted cash must be given (an empty text is not zero) and is checked before the
    // summary's emptiness.
    const Money counted = amount(countedText, QStringLiteral("实点现金"), false);
    if (seen.empty()) throw InputError(QStringLiteral("没有需要交班的销售记录"));

    Transaction tx(db_);
    db_.lockPostings();
    // The close number is drawn after the lock, inside the same transaction as the rows it marks.
    const DocumentNumber number = NextDocumentNumber(db_, DocumentKind::ShiftClose, context.moment.date());

    qint64 id = 0;
    if (seen.open) {
        // Only the close that finds the shift still open may close it.
        Query q(db_);
        // The guard 交班时间 is null makes the update touch no row when another till has closed this
        // shift since the summary.
        q.prepare(QStringLiteral("update 交班记录 set 交班编号=:交班编号, 交班时间=:交班时间 where id=:id and 交班时间 is null"));
        q.bind(QStringLiteral("交班编号"), number.number)
            .bind(QStringLiteral("交班时间"), context.moment)
            .bind(QStringLiteral("id"), seen.open->id)
            .exec();
        if (q.numRowsAffected() != 1) throw InputError(QStringLiteral("这个班次已在其他收款台交班，请重新打开交班窗口"));
        id = seen.open->id;
    } else {
        // Without an open shift a closed shift row is inserted at once, with a zero float, opened
        // at the earliest pending moment or now.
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

    // The guard 交班完毕='否' (no 交班编号 for a top-up) in the statement itself: a
    // row another close has marked meanwhile is not marked again, and the totals
    // below are those of the rows these statements marked. What was rung up after
    // the summary stays for the next shift.
    int marked = 0;
    // last <= 0 means the summary saw no such row, so nothing is marked; the alias is removed
    // because the update has none, turning "h.操作员=:操作员" into "操作员=:操作员".
    auto markSeen = [&](const QString &set, const char *pending, const QString &alias, qint64 last) {
        if (last <= 0) return;
        Query mark(db_);
        mark.prepare(set + QStringLiteral(" where ") + QString::fromUtf8(pending).remove(alias) + QStringLiteral(" and id<=:last"));
        mark.bind(QStringLiteral("交班编号"), number.number)
            .bind(QStringLiteral("操作员"), seen.operatorName)
            .bind(QStringLiteral("last"), last)
            .exec();
        marked += mark.numRowsAffected();
    };
    markSeen(QStringLiteral("update 销售总表 set 交班完毕='是', 交班编号=:交班编号"), kPending, QStringLiteral("h."),
             seen.totals.lastHeader);
    markSeen(QStringLiteral("update 充值记录 set 交班编号=:交班编号"), kPendingTopUps, QStringLiteral("r."),
             seen.totals.lastTopUp);
    // Throws before the commit; with an open shift a close that marks nothing still goes through,
    // closing an empty shift.
    if (marked == 0 && !seen.open) throw InputError(QStringLiteral("这些销售已在其他收款台交班，没有需要交班的销售记录"));
    // Totals of the rows marked with this number, so the stored figures match what was handed over
    // even when other tills took some of the summary's rows.
    const ShiftTotals t = totalsOf(QStringLiteral("h.交班编号=:交班编号"), QStringLiteral("r.交班编号=:交班编号"),
                                   {{QStringLiteral("交班编号"), number.number}});

    ShiftRecord r;
    r.id = id;
    r.number = number.number;
    r.operatorName = seen.operatorName;
    r.openedAt = seen.openedAt.isValid() ? seen.openedAt : context.moment;
    r.closedAt = context.moment;
    r.openingFloat = seen.openingFloat;
    r.totals = t;
    // A float of 200 and drawer cash of 1350 expect 1550; counting 1540 gives a difference of -10.
    r.expectedCash = r.openingFloat + t.drawerCash();
    r.countedCash = counted;
    r.difference = counted - r.expectedCash;

    Query store(db_);
    store.prepare(QStringLiteral(
        "update 交班记录 set 现金收入=:现金收入, 现金退款=:现金退款, 储值支付=:储值支付, 信用卡收取=:信用卡收取, "
        "代金卷=:代金卷, 签单金额=:签单金额, 销售金额=:销售金额, 销售笔数=:销售笔数, 退货笔数=:退货笔数, "
        "批发笔数=:批发笔数, 批发实付=:批发实付, 充值笔数=:充值笔数, 充值现金=:充值现金, 应有现金=:应有现金, 实点现金=:实点现金, 差额=:差额 where id=:id"));
    store.bind(QStringLiteral("现金收入"), m(t.cashIn))
        .bind(QStringLiteral("现金退款"), m(t.cashOut))
        .bind(QStringLiteral("储值支付"), m(t.storedValue))
        .bind(QStringLiteral("信用卡收取"), m(t.creditCard))
        .bind(QStringLiteral("代金卷"), m(t.voucher))
        .bind(QStringLiteral("签单金额"), m(t.onAccount))
        .bind(QStringLiteral("销售金额"), m(t.total))
        .bind(QStringLiteral("销售笔数"), t.sales)
        .bind(QStringLiteral("退货笔数"), t.returns)
        .bind(QStringLiteral("批发笔数"), t.wholesales)
        .bind(QStringLiteral("批发实付"), m(t.wholesaleCash))
        .bind(QStringLiteral("充值笔数"), t.topUps)
        .bind(QStringLiteral("充值现金"), m(t.topUpCash))
        .bind(QStringLiteral("应有现金"), m(r.expectedCash))
        .bind(QStringLiteral("实点现金"), m(r.countedCash))
        .bind(QStringLiteral("差额"), m(r.difference))
        .bind(QStringLiteral("id"), id)
        .exec();
    // Announced inside the transaction, before the commit.
    announceChange(db_, ChangeNotices::Sales);
    tx.commit();
    return r;
}

// where must use the parameter :k; only closed shifts are found. The totals' first moment and last
// ids are not stored, so they keep their defaults.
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
    t.wholesales = q.integer(QStringLiteral("批发笔数"));
    t.wholesaleCash = q.money(QStringLiteral("批发实付"));
    t.topUps = q.integer(QStringLiteral("充值笔数"));
    t.topUpCash = q.money(QStringLiteral("充值现金"));
    q.finish();
    return r;
}

std::optional<ShiftRecord> Shift::record(qint64 id) { return readRecord(QStringLiteral("id=:k"), id); }

std::optional<ShiftRecord> Shift::record(const QString &number) { return readRecord(QStringLiteral("交班编号=:k"), number); }

} // namespace sales
