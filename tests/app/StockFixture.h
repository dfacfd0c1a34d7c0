/*
 * Helpers that write small shop data into a Database for the login, overview and main-window
 * tests. exec prepares, binds and runs one statement, and addOperator and addSale write their rows
 * through it. The size, colour, warehouse, article and stock helpers each build a fresh
 * ShopBuilder over the same Database, so no state is held between calls. addStock takes the
 * article id that addArticle returns, so an article has to be added before its stock.
 */
#pragma once

#include "app/Database.h"
#include "support/ShopBuilder.h"

#include <QString>
#include <QStringList>

// Small shop data for the login, overview and main-window tests.
namespace fixture {

// Binding follows prepare, so each key of params is matched against the named parameters of this
// statement's text; an empty map binds nothing.
inline void exec(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
}

// The default rights are five strings of twenty '1' characters, which grants every position of all
// five groups. rights.value(i) yields a null QString for any group the list lacks, so a shorter
// list stores empty rights for the remaining groups. storedPassword goes in unchanged, so a test
// can pass either a hash from hashPassword or plain text.
inline void addOperator(Database &db, const QString &user, const QString &storedPassword,
                        const QString &branch = QStringLiteral("总部"),
                        const QStringList &rights = QStringList(5, QStringLiteral("11111111111111111111")))
{
    exec(db, QStringLiteral("insert into 登陆 (用户,密码,部门,right1,right2,right3,right4,right5) "
                            "values (:u,:p,:b,:r1,:r2,:r3,:r4,:r5)"),
         {{QStringLiteral("u"), user}, {QStringLiteral("p"), storedPassword}, {QStringLiteral("b"), branch},
          {QStringLiteral("r1"), rights.value(0)}, {QStringLiteral("r2"), rights.value(1)},
          {QStringLiteral("r3"), rights.value(2)}, {QStringLiteral("r4"), rights.value(3)},
          {QStringLiteral("r5"), rights.value(4)}});
}

inline void addSizes(Database &db, const QString &rule, const QStringList &sizes) { ShopBuilder(db).sizes(rule, sizes); }

inline void addColours(Database &db, const QString &group, const QStringList &colours)
{
    ShopBuilder(db).colours(group, colours);
}

inline void addWarehouse(Database &db, const QString &name) { ShopBuilder(db).warehouse(name); }

// Returns the new article's id (retail price 100, purchase price 50, no stock).
inline qint64 addArticle(Database &db, const QString &name, const QString &articleNo, const QString &rule,
                         const QString &group)
{
    return ShopBuilder(db).article({.name = name, .articleNo = articleNo, .sizeRule = rule, .colourGroup = group});
}

// Stock of one size and colour comes into a warehouse (all three stores move).
inline void addStock(Database &db, qint64 article, const QString &warehouse, const QString &size, const QString &colour,
                     int quantity)
{
    ShopBuilder(db).stock(article, warehouse, size, colour, quantity);
}

// A sale header and one line at the given moment.
inline void addSale(Database &db, const QDateTime &at, int pieces, const QString &amount, const QString &cash,
                    const QString &account, const QString &voucher, const QString &card)
{
    // The sale number is "LS" followed by the moment to the second, so a sale at 09:30 today gets
    // LS, today's yyyyMMdd and 093000. The detail line below derives the same number and time,
    // which ties it to this header; money amounts are passed as text.
    exec(db, QStringLiteral("insert into 销售总表 (销售单号,日期时间,折后金额,现金收入,账户支付,代金卷,信用卡收取) "
                            "values (:no,:t,:a,:c,:ac,:v,:cd)"),
         {{QStringLiteral("no"), QStringLiteral("LS") + at.toString(QStringLiteral("yyyyMMddHHmmss"))},
          {QStringLiteral("t"), at}, {QStringLiteral("a"), amount}, {QStringLiteral("c"), cash},
          {QStringLiteral("ac"), account}, {QStringLiteral("v"), voucher}, {QStringLiteral("cd"), card}});
    exec(db, QStringLiteral("insert into 销售明细表 (销售单号,日期时间,数量) values (:no,:t,:q)"),
         {{QStringLiteral("no"), QStringLiteral("LS") + at.toString(QStringLiteral("yyyyMMddHHmmss"))},
          {QStringLiteral("t"), at}, {QStringLiteral("q"), pieces}});
}

} // namespace fixture
