#include "ShiftFixture.h"
#include "support/TestShop.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace shiftfixture;
using namespace sales;

namespace {

class ShiftRules : public ::testing::TestWithParam<Engine> {};

qint64 openShifts(Database &db)
{
    return count(db, S("select count(*) from 交班记录 where 交班时间 is null"));
}
qint64 closedShifts(Database &db)
{
    return count(db, S("select count(*) from 交班记录 where 交班时间 is not null"));
}

} // namespace

TEST_P(ShiftRules, CloseHandsOverTheCashiersSalesPerTenderOnce)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Seller seller(shop.db(), shop.temp(), g);
    Shift shift(shop.db());

    EXPECT_FALSE(shift.isOpen(kCashier));
    const OpenShift opened = shift.open(kCashier, S("200"), at(kCashier, 8).moment);
    EXPECT_TRUE(shift.isOpen(kCashier));
    const CashierShift sold(seller);
    // What a close must leave alone: another cashier's sale and wholesale, and a sale
    // handed over before.
    const QString others = seller.sell(Seller::cash(), "10", "1", at(S("另一位"), 9));
    exec(shop.db(), S("insert into 销售总表 (销售单号,销售辅助单号,销售类型,操作员,日期时间,现金收入,折后金额,交班完毕) "
                      "values ('PF202612120001','202612120001','批发',:op,:t,500,500,'否')"),
         {{S("op"), S("另一位")}, {S("t"), at(kCashier, 9).moment}});
    const QString old = seller.sell(Seller::cash(), "7", "1", at(kCashier, 7));
    exec(shop.db(), S("update 销售总表 set 交班完毕='是' where 销售单号=:n"), {{S("n"), old}});

    const ShiftSummary seen = shift.summary(kCashier);
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.open->id, opened.id);
    EXPECT_EQ(seen.openedAt, at(kCashier, 8).moment);
    EXPECT_EQ(seen.openingFloat, M("200"));
    EXPECT_EQ(seen.totals.sales, 5);
    EXPECT_EQ(seen.totals.returns, 1);
    EXPECT_EQ(seen.totals.cashIn, M("163.5"));
    EXPECT_EQ(seen.totals.cashOut, M("99"));
    EXPECT_EQ(seen.totals.storedValue, M("80"));
    EXPECT_EQ(seen.totals.creditCard, M("120"));
    EXPECT_EQ(seen.totals.voucher, M("35"));
    EXPECT_EQ(seen.totals.onAccount, M("60"));
    EXPECT_EQ(seen.totals.total, M("359.5"));
    EXPECT_EQ(seen.expectedCash(), M("264.5"));

    const ShiftRecord closed = shift.close(seen, S("260"), at(kCashier, 18));
    EXPECT_EQ(closed.number, S("JB2026121201"));
    EXPECT_EQ(closed.expectedCash, M("264.5"));
    EXPECT_EQ(closed.countedCash, M("260"));
    EXPECT_EQ(closed.difference, M("-4.5"));
    EXPECT_EQ(closed.totals.sales, 5);
    EXPECT_EQ(closed.totals.returns, 1);
    EXPECT_EQ(closed.totals.total, M("359.5"));
    EXPECT_FALSE(shift.isOpen(kCashier));
    EXPECT_EQ(openShifts(shop.db()), 0);
    EXPECT_EQ(closedShifts(shop.db()), 1);

    for (const QString &sale : {sold.cashSale, sold.storedSale, sold.cardSale, sold.accountSale, sold.voucherSale, sold.giveBack}) {
        EXPECT_EQ(handedOver(shop.db(), sale), S("是")) << sale.toStdString();
        EXPECT_EQ(shiftOf(shop.db(), sale), closed.number) << sale.toStdString();
    }
    EXPECT_EQ(handedOver(shop.db(), others), S("否"));
    EXPECT_EQ(handedOver(shop.db(), S("PF202612120001")), S("否"));
    EXPECT_EQ(shiftOf(shop.db(), old), QString());

    // The stored shift reads back as it was closed, by key and by number.
    for (const std::optional<ShiftRecord> &r : {shift.record(closed.id), shift.record(closed.number)}) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->operatorName, kCashier);
        EXPECT_EQ(r->openedAt, at(kCashier, 8).moment);
        EXPECT_EQ(r->closedAt, at(kCashier, 18).moment);
        EXPECT_EQ(r->openingFloat, M("200"));
        EXPECT_EQ(r->expectedCash, M("264.5"));
        EXPECT_EQ(r->countedCash, M("260"));
        EXPECT_EQ(r->difference, M("-4.5"));
        EXPECT_EQ(r->totals.cashIn, M("163.5"));
        EXPECT_EQ(r->totals.cashOut, M("99"));
        EXPECT_EQ(r->totals.storedValue, M("80"));
        EXPECT_EQ(r->totals.creditCard, M("120"));
        EXPECT_EQ(r->totals.voucher, M("35"));
        EXPECT_EQ(r->totals.onAccount, M("60"));
        EXPECT_EQ(r->totals.total, M("359.5"));
        EXPECT_EQ(r->totals.sales, 5);
        EXPECT_EQ(r->totals.returns, 1);
    }

    // A second close finds nothing.
    const ShiftSummary again = shift.summary(kCashier);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(again.totals.headers(), 0);
    try {
        shift.close(again, S("0"), at(kCashier, 19));
        ADD_FAILURE() << "closed an empty shift";
    } catch (const InputError &e) {
        EXPECT_EQ(e.text(), S("没有需要交班的销售记录"));
    }
    EXPECT_EQ(closedShifts(shop.db()), 1);
    // The next shift of the day is numbered on.
    seller.sell(Seller::cash(), "10", "1", at(kCashier, 19));
    EXPECT_EQ(shift.close(shift.summary(kCashier), S("10"), at(kCashier, 20)).number, S("JB2026121202"));
}

TEST_P(ShiftRules, AReturnIsAHeaderThatTakesBackASaleOrTotalsBelowZero)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Seller seller(shop.db(), shop.temp(), g);
    const QString sale = seller.sell(Seller::cash(), "99", "1", at(kCashier, 9));
    // An exchange: a line takes the sale back, the bill is still above zero.
    const QString exchange = seller.sell(Seller::cash(), "120", "1", at(kCashier, 10));
    exec(shop.db(), S("update 销售明细表 set 原销售单号=:o where 销售单号=:n"), {{S("o"), sale}, {S("n"), exchange}});
    // Goods taken back by a negative line without a receipt.
    seller.sell(Seller::cash(), "30", "-1", at(kCashier, 11));
    // A line with an empty 原销售单号 is an ordinary sale.
    const QString plain = seller.sell(Seller::cash(), "5", "1", at(kCashier, 12));
    exec(shop.db(), S("update 销售明细表 set 原销售单号='' where 销售单号=:n"), {{S("n"), plain}});

    const ShiftSummary s = Shift(shop.db()).summary(kCashier);
    EXPECT_EQ(s.totals.sales, 2);
    EXPECT_EQ(s.totals.returns, 2);
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.openingFloat, Money());
    EXPECT_EQ(s.openedAt, at(kCashier, 9).moment);   // no float asked: the first sale
    EXPECT_EQ(s.totals.cashIn, M("224"));
    EXPECT_EQ(s.totals.cashOut, M("30"));
    EXPECT_EQ(s.expectedCash(), M("194"));
}

TEST_P(ShiftRules, BadFloatsAndCountsAreRefusedBeforeAnythingIsWritten)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Seller seller(shop.db(), shop.temp(), g);
    Shift shift(shop.db());

    struct Case { const char *text, *says; };
    for (const Case &c : {Case{"abc", "备用金必须是数字！"}, Case{"-5", "备用金不能为负数"}}) {
        try {
            shift.open(kCashier, S(c.text), at(kCashier, 8).moment);
            ADD_FAILURE() << c.text;
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), S(c.says));
        }
    }
    EXPECT_EQ(count(shop.db(), S("select count(*) from 交班记录")), 0);
    // No float typed is a float of 0; a second opening keeps the open shift.
    const OpenShift first = shift.open(kCashier, S(""), at(kCashier, 8).moment);
    EXPECT_EQ(first.openingFloat, Money());
    EXPECT_EQ(shift.open(kCashier, S("300"), at(kCashier, 9).moment).id, first.id);
    EXPECT_EQ(count(shop.db(), S("select count(*) from 交班记录")), 1);

    const QString sale = seller.sell(Seller::cash(), "50", "1", at(kCashier, 10));
    const ShiftSummary seen = shift.summary(kCashier);
    for (const Case &c : {Case{"", "请输入实点现金"}, Case{"  ", "请输入实点现金"}, Case{"五十", "实点现金必须是数字！"},
                          Case{"-1", "实点现金不能为负数"}}) {
        try {
            shift.close(seen, S(c.text), at(kCashier, 18));
            ADD_FAILURE() << c.text;
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), S(c.says));
        }
    }
    EXPECT_EQ(handedOver(shop.db(), sale), S("否"));
    EXPECT_EQ(openShifts(shop.db()), 1);
    EXPECT_EQ(closedShifts(shop.db()), 0);
}

TEST_P(ShiftRules, OnlyWhatTheCashierSawIsHandedOverAndNothingTwice)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Seller seller(shop.db(), shop.temp(), g);
    Shift shift(shop.db());

    // Without an open shift: two tills of the cashier both look, then both confirm.
    const QString a = seller.sell(Seller::cash(), "50", "1", at(kCashier, 9));
    const ShiftSummary tillOne = shift.summary(kCashier);
    const ShiftSummary tillTwo = shift.summary(kCashier);
    // A sale rung up after the look belongs to the next shift.
    const QString later = seller.sell(Seller::cash(), "20", "1", at(kCashier, 10));
    const ShiftRecord first = shift.close(tillOne, S("50"), at(kCashier, 11));
    EXPECT_EQ(first.totals.headers(), 1);
    EXPECT_EQ(first.totals.cashIn, M("50"));
    EXPECT_EQ(shiftOf(shop.db(), a), first.number);
    EXPECT_EQ(handedOver(shop.db(), later), S("否"));
    try {
        shift.close(tillTwo, S("50"), at(kCashier, 11, 1));
        ADD_FAILURE() << "a header was handed over twice";
    } catch (const InputError &e) {
        EXPECT_TRUE(e.text().contains(S("没有需要交班的销售记录"))) << e.text().toStdString();
    }
    EXPECT_EQ(shiftOf(shop.db(), a), first.number);
    EXPECT_EQ(closedShifts(shop.db()), 1);

    // With an open shift: the second confirmation finds it closed.
    shift.open(kCashier, S("100"), at(kCashier, 12).moment);
    const ShiftSummary one = shift.summary(kCashier);
    const ShiftSummary two = shift.summary(kCashier);
    EXPECT_EQ(one.totals.headers(), 1);   // the later sale
    const ShiftRecord second = shift.close(one, S("120"), at(kCashier, 13));
    EXPECT_EQ(second.expectedCash, M("120"));
    EXPECT_EQ(second.difference, Money());
    EXPECT_THROW(shift.close(two, S("120"), at(kCashier, 13, 1)), InputError);
    EXPECT_EQ(shiftOf(shop.db(), later), second.number);
    EXPECT_EQ(closedShifts(shop.db()), 2);
    EXPECT_EQ(openShifts(shop.db()), 0);

    // A shift opened and closed without a sale hands back its float.
    shift.open(kCashier, S("80"), at(kCashier, 14).moment);
    const ShiftRecord empty = shift.close(shift.summary(kCashier), S("80"), at(kCashier, 15));
    EXPECT_EQ(empty.totals.headers(), 0);
    EXPECT_EQ(empty.expectedCash, M("80"));
    EXPECT_EQ(empty.difference, Money());
}

// Two tills close the same cashier's sales at the same moment, each through its own
// connection: every header lands in exactly one shift and the shifts' totals add up
// to the sales, whichever till wins.
// Cash top-ups are handed over like headers: a shift of top-ups alone can close,
// and one taken after the cashier looked waits for the next close.
TEST_P(ShiftRules, CashTopUpsAreHandedOverOnceAndOnlyThoseSeen)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Shift shift(shop.db());
    topUp(shop.db(), "50", "现金", at(kCashier, 9));
    topUp(shop.db(), "-20", "现金", at(kCashier, 9, 30));   // paid back from the drawer
    const ShiftSummary seen = shift.summary(kCashier);
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(seen.totals.topUps, 2);
    EXPECT_EQ(seen.expectedCash(), M("30"));
    EXPECT_EQ(seen.openedAt, at(kCashier, 9).moment);
    topUp(shop.db(), "40", "现金", at(kCashier, 10));   // after the cashier looked

    const ShiftRecord closed = shift.close(seen, S("30"), at(kCashier, 18));
    EXPECT_EQ(closed.totals.topUps, 2);
    EXPECT_EQ(closed.totals.topUpCash, M("30"));
    EXPECT_EQ(closed.difference, Money());
    const ShiftSummary next = shift.summary(kCashier);
    EXPECT_EQ(next.totals.topUps, 1);
    EXPECT_EQ(next.totals.topUpCash, M("40"));
    // A close from the same stale look finds its top-ups taken and stores nothing.
    EXPECT_THROW(shift.close(seen, S("30"), at(kCashier, 19)), InputError);
    EXPECT_EQ(closedShifts(shop.db()), 1);
}

TEST_P(ShiftRules, TwoClosesAtOnceNeverShareAHeader)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Seller seller(shop.db(), shop.temp(), g);
    for (int i = 0; i < 12; ++i) seller.sell(Seller::cash(), "10", "1", at(kCashier, 9, i));

    auto connect = [&]() -> std::unique_ptr<Database> {
        if (shop.engine() == Engine::SQLite) return Database::openSqlite(shop.file(QStringLiteral("data.mdb")));
        PgParams p = TestShop::pgServer();
        p.database = shop.pgDatabase();
        return Database::openPostgres(p);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> ready{0};
        struct Outcome { bool closed = false; qint64 headers = 0; Money cash; QString refusal; };
        Outcome outcomes[2];
        auto till = [&](int i) {
            std::unique_ptr<Database> db = connect();
            Shift shift(*db);
            const ShiftSummary seen = shift.summary(kCashier);
            ++ready;
            while (ready.load() < 2) QThread::yieldCurrentThread();
            try {
                const ShiftRecord r = shift.close(seen, S("0"), at(kCashier, 12 + round, i));
                outcomes[i].closed = true;
                outcomes[i].headers = r.totals.headers();
                outcomes[i].cash = r.totals.cashIn;
            } catch (const InputError &e) {
                outcomes[i].refusal = e.text();
            } catch (const DbError &e) {
                outcomes[i].refusal = S("DbError: ") + e.text();
            }
        };
        std::thread one(till, 0), two(till, 1);
        one.join();
        two.join();
        const int winners = int(outcomes[0].closed) + int(outcomes[1].closed);
        EXPECT_EQ(winners, 1) << outcomes[0].refusal.toStdString() << " / " << outcomes[1].refusal.toStdString();
        for (const Outcome &o : outcomes)
            if (!o.closed) EXPECT_TRUE(o.refusal.contains(S("没有需要交班的销售记录"))) << o.refusal.toStdString();
        const Outcome &won = outcomes[0].closed ? outcomes[0] : outcomes[1];
        EXPECT_EQ(won.headers, 12);
        EXPECT_EQ(won.cash, M("120"));
        EXPECT_EQ(count(shop.db(), S("select count(*) from 销售总表 where 交班完毕='否'")), 0);
        EXPECT_EQ(count(shop.db(), S("select count(distinct 交班编号) from 销售总表")), round + 1);
        // The sales of the next round, for the next pair of tills.
        for (int i = 0; i < 12; ++i) seller.sell(Seller::cash(), "10", "1", at(kCashier, 12 + round, 10 + i));
    }
    EXPECT_EQ(closedShifts(shop.db()), 3);
    // The stored totals add up to what was sold and handed over.
    EXPECT_EQ(money(shop.db(), S("select sum(现金收入) from 交班记录")),
              money(shop.db(), S("select sum(现金收入) from 销售总表 where 交班完毕='是'")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ShiftRules, ::testing::ValuesIn(testEngines()), EngineParamName());
