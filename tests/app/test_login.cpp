/*
 * Tests login::check, readRights, gates and rightsGroups. They cover which outcome each user and
 * password give, how names match without regard to letter case, and how a plain-text stored
 * password is replaced by its hash on a successful login. They also cover how the five rights
 * strings map onto menu entries. The database tests run once per engine on a fresh TestShop, and
 * the cases show that it already holds an operator admin with an empty password in branch 总部.
 */
#include "StockFixture.h"

#include "app/Login.h"
#include "app/Password.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

#include <algorithm>

class LoginOnEngines : public ::testing::TestWithParam<Engine> {};

namespace {

QString storedPassword(Database &db, const QString &user)
{
    Query q(db);
    q.prepare(QStringLiteral("select 密码 from 登陆 where 用户=:u"));
    q.bind(QStringLiteral("u"), user).exec();
    return q.next() ? q.text(QStringLiteral("密码")) : QStringLiteral("<none>");
}

} // namespace

TEST_P(LoginOnEngines, OutcomesOfTheLookupAndThePassword)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // The fourth rights group is a null QString; the comparison below shows it comes back as an
    // empty entry while the other four keep their exact text.
    fixture::addOperator(db, QStringLiteral("王芳"), hashPassword(QStringLiteral("Secret1")), QStringLiteral("东门店"),
                         {QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("111"), QString(),
                          QStringLiteral("1101")});

    struct Case {
        const char *user;
        const char *password;
        login::Outcome outcome;
    };
    // A trailing space in the name is not trimmed, so "王芳 " finds no user, and an empty name also
    // gives NoSuchUser rather than matching anyone.
    const Case cases[] = {
        {"nobody", "", login::Outcome::NoSuchUser},
        {"", "", login::Outcome::NoSuchUser},
        {"admin", "x", login::Outcome::WrongPassword},
        {"admin", "", login::Outcome::Ok},                 // a new shop's operator has an empty password
        {"ADMIN", "", login::Outcome::Ok},                 // the name ignores letter case
        {"王芳", "secret1", login::Outcome::WrongPassword},  // the password does not
        {"王芳", "Secret1", login::Outcome::Ok},
        {"王芳 ", "Secret1", login::Outcome::NoSuchUser},
    };
    for (const Case &c : cases) {
        // Puts user/password into any failure message so the failing case can be identified.
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        const login::Result r = login::check(db, QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(r.outcome, c.outcome);
    }
    const login::Result r = login::check(db, QStringLiteral("王芳"), QStringLiteral("Secret1"));
    EXPECT_EQ(r.branch, QStringLiteral("东门店"));
    EXPECT_EQ(r.rights, (QStringList{QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("111"), QString(),
                                     QStringLiteral("1101")}));
    // readRights, given only the user name, returns the same five strings that check gave.
    EXPECT_EQ(login::readRights(db, QStringLiteral("王芳")), r.rights);
}

TEST_P(LoginOnEngines, ExactSpellingWinsOverACaseVariant)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    fixture::addOperator(shop.db(), QStringLiteral("Admin"), hashPassword(QStringLiteral("other")),
                         QStringLiteral("西门店"));
    // With both Admin and admin present, each exact spelling reaches its own row: Admin in 西门店
    // with password other, and admin in 总部 with an empty password.
    EXPECT_EQ(login::check(shop.db(), QStringLiteral("Admin"), QStringLiteral("other")).branch, QStringLiteral("西门店"));
    EXPECT_EQ(login::check(shop.db(), QStringLiteral("admin"), QString()).branch, QStringLiteral("总部"));
    // Neither spelling: the older operator.
    EXPECT_EQ(login::check(shop.db(), QStringLiteral("ADMIN"), QString()).outcome, login::Outcome::Ok);
}

TEST_P(LoginOnEngines, PlainTextPasswordIsReplacedByItsHashOnLogin)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // The password is stored as plain 1234, not hashed, which is the case the login upgrades.
    fixture::addOperator(db, QStringLiteral("cashier"), QStringLiteral("1234"));

    EXPECT_EQ(login::check(db, QStringLiteral("cashier"), QStringLiteral("12345")).outcome, login::Outcome::WrongPassword);
    EXPECT_EQ(storedPassword(db, QStringLiteral("cashier")), QStringLiteral("1234"));   // untouched on failure

    // Logging in as CASHIER still matches cashier and rewrites the stored password to a hash that
    // verifyPassword accepts for 1234.
    EXPECT_EQ(login::check(db, QStringLiteral("CASHIER"), QStringLiteral("1234")).outcome, login::Outcome::Ok);
    const QString stored = storedPassword(db, QStringLiteral("cashier"));
    EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("1234")));
    // The hash keeps working, the old plain text is gone.
    EXPECT_EQ(login::check(db, QStringLiteral("cashier"), QStringLiteral("1234")).outcome, login::Outcome::Ok);
    // Typing the stored hash itself as the password is refused.
    EXPECT_EQ(login::check(db, QStringLiteral("cashier"), stored).outcome, login::Outcome::WrongPassword);
}

TEST(LoginGates, EveryShownRightGatesItsEntry)
{
    const auto &g = login::gates();
    // Twenty-seven gates. The first gates N3, and index 17 sits at group 5, position 2 and gates
    // N9; groups and positions are both counted from 1.
    ASSERT_EQ(g.size(), 27u);
    EXPECT_STREQ(g.front().entry, "N3");
    EXPECT_EQ(g[17].group, 5);
    EXPECT_EQ(g[17].position, 2);
    EXPECT_STREQ(g[17].entry, "N9");
    // Each right the operators window shows gates exactly one entry, except the
    // purchase price view, which gates no entry of the menu; no gate points beyond
    // its group.
    const auto &groups = login::rightsGroups();
    ASSERT_EQ(groups.size(), 5u);
    QStringList ungated;
    int shown = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        shown += groups[i].rights.size();
        for (int pos = 1; pos <= groups[i].rights.size(); ++pos) {
            // Counts the gates on group i+1 at position pos, because the gates number groups from
            // 1 while the vector is indexed from 0.
            const auto n = std::count_if(g.begin(), g.end(), [&](const login::Gate &x) { return x.group == int(i) + 1 && x.position == pos; });
            EXPECT_LE(n, 1) << groups[i].rights[pos - 1].toStdString();
            if (n == 0) ungated << groups[i].rights[pos - 1];
        }
    }
    EXPECT_EQ(ungated, QStringList{QStringLiteral("进货价查看")});
    // The shown rights number one more than the gates; that extra one is the ungated 进货价查看, so
    // every other shown right has exactly one gate.
    EXPECT_EQ(shown, int(g.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginOnEngines, ::testing::ValuesIn(testEngines()), EngineParamName());
