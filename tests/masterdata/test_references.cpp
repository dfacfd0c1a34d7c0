/*
 * Checks, on each database engine from testEngines(), that renaming or deleting master data
 * through the list windows keeps every table that refers to it consistent. Each test seeds rows
 * directly with SQL and opens a list window through withList, which runs a body while the modal
 * dialog is shown. The body works the window through the Harness: h.modal answers nested dialogs,
 * and h.msgs collects errors and supplies answers to questions. The fixture gathers every
 * ChangeNotices flag into heard, so a test can reset heard before an action and check what that
 * action announced.
 */
#include "app/Notices.h"
#include "app/Session.h"
#include "masterdata/test_organisation_support.h"
#include "ui/PatternWindows.h"
#include "ui/RecordList.h"
#include "test_barcode_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <memory>

// Called in SetUp so openWindow can create the organisation and goods windows by class name.
void registerOrganisationWindows();
void registerGoodsWindows();

using namespace barcodefixture;

namespace {

// Parameter keys are given without the colon, e.g. {"w", name} for :w. No result is read; each
// test checks effects by querying afterwards.
void run(Database &db, const QString &sql, const QVariantMap &params = {})
{
    Query q(db);
    q.prepare(sql);
    q.bind(params);
    q.exec();
}

// Where a warehouse's name is stored, as "表.列" -> the values there.
const char16_t *const kWarehousePlaces[][2] = {
    {u"库存总表", u"库房名称"},       {u"库存尺码表", u"库房名称"},   {u"出库入库总表", u"库房名称"},
    {u"出库入库明细表", u"库房名称"}, {u"库存盘点总表", u"库房名称"}, {u"批发明细表", u"库房名称"},
};

// Produces one "table:names" entry per listed place, with distinct names sorted, e.g.
// "库存总表:东城仓,西城店仓". This makes the result easy to compare with expectedNames.
QStringList warehouseNamesStored(Database &db)
{
    QStringList out;
    for (const auto &p : kWarehousePlaces)
    {
        QStringList names = rows(db, QStringLiteral("select distinct %1 from %2").arg(QString::fromUtf16(p[1]), QString::fromUtf16(p[0])));
        names.sort();
        out << QString::fromUtf16(p[0]) + u':' + names.join(u',');
    }
    return out;
}

// Only 库存总表 also holds 东城仓, because seedWarehouse gives the second warehouse stock there alone.
// Listing 东城仓 first matches the sorted output because each west name used sorts after it.
QStringList expectedNames(const QString &west)
{
    QStringList out;
    for (const auto &p : kWarehousePlaces)
        out << QString::fromUtf16(p[0]) + u':'
                   + (QString::fromUtf16(p[0]) == QStringLiteral("库存总表") ? QStringList{QStringLiteral("东城仓"), west}.join(u',')
                                                                            : west);
    return out;
}

// A warehouse with stock, a receipt, a count and a wholesale that name it, and a
// second warehouse with stock of its own.
void seedWarehouse(Database &db, const QString &name, int pieces)
{
    // Both warehouses belong to 总部. The named one also gets matching 库存尺码表 rows and receipt, count
    // and wholesale rows, each with the same pieces where a quantity is set.
    run(db, QStringLiteral("insert into 库房名称 (所属分店,库房名称) values ('总部',:w)"), {{QStringLiteral("w"), name}});
    run(db, QStringLiteral("insert into 库房名称 (所属分店,库房名称) values ('总部','东城仓')"));
    run(db, QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (1,:w,'T恤','A01',:n)"),
        {{QStringLiteral("w"), name}, {QStringLiteral("n"), pieces}});
    // This row is what makes a rename to 东城仓 a clash, and it must not be touched by a rename of
    // the other warehouse.
    run(db, QStringLiteral("insert into 库存总表 (商品编码,库房名称,商品名称,货号,数量) values (1,'东城仓','T恤','A01',2)"));
    run(db, QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量) values (1,:w,'M','黑',:n)"),
        {{QStringLiteral("w"), name}, {QStringLiteral("n"), pieces}});
    run(db, QStringLiteral("insert into 出库入库总表 (单据编号,单据类型,库房名称,供货商) values ('JH2026121201','采购入库',:w,'甲')"),
        {{QStringLiteral("w"), name}});
    run(db, QStringLiteral("insert into 出库入库明细表 (单据编号,库房名称,商品编码,数量) values ('JH2026121201',:w,1,:n)"),
        {{QStringLiteral("w"), name}, {QStringLiteral("n"), pieces}});
    run(db, QStringLiteral("insert into 库存盘点总表 (盘点编号,库房名称,状态) values ('PD2026121201',:w,'未审核')"),
        {{QStringLiteral("w"), name}});
    run(db, QStringLiteral("insert into 批发明细表 (单据编号,库房名称,商品编码,数量) values ('PF202612120001',:w,1,1)"),
        {{QStringLiteral("w"), name}});
}

// Linear scan over display text; returns the first matching row, or -1 when none matches.
int rowWith(QAbstractItemModel *m, int column, const QString &text)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString() == text) return r;
    return -1;
}

// Window tests that store rows, on both engines.
class References : public ::testing::TestWithParam<Engine> {
protected:
    // The engine is known only here through GetParam(), so the shop is built here rather than in a
    // constructor. Windows are reset before and after each test so no window state carries over
    // from one test to the next.
    void SetUp() override
    {
        QV_REQUIRE_ENGINE(GetParam());
        shop = std::make_unique<TestShop>(GetParam());
        registerOrganisationWindows();
        registerGoodsWindows();
        resetWindows();
        // Using notices as the context object removes this connection when the fixture is
        // destroyed, so the lambda cannot outlive the this it captures.
        QObject::connect(&changeNotices(), &ChangeNotices::changed, &notices,
                         [this](ChangeNotices::Changes what, const QString &) { heard |= what; });
    }
    void TearDown() override { resetWindows(); }
    Database &db() { return shop->db(); }

    // Opens a list window as the main window does and runs body while it is shown.
    void withList(const QString &cls, std::function<void(QDialog &)> body)
    {
        // The handler must be registered before openWindow, because the dialog runs modally and
        // only returns after body has run. The expectation checks that it then ends Rejected.
        h.modal.on(cls, std::move(body));
        EXPECT_EQ(openWindow(cls), QDialog::Rejected);
    }
    // Makes the row whose column shows text the list's current row.
    void select(QDialog &w, const QString &column, const QString &text)
    {
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEh1"));
        auto *list = qobject_cast<RecordList *>(grid->model());
        // ASSERT in a void helper only leaves the helper, not the test, so the test goes on with
        // the current row unchanged.
        ASSERT_NE(list, nullptr);
        const int r = rowWith(list, list->columnIndex(column), text);
        ASSERT_GE(r, 0) << text.toStdString();
        // Moving the current index is what the later button clicks and post() act on.
        grid->setCurrentIndex(list->index(r, list->columnIndex(column)));
    }

    // Held through a pointer because it can only be built once the engine parameter is available
    // in SetUp.
    std::unique_ptr<TestShop> shop;
    Harness h;
    QObject notices;
    // Flags are OR-ed in by the connection above; tests clear heard just before the action whose
    // announcements they check.
    ChangeNotices::Changes heard;
};

} // namespace

TEST_P(References, WarehouseRenameCarriesItsStockAndDocumentsAndIsAnnounced)
{
    // 15161 pieces sit in the warehouse to be renamed.
    seedWarehouse(db(), QStringLiteral("西城店仓"), 15161);
    withList(QStringLiteral("TFkufang_list"), [&](QDialog &w) {
        // Through the editor.
        select(w, QStringLiteral("库房名称"), QStringLiteral("西城店仓"));
        // Clicking Button1 with an unused name must store it and close the editor; that is what
        // EXPECT_FALSE(isVisible) checks.
        h.modal.on(QStringLiteral("TFkufang_add"), [](QDialog &d) {
            child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("西城新仓"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
            EXPECT_FALSE(d.isVisible());
        });
        heard = {};
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
        // All six places must carry the new name, while 东城仓's stock row stays as it was.
        EXPECT_EQ(warehouseNamesStored(db()), expectedNames(QStringLiteral("西城新仓")));
        // The rename must announce both warehouses and stock, since stock rows were changed too.
        EXPECT_TRUE(heard.testFlag(ChangeNotices::Warehouses));
        EXPECT_TRUE(heard.testFlag(ChangeNotices::Stock));

        // Typed over the grid's cell and stored on leaving the row.
        auto *grid = child<QTableView>(&w, QStringLiteral("DBGridEh1"));
        auto *list = qobject_cast<RecordList *>(grid->model());
        const int r = rowWith(list, list->columnIndex(QStringLiteral("库房名称")), QStringLiteral("西城新仓"));
        // setData alone only edits the row. Making another row current and calling post() is what
        // stores it, and the rename must reach the same six places as the editor path.
        ASSERT_TRUE(list->setData(list->index(r, list->columnIndex(QStringLiteral("库房名称"))), QStringLiteral("西城店仓")));
        select(w, QStringLiteral("库房名称"), QStringLiteral("东城仓"));
        ASSERT_TRUE(list->post());
        EXPECT_EQ(warehouseNamesStored(db()), expectedNames(QStringLiteral("西城店仓")));

        // The name of another warehouse would merge two stocks: refused, nothing changes.
        select(w, QStringLiteral("库房名称"), QStringLiteral("西城店仓"));
        // Captures by reference, unlike the first handler. The clash must keep the editor open
        // after Button1, and Button2 then closes it without saving.
        h.modal.on(QStringLiteral("TFkufang_add"), [&](QDialog &d) {
            child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("东城仓"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
            EXPECT_TRUE(d.isVisible());
            ASSERT_TRUE(click(&d, QStringLiteral("Button2")));
        });
        h.msgs.clear();
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        // The error message names both the existing and the current warehouse.
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("已经有名为“东城仓”的库房，不能把“西城店仓”改成这个名称。")});
        // Ordering by id shows neither row was renamed, and neither was removed or added.
        EXPECT_EQ(rows(db(), QStringLiteral("select 库房名称 from 库房名称 order by id")),
                  QStringList({QStringLiteral("西城店仓"), QStringLiteral("东城仓")}));
        EXPECT_EQ(warehouseNamesStored(db()), expectedNames(QStringLiteral("西城店仓")));
    });
}

TEST_P(References, WarehouseWithStockIsNotDeleted)
{
    // 839 pieces; the refusal message quotes the total as 共839件.
    seedWarehouse(db(), QStringLiteral("西城店仓"), 839);
    withList(QStringLiteral("TFkufang_list"), [&](QDialog &w) {
        select(w, QStringLiteral("库房名称"), QStringLiteral("西城店仓"));
        // A yes is queued for the delete confirmation; the test then checks that it is never asked
        // for.
        h.msgs.answers = {true};
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("库房“西城店仓”还有库存（共839件），不能删除。")});
        EXPECT_TRUE(h.msgs.questions.isEmpty());   // refused before the question
        EXPECT_EQ(rows(db(), QStringLiteral("select count(*) from 库房名称")), QStringList{QStringLiteral("2")});
        // Stock that arrived after the question is still seen by the delete itself.
        auto *list = qobject_cast<RecordList *>(child<QTableView>(&w, QStringLiteral("DBGridEh1"))->model());
        h.msgs.clear();
        // Calls the list's delete directly, skipping the button's early check, to show that the
        // delete itself refuses while stock exists.
        EXPECT_FALSE(list->deleteCurrent());
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("库房“西城店仓”还有库存（共839件），不能删除。")});
        EXPECT_EQ(rows(db(), QStringLiteral("select count(*) from 库房名称")), QStringList{QStringLiteral("2")});

        // Once its stock is gone it may go; its documents keep their name.
        run(db(), QStringLiteral("update 库存总表 set 数量=0 where 库房名称='西城店仓'"));
        run(db(), QStringLiteral("update 库存尺码表 set 数量=0 where 库房名称='西城店仓'"));
        h.msgs.clear();
        select(w, QStringLiteral("库房名称"), QStringLiteral("西城店仓"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
        // Only 东城仓 is left in 库房名称; the other tables are not checked here.
        EXPECT_EQ(rows(db(), QStringLiteral("select 库房名称 from 库房名称")), QStringList{QStringLiteral("东城仓")});
    });
}

TEST_P(References, BranchRenameCarriesToItsWarehousesAndOperators)
{
    // A branch with one warehouse and one operator, next to a 总部 warehouse and the admin operator,
    // which must not change.
    run(db(), QStringLiteral("insert into 分店 (分店) values ('东门店')"));
    run(db(), QStringLiteral("insert into 库房名称 (所属分店,库房名称) values ('东门店','东门仓')"));
    run(db(), QStringLiteral("insert into 库房名称 (所属分店,库房名称) values ('总部','总仓')"));
    run(db(), QStringLiteral("insert into 登陆 (用户,部门) values ('小李','东门店')"));
    // Marks the branch being renamed as the session's current branch, so the test can check that
    // the session follows the rename.
    session().CurrentBranch = QStringLiteral("东门店");
    withList(QStringLiteral("TFfendian_shezhi"), [&](QDialog &w) {
        h.modal.on(QStringLiteral("TFfendian_add"), [](QDialog &d) {
            child<QLineEdit>(&d, QStringLiteral("DBEdit1"))->setText(QStringLiteral("东门旗舰店"));
            ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        });
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
    });
    // rows() joins a row's columns with "|". Only the warehouse of the renamed branch changes
    // owner.
    EXPECT_EQ(rows(db(), QStringLiteral("select 所属分店, 库房名称 from 库房名称 order by id")),
              QStringList({QStringLiteral("东门旗舰店|东门仓"), QStringLiteral("总部|总仓")}));
    EXPECT_EQ(rows(db(), QStringLiteral("select 部门 from 登陆 where 用户='小李'")), QStringList{QStringLiteral("东门旗舰店")});
    EXPECT_EQ(rows(db(), QStringLiteral("select 部门 from 登陆 where 用户='admin'")), QStringList{QStringLiteral("总部")});
    // The session's branch name follows the rename, so later work is not tied to the old name.
    EXPECT_EQ(session().CurrentBranch, QStringLiteral("东门旗舰店"));
}

TEST_P(References, ArticleIsDeletedWithItsBarcodesAndCodesOnlyWhenNothingRefersToIt)
{
    addSizes(db(), QStringLiteral("上衣"), {QStringLiteral("S")});
    addColours(db(), QStringLiteral("基本色"), {QStringLiteral("黑")});
    const qint64 tee = addArticle(db(), QStringLiteral("圆领T恤"), QStringLiteral("A01"), QStringLiteral("上衣"),
                                  QStringLiteral("基本色"), QString());
    const qint64 other = addArticle(db(), QStringLiteral("卫衣"), QStringLiteral("B02"), QStringLiteral("上衣"),
                                    QStringLiteral("基本色"), QString());
    setCodes(db(), tee, {{QStringLiteral("S"), QStringLiteral("3")}}, {{QStringLiteral("黑"), QStringLiteral("1")}});
    // Both articles get the same size and colour codes, so deleting one article's codes must not
    // touch rows that look the same for the other.
    setCodes(db(), other, {{QStringLiteral("S"), QStringLiteral("3")}}, {{QStringLiteral("黑"), QStringLiteral("1")}});
    addBarcode(db(), tee, QStringLiteral("A01"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("A0113"));
    addBarcode(db(), other, QStringLiteral("B02"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("B0213"));
    // A zero-quantity stock row does not count as stock: it must not block the delete and is
    // removed with the article.
    run(db(), QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量) values (:a,'总仓','S','黑',0)"),
        {{QStringLiteral("a"), tee}});

    // Each thing that refers to the article refuses its delete on its own; the
    // article and everything of it stay.
    struct Case {
        const char16_t *insert;
        const char16_t *undo;
        const char16_t *message;
    };
    // Each case adds one reference, expects its own message, and is undone before the next case.
    // The 库存尺码表 case uses -1 in 二仓, so a negative quantity blocks too, and its undo keeps the zero
    // row in 总仓.
    const Case cases[] = {
        {u"insert into 库存总表 (商品编码,库房名称,数量) values (:a,'总仓',5)", u"delete from 库存总表",
         u"商品“圆领T恤”还有库存，不能删除。"},
        {u"insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量) values (:a,'二仓','S','黑',-1)",
         u"delete from 库存尺码表 where 库房名称='二仓'", u"商品“圆领T恤”还有库存，不能删除。"},
        {u"insert into 出库入库明细表 (单据编号,商品编码,数量) values ('JH2026121201',:a,0)", u"delete from 出库入库明细表",
         u"商品“圆领T恤”已用在采购进货或退货单中，不能删除。"},
        {u"insert into 入库尺码明细表 (单据编号,商品编码,数量) values ('JH2026121201',:a,2)", u"delete from 入库尺码明细表",
         u"商品“圆领T恤”已用在采购进货或退货单中，不能删除。"},
        {u"insert into 库存盘点明细表 (盘点编号,商品编码) values ('PD2026121201',:a)", u"delete from 库存盘点明细表",
         u"商品“圆领T恤”已用在库存盘点单中，不能删除。"},
        {u"insert into 批发明细表 (单据编号,商品编码,数量) values ('PF202612120001',:a,1)", u"delete from 批发明细表",
         u"商品“圆领T恤”已用在批发单中，不能删除。"},
        {u"insert into 销售明细表 (销售单号,条形码,数量) values ('LS202612120001','A0113',1)", u"delete from 销售明细表",
         u"商品“圆领T恤”已用在销售记录中，不能删除。"},
    };
    // The tables a successful delete would empty of the article's rows; comparing their counts
    // shows that a refused delete removed nothing.
    const QStringList everything = {QStringLiteral("商品列表"), QStringLiteral("商品条码表"), QStringLiteral("尺码条码设置"),
                                    QStringLiteral("颜色条码设置"), QStringLiteral("库存尺码表")};
    const auto counts = [&] {
        QStringList n;
        for (const QString &t : everything) n << rows(db(), QStringLiteral("select count(*) from ") + t);
        return n;
    };
    withList(QStringLiteral("TFshangpin_list"), [&](QDialog &w) {
        for (const Case &c : cases) {
            const QString insert = QString::fromUtf16(c.insert);
            // Only inserts with :a get the article id; the sales row refers to the article through
            // its barcode A0113.
            run(db(), insert, insert.contains(QStringLiteral(":a")) ? QVariantMap{{QStringLiteral("a"), tee}} : QVariantMap{});
            const QStringList before = counts();
            h.msgs.clear();
            // A yes is queued each time, so a confirmation asked for before the refusal would show
            // up in questions.
            h.msgs.answers = {true};
            select(w, QStringLiteral("货号"), QStringLiteral("A01"));
            ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
            EXPECT_EQ(h.msgs.errors, QStringList{QString::fromUtf16(c.message)}) << insert.toStdString();
            EXPECT_TRUE(h.msgs.questions.isEmpty());
            EXPECT_EQ(counts(), before);
            // The undo runs after the checks so the next case starts with only its own reference
            // present.
            run(db(), QString::fromUtf16(c.undo));   // for the next case
        }

        // Nothing refers to it now: it goes with its barcodes, codes and empty stock
        // row; the other article keeps all of its own.
        h.msgs.clear();
        select(w, QStringLiteral("货号"), QStringLiteral("A01"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_TRUE(h.msgs.errors.isEmpty()) << h.msgs.errors.join(u'\n').toStdString();
    });
    // Only B02 remains, and the other article keeps its barcode B0213 and its size and colour
    // codes.
    EXPECT_EQ(rows(db(), QStringLiteral("select 货号 from 商品列表")), QStringList{QStringLiteral("B02")});
    EXPECT_EQ(barcodeRows(db()), QStringList{QStringLiteral("%1/黑/S/B0213").arg(other)});
    for (const QString &t : {QStringLiteral("尺码条码设置"), QStringLiteral("颜色条码设置")})
        EXPECT_EQ(rows(db(), QStringLiteral("select 商品编号 from ") + t), QStringList{QString::number(other)}) << t.toStdString();
    // The zero-quantity row that belonged to A01 is gone too, so no stock rows remain.
    EXPECT_EQ(rows(db(), QStringLiteral("select count(*) from 库存尺码表")), QStringList{QStringLiteral("0")});
}

// Each test runs once per engine in testEngines(), and EngineParamName names each run after its
// engine.
INSTANTIATE_TEST_SUITE_P(Engines, References, ::testing::ValuesIn(testEngines()), EngineParamName());
