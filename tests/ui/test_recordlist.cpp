/*
 * Tests RecordList, the table model that loads a table or statement and adds, edits and deletes
 * its rows, on every engine that testEngines() yields. It also tests the RecordEditor dialogs that
 * a ListWindow opens to add, edit and delete rows. Each test builds a TestShop database and a
 * Harness. The Harness's msgs collects the errors and questions shown and supplies the answers,
 * and its modal hooks run code inside the dialog of a given name. Results are checked on the list
 * and also by reading the stored rows back with Query, so a change shown but not written would
 * fail.
 */
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/RecordEditor.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Reads the row count of a table through its own Query, so it sees what is stored rather than what
// a RecordList shows. The statement always returns exactly one row, so the unchecked next() is
// enough.
qint64 count(Database &db, const QString &table)
{
    Query q(db);
    q.exec(QStringLiteral("select count(*) as n from ") + table);
    q.next();
    return q.integer(QStringLiteral("n"));
}

} // namespace

// Parameterised by Engine, so each TEST_P below runs once per engine listed in the
// INSTANTIATE_TEST_SUITE_P further down.
class RecordListOnEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(RecordListOnEngines, PostChecksTypesAndWritesTheRow)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Harness h;
    RecordList list(shop.db(), QStringLiteral("供货商"));
    list.load();
    EXPECT_TRUE(list.isEmpty());

    // The map presets 我方应付金额 to 0 on the new row, which is what puts the list in Insert state
    // before anything is typed.
    list.append({{QStringLiteral("我方应付金额"), 0}});
    EXPECT_EQ(list.state(), RecordList::State::Insert);
    list.setField(QStringLiteral("供货商名称"), QStringLiteral("杭州面料"));
    list.setField(QStringLiteral("我方应付金额"), QStringLiteral("一千五"));
    // The map passed to post names the title to use in messages for a column, which is why the
    // error speaks of 期初应付 rather than the column name. A failed type check writes nothing and
    // keeps the row in Insert.
    EXPECT_FALSE(list.post({{QStringLiteral("我方应付金额"), QStringLiteral("期初应付")}}));
    EXPECT_EQ(h.msgs.errors.value(0), QStringLiteral("期初应付必须是数字！"));
    EXPECT_EQ(count(shop.db(), QStringLiteral("供货商")), 0);
    EXPECT_EQ(list.state(), RecordList::State::Insert);   // what was typed stays

    // Three decimals are accepted and read back unchanged as 1500.125, so money is not rounded to
    // cents on the way in or out.
    list.setField(QStringLiteral("我方应付金额"), QStringLiteral("1500.125"));
    ASSERT_TRUE(list.post());
    EXPECT_EQ(list.state(), RecordList::State::Browse);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.current(QStringLiteral("供货商名称")).toString(), QStringLiteral("杭州面料"));
    Query q(shop.db());
    q.exec(QStringLiteral("select * from 供货商"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(QStringLiteral("我方应付金额")).toString(), QStringLiteral("1500.125"));

    // Edit writes only the changed field; cancel restores what was shown.
    ASSERT_TRUE(list.edit());
    list.setField(QStringLiteral("联系人"), QStringLiteral("王经理"));
    // Cancel drops the typed contact, so the field shows null again as stored. The second edit
    // that follows then proves that only the changed field is written, since the amount keeps its
    // earlier value.
    list.cancel();
    EXPECT_TRUE(list.current(QStringLiteral("联系人")).isNull());
    ASSERT_TRUE(list.edit());
    list.setField(QStringLiteral("联系人"), QStringLiteral("王经理"));
    ASSERT_TRUE(list.post());
    q.exec(QStringLiteral("select * from 供货商"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("联系人")), QStringLiteral("王经理"));
    EXPECT_EQ(q.money(QStringLiteral("我方应付金额")).toString(), QStringLiteral("1500.125"));

    // Another workstation deleted the row meanwhile: saving it is not a success.
    ASSERT_TRUE(list.edit());
    list.setField(QStringLiteral("联系人"), QStringLiteral("李经理"));
    // The delete runs through a separate Query, outside the list, so the list still shows the row
    // and is mid-edit when it posts.
    Query(shop.db()).exec(QStringLiteral("delete from 供货商"));
    EXPECT_FALSE(list.post());
    EXPECT_EQ(h.msgs.errors.last(), QStringLiteral("该记录已被删除，无法保存"));
    list.cancel();
    list.reload();
    EXPECT_EQ(list.rowCount(), 0);
    // The row is put back outside the list and read in by reload, so the list has one current row
    // for deleteCurrent.
    Query(shop.db()).exec(QStringLiteral("insert into 供货商 (供货商名称) values ('杭州面料')"));
    list.reload();

    ASSERT_TRUE(list.deleteCurrent());
    EXPECT_EQ(count(shop.db(), QStringLiteral("供货商")), 0);
    // With the list now empty, a second delete returns false and tells the user there is nothing
    // to delete.
    EXPECT_FALSE(list.deleteCurrent());
    EXPECT_EQ(h.msgs.errors.last(), QStringLiteral("没有可以删除的记录"));
}

TEST_P(RecordListOnEngines, FetchesLazilySortsByTitleAndEditsInPlace)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Harness h;
    {
        Transaction tx(shop.db());
        Query ins(shop.db());
        ins.prepare(QStringLiteral("insert into 商品尺码 (尺码规则,尺码,排序编号) values (:r,:s,:n)"));
        // Sizes are S0000..S0999, zero-padded to four digits, and 排序编号 runs from 1000 down to 1.
        // The sizes sort one way and the numbers the other, so sorting is visible.
        for (int i = 0; i < 1000; ++i)
            ins.bind(QStringLiteral("r"), QStringLiteral("规则")).bind(QStringLiteral("s"), QStringLiteral("S%1").arg(i, 4, 10, QChar(u'0')))
                .bind(QStringLiteral("n"), 1000 - i).exec();
        tx.commit();
    }
    QTableView view;
    RecordList list(shop.db(), QStringLiteral("商品尺码"));
    // Loading a statement reads only its first page, so fewer than 1000 rows are present until
    // fetchAll.
    list.load(QStringLiteral("select * from 商品尺码 where 尺码规则=:r"), {{QStringLiteral("r"), QStringLiteral("规则")}});
    // The third argument lists the columns that may be edited in the grid. Only 排序编号 is editable,
    // which the check on 尺码 at the end relies on.
    list.attach(&view, {QStringLiteral("尺码规则"), QStringLiteral("尺码"), QStringLiteral("排序编号")}, {QStringLiteral("排序编号")});
    EXPECT_LT(list.rowCount(), 1000);
    EXPECT_TRUE(list.canFetchMore());
    list.fetchAll();
    EXPECT_EQ(list.rowCount(), 1000);

    // The smallest 排序编号 is 1, which belongs to i = 999, so an ascending sort on it brings S0999 to
    // row 0.
    list.sort(list.columnIndex(QStringLiteral("排序编号")), Qt::AscendingOrder);
    EXPECT_EQ(list.value(0, QStringLiteral("尺码")).toString(), QStringLiteral("S0999"));

    // A change typed into the grid is stored when the user leaves the row; text is refused.
    const QModelIndex cell = list.index(0, list.columnIndex(QStringLiteral("排序编号")));
    // Text in a numeric cell is refused at once with the column's error, and nothing is stored.
    EXPECT_FALSE(list.setData(cell, QStringLiteral("abc")));
    EXPECT_EQ(h.msgs.errors.value(0), QStringLiteral("排序编号必须是数字！"));
    EXPECT_TRUE(list.setData(cell, QStringLiteral("5000")));
    // The accepted value is only written when the current row moves off row 0, so the stored 5000
    // is checked after setCurrentRow(1).
    list.setCurrentRow(1);
    Query q(shop.db());
    q.exec(QStringLiteral("select 排序编号 from 商品尺码 where 尺码='S0999'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("排序编号")), QStringLiteral("5000"));
    // 尺码 was not named as editable in attach, so its cells carry no ItemIsEditable flag.
    EXPECT_FALSE(list.flags(list.index(0, list.columnIndex(QStringLiteral("尺码")))) & Qt::ItemIsEditable);
}

// A grouped statement is read whole in one go (a page of it would group every row
// again), its sums are added up from the rows and agree with the server's, and a
// title click reads it whole again in the new order.
TEST_P(RecordListOnEngines, AStatementReadWholeComesInOneGoWithItsSumsFromTheRows)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Harness h;
    {
        Transaction tx(shop.db());
        Query ins(shop.db());
        ins.prepare(QStringLiteral("insert into 商品尺码 (尺码规则,尺码,排序编号) values (:r,:s,:n)"));
        // The 1200 rows fall into 600 groups, 规则0..规则599, two rows each (i and i + 600), with 排序编号
        // equal to i.
        for (int i = 0; i < 1200; ++i)
            ins.bind(QStringLiteral("r"), QStringLiteral("规则%1").arg(i % 600)).bind(QStringLiteral("s"), QStringLiteral("S%1").arg(i))
                .bind(QStringLiteral("n"), i).exec();
        tx.commit();
    }
    // The fields are the table, a grouped statement, no bound values, the columns to add up, and
    // readWhole set to true.
    const ListStatement st{QStringLiteral("商品尺码"),
                           QStringLiteral("select 尺码规则,sum(排序编号) as 合计,count(*) as 行数 from 商品尺码 group by 尺码规则 order by 尺码规则"),
                           {}, {QStringLiteral("合计"), QStringLiteral("行数")}, true};
    RecordList whole(shop.db(), QStringLiteral("商品尺码"));
    whole.load(st);
    EXPECT_EQ(whole.rowCount(), 600);
    EXPECT_FALSE(whole.canFetchMore());
    const std::vector<Money> sums = whole.sums(st.sumColumns);
    // The 合计 column adds 0..1199, which is 1199 * 1200 / 2 = 719400. The 行数 column adds 2 per
    // group over 600 groups, which is 1200.
    EXPECT_EQ(sums, (std::vector<Money>{Money::fromInt(1199 * 1200 / 2), Money::fromInt(1200)}));

    ListStatement paged = st;
    paged.readWhole = false;
    RecordList pages(shop.db(), QStringLiteral("商品尺码"));
    // The same statement with readWhole off reads only kPageSize groups. Its sums still equal
    // those of the whole read, so they are not taken from the page alone.
    pages.load(paged);
    EXPECT_EQ(pages.rowCount(), RecordList::kPageSize);
    EXPECT_EQ(pages.sums(paged.sumColumns), sums);

    whole.sort(whole.columnIndex(QStringLiteral("合计")), Qt::DescendingOrder);
    EXPECT_EQ(whole.rowCount(), 600);
    // Group 规则599 holds i = 599 and 1199, for a 合计 of 1798, the largest of any group. A descending
    // sort therefore puts it first, while all 600 rows stay loaded and the sums are unchanged.
    EXPECT_EQ(whole.value(0, QStringLiteral("尺码规则")).toString(), QStringLiteral("规则599"));
    EXPECT_EQ(whole.sums(st.sumColumns), sums);
}

// The grid asks the list for more rows as it scrolls and for another order when a
// title is clicked, with no handler around it to catch a failure. A lost server
// (PostgreSQL: the session is ended by the server; SQLite: the table is gone for a
// moment) is told once, in Chinese, nothing is thrown, and the list reads again
// once the database is back.
TEST_P(RecordListOnEngines, LostDatabaseWhileScrollingOrSortingIsToldOnceAndTheListRecovers)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Harness h;
    {
        Transaction tx(shop.db());
        Query ins(shop.db());
        ins.prepare(QStringLiteral("insert into 商品尺码 (尺码规则,尺码,排序编号) values (:r,:s,:n)"));
        for (int i = 0; i < 600; ++i)
            ins.bind(QStringLiteral("r"), QStringLiteral("规则")).bind(QStringLiteral("s"), QStringLiteral("S%1").arg(i, 4, 10, QChar(u'0')))
                .bind(QStringLiteral("n"), 600 - i).exec();
        tx.commit();
    }
    // The two engines lose the database in different ways, so the error text expected at the start
    // of the message differs too.
    const bool pg = GetParam() == Engine::PostgreSQL;
    const auto lose = [&] {
        if (pg) {
            PgParams p = TestShop::pgServer();
            p.database = shop.pgDatabase();
            // A separate connection ends every other session on the shop's database, including the
            // one shop.db() uses, but not its own.
            Database::openPostgres(p)->execute(QStringLiteral(
                "select pg_terminate_backend(pid) from pg_stat_activity where datname=current_database() and pid<>pg_backend_pid()"));
        } else {
            // On SQLite, renaming the table makes every read of 商品尺码 fail until bringBack renames
            // it again.
            shop.db().execute(QStringLiteral("alter table 商品尺码 rename to 商品尺码_暂无"));
        }
    };
    const auto bringBack = [&] {
        // PostgreSQL needs no step here: the reload below must get through once the ended session
        // is replaced.
        if (!pg) shop.db().execute(QStringLiteral("alter table 商品尺码_暂无 rename to 商品尺码"));
    };
    const QString said = pg ? QStringLiteral("与数据库服务器的连接已断开") : QStringLiteral("列表读取失败");

    // Each case stands for one call the grid makes without a handler around it: fetchMore while
    // scrolling and sort when a title is clicked.
    struct Case { const char *what; std::function<void(RecordList &)> act; };
    const Case cases[] = {
        {"scrolling", [](RecordList &l) { l.fetchMore(QModelIndex()); }},
        {"sorting", [](RecordList &l) { l.sort(l.columnIndex(QStringLiteral("排序编号")), Qt::AscendingOrder); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared for each case, so the count of one error below belongs to this case
        // alone.
        h.msgs.clear();
        QTableView view;
        RecordList list(shop.db(), QStringLiteral("商品尺码"));
        list.load(QStringLiteral("select * from 商品尺码 where 尺码规则=:r"), {{QStringLiteral("r"), QStringLiteral("规则")}});
        list.attach(&view, {QStringLiteral("尺码"), QStringLiteral("排序编号")});
        // The first page size is kept to check that a failed read never adds rows.
        const int firstPage = list.rowCount();
        ASSERT_TRUE(list.canFetchMore());

        lose();
        // The failing call must report the error itself and must not throw into the view's event
        // handling.
        EXPECT_NO_THROW(c.act(list));
        // The grid does not keep asking: the failure is told once.
        EXPECT_FALSE(list.canFetchMore());
        // Once a read has failed, canFetchMore is false and a further fetchMore must be a silent
        // no-op. That is what keeps the count of errors at one.
        EXPECT_NO_THROW(list.fetchMore(QModelIndex()));
        ASSERT_EQ(h.msgs.errors.size(), 1) << h.msgs.errors.join(u'\n').toStdString();
        EXPECT_TRUE(h.msgs.errors[0].startsWith(said)) << h.msgs.errors[0].toStdString();
        EXPECT_LE(list.rowCount(), firstPage);
        // A valid index returns data only while rows remain, so a list emptied by a failed sort
        // returns no stale values.
        EXPECT_EQ(list.data(list.index(0, 0)).isValid(), list.rowCount() > 0);

        bringBack();
        // Reload after bringBack must read all 600 rows again without a second error.
        list.reload();
        list.fetchAll();
        EXPECT_EQ(list.rowCount(), 600);
        EXPECT_EQ(h.msgs.errors.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordListOnEngines, ::testing::ValuesIn(testEngines()), EngineParamName());

namespace {

// The editor's object name Sample_add is the key registerWindow and h.modal.on use. The two line
// edits are found by the object names DBEdit1 and DBEdit2 and are bound to the 客户类型 and 折扣率
// columns.
class SampleEditor : public RecordEditor {
public:
    SampleEditor()
    {
        setObjectName(QStringLiteral("Sample_add"));
        auto *name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("DBEdit1"));
        auto *rate = new QLineEdit(this);
        rate->setObjectName(QStringLiteral("DBEdit2"));
        fields().bind(name, QStringLiteral("客户类型"), QStringLiteral("客户类型"));
        fields().bind(rate, QStringLiteral("折扣率"), QStringLiteral("折扣率"));
    }
};

class SampleList : public ListWindow {
public:
    // Loads the whole 客户类型 table and shows it in the window's grid. The using lines make the
    // protected actions callable from the tests.
    SampleList() : ListWindow(QStringLiteral("客户类型"), QStringLiteral("客户类型"))
    {
        list().load();
        list().attach(grid());
    }
    using ListWindow::addRecord;
    using ListWindow::deleteRecord;
    using ListWindow::editRecord;
};

} // namespace

TEST(RecordEditorWindow, EditorShowsPresetsPostsAndDiscardsOnClose)
{
    TestShop shop;
    Harness h;
    // Registers a factory under the editor's object name, so addRecord and editRecord can open a
    // SampleEditor by that name.
    registerWindow(QStringLiteral("Sample_add"), [](QWidget *) { return new SampleEditor; });
    SampleList w;

    // 取消 (closing without posting) leaves nothing behind.
    h.modal.on(QStringLiteral("Sample_add"), [](QDialog &d) {
        // The preset 折扣率 of 10, passed to addRecord below, is shown in the editor before anything
        // is typed. The dialog then closes without a post.
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("DBEdit2"))->text(), QStringLiteral("10"));
        child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("临时"));
    });
    // Closing without a post adds nothing to the list or to the table.
    w.addRecord(QStringLiteral("Sample_add"), {{QStringLiteral("折扣率"), 10}});
    EXPECT_EQ(w.list().rowCount(), 0);
    EXPECT_EQ(count(shop.db(), QStringLiteral("客户类型")), 0);

    // A rate that is not a number keeps the editor open with what was typed.
    h.modal.on(QStringLiteral("Sample_add"), [&](QDialog &d) {
        auto &e = static_cast<SampleEditor &>(d);
        child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("金卡"));
        child<QLineEdit>(&d, QStringLiteral("DBEdit2"))->setText(QStringLiteral("八五折"));
        // The failed post keeps the dialog visible with the typed text, so the user can correct
        // it. The second post with 8.5 stores the row.
        EXPECT_FALSE(e.post());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("DBEdit2"))->text(), QStringLiteral("八五折"));
        child<QLineEdit>(&d, QStringLiteral("DBEdit2"))->setText(QStringLiteral("8.5"));
        EXPECT_TRUE(e.post());
    });
    w.addRecord(QStringLiteral("Sample_add"), {{QStringLiteral("折扣率"), 10}});
    EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("折扣率必须是数字！")});
    ASSERT_EQ(w.list().rowCount(), 1);
    EXPECT_EQ(w.list().data(w.list().index(0, w.list().columnIndex(QStringLiteral("折扣率")))).toString(), QStringLiteral("8.5"));

    // Answers are used in order: the first delete is declined and stores nothing, the second is
    // confirmed and removes the row.
    h.msgs.answers = {false, true};
    w.deleteRecord();
    EXPECT_EQ(count(shop.db(), QStringLiteral("客户类型")), 1);
    w.deleteRecord();
    EXPECT_EQ(count(shop.db(), QStringLiteral("客户类型")), 0);
    EXPECT_EQ(h.msgs.questions.value(0), QStringLiteral("确实要删除吗？"));
}

TEST(RecordEditorWindow, EditorOfARowChangedElsewhereShowsTheStoredRowToChangeAgain)
{
    TestShop shop;
    Harness h;
    registerWindow(QStringLiteral("Sample_add"), [](QWidget *) { return new SampleEditor; });
    Query(shop.db()).exec(QStringLiteral("insert into 客户类型 (客户类型,折扣率) values ('金卡',8.5)"));
    SampleList w;
    // A second connection to the same SQLite file stands in for another workstation.
    auto other = Database::openSqlite(shop.db().location());

    h.modal.on(QStringLiteral("Sample_add"), [&](QDialog &d) {
        auto &e = static_cast<SampleEditor &>(d);
        auto *rate = child<QLineEdit>(&d, QStringLiteral("DBEdit2"));
        EXPECT_EQ(rate->text(), QStringLiteral("8.5"));
        // The stored rate changes to 9 after the editor has shown 8.5, so saving 8 must be
        // refused.
        Query(*other).exec(QStringLiteral("update 客户类型 set 折扣率=9 where 客户类型='金卡'"));
        rate->setText(QStringLiteral("8"));
        EXPECT_FALSE(e.post());
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("该记录已被其他工作站修改，已重新读取，请重新修改")});
        EXPECT_TRUE(d.isVisible());
        // After the refusal, the editor reads the row again and shows the stored 9. Typing 8 over
        // it then saves.
        EXPECT_EQ(rate->text(), QStringLiteral("9"));
        rate->setText(QStringLiteral("8"));
        EXPECT_TRUE(e.post());
    });
    w.editRecord(QStringLiteral("Sample_add"));
    Query q(shop.db());
    q.exec(QStringLiteral("select 折扣率 from 客户类型"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("折扣率")), QStringLiteral("8"));
}
