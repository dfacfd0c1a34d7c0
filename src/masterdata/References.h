#pragma once

#include "app/Database.h"

#include <QString>

// Rows refer to warehouses, branches and suppliers by name and to articles by id.
// These rules keep those references true when a master-data row is renamed or
// deleted. Each runs inside the transaction that stores the master-data row, so
// the row and every reference to it change together or not at all.
namespace references {

// A change the data does not allow (the text says why, in the user's words).
// Thrown inside the transaction, it rolls the whole change back.
class Refused : public DbError {
public:
    explicit Refused(const QString &text) : DbError(text) {}
};

// The warehouse named from is now named to: its stock rows, purchase and count
// documents and their lines, wholesale lines and transfers follow. Refused when another
// warehouse already has the name to (their stock would merge). Nothing happens
// when from is empty or equals to.
void renameWarehouse(Database &db, const QString &from, const QString &to);
// A warehouse may be deleted only when none of its stock rows holds a quantity
// and no transfer names it.
void refuseWarehouseDelete(Database &db, const QString &name);

// The branch named from is now named to: its warehouses and operators follow,
// and so does the session of an operator of that branch once it is stored.
void renameBranch(Database &db, const QString &from, const QString &to);

// The supplier named from is now named to: the purchase documents and the
// payments (付款单) that name it follow.
void renameSupplier(Database &db, const QString &from, const QString &to);
// The wholesale customer named from is now named to: the wholesales and the
// receipts of money (收款单) that name it follow.
void renameCustomer(Database &db, const QString &from, const QString &to);
// A supplier or wholesale customer may be deleted only while no payment or
// receipt of money names it (unless another row of the same name remains, which
// the documents then still name).
void refuseSupplierDelete(Database &db, const QString &name);
void refuseCustomerDelete(Database &db, const QString &name);

// Before an article is deleted: refused while it has stock or is named in a
// purchase, count, wholesale, transfer or sale line; otherwise its barcodes, its size and
// colour codes and its empty stock rows go with it.
void deleteArticleReferences(Database &db, qint64 article, const QString &articleName);

} // namespace references
