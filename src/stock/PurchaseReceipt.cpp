#include "stock/PurchaseReceipt.h"

#include "app/Notices.h"
#include "stock/StockInEntry.h"
#include "stock/StockLedger.h"

#include <stdexcept>

namespace receipt {

Amounts checkedAmounts(const ReceiptHeader &h)
{
    return {requireAmount(h.payable, QStringLiteral("应付货款")), requireAmount(h.paid, QStringLiteral("实付货款"))};
}

void requireWarehouse(const ReceiptHeader &h)
{
    if (h.warehouse.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
}

std::vector<StockInLine> articleLines(Database &temp, const QString &doc)
{
    std::vector<StockInLine> out;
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

void postLines(Database &main, const QString &number, const ReceiptHeader &h, const std::vector<StockInLine> &lines,
               const std::vector<StockInSizeLine> &sizes)
{
    StockLedger ledger(main);
    Query &detail = main.cachedQuery(QStringLiteral(
        "insert into 出库入库明细表 (填表日期,单据编号,库房名称,经手员工,单据类型,商品名称,商品编码,数量,货号,进价,金额,临时码) "
        "values (:填表日期,:单据编号,:库房名称,:经手员工,:单据类型,:商品名称,:商品编码,:数量,:货号,:进价,:金额,:临时码)"));
    for (const StockInLine &l : lines) {
        const Money qty = Money::fromInt(l.quantity);
        if (!ledger.AdjustArticleTotal(l.articleId, qty))
            throw std::runtime_error(QStringLiteral("商品“%1”（商品编码%2）已不存在").arg(l.name).arg(l.articleId).toStdString());
        ledger.AdjustWarehouseStock(l.articleId, h.warehouse, qty, {l.name, l.articleNo, std::nullopt});
        detail.bind(QStringLiteral("填表日期"), h.date)
            .bind(QStringLiteral("单据编号"), number)
            .bind(QStringLiteral("库房名称"), h.warehouse)
            .bind(QStringLiteral("经手员工"), h.employee)
            .bind(QStringLiteral("单据类型"), kType)
            .bind(QStringLiteral("商品名称"), l.name)
            .bind(QStringLiteral("商品编码"), l.articleId)
            .bind(QStringLiteral("数量"), l.quantity)
            .bind(QStringLiteral("货号"), l.articleNo)
            .bind(QStringLiteral("进价"), QVariant::fromValue(l.unitPrice))
            .bind(QStringLiteral("金额"), QVariant::fromValue(l.amount))
            .bind(QStringLiteral("临时码"), l.entryKey)
            .exec();
    }
    Query &sizeDetail = main.cachedQuery(QStringLiteral(
        "insert into 入库尺码明细表 (单据编号,商品编码,尺码,颜色,数量,临时码,货号,商品名称,商品条码) "
        "values (:单据编号,:商品编码,:尺码,:颜色,:数量,:临时码,:货号,:商品名称,:商品条码)"));
    for (const StockInSizeLine &s : sizes) {
        ledger.AdjustSizeStock(s.articleId, h.warehouse, s.size, s.colour, Money::fromInt(s.quantity),
                               {s.name, s.articleNo, s.barcode});
        sizeDetail.bind(QStringLiteral("单据编号"), number)
            .bind(QStringLiteral("商品编码"), s.articleId)
            .bind(QStringLiteral("尺码"), s.size)
            .bind(QStringLiteral("颜色"), s.colour)
            .bind(QStringLiteral("数量"), s.quantity)
            .bind(QStringLiteral("临时码"), s.entryKey)
            .bind(QStringLiteral("货号"), s.articleNo)
            .bind(QStringLiteral("商品名称"), s.name)
            .bind(QStringLiteral("商品条码"), s.barcode)
            .exec();
    }
}

void bookPayable(Database &main, const QString &supplier, Money delta)
{
    Query &u = main.cachedQuery(QStringLiteral(
        "update 供货商 set 我方应付金额=coalesce(我方应付金额,0)+:本次欠款 where 供货商名称=:供货商名称"));
    u.bind(QStringLiteral("本次欠款"), QVariant::fromValue(delta)).bind(QStringLiteral("供货商名称"), supplier).exec();
}

} // namespace receipt

DocumentNumber PurchaseReceipt::post(const ReceiptHeader &header, const PostingContext &context, bool fromScanPage)
{
    ReceiptHeader h = header;
    h.supplier = h.supplier.trimmed();
    if (h.supplier.isEmpty()) throw InputError(QStringLiteral("请选择供货商名称"));
    {
        Query s(main_);
        s.prepare(QStringLiteral("select id from 供货商 where 供货商名称=:供货商名称"));
        s.bind(QStringLiteral("供货商名称"), h.supplier).exec();
        if (!s.next()) throw InputError(QStringLiteral("供货商不正确"));
    }
    if (fromScanPage) StockInEntry(main_, temp_).rebuildArticleLines();
    const std::vector<StockInLine> lines = receipt::articleLines(temp_, QString());
    if (lines.empty()) throw InputError(QStringLiteral("请选择批发的商品"));
    const std::vector<StockInSizeLine> sizes = receipt::sizeLines(temp_, QString());
    receipt::requireWarehouse(h);
    const receipt::Amounts amounts = receipt::checkedAmounts(h);

    DocumentNumber number;
    {
        Transaction tx(main_);
        main_.lockPostings();
        number = NextDocumentNumber(main_, DocumentKind::PurchaseReceipt, context.moment.date());
        Query head(main_);
        head.prepare(QStringLiteral(
            "insert into 出库入库总表 (单据编号,填表日期,库房名称,应付货款,实付货款,经手员工,备注,单据类型,货单辅助编号,供货商,录入时间) "
            "values (:单据编号,:填表日期,:库房名称,:应付货款,:实付货款,:经手员工,:备注,:单据类型,:货单辅助编号,:供货商,:录入时间)"));
        head.bind(QStringLiteral("单据编号"), number.number)
            .bind(QStringLiteral("填表日期"), h.date)
            .bind(QStringLiteral("库房名称"), h.warehouse)
            .bind(QStringLiteral("应付货款"), QVariant::fromValue(amounts.payable))
            .bind(QStringLiteral("实付货款"), QVariant::fromValue(amounts.paid))
            .bind(QStringLiteral("经手员工"), h.employee)
            .bind(QStringLiteral("备注"), h.remark)
            .bind(QStringLiteral("单据类型"), receipt::kType)
            .bind(QStringLiteral("货单辅助编号"), number.auxiliary)
            .bind(QStringLiteral("供货商"), h.supplier)
            .bind(QStringLiteral("录入时间"), context.moment)
            .exec();
        receipt::postLines(main_, number.number, h, lines, sizes);
        receipt::bookPayable(main_, h.supplier, amounts.unpaid());
        announceChange(main_, ChangeNotices::Stock, QStringLiteral("出库入库总表"));
        tx.commit();
    }
    // Only now that the receipt is stored do its scratch lines go.
    StockInEntry(main_, temp_).clear();
    return number;
}
