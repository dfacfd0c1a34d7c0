// Operators, their rights strings and the password change, on both engines.
#include "admin/Operators.h"
#include "app/Login.h"
#include "app/Password.h"
#include "support/TestShop.h"

#include <gtest/gtest.h>

using namespace admin;

namespace {

// One row of the 登陆 table as these tests compare it: the name, password and branch columns, plus
// the nine right columns in order.
struct Stored {
    QString name, password, branch;
    QStringList rights;   // right1 .. right9
};

// Reads every row of 登陆 ordered by id. Index 0 is the admin row the shop starts with, and index 1
// is the first operator a test adds.
std::vector<Stored> stored(Database &db)
{
    std::vector<Stored> out;
    Query q(db);
    q.exec(QStringLiteral("select * from 登陆 order by id"));
    while (q.next()) {
        Stored s{q.text(QStringLiteral("用户")), q.text(QStringLiteral("密码")), q.text(QStringLiteral("部门")), {}};
        // Columns right1 to right9 are appended in order, so rights.value(4) is right5.
        for (int i = 1; i <= 9; ++i) s.rights << q.text(QStringLiteral("right%1").arg(i));
        out.push_back(s);
    }
    return out;
}

// The branch defaults to 总部, so cases that are not about the branch still pass a non-empty one.
OperatorEntry entry(const QString &name, const QString &password, const QString &repeat,
                    const QString &branch = QStringLiteral("总部"))
{
    return {name, password, repeat, branch};
}

// The refusal's text, or "" when the call went through.
template <typename F>
QString refusal(F &&f)
{
    // Only OperatorRefusal is caught. Any other exception escapes and fails the test instead of
    // passing for a refusal.
    try {
        f();
    } catch (const OperatorRefusal &r) {
        return r.text();
    }
    return QString();
}

} // namespace

class OperatorRules : public ::testing::TestWithParam<Engine> {};

TEST_P(OperatorRules, AddingChecksInOrderAndStoresAHashWithEveryRight)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // addOperator returns the new row's id, which later tests pass to editOperator. In a fresh
    // TestShop the first added operator gets 2. The password contains a space and the branch is
    // empty, and both are accepted.
    ASSERT_EQ(addOperator(db, entry(QStringLiteral("王芳"), QStringLiteral("p w"), QStringLiteral("p w"), QString())), 2);

    struct Case { const char *name, *password, *repeat, *message; };
    // Each case breaks one rule. The first has an empty name and an empty password, yet only the
    // name message comes back, so the name is checked before the passwords.
    const Case cases[] = {
        {"", "", "x", "请输入用户名"},
        {"李四", "", "", "请输入密码"},
        {"李四", "abc", "abd", "两次密码输入的不一致！！"},
        {"王芳", "abc", "abc", "此用户名已经存在！！"},
        {"ADMIN", "abc", "abc", "此用户名已经存在！！"},   // the login would find "admin" for it
    };
    // A refused add must not insert anything, which the row count of two below confirms.
    for (const Case &c : cases) {
        EXPECT_EQ(refusal([&] {
                      addOperator(db, entry(QString::fromUtf8(c.name), QString::fromUtf8(c.password),
                                            QString::fromUtf8(c.repeat)));
                  }),
                  QString::fromUtf8(c.message))
            << c.name << "/" << c.password;
    }

    const std::vector<Stored> rows = stored(db);
    ASSERT_EQ(rows.size(), 2u);
    // rows[1] is 王芳, the only operator that got through.
    const Stored &wang = rows[1];
    EXPECT_EQ(wang.name, QStringLiteral("王芳"));
    EXPECT_EQ(wang.branch, QString());   // a branch may be left empty
    EXPECT_TRUE(isPasswordHash(wang.password));
    EXPECT_TRUE(verifyPassword(wang.password, QStringLiteral("p w")));
    // Names are matched without regard to case elsewhere, but the password check is exact: the
    // upper-case form of "p w" fails.
    EXPECT_FALSE(verifyPassword(wang.password, QStringLiteral("P W")));
    // All nine right columns start as twenty "1" characters, so a new operator holds every right.
    EXPECT_EQ(wang.rights, QStringList(9, QStringLiteral("11111111111111111111")));
    // The login accepts what addOperator stored, so the hash is in the form login::check reads.
    EXPECT_EQ(login::check(db, QStringLiteral("王芳"), QStringLiteral("p w")).outcome, login::Outcome::Ok);
}

TEST_P(OperatorRules, EditingRefusesAnEmptyOrTakenNameAndRenamesInOneStep)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // wang is the id returned by addOperator, and every edit below targets that row.
    const qint64 wang = addOperator(db, entry(QStringLiteral("Wang"), QStringLiteral("1"), QStringLiteral("1")));
    addOperator(db, entry(QStringLiteral("李四"), QStringLiteral("2"), QStringLiteral("2")));
    const std::vector<Stored> before = stored(db);

    struct Case { const char *name, *password, *repeat, *branch, *message; };
    // Unlike adding, editing refuses an empty branch with 请选择权限！！. "Admin" clashes with the stored
    // "admin" even though the letters differ in case.
    const Case cases[] = {
        {"", "x", "x", "总部", "请输入用户名"},
        {"Wang", "", "", "总部", "请输入密码"},
        {"Wang", "x", "y", "总部", "两次密码输入的不一致！！"},
        {"Wang", "x", "x", "", "请选择权限！！"},
        {"李四", "x", "x", "总部", "此用户名已经存在！！"},
        {"Admin", "x", "x", "总部", "此用户名已经存在！！"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal([&] {
                      editOperator(db, wang, entry(QString::fromUtf8(c.name), QString::fromUtf8(c.password),
                                                   QString::fromUtf8(c.repeat), QString::fromUtf8(c.branch)));
                  }),
                  QString::fromUtf8(c.message))
            << c.name;
    // The refused edits are compared row by row against the earlier snapshot, and no name or
    // password may have changed.
    std::vector<Stored> after = stored(db);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].password, before[i].password);
    }

    // Its own name in other letters, then a new name: both go through.
    EXPECT_EQ(refusal([&] { editOperator(db, wang, entry(QStringLiteral("WANG"), QStringLiteral("新"), QStringLiteral("新"), QStringLiteral("东门店"))); }),
              QString());
    // A rename and a new password and branch happen in one call, with no separate rename step.
    EXPECT_EQ(refusal([&] { editOperator(db, wang, entry(QStringLiteral("王五"), QStringLiteral("新"), QStringLiteral("新"), QStringLiteral("东门店"))); }),
              QString());
    after = stored(db);
    EXPECT_EQ(after[1].name, QStringLiteral("王五"));
    EXPECT_EQ(after[1].branch, QStringLiteral("东门店"));
    EXPECT_TRUE(verifyPassword(after[1].password, QStringLiteral("新")));
    // Editing leaves the nine right columns as they were.
    EXPECT_EQ(after[1].rights, before[1].rights);

    // "admin" keeps its name; its password and branch change.
    const qint64 admin = login::operatorId(db, QStringLiteral("admin"));
    // The admin row is edited with the name "boss", but the checks below show its stored name
    // stays "admin".
    editOperator(db, admin, entry(QStringLiteral("boss"), QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("西店")));
    after = stored(db);
    EXPECT_EQ(after[0].name, QStringLiteral("admin"));
    EXPECT_EQ(after[0].branch, QStringLiteral("西店"));
    EXPECT_TRUE(verifyPassword(after[0].password, QStringLiteral("k")));
}

TEST_P(OperatorRules, RightsAndDeletesAreKeyedByName)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // The two names differ by more than letter case, so the exact-name checks below can tell them
    // apart.
    addOperator(db, entry(QStringLiteral("cashier"), QStringLiteral("1"), QStringLiteral("1")));
    addOperator(db, entry(QStringLiteral("Cashier2"), QStringLiteral("1"), QStringLiteral("1")));

    // Each storeRights call writes one right column by number. rightsString turns ticks into
    // "1"/"0" characters, so {true,false,false,true} becomes "1001" in column 5.
    storeRights(db, QStringLiteral("cashier"), 5, rightsString({true, false, false, true}));
    storeRights(db, QStringLiteral("cashier"), 1, rightsString({true, true, false, true, true, true, true}));
    // Column 1 holds the new "1101111", columns 2 to 4 keep the twenty-"1" default, and column 5
    // holds "1001". Five entries are compared.
    EXPECT_EQ(storedRights(db, QStringLiteral("cashier")),
              (QStringList{QStringLiteral("1101111"), QStringLiteral("11111111111111111111"),
                           QStringLiteral("11111111111111111111"), QStringLiteral("11111111111111111111"),
                           QStringLiteral("1001")}));
    // Cashier2's column 5 is untouched, so storeRights matched only the exact name "cashier".
    EXPECT_EQ(storedRights(db, QStringLiteral("Cashier2")).value(4), QStringLiteral("11111111111111111111"));
    // The login reads exactly what was stored.
    EXPECT_EQ(login::readRights(db, QStringLiteral("cashier")).value(4), QStringLiteral("1001"));

    // deleteOperator returns false when no row matches. "CASHIER" deletes nothing, because
    // deleting needs the name exactly as stored.
    EXPECT_FALSE(deleteOperator(db, QStringLiteral("nobody")));
    EXPECT_FALSE(deleteOperator(db, QStringLiteral("CASHIER")));
    EXPECT_TRUE(deleteOperator(db, QStringLiteral("cashier")));
    // After the delete only admin and Cashier2 remain, still in id order.
    const std::vector<Stored> rows = stored(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, QStringLiteral("Cashier2"));
}

TEST_P(OperatorRules, PasswordChangeComparesAndStoresThroughTheHash)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    addOperator(db, entry(QStringLiteral("Wang"), QStringLiteral("old"), QStringLiteral("old")));
    // The stored hash is kept so the refused changes can be shown to leave it as it was.
    const QString before = stored(db)[1].password;

    // The old password here is right, yet the result is RepeatDiffers, so the repeat is compared
    // before the old password.
    EXPECT_EQ(changePassword(db, QStringLiteral("Wang"), QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("b")),
              PasswordChange::RepeatDiffers);
    EXPECT_EQ(changePassword(db, QStringLiteral("Wang"), QStringLiteral("OLD"), QStringLiteral("n"), QStringLiteral("n")),
              PasswordChange::WrongOldPassword);
    // An unknown name gives the same WrongOldPassword result as a wrong password.
    EXPECT_EQ(changePassword(db, QStringLiteral("nobody"), QStringLiteral("old"), QStringLiteral("n"), QStringLiteral("n")),
              PasswordChange::WrongOldPassword);
    EXPECT_EQ(stored(db)[1].password, before);

    // The name as typed at login ("wang") finds the row the login found.
    EXPECT_EQ(changePassword(db, QStringLiteral("wang"), QStringLiteral("old"), QStringLiteral("新密码"), QStringLiteral("新密码")),
              PasswordChange::Changed);
    // The new value is a hash and does not contain the new password's text.
    const QString after = stored(db)[1].password;
    EXPECT_TRUE(isPasswordHash(after));
    EXPECT_FALSE(after.contains(QStringLiteral("新密码")));
    EXPECT_EQ(login::check(db, QStringLiteral("Wang"), QStringLiteral("新密码")).outcome, login::Outcome::Ok);
    // The old password stops working once the change goes through.
    EXPECT_EQ(login::check(db, QStringLiteral("Wang"), QStringLiteral("old")).outcome, login::Outcome::WrongPassword);
    // An empty new password is allowed; admin is untouched.
    EXPECT_EQ(changePassword(db, QStringLiteral("Wang"), QStringLiteral("新密码"), QString(), QString()), PasswordChange::Changed);
    EXPECT_EQ(login::check(db, QStringLiteral("Wang"), QString()).outcome, login::Outcome::Ok);
    // Wang's change leaves admin's empty password working.
    EXPECT_EQ(login::check(db, QStringLiteral("admin"), QString()).outcome, login::Outcome::Ok);

    // A password an older database still keeps in plain text is checked and replaced by a hash.
    Query q(db);
    // Wang's hash is overwritten with a plain-text value so the row looks like one from an older
    // database.
    q.prepare(QStringLiteral("update 登陆 set 密码=:p where 用户=:u"));
    q.bind(QStringLiteral("p"), QStringLiteral("plain")).bind(QStringLiteral("u"), QStringLiteral("Wang")).exec();
    EXPECT_EQ(changePassword(db, QStringLiteral("Wang"), QStringLiteral("plain"), QStringLiteral("h"), QStringLiteral("h")),
              PasswordChange::Changed);
    EXPECT_TRUE(verifyPassword(stored(db)[1].password, QStringLiteral("h")));
    // Verifying alone is not enough here. The stored value must be a hash again, not the plain
    // text "h".
    EXPECT_TRUE(isPasswordHash(stored(db)[1].password));
}

// Each TEST_P above runs once for every engine testEngines() returns, and each run is named by
// EngineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorRules, ::testing::ValuesIn(testEngines()), EngineParamName());

TEST(OperatorRights, TicksFollowWhatTheLoginGrants)
{
    // Each character of the stored string gives one tick, in order.
    EXPECT_EQ(rightsTicks(QStringLiteral("1011"), 4), (QList<bool>{true, false, true, true}));
    // A position beyond the stored string is clear; any character but "0" grants.
    EXPECT_EQ(rightsTicks(QStringLiteral("1x"), 4), (QList<bool>{true, true, false, false}));
    // An empty string gives the requested number of ticks, all clear.
    EXPECT_EQ(rightsTicks(QString(), 3), (QList<bool>{false, false, false}));
    // rightsString goes the other way, writing "1" for a tick and "0" for none.
    EXPECT_EQ(rightsString({true, false, true}), QStringLiteral("101"));
}
