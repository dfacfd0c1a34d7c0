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

// A shop from before wholesale money and top-ups went through the close: the
// patches add the new columns, and every wholesale posted before counts as handed
// over, so the first close does not gather them; older top-ups belong to no shift.
TEST_P(ShiftUpgrade, AnOlderShopHandsOverItsPastWholesalesAndKeepsItsTopUpsOutOfTheShift)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    {
        TDM &dm = shop.open();
        Database &db = dm.ADOConnection1;
        Shop g(db);
        Seller seller(db, dm.ADOtemp, g);
        const QString retail = seller.sell(Seller::cash(), "50", "1", at(kCashier, 9));
        wholesale(db, dm.ADOtemp, g, 1, "150", "150", at(kCashier, 10));
        topUp(db, "30", "现金", at(kCashier, 11));
        db.execute(S("DROP INDEX ix_充值记录_3"));
        for (const char *c : {"操作员", "付款方式", "交班编号"})
            db.execute(S("ALTER TABLE 充值记录 DROP COLUMN %1").arg(S(c)));
        for (const char *c : {"批发笔数", "批发实付", "充值笔数", "充值现金"})
            db.execute(S("ALTER TABLE 交班记录 DROP COLUMN %1").arg(S(c)));
        db.execute(S("ALTER TABLE 出库入库总表 DROP COLUMN 录入时间"));
        db.execute(S("update 版本号 set 版本号='201306010072'"));
        shop.close();
    }
    TDM &dm = shop.open();
    Database &db = dm.ADOConnection1;
    EXPECT_EQ(count(db, S("select count(*) from 销售总表 where 销售类型='批发' and 交班完毕='是' and 交班编号 is null")), 1);
    EXPECT_EQ(count(db, S("select count(*) from 销售总表 where 销售类型='零售' and 交班完毕='否'")), 1);
    const sales::ShiftSummary s = sales::Shift(db).summary(kCashier);
    EXPECT_EQ(s.totals.headers(), 1);
    EXPECT_EQ(s.totals.wholesales, 0);
    EXPECT_EQ(s.totals.topUps, 0);
    EXPECT_EQ(s.expectedCash(), M("50"));
    for (const auto &[table, column] : {std::pair{"充值记录", "操作员"}, std::pair{"充值记录", "付款方式"}, std::pair{"充值记录", "交班编号"},
                                        std::pair{"交班记录", "批发实付"}, std::pair{"交班记录", "充值现金"},
                                        std::pair{"交班记录", "批发笔数"}, std::pair{"交班记录", "充值笔数"},
                                        std::pair{"出库入库总表", "录入时间"}})
        EXPECT_NO_THROW(Query(db).exec(S("select %1 from %2").arg(S(column), S(table)))) << table << "." << column;
    EXPECT_NO_THROW(db.execute(S("DROP INDEX ix_充值记录_3")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ShiftUpgrade, ::testing::ValuesIn(testEngines()), EngineParamName());
