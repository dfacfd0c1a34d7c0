/*
 * Posts a wholesale from the stock-out scratch tables and supplies the lists and amounts its form
 * needs. warehouses() and customers() each read one column through column(); payable() and
 * refreshAmount() work on the scratch database only. post() first checks the customer, warehouse,
 * lines and paid amount, with nothing written, and recomputes every amount from quantity and
 * price. It then builds one DocumentToPost and hands it with description() to postDocument. The
 * sales figures ride along through alsoWrite, and the scratch lines are cleared through
 * afterPosting.
 */
#include "sales/Wholesale.h"

#include "app/Notices.h"
#include "masterdata/Lookups.h"
#include "sales/SalesFigures.h"
#include "stock/ScratchLines.h"
#include "stock/StockOutEntry.h"
#include "documents/DocumentPosting.h"

#include <QHash>

namespace {

// Walks the already executed query to its end and collects one text column of every row; an empty
// result gives an empty list.
QStringList column(Query &q, const QString &name)
{
    QStringList out;
    while (q.next()) out << q.text(name);
    return out;
}

} // namespace

QStringList Wholesale::warehouses(Database &db, const QString &branch)
{
    Query q(db);
    // Ordered by id, so the list keeps the order the warehouses were added. A branch with no
    // warehouse gives an empty list, and post() then refuses every warehouse.
    q.prepare(QStringLiteral("select 库房名称 from 库房名称 where 所属分店=:所属分店 order by id"));
    q.bind(QStringLiteral("所属分店"), branch).exec();
    return column(q, QStringLiteral("库房名称"));
}

QStringList Wholesale::customers(Database &db)
{
    Query q(db);
    q.exec(QStringLiteral("select 客户名称 from 批发客户资料 order by id"));
    return column(q, QStringLiteral("客户名称"));
}

Money Wholesale::payable(Database &temp)
{
    // Sums the stored 金额 of the scratch article lines without recomputing it, so the total is only
    // as current as the last refreshAmount(); post() recomputes its own.
    Money sum;
    for (const StockOutLine &l : scratch::stockOutLines(temp)) sum += l.amount;
    return sum;
}

bool Wholesale::refreshAmount(Database &temp, qint64 lineId)
{
    // Reads quantity and price back from the scratch row. requireAmount throws InputError before
    // anything is updated when either is not a number. For example, 3 × 12.50 stores 37.50.
    Query q(temp);
    q.prepare(QStringLiteral("select 数量,单价 from 出库临时表 where id=:id"));
    q.bind(QStringLiteral("id"), lineId).exec();
    // The line was deleted meanwhile: nothing is updated.
    if (!q.next()) return false;
    const Money quantity = requireAmount(q.value(QStringLiteral("数量")), QStringLiteral("数量"));
    const Money price = requireAmount(q.value(QStringLiteral("单价")), QStringLiteral("单价"));
    Query u(temp);
    u.prepare(QStringLiteral("update 出库临时表 set 金额=:金额 where id=:id"));
    u.bind(QStringLiteral("金额"), QVariant::fromValue(quantity * price)).bind(QStringLiteral("id"), lineId).exec();
    return true;
}

const DocumentDescription &Wholesale::description()
{
    // Built once, at the first call. The -1 of the warehouse move and of the article total take
    // the goods out of stock. The partner columns name the customer's row and its 我方应收金额, which
    // the posting moves by doc.partnerDelta.
    static const DocumentDescription d{.kind = DocumentKind::Wholesale,
                                       .headerTable = QStringLiteral("销售总表"),
                                       .numberColumn = QStringLiteral("销售单号"),
                                       .auxiliaryColumn = QStringLiteral("销售辅助单号"),
                                       .lineTable = QStringLiteral("批发明细表"),
                                       .sizeTable = QStringLiteral("销售明细表"),
                                       .lineNumberColumn = QStringLiteral("单据编号"),
                                       .moves = {{QStringLiteral("库房名称"), -1}},
                                       .articleTotalSign = -1,
                                       .partnerTable = QStringLiteral("批发客户资料"),
                                       .partnerKeyColumn = QStringLiteral("客户名称"),
                                       .partnerBalanceColumn = QStringLiteral("我方应收金额"),
                                       .notices = ChangeNotices::Stock | ChangeNotices::Sales | ChangeNotices::MasterData,
                                       .noticeTable = QStringLiteral("批发客户资料")};
    return d;
}

DocumentNumber Wholesale::post(const Header &h, const PostingContext &context)
{
    // Trimmed, so a name typed with surrounding spaces still matches, and a blank name is refused
    // like an empty one.
    const QString customer = h.customer.trimmed();
    if (customer.isEmpty()) throw InputError(QStringLiteral("请选择客户名称"));
    {
        // The customer must exist by exact name in 批发客户资料.
        Query q(db_);
        q.prepare(QStringLiteral("select id from 批发客户资料 where 客户名称=:客户名称"));
        q.bind(QStringLiteral("客户名称"), customer).exec();
        if (!q.next()) throw InputError(QStringLiteral("客户名称不正确"));
    }
    // Goods leave only from a warehouse of this branch (the list offers no other,
    // but its text can be typed).
    const QString warehouse = h.warehouse.trimmed();
    if (warehouse.isEmpty()) throw InputError(QStringLiteral("请选择库房名称"));
    if (!warehouses(db_, context.branch).contains(warehouse)) throw InputError(QStringLiteral("库房名称不正确"));

    // The lines are checked before the paid amount, so "请选择批发的商品" is shown before a bad 实付货款.
    const std::vector<StockOutLine> lines = scratch::stockOutLines(temp_);
    if (lines.empty()) throw InputError(QStringLiteral("请选择批发的商品"));
    const Money paid = requireAmount(h.paid, QStringLiteral("实付货款"));

    // The lines, read and checked before anything is written. The amounts are
    // recomputed from quantity and price, so a stale 金额 is never stored.
    struct Line {
        StockOutLine line;
        Money amount;
        std::vector<StockOutSizeLine> sizes;
    };
    std::vector<Line> posted;
    // Maps each article line's entryKey to its index in posted, so size lines can be attached to
    // their article line. A repeated entryKey keeps the later index.
    QHash<QString, std::size_t> lineOfKey;
    Money payable;
    for (const StockOutLine &l : lines) {
        requireWholeNumber(QVariant::fromValue(l.quantity), QStringLiteral("%1的数量").arg(l.name));
        // Recomputed rather than taken from the scratch 金额. For example, 4 × 25.00 gives 100.00
        // whatever the row holds, and the header's 折后金额 is the sum of these.
        const Money amount = l.quantity * l.unitPrice;
        payable += amount;
        lineOfKey.insert(l.entryKey, posted.size());
        posted.push_back({l, amount, {}});
    }
    // Posting follows the article lines: a size line whose article line was
    // deleted is not sold.
    for (const StockOutSizeLine &s : scratch::stockOutSizeLines(temp_)) {
        const auto it = lineOfKey.constFind(s.entryKey);
        // A size line whose article line is gone is skipped, not refused.
        if (it == lineOfKey.constEnd()) continue;
        requireWholeNumber(QVariant::fromValue(s.quantity), QStringLiteral("%1（%2，%3）的数量").arg(s.name, s.size, s.colour));
        posted[*it].sizes.push_back(s);
    }

    const QString kind = QStringLiteral("批发");
    // The stored branch is looked up from the chosen warehouse.
    const QString branch = WarehouseBranch(db_, warehouse);
    DocumentToPost doc;
    // 交班完毕 "否" leaves the header for the operator's next shift close, which counts 现金收入 as
    // wholesale cash.
    doc.header = {{QStringLiteral("操作员"), context.operatorName},
                  {QStringLiteral("日期时间"), context.moment},
                  {QStringLiteral("现金收入"), QVariant::fromValue(paid)},
                  {QStringLiteral("折后金额"), QVariant::fromValue(payable)},
                  {QStringLiteral("交班完毕"), QStringLiteral("否")},
                  {QStringLiteral("销售类型"), kind},
                  {QStringLiteral("导购员"), h.employee},
                  {QStringLiteral("客户名称"), customer},
                  {QStringLiteral("库房名称"), warehouse},
                  {QStringLiteral("分店"), branch}};
    std::vector<salesfigures::Line> figures;
    for (const Line &p : posted) {
        const StockOutLine &l = p.line;
        doc.lines.push_back({l.articleId, l.name, l.quantity, {l.name, l.articleNo, std::nullopt},
                             {{QStringLiteral("填表日期"), h.date},
                              {QStringLiteral("库房名称"), warehouse},
                              {QStringLiteral("经手员工"), h.employee},
                              {QStringLiteral("单据类型"), kind},
                              {QStringLiteral("商品名称"), l.name},
                              {QStringLiteral("商品编码"), l.articleId},
                              {QStringLiteral("数量"), QVariant::fromValue(l.quantity)},
                              {QStringLiteral("货号"), l.articleNo},
                              {QStringLiteral("进价"), QVariant::fromValue(l.unitPrice)},
                              {QStringLiteral("金额"), QVariant::fromValue(p.amount)}}});
        // The cost of the moment of sale: the article's purchase price now.
        const QVariant cost = salesfigures::costNow(db_, l.articleId);
        for (const StockOutSizeLine &s : p.sizes) {
            // Each size line's amount uses its own quantity with the article line's price.
            const Money amount = s.quantity * l.unitPrice;
            doc.sizes.push_back({l.articleId, s.size, s.colour, s.quantity, {l.name, l.articleNo, s.barcode},
                                 {{QStringLiteral("品名"), l.name},
                                  {QStringLiteral("条形码"), s.barcode},
                                  {QStringLiteral("计量单位"), QStringLiteral("套")},
                                  {QStringLiteral("销售价"), QVariant::fromValue(l.unitPrice)},
                                  {QStringLiteral("数量"), QVariant::fromValue(s.quantity)},
                                  {QStringLiteral("可退数量"), QVariant::fromValue(s.quantity)},
                                  {QStringLiteral("金额合计"), QVariant::fromValue(amount)},
                                  {QStringLiteral("操作员"), context.operatorName},
                                  {QStringLiteral("日期时间"), context.moment},
                                  {QStringLiteral("打折"), 10},
                                  {QStringLiteral("利润"), QVariant::fromValue(amount)},
                                  {QStringLiteral("销售类型"), kind},
                                  {QStringLiteral("商品类别"), s.category},
                                  {QStringLiteral("尺码"), s.size},
                                  {QStringLiteral("颜色"), s.colour},
                                  {QStringLiteral("商品编码"), l.articleId},
                                  {QStringLiteral("成本价"), cost}}});
            // One figure per size line, so an article line with no size lines is posted as a line
            // but adds nothing to the sales figures.
            figures.push_back({l.articleId, l.name, s.quantity, amount, cost});
        }
    }
    doc.partner = customer;
    // The unpaid part goes on the customer's account. For example, payable 1000 with 600 paid
    // raises it by 400; paying more than is payable gives a negative delta.
    doc.partnerDelta = payable - paid;
    // The kept sales figures move with the sale, in its transaction.
    doc.alsoWrite = [&](Database &db, const DocumentNumber &) { salesfigures::add(db, context.moment, branch, figures); };
    // Clears the scratch lines; a failed posting leaves them as typed.
    doc.afterPosting = [this] { stockout::clearLines(temp_); };
    // The number is drawn for the sale's date, not today's.
    return postDocument(db_, description(), doc, context.moment.date());
}
