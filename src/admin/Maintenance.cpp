#include "admin/Maintenance.h"

#include "app/Notices.h"
#include "app/SchemaUpgrade.h"
#include "sales/SalesFigures.h"
#include "app/Udm.h"

namespace admin {

bool isInitialisationCode(const QString &typed) { return typed == QStringLiteral("460518"); }

void initialiseData(Database &db, const InitialisationChoice &choice)
{
    const QStringList statements = initialisationStatements(choice);
    if (statements.isEmpty()) return;
    Transaction tx(db);
    // No posting may run between the deletes (another workstation's sale would
    // land half in the emptied tables).
    db.lockPostings();
    Query q(db);
    for (const QString &sql : statements) q.exec(sql);
    ChangeNotices::Changes what = ChangeNotices::MasterData;
    if (choice.members) what |= ChangeNotices::Members;
    if (choice.stock || choice.goods) what |= ChangeNotices::Stock | ChangeNotices::Sales;
    announceChange(db, what);
    tx.commit();
}

QStringList oldDataRepairStatements()
{
    // The variant's barcode row: same article, colour and size (an empty size or
    // colour matches an empty or missing one).
    const QString variant = QStringLiteral(
        "from 商品条码表 b where b.商品编码=库存尺码表.商品编码 "
        "and coalesce(b.颜色,'')=coalesce(库存尺码表.颜色,'') and coalesce(b.尺码,'')=coalesce(库存尺码表.商品尺码,'')");
    return {QStringLiteral("update 库存尺码表 set 商品条码=coalesce((select min(b.商品条码) %1),'') where 商品条码 is null").arg(variant),
            QStringLiteral("update 库存尺码表 set 货号=coalesce((select min(b.商品货号) %1),'') where 货号 is null").arg(variant)};
}

qint64 repairOldStockRows(Database &db, const std::function<void(int, int)> &done)
{
    const QStringList statements = oldDataRepairStatements();
    Transaction tx(db);
    db.lockPostings();
    qint64 changed = 0;
    int n = 0;
    for (const QString &sql : statements) {
        Query q(db);
        q.exec(sql);
        changed += q.numRowsAffected();
        if (done) done(++n, int(statements.size()));
    }
    announceChange(db, ChangeNotices::Stock);
    tx.commit();
    return changed;
}

QStringList upgradeRestored(TDM &dm)
{
    SchemaUpgrade upgrade([&dm]() -> Database & { return dm.ADObuding(); }, dm.ADOConnection1,
                          dm.networkMode() ? QStringLiteral("sql") : QStringLiteral("access"));
    const SchemaUpgrade::Result r = upgrade.run();
    QStringList notices = r.notices;
    // The restored file's kept sales figures are built again from its lines,
    // whichever program and version wrote them.
    if (r.refused.isEmpty() && !r.failed) {
        try {
            salesfigures::rebuild(dm.ADOConnection1);
        } catch (const DbError &e) {
            notices << QStringLiteral("销售汇总数据重建失败：%1").arg(e.text());
        }
    }
    if (!r.refused.isEmpty())
        notices << QStringLiteral("恢复的数据需要升级，但当前登录没有修改数据表结构的权限。"
                                  "请运行数据库设置程序，用数据库所有者的登录点“升级数据库”完成升级。\n\n%1")
                       .arg(r.refused);
    return notices;
}

} // namespace admin
