/*
 * Drives the goods list and the article editor through their buttons and drop-downs against a test
 * shop, checking what is stored, what is refused and what is shown. The list is opened with
 * openWindow. Each dialog it opens runs a handler queued with h.modal.on, so handlers for the
 * editor, and for windows the editor opens, are queued before the click that opens them. Helpers
 * type into and read controls by name, whether line edit or combo box, and seed a shop with one
 * colour group that has colours and one that has none. The tests cover adding, editing,
 * cancelling, deleting, validation, quick-add buttons, batched loading and cell drawing.
 */
#include "masterdata/ui/Ushangpin_add.h"
#include "masterdata/ui/Ushangpin_list.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "test_goods_support.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QHeaderView>
#include <QImage>
#include <gtest/gtest.h>

using namespace goodstest;

namespace {

// Registered names of the goods list and the article editor. They are used both to queue handlers
// and to check the order in which dialogs opened.
const QString kList = QStringLiteral("TFshangpin_list");
const QString kEditor = QStringLiteral("TFshangpin_add");

// Sets a control's text by name: setText for a line edit, setCurrentText for a combo box. A name
// that is neither records a non-fatal failure, and the test carries on.
void type(QDialog &d, const QString &name, const QString &text)
{
    if (auto *e = child<QLineEdit>(&d, name)) e->setText(text);
    else if (auto *c = child<QComboBox>(&d, name)) c->setCurrentText(text);
    else ADD_FAILURE() << "no control " << name.toStdString();
}

// Reads back what a line edit or combo box shows. <missing> makes an absent control fail any
// comparison with real text.
QString shown(QDialog &d, const QString &name)
{
    if (auto *e = child<QLineEdit>(&d, name)) return e->text();
    if (auto *c = child<QComboBox>(&d, name)) return c->currentText();
    return QStringLiteral("<missing>");
}

// A shop with one colour group that has colours and one that has none.
void seed(Database &db)
{
    // These are the values fillArticle picks, so an article it fills passes the editor's checks.
    // 空组 serves the colour-group refusal cases.
    run(db, QStringLiteral("insert into 颜色组 (颜色组) values ('基本色')"));
    run(db, QStringLiteral("insert into 颜色组 (颜色组) values ('空组')"));
    run(db, QStringLiteral("insert into 颜色列表 (颜色组,颜色) values ('基本色','黑')"));
    run(db, QStringLiteral("insert into 尺码规则 (尺码规则) values ('上衣')"));
    run(db, QStringLiteral("insert into 商品类型 (商品类型) values ('衬衫')"));
    run(db, QStringLiteral("insert into 品牌 (品牌) values ('海风')"));
}

// An article ready to be stored.
void fillArticle(QDialog &d, const QString &number)
{
    // Fills all nine fields. Retail 199 and cost 88.5 are what the stored-article test reads back.
    type(d, QStringLiteral("DBEdit1"), QStringLiteral("牛津纺衬衫"));
    type(d, QStringLiteral("DBComboBox1"), QStringLiteral("衬衫"));
    type(d, QStringLiteral("DBComboBox2"), QStringLiteral("上衣"));
    type(d, QStringLiteral("DBComboBox3"), QStringLiteral("基本色"));
    type(d, QStringLiteral("DBEdit2"), QStringLiteral("199"));
    type(d, QStringLiteral("DBEdit3"), QStringLiteral("88.5"));
    type(d, QStringLiteral("DBEdit4"), number);
    type(d, QStringLiteral("DBComboBox4"), QStringLiteral("海风"));
    type(d, QStringLiteral("DBComboBox5"), QStringLiteral("货号+尺码+颜色"));
}

// Opens the goods list and presses one of its buttons; the handlers of the windows
// that opens are queued before.
void pressInList(Harness &h, const char *button)
{
    // The list's handler clicks the button while the list is open. The button is a char pointer
    // captured by value, and callers pass string literals, so it outlives the queued handler.
    h.modal.on(kList, [button](QDialog &d) { click(&d, QString::fromLatin1(button)); });
    openWindow(kList);
}

// Queues an editor handler that fills every field with the given number, saves, and expects the
// editor to close. It then opens the list and presses its add button.
void addArticle(Harness &h, const QString &number)
{
    h.modal.on(kEditor, [number](QDialog &d) {
        fillArticle(d, number);
        click(&d, QStringLiteral("Button1"));
        EXPECT_FALSE(d.isVisible());
    });
    pressInList(h, "Button1");
}

} // namespace

// Two articles with the same number, made of spaces, are both stored. Every field is stored as
// typed, and the quantity is 0 rather than NULL.
TEST(GoodsWindows, NewArticleIsStoredWithEveryFieldAndZeroQuantity)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    seed(db);
    // Spaces are an article number; two articles may share one.
    addArticle(h, QStringLiteral("  "));
    // The second add reuses the same number.
    addArticle(h, QStringLiteral("  "));
    // No message at all means neither save was refused: blanks count as a number, and a repeated
    // number is accepted.
    ASSERT_TRUE(h.msgs.all.isEmpty()) << h.msgs.all.join(u'\n').toStdString();

    Query q(db);
    q.exec(QStringLiteral("select * from 商品列表 order by id"));
    int n = 0;
    while (q.next()) {
        ++n;
        EXPECT_EQ(q.text(QStringLiteral("货号")), QStringLiteral("  "));
        EXPECT_EQ(q.text(QStringLiteral("商品名称")), QStringLiteral("牛津纺衬衫"));
        EXPECT_EQ(q.text(QStringLiteral("商品类别")), QStringLiteral("衬衫"));
        EXPECT_EQ(q.text(QStringLiteral("尺码规则")), QStringLiteral("上衣"));
        EXPECT_EQ(q.text(QStringLiteral("颜色组")), QStringLiteral("基本色"));
        EXPECT_EQ(q.text(QStringLiteral("品牌")), QStringLiteral("海风"));
        EXPECT_EQ(q.text(QStringLiteral("条码格式")), QStringLiteral("货号+尺码+颜色"));
        // Prices are compared through money's text form, 199 and 88.5 as typed.
        EXPECT_EQ(q.money(QStringLiteral("零售价格")).toString(), QStringLiteral("199"));
        EXPECT_EQ(q.money(QStringLiteral("预设进价")).toString(), QStringLiteral("88.5"));
        // The quantity is checked twice: first that it is present, then that it equals 0.
        ASSERT_FALSE(q.value(QStringLiteral("数量")).isNull());
        EXPECT_EQ(q.integer(QStringLiteral("数量")), 0);
    }
    // Both rows were checked. n guards against an empty table passing the loop unchecked.
    EXPECT_EQ(n, 2);
}

// The list shows its columns in a fixed visual order. The editor opened on an existing article
// shows the article's values, the full type list and four quick-add buttons.
TEST(GoodsWindows, ListShowsTheColumnsInOrderAndTheEditorItsCaptionAndLists)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    seed(db);
    run(db, QStringLiteral("insert into 商品类型 (商品类型) values ('外套')"));
    // Inserted straight into the table with no category, brand or prices, so the editor has empty
    // values for those.
    run(db, QStringLiteral("insert into 商品列表 (商品名称,货号,颜色组,数量) values ('风衣','F1','基本色',0)"));

    h.modal.on(kEditor, [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品资料编辑"));
        auto *c = child<QComboBox>(&d, QStringLiteral("DBComboBox1"));
        // There are two types, 衬衫 then 外套. The row's empty category still shows as empty text
        // instead of selecting one of them.
        ASSERT_EQ(c->count(), 2);
        EXPECT_EQ(c->itemText(1), QStringLiteral("外套"));
        EXPECT_EQ(c->currentText(), QString());     // the row's value, not the first item
        EXPECT_EQ(shown(d, QStringLiteral("DBEdit1")), QStringLiteral("风衣"));
        EXPECT_EQ(shown(d, QStringLiteral("DBComboBox3")), QStringLiteral("基本色"));
        for (const char *b : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4"})
            EXPECT_EQ(child<QAbstractButton>(&d, QString::fromLatin1(b))->text(), QStringLiteral("+"));
    });
    h.modal.on(kList, [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品清单"));
        auto *grid = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
        QStringList titles;
        // Walks the visual positions and maps each to its model column, so the titles come out in
        // the order seen on screen and hidden columns are left out.
        for (int v = 0; v < grid->model()->columnCount(); ++v) {
            const int logical = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(logical)) titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        EXPECT_EQ(titles, (QStringList{QStringLiteral("自动编码"), QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                       QStringLiteral("品牌"), QStringLiteral("货号"), QStringLiteral("预设进价"),
                                       QStringLiteral("零售价格"), QStringLiteral("尺码规则"), QStringLiteral("颜色组"),
                                       QStringLiteral("条码格式"), QStringLiteral("备注")}));
        EXPECT_EQ(child<QAbstractButton>(&d, QStringLiteral("Button5"))->text(), QStringLiteral("条码管理"));
        // Button4 edits the current row, the only article, which opens the editor whose handler is
        // queued above.
        click(&d, QStringLiteral("Button4"));
    });
    openWindow(kList);
    // The editor opened from within the list, so both appear, the list first.
    EXPECT_EQ(h.modal.opened, (QStringList{kList, kEditor}));
}

// Saving is refused when the number is empty, or when the colour group has no colours, is empty or
// does not exist. The editor stays open with what was typed, and nothing is stored.
TEST(GoodsWindows, EditorRefusesMissingNumberAndColourGroupWithoutColours)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    seed(db);
    struct Case {
        QString number, group, message;
    } cases[] = {
        {QString(), QStringLiteral("基本色"), QStringLiteral("请填写商品货号")},
        {QStringLiteral("A1"), QStringLiteral("空组"), QStringLiteral("保存失败，您选择的颜色组没有设置明细颜色！！")},
        {QStringLiteral("A1"), QString(), QStringLiteral("保存失败，您选择的颜色组没有设置明细颜色！！")},
        {QStringLiteral("A1"), QStringLiteral("无此组"), QStringLiteral("保存失败，您选择的颜色组没有设置明细颜色！！")},
    };
    // The editor handler captures c by reference. It runs during pressInList, while c is still the
    // current case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.group.toStdString());
        h.msgs.clear();
        h.modal.on(kEditor, [&](QDialog &d) {
            fillArticle(d, c.number);
            type(d, QStringLiteral("DBComboBox3"), c.group);
            click(&d, QStringLiteral("Button1"));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(shown(d, QStringLiteral("DBEdit1")), QStringLiteral("牛津纺衬衫"));
            // An empty number also moves the focus to the number field.
            if (c.number.isEmpty()) EXPECT_EQ(d.focusWidget(), child<QWidget>(&d, QStringLiteral("DBEdit4")));
        });
        pressInList(h, "Button1");
        // The refusal is an info, not an error, and it is the only message.
        EXPECT_EQ(h.msgs.all, QStringList{QStringLiteral("info:") + c.message});
        EXPECT_EQ(count(db, QStringLiteral("商品列表")), 0);
    }
}

// A non-numeric retail or cost price is refused with an error naming that field. The editor keeps
// the bad text, and nothing is stored.
TEST(GoodsWindows, PriceThatIsNotANumberIsRefusedAndTheEditorKeepsIt)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    seed(db);
    struct Case {
        QString control, text, message;
    } cases[] = {
        {QStringLiteral("DBEdit2"), QStringLiteral("一百"), QStringLiteral("零售单价必须是数字！")},
        {QStringLiteral("DBEdit3"), QStringLiteral("12元"), QStringLiteral("预设进价必须是数字！")},
    };
    // Each case spoils one price field, so the message shows which field was checked.
    for (const Case &c : cases) {
        h.msgs.clear();
        h.modal.on(kEditor, [&](QDialog &d) {
            fillArticle(d, QStringLiteral("A1"));
            type(d, c.control, c.text);
            click(&d, QStringLiteral("Button1"));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(shown(d, c.control), c.text);
        });
        pressInList(h, "Button1");
        EXPECT_EQ(h.msgs.errors, QStringList{c.message});
        EXPECT_EQ(count(db, QStringLiteral("商品列表")), 0);
    }

    // Editing an existing article is checked the same way; the stored price stays.
    addArticle(h, QStringLiteral("A1"));
    // The same check on an existing article: A1 was stored above with retail 199, and Button4 now
    // edits it with abc.
    h.msgs.clear();
    h.modal.on(kEditor, [](QDialog &d) {
        type(d, QStringLiteral("DBEdit2"), QStringLiteral("abc"));
        click(&d, QStringLiteral("Button1"));
        EXPECT_TRUE(d.isVisible());
    });
    pressInList(h, "Button4");
    EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("零售单价必须是数字！")});
    // The stored retail price is still 199.
    EXPECT_EQ(column(db, QStringLiteral("select 零售价格 from 商品列表"), QStringLiteral("零售价格")), QStringList{QStringLiteral("199")});
}

// Cancelling an edit keeps the stored name, while saving replaces it. Once the article's colour
// group has lost all its colours, even a plain rename is refused with the colour-group message.
TEST(GoodsWindows, EditStoresCancelDiscardsAndAnArticleWhoseGroupLostItsColoursCannotBeSaved)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    seed(db);
    addArticle(h, QStringLiteral("A1"));

    // Queues an editor handler that renames the article and clicks the given button, then opens
    // the list and edits the current row through Button4.
    auto editName = [&](const QString &name, const char *button) {
        h.modal.on(kEditor, [name, button](QDialog &d) {
            type(d, QStringLiteral("DBEdit1"), name);
            click(&d, QString::fromLatin1(button));
        });
        pressInList(h, "Button4");
    };
    // Button2 cancels, so the stored name stays.
    editName(QStringLiteral("已取消"), "Button2");
    EXPECT_EQ(column(db, QStringLiteral("select * from 商品列表"), QStringLiteral("商品名称")), QStringList{QStringLiteral("牛津纺衬衫")});
    editName(QStringLiteral("府绸衬衫"), "Button1");
    EXPECT_EQ(column(db, QStringLiteral("select * from 商品列表"), QStringLiteral("商品名称")), QStringList{QStringLiteral("府绸衬衫")});

    // Deleting every colour leaves the article's group 基本色 empty.
    run(db, QStringLiteral("delete from 颜色列表"));
    editName(QStringLiteral("改不了"), "Button1");
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("保存失败，您选择的颜色组没有设置明细颜色！！")});
    EXPECT_EQ(column(db, QStringLiteral("select * from 商品列表"), QStringLiteral("商品名称")), QStringList{QStringLiteral("府绸衬衫")});
}

// Deleting asks first. A confirmed delete also removes the article's zero-quantity stock row, and
// a delete on an empty list is reported as an error.
TEST(GoodsWindows, DeleteAsksAndTakesTheArticlesEmptyStockRowsAlong)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    seed(db);
    addArticle(h, QStringLiteral("A1"));
    // A zero-quantity stock row for article id 1, the id of the article just added to the fresh
    // table.
    run(db, QStringLiteral("insert into 库存尺码表 (商品编码,库房名称,商品尺码,颜色,数量) values (1,'总仓','M','黑',0)"));

    // Answers are used in order. The first delete is declined and the second confirmed. The third
    // is asked and confirmed, with nothing left to delete.
    h.msgs.answers = {false, true, true};
    h.modal.on(kList, [&](QDialog &d) {
        click(&d, QStringLiteral("Button2"));
        EXPECT_EQ(count(db, QStringLiteral("商品列表")), 1);
        click(&d, QStringLiteral("Button2"));
        EXPECT_EQ(count(db, QStringLiteral("商品列表")), 0);
        click(&d, QStringLiteral("Button2"));
    });
    openWindow(kList);
    // Three questions means the question comes before the list is found empty.
    EXPECT_EQ(h.msgs.questions, QStringList(3, QStringLiteral("确实要删除吗？")));
    EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("没有可以删除的记录")});
    // A stock row without stock would show a deleted article in the overview.
    EXPECT_EQ(count(db, QStringLiteral("库存尺码表")), 0);
}

// Each quick-add button opens its own list window. When the editor gets back, its drop-down is
// refilled, and the chosen value either changes or stays depending on the drop-down.
TEST(GoodsWindows, QuickAddButtonsTakeTheNewestNameOnlyWhenTheRuleSaysSo)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    seed(db);
    // Rules that sort after the seeded one whichever was added first; a newer group.
    run(db, QStringLiteral("insert into 尺码规则 (尺码规则) values ('裤装')"));
    // A further size rule; together with 裤装 it gives the ordered refill more than one name after
    // the seeded rule.
    run(db, QStringLiteral("insert into 尺码规则 (尺码规则) values ('S鞋')"));
    run(db, QStringLiteral("insert into 颜色组 (颜色组) values ('新色')"));
    run(db, QStringLiteral("insert into 颜色列表 (颜色组,颜色) values ('新色','红')"));
    // The expected rule comes from the same ordered query instead of being written out, so it
    // follows however the database ranks these names.
    const QString lastRule = column(db, QStringLiteral("select * from 尺码规则 order by 尺码规则"), QStringLiteral("尺码规则")).last();

    // Builds a handler for a list window. The handler queues the add editor's handler (type the
    // name, save) and then clicks the list's add button. editor and name are captured by value
    // because the handler runs after addThrough has returned; h lives for the whole test.
    auto addThrough = [&](const QString &editor, const QString &name) {
        return [&h, editor, name](QDialog &list) {
            h.modal.on(editor, [name](QDialog &e) {
                type(e, QStringLiteral("DBEdit1"), name);
                click(&e, QStringLiteral("Button1"));
            });
            click(&list, QStringLiteral("Button1"));
        };
    };
    // A list-window handler that does nothing, so the window closes without anything added.
    auto justClose = [](QDialog &) {};

    // Category and brand take the new name only when one was added, and otherwise keep what
    // fillArticle chose. The size rule ends on the last rule in name order, and the colour group
    // on 新色, the group inserted last, even when the window was only closed.
    struct Case {
        QString button, window, dropDown;
        std::function<void(QDialog &)> inWindow;
        QString expected;
    } cases[] = {
        {QStringLiteral("SpeedButton1"), QStringLiteral("TFshangpin_leibie"), QStringLiteral("DBComboBox1"),
         addThrough(QStringLiteral("TFshangpin_leibie_add"), QStringLiteral("夹克")), QStringLiteral("夹克")},
        {QStringLiteral("SpeedButton1"), QStringLiteral("TFshangpin_leibie"), QStringLiteral("DBComboBox1"), justClose,
         QStringLiteral("衬衫")},
        {QStringLiteral("SpeedButton4"), QStringLiteral("TFpinpai_list"), QStringLiteral("DBComboBox4"),
         addThrough(QStringLiteral("TFpinpai_add"), QStringLiteral("山川")), QStringLiteral("山川")},
        {QStringLiteral("SpeedButton4"), QStringLiteral("TFpinpai_list"), QStringLiteral("DBComboBox4"), justClose,
         QStringLiteral("海风")},
        {QStringLiteral("SpeedButton2"), QStringLiteral("TFshangpin_chima"), QStringLiteral("DBComboBox2"), justClose, lastRule},
        {QStringLiteral("SpeedButton3"), QStringLiteral("TFyanse_list"), QStringLiteral("DBComboBox3"), justClose,
         QStringLiteral("新色")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.button + u' ' + c.expected).toStdString());
        // Each case starts from an empty article table, so the final column holds only this case's
        // article.
        run(db, QStringLiteral("delete from 商品列表"));
        // Queued before the editor's handler, so it is waiting when the editor's button opens that
        // window.
        h.modal.on(c.window, c.inWindow);
        h.modal.on(kEditor, [&](QDialog &d) {
            fillArticle(d, QStringLiteral("Q1"));
            click(&d, c.button);
            EXPECT_EQ(shown(d, c.dropDown), c.expected);
            click(&d, QStringLiteral("Button1"));
        });
        pressInList(h, "Button1");
        EXPECT_TRUE(h.msgs.all.isEmpty()) << h.msgs.all.join(u'\n').toStdString();
        // Maps the drop-down to the article column it is stored in; any other drop-down maps to
        // the brand.
        const QString stored = c.dropDown == QStringLiteral("DBComboBox1")   ? QStringLiteral("商品类别")
                               : c.dropDown == QStringLiteral("DBComboBox2") ? QStringLiteral("尺码规则")
                               : c.dropDown == QStringLiteral("DBComboBox3") ? QStringLiteral("颜色组")
                                                                              : QStringLiteral("品牌");
        EXPECT_EQ(column(db, QStringLiteral("select * from 商品列表"), stored), QStringList{c.expected});
    }
    // After a quick-add the drop-down lists the names in the refill's order.
    h.modal.on(QStringLiteral("TFshangpin_chima"), [](QDialog &) {});
    h.modal.on(kEditor, [&](QDialog &d) {
        click(&d, QStringLiteral("SpeedButton2"));
        auto *c = child<QComboBox>(&d, QStringLiteral("DBComboBox2"));
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        EXPECT_EQ(items, column(db, QStringLiteral("select * from 尺码规则 order by 尺码规则"), QStringLiteral("尺码规则")));
    });
    pressInList(h, "Button1");
}

TEST(GoodsWindows, LargeCatalogueOpensWithoutFetchingEveryArticle)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    {
        Transaction tx(db);
        Query ins(db);
        // One prepared insert, bound once per row inside a single transaction, fills 20000
        // articles.
        ins.prepare(QStringLiteral("insert into 商品列表 (商品名称,货号,数量) values (:名称,:货号,0)"));
        for (int i = 0; i < 20000; ++i)
            ins.bind(QStringLiteral("名称"), QStringLiteral("商品%1").arg(i)).bind(QStringLiteral("货号"), QStringLiteral("H%1").arg(i)).exec();
        tx.commit();
    }
    h.modal.on(kList, [](QDialog &d) {
        auto *grid = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
        // The model holds some rows but fewer than 20000, and it can fetch more, so the list loads
        // in batches.
        EXPECT_GT(grid->model()->rowCount(), 0);
        EXPECT_LT(grid->model()->rowCount(), 20000);
        EXPECT_TRUE(grid->model()->canFetchMore(QModelIndex()));
    });
    openWindow(kList);
}

// The grid draws each cell itself: on the selection colour for the current row,
// numbers at the right of their cell, text at the left, and a text too long for
// its column cut inside the cell.
TEST(GoodsWindows, ListCellsAreDrawnInsideThemWithTheirAlignmentAndTheSelection)
{
    TestShop shop;
    Harness h;
    Database &db = shop.db();
    // A long name that overflows a 60-pixel column, and a short one. The prices 88 and 5 are short
    // numbers in a 120-pixel column.
    run(db, QStringLiteral("insert into 商品列表 (商品名称,货号,零售价格,数量) values ('一件名字很长很长很长很长很长的大衣','A1',88,0)"));
    run(db, QStringLiteral("insert into 商品列表 (商品名称,货号,零售价格,数量) values ('衬衫','A2',5,0)"));
    h.modal.on(kList, [](QDialog &d) {
        // Shown at a fixed size, so the grab below has real pixels and both rows are visible.
        d.resize(1000, 560);
        d.show();
        auto *grid = child<QTableView>(&d, QStringLiteral("DBGridEh1"));
        auto *list = grid->model();
        int name = -1, price = -1;
        // Finds the name and price columns by header text rather than by fixed position.
        for (int c = 0; c < list->columnCount(); ++c) {
            const QString t = list->headerData(c, Qt::Horizontal).toString();
            if (t == QStringLiteral("商品名称")) name = c;
            if (t == QStringLiteral("零售价格")) price = c;
        }
        ASSERT_GE(name, 0);
        ASSERT_GE(price, 0);
        grid->setColumnWidth(name, 60);
        grid->setColumnWidth(price, 120);
        // Row 0 becomes current, so it is painted on the selection colour and row 1 on the plain
        // background.
        grid->setCurrentIndex(list->index(0, name));
        const QImage image = grid->viewport()->grab().toImage();
        // The plain background, sampled at the middle of row 1's price cell, 2 pixels below its
        // top.
        const QColor base = image.pixelColor(grid->visualRect(list->index(1, price)).center().x(), grid->visualRect(list->index(1, price)).top() + 2);
        // The columns of a cell where something other than its background is drawn.
        auto ink = [&](const QRect &cell, const QColor &background) {
            // left starts past the cell's right edge and right before its left edge, so a cell
            // with no ink returns an empty range.
            int left = cell.right() + 1, right = cell.left() - 1;
            for (int x = cell.left(); x <= cell.right(); ++x)
                for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                    if (image.pixelColor(x, y) != background) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
            return std::pair{left, right};
        };
        const QRect selectedPrice = grid->visualRect(list->index(0, price));
        // The selected row's colour, sampled near its price cell's top-left corner, must match the
        // palette's active highlight.
        const QColor highlight = image.pixelColor(selectedPrice.left() + 2, selectedPrice.top() + 2);
        EXPECT_EQ(highlight, grid->palette().color(QPalette::Active, QPalette::Highlight));
        const QRect priceCell = grid->visualRect(list->index(1, price));
        const auto [pl, pr] = ink(priceCell.adjusted(0, 0, -1, 0), base);   // the grid line is the cell's last column
        // The price's ink begins right of the cell's middle, so numbers are right-aligned.
        EXPECT_GT(pl, priceCell.center().x());
        const QRect shortName = grid->visualRect(list->index(1, name));
        const auto [sl, sr] = ink(shortName.adjusted(0, 0, -1, 0), base);
        // The short name's ink starts left of the middle, so text is left-aligned.
        EXPECT_LT(sl, shortName.center().x());
        // The long name is cut inside its cell: the next cell's left part stays empty.
        const QRect longName = grid->visualRect(list->index(0, name));
        // Compared against the highlight because the long name is on the selected row. Its ink
        // reaches past the middle but stops at least a pixel before the cell's right edge.
        const auto [ll, lr] = ink(longName.adjusted(0, 0, -1, 0), highlight);
        EXPECT_LE(lr, longName.right() - 1);
        EXPECT_GT(lr, longName.center().x());
    });
    openWindow(kList);
}

TEST(GoodsWindows, BarcodeButtonOpensTheBarcodeWindow)
{
    TestShop shop;
    Harness h;
    // Skipped rather than failed when the barcode window is not registered.
    if (!hasWindow(QStringLiteral("TFtiaoma_guanli"))) GTEST_SKIP() << "the barcode window is not part of this build";
    pressInList(h, "Button5");
    // The list's Button5 opens the barcode window while the list is still open.
    EXPECT_EQ(h.modal.opened, (QStringList{kList, QStringLiteral("TFtiaoma_guanli")}));
}
