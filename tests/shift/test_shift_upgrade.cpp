#include "ShiftFixture.h"
#include "app/Session.h"
#include "app/schema/Schema.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace shiftfixture;

namespace {
class ShiftUpgrade : public ::testing::TestWithParam<Engine> {};
}

// A shop from before shifts were closed: the shipped patches add the shift table
// and the header's shift number, and count every earlier sale as handed over, so
// the first close gathers only what is sold from then on.
TEST_P(ShiftUpgrade, AnOlderShopGetsTheShiftTableAndItsPastSalesHandedOver)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    {
        TDM &dm = shop.open();
        Database &db = dm.ADOConnection1;
        Shop g(db);
        Seller seller(db, dm.ADOtemp, g);
        seller.sell(Seller::cash(), "50", "1", at(kCashier, 9));
        seller.sell(Seller::cash(), "60", "1", at(S("另一位"), 10));
        db.execute(S("DROP TABLE 交班记录"));
        db.execute(S("DROP INDEX ix_销售总表_6"));
        db.execute(S("DROP INDEX ix_销售总表_7"));
        db.execute(S("ALTER TABLE 销售总表 DROP COLUMN 交班编号"));
        db.execute(S("update 版本号 set 版本号='201306010023'"));
        shop.close();
    }
    TDM &dm = shop.open();
    Database &db = dm.ADOConnection1;
    EXPECT_EQ(count(db, S("select count(*) from 销售总表 where 交班完毕='是' and 交班编号 is null")), 2);
    EXPECT_EQ(count(db, S("select count(*) from 交班记录")), 0);
    EXPECT_TRUE(sales::Shift(db).summary(kCashier).empty());
    // The new table is the catalogue's, keys and all.
    const schema::Table *t = schema::findTable(S("交班记录"));
    ASSERT_TRUE(t);
    for (const schema::Column &c : t->columns)
        EXPECT_NO_THROW(Query(db).exec(QStringLiteral("select %1 from 交班记录").arg(c.name))) << c.name.toStdString();
    Query key(db);
    key.prepare(S("insert into 交班记录 (操作员) values ('x') returning id"));
    EXPECT_GT(key.execReturningKey(), 0);
    Query dup(db);
    dup.prepare(S("insert into 交班记录 (交班编号) values ('JB2026121201')"));
    dup.exec();
    EXPECT_THROW(dup.exec(), DbError);   // shift numbers are unique
}

INSTANTIATE_TEST_SUITE_P(Engines, ShiftUpgrade, ::testing::ValuesIn(testEngines()), EngineParamName());
