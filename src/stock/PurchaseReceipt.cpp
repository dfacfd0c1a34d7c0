/*
 * Checks and posts a new purchase receipt. The helpers in receipt turn the window's header and the
 * scratch lines into the rows that postDocument writes. They filter the scratch tables by document
 * number, check the typed amounts, and build the header, article and size rows with their column
 * names. PurchaseReceipt::post runs the checks in order, and each one throws InputError before
 * anything is written. It then hands the document, the supplier and the supplier's payable change
 * to postDocument, with clearing the scratch lines as the after-posting step.
 */
#include "stock/PurchaseReceipt.h"

#include "app/Notices.h"
#include "stock/StockInEntry.h"
#include "documents/StockLedger.h"

namespace receipt {

Amounts checkedAmounts(const ReceiptHeader &h)
{
    // Payable is checked before paid, so when both are bad the error names payable.
    return {requireAmount(h.payable, QStringLiteral("应付货款")), requireAmount(h.paid, QStringLiteral("实付货款"))};
}

void requireWarehouse(const ReceiptHeader &h)
{
    if (h.warehouse.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
}

std::vector<StockInLine> articleLines(Database &temp, const QString &doc)
{
    std::vector<StockInLine> out;
    // Lines are matched on their trimmed number. An empty doc keeps lines whose number is blank or
    // only spaces, which are the lines of a new receipt. Matching lines are moved out of the
    // returned list rather than copied.
    for (StockInLine &l : scratch::stockInLines(temp))
        if (l.documentNumber.trimmed() == doc) out.push_back(std::move(l));
    return out;
}

std::vector<StockInSizeLine> sizeLines(Database &temp, const QString &doc)
{
    std::vector<StockInSizeLine> out;
    for (StockInSizeLine &l : scratch::stockInSizeLines(temp))
        if (l.documentNumber.trimmed() == doc) out.push_back(std::move(l));
    return out;
}

const DocumentDescription &description()
{
    // Built once on the first call and shared by every posting. Its single move raises stock with
    // sign +1 in the warehouse named by the header's 库房名称, and the supplier's 我方应付金额 is the
    // balance that changes.
    static const DocumentDescription d{.kind = DocumentKind::PurchaseReceipt,
                                       .headerTable = QStringLiteral("出库入库总表"),
                                       .numberColumn = QStringLiteral("单据编号"),
                                       .auxiliaryColumn = QStringLiteral("货单辅助编号"),
                                       .lineTable = QStringLiteral("出库入库明细表"),
                                       .sizeTable = QStringLiteral("入库尺码明细表"),
                                       .moves = {{QStringLiteral("库房名称"), 1}},
                                       .partnerTable = QStringLiteral("供货商"),
                                       .partnerKeyColumn = QStringLiteral("供货商名称"),
                                       .partnerBalanceColumn = QStringLiteral("我方应付金额"),
                                       .noticeTable = QStringLiteral("出库入库总表")};
    return d;
}

QVariantMap headerRow(const ReceiptHeader &h, const Amounts &amounts)
{
    // kType goes into 单据类型, the same text as purchasequery::receiptKind, so the query page's kind
    // filter finds the receipt.
    return {{QStringLiteral("填表日期"), h.date},
            {QStringLiteral("库房名称"), h.warehouse},
            {QStringLiteral("应付货款"), QVariant::fromValue(amounts.payable)},
            {QStringLiteral("实付货款"), QVariant::fromValue(amounts.paid)},
            {QStringLiteral("经手员工"), h.employee},
            {QStringLiteral("备注"), h.remark},
            {QStringLiteral("单据类型"), kType},
            {QStringLiteral("供货商"), h.supplier}};
}

std::vector<DocumentLine> documentLines(const ReceiptHeader &h, const std::vector<StockInLine> &lines)
{
    std::vector<DocumentLine> out;
    out.reserve(lines.size());
    // Each line copies the header's date, warehouse, employee and kind onto its own row. This lets
    // the line queries filter by period and kind without joining the header. The quantity is also
    // passed as Money for the posting.
    for (const StockInLine &l : lines)
        out.push_back({l.articleId, l.name, Money::fromInt(l.quantity), {l.name, l.articleNo, std::nullopt},
                       {{QStringLiteral("填表日期"), h.date},
                        {QStringLiteral("库房名称"), h.warehouse},
                        {QStringLiteral("经手员工"), h.employee},
                        {QStringLiteral("单据类型"), kType},
                        {QStringLiteral("商品名称"), l.name},
                        {QStringLiteral("商品编码"), l.articleId},
                        {QStringLiteral("数量"), l.quantity},
                        {QStringLiteral("货号"), l.articleNo},
                        {QStringLiteral("进价"), QVariant::fromValue(l.unitPrice)},
                        {QStringLiteral("金额"), QVariant::fromValue(l.amount)},
                        {QStringLiteral("临时码"), l.entryKey}}});
    return out;
}

std::vector<DocumentSizeLine> documentSizes(const std::vector<StockInSizeLine> &sizes)
{
    std::vector<DocumentSizeLine> out;
    out.reserve(sizes.size());
    for (const StockInSizeLine &s : sizes)
        out.push_back({s.articleId, s.size, s.colour, Money::fromInt(s.quantity), {s.name, s.articleNo, s.barcode},
                       {{QStringLiteral("商品编码"), s.articleId},
                        {QStringLiteral("尺码"), s.size},
                        {QStringLiteral("颜色"), s.colour},
                        {QStringLiteral("数量"), s.quantity},
                        {QStringLiteral("临时码"), s.entryKey},
                        {QStringLiteral("货号"), s.articleNo},
                        {QStringLiteral("商品名称"), s.name},
                        {QStringLiteral("商品条码"), s.barcode}}});
    return out;
}

} // namespace receipt

DocumentNumber PurchaseReceipt::post(const ReceiptHeader &header, const PostingContext &context, bool fromScanPage)
{
    ReceiptHeader h = header;
    // The trimmed name is the one checked and the one stored.
    h.supplier = h.supplier.trimmed();
    if (h.supplier.isEmpty()) throw InputError(QStringLiteral("请选择供货商名称"));
    {
        // The supplier must exist under this exact name. The query sits in its own scope, so it is
        // finished before posting starts.
        Query s(main_);
        s.prepare(QStringLiteral("select id from 供货商 where 供货商名称=:供货商名称"));
        s.bind(QStringLiteral("供货商名称"), h.supplier).exec();
        if (!s.next()) throw InputError(QStringLiteral("供货商不正确"));
    }
    // The rebuild happens before the lines are read, so the read below sees the rebuilt lines.
    if (fromScanPage) StockInEntry(main_, temp_).rebuildArticleLines();
    // QString() selects the lines of a new receipt. Lines of receipts open for editing carry a
    // number and are left out.
    const std::vector<StockInLine> lines = receipt::articleLines(temp_, QString());
    if (lines.empty()) throw InputError(QStringLiteral("请选择批发的商品"));
    const std::vector<StockInSizeLine> sizes = receipt::sizeLines(temp_, QString());
    // The warehouse and amounts are checked after the lines, so an empty receipt reports its
    // missing articles first.
    receipt::requireWarehouse(h);
    const receipt::Amounts amounts = receipt::checkedAmounts(h);

    DocumentToPost doc;
    doc.header = receipt::headerRow(h, amounts);
    // The moment it was stored: a day's documents follow it in a statement of account.
    doc.header.insert(QStringLiteral("录入时间"), context.moment);
    doc.lines = receipt::documentLines(h, lines);
    doc.sizes = receipt::documentSizes(sizes);
    doc.partner = h.supplier;
    // A payable of 500 with 300 paid adds 200 to what is owed the supplier; 600 paid gives −100.
    doc.partnerDelta = amounts.unpaid();
    // postDocument decides when this runs; it clears the scratch lines through a new StockInEntry
    // on the same two databases.
    doc.afterPosting = [this] { StockInEntry(main_, temp_).clear(); };
    // The date of the posting moment, not the header's 填表日期, is passed as the date argument.
    return postDocument(main_, receipt::description(), doc, context.moment.date());
}

