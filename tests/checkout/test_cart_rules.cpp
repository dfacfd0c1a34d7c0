/*
 * Checks the sales money rules and the Cart that holds a till's lines. The first two tests are
 * pure arithmetic; the rest run against a shop database for each engine that testEngines lists.
 * The parameterised tests build a TestShop and fill it with checkoutfixture::Shop. They then drive
 * a Cart over the shop database and its scratch database, and read the resulting lines back
 * through lines() and line(). Each TEST_P first calls QV_REQUIRE_ENGINE on its engine, and the
 * instantiation at the end runs CartRules once per engine.
 */
#include "CheckoutFixture.h"
#include "sales/MemberCard.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace checkoutfixture;
using namespace sales;

namespace {
class CartRules : public ::testing::TestWithParam<Engine> {};
QString S(const char *t) { return QString::fromUtf8(t); }
} // namespace

TEST(CartMoney, LinePricesRoundEveryProductAndQuotientHalvesToEven)
{
    // The rate is a percent. For example, 99 at 85 gives 99 × 85 / 100 = 84.15. Results keep four
    // decimals, and an exact half at the fifth decimal goes to the even digit.
    struct Case { const char *unit, *rate, *price; };
    const Case cases[] = {
        {"99", "85", "84.15"},
        {"99.99", "33.33", "33.3267"},   // 33.326667
        {"80", "90", "72"},
        {"0.0001", "50", "0"},           // 0.00005: half to even
        {"0.0003", "50", "0.0002"},      // 0.00015: half to even
        {"100", "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(priceAtRate(M(c.unit), M(c.rate)), M(c.price));
    }
    struct Whole { const char *in, *out; };
    // Halves round upward toward positive numbers: 81.5 gives 82, but -1.5 gives -1, while -1.6
    // still gives -2.
    const Whole wholes[] = {{"81.7839", "82"}, {"81.5", "82"}, {"81.4999", "81"}, {"82", "82"}, {"-1.5", "-1"}, {"-1.6", "-2"}};
    for (const Whole &w : wholes) {
        SCOPED_TRACE(w.in);
        EXPECT_EQ(wholeYuanHalfUp(M(w.in)), M(w.out));
    }
}

TEST(CartMoney, ItemDiscountDialogArithmetic)
{
    // 200 at 90 percent: off is 200 × 10 / 100 = 20, leaving 180 due.
    const ItemDiscount byRate = discountFromRate(M("200"), M("90"));
    EXPECT_EQ(byRate.off, M("20"));
    EXPECT_EQ(byRate.due, M("180"));
    // 30 off 200 gives a rate of (200 − 30) / 200 = 85 percent, with 170 due; the result is
    // optional because a base of zero yields no rate.
    const auto byAmount = discountFromAmount(M("200"), M("30"));
    ASSERT_TRUE(byAmount);
    EXPECT_EQ(byAmount->rate, M("85"));
    EXPECT_EQ(byAmount->due, M("170"));
    // No rate follows from an amount taken off nothing.
    EXPECT_FALSE(discountFromAmount(Money(), M("30")));
    // Typed amounts are money or refused.
    EXPECT_EQ(typedAmount(S(" 12.5 "), S("数量")), M("12.5"));
    // A comma decimal, a unit suffix, letters and the empty string are each refused with
    // InputError, while the surrounding spaces in the first case are trimmed.
    for (const char *bad : {"abc", "1,5", "12元", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(typedAmount(S(bad), S("数量")), InputError);
    }
}

TEST_P(CartRules, ScanningAddsAndMergesLinesAndArticleNumbersListArticles)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Cart cart(shop.db(), shop.temp());

    const QString mBlack = Shop::barcode(g.shirt, S("M"), S("黑"));
    Cart::Entry e = cart.enterCode(mBlack);
    ASSERT_EQ(e.kind, Cart::Entry::Line);
    const qint64 first = e.rowId;
    // A changed price survives a second scan of the same article, size and colour.
    cart.applyRate(first, M("90"));
    // The second scan returns the row id of the first, so it merges into the existing line instead
    // of adding one, and the 90 percent rate set in between stays.
    EXPECT_EQ(cart.enterCode(mBlack).rowId, first);
    cart.enterCode(Shop::barcode(g.shirt, S("L"), S("黑")));
    const std::vector<CartLine> lines = cart.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The merged line holds 2 at 99 × 90% = 89.1, an amount of 178.2; with the L line at 99 the
    // total is 277.2.
    EXPECT_EQ(lines[0].quantity, M("2"));
    EXPECT_EQ(lines[0].discountRate, M("90"));
    EXPECT_EQ(lines[0].salePrice, M("89.1"));
    EXPECT_EQ(lines[0].amount, M("178.2"));
    EXPECT_EQ(lines[0].barcode, mBlack);
    EXPECT_EQ(lines[0].size, S("M"));
    EXPECT_EQ(lines[0].category, S("衬衣类"));
    EXPECT_EQ(lines[1].quantity, M("1"));
    EXPECT_EQ(lines[1].discountRate, M("100"));
    EXPECT_EQ(lines[1].amount, M("99"));
    EXPECT_EQ(cart.total(), M("277.2"));

    // Not a barcode: articles whose number contains the code; a wildcard is a letter.
    e = cart.enterCode(S("A01"));
    ASSERT_EQ(e.kind, Cart::Entry::Articles);
    EXPECT_EQ(e.articles.size(), 2u);
    // 012 is part of A012 only, so just the trousers are listed.
    e = cart.enterCode(S("012"));
    ASSERT_EQ(e.articles.size(), 1u);
    EXPECT_EQ(e.articles[0].id, g.pants);
    EXPECT_EQ(cart.enterCode(S("A%")).kind, Cart::Entry::Nothing);
    // Blank input lists both articles; none of these article searches adds a line, so the cart
    // still holds two.
    EXPECT_EQ(cart.enterCode(S("  ")).articles.size(), 2u);
    EXPECT_EQ(cart.lines().size(), 2u);

    // Quantity and price changes move only the line amount; End empties the cart.
    cart.setQuantity(first, M("-1"));
    cart.setSalePrice(lines[1].rowId, M("50"));
    EXPECT_EQ(cart.total(), M("-89.1") + M("50"));
    EXPECT_EQ(cart.line(lines[1].rowId)->discountRate, M("100"));
    cart.clear();
    EXPECT_TRUE(cart.isEmpty());
    EXPECT_EQ(cart.total(), Money());
}

TEST_P(CartRules, PromotionCases)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    Cart cart(shop.db(), shop.temp());
    struct Case {
        const char *name;
        bool onSalePrice;
        const char *threshold, *off, *cartRate;
        // An empty total means the promotion was refused, and the later loop then checks that
        // every sale price is unchanged.
        std::optional<Money> total;
        const char *rate, *shirtPrice;   // after the promotion, line of 单价 99
    };
    // Four lines at list prices 99+99+99+48 = 345.
    const Case cases[] = {
        {"list base", false, "100", "20", "100", M("285"), "82.61", "82"},
        {"nothing off", false, "100", "0", "100", M("345"), "100", "99"},
        // Discounted to 80: 276 counts two thresholds; lines re-priced from list prices.
        {"sale base", true, "100", "20", "80", M("236"), "68.41", "68"},
        {"threshold 0", false, "0", "20", "100", std::nullopt, "100", "99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cart.clear();
        // A copy of the shirt article; setting its price to 48 before the fourth add gives one
        // line with a different list price without needing a second article.
        Article a = *cart.article(g.shirt);
        cart.addOrMerge(a, S("S"), S("黑"), QString());
        cart.addOrMerge(a, S("M"), S("黑"), QString());
        cart.addOrMerge(a, S("L"), S("黑"), QString());
        a.price = M("48");
        cart.addOrMerge(a, S("L"), S("白"), QString());
        cart.applyRateToAll(M(c.cartRate));
        const std::vector<CartLine> before = cart.lines();
        // The total is the cart's sum less off for each full threshold of the chosen base. The
        // rate is that total over the list sum, and each line becomes its list price at that rate,
        // rounded to whole yuan. For the list base, 345 holds three hundreds, so 60 off gives 285;
        // 285/345 is 82.61, and 99 × 82.61% = 81.7839 rounds to 82. For the sale base, 276 holds
        // two hundreds, so 236 and 68.41 follow.
        const std::optional<Money> total = cart.applyPromotion({c.onSalePrice, M(c.threshold), M(c.off)});
        EXPECT_EQ(total, c.total);
        const std::vector<CartLine> after = cart.lines();
        if (!c.total) {
            for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].salePrice, before[i].salePrice);
            continue;
        }
        EXPECT_EQ(after[0].discountRate, M(c.rate));
        EXPECT_EQ(after[0].salePrice, M(c.shirtPrice));
        EXPECT_EQ(after[0].amount, M(c.shirtPrice));
    }
    // An empty cart has no list-price sum: nothing to do.
    cart.clear();
    // An empty cart has a list sum of zero, so applyPromotion returns an empty optional.
    EXPECT_FALSE(cart.applyPromotion({false, M("100"), M("20")}));
}

TEST_P(CartRules, MemberCardIsMatchedExactlyBeforeByPart)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Shop g(shop.db());
    struct Case { const char *typed; const char *name; const char *message; };
    const Case cases[] = {
        {"12", "张三", ""},                      // also part of 123 and 9123
        {"123", "李四", ""},                     // also part of 9123
        {"91", "王五", ""},                      // only part of one card
        {"2", nullptr, "没有相似的会员卡号数为：3个"},
        {"77", nullptr, "没有找到相似的会员卡号"},
        {"1%", nullptr, "没有找到相似的会员卡号"},   // % is a letter, not a wildcard
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // An exact card wins over cards that merely contain the typed text. 2 equals no card but
        // is part of all three, so the message gives the count of 3 instead of choosing one.
        const CardMatch m = matchCard(shop.db(), S(c.typed));
        EXPECT_EQ(m.message(), S(c.message));
        if (c.name) {
            ASSERT_TRUE(m.found());
            EXPECT_EQ(m.members[0].name, S(c.name));
        }
    }
    // The type's rate ×10 as percent; a type without rate, or a type that no longer
    // exists, gives no rate (list prices), never 0.
    struct Rate { const char *card, *rate; };
    // 金卡's 8.5 reads back as 85. 银卡 has no rate and 已删类型 does not exist, and both give an empty
    // string, so the member pays list prices.
    for (const Rate &r : {Rate{"12", "85"}, Rate{"123", ""}, Rate{"9123", ""}}) {
        SCOPED_TRACE(r.card);
        EXPECT_EQ(describeMember(shop.db(), matchCard(shop.db(), S(r.card)).members.at(0)).rate, S(r.rate));
    }
    EXPECT_EQ(describeMember(shop.db(), matchCard(shop.db(), S("12")).members.at(0)).balance, S("100"));
    // 12 is part of all three card numbers, so three members are found. No card contains 李, so
    // that single result comes from the name 李四.
    EXPECT_EQ(searchMembers(shop.db(), S("12")).size(), 3u);
    EXPECT_EQ(searchMembers(shop.db(), S("李")).size(), 1u);
}

// Runs every CartRules test once per engine that testEngines returns, and EngineParamName names
// each run.
INSTANTIATE_TEST_SUITE_P(Engines, CartRules, ::testing::ValuesIn(testEngines()), EngineParamName());
