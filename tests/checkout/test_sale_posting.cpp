/*
 * Checks that SalePosting::post turns a filled Cart and a Settlement into a sale header and detail
 * row, numbers sales per day, lowers stock at size, warehouse and article level, and moves the
 * balance and points of the member with card 12. Every test builds a TestShop for the engine
 * parameter and fills the cart with fill(). It snapshots the database with trace(), posts with a
 * PostingContext from at() or now(), and compares afterwards. The refusal and failure tests
 * require the snapshot to be unchanged after the throw.
 */
#include "CheckoutFixture.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace checkoutfixture;
using namespace sales;

namespace {

// Carries no state of its own; each test reads its database engine through GetParam and builds a
// fresh shop from it.
class SalePostingRules : public ::testing::TestWithParam<Engine> {};
// Turns a UTF-8 literal into a QString, which the Chinese table, column and value literals need.
QString S(const char *t) { return QString::fromUtf8(t); }

// The first field is what the header check later reads back as 操作员.
PostingContext at(const QDateTime &moment) { return {S("收银员"), S("总部"), moment, Money::fromInt(1)}; }
// A fixed moment, so the expected sale numbers in TendersAndHeaderCases can be spelled out.
PostingContext now() { return at(QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0))); }

// Puts lines in the cart at the given prices (article shirt, sizes and colours as listed).
void fill(Cart &cart, qint64 article, const std::vector<std::tuple<const char *, const char *, const char *, const char *>> &lines)
{
    // Clearing first makes each call replace the cart's contents instead of adding to them.
    cart.clear();
    for (const auto &[size, colour, price, quantity] : lines) {
        // A fresh copy per line, so one line's price does not leak into the next.
        Article a = *cart.article(article);
        a.price = M(price);
        // The barcode comes from Shop::barcode, which the detail-row and new-size-row checks
        // compare against. The returned row gets the quantity, which may be negative for goods
        // taken back.
        const qint64 row = cart.addOrMerge(a, S(size), S(colour), Shop::barcode(article, S(size), S(colour)));
        cart.setQuantity(row, M(quantity));
    }
}

// A snapshot of everything a post may touch: header and detail counts, the shirt's M/黑 size stock,
// warehouse and article stock, and member 12's balance and points. The defaulted == lets a whole
// snapshot be compared at once.
struct Trace {
    qint64 headers, details;
    Money size, warehouse, article, balance, points;
    bool operator==(const Trace &) const = default;
};
Trace trace(Database &db, qint64 article)
{
    return {count(db, S("select count(*) from 销售总表")), count(db, S("select count(*) from 销售明细表")),
            sizeStock(db, article, S("M"), S("黑")), warehouseStock(db, article), articleTotal(db, article),
            money(db, S("select 帐户余额 from 零售会员 where 手工编码='12'")),
            money(db, S("select 积分 from 零售会员 where 手工编码='12'"))};
}

} // namespace

TEST_P(SalePostingRules, TendersAndHeaderCases)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Cart cart(shop.db(), shop.temp());
    SalePosting posting(shop.db(), shop.temp());

    // Expected header columns for one single-line sale. memberPoints and memberBalance are
    // absolute values after the post, not deltas, because every member case reuses card 12.
    struct Case {
        const char *name;
        const char *price, *quantity, *due;   // one line
        Settlement s;
        const char *cash, *voucher, *card, *stored, *change;
        QVariant method, signer;
        const char *points;          // 获取积分
        const char *memberPoints, *memberBalance;
    };
    // A typed null, so a case can expect 收款方式 to be NULL rather than an empty string.
    const QVariant null{QMetaType::fromType<QString>()};
    // Every settlement shares warehouse and guide; the guide is read back as 导购员.
    auto settle = [](Tender t) { Settlement s; s.tender = t; s.warehouse = S("总仓"); s.guide = S("小李"); return s; };
    Settlement cash = settle(Tender::Cash);
    // The header records 88.5, the amount due, as cash rather than the 100 tendered, and the case
    // expects change 0.
    cash.tendered = S("100");
    Settlement account = settle(Tender::OnAccount);
    account.signer = S("赵六");
    Settlement joint = settle(Tender::Joint);
    // 50 + 100 + 60 = 210 against 200 due gives change 10, so the header cash is 50 − 10 = 40.
    joint.cash = S("50"); joint.voucher = S("100"); joint.creditCard = S("60");
    Settlement cardOnly = settle(Tender::Joint);
    // 30 + 250 = 280 against 200 gives change 80; the card is recorded in full and the header cash
    // becomes 30 − 80 = −50.
    cardOnly.cash = S("30"); cardOnly.creditCard = S("250");
    // Stored value typed on the joint page but settled in cash: not debited.
    Settlement cashWithStored = settle(Tender::Cash);
    cashWithStored.storedValue = S("40"); cashWithStored.memberCard = S("12");
    Settlement member = settle(Tender::Joint);
    // 78.5 stored + 100 cash meets the 178.5 due exactly, so no change; the balance goes from 100
    // to 21.5.
    member.memberCard = S("12"); member.storedValue = S("78.5"); member.cash = S("100");
    Settlement negative = settle(Tender::Cash);
    negative.memberCard = S("12");

    // The cases post in order, so sale numbers run 1 to 7 and member totals carry from one case to
    // the next.
    const Case cases[] = {
        {"cash 88.5", "88.5", "1", "88.5", cash, "88.5", "0", "0", "0", "0", null, null, "0", "0", "100"},
        {"on account", "120", "1", "120", account, "0", "0", "0", "0", "0", S("签单"), S("赵六"), "0", "0", "100"},
        {"joint 200", "200", "1", "200", joint, "40", "100", "60", "0", "10", null, null, "0", "0", "100"},
        {"card above due", "200", "1", "200", cardOnly, "-50", "0", "250", "0", "80", null, null, "0", "0", "100"},
        {"stored value on cash page", "50", "1", "50", cashWithStored, "50", "0", "0", "0", "0", null, null, "50", "50", "100"},
        {"member 178.5", "178.5", "1", "178.5", member, "100", "0", "0", "78.5", "0", null, null, "178.5", "228", "21.5"},
        {"goods back", "50.5", "-1", "-50.5", negative, "-50.5", "0", "0", "0", "0", null, null, "-50.5", "178", "21.5"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(cart, g.shirt, {{"M", "黑", c.price, c.quantity}});
        const Trace before = trace(shop.db(), g.shirt);
        const PostedSale sale = posting.post(c.s, now());
        ++n;
        // The literal 0 plus three-digit padding makes a four-digit daily sequence; n = 7 ends in
        // 0007.
        EXPECT_EQ(sale.number.number, QStringLiteral("LS202612120%1").arg(n, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(sale.tenders.change, M(c.change));
        Query h(shop.db());
        h.prepare(S("select * from 销售总表 where 销售单号=:no"));
        h.bind(S("no"), sale.number.number).exec();
        ASSERT_TRUE(h.next());
        EXPECT_EQ(h.money(S("现金收入")), M(c.cash));
        EXPECT_EQ(h.money(S("代金卷")), M(c.voucher));
        EXPECT_EQ(h.money(S("信用卡收取")), M(c.card));
        EXPECT_EQ(h.money(S("账户支付")), M(c.stored));
        EXPECT_EQ(h.money(S("折后金额")), M(c.due));
        // Checked apart from the text, which cannot tell NULL from empty.
        EXPECT_EQ(h.value(S("收款方式")).isNull(), c.method.isNull());
        EXPECT_EQ(h.text(S("收款方式")), c.method.toString());
        EXPECT_EQ(h.text(S("签单人")), c.signer.toString());
        EXPECT_EQ(h.money(S("获取积分")), M(c.points));
        EXPECT_EQ(h.text(S("会员卡号")), c.s.memberCard);
        EXPECT_EQ(h.text(S("销售类型")), S("零售"));
        EXPECT_EQ(h.text(S("交班完毕")), S("否"));
        EXPECT_EQ(h.text(S("导购员")), S("小李"));
        EXPECT_EQ(h.text(S("操作员")), S("收银员"));
        // The auxiliary number is the sale number without its first two characters.
        EXPECT_EQ(h.text(S("销售辅助单号")), sale.number.number.mid(2));
        const Trace after = trace(shop.db(), g.shirt);
        // Read after posting, since post leaves the cart filled; in the goods-back case q = −1, so
        // all three stocks rise by 1.
        const Money q = cart.lines()[0].quantity;
        EXPECT_EQ(after.size, before.size - q);
        EXPECT_EQ(after.warehouse, before.warehouse - q);
        EXPECT_EQ(after.article, before.article - q);
        EXPECT_EQ(after.points, M(c.memberPoints));
        EXPECT_EQ(after.balance, M(c.memberBalance));
    }

    // The detail row of the last sale.
    Query d(shop.db());
    // The highest 编号 is the last case's row, the goods-back line.
    d.exec(S("select * from 销售明细表 order by 编号 desc"));
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.text(S("品名")), S("衬衫"));
    EXPECT_EQ(d.text(S("计量单位")), S("套"));
    EXPECT_EQ(d.money(S("数量")), M("-1"));
    EXPECT_EQ(d.money(S("可退数量")), M("-1"));
    EXPECT_EQ(d.money(S("销售价")), M("50.5"));
    EXPECT_EQ(d.money(S("金额合计")), M("-50.5"));
    EXPECT_EQ(d.money(S("利润")), M("-50.5"));
    EXPECT_EQ(d.money(S("打折")), M("100"));
    EXPECT_EQ(d.text(S("尺码")), S("M"));
    EXPECT_EQ(d.text(S("颜色")), S("黑"));
    EXPECT_EQ(d.text(S("商品类别")), S("衬衣类"));
    EXPECT_EQ(d.text(S("条形码")), Shop::barcode(g.shirt, S("M"), S("黑")));
    EXPECT_EQ(d.integer(S("商品编码")), g.shirt);
    EXPECT_EQ(d.moment(S("日期时间")), now().moment);
    // The cart is the checkout's to clear.
    EXPECT_EQ(cart.lines().size(), 1u);
}

TEST_P(SalePostingRules, NumbersCountPerDayAndNewSizeRowsGoNegative)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Cart cart(shop.db(), shop.temp());
    SalePosting posting(shop.db(), shop.temp());
    // Only the warehouse is set; the test is about numbering and stock, not tenders.
    Settlement s;
    s.warehouse = S("总仓");
    // Two minutes apart across midnight, so the number's day part follows the context moment, not
    // the clock.
    const QDateTime day1(QDate(2026, 12, 12), QTime(23, 59, 0)), day2(QDate(2026, 12, 13), QTime(0, 1, 0));
    fill(cart, g.pants, {{"S", "白", "88.5", "2"}});
    EXPECT_EQ(posting.post(s, at(day1)).number.number, S("LS202612120001"));
    EXPECT_EQ(posting.post(s, at(day1)).number.number, S("LS202612120002"));
    EXPECT_EQ(posting.post(s, at(day2)).number.number, S("LS202612130001"));
    // No row existed for S/白: one was made, with the line's description.
    EXPECT_EQ(sizeStock(shop.db(), g.pants, S("S"), S("白")), M("-6"));
    EXPECT_EQ(scalar(shop.db(), S("select 商品条码 from 库存尺码表 where 商品编码=:a and 商品尺码='S' and 颜色='白'"),
                     {{S("a"), g.pants}}).toString(), Shop::barcode(g.pants, S("S"), S("白")));
    // The article total also falls by 6, to 14.
    EXPECT_EQ(articleTotal(shop.db(), g.pants), M("14"));
}

TEST_P(SalePostingRules, RefusedBeforeAnythingIsWritten)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Cart cart(shop.db(), shop.temp());
    SalePosting posting(shop.db(), shop.temp());
    struct Case { const char *name; bool emptyCart; Settlement s; const char *message; };
    Settlement ok;
    ok.warehouse = S("总仓");
    // Copies the valid settlement and applies one change, so each case is refused for one reason
    // only.
    auto with = [&](auto f) { Settlement s = ok; f(s); return s; };
    const Case cases[] = {
        {"no warehouse", false, with([](Settlement &s) { s.warehouse = S(" "); }), "请选择库房名称"},
        {"empty cart", true, ok, "无购买商品记录！！"},
        {"unknown card", false, with([](Settlement &s) { s.memberCard = S("77"); }), "没有找到相似的会员卡号"},
        {"several cards", false, with([](Settlement &s) { s.memberCard = S("2"); }), "没有相似的会员卡号数为：3个"},
        {"cash not money", false, with([](Settlement &s) { s.tender = Tender::Joint; s.cash = S("两百"); }), "现金必须是数字！"},
        {"joint short", false, with([](Settlement &s) { s.tender = Tender::Joint; s.cash = S("98"); }), "联合结账总金额小于应付金额"},
        {"negative tender", false, with([](Settlement &s) { s.tender = Tender::Joint; s.cash = S("200"); s.storedValue = S("-10"); s.memberCard = S("12"); }), "储值支付不能为负数"},
        {"stored value without member", false, with([](Settlement &s) { s.tender = Tender::Joint; s.storedValue = S("99"); }), "该会员卡账户余额为：0，不能使用储值消费"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case but the empty-cart one has one shirt at 99 in the cart.
        if (c.emptyCart) cart.clear(); else fill(cart, g.shirt, {{"M", "黑", "99", "1"}});
        const Trace before = trace(shop.db(), g.shirt);
        try {
            posting.post(c.s, now());
            // ADD_FAILURE records the miss without ending the loop, so later cases still run.
            ADD_FAILURE() << "posted";
        } catch (const InputError &e) {
            EXPECT_EQ(e.text(), S(c.message));
        }
        // The whole snapshot must be equal: no header, detail, stock, balance or points change.
        EXPECT_EQ(trace(shop.db(), g.shirt), before);
    }
}

TEST_P(SalePostingRules, FailureOnTheThirdOfFiveLinesLeavesNoTrace)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Cart cart(shop.db(), shop.temp());
    SalePosting posting(shop.db(), shop.temp());
    // An extra article whose row will vanish under the third cart line.
    const qint64 gone = fixture::addArticle(shop.db(), S("已删"), S("Z9"), S("上衣"), S("基本"));
    cart.clear();
    // Read before the delete, so the cart can still hold the third line.
    Article shirt = *cart.article(g.shirt), pants = *cart.article(g.pants), third = *cart.article(gone);
    cart.addOrMerge(shirt, S("M"), S("黑"), QString());
    cart.addOrMerge(pants, S("M"), S("黑"), QString());
    cart.addOrMerge(third, S("M"), S("黑"), QString());
    cart.addOrMerge(shirt, S("L"), S("黑"), QString());
    cart.addOrMerge(pants, S("L"), S("白"), QString());
    // The third line's article is deleted by another workstation before settlement.
    exec(shop.db(), S("delete from 商品列表 where id=:id"), {{S("id"), gone}});
    Settlement s;
    s.warehouse = S("总仓");
    s.memberCard = S("12");
    s.tender = Tender::Joint;
    // A stored-value debit from member 12, so the snapshot also shows whether the balance change
    // was undone.
    s.storedValue = S("10");
    s.cash = S("1000");
    const Trace before = trace(shop.db(), g.shirt);
    const Money pantsBefore = warehouseStock(shop.db(), g.pants);
    // Row counts catch any size or total row the first two lines created and the rollback must
    // remove.
    const qint64 sizeRows = count(shop.db(), S("select count(*) from 库存尺码表"));
    const qint64 totalRows = count(shop.db(), S("select count(*) from 库存总表"));
    EXPECT_THROW(posting.post(s, now()), DbError);
    EXPECT_EQ(trace(shop.db(), g.shirt), before);
    EXPECT_EQ(warehouseStock(shop.db(), g.pants), pantsBefore);
    EXPECT_EQ(count(shop.db(), S("select count(*) from 库存尺码表")), sizeRows);
    EXPECT_EQ(count(shop.db(), S("select count(*) from 库存总表")), totalRows);
    // The cart keeps all five lines after the failure.
    EXPECT_EQ(cart.lines().size(), 5u);
    // The next sale gets the first number of the day: the failed one drew none.
    cart.removeLine(cart.lines()[2].rowId);
    EXPECT_EQ(posting.post(s, now()).number.number, S("LS202612120001"));
}

TEST_P(SalePostingRules, StoredValueSpentMeanwhileRollsTheSaleBack)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Cart cart(shop.db(), shop.temp());
    SalePosting posting(shop.db(), shop.temp());
    fill(cart, g.shirt, {{"M", "黑", "99", "1"}});
    Settlement s;
    s.warehouse = S("总仓");
    s.memberCard = S("12");
    s.tender = Tender::Joint;
    s.storedValue = S("80");
    s.cash = S("19");
    // The prompt saw 100; another till spent 30 of it before this sale posted.
    exec(shop.db(), S("update 零售会员 set 帐户余额=70 where 手工编码='12'"));
    const Trace before = trace(shop.db(), g.shirt);
    try {
        posting.post(s, now());
        ADD_FAILURE() << "posted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), S("该会员卡账户余额不足"));
    }
    EXPECT_EQ(trace(shop.db(), g.shirt), before);
    EXPECT_EQ(before.balance, M("70"));
    // Exactly the balance is allowed.
    s.storedValue = S("70");
    s.cash = S("29");
    posting.post(s, now());
    // The balance ends at Money(), i.e. zero.
    EXPECT_EQ(trace(shop.db(), g.shirt).balance, Money());
}

// Runs every test once per engine that testEngines returns.
INSTANTIATE_TEST_SUITE_P(Engines, SalePostingRules, ::testing::ValuesIn(testEngines()), EngineParamName());
