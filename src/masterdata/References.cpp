#include "masterdata/References.h"

#include "app/Notices.h"
#include "app/Session.h"
#include "app/schema/Schema.h"

#include <QStringList>

namespace references {

namespace {

struct Place {
    const char16_t *table;
    const char16_t *column;
};

QString text(const char16_t *s) { return QString::fromUtf16(s); }

// Every place that stores the name gets the new one. Places the catalogue does
// not know (a column an older program version never had) are passed over.
void carry(Database &db, std::initializer_list<Place> places, const QString &from, const QString &to)
{
    for (const Place &p : places) {
        const schema::Table *t = schema::findTable(text(p.table));
        if (!t || !t->column(text(p.column))) continue;
        Query q(db);
        q.prepare(QStringLiteral("update %1 set %2=:新名称 where %2=:原名称").arg(text(p.table), text(p.column)));
        q.bind(QStringLiteral("新名称"), to).bind(QStringLiteral("原名称"), from).exec();
    }
}

bool isRename(const QString &from, const QString &to) { return !from.isEmpty() && from != to; }

qint64 count(Database &db, const QString &sql, const QString &name, const QVariant &value)
{
    Query q(db);
    q.prepare(sql);
    q.bind(name, value).exec();
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

} // namespace

void renameWarehouse(Database &db, const QString &from, const QString &to)
{
    if (!isRename(from, to)) return;
    // The renamed row itself already carries the new name: another row with it
    // is a second warehouse.
    if (count(db, QStringLiteral("select count(*) as n from 库房名称 where 库房名称=:名称"), QStringLiteral("名称"), to) > 1)
        throw Refused(QStringLiteral("已经有名为“%1”的库房，不能把“%2”改成这个名称。").arg(to, from));
    carry(db,
          {{u"库存总表", u"库房名称"},
           {u"库存尺码表", u"库房名称"},
           {u"出库入库总表", u"库房名称"},
           {u"出库入库明细表", u"库房名称"},
           {u"库存盘点总表", u"库房名称"},
           {u"批发明细表", u"库房名称"},
           {u"销售总表", u"库房名称"},
           {u"调拨总表", u"调出库房"},
           {u"调拨总表", u"调入库房"}},
          from, to);
    announceChange(db, ChangeNotices::Stock | ChangeNotices::Warehouses, QStringLiteral("库房名称"));
}

void refuseWarehouseDelete(Database &db, const QString &name)
{
    Query q(db);
    q.prepare(QStringLiteral("select count(*) as n, sum(数量) as 数量 from 库存尺码表 where 库房名称=:名称 and 数量<>0"));
    q.bind(QStringLiteral("名称"), name).exec();
    qint64 rows = 0;
    QString pieces;
    if (q.next()) {
        rows = q.integer(QStringLiteral("n"));
        pieces = q.money(QStringLiteral("数量")).toString();
    }
    if (rows == 0)
        rows = count(db, QStringLiteral("select count(*) as n from 库存总表 where 库房名称=:名称 and 数量<>0"),
                     QStringLiteral("名称"), name);
    if (rows > 0)
        throw Refused(pieces.isEmpty() || pieces == QStringLiteral("0")
                          ? QStringLiteral("库房“%1”还有库存，不能删除。").arg(name)
                          : QStringLiteral("库房“%1”还有库存（共%2件），不能删除。").arg(name, pieces));
    // A transfer names both its warehouses: deleting one would leave the transfer
    // pointing at a warehouse that no longer exists.
    if (count(db, QStringLiteral("select count(*) as n from 调拨总表 where 调出库房=:名称 or 调入库房=:名称"),
              QStringLiteral("名称"), name) > 0)
        throw Refused(QStringLiteral("库房“%1”已用在库存调拨单中，不能删除。").arg(name));
}

void renameBranch(Database &db, const QString &from, const QString &to)
{
    if (!isRename(from, to)) return;
    // Sales keep the branch they were made in, and so do the figures kept of them.
    carry(db, {{u"库房名称", u"所属分店"}, {u"登陆", u"部门"}, {u"销售总表", u"分店"}, {u"销售月汇总", u"分店"}}, from, to);
    // The operator at work may belong to it: the warehouses offered follow.
    db.afterCommit([from, to] {
        if (session().CurrentBranch == from) session().CurrentBranch = to;
    });
    announceChange(db, ChangeNotices::Warehouses | ChangeNotices::MasterData, QStringLiteral("库房名称"));
}

namespace {

// Payments name suppliers and receipts of money name customers in one column: only
// the rows of the partner's own kind follow (a supplier and a customer may share a name).
void carryMoneyDocuments(Database &db, const QString &type, const QString &from, const QString &to)
{
    Query q(db);
    q.prepare(QStringLiteral("update 收付款单 set 往来单位=:新名称 where 往来单位=:原名称 and 单据类型=:类型"));
    q.bind(QStringLiteral("新名称"), to).bind(QStringLiteral("原名称"), from).bind(QStringLiteral("类型"), type).exec();
}

void refusePartnerDelete(Database &db, const QString &table, const QString &nameColumn, const QString &type,
                         const QString &who, const QString &name)
{
    if (name.isEmpty()) return;
    // The row being deleted is still there: another of the name keeps the documents' partner.
    if (count(db, QStringLiteral("select count(*) as n from %1 where %2=:名称").arg(table, nameColumn),
              QStringLiteral("名称"), name) > 1)
        return;
    Query q(db);
    q.prepare(QStringLiteral("select count(*) as n from 收付款单 where 往来单位=:名称 and 单据类型=:类型"));
    q.bind(QStringLiteral("名称"), name).bind(QStringLiteral("类型"), type).exec();
    if (q.next() && q.integer(QStringLiteral("n")) > 0)
        throw Refused(QStringLiteral("%1“%2”已用在%3中，不能删除。").arg(who, name, type));
}

} // namespace

void renameSupplier(Database &db, const QString &from, const QString &to)
{
    if (!isRename(from, to)) return;
    carry(db, {{u"出库入库总表", u"供货商"}}, from, to);
    carryMoneyDocuments(db, QStringLiteral("付款单"), from, to);
}

void renameCustomer(Database &db, const QString &from, const QString &to)
{
    if (!isRename(from, to)) return;
    carry(db, {{u"销售总表", u"客户名称"}}, from, to);
    carryMoneyDocuments(db, QStringLiteral("收款单"), from, to);
    announceChange(db, ChangeNotices::Sales | ChangeNotices::MasterData, QStringLiteral("批发客户资料"));
}

void refuseSupplierDelete(Database &db, const QString &name)
{
    refusePartnerDelete(db, QStringLiteral("供货商"), QStringLiteral("供货商名称"), QStringLiteral("付款单"),
                        QStringLiteral("供货商"), name);
}

void refuseCustomerDelete(Database &db, const QString &name)
{
    refusePartnerDelete(db, QStringLiteral("批发客户资料"), QStringLiteral("客户名称"), QStringLiteral("收款单"),
                        QStringLiteral("客户"), name);
}

void deleteArticleReferences(Database &db, qint64 article, const QString &articleName)
{
    const QString id = QStringLiteral("id");
    const QString who = articleName.isEmpty() ? QStringLiteral("该商品") : QStringLiteral("商品“%1”").arg(articleName);
    const qint64 stocked =
        count(db, QStringLiteral("select count(*) as n from 库存总表 where 商品编码=:id and 数量<>0"), id, article)
        + count(db, QStringLiteral("select count(*) as n from 库存尺码表 where 商品编码=:id and 数量<>0"), id, article);
    if (stocked > 0) throw Refused(QStringLiteral("%1还有库存，不能删除。").arg(who));

    struct Use {
        const char16_t *sql;
        const char16_t *what;
    };
    static const Use uses[] = {
        {u"select count(*) as n from 出库入库明细表 where 商品编码=:id", u"采购进货或退货单"},
        {u"select count(*) as n from 入库尺码明细表 where 商品编码=:id", u"采购进货或退货单"},
        {u"select count(*) as n from 库存盘点明细表 where 商品编码=:id", u"库存盘点单"},
        {u"select count(*) as n from 批发明细表 where 商品编码=:id", u"批发单"},
        {u"select count(*) as n from 调拨明细表 where 商品编码=:id", u"库存调拨单"},
        {u"select count(*) as n from 销售明细表 where 条形码 in (select 商品条码 from 商品条码表 where 商品编码=:id)",
         u"销售记录"},
    };
    QStringList found;
    for (const Use &u : uses)
        if (count(db, text(u.sql), id, article) > 0 && !found.contains(text(u.what))) found << text(u.what);
    if (!found.isEmpty())
        throw Refused(QStringLiteral("%1已用在%2中，不能删除。").arg(who, found.join(QStringLiteral("、"))));

    // Nothing refers to it any more: what belongs to it alone goes with it, so its
    // barcodes no longer scan and its empty stock rows no longer show.
    for (const char16_t *sql : {u"delete from 商品条码表 where 商品编码=:id", u"delete from 尺码条码设置 where 商品编号=:id",
                                u"delete from 颜色条码设置 where 商品编号=:id", u"delete from 库存尺码表 where 商品编码=:id",
                                u"delete from 库存总表 where 商品编码=:id"}) {
        Query q(db);
        q.prepare(text(sql));
        q.bind(id, article).exec();
    }
    announceChange(db, ChangeNotices::Stock | ChangeNotices::MasterData, QStringLiteral("商品条码表"));
}

} // namespace references
