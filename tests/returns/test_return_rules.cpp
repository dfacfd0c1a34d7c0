/*
 * Checks SaleReturn against the database on each engine: a retail sale is loaded by its number,
 * and a return posts negative lines and tenders as a document of its own, puts stock back, credits
 * member 12's stored value in proportion and takes back points. Each test sells through the
 * fixture's sell, loads the sale, posts picks and reads the tables back through the fixture's
 * query helpers. Any refused input is caught by refusal and, through trace, must leave every
 * counted row and balance as it was. The stored value share and the receipt's return variables are
 * also checked on their own, without a database.
 */
#include "ReturnFixture.h"
#include "sales/Receipt.h"
#include "sales/SalesQuery.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace returnfixture;
using namespace sales;

namespace {

// Instantiated once for each engine in testEngines at the end of the file.
class ReturnRules : public ::testing::TestWithParam<Engine> {};

// Everything a refused return must leave as it was.
struct Trace {
    // Header and line counts over all sales, so a refusal that wrote any document would change
    // them.
    qint64 headers, lines;
    // The shirt's M 黑 stock, its warehouse and article totals, the sale's summed returnable
    // quantity, and member 12's balance and points.
    Money shirtStock, shirtWarehouse, shirtTotal, returnable, balance, points;
    // The defaulted equality compares every field, so one EXPECT_EQ of two traces fails on any
    // change.
    bool operator==(const Trace &) const = default;
};
Trace trace(Database &db, qint64 shirt, const QString &sale)
{
    return {count(db, S("select count(*) from 销售总表")), count(db, S("select count(*) from 销售明细表")),
            sizeStock(db, shirt, S("M"), S("黑")), warehouseStock(db, shirt), articleTotal(db, shirt),
            money(db, S("select sum(可退数量) from 销售明细表 where 销售单号=:n"), {{S("n"), sale}}),
            balance(db), points(db)};
}

// Gives the text of the InputError that f throws, or <accepted> if f returns; any other exception
// passes through to the test.
QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const InputError &e) {
        return e.text();
    }
    return S("<accepted>");
}

} // namespace

TEST_P(ReturnRules, APartialReturnGivesGoodsStoredValueAndPointsBackAndMoreThanIsLeftIsRefused)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    // 3 shirts at 99 and trousers at 88.5: 385.5, of it 100 from the stored value.
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "3"}, {g.pants, "M", "黑", "1"}}, storedValue("100", "285.5"));
    // All 100 of the stored value was spent, and the 385.5 sale earned its whole part, 385, in
    // points.
    ASSERT_EQ(balance(db), Money());
    ASSERT_EQ(points(db), M("385"));
    // 10 in stock less the 3 sold.
    ASSERT_EQ(sizeStock(db, g.shirt, S("M"), S("黑")), M("7"));

    SaleReturn returns(db);
    // The receipt prints the number without "LS": the digits find the sale too.
    const ReturnableSale sale = returns.load(sold.mid(2));
    // load gives back the full number with its LS prefix.
    EXPECT_EQ(sale.number, sold);
    ASSERT_EQ(sale.lines.size(), 2u);
    EXPECT_EQ(sale.memberCard, S("12"));
    EXPECT_EQ(sale.memberName, S("张三"));
    EXPECT_EQ(sale.storedValuePaid, M("100"));
    const qint64 shirtLine = lineOf(sale, g.shirt, "M", "黑");
    ASSERT_NE(shirtLine, 0);
    EXPECT_EQ(sale.lines[0].returnable, M("3"));
    EXPECT_EQ(sale.lines[0].articleNo, S("A01"));

    // One shirt back: 99, of it 100 × 99 / 385.5 = 25.68 (25.680934) to the stored value.
    const PostedReturn r = returns.post(sold, {{shirtLine, S("1")}}, S("总仓"), at(5));
    // The return takes the day's next number after the sale's 0001, in the same LS series.
    EXPECT_EQ(r.number.number, S("LS") + QDate::currentDate().toString(S("yyyyMMdd")) + S("0002"));
    EXPECT_EQ(r.plan.refund, M("99"));
    EXPECT_EQ(r.plan.storedValue, M("25.68"));
    // Cash is the rest of the refund: 99 − 25.68 = 73.32.
    EXPECT_EQ(r.plan.cash, M("73.32"));
    // 385 points less 99 for the refunded amount.
    EXPECT_EQ(r.memberPoints, M("286"));
    EXPECT_EQ(r.memberBalance, M("25.68"));

    // The shirt comes back into 总仓: 7 + 1.
    EXPECT_EQ(sizeStock(db, g.shirt, S("M"), S("黑")), M("8"));
    EXPECT_EQ(warehouseStock(db, g.shirt), M("8"));
    EXPECT_EQ(articleTotal(db, g.shirt), M("18"));
    // Trousers are untouched: 10 less the 1 sold.
    EXPECT_EQ(sizeStock(db, g.pants, S("M"), S("黑")), M("9"));
    EXPECT_EQ(returnable(db, sold, g.shirt, "M", "黑"), M("2"));
    EXPECT_EQ(returnable(db, sold, g.pants, "M", "黑"), M("1"));
    EXPECT_EQ(balance(db), M("25.68"));
    EXPECT_EQ(points(db), M("286"));

    // The return is a retail document of its own with negative tenders and lines.
    Query h(db);
    h.prepare(S("select * from 销售总表 where 销售单号=:n"));
    h.bind(S("n"), r.number.number).exec();
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.text(S("销售类型")), S("零售"));
    // Amount, tenders and points are the negatives of the refund plan; no voucher part.
    EXPECT_EQ(h.money(S("折后金额")), M("-99"));
    EXPECT_EQ(h.money(S("账户支付")), M("-25.68"));
    EXPECT_EQ(h.money(S("现金收入")), M("-73.32"));
    EXPECT_EQ(h.money(S("代金卷")), Money());
    EXPECT_EQ(h.money(S("获取积分")), M("-99"));
    EXPECT_EQ(h.text(S("会员卡号")), S("12"));
    EXPECT_EQ(h.text(S("导购员")), S("小李"));
    EXPECT_EQ(h.text(S("交班完毕")), S("否"));
    h.finish();
    Query d(db);
    d.prepare(S("select * from 销售明细表 where 销售单号=:n"));
    d.bind(S("n"), r.number.number).exec();
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.money(S("数量")), M("-1"));
    EXPECT_EQ(d.money(S("金额合计")), M("-99"));
    EXPECT_EQ(d.money(S("利润")), M("-99"));
    // The return's own line has nothing returnable, and load refuses a return anyway.
    EXPECT_EQ(d.money(S("可退数量")), Money());
    EXPECT_EQ(d.text(S("原销售单号")), sold);
    EXPECT_EQ(d.integer(S("商品编码")), g.shirt);
    EXPECT_FALSE(d.next());
    d.finish();

    // Read again: one shirt came back, two may still come back.
    const ReturnableSale again = returns.load(sold);
    EXPECT_EQ(again.lines[0].returned(), M("1"));
    EXPECT_EQ(again.lines[0].returnable, M("2"));
    // refundedBefore and storedValueBack add up what earlier returns of this sale gave back.
    EXPECT_EQ(again.refundedBefore, M("99"));
    EXPECT_EQ(again.storedValueBack, M("25.68"));

    // Three more shirts is more than is left: refused, nothing written.
    const Trace before = trace(db, g.shirt, sold);
    // The message names the line and the 2 that may still come back.
    EXPECT_EQ(refusal([&] { returns.post(sold, {{shirtLine, S("3")}}, S("总仓"), at(6)); }),
              S("“衬衫 M 黑”最多还能退2，不能退3"));
    EXPECT_EQ(trace(db, g.shirt, sold), before);

    // A return is not returned again.
    EXPECT_EQ(refusal([&] { returns.load(r.number.number); }), r.number.number + S("是退货单，不能再退货"));

    // The sales query shows the return with the sale it takes back, not handed over yet.
    const salesquery::Statement st = salesquery::headers({});
    Query q(db);
    q.prepare(st.sql);
    q.bind(st.params);
    q.exec();
    QStringList rows;
    while (q.next())
        rows << q.text(S("销售单号")) + S(">") + q.text(S("原销售单号")) + S(":") + q.text(S("交班完毕"));
    // Newest first: the return, pointing at the sale it takes back, then the sale with no
    // original; neither handed over.
    EXPECT_EQ(rows, QStringList({r.number.number + S(">") + sold + S(":否"), sold + S(">:否")}));
    const salesquery::Statement ls = salesquery::lines({});
    Query lq(db);
    lq.prepare(ls.sql);
    lq.exec();
    ASSERT_TRUE(lq.next());   // newest line first: the return's
    EXPECT_EQ(lq.text(S("原销售单号")), sold);
}

TEST_P(ReturnRules, StoredValueCentsAddUpOverSeveralPartialReturns)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    // 3 × 99 = 297, 100 of it stored value: each third is 33.333…
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "3"}}, storedValue("100", "197"));
    SaleReturn returns(db);
    // The sale has one line; each of the three returns takes one piece of it.
    const qint64 line = returns.load(sold).lines.front().lineId;

    struct Step {
        const char *quantity, *storedValue, *cash, *balance, *points;
    };
    // Credits follow 100 × returned / 297 rounded to the cent: 33.33, then 66.67 − 33.33,
    // and the last return gives what is left, so the three add up to the 100 paid.
    const Step steps[] = {
        {"1", "33.33", "65.67", "33.33", "198"},
        {"1", "33.34", "65.66", "66.67", "99"},
        {"1", "33.33", "65.67", "100", "0"},
    };
    // Running totals of what went back to the stored value and in cash.
    Money credited, cash;
    int minute = 1;
    for (const Step &s : steps) {
        SCOPED_TRACE(minute);
        const PostedReturn r = returns.post(sold, {{line, S(s.quantity)}}, S("总仓"), at(minute++));
        EXPECT_EQ(r.plan.refund, M("99"));
        EXPECT_EQ(r.plan.storedValue, M(s.storedValue));
        EXPECT_EQ(r.plan.cash, M(s.cash));
        // The balance climbs back 33.33, 66.67, 100 while points fall 297 − 99 per shirt.
        EXPECT_EQ(balance(db), M(s.balance));
        EXPECT_EQ(points(db), M(s.points));
        credited += r.plan.storedValue;
        cash += r.plan.cash;
    }
    // Together the credits equal the 100 paid from the stored value, and the cash the 197 paid in
    // cash.
    EXPECT_EQ(credited, M("100"));
    EXPECT_EQ(cash, M("197"));
    // Across every header the sale and its returns cancel out on each tender.
    EXPECT_EQ(money(db, S("select sum(账户支付) from 销售总表")), Money());
    EXPECT_EQ(money(db, S("select sum(现金收入) from 销售总表")), Money());
    EXPECT_EQ(returns.load(sold).returnableQuantity(), Money());
    // All three shirts are back: 10 in stock again.
    EXPECT_EQ(sizeStock(db, g.shirt, S("M"), S("黑")), M("10"));
    EXPECT_EQ(refusal([&] { returns.post(sold, {{line, S("1")}}, S("总仓"), at(30)); }),
              S("“衬衫 M 黑”最多还能退0，不能退1"));
}

TEST_P(ReturnRules, ALinesPiecesAddUpToItsAmountAndACashSaleIsPaidBackInCash)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    // 99 at 33.33 percent is 32.9967 a piece; three make 98.9901.
    sales::Settlement cash;
    cash.memberCard = S("12");
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "3", "33.33"}}, cash);
    SaleReturn returns(db);
    const ReturnableSale sale = returns.load(sold);
    // The line's amount keeps four decimals: 3 × 32.9967, not rounded to the cent.
    ASSERT_EQ(sale.lines.front().amount, M("98.9901"));
    const PostedReturn first = returns.post(sold, {{sale.lines.front().lineId, S("1")}}, S("总仓"), at(1));
    const PostedReturn rest = returns.post(sold, {{sale.lines.front().lineId, S("2")}}, S("总仓"), at(2));
    EXPECT_EQ(first.plan.refund, M("32.9967"));
    // 2 × 32.9967; with the first refund it gives the line's whole amount, nothing lost to
    // rounding.
    EXPECT_EQ(rest.plan.refund, M("65.9934"));
    EXPECT_EQ(first.plan.refund + rest.plan.refund, M("98.9901"));
    // Nothing was paid from the stored value: all of it in cash, the balance untouched.
    EXPECT_EQ(first.plan.storedValue + rest.plan.storedValue, Money());
    EXPECT_EQ(first.plan.cash + rest.plan.cash, M("98.9901"));
    // Untouched: the stored value was never used, so nothing is credited back.
    EXPECT_EQ(balance(db), M("100"));
    // Points: +98, then −32 and −65 (whole part toward zero, as a negative sale).
    EXPECT_EQ(points(db), M("1"));
    // The sale and both returns cancel out.
    EXPECT_EQ(money(db, S("select sum(折后金额) from 销售总表")), Money());
}

TEST_P(ReturnRules, BadInputIsRefusedBeforeAnythingIsWritten)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    // The trousers' −1 is a piece taken back within the sale itself.
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "3"}, {g.pants, "M", "黑", "-1"}}, storedValue("100", "108.5"));
    // A wholesale and a header without lines of its own kind.
    exec(db, S("insert into 销售总表 (销售单号,销售辅助单号,销售类型,日期时间,折后金额) values ('PF202601010001','202601010001','批发',:t,10)"),
         {{S("t"), QDateTime::currentDateTime()}});
    SaleReturn returns(db);
    const ReturnableSale sale = returns.load(sold);
    // taken is the trousers' line, the one taken back in the sale.
    const qint64 shirt = lineOf(sale, g.shirt, "M", "黑"), taken = lineOf(sale, g.pants, "M", "黑");
    ASSERT_NE(taken, 0);
    EXPECT_EQ(sale.lines[1].returnable, Money()) << "goods taken back in the sale itself cannot come back";

    // Taken once; every case below must leave it exactly as it is.
    const Trace before = trace(db, g.shirt, sold);
    struct Case {
        const char *name;
        std::vector<ReturnPick> picks;
        const char *warehouse;
        const char *message;
    };
    // Zero and blank count as nothing chosen; picks of the same line add up before the check, 2 +
    // 2 = 4 against 3; a null message stands for the refusal naming the sale, built below from
    // sold.
    const Case cases[] = {
        {"nothing chosen", {}, "总仓", "请输入退货数量"},
        {"zero", {{shirt, S("0")}}, "总仓", "请输入退货数量"},
        {"blank", {{shirt, S(" ")}}, "总仓", "请输入退货数量"},
        {"not a number", {{shirt, S("一")}}, "总仓", "退货数量必须是数字！"},
        {"negative", {{shirt, S("-1")}}, "总仓", "“衬衫 M 黑”的退货数量不能为负数"},
        {"more than sold", {{shirt, S("3.5")}}, "总仓", "“衬衫 M 黑”最多还能退3，不能退3.5"},
        {"the same line twice", {{shirt, S("2")}, {shirt, S("2")}}, "总仓", "“衬衫 M 黑”最多还能退3，不能退4"},
        {"a line taken back in the sale", {{taken, S("1")}}, "总仓", "“长裤 M 黑”是当时退回的商品，不能再退"},
        {"a line of another sale", {{shirt + 1000, S("1")}}, "总仓", nullptr},
        {"no warehouse", {{shirt, S("1")}}, "", "请选择库房名称"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString said = refusal([&] { returns.post(sold, c.picks, S(c.warehouse), at(9)); });
        if (c.message) EXPECT_EQ(said, S(c.message));
        else EXPECT_EQ(said, S("销售单%1中没有这一行商品").arg(sold));
        EXPECT_EQ(trace(db, g.shirt, sold), before);
    }

    struct Load {
        const char *typed, *message;
    };
    // The text with quotes is looked up as a sale number like any other and is just not found.
    const Load loads[] = {
        {"", "请输入销售单号"},
        {"  ", "请输入销售单号"},
        {"LS999", "没有找到销售单：LS999"},
        {"PF202601010001", "PF202601010001是批发单，不能按小票退货"},
        {"' or 1=1 --", "没有找到销售单：' or 1=1 --"},
    };
    for (const Load &l : loads) {
        SCOPED_TRACE(l.typed);
        EXPECT_EQ(refusal([&] { returns.load(S(l.typed)); }), S(l.message));
    }
    // Typed in lower case, the number is still found.
    EXPECT_EQ(returns.load(sold.toLower()).number, sold);
}

TEST_P(ReturnRules, AnOldLineFindsItsArticleByBarcodeAndALineOfAGoneArticleCannotComeBack)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    Shop g(db);
    const QString sold = sell(shop, {{g.shirt, "M", "黑", "1"}, {g.pants, "M", "黑", "1"}}, sales::Settlement{});
    // Lines stored before they recorded their article; the trousers since deleted.
    exec(db, S("update 销售明细表 set 商品编码=null where 销售单号=:n"), {{S("n"), sold}});
    // The trousers' article is gone, so their line can no longer resolve to one.
    exec(db, S("delete from 商品列表 where id=:a"), {{S("a"), g.pants}});
    SaleReturn returns(db);
    const ReturnableSale sale = returns.load(sold);
    ASSERT_EQ(sale.lines.size(), 2u);
    // The shirt line has no stored article id, yet its barcode finds the shirt and its number A01.
    EXPECT_EQ(sale.lines[0].articleId, g.shirt);
    EXPECT_EQ(sale.lines[0].articleNo, S("A01"));
    // The deleted trousers resolve to 0, and posting that line is refused.
    EXPECT_EQ(sale.lines[1].articleId, 0);
    EXPECT_EQ(refusal([&] { returns.post(sold, {{sale.lines[1].lineId, S("1")}}, S("总仓"), at(1)); }),
              S("“长裤 M 黑”找不到对应的商品，不能退货"));
    // The refusal wrote nothing: only the sale's header is there.
    EXPECT_EQ(count(db, S("select count(*) from 销售总表")), 1);
    const PostedReturn r = returns.post(sold, {{sale.lines[0].lineId, S("1")}}, S("总仓"), at(2));
    EXPECT_EQ(r.plan.refund, M("99"));
    // 10 again: one sold, one back.
    EXPECT_EQ(sizeStock(db, g.shirt, S("M"), S("黑")), M("10"));
    // The return's line records the article id that the barcode found.
    EXPECT_EQ(count(db, S("select 商品编码 from 销售明细表 where 原销售单号=:n"), {{S("n"), sold}}), g.shirt);
}

TEST(ReturnShares, StoredValueShareIsCumulativeToTheCentAndNeverMoreThanPaidOrRefunded)
{
    auto M = checkoutfixture::M;
    // paid and total are the sale's stored value and amount, returnedAfter the amount refunded
    // once this return is in, before the share already credited, refund this return's amount.
    struct Case {
        const char *paid, *total, *returnedAfter;
        bool everything;
        const char *before, *refund, *expected;
    };
    // The share is paid × returnedAfter / total to the cent less what came back before, or all the
    // rest on the last return, kept within this refund and what is left of paid: 100 × 198 / 297 =
    // 66.67, less 33.33, gives 33.34.
    const Case cases[] = {
        {"100", "297", "99", false, "0", "99", "33.33"},
        {"100", "297", "198", false, "33.33", "99", "33.34"},
        {"100", "297", "297", true, "66.67", "99", "33.33"},
        {"10", "3", "1", false, "0", "1", "1"},              // the share can never exceed the refund
        {"1", "8", "1", false, "0", "1", "0.13"},           // 0.125: halves away from zero
        {"0", "100", "50", false, "0", "50", "0"},          // nothing paid from the stored value
        {"50", "100", "100", false, "50", "10", "0"},       // all credited already
        {"50", "0", "10", false, "0", "10", "10"},          // a sale of 0 total: what is paid comes back first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.paid) + "/" + c.total + "/" + c.returnedAfter);
        EXPECT_EQ(storedValueShare(M(c.paid), M(c.total), M(c.returnedAfter), c.everything, M(c.before), M(c.refund)),
                  M(c.expected));
    }
}

TEST(ReturnReceipt, SaysItIsAReturnAndNamesTheSale)
{
    SaleReceipt sale;
    // A plain sale's receipt calls itself 销售单 and leaves 原销售单号 empty.
    EXPECT_EQ(sale.variable(S("单据类型")), std::optional<QString>(S("销售单")));
    EXPECT_EQ(sale.variable(S("原销售单号")), std::optional<QString>(QString()));
    SaleReceipt back;
    back.isReturn = true;
    back.originalSale = S("LS202612120001");
    EXPECT_EQ(back.variable(S("单据类型")), std::optional<QString>(S("退货单")));
    EXPECT_EQ(back.variable(S("原销售单号")), std::optional<QString>(S("LS202612120001")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReturnRules, ::testing::ValuesIn(testEngines()), EngineParamName());
