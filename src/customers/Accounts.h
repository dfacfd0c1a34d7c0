#pragma once

#include "app/Database.h"
#include "app/ListStatement.h"
#include "app/Money.h"
#include "documents/DocumentNumbers.h"
#include "documents/Posting.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

// What the shop owes its suppliers (供货商.我方应付金额) and what its wholesale
// customers owe it (批发客户资料.我方应收金额): money paid or received against
// those balances, and the statement of account that explains a balance document by
// document.
//
// A balance is moved by these documents, each by one stored amount:
//   supplier: purchase receipt   + (应付货款 − 实付货款) of its header as stored now
//                                  (an edit of the receipt takes the old unpaid part
//                                  back and books the new one, so the header always
//                                  holds the receipt's whole effect);
//             purchase return    − (应付货款 − 实付货款);
//             payment (付款单)    − 金额.
//   customer: wholesale          + (折后金额 − 现金收入) of the sale header (销售类型
//                                  "批发", the customer in 销售总表.客户名称);
//             receipt (收款单)    − 金额.
// The part of a balance that no stored document explains is the partner's opening
// balance (供货商.期初应付, 批发客户资料.期初应收).
namespace accounts {

enum class Side { Supplier, Customer };

// The names one side's tables, columns, documents and messages use.
struct SideInfo {
    QString table;            // 供货商 / 批发客户资料
    QString nameColumn;       // 供货商名称 / 客户名称
    QString balanceColumn;    // 我方应付金额 / 我方应收金额
    QString openingColumn;    // 期初应付 / 期初应收
    QString documentType;     // 付款单 / 收款单
    DocumentKind kind;        // Payment ("FK") / Collection ("SK")
    QString partnerWord;      // 供货商 / 客户
    QString balanceWord;      // 应付 / 应收
    QString amountLabel;      // 付款金额 / 收款金额
};
const SideInfo &info(Side side);

// A payment to a supplier or a receipt from a customer, as the window holds it.
struct MoneyDocument {
    QDate date;          // 日期 (the day the money moved)
    QString partner;     // 往来单位: the supplier's or customer's name
    QString amount;      // 金额, as typed
    QString method;      // 付款方式 (现金, 银行转账, ...)
    QString employee;    // 经手员工
    QString remark;      // 备注
};

struct Posted {
    DocumentNumber number;
    Money balance;       // the partner's balance after the document
};

// Posts a payment (Supplier, number "FK…") or a receipt of money (Customer, "SK…").
// Checks first, nothing written (InputError): the partner chosen ("请选择供货商名称"
// / "请选择客户名称") and stored ("供货商不正确" / "客户名称不正确"), the amount
// a number ("请输入付款金额", "付款金额必须是数字！") and above zero
// ("付款金额必须大于0"), a valid date. Then one transaction: the number drawn,
// the document stored in 收付款单 and the partner's balance lowered by the amount.
// The balance may go below zero: the shop has paid in advance (or the customer has).
Posted post(Database &db, Side side, const MoneyDocument &document, const PostingContext &context);

// A partner just created: the balance typed for it is its opening balance.
void keepOpeningBalance(Database &db, Side side, const QVariant &key);

// For partners without an opening balance (made before it was kept, or written
// straight into the tables): the part of the stored balance that the stored
// documents do not explain becomes the opening balance.
void storeUnexplainedOpeningBalances(Database &db);

// The side's documents of the days from..to (both included), the latest first,
// their amounts summed.
ListStatement documents(Side side, const QDate &from, const QDate &to);

// Every partner's name of the side, in the order they were added.
QStringList partners(Database &db, Side side);
// The partner's stored balance; nullopt when no partner has the name.
std::optional<Money> balance(Database &db, Side side, const QString &partner);

// One line of a statement of account.
struct Entry {
    QDate date;
    QString number;      // 单据编号 / 销售单号
    QString type;        // 期初余额, 采购入库, 采购退货, 批发, 付款单, 收款单
    Money amount;        // the document's amount: 应付货款 / 折后金额 / 金额
    Money settled;       // what was paid with it: 实付货款 / 现金收入 (0 for money documents)
    Money effect;        // how it moved the balance
    Money balance;       // the balance after it
    QString remark;
};

struct Statement {
    Side side = Side::Supplier;
    QString partner;
    QDate from, to;
    Money opening;             // the partner's stored opening balance (期初)
    Money broughtForward;      // the balance when `from` begins: opening + every earlier document
    std::vector<Entry> entries;   // the first line is the balance brought forward, then the documents from `from` to `to`
    Money closing;             // the balance at the end of `to`
    Money documentsBalance;    // opening + the effect of every stored document, whatever its date
    Money stored;              // the balance stored on the partner
    qint64 laterDocuments = 0; // documents dated after `to` (in documentsBalance, not listed)
    Money difference() const { return stored - documentsBalance; }
    bool agrees() const { return difference() == Money(); }
    // What the comparison of the documents with the stored balance says, in words.
    QString verdict() const;
};

// The statement of account of one partner between two days (inclusive), in date
// order (documents of one day by their number). Throws InputError when the partner
// is not chosen or not stored, or when from is after to.
Statement statement(Database &db, Side side, const QString &partner, const QDate &from, const QDate &to);

// The statement as rows: the column titles, then one row per line, then the end
// (期末余额, 账上余额 and the difference). Values are typed (QDate, Money, QString)
// for the spreadsheet.
QStringList statementTitles(Side side);
std::vector<QVariantList> statementRows(const Statement &s);
// Writes the statement to an .xlsx file. Throws SpreadsheetError.
void exportStatement(const Statement &s, const QString &path);

} // namespace accounts
