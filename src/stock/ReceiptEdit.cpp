/*
 * Edits a posted purchase receipt in two steps that share the scratch database. open() copies the
 * stored lines into the stock-in scratch tables under the receipt's number. save() reads those
 * scratch lines back and, in one transaction on the main database, reverses the stored receipt's
 * stock and supplier balance, then posts the edited lines and header under the same number.
 * stored() is the header lookup both use, and save() calls it again inside its transaction.
 */
#include "stock/ReceiptEdit.h"

#include "app/Notices.h"
#include "stock/StockInEntry.h"
#include "documents/StockLedger.h"

// Matches the trimmed number and receipt::kType together, so a document of another type with the
// same number is not returned; the date drops its time part and the two amounts come back as
// Money.
std::optional<StoredReceipt> ReceiptEdit::stored(Database &main, const QString &number)
{
    if (number.trimmed().isEmpty()) return std::nullopt;
    Query q(main);
    q.prepare(QStringLiteral("select * from 出库入库总表 where 单据编号=:单据编号 and 单据类型=:单据类型"));
    q.bind(QStringLiteral("单据编号"), number.trimmed()).bind(QStringLiteral("单据类型"), receipt::kType).exec();
    if (!q.next()) return std::nullopt;
    StoredReceipt r;
    r.number = q.text(QStringLiteral("单据编号"));
    r.date = q.moment(QStringLiteral("填表日期")).date();
    r.warehouse = q.text(QStringLiteral("库房名称"));
    r.supplier = q.text(QStringLiteral("供货商"));
    r.employee = q.text(QStringLiteral("经手员工"));
    r.remark = q.text(QStringLiteral("备注"));
    r.payable = q.money(QStringLiteral("应付货款"));
    r.paid = q.money(QStringLiteral("实付货款"));
    return r;
}

std::optional<StoredReceipt> ReceiptEdit::open(const QString &number)
{
    // When the header is missing nothing is cleared or loaded, so earlier scratch rows stay as
    // they were.
    std::optional<StoredReceipt> r = stored(main_, number);
    if (!r) return r;

    // The stored lines, read before the scratch database is written.
    Query lines(main_);
    lines.prepare(QStringLiteral("select * from 出库入库明细表 where 单据编号=:单据编号 order by id"));
    lines.bind(QStringLiteral("单据编号"), r->number).exec();
    std::vector<QVariantMap> articleRows, sizeRows;
    // The map keys are the scratch column names: the stored 进价 becomes 进货单价, and 商品编码 is turned
    // into text because the scratch tables keep the article id as text.
    while (lines.next())
        articleRows.push_back({{QStringLiteral("商品名称"), lines.text(QStringLiteral("商品名称"))},
                               {QStringLiteral("商品编码"), QString::number(lines.integer(QStringLiteral("商品编码")))},
                               {QStringLiteral("数量"), lines.integer(QStringLiteral("数量"))},
                               {QStringLiteral("货号"), lines.text(QStringLiteral("货号"))},
                               {QStringLiteral("进货单价"), QVariant::fromValue(lines.money(QStringLiteral("进价")))},
                               {QStringLiteral("金额"), QVariant::fromValue(lines.money(QStringLiteral("金额")))},
                               {QStringLiteral("临时码"), lines.text(QStringLiteral("临时码"))}});
    Query sizes(main_);
    sizes.prepare(QStringLiteral("select * from 入库尺码明细表 where 单据编号=:单据编号 order by id"));
    sizes.bind(QStringLiteral("单据编号"), r->number).exec();
    while (sizes.next())
        sizeRows.push_back({{QStringLiteral("商品编码"), QString::number(sizes.integer(QStringLiteral("商品编码")))},
                            {QStringLiteral("尺码"), sizes.text(QStringLiteral("尺码"))},
                            {QStringLiteral("颜色"), sizes.text(QStringLiteral("颜色"))},
                            {QStringLiteral("数量"), sizes.integer(QStringLiteral("数量"))},
                            {QStringLiteral("临时码"), sizes.text(QStringLiteral("临时码"))},
                            {QStringLiteral("货号"), sizes.text(QStringLiteral("货号"))},
                            {QStringLiteral("商品名称"), sizes.text(QStringLiteral("商品名称"))},
                            {QStringLiteral("商品条码"), sizes.text(QStringLiteral("商品条码"))}});

    // Clearing this number's earlier scratch rows and inserting the copies are committed together
    // at the end; an exception from an insert never reaches the commit.
    Transaction tx(temp_);
    StockInEntry(main_, temp_, r->number).clear();
    Query a(temp_);
    a.prepare(QStringLiteral("insert into 入库临时表 (单据编号,商品名称,商品编码,数量,货号,进货单价,金额,临时码) "
                             "values (:单据编号,:商品名称,:商品编码,:数量,:货号,:进货单价,:金额,:临时码)"));
    for (const QVariantMap &row : articleRows) {
        // The row maps carry no 单据编号, so the receipt's number is bound separately for every
        // inserted row.
        a.bind(QStringLiteral("单据编号"), r->number);
        a.bind(row).exec();
    }
    Query s(temp_);
    s.prepare(QStringLiteral("insert into 入库尺码临时表 (商品编码,尺码,颜色,数量,临时码,货号,商品名称,单据编号,商品条码) "
                             "values (:商品编码,:尺码,:颜色,:数量,:临时码,:货号,:商品名称,:单据编号,:商品条码)"));
    for (const QVariantMap &row : sizeRows) {
        s.bind(QStringLiteral("单据编号"), r->number);
        s.bind(row).exec();
    }
    tx.commit();
    return r;
}

void ReceiptEdit::save(const QString &numberText, const ReceiptHeader &header)
{
    const QString number = numberText.trimmed();
    if (number.isEmpty()) throw InputError(QStringLiteral("没有要修改的入库单"));
    // The input checks and the scratch reads all happen before the main transaction opens, so an
    // InputError writes nothing.
    receipt::requireWarehouse(header);
    const receipt::Amounts amounts = receipt::checkedAmounts(header);
    const std::vector<StockInLine> lines = receipt::articleLines(temp_, number);
    const std::vector<StockInSizeLine> sizes = receipt::sizeLines(temp_, number);

    Transaction tx(main_);
    main_.lockPostings();
    // The receipt as stored now: another workstation may have changed it since this
    // window opened, and it is this state that is taken back.
    const std::optional<StoredReceipt> old = stored(main_, number);
    // A receipt gone by now is reported as DbError before anything has been changed in the
    // transaction.
    if (!old) throw DbError(QStringLiteral("入库单%1不存在").arg(number));

    // The stored lines are taken back out of the stored warehouse, then the edited
    // ones are stored as a new receipt's would be.
    std::vector<DocumentLine> oldLines;
    std::vector<DocumentSizeLine> oldSizes;
    {
        Query q(main_);
        q.prepare(QStringLiteral("select * from 出库入库明细表 where 单据编号=:单据编号 order by id"));
        q.bind(QStringLiteral("单据编号"), number).exec();
        while (q.next()) {
            const QString name = q.text(QStringLiteral("商品名称"));
            // Stored integer quantities become Money because the posting lines carry Money
            // quantities; the third element of the article descriptor is left empty here, while
            // the size lines fill it from 商品条码.
            oldLines.push_back({q.integer(QStringLiteral("商品编码")), name, Money::fromInt(q.integer(QStringLiteral("数量"))),
                                {name, q.text(QStringLiteral("货号")), std::nullopt}, {}});
        }
        q.prepare(QStringLiteral("select * from 入库尺码明细表 where 单据编号=:单据编号 order by id"));
        q.bind(QStringLiteral("单据编号"), number).exec();
        while (q.next())
            oldSizes.push_back({q.integer(QStringLiteral("商品编码")), q.text(QStringLiteral("尺码")), q.text(QStringLiteral("颜色")),
                                Money::fromInt(q.integer(QStringLiteral("数量"))),
                                {q.text(QStringLiteral("商品名称")), q.text(QStringLiteral("货号")), q.text(QStringLiteral("商品条码"))},
                                {}});
    }
    const DocumentDescription &kind = receipt::description();
    const QVariantMap oldHeader{{QStringLiteral("库房名称"), old->warehouse}};
    // A line whose article has gone since is still taken out of its warehouse rows.
    DocumentDescription takeBack = kind;
    // Sign 0 keeps postDocumentLines from touching the article totals; the loop below lowers them
    // itself, so a stored line of 5 pieces subtracts 5 from its article's total.
    takeBack.articleTotalSign = 0;
    StockLedger ledger(main_);
    for (const DocumentLine &l : oldLines) ledger.AdjustArticleTotal(l.article, -l.quantity);
    // Sign −1 takes the stored lines out of the warehouse in the stored header, not the edited
    // one, so changing the warehouse moves the goods from the old warehouse to the new one.
    postDocumentLines(main_, takeBack, oldHeader, number, oldLines, oldSizes, -1);
    Query del(main_);
    // The stored detail rows are deleted before the edited lines are posted under the same number,
    // so no old line remains under it.
    del.prepare(QStringLiteral("delete from 出库入库明细表 where 单据编号=:单据编号"));
    del.bind(QStringLiteral("单据编号"), number).exec();
    del.prepare(QStringLiteral("delete from 入库尺码明细表 where 单据编号=:单据编号"));
    del.bind(QStringLiteral("单据编号"), number).exec();
    // old->paid − old->payable is the stored 应付 − 实付 with its sign turned: 应付 100 and 实付 30 move
    // the stored supplier's balance by −70.
    movePartnerBalance(main_, kind, old->supplier, old->paid - old->payable);

    const QVariantMap newHeader = receipt::headerRow(header, amounts);
    postDocumentLines(main_, kind, newHeader, number, receipt::documentLines(header, lines), receipt::documentSizes(sizes));
    Query head(main_);
    // Neither the supplier nor the number is updated; only the date, warehouse, amounts, employee
    // and remark change.
    head.prepare(QStringLiteral("update 出库入库总表 set 填表日期=:填表日期,库房名称=:库房名称,应付货款=:应付货款,"
                                "实付货款=:实付货款,经手员工=:经手员工,备注=:备注 where 单据编号=:单据编号"));
    head.bind(QStringLiteral("填表日期"), header.date)
        .bind(QStringLiteral("库房名称"), header.warehouse)
        .bind(QStringLiteral("应付货款"), QVariant::fromValue(amounts.payable))
        .bind(QStringLiteral("实付货款"), QVariant::fromValue(amounts.paid))
        .bind(QStringLiteral("经手员工"), header.employee)
        .bind(QStringLiteral("备注"), header.remark)
        .bind(QStringLiteral("单据编号"), number)
        .exec();
    // The new unpaid amount goes to the stored supplier again, because header.supplier is never
    // read in save().
    movePartnerBalance(main_, kind, old->supplier, amounts.unpaid());
    announceChange(main_, kind.notices, kind.noticeTable);
    tx.commit();
}
