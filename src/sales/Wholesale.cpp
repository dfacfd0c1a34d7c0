#include "sales/Wholesale.h"

#include "app/Notices.h"
#include "masterdata/Lookups.h"
#include "sales/SalesFigures.h"
#include "stock/ScratchLines.h"
#include "stock/StockOutEntry.h"
#include "documents/StockLedger.h"

#include <QHash>

namespace {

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
    Money sum;
    for (const StockOutLine &l : scratch::stockOutLines(temp)) sum += l.amount;
    return sum;
}

bool Wholesale::refreshAmount(Database &temp, qint64 lineId)
{
    Query q(temp);
    q.prepare(QStringLiteral("select 数量,单价 from 出库临时表 where id=:id"));
    q.bind(QStringLiteral("id"), lineId).exec();
    if (!q.next()) return false;
    const Money quantity = requireAmount(q.value(QStringLiteral("数量")), QStringLiteral("数量"));
    const Money price = requireAmount(q.value(QStringLiteral("单价")), QStringLiteral("单价"));
    Query u(temp);
    u.prepare(QStringLiteral("update 出库临时表 set 金额=:金额 where id=:id"));
    u.bind(QStringLiteral("金额"), QVariant::fromValue(quantity * price)).bind(QStringLiteral("id"), lineId).exec();
    return true;
}

DocumentNumber Wholesale::post(const Header &h, const PostingContext &context)
{
    const QString customer = h.customer.trimmed();
    if (customer.isEmpty()) throw InputError(QStringLiteral("请选择客户名称"));
    {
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
    QHash<QString, std::size_t> lineOfKey;
    Money payable;
    for (const StockOutLine &l : lines) {
        requireWholeNumber(QVariant::fromValue(l.quantity), QStringLiteral("%1的数量").arg(l.name));
        const Money amount = l.quantity * l.unitPrice;
        payable += amount;
        lineOfKey.insert(l.entryKey, posted.size());
        posted.push_back({l, amount, {}});
    }
    // Posting follows the article lines: a size line whose article line was
    // deleted is not sold.
    for (const StockOutSizeLine &s : scratch::stockOutSizeLines(temp_)) {
        const auto it = lineOfKey.constFind(s.entryKey);
        if (it == lineOfKey.constEnd()) continue;
        requireWholeNumber(QVariant::fromValue(s.quantity), QStringLiteral("%1（%2，%3）的数量").arg(s.name, s.size, s.colour));
        posted[*it].sizes.push_back(s);
    }

    const QString kind = QStringLiteral("批发");
    Transaction tx(db_);
    db_.lockPostings();
    const QString branch = WarehouseBranch(db_, warehouse);
    const DocumentNumber number = NextDocumentNumber(db_, DocumentKind::Wholesale, context.moment.date());

    Query header(db_);
    header.prepare(QStringLiteral("insert into 销售总表 (销售辅助单号,销售单号,操作员,日期时间,现金收入,折后金额,交班完毕,销售类型,导购员,客户名称,库房名称,分店)"
                                  " values (:销售辅助单号,:销售单号,:操作员,:日期时间,:现金收入,:折后金额,:交班完毕,:销售类型,:导购员,:客户名称,:库房名称,:分店)"));
    header.bind(QStringLiteral("销售辅助单号"), number.auxiliary)
        .bind(QStringLiteral("销售单号"), number.number)
        .bind(QStringLiteral("操作员"), context.operatorName)
        .bind(QStringLiteral("日期时间"), context.moment)
        .bind(QStringLiteral("现金收入"), QVariant::fromValue(paid))
        .bind(QStringLiteral("折后金额"), QVariant::fromValue(payable))
        .bind(QStringLiteral("交班完毕"), QStringLiteral("否"))
        .bind(QStringLiteral("销售类型"), kind)
        .bind(QStringLiteral("导购员"), h.employee)
        .bind(QStringLiteral("客户名称"), customer)
        .bind(QStringLiteral("库房名称"), warehouse)
        .bind(QStringLiteral("分店"), branch)
        .exec();

    StockLedger ledger(db_);
    std::vector<salesfigures::Line> figures;
    Query detail(db_);
    detail.prepare(QStringLiteral("insert into 批发明细表 (填表日期,单据编号,库房名称,经手员工,单据类型,商品名称,商品编码,数量,货号,进价,金额)"
                                  " values (:填表日期,:单据编号,:库房名称,:经手员工,:单据类型,:商品名称,:商品编码,:数量,:货号,:进价,:金额)"));
    Query sale(db_);
    sale.prepare(QStringLiteral("insert into 销售明细表 (品名,条形码,计量单位,销售价,销售单号,数量,可退数量,金额合计,操作员,日期时间,打折,利润,销售类型,商品类别,尺码,颜色,商品编码,成本价)"
                                " values (:品名,:条形码,:计量单位,:销售价,:销售单号,:数量,:可退数量,:金额合计,:操作员,:日期时间,:打折,:利润,:销售类型,:商品类别,:尺码,:颜色,:商品编码,:成本价)"));
    for (const Line &p : posted) {
        const StockOutLine &l = p.line;
        detail.bind(QStringLiteral("填表日期"), h.date)
            .bind(QStringLiteral("单据编号"), number.number)
            .bind(QStringLiteral("库房名称"), warehouse)
            .bind(QStringLiteral("经手员工"), h.employee)
            .bind(QStringLiteral("单据类型"), kind)
            .bind(QStringLiteral("商品名称"), l.name)
            .bind(QStringLiteral("商品编码"), l.articleId)
            .bind(QStringLiteral("数量"), QVariant::fromValue(l.quantity))
            .bind(QStringLiteral("货号"), l.articleNo)
            .bind(QStringLiteral("进价"), QVariant::fromValue(l.unitPrice))
            .bind(QStringLiteral("金额"), QVariant::fromValue(p.amount))
            .exec();
        const QVariant cost = salesfigures::costNow(db_, l.articleId);
        for (const StockOutSizeLine &s : p.sizes) {
            ledger.AdjustSizeStock(l.articleId, warehouse, s.size, s.colour, -s.quantity, {l.name, l.articleNo, s.barcode});
            const Money amount = s.quantity * l.unitPrice;
            sale.bind(QStringLiteral("品名"), l.name)
                .bind(QStringLiteral("条形码"), s.barcode)
                .bind(QStringLiteral("计量单位"), QStringLiteral("套"))
                .bind(QStringLiteral("销售价"), QVariant::fromValue(l.unitPrice))
                .bind(QStringLiteral("销售单号"), number.number)
                .bind(QStringLiteral("数量"), QVariant::fromValue(s.quantity))
                .bind(QStringLiteral("可退数量"), QVariant::fromValue(s.quantity))
                .bind(QStringLiteral("金额合计"), QVariant::fromValue(amount))
                .bind(QStringLiteral("操作员"), context.operatorName)
                .bind(QStringLiteral("日期时间"), context.moment)
                .bind(QStringLiteral("打折"), 10)
                .bind(QStringLiteral("利润"), QVariant::fromValue(amount))
                .bind(QStringLiteral("销售类型"), kind)
                .bind(QStringLiteral("商品类别"), s.category)
                .bind(QStringLiteral("尺码"), s.size)
                .bind(QStringLiteral("颜色"), s.colour)
                .bind(QStringLiteral("商品编码"), l.articleId)
                .bind(QStringLiteral("成本价"), cost)
                .exec();
            figures.push_back({l.articleId, l.name, s.quantity, amount, cost});
        }
        if (!ledger.AdjustArticleTotal(l.articleId, -l.quantity))
            throw DbError(QStringLiteral("商品%1（编码%2）已不存在").arg(l.name).arg(l.articleId));
        ledger.AdjustWarehouseStock(l.articleId, warehouse, -l.quantity);
    }

    salesfigures::add(db_, context.moment, branch, figures);

    Query receivable(db_);
    receivable.prepare(QStringLiteral("update 批发客户资料 set 我方应收金额=coalesce(我方应收金额,0)+:本次欠款 where 客户名称=:客户名称"));
    receivable.bind(QStringLiteral("本次欠款"), QVariant::fromValue(payable - paid))
        .bind(QStringLiteral("客户名称"), customer)
        .exec();
    announceChange(db_, ChangeNotices::Stock | ChangeNotices::Sales | ChangeNotices::MasterData, QStringLiteral("批发客户资料"));
    tx.commit();

    // The wholesale is stored: its entry lines go. A failure here does not undo
    // the sale (the window clears them again when it next opens).
    try {
        stockout::clearLines(temp_);
    } catch (const DbError &) {
    }
    return number;
}
