// Data initialisation and the old-data repair, on both engines: exactly the tables
// of the chosen boxes are emptied, in one transaction; the repair fills only what
// is missing.
#include "MaintenanceFixture.h"

#include "admin/DataInitialisation.h"
#include "admin/Maintenance.h"
#include "admin/ui/Ulaoshujv_shengji.h"
#include "admin/ui/Ushujv_chushihua.h"
#include "app/Session.h"
#include "shell/Umain.h"
#include "support/Harness.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

using namespace maint;

namespace {

// Each test here runs once per engine that testEngines() yields, through the instantiation at the
// end of the file.
class Initialisation : public ::testing::TestWithParam<Engine> {};

// The tables a choice empties, read from its statements.
std::set<QString> emptiedBy(const admin::InitialisationChoice &c)
{
    std::set<QString> out;
    // Anchored at both ends, so only a bare "delete from X" counts as emptying X; an update, or a
    // delete with a where clause, does not.
    static const QRegularExpression del(QStringLiteral("^delete from (\\S+)$"));
    for (const QString &s : admin::initialisationStatements(c)) {
        const auto m = del.match(s);
        if (m.hasMatch()) out.insert(m.captured(1));
    }
    return out;
}

// A statement of the initialisation that the database refuses.
void refuseDeletingSales(Database &db)
{
    if (db.isSqlite()) {
        db.execute(S("create trigger 拒绝删除 before delete on 销售总表 begin select raise(abort, '不许删除销售'); end"));
    } else {
        // PostgreSQL needs a plpgsql function behind the trigger, where SQLite can raise inside
        // the trigger body.
        db.execute(S("create function 拒绝删除() returns trigger language plpgsql as "
                     "$$ begin raise exception '不许删除销售'; end $$"));
        // A row trigger fires only when 销售总表 holds a row to delete, so callers fill the tables
        // first.
        db.execute(S("create trigger 拒绝删除 before delete on 销售总表 for each row execute function 拒绝删除()"));
    }
}

} // namespace

TEST_P(Initialisation, EachChoiceEmptiesExactlyItsTables)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // The flags follow the field order of InitialisationChoice; the last case chooses nothing and
    // must leave every table as it was.
    struct Case { bool members, stock, goods; };
    for (const Case &c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true},
                          Case{true, true, true}, Case{false, false, false}}) {
        const admin::InitialisationChoice choice{c.members, c.stock, c.goods};
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.members).arg(c.stock).arg(c.goods).toStdString());
        // Refilled on every pass because the previous case emptied some tables; 数量 is set to 7 so
        // that zeroed stock can be told apart from untouched stock.
        fillEveryTable(db);
        exec(db, S("update 商品列表 set 数量=7"));
        const auto before = tableRows(db);
        admin::initialiseData(db, choice);
        const auto after = tableRows(db);
        const std::set<QString> emptied = emptiedBy(choice);
        for (const auto &[table, n] : before) {
            // Every table must hold rows, or an emptied table and a kept one would both read 0 and
            // the check below would prove nothing.
            ASSERT_GT(n, 0) << table.toStdString();
            // The expected tables come from the choice's own statements, so a table that is
            // emptied but not in the statements fails, and so does one that is listed but left
            // full.
            EXPECT_EQ(after.at(table), emptied.count(table) ? 0 : n) << table.toStdString();
        }
        // Stock emptied: what is left of the goods holds nothing.
        if (c.stock) {
            EXPECT_EQ(count(db, S("select count(*) from 商品列表 where 数量<>0")), 0);
        } else if (!c.goods) {
            EXPECT_EQ(count(db, S("select count(*) from 商品列表 where 数量=7")), rows(db, S("商品列表")));
        }
    }
    // The goods take their barcodes with them: no barcode of a deleted article scans.
    EXPECT_TRUE(emptiedBy({false, false, true}).count(S("商品条码表")));
}

TEST_P(Initialisation, AStatementThatFailsLeavesEverything)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    fillEveryTable(db);
    refuseDeletingSales(db);
    const auto before = tableRows(db);
    // Everything is chosen, so the refused delete of 销售总表 comes alongside the other deletes and
    // the stock reset.
    EXPECT_THROW(admin::initialiseData(db, {true, true, true}), DbError);
    EXPECT_EQ(tableRows(db), before);
    // 数量 still holds 3 on every row, so the whole transaction was rolled back, including any work
    // done before the refused statement.
    EXPECT_EQ(count(db, S("select count(*) from 商品列表 where 数量=3")), rows(db, S("商品列表")));
}

TEST_P(Initialisation, TheWindowAsksForTheCodeAndTheQuestionAndSaysHowItWent)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Harness h;
    Database &db = shop.db();
    fillEveryTable(db);
    const auto before = tableRows(db);
    TFshujv_chushihua w;
    w.show();
    auto *code = child<QLineEdit>(&w, S("Edit1"));
    // The code field must hide what is typed.
    ASSERT_EQ(code->echoMode(), QLineEdit::Password);
    child<QCheckBox>(&w, S("cb1"))->setChecked(true);

    // A wrong code gives only the info message, with no confirmation question and no change to the
    // data.
    code->setText(S("123456"));
    ASSERT_TRUE(click(&w, S("Button1")));
    EXPECT_EQ(h.msgs.all, QStringList{S("info:初始化密码错误")});
    h.msgs.clear();
    code->setText(S("460518"));
    // The queued answer says no to the confirmation question.
    h.msgs.answers = {false};
    // Pressing Enter in the code field must start the same path as Button1.
    Q_EMIT code->returnPressed();   // Enter confirms
    EXPECT_EQ(h.msgs.all, QStringList{S("question:确实要初始化吗？")});
    EXPECT_EQ(tableRows(db), before);

    h.msgs.clear();
    // The trigger stays in place for the rest of the test. Only a choice that deletes from 销售总表
    // runs into it.
    refuseDeletingSales(db);
    child<QCheckBox>(&w, S("cb2"))->setChecked(true);
    ASSERT_TRUE(click(&w, S("Button1")));
    ASSERT_EQ(h.msgs.errors.size(), 1);
    // The error says the data is unchanged and carries the database's own text from the trigger.
    EXPECT_TRUE(h.msgs.errors[0].startsWith(S("初始化失败，数据没有改动。"))) << h.msgs.errors[0].toStdString();
    EXPECT_TRUE(h.msgs.errors[0].contains(S("不许删除销售")));
    EXPECT_EQ(tableRows(db), before);

    h.msgs.clear();
    child<QCheckBox>(&w, S("cb2"))->setChecked(false);
    ASSERT_TRUE(click(&w, S("Button1")));
    // With only cb1 ticked, no delete reaches 销售总表, so the trigger never fires and the run
    // succeeds.
    EXPECT_EQ(h.msgs.all, (QStringList{S("question:确实要初始化吗？"), S("info:初始化完毕，请退出软件重新登录")}));
    EXPECT_EQ(rows(db, S("零售会员")), 0);
    EXPECT_EQ(rows(db, S("充值记录")), 0);
    EXPECT_EQ(rows(db, S("积分兑换记录")), 0);
    EXPECT_EQ(rows(db, S("销售总表")), before.at(S("销售总表")));
    EXPECT_EQ(rows(db, S("商品列表")), before.at(S("商品列表")));
}

TEST_P(Initialisation, OldStockRowsGetOnlyTheirMissingBarcodeAndArticleNumber)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    // These rows are the barcode source: article 1 in red M and red L, and article 2 with empty
    // colour and size.
    exec(db, S("insert into 商品条码表 (商品编码,商品货号,颜色,尺码,商品条码) values "
               "(1,'A1','红','M','B1'), (1,'A1','红','L','B2'), (2,'C9','','','B3')"));
    // A null barcode or articleNo is stored as SQL NULL. wantBarcode and wantNo are what the
    // repair must leave.
    struct Row { int article; const char *size, *colour, *barcode, *articleNo; const char *wantBarcode, *wantNo; };
    const Row cases[] = {
        {1, "M", "红", nullptr, nullptr, "B1", "A1"},        // both missing, barcode row there
        {1, "S", "红", nullptr, nullptr, "", ""},            // no barcode row: empty
        {1, "L", "红", nullptr, "旧货号", "B2", "旧货号"},    // an article number already there stays
        {1, "M", "蓝", "自编", nullptr, "自编", ""},          // a barcode already there stays
        {2, "", "", nullptr, nullptr, "B3", "C9"},            // no size, no colour
        {1, "XL", "红", "X", "Y", "X", "Y"},                  // complete: untouched
    };
    // Each case goes into its own warehouse, 库1 to 库6, so it can be found again after the repair.
    int warehouse = 0;
    for (const Row &r : cases)
        exec(db, S("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量,商品条码,货号) values (:a,:w,:s,:c,1,:b,:h)"),
             {{S("a"), r.article}, {S("w"), QStringLiteral("库%1").arg(++warehouse)}, {S("s"), S(r.size)},
              {S("c"), S(r.colour)},
              {S("b"), r.barcode ? QVariant(S(r.barcode)) : QVariant(QMetaType::fromType<QString>())},
              {S("h"), r.articleNo ? QVariant(S(r.articleNo)) : QVariant(QMetaType::fromType<QString>())}});
    Harness h;
    TFmain main;
    // Clicking N39 in the main window runs the old-data repair and reports completion.
    ASSERT_TRUE(click(&main, S("N39")));
    EXPECT_EQ(h.msgs.all, QStringList{S("info:升级完毕")});
    warehouse = 0;
    for (const Row &r : cases) {
        Query q(db);
        q.prepare(S("select 商品条码,货号 from 库存尺码表 where 库房名称=:w"));
        q.bind(S("w"), QStringLiteral("库%1").arg(++warehouse)).exec();
        ASSERT_TRUE(q.next());
        // No barcode stays NULL: a row with no matching barcode row gets an empty string instead.
        EXPECT_FALSE(q.value(S("商品条码")).isNull()) << warehouse;
        EXPECT_EQ(q.text(S("商品条码")), S(r.wantBarcode)) << warehouse;
        EXPECT_EQ(q.text(S("货号")), S(r.wantNo)) << warehouse;
    }
    // Again: nothing left to fill.
    EXPECT_EQ(admin::repairOldStockRows(db), 0);
    EXPECT_EQ(admin::oldDataRepairStatements().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, Initialisation, ::testing::ValuesIn(testEngines()), EngineParamName());
