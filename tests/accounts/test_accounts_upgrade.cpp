/*
 * Checks, on each test engine, how the accounts upgrade fills partners' opening balances. The
 * first test makes a database look older: it drops the money-document table and both
 * opening-balance columns, rewinds the stored version and seeds balances and documents. It then
 * reopens the shop so the upgrade can run. The second test calls storeUnexplainedOpeningBalances
 * directly on a current shop. Both end by checking the stored openings and that each partner's
 * statement agrees with its stored balance.
 */
#include "AccountsFixture.h"

#include "app/Session.h"
#include "app/schema/Schema.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace accountsfixture;
using accounts::Side;

namespace {

// Carries only the engine parameter; every test builds its own TestShop from it.
class AccountsUpgrade : public ::testing::TestWithParam<Engine> {};

} // namespace

// A database from before payments were kept: the upgrade adds the money documents
// and stores, once, each partner's balance that its documents do not explain as its
// opening balance, so its statement agrees with the stored balance at once.
TEST_P(AccountsUpgrade, ExistingPartnersGetTheUnexplainedPartOfTheirBalanceAsOpeningBalance)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam(), false);
    paths().programDir = QStringLiteral(QV_BIN_DIR);
    const QDate day(2026, 3, 5);
    {
        Database &db = shop.open().ADOConnection1;
        db.execute(QStringLiteral("DROP TABLE 收付款单"));
        db.execute(QStringLiteral("ALTER TABLE 供货商 DROP COLUMN 期初应付"));
        db.execute(QStringLiteral("ALTER TABLE 批发客户资料 DROP COLUMN 期初应收"));
        // An old version number is what makes the next open treat this database as one to upgrade.
        db.execute(QStringLiteral("update 版本号 set 版本号='201306010044'"));
        addSupplier(db, QStringLiteral("甲"), QStringLiteral("1000"));
        addSupplier(db, QStringLiteral("乙"), QStringLiteral("300.25"));
        // 甲's expected opening of 750 is its stored 1000, less the 400 this receipt leaves owing
        // (500 − 100), plus the 150 the return takes back (200 − 50).
        addDocument(db, QStringLiteral("JH2026030501"), QStringLiteral("采购入库"), day, QStringLiteral("500"), QStringLiteral("100"), QStringLiteral("甲"));
        addDocument(db, QStringLiteral("TH2026030501"), QStringLiteral("采购退货"), day, QStringLiteral("200"), QStringLiteral("50"), QStringLiteral("甲"));
        addCustomer(db, QStringLiteral("丙"), QStringLiteral("800"));
        addSale(db, QStringLiteral("PF202603050001"), QDateTime(day, QTime(9, 0)), QString(), QString(), QStringLiteral("100"), {},
                QStringLiteral("批发"));
        // Made a wholesale to 丙 for 600 with 100 paid, so the opening expected for 丙 is 800 − 500
        // = 300.
        exec(db, QStringLiteral("update 销售总表 set 折后金额=600, 客户名称='丙' where 销售单号='PF202603050001'"));
        // A retail sale never moves a receivable.
        addSale(db, QStringLiteral("LS202603050001"), QDateTime(day, QTime(9, 0)), QString(), QString(), QStringLiteral("70"), {});
        // Were this retail sale counted, 丙's opening would change by 90 − 70, so the expected 300
        // catches it.
        exec(db, QStringLiteral("update 销售总表 set 折后金额=90, 客户名称='丙' where 销售单号='LS202603050001'"));
        // The second open below sees the rewound version, and the reference taken from the first
        // open is not used after this.
        shop.close();
    }
    Database &db = shop.open().ADOConnection1;
    EXPECT_EQ(money(db, QStringLiteral("select 期初应付 from 供货商 where 供货商名称='甲'")), Money::fromInt(750));
    // 乙 has no documents, so the whole stored balance, cents included, becomes its opening.
    EXPECT_EQ(money(db, QStringLiteral("select 期初应付 from 供货商 where 供货商名称='乙'")), Money::parse(QStringLiteral("300.25")).value());
    EXPECT_EQ(money(db, QStringLiteral("select 期初应收 from 批发客户资料 where 客户名称='丙'")), Money::fromInt(300));
    for (const auto &[side, name] : {std::pair{Side::Supplier, QStringLiteral("甲")}, std::pair{Side::Customer, QStringLiteral("丙")}}) {
        const accounts::Statement s = accounts::statement(db, side, name, day.addDays(-1), day);
        EXPECT_TRUE(s.agrees()) << s.verdict().toStdString();
    }
    // The money documents can be posted at once.
    const accounts::Posted p = accounts::post(db, Side::Supplier, {QDate::currentDate(), QStringLiteral("甲"), QStringLiteral("50"), {}, {}, {}},
                                              at());
    // The upgrade leaves the stored balance at 1000, so a payment of 50 leaves 950.
    EXPECT_EQ(p.balance, Money::fromInt(950));
    Query v(db);
    v.exec(QStringLiteral("select 版本号 from 版本号"));
    ASSERT_TRUE(v.next());
    // After the upgrade the version row holds the current schema version.
    EXPECT_EQ(v.text(QStringLiteral("版本号")), QString::fromLatin1(schema::kSchemaVersion));
}

// Runs every AccountsUpgrade test once for each engine that testEngines returns.
INSTANTIATE_TEST_SUITE_P(Engines, AccountsUpgrade, ::testing::ValuesIn(testEngines()), EngineParamName());

// Partners written straight into the tables (the demonstration shop does) get the
// same opening balance as the upgrade gives; one that has its opening balance keeps it.
TEST_P(AccountsUpgrade, PartnersWithoutOpeningBalanceGetTheUnexplainedPart)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    GoodsShop goods(db);
    const QDate today = QDate::currentDate();
    addSupplier(db, kSupplier, QStringLiteral("10"));
    addCustomer(db, kCustomer, QStringLiteral("20"));
    // The expected openings are the typed 10 and 20, so the receipt, the sale and the receipt of
    // money must each move the stored balance by what their documents explain.
    receive(db, shop.temp(), goods.shirt, today, QStringLiteral("300"), QStringLiteral("100"));
    sell(db, shop.temp(), goods.shirt, today, 1, QStringLiteral("70"), QStringLiteral("20"));
    accounts::post(db, Side::Customer, {today, kCustomer, QStringLiteral("5"), {}, {}, {}}, at());
    // A partner that already has an opening balance; 85 checks that the call leaves its 1 in
    // place.
    exec(db, QStringLiteral("update 供货商 set 期初应付=1 where 供货商名称='甲供货商'"));
    accounts::storeUnexplainedOpeningBalances(db);
    EXPECT_EQ(money(db, QStringLiteral("select 期初应付 from 供货商 where 供货商名称=:n"), {{QStringLiteral("n"), kSupplier}}), Money::fromInt(10));
    EXPECT_EQ(money(db, QStringLiteral("select 期初应收 from 批发客户资料 where 客户名称=:n"), {{QStringLiteral("n"), kCustomer}}), Money::fromInt(20));
    EXPECT_EQ(money(db, QStringLiteral("select 期初应付 from 供货商 where 供货商名称='甲供货商'")), Money::fromInt(1));
    // Statements over today agree only when opening plus documents equals the stored balance.
    EXPECT_TRUE(accounts::statement(db, Side::Supplier, kSupplier, today, today).agrees());
    EXPECT_TRUE(accounts::statement(db, Side::Customer, kCustomer, today, today).agrees());
}
