#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "sales/SalePosting.h"
#include "documents/DocumentNumbers.h"
#include "documents/Posting.h"
#include "stock/ScratchLines.h"

#include <QDateTime>
#include <QVariant>
#include <QString>
#include <vector>

// Goods taken back against a receipt: the retail sale is found by its number, the
// cashier chooses lines and quantities (never more than a line's 可退数量), and the
// return is posted as a retail document of its own ("LS" number) with negative
// lines that record the sale they take back (原销售单号). The goods go back into
// the checkout's warehouse, the member's points fall as a negative sale lowers them,
// the stored value the sale was paid with comes back in proportion, the rest is
// paid back in cash; 可退数量 of the sale's lines falls in the same transaction.
namespace sales {

// A line of the sale as the return sees it.
struct ReturnableLine {
    qint64 lineId = 0;       // 销售明细表.编号
    qint64 articleId = 0;    // the line's article (through its barcode for old lines); 0 unknown
    QString name, barcode, articleNo, category, size, colour;
    Money salePrice, discountRate, quantity, amount;   // 销售价, 打折, 数量, 金额合计
    Money returnable;                                  // 可退数量, never below 0 here
    QVariant unitCost;                                 // 成本价 stored when sold (null: none)
    // What has been taken back already (0 for a line that was itself goods taken back).
    Money returned() const { return quantity > Money() ? quantity - returnable : Money(); }
};

struct ReturnableSale {
    QString number;            // 销售单号
    QDateTime moment;          // 日期时间
    QString operatorName, guide, memberCard;
    Money total;               // 折后金额
    Money storedValuePaid;     // 账户支付
    Money storedValueBack;     // stored value credited back by earlier returns
    Money refundedBefore;      // paid back by earlier returns
    qint64 memberId = 0;       // the member of 会员卡号 (0: none, or no longer there)
    QString memberName;
    std::vector<ReturnableLine> lines;

    Money returnableQuantity() const;   // what may still come back, all lines
};

// What the cashier chose: a line and the quantity typed for it ("" or "0": not returned).
struct ReturnPick {
    qint64 lineId = 0;
    QString quantity;
};

// A return worked out from a sale and the picks, before anything is written.
struct ReturnPlan {
    struct Line {
        ReturnableLine line;
        Money quantity;   // taken back (positive)
        Money refund;     // its part of the refund
    };
    std::vector<Line> lines;
    Money quantity;       // pieces taken back
    Money refund;         // paid back in all
    Money storedValue;    // of it, credited to the member's stored value
    Money cash;           // of it, paid back in cash
};

// The refund of `quantity` pieces of a line, such that the pieces of a line taken
// back over several returns add up to its 金额合计 exactly: the last pieces get
// what is left of the line's amount.
Money lineRefund(const ReturnableLine &line, Money alreadyReturned, Money quantity);

// The stored value credited back, in proportion to the sale's total: after this
// return the credits add up to V × (amount of the sale's lines taken back) / 折后金额
// rounded to the cent (halves away from zero), and to V exactly once every line has
// come back; never more than V nor more than this return's refund.
Money storedValueShare(Money paid, Money saleTotal, Money returnedAmountAfter, bool everythingBack,
                       Money creditedBefore, Money refund);

// Works out a return. Throws InputError for a quantity that is not a number, below
// 0 or above what the line may still return, for a line not of this sale, and when
// nothing is chosen.
ReturnPlan planReturn(const ReturnableSale &sale, const std::vector<ReturnPick> &picks);

// A posted return: what its receipt shows.
struct PostedReturn {
    DocumentNumber number;
    QString originalSale;
    QDateTime moment;
    QString warehouse, guide;
    ReturnPlan plan;
    Money pointsEarned;                  // 获取积分 (negative)
    QString memberCard, memberName;      // "" when the sale had no member (or it is gone)
    Money memberPoints, memberBalance;   // after the return
    std::vector<CartLine> lines;         // the return's lines, negative, as the receipt lists them
};

class SaleReturn {
public:
    explicit SaleReturn(Database &main) : db_(main) {}

    // Loads a retail sale by its number ("LS…"; the digits alone are read as the
    // auxiliary number). Throws InputError: "请输入销售单号", "没有找到销售单：…",
    // a wholesale ("…是批发单，不能按小票退货"), a return ("…是退货单，不能再退货").
    ReturnableSale load(const QString &number);

    // Posts the return in one transaction: the sale is read again under the postings
    // lock, so the quantities checked are the ones stored now. Throws InputError
    // (nothing written) for bad picks, an empty warehouse ("请选择库房名称"), or a line
    // taken back meanwhile by another workstation; DbError for a database failure
    // (everything rolled back).
    PostedReturn post(const QString &saleNumber, const std::vector<ReturnPick> &picks, const QString &warehouse,
                      const PostingContext &context);

private:
    Database &db_;
};

} // namespace sales
