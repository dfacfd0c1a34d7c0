#pragma once

#include "app/Database.h"
#include "app/Money.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The one way the tests build a small shop: sizes, colours, branches, warehouses,
// articles, barcodes, members, suppliers and customers as the master-data windows
// store them, and stock and balances moved through the postings' own ledger and
// partner balances, so the three stock stores and the balances agree as they do
// after real documents. Each subsystem's fixture is a short list of these calls.
class ShopBuilder {
public:
    explicit ShopBuilder(Database &db) : db_(db) {}

    // A size rule with its sizes in this order (排序编号 1, 2, …).
    ShopBuilder &sizes(const QString &rule, const QStringList &sizes);
    ShopBuilder &colours(const QString &group, const QStringList &colours);
    ShopBuilder &branch(const QString &name);
    ShopBuilder &warehouse(const QString &name, const QString &branch = QStringLiteral("总部"));

    struct Article {
        QString name, articleNo, sizeRule, colourGroup;
        QString cost = QStringLiteral("50");    // 预设进价
        QString price = QStringLiteral("100");  // 零售价格
        QString category = {};                  // 商品类别
    };
    // Returns the new article's id; it starts with no stock.
    qint64 article(const Article &a);
    ShopBuilder &barcode(qint64 article, const QString &size, const QString &colour, const QString &code,
                         const QString &articleNo = {});

    // Stock of one size and colour comes in: the size row, the warehouse's row and
    // the article's total move together, as a receipt moves them.
    ShopBuilder &stock(qint64 article, const QString &warehouse, const QString &size, const QString &colour,
                       int quantity);

    ShopBuilder &memberType(const QString &name, const QVariant &rate);
    // Returns the member's id.
    qint64 member(const QString &card, const QString &name, const QString &type, const QString &storedValue = {});
    // A supplier we owe `payable`, a wholesale customer who owes us `receivable`:
    // the opening balance moves as the payment documents move it.
    ShopBuilder &supplier(const QString &name, const QString &payable = {});
    ShopBuilder &customer(const QString &name, const QString &receivable = {});

private:
    Database &db_;
};
