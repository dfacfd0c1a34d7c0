#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "documents/Posting.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

// The cashier's shift: it opens with the float put into the drawer when the
// operator rings up the first sale with no open shift, and it is closed by
// handing over every retail sale and return and every wholesale of the operator
// not yet handed over (销售总表.交班完毕 "否"), with the cash top-ups of stored
// value he took (充值记录 without a 交班编号). The close stores the shift in
// 交班记录 with its totals per tender and the cash counted, and marks exactly the
// headers and top-ups it counted with the shift's number, in one transaction; each
// is taken by one close only, however many tills close at once. Payments to and
// from partners (收付款单) never pass through the drawer.
namespace sales {

// What a set of sale headers adds up to, per tender.
struct ShiftTotals {
    qint64 sales = 0;      // headers that are not returns
    qint64 returns = 0;    // headers whose lines take back an earlier sale, or whose total is below 0
    Money cashIn;          // cash taken (现金收入 above 0)
    Money cashOut;         // cash paid back (现金收入 below 0), as a positive amount
    Money storedValue;     // 账户支付
    Money creditCard;      // 信用卡收取
    Money voucher;         // 代金卷
    Money onAccount;       // 折后金额 of the sales signed for (收款方式 "签单")
    Money total;           // 折后金额 of every header
    qint64 wholesales = 0; // wholesale headers (销售类型 批发)
    Money wholesaleCash;   // their 实付 (现金收入)
    qint64 topUps = 0;     // cash top-ups of stored value (充值记录, 付款方式 现金)
    Money topUpCash;       // their 充值金额 (a withdrawal counts below 0)
    QDateTime first;       // the first header's moment (invalid when there is none)
    qint64 lastHeader = 0; // the largest header key counted
    qint64 lastTopUp = 0;  // the largest top-up key counted
    qint64 headers() const { return sales + returns + wholesales; }
    // The cash these add to the drawer.
    Money drawerCash() const { return cashIn - cashOut + wholesaleCash + topUpCash; }
};

// An open shift of an operator (交班时间 not yet set).
struct OpenShift {
    qint64 id = 0;
    QDateTime openedAt;
    Money openingFloat;
};

// What a close would hand over now, shown to the cashier before confirming.
struct ShiftSummary {
    QString operatorName;
    std::optional<OpenShift> open;
    QDateTime openedAt;     // the open shift's, else the first header's, else invalid
    Money openingFloat;     // the open shift's float, else 0
    ShiftTotals totals;
    // The cash that should be in the drawer: float + cash taken − cash paid back
    // + wholesale money + cash top-ups.
    Money expectedCash() const { return openingFloat + totals.drawerCash(); }
    // Nothing to hand over: no open shift, no header and no top-up.
    bool empty() const { return !open && totals.headers() == 0 && totals.topUps == 0; }
};

// A closed shift as it is stored (the source of every reprint).
struct ShiftRecord {
    qint64 id = 0;
    QString number;         // 交班编号, "JB" + yyyymmdd + counter
    QString operatorName;
    QDateTime openedAt, closedAt;
    Money openingFloat, expectedCash, countedCash, difference;
    ShiftTotals totals;
};

class Shift {
public:
    explicit Shift(Database &db) : db_(db) {}

    // Whether a shift opens with the float counted into the drawer (sz.ini, section
    // 开班时清点备用金, key 类型: "是" or "否"); off, the checkout asks nothing and a
    // close counts from a float of 0. A shop that has not stored it yet is on when it
    // already keeps shifts (交班记录 has rows) and off when it is new; with `store`
    // that first answer is written, so it never changes by itself afterwards.
    static const QString &floatSettingSection();   // "开班时清点备用金"
    bool countsFloatAtOpen(const QString &szIniPath, bool store);

    // The operator's open shift, if any.
    std::optional<OpenShift> openShift(const QString &operatorName);
    bool isOpen(const QString &operatorName) { return openShift(operatorName).has_value(); }

    // Opens a shift with the float typed by the cashier ("" is 0). A float that is
    // not a number or below 0 throws InputError. When another till opened one for
    // the operator meanwhile, that shift is kept and returned.
    OpenShift open(const QString &operatorName, const QString &floatText, const QDateTime &moment);
    // The float as open() takes it: "" is 0; not a number or below 0 throws InputError.
    static Money openingFloat(const QString &floatText);

    // The operator's headers and cash top-ups not yet handed over, with the open shift.
    ShiftSummary summary(const QString &operatorName);

    // Closes the shift seen in `seen` with the cash counted ("" is refused). In one
    // transaction: draws the shift's number, closes the open shift (or stores a new
    // one when none was open), marks the operator's headers of the summary still not
    // handed over (none newer than the summary's last) and stores the totals of
    // exactly the headers it marked. Throws InputError for a bad count and when
    // another till has already closed the shift or taken every header; DbError on
    // a database failure. Nothing is written unless it returns.
    ShiftRecord close(const ShiftSummary &seen, const QString &countedText, const PostingContext &context);

    // A stored shift by its key or number; nothing when there is none (or it is still open).
    std::optional<ShiftRecord> record(qint64 id);
    std::optional<ShiftRecord> record(const QString &number);

private:
    ShiftTotals totalsOf(const QString &where, const QString &topUpWhere, const QVariantMap &params);
    std::optional<ShiftRecord> readRecord(const QString &where, const QVariant &key);
    Database &db_;
};

} // namespace sales
