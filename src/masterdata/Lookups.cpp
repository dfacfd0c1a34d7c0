/*
 * Runs the lookups that grids and document windows are filled from, each reading one column of the
 * matching rows, in stored order, into a QStringList. WarehouseBranch instead reuses a statement
 * kept on the connection and finishes it after reading at most one row, so the same statement can
 * serve the next call.
 */
#include "masterdata/Lookups.h"

QStringList SizesOfRule(Database &db, const QString &rule)
{
    Query q(db);
    // Sorting by 排序编号 first and id second gives sizes with equal numbers in the order they were
    // inserted.
    q.prepare(QStringLiteral("select 尺码 from 商品尺码 where 尺码规则=:尺码规则 order by 排序编号,id"));
    q.bind(QStringLiteral("尺码规则"), rule).exec();
    QStringList sizes;
    while (q.next()) sizes << q.value(0).toString();
    return sizes;
}

QStringList ColoursOfGroup(Database &db, const QString &group)
{
    // Ordered by the key so both engines give the order of insertion.
    Query q(db);
    q.prepare(QStringLiteral("select 颜色 from 颜色列表 where 颜色组=:颜色组 order by id"));
    q.bind(QStringLiteral("颜色组"), group).exec();
    QStringList colours;
    while (q.next()) colours << q.value(0).toString();
    return colours;
}

namespace {
// Reads the named column of each remaining row of an executed query, leaving the query past its
// last row.
QStringList column(Query &q, const QString &name)
{
    QStringList out;
    while (q.next()) out << q.text(name);
    return out;
}
} // namespace

QStringList WarehousesForOperator(Database &db, const QString &user, const QString &branch)
{
    Query q(db);
    // Only the exact user name admin sees every warehouse; any other user sees only those whose
    // 所属分店 equals branch, so an unknown branch gives an empty list.
    if (user == u"admin") {
        q.exec(QStringLiteral("select 库房名称 from 库房名称 order by id"));
    } else {
        q.prepare(QStringLiteral("select 库房名称 from 库房名称 where 所属分店=:所属分店 order by id"));
        q.bind(QStringLiteral("所属分店"), branch).exec();
    }
    return column(q, QStringLiteral("库房名称"));
}

QStringList SupplierNames(Database &db)
{
    Query q(db);
    q.exec(QStringLiteral("select 供货商名称 from 供货商 order by id"));
    return column(q, QStringLiteral("供货商名称"));
}

QStringList GuideNames(Database &db)
{
    Query q(db);
    q.exec(QStringLiteral("select 姓名 from 导购员 order by id"));
    return column(q, QStringLiteral("姓名"));
}

QString WarehouseBranch(Database &db, const QString &warehouse, bool *exists)
{
    // Kept on the connection: every sale asks it.
    Query &q = db.cachedQuery(QStringLiteral("select 所属分店 from 库房名称 where 库房名称=:库房名称 order by id"));
    q.bind(QStringLiteral("库房名称"), warehouse).exec();
    // When several warehouses share the name, only the one with the smallest id is read.
    const bool found = q.next();
    if (exists) *exists = found;
    const QString branch = found ? q.text(QStringLiteral("所属分店")) : QString();
    // Ends the read so the kept statement can be bound and run again on the next call.
    q.finish();
    return branch;
}
