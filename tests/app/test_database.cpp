/*
 * Checks the Database layer: Query::rewrite turning named parameters into positional ones, typed
 * binding and reading back, rebinding a prepared statement, rollback and commit of a Transaction,
 * and keys returned inside a transaction. The engine tests run once for each engine from
 * testEngines(). Each one first passes its engine to QV_REQUIRE_ENGINE and builds its own
 * TestShop, so no rows carry over from one test to the next.
 */
#include "app/Database.h"
#include "app/schema/Schema.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

TEST(StatementConvention, NamedParametersBecomePositionalOutsideQuotes)
{
    QStringList names;
    // The expected output shows the rule: ':not' inside quotes and the '::' cast are left alone,
    // while each :name outside them becomes ? and is recorded in order, duplicates included, so
    // 版本号1 appears twice in names.
    const QString sql = Query::rewrite(
        QStringLiteral("select * from 命令表 where 版本号>:版本号1 and 版本号<=:版本号2 and x=':not' and y::text=:版本号1"), &names);
    EXPECT_EQ(sql, QStringLiteral("select * from 命令表 where 版本号>? and 版本号<=? and x=':not' and y::text=?"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("版本号1"), QStringLiteral("版本号2"), QStringLiteral("版本号1")}));
}

class DatabaseOnEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(DatabaseOnEngines, BindsTypedValuesAndReadsThemBack)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Query q(db);
    // The article number A'01 holds a quote, and the pattern %'0% below finds the row again, so
    // the bound value keeps the quote intact.
    q.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,零售价格,数量) values (:名称,:货号,:价格,:数量)"));
    q.bind(QStringLiteral("名称"), QStringLiteral("男士衬衫"))
        .bind(QStringLiteral("货号"), QStringLiteral("A'01"))
        .bind(QStringLiteral("价格"), QVariant::fromValue(Money::parse(QStringLiteral("178.5")).value()))
        .bind(QStringLiteral("数量"), 0)
        .exec();
    q.prepare(QStringLiteral("select * from 商品列表 where 货号 like :p"));
    q.bind(QStringLiteral("p"), QStringLiteral("%'0%")).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("商品名称")), QStringLiteral("男士衬衫"));
    // The price goes in as Money parsed from "178.5" and reads back as 178.5 both through money()
    // and through text().
    EXPECT_EQ(q.money(QStringLiteral("零售价格")).toString(), QStringLiteral("178.5"));
    EXPECT_EQ(q.text(QStringLiteral("零售价格")), QStringLiteral("178.5"));
    EXPECT_FALSE(q.next());
}

// A prepared statement run again keeps the values not bound anew, whatever order
// the names are bound in and however often a name appears in the text.
TEST_P(DatabaseOnEngines, ARunAgainKeepsTheValuesNotBoundAnew)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Query q(db);
    // 名称 appears twice in the text and fills both 商品名称 and 备注, so one bind feeds two positions.
    q.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,备注,零售价格,数量) values (:名称,:货号,:名称,:价格,0)"));
    q.bind(QStringLiteral("名称"), QStringLiteral("衬衫")).bind(QStringLiteral("货号"), QStringLiteral("A1"))
        .bind(QStringLiteral("价格"), 10).exec();
    q.bind(QStringLiteral("货号"), QStringLiteral("A2")).exec();                 // only the number changes
    q.bind(QStringLiteral("价格"), 30).bind(QStringLiteral("名称"), QStringLiteral("大衣")).exec();   // out of order
    // Binding a name that the statement does not contain throws DbError.
    EXPECT_THROW(q.bind(QStringLiteral("没有"), 1), DbError);
    Query r(db);
    r.exec(QStringLiteral("select 商品名称,货号,备注,零售价格 from 商品列表 order by id"));
    // Null and "" are told apart from one run to the next.
    auto stored = [&](const QString &where) {
        Query c(db);
        c.exec(QStringLiteral("select count(*) as n from 商品列表 where 商品名称='鞋' and ") + where);
        return c.next() ? c.integer(QStringLiteral("n")) : -1;
    };
    QStringList rows;
    while (r.next())
        rows << QStringLiteral("%1/%2/%3/%4").arg(r.text(QStringLiteral("商品名称")), r.text(QStringLiteral("货号")),
                                                  r.text(QStringLiteral("备注")), r.text(QStringLiteral("零售价格")));
    // First run: everything bound. Second run: only 货号 changes to A2, while the name and price 10
    // are kept. Third run: the name and price change, and A2 is kept.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("衬衫/A1/衬衫/10"), QStringLiteral("衬衫/A2/衬衫/10"), QStringLiteral("大衣/A2/大衣/30")}));
    // The first run binds a null QVariant of QString type for 货号 and the second binds an empty
    // string; both keep 鞋 as the name.
    q.bind(QStringLiteral("名称"), QStringLiteral("鞋")).bind(QStringLiteral("货号"), QVariant(QMetaType::fromType<QString>())).exec();
    q.bind(QStringLiteral("货号"), QStringLiteral("")).exec();
    EXPECT_EQ(stored(QStringLiteral("货号 is null")), 1);
    EXPECT_EQ(stored(QStringLiteral("货号=''")), 1);
}

TEST_P(DatabaseOnEngines, TransactionRollsBackUnlessCommitted)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    {
        // The Transaction is destroyed at the end of this block without a commit, which must undo
        // the insert and leave zero rows.
        Transaction tx(db);
        Query(db).exec(QStringLiteral("insert into 分店 (分店) values ('一店')"));
    }
    Query q(db);
    q.exec(QStringLiteral("select count(*) as n from 分店"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("n")), 0);
}

// The key of a new row is read inside the posting's transaction, and the posting
// still commits while the statement that gave it is alive and used again.
TEST_P(DatabaseOnEngines, KeysReturnedInsideATransactionLetItCommit)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Query insert(db);
    // The returning id clause supplies the key that execReturningKey reads back.
    insert.prepare(QStringLiteral("insert into 分店 (分店) values (:n) returning id"));
    Transaction tx(db);
    const qint64 first = insert.bind(QStringLiteral("n"), QStringLiteral("一店")).execReturningKey();
    const qint64 second = insert.bind(QStringLiteral("n"), QStringLiteral("二店")).execReturningKey();
    // Keys grow in insertion order, so the second branch gets the larger id.
    EXPECT_GT(second, first);
    EXPECT_NO_THROW(tx.commit());
    Query q(db);
    q.exec(QStringLiteral("select count(*) as n from 分店"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(QStringLiteral("n")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseOnEngines, ::testing::ValuesIn(testEngines()), EngineParamName());
