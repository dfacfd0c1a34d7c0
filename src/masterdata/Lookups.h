#pragma once

#include "app/Database.h"

#include <QString>
#include <QStringList>

// The two lookups every size-by-colour grid is built from.

// The size labels of a size rule, smaller 排序编号 first; sizes with equal numbers
// keep the order in which they were added. Empty for a rule without sizes.
QStringList SizesOfRule(Database &db, const QString &rule);

// The colour names of a colour group in the order they were added. Empty for a
// group without colours.
QStringList ColoursOfGroup(Database &db, const QString &group);

// The choices a document window offers, in the order they were added.
// The warehouses an operator may post into: all of them for "admin", otherwise
// those of the operator's branch (所属分店).
QStringList WarehousesForOperator(Database &db, const QString &user, const QString &branch);
// The branch a warehouse belongs to (所属分店); "" and *exists false when there is
// no such warehouse.
QString WarehouseBranch(Database &db, const QString &warehouse, bool *exists = nullptr);
// Every supplier's name (供货商名称).
QStringList SupplierNames(Database &db);
// The shop's guides (导购员.姓名), offered as 经手员工.
QStringList GuideNames(Database &db);
