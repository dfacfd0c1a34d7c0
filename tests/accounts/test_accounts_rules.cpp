/*
 * Checks the partner-account rules once per engine in testEngines(). Each test builds a fresh shop
 * with goods, adds the fixture's supplier and customer with their opening balances, posts
 * documents through the fixture helpers, and compares the stored balance with what
 * accounts::statement rebuilds. The cases cover back-dated and edited documents, overpayment,
 * numbering per kind and day, refused input, a balance changed outside any document, renames and
 * deletes of partners in use, and data initialisation.
 */
#include "AccountsFixture.h"

#include "admin/DataInitialisation.h"
#include "app/Udm.h"
#include "masterdata/References.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace accountsfixture;
using accounts::Side;

namespace {

class AccountsRules : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        QV_REQUIRE_ENGINE(GetParam());
        shop = std::make_unique<TestShop>(GetParam());
        goods = std::make_unique<GoodsShop>(shop->db());
    }
    Database &db() { return shop->db(); }
    Database &temp() { return shop->temp(); }
    std::unique_ptr<TestShop> shop;
    std::unique_ptr<GoodsShop> goods;
    // Fixed once per test, so every date in a case is an offset from the same day even if a test
    // runs past midnight.
    const QDate today = QDate::currentDate();
};

} // namespace

// Every kind of document that moves a payable, back-dated and out of order, and
// an edit of a receipt: the statement runs through them in date order and ends at
// the balance stored on the supplier.
TEST_P(AccountsRules, ASupplierPaidInPartHasAStatementEndingAtItsStoredBalance)
{
    addPartners(db(), QStringLiteral("1500"), QStringLiteral("0"));
    const QString r1 = receive(db(), temp(), goods->shirt, today.addDays(-20), QStringLiteral("1000"), QStringLiteral("600"));   // +400
    pay(db(), Side::Supplier, today.addDays(-2), QStringLiteral("300"));                                                           // -300
    giveBack(db(), temp(), goods->shirt, today.addDays(-10), QStringLiteral("500"), QStringLiteral("0"));                          // -500
    editReceipt(db(), temp(), r1, QStringLiteral("1000"), QStringLiteral("200"));                                                  // now +800
    receive(db(), temp(), goods->shirt, today.addDays(-5), QStringLiteral("250.5"), QStringLiteral("300"));                        // -49.5
    // Another supplier's documents never show.
    receive(db(), temp(), goods->shirt, today.addDays(-5), QStringLiteral("70"), QStringLiteral("0"), QStringLiteral("甲供货商"));
    const accounts::Posted last = pay(db(), Side::Supplier, today, QStringLiteral("0.5"));

    // 1500 + 800 - 500 - 49.5 - 300 - 0.5 = 1450. The edit replaced the receipt's +400 with +800
    // instead of adding to it.
    EXPECT_EQ(stored(db(), Side::Supplier), Money::parse(QStringLiteral("1450")).value());
    EXPECT_EQ(last.balance, stored(db(), Side::Supplier));

    const accounts::Statement s = accounts::statement(db(), Side::Supplier, kSupplier, today.addYears(-1), today);
    // Lines run in document date, not posting order. The steps are: 1500 opening, the receipt at
    // -20 days now +800 (2300), the return at -10 (1800), 250.5 payable minus 300 paid at -5
    // (1750.5), the payment at -2 (1450.5) and today's 0.5 (1450). The other supplier's 70 never
    // appears.
    EXPECT_EQ(lines(s), QStringList({QStringLiteral("期初余额:1500:1500"), QStringLiteral("采购入库:800:2300"),
                                     QStringLiteral("采购退货:-500:1800"), QStringLiteral("采购入库:-49.5:1750.5"),
                                     QStringLiteral("付款单:-300:1450.5"), QStringLiteral("付款单:-0.5:1450")}));
    // The edited receipt's line shows its current payable and paid amounts, 1000 and 200, not the
    // 600 first paid.
    EXPECT_EQ(s.entries[1].number, r1);
    EXPECT_EQ(s.entries[1].amount, Money::fromInt(1000));
    EXPECT_EQ(s.entries[1].settled, Money::fromInt(200));
    EXPECT_EQ(s.opening, Money::fromInt(1500));
    // The closing balance, the balance rebuilt from documents and the supplier's stored balance
    // must all be the same figure.
    EXPECT_EQ(s.closing, s.stored);
    EXPECT_EQ(s.documentsBalance, s.stored);
    EXPECT_TRUE(s.agrees()) << s.verdict().toStdString();

    // A range that starts later brings the earlier documents forward; one that ends
    // earlier leaves the later ones out of the lines but not out of the comparison.
    const accounts::Statement part = accounts::statement(db(), Side::Supplier, kSupplier, today.addDays(-10), today.addDays(-3));
    EXPECT_EQ(lines(part), QStringList({QStringLiteral("期初余额:2300:2300"), QStringLiteral("采购退货:-500:1800"),
                                        QStringLiteral("采购入库:-49.5:1750.5")}));
    EXPECT_EQ(part.closing, Money::parse(QStringLiteral("1750.5")).value());
    EXPECT_EQ(part.laterDocuments, 2);
    EXPECT_TRUE(part.agrees());
}

TEST_P(AccountsRules, ACustomerPayingInFullOwesNothingAndTheStatementSaysSo)
{
    addPartners(db(), QStringLiteral("0"), QStringLiteral("120"));
    sell(db(), temp(), goods->shirt, today.addDays(-3), 2, QStringLiteral("200"), QStringLiteral("100"));   // +300
    sell(db(), temp(), goods->shirt, today.addDays(-1), 1, QStringLiteral("80"), QStringLiteral("0"));      // +80
    // 120 opening + (2 x 200 - 100 paid) + 80 = 500.
    EXPECT_EQ(stored(db(), Side::Customer), Money::fromInt(500));
    const accounts::Posted p = pay(db(), Side::Customer, today, QStringLiteral("500"));
    // Customer receipts are numbered SK followed by the day as yyyyMMdd.
    EXPECT_TRUE(p.number.number.startsWith(QStringLiteral("SK") + today.toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(p.balance, Money());
    EXPECT_EQ(stored(db(), Side::Customer), Money());

    const accounts::Statement s = accounts::statement(db(), Side::Customer, kCustomer, today.addMonths(-1), today);
    EXPECT_EQ(lines(s), QStringList({QStringLiteral("期初余额:120:120"), QStringLiteral("批发:300:420"),
                                     QStringLiteral("批发:80:500"), QStringLiteral("收款单:-500:0")}));
    EXPECT_EQ(s.closing, Money());
    EXPECT_TRUE(s.agrees());
    // The customer's receipt of money is not the supplier's: the supplier's statement has none.
    EXPECT_EQ(accounts::statement(db(), Side::Supplier, kSupplier, today.addMonths(-1), today).entries.size(), 1u);
}

TEST_P(AccountsRules, PayingMoreThanIsOwedLeavesAPrepaidBalance)
{
    addPartners(db(), QStringLiteral("100"), QStringLiteral("0"));
    const accounts::Posted p = pay(db(), Side::Supplier, today, QStringLiteral("150"));
    // Owing 100 and paying 150 leaves -50, a balance paid in advance, which the statement still
    // accepts.
    EXPECT_EQ(p.balance, Money::fromInt(-50));
    EXPECT_TRUE(accounts::statement(db(), Side::Supplier, kSupplier, today, today).agrees());
}

TEST_P(AccountsRules, NumbersAreCountedPerKindAndDay)
{
    addPartners(db(), QStringLiteral("0"), QStringLiteral("0"));
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    // Supplier payments (FK) and customer receipts (SK) each count from 01 per day. The second
    // supplier payment is therefore 02, even with a customer receipt posted in between.
    EXPECT_EQ(pay(db(), Side::Supplier, today, QStringLiteral("1")).number.number, QStringLiteral("FK") + day + QStringLiteral("01"));
    EXPECT_EQ(pay(db(), Side::Customer, today, QStringLiteral("1")).number.number, QStringLiteral("SK") + day + QStringLiteral("01"));
    EXPECT_EQ(pay(db(), Side::Supplier, today, QStringLiteral("1")).number.number, QStringLiteral("FK") + day + QStringLiteral("02"));
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单 where 单据类型='付款单'")), 2);
}

TEST_P(AccountsRules, BadInputIsRefusedBeforeAnythingIsWritten)
{
    addPartners(db(), QStringLiteral("100"), QStringLiteral("100"));
    struct Case {
        Side side;
        QString partner, amount, message;
    };
    // 1e3 and 12,5 are refused as not numbers, so exponent form and comma decimals are not
    // accepted. 0.00001 is refused as not above zero. A partner of the other kind counts as an
    // unknown partner.
    const Case cases[] = {
        {Side::Supplier, kSupplier, QString(), QStringLiteral("请输入付款金额")},
        {Side::Supplier, kSupplier, QStringLiteral("abc"), QStringLiteral("付款金额必须是数字！")},
        {Side::Supplier, kSupplier, QStringLiteral("1e3"), QStringLiteral("付款金额必须是数字！")},
        {Side::Supplier, kSupplier, QStringLiteral("12,5"), QStringLiteral("付款金额必须是数字！")},
        {Side::Supplier, kSupplier, QStringLiteral("0"), QStringLiteral("付款金额必须大于0")},
        {Side::Supplier, kSupplier, QStringLiteral("0.00001"), QStringLiteral("付款金额必须大于0")},
        {Side::Customer, kCustomer, QStringLiteral("-20"), QStringLiteral("收款金额必须大于0")},
        {Side::Supplier, QStringLiteral("  "), QStringLiteral("10"), QStringLiteral("请选择供货商名称")},
        {Side::Supplier, QStringLiteral("无此供货商"), QStringLiteral("10"), QStringLiteral("供货商不正确")},
        // A customer is not a supplier, and the other way round.
        {Side::Supplier, kCustomer, QStringLiteral("10"), QStringLiteral("供货商不正确")},
        {Side::Customer, kSupplier, QStringLiteral("10"), QStringLiteral("客户名称不正确")},
        {Side::Customer, QString(), QStringLiteral("10"), QStringLiteral("请选择客户名称")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount.toStdString() + " " + c.partner.toStdString());
        try {
            // An empty partner is passed as a single space, because pay() would otherwise
            // substitute the fixture's own partner and the missing-name cases would never be
            // reached.
            pay(db(), c.side, today, c.amount, c.partner.isEmpty() ? QStringLiteral(" ") : c.partner);
            ADD_FAILURE() << "accepted";
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
    }
    // Nothing reached the store: there is no money document, and both balances are still at their
    // openings of 100.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单")), 0);
    EXPECT_EQ(stored(db(), Side::Supplier), Money::fromInt(100));
    EXPECT_EQ(stored(db(), Side::Customer), Money::fromInt(100));
}

// A balance changed behind the documents' back shows as a difference, with its size.
TEST_P(AccountsRules, ABalanceTheDocumentsDoNotExplainShowsAsADifference)
{
    addPartners(db(), QStringLiteral("0"), QStringLiteral("0"));
    receive(db(), temp(), goods->shirt, today, QStringLiteral("100"), QStringLiteral("0"));
    // The stored balance is raised by 30 directly in the table, with no document behind it, so
    // only the stored side moves.
    exec(db(), QStringLiteral("update 供货商 set 我方应付金额=我方应付金额+30 where 供货商名称=:n"), {{QStringLiteral("n"), kSupplier}});
    const accounts::Statement s = accounts::statement(db(), Side::Supplier, kSupplier, today, today);
    EXPECT_FALSE(s.agrees());
    EXPECT_EQ(s.documentsBalance, Money::fromInt(100));
    EXPECT_EQ(s.stored, Money::fromInt(130));
    // The difference is stored minus documents: 130 - 100 = 30.
    EXPECT_EQ(s.difference(), Money::fromInt(30));
    EXPECT_TRUE(s.verdict().startsWith(QStringLiteral("对账不符"))) << s.verdict().toStdString();
    EXPECT_TRUE(s.verdict().contains(QStringLiteral("多出 30"))) << s.verdict().toStdString();
    // The last row of statementRows is a 差额 line carrying that difference in column 6.
    const std::vector<QVariantList> rows = accounts::statementRows(s);
    EXPECT_EQ(rows.back()[2].toString(), QStringLiteral("差额"));
    EXPECT_EQ(rows.back()[6].value<Money>(), Money::fromInt(30));

    // An unknown supplier and a range that ends before it starts are both refused as input errors.
    EXPECT_THROW(accounts::statement(db(), Side::Supplier, QStringLiteral("无此供货商"), today, today), InputError);
    EXPECT_THROW(accounts::statement(db(), Side::Supplier, kSupplier, today, today.addDays(-1)), InputError);
}

// Renaming a partner carries the new name into its payments (and only those of its
// own kind); a partner its payments name is not deleted.
TEST_P(AccountsRules, RenamesAreCarriedAndPartnersInUseAreKept)
{
    addPartners(db(), QStringLiteral("0"), QStringLiteral("0"));
    // A customer with the supplier's name: its receipts must not follow the supplier.
    addCustomer(db(), kSupplier, QStringLiteral("0"));
    pay(db(), Side::Supplier, today, QStringLiteral("10"));
    pay(db(), Side::Customer, today, QStringLiteral("20"), kSupplier);
    sell(db(), temp(), goods->shirt, today, 1, QStringLiteral("50"), QStringLiteral("0"));
    pay(db(), Side::Customer, today, QStringLiteral("30"));
    {
        Transaction tx(db());
        // The partner row is renamed first; references::rename... then carries the new name into
        // the documents, all inside one transaction.
        exec(db(), QStringLiteral("update 供货商 set 供货商名称='海风服饰有限公司' where 供货商名称=:n"), {{QStringLiteral("n"), kSupplier}});
        references::renameSupplier(db(), kSupplier, QStringLiteral("海风服饰有限公司"));
        exec(db(), QStringLiteral("update 批发客户资料 set 客户名称='东门' where 客户名称=:n"), {{QStringLiteral("n"), kCustomer}});
        references::renameCustomer(db(), kCustomer, QStringLiteral("东门"));
        tx.commit();
    }
    // Only the supplier payment of 10 takes the new supplier name; the customer receipt of 20
    // keeps the old name, as checked next.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单 where 往来单位='海风服饰有限公司' and 单据类型='付款单'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单 where 往来单位=:n and 单据类型='收款单'"), {{QStringLiteral("n"), kSupplier}}), 1);
    // Only the customer receipt of 30 and the sale follow to the customer's new name.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单 where 往来单位='东门'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 销售总表 where 客户名称='东门'")), 1);
    EXPECT_TRUE(accounts::statement(db(), Side::Supplier, QStringLiteral("海风服饰有限公司"), today, today).agrees());
    const accounts::Statement c = accounts::statement(db(), Side::Customer, QStringLiteral("东门"), today, today);
    // 0 opening + 50 sale - 30 received = 20 under the new name.
    EXPECT_EQ(lines(c), QStringList({QStringLiteral("期初余额:0:0"), QStringLiteral("批发:50:50"), QStringLiteral("收款单:-30:20")}));
    EXPECT_TRUE(c.agrees());

    // Partners named by documents are refused deletion. A name no document refers to passes.
    EXPECT_THROW(references::refuseSupplierDelete(db(), QStringLiteral("海风服饰有限公司")), references::Refused);
    EXPECT_THROW(references::refuseCustomerDelete(db(), QStringLiteral("东门")), references::Refused);
    EXPECT_NO_THROW(references::refuseSupplierDelete(db(), QStringLiteral("甲供货商")));
}

// Emptying the stock documents empties the money documents with them; what the
// partners owe stays and, with nothing left to explain it, is their opening balance.
TEST_P(AccountsRules, DataInitialisationEmptiesTheMoneyDocumentsAndKeepsStatementsTrue)
{
    addPartners(db(), QStringLiteral("100"), QStringLiteral("0"));
    receive(db(), temp(), goods->shirt, today, QStringLiteral("300"), QStringLiteral("0"));
    pay(db(), Side::Supplier, today, QStringLiteral("50"));
    sell(db(), temp(), goods->shirt, today, 1, QStringLiteral("80"), QStringLiteral("0"));
    pay(db(), Side::Customer, today, QStringLiteral("30"));
    admin::InitialisationChoice choice;
    // Only the stock documents are chosen for emptying.
    choice.stock = true;
    {
        Transaction tx(db());
        // Every initialisation statement runs in one transaction, committed only after all of them
        // succeeded.
        for (const QString &sql : admin::initialisationStatements(choice)) db().execute(sql);
        tx.commit();
    }
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from 收付款单")), 0);
    const accounts::Statement s = accounts::statement(db(), Side::Supplier, kSupplier, today.addDays(-1), today);
    // 100 opening + 300 received - 50 paid = 350 stays stored. With no documents left, it becomes
    // the opening and the only line.
    EXPECT_EQ(lines(s), QStringList{QStringLiteral("期初余额:350:350")});
    EXPECT_TRUE(s.agrees());
    EXPECT_TRUE(accounts::statement(db(), Side::Customer, kCustomer, today, today).agrees());
}

// Each test runs once per engine from testEngines(), named by EngineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, AccountsRules, ::testing::ValuesIn(testEngines()), EngineParamName());
