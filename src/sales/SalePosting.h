#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "documents/DocumentNumbers.h"
#include "documents/DocumentPosting.h"
#include "documents/Posting.h"
#include "stock/ScratchLines.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Posting a retail sale: the cart of 销售临时表 becomes one 销售总表 header and one
// 销售明细表 row per line, stock leaves the warehouse line by line through the
// ledger, and the member's stored value and points change, all in one transaction
// on the main database with the "LS" number drawn inside it. A failure anywhere
// leaves nothing behind. The cart is not touched: the checkout clears it after the
// commit.
namespace sales {

// How the customer pays: the payment prompt's page when it was confirmed.
enum class Tender { Cash, OnAccount, Joint };

struct Settlement {
    Tender tender = Tender::Cash;
    // Cash page: what was handed over (only shown back as change; not stored).
    QString tendered;
    // On-account page: who signs for the bill (may be empty).
    QString signer;
    // Joint page, as typed ("" is 0).
    QString cash, voucher, storedValue, creditCard;
    QString memberCard;   // empty: no member
    QString guide;        // 导购员
    QString warehouse;    // the warehouse the goods leave from
    // The bill's total when the checkout settles at another total than the sum of
    // the lines (the spend-threshold promotion); otherwise the lines' sum.
    std::optional<Money> due;
    // The float of a shift the cashier was asked to open for this sale: the shift
    // opens in the sale's own transaction, so a sale that is not stored opens none.
    std::optional<QString> openingFloat;
};

// The tenders as they are stored, derived from a settlement and the due amount.
struct Tenders {
    Money cash, voucher, creditCard, storedValue;   // 现金收入, 代金卷, 信用卡收取, 账户支付
    Money change;                                   // joint: 信用卡 + 储值 + 代金卷 + 现金 − due
    QVariant method, signer;                        // 收款方式, 签单人 (null unless on account)
};
// Throws InputError for an amount that is not a number and, on the joint page, for
// tenders below the due amount ("联合结账总金额小于应付金额").
Tenders tendersOf(const Settlement &s, Money due);

// What a posted sale was: enough for its receipt, copied before the cart is cleared.
struct PostedSale {
    DocumentNumber number;
    QDateTime moment;
    Money total, quantity, pointsEarned;
    Tenders tenders;
    Settlement settlement;
    QString memberCard, memberName;      // the member's card as stored
    Money memberPoints, memberBalance;   // after the sale
    QString tenderedText, changeText;    // the cash page's texts, for the receipt
    std::vector<CartLine> lines;
};

class SalePosting {
public:
    SalePosting(Database &main, Database &temp) : db_(main), temp_(temp) {}

    // Checks first (InputError, nothing written): "请选择库房名称", "无购买商品记录！！",
    // the member card ("没有找到相似的会员卡号", "没有相似的会员卡号数为：N个"), amounts
    // that are not numbers, joint tenders below the due amount. Then posts; a stored
    // value that no longer covers the debit when the transaction reaches it throws
    // DbError "该会员卡账户余额不足", any database failure throws DbError; in both
    // cases everything was rolled back.
    PostedSale post(const Settlement &s, const PostingContext &context);

private:
    Database &db_;
    Database &temp_;
};

// The points a sale earns: the whole part of total ÷ divisor, toward zero.
qint64 wholePoints(Money total, Money divisor);

// The pieces every retail document is posted from (the sale above and the return
// against a receipt).

// How a retail document is stored: a 销售总表 header ("LS" number), one 销售明细表
// row per line; a line's pieces leave the header's 库房名称 (a negative line brings
// them back) in its size row, its warehouse row and the article's total.
const DocumentDescription &retailDescription();

// One 销售总表 row of a retail document (the posting adds its number).
struct RetailHeader {
    QString operatorName;
    QDateTime moment;
    Tenders tenders;
    Money total;           // 折后金额 (negative for a return)
    QString memberCard;    // as stored on the member, "" for none
    Money pointsEarned;    // 获取积分
    QString guide;         // 导购员
    QString warehouse;     // 库房名称 the goods left from (or came back to)
    QString branch;        // 分店: the warehouse's 所属分店
};
QVariantMap retailHeaderRow(const RetailHeader &h);

// One 销售明细表 row of that document (the header gives moment, operator, guide and
// member card).
struct RetailLine {
    QString name, barcode, category, size, colour;
    QString articleNo;                                 // 货号, written onto the stock rows
    Money salePrice, discountRate, quantity, amount;   // 销售价, 打折, 数量, 金额合计
    Money returnable;                                  // 可退数量
    qint64 articleId = 0;
    QString originalSale;   // 原销售单号: the sale a return line takes back; "" on a sale
    QVariant unitCost;      // 成本价: the article's cost when sold (null: none)
};
// Adds the line to the document: its stock movement (`quantity` pieces leave) and
// its 销售明细表 row.
void addRetailLine(DocumentToPost &doc, const RetailHeader &h, const RetailLine &l);
// The kept sales figures of a document's lines (see SalesFigures.h).
void addRetailFigures(Database &db, const RetailHeader &h, const std::vector<RetailLine> &lines);

// The member's account after a retail document: the stored value goes down by
// `debit` (negative: credited back), guarded so it never goes below what it holds;
// the points change by `points`. Returns the member as stored afterwards.
struct MemberAfter {
    QString name;
    Money points, balance;
};
MemberAfter settleMemberAccount(Database &db, qint64 memberId, Money debit, qint64 points);

} // namespace sales
