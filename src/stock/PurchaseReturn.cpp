/*
 * Checks and posts a purchase return. It moves stock out of the header's warehouse with sign −1
 * and changes the supplier's balance by paid minus payable. The supplier, warehouse and amounts
 * are checked first, then every scratch quantity must be whole. Any failed check throws before
 * anything is written. Only after all checks pass are the header, the zero-priced article lines
 * and the size lines built and handed to postDocument, which clears the stock-out scratch lines
 * afterwards.
 */
#include "stock/PurchaseReturn.h"

#include "app/Notices.h"
#include "stock/ScratchLines.h"
#include "stock/StockOutEntry.h"
#include "documents/DocumentPosting.h"

#include <QHash>

DocumentNumber PurchaseReturn::post(const Header &h, const PostingContext &context)
{
    // The trimmed name is used for the lookup, in the header and as the partner.
    const QString supplier = h.supplier.trimmed();
    if (supplier.isEmpty()) throw InputError(QStringLiteral("请选择供货商名称"));
    {
        Query q(db_);
        q.prepare(QStringLiteral("select id from 供货商 where 供货商名称=:供货商名称"));
        q.bind(QStringLiteral("供货商名称"), supplier).exec();
        // The lookup uses the exact name, and its query sits in its own scope, so it is finished
        // before posting starts.
        if (!q.next()) throw InputError(QStringLiteral("供货商不正确"));
    }
    if (h.warehouse.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
    // Payable is checked before paid, so when both are bad the error names payable.
    const Money payable = requireAmount(h.payable, QStringLiteral("应付货款"));
    const Money paid = requireAmount(h.paid, QStringLiteral("实付货款"));

    // The lines, read and checked before anything is written: quantities of
    // purchase documents are whole pieces.
    const std::vector<StockOutLine> lines = scratch::stockOutLines(temp_);
    const std::vector<StockOutSizeLine> sizes = scratch::stockOutSizeLines(temp_);
    // Maps each line's 临时码 to its 货号 for the size rows. When a key repeats, the later line's 货号
    // wins; a size row whose key has no article line gets the empty string that QHash returns by
    // default.
    QHash<QString, QString> articleNoOfKey;
    for (const StockOutLine &l : lines) {
        // Each line's error names its article, so the user can tell which quantity is not whole.
        requireWholeNumber(QVariant::fromValue(l.quantity), QStringLiteral("%1的数量").arg(l.name));
        articleNoOfKey.insert(l.entryKey, l.articleNo);
    }
    // Size quantities are checked the same way, each named by article, size and colour.
    for (const StockOutSizeLine &s : sizes)
        requireWholeNumber(QVariant::fromValue(s.quantity), QStringLiteral("%1（%2，%3）的数量").arg(s.name, s.size, s.colour));

    // Built once and shared by every posting. Unlike a receipt, it names no size table, moves
    // stock with sign −1 and sets articleTotalSign to −1. Its notices cover stock and master data
    // under the 供货商 table.
    static const DocumentDescription description{.kind = DocumentKind::PurchaseReturn,
                                                 .headerTable = QStringLiteral("出库入库总表"),
                                                 .numberColumn = QStringLiteral("单据编号"),
                                                 .auxiliaryColumn = QStringLiteral("货单辅助编号"),
                                                 .lineTable = QStringLiteral("出库入库明细表"),
                                                 .moves = {{QStringLiteral("库房名称"), -1}},
                                                 .articleTotalSign = -1,
                                                 .partnerTable = QStringLiteral("供货商"),
                                                 .partnerKeyColumn = QStringLiteral("供货商名称"),
                                                 .partnerBalanceColumn = QStringLiteral("我方应付金额"),
                                                 .notices = ChangeNotices::Stock | ChangeNotices::MasterData,
                                                 .noticeTable = QStringLiteral("供货商")};
    // This is the same text as purchasequery::returnKind, so the query page's kind filter finds
    // these documents.
    const QString kind = QStringLiteral("采购退货");
    DocumentToPost doc;
    doc.header = {{QStringLiteral("填表日期"), h.date},
                  {QStringLiteral("库房名称"), h.warehouse},
                  {QStringLiteral("应付货款"), QVariant::fromValue(payable)},
                  {QStringLiteral("实付货款"), QVariant::fromValue(paid)},
                  {QStringLiteral("经手员工"), h.employee},
                  {QStringLiteral("备注"), h.remark},
                  {QStringLiteral("单据类型"), kind},
                  {QStringLiteral("供货商"), supplier},
                  {QStringLiteral("录入时间"), context.moment}};
    // The article lines carry no price: a return's value is its header's amounts.
    for (const StockOutLine &l : lines)
        doc.lines.push_back({l.articleId, l.name, l.quantity, {l.name, l.articleNo, std::nullopt},
                             {{QStringLiteral("填表日期"), h.date},
                              {QStringLiteral("库房名称"), h.warehouse},
                              {QStringLiteral("经手员工"), h.employee},
                              {QStringLiteral("单据类型"), kind},
                              {QStringLiteral("商品名称"), l.name},
                              {QStringLiteral("商品编码"), l.articleId},
                              {QStringLiteral("数量"), QVariant::fromValue(l.quantity)},
                              {QStringLiteral("货号"), l.articleNo},
                              {QStringLiteral("进价"), QVariant::fromValue(Money())},
                              {QStringLiteral("金额"), QVariant::fromValue(Money())},
                              {QStringLiteral("临时码"), l.entryKey}}});
    // A size row the warehouse does not hold yet is created with the negative
    // quantity, the line's barcode and its article line's 货号.
    for (const StockOutSizeLine &s : sizes)
        doc.sizes.push_back({s.articleId, s.size, s.colour, s.quantity, {s.name, articleNoOfKey.value(s.entryKey), s.barcode}, {}});
    // The supplier's balance changes by paid − payable. For example, a payable of 500 with 300
    // paid back gives −200.
    doc.partner = supplier;
    // What was paid back lowers the debt by less than the goods returned.
    doc.partnerDelta = paid - payable;
    // postDocument runs this as its after-posting step, clearing the stock-out scratch lines on
    // the temp database.
    doc.afterPosting = [this] { stockout::clearLines(temp_); };
    // The document is posted on db_, the same database in which the supplier was looked up.
    return postDocument(db_, description, doc, context.moment.date());
}
