#include "stock/PurchaseReturn.h"

#include "app/Notices.h"
#include "stock/ScratchLines.h"
#include "stock/StockOutEntry.h"
#include "stock/StockLedger.h"

#include <QHash>

DocumentNumber PurchaseReturn::post(const Header &h, const PostingContext &context)
{
    const QString supplier = h.supplier.trimmed();
    if (supplier.isEmpty()) throw InputError(QStringLiteral("请选择供货商名称"));
    {
        Query q(db_);
        q.prepare(QStringLiteral("select id from 供货商 where 供货商名称=:供货商名称"));
        q.bind(QStringLiteral("供货商名称"), supplier).exec();
        if (!q.next()) throw InputError(QStringLiteral("供货商不正确"));
    }
    if (h.warehouse.trimmed().isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
    const Money payable = requireAmount(h.payable, QStringLiteral("应付货款"));
    const Money paid = requireAmount(h.paid, QStringLiteral("实付货款"));

    // The lines, read and checked before anything is written: quantities of
    // purchase documents are whole pieces.
    const std::vector<StockOutLine> lines = scratch::stockOutLines(temp_);
    const std::vector<StockOutSizeLine> sizes = scratch::stockOutSizeLines(temp_);
    QHash<QString, QString> articleNoOfKey;
    for (const StockOutLine &l : lines) {
        requireWholeNumber(QVariant::fromValue(l.quantity), QStringLiteral("%1的数量").arg(l.name));
        articleNoOfKey.insert(l.entryKey, l.articleNo);
    }
    for (const StockOutSizeLine &s : sizes)
        requireWholeNumber(QVariant::fromValue(s.quantity), QStringLiteral("%1（%2，%3）的数量").arg(s.name, s.size, s.colour));

    const QString kind = QStringLiteral("采购退货");
    Transaction tx(db_);
    db_.lockPostings();
    const DocumentNumber number = NextDocumentNumber(db_, DocumentKind::PurchaseReturn, context.moment.date());

    Query header(db_);
    header.prepare(QStringLiteral("insert into 出库入库总表 (单据编号,填表日期,库房名称,应付货款,实付货款,经手员工,备注,单据类型,货单辅助编号,供货商,录入时间) "
                                  "values (:单据编号,:填表日期,:库房名称,:应付货款,:实付货款,:经手员工,:备注,:单据类型,:货单辅助编号,:供货商,:录入时间)"));
    header.bind(QStringLiteral("单据编号"), number.number)
        .bind(QStringLiteral("填表日期"), h.date)
        .bind(QStringLiteral("库房名称"), h.warehouse)
        .bind(QStringLiteral("应付货款"), QVariant::fromValue(payable))
        .bind(QStringLiteral("实付货款"), QVariant::fromValue(paid))
        .bind(QStringLiteral("经手员工"), h.employee)
        .bind(QStringLiteral("备注"), h.remark)
        .bind(QStringLiteral("单据类型"), kind)
        .bind(QStringLiteral("货单辅助编号"), number.auxiliary)
        .bind(QStringLiteral("供货商"), supplier)
        .bind(QStringLiteral("录入时间"), context.moment)
        .exec();

    StockLedger ledger(db_);
    Query detail(db_);
    detail.prepare(QStringLiteral("insert into 出库入库明细表 (填表日期,单据编号,库房名称,经手员工,单据类型,商品名称,商品编码,数量,货号,进价,金额,临时码) "
                                  "values (:填表日期,:单据编号,:库房名称,:经手员工,:单据类型,:商品名称,:商品编码,:数量,:货号,:进价,:金额,:临时码)"));
    for (const StockOutLine &l : lines) {
        if (!ledger.AdjustArticleTotal(l.articleId, -l.quantity))
            throw DbError(QStringLiteral("商品%1（编码%2）已不存在").arg(l.name).arg(l.articleId));
        ledger.AdjustWarehouseStock(l.articleId, h.warehouse, -l.quantity);
        detail.bind(QStringLiteral("填表日期"), h.date)
            .bind(QStringLiteral("单据编号"), number.number)
            .bind(QStringLiteral("库房名称"), h.warehouse)
            .bind(QStringLiteral("经手员工"), h.employee)
            .bind(QStringLiteral("单据类型"), kind)
            .bind(QStringLiteral("商品名称"), l.name)
            .bind(QStringLiteral("商品编码"), l.articleId)
            .bind(QStringLiteral("数量"), QVariant::fromValue(l.quantity))
            .bind(QStringLiteral("货号"), l.articleNo)
            .bind(QStringLiteral("进价"), QVariant::fromValue(Money()))
            .bind(QStringLiteral("金额"), QVariant::fromValue(Money()))
            .bind(QStringLiteral("临时码"), l.entryKey)
            .exec();
    }
    // A size row the warehouse does not hold yet is created with the negative
    // quantity, the line's barcode and its article line's 货号.
    for (const StockOutSizeLine &s : sizes)
        ledger.AdjustSizeStock(s.articleId, h.warehouse, s.size, s.colour, -s.quantity,
                               {s.name, articleNoOfKey.value(s.entryKey), s.barcode});

    Query payableUpdate(db_);
    payableUpdate.prepare(QStringLiteral("update 供货商 set 我方应付金额=coalesce(我方应付金额,0)-:本次欠款 where 供货商名称=:供货商名称"));
    payableUpdate.bind(QStringLiteral("本次欠款"), QVariant::fromValue(payable - paid))
        .bind(QStringLiteral("供货商名称"), supplier)
        .exec();
    announceChange(db_, ChangeNotices::Stock | ChangeNotices::MasterData, QStringLiteral("供货商"));
    tx.commit();

    // The return is stored: its entry lines go. A failure here does not undo the
    // return (the window clears them again when it next opens).
    try {
        stockout::clearLines(temp_);
    } catch (const DbError &) {
    }
    return number;
}
