#pragma once

#include "wholesale/WholesaleFixture.h"

#include <gtest/gtest.h>

#include "customers/Accounts.h"
#include "sales/Wholesale.h"
#include "stock/PurchaseReceipt.h"
#include "stock/PurchaseReturn.h"
#include "stock/ReceiptEdit.h"
#include "stock/StockInEntry.h"
#include "stock/StockOutEntry.h"

// A shop with goods, a supplier and a wholesale customer, and the postings that
// move their balances, each through the program's own posting code.
namespace accountsfixture {

using namespace salesfixture;

inline const QString kSupplier = QStringLiteral("海风服饰");
inline const QString kCustomer = QStringLiteral("东门批发部");

// A partner as the list window stores one: the typed balance is also the opening balance.
inline void addPartners(Database &db, const QString &supplierOpening, const QString &customerOpening)
{
    addSupplier(db, kSupplier, supplierOpening);
    addCustomer(db, kCustomer, customerOpening);
    Query q(db);
    q.exec(QStringLiteral("select max(id) as id from 供货商"));
    q.next();
    accounts::keepOpeningBalance(db, accounts::Side::Supplier, q.value(QStringLiteral("id")));
    q.exec(QStringLiteral("select max(id) as id from 批发客户资料"));
    q.next();
    accounts::keepOpeningBalance(db, accounts::Side::Customer, q.value(QStringLiteral("id")));
}

inline PostingContext on(const QDate &day, QTime time = QTime(10, 0)) { return at(QDateTime(day, time)); }

// A purchase receipt of 2 shirts (S 黑) into 总仓, dated day.
inline QString receive(Database &db, Database &temp, qint64 article, const QDate &day, const QString &payable,
                       const QString &paid, const QString &supplier = kSupplier, QTime time = QTime(10, 0))
{
    SizeColourGrid g = SizeColourGrid::forArticle(db, article);
    g.place(QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("2"));
    StockInEntry(db, temp).confirmGrid({article, QStringLiteral("衬衫"), QStringLiteral("A01"), Money::fromInt(50), QString()}, g);
    ReceiptHeader h{day, QStringLiteral("总仓"), supplier, payable, paid, QStringLiteral("小王"), QString()};
    return PurchaseReceipt(db, temp).post(h, on(day, time)).number;
}

// The receipt edited: its amounts changed, its lines kept.
inline void editReceipt(Database &db, Database &temp, const QString &number, const QString &payable, const QString &paid)
{
    ReceiptEdit edit(db, temp);
    const std::optional<StoredReceipt> r = edit.open(number);
    ASSERT_TRUE(r.has_value());
    edit.save(number, {r->date, r->warehouse, r->supplier, payable, paid, r->employee, r->remark});
}

// A purchase return of one shirt (S 黑) from 总仓.
inline QString giveBack(Database &db, Database &temp, qint64 article, const QDate &day, const QString &payable,
                        const QString &paid, const QString &supplier = kSupplier, QTime time = QTime(10, 0))
{
    SizeColourGrid g = SizeColourGrid::forArticle(db, article);
    g.place(QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("1"));
    stockout::confirm(db, temp, shirtIn(article), g);
    PurchaseReturn::Header h{day, QStringLiteral("总仓"), supplier, payable, paid, QStringLiteral("小王"), QString()};
    return PurchaseReturn(db, temp).post(h, on(day, time)).number;
}

// A wholesale of `pieces` shirts (S 黑) at `price` each, `paid` paid now.
inline QString sell(Database &db, Database &temp, qint64 article, const QDate &day, int pieces, const QString &price,
                    const QString &paid, const QString &customer = kCustomer, QTime time = QTime(10, 0))
{
    enterLine(db, temp, shirtIn(article), {{QStringLiteral("S"), QStringLiteral("黑"), QString::number(pieces)}}, price);
    Wholesale::Header h{day, QStringLiteral("总仓"), customer, paid, QStringLiteral("小李")};
    return Wholesale(db, temp).post(h, on(day, time)).number;
}

inline accounts::Posted pay(Database &db, accounts::Side side, const QDate &day, const QString &amount,
                            const QString &partner = QString(), QTime time = QTime(10, 0))
{
    const QString who = partner.isEmpty() ? (side == accounts::Side::Supplier ? kSupplier : kCustomer) : partner;
    return accounts::post(db, side, {day, who, amount, QStringLiteral("现金"), QStringLiteral("小王"), QString()}, on(day, time));
}

inline Money stored(Database &db, accounts::Side side, const QString &partner = QString())
{
    const QString who = partner.isEmpty() ? (side == accounts::Side::Supplier ? kSupplier : kCustomer) : partner;
    return accounts::balance(db, side, who).value_or(Money::fromInt(-999999));
}

// "type:effect:balance" per line of a statement, the balance brought forward first.
inline QStringList lines(const accounts::Statement &s)
{
    QStringList out;
    for (const accounts::Entry &e : s.entries)
        out << QStringLiteral("%1:%2:%3").arg(e.type, e.effect.toString(), e.balance.toString());
    return out;
}

} // namespace accountsfixture
