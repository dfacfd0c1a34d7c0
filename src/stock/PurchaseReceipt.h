#pragma once

#include "app/Database.h"
#include "app/Money.h"
#include "documents/DocumentNumbers.h"
#include "documents/DocumentPosting.h"
#include "documents/Posting.h"
#include "stock/ScratchLines.h"

#include <QDate>
#include <QString>
#include <vector>

// The header of a purchase receipt as the window holds it: amounts as typed.
struct ReceiptHeader {
    QDate date;              // 填表日期
    QString warehouse;       // 库房名称
    QString supplier;        // 供货商 (供货商名称)
    QString payable;         // 应付货款 (empty: 0)
    QString paid;            // 实付货款 (empty: 0)
    QString employee;        // 经手员工
    QString remark;          // 备注
};

// Posts a new purchase receipt ("采购入库", number "JH…") from the scratch lines
// of a new receipt (those without 单据编号): checks first (a message and nothing
// written), then one transaction on the main database that takes the postings
// lock, draws the number, writes the header, the article lines (出库入库明细表)
// and size lines (入库尺码明细表), raises the three stock stores and adds the
// unpaid part (应付货款 − 实付货款, which may be negative) to the supplier's
// payable. The scratch lines are cleared only after the commit, so a failure
// loses nothing typed. Lines of a receipt open for editing never take part.
class PurchaseReceipt {
public:
    PurchaseReceipt(Database &main, Database &temp) : main_(main), temp_(temp) {}

    // Throws InputError for what the user must correct ("请选择供货商名称",
    // "供货商不正确", "请选择批发的商品", an amount that is not a number), and
    // DbError (or another std::exception) when the posting failed and was rolled
    // back. fromScanPage: the article lines are first rebuilt from the size lines,
    // so they match what was scanned.
    DocumentNumber post(const ReceiptHeader &header, const PostingContext &context, bool fromScanPage = false);

private:
    Database &main_;
    Database &temp_;
};

// What a receipt and its edit share.
namespace receipt {
inline const QString kType = QStringLiteral("采购入库");

// The typed amounts, checked before anything is written.
struct Amounts {
    Money payable, paid;
    Money unpaid() const { return payable - paid; }
};
Amounts checkedAmounts(const ReceiptHeader &header);
// The warehouse must be named (InputError otherwise).
void requireWarehouse(const ReceiptHeader &header);

// The scratch lines of one document (empty number: a new receipt).
std::vector<StockInLine> articleLines(Database &temp, const QString &documentNumber);
std::vector<StockInSizeLine> sizeLines(Database &temp, const QString &documentNumber);

// How a receipt is stored, and its rows: the header, the article lines (stock raised
// in the header's warehouse) and the size lines.
const DocumentDescription &description();
QVariantMap headerRow(const ReceiptHeader &header, const Amounts &amounts);
std::vector<DocumentLine> documentLines(const ReceiptHeader &header, const std::vector<StockInLine> &lines);
std::vector<DocumentSizeLine> documentSizes(const std::vector<StockInSizeLine> &sizes);
} // namespace receipt
