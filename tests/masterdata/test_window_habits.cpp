/*
 * Checks three window habits on a fixture shop holding three stores, 库房1 to 库房3. Window size and
 * column widths survive a sort, a refresh and a rebuild of the windows. A double click on a row
 * opens the row's editor, and Escape there discards the change. The goods editor tabs through its
 * fields in layout order and stores on Enter. Each test opens a list through withList and
 * registers the handler for the modal editor it expects with h.modal.on before the action that
 * opens it.
 */
#include "masterdata/test_organisation_support.h"
#include "ui/PatternWindows.h"
#include "ui/RecordList.h"
#include "ui/RecordList.h"
#include "ui/WindowMemory.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTest>

void registerOrganisationWindows();
void registerGoodsWindows();

namespace {

// Fixture that registers both the store and the goods windows and turns on size memory before any
// window opens. It seeds three store rows of branch 总部, so with the rows in insert order, row 1 of
// the store list is 库房2.
class WindowHabits : public ListWindowTest {
protected:
    WindowHabits() : ListWindowTest(&registerOrganisationWindows)
    {
        registerGoodsWindows();
        // Called before any list opens; the first test relies on it to find the window size stored
        // in 窗口布局.ini.
        rememberWindowSizes();
        Query q(shop.db());
        for (int i = 0; i < 3; ++i)
            q.exec(QStringLiteral("insert into 库房名称 (所属分店,库房名称) values ('总部','库房%1')").arg(i + 1));
    }
    QTableView *grid(QDialog &w) { return child<QTableView>(&w, QStringLiteral("DBGridEh1")); }
};

} // namespace

TEST_F(WindowHabits, WindowSizeAndColumnWidthsAreRememberedAndKeptThroughSortAndRefresh)
{
    const int branchColumn = 0;
    withList(QStringLiteral("TFkufang_list"), [&](QDialog &w) {
        w.resize(610, 430);
        QHeaderView *h = grid(w)->horizontalHeader();
        // The section is looked up by its visual position, so the width goes to whichever column
        // is shown first, even if columns were moved.
        const int c = h->logicalIndex(branchColumn);
        h->resizeSection(c, 177);
        // A sort and a refresh reload the list: the width stays.
        emit h->sectionClicked(c);
        EXPECT_EQ(h->sectionSize(c), 177);
        // FormShow reloads the list as the window does when shown; the cast relies on the opened
        // window being a PatternList.
        static_cast<PatternList &>(w).FormShow();
        EXPECT_EQ(h->sectionSize(c), 177);
    });
    // A new run: the windows are made afresh, the sizes read from the shop folder.
    {
        // Read in its own block so this QSettings object is gone before resetWindows rebuilds the
        // windows, which read the same file.
        QSettings stored(shop.file(QStringLiteral("窗口布局.ini")), QSettings::IniFormat);
        EXPECT_EQ(stored.value(QStringLiteral("TFkufang_list/size")).toSize(), QSize(610, 430));
    }
    // Stands for a new run: the next withList builds the window again, so the size 610 x 430 and
    // the width 177 can only come from what was stored.
    resetWindows();
    withList(QStringLiteral("TFkufang_list"), [&](QDialog &w) {
        EXPECT_EQ(w.size(), QSize(610, 430));
        QHeaderView *h = grid(w)->horizontalHeader();
        EXPECT_EQ(h->sectionSize(h->logicalIndex(branchColumn)), 177);
    });
}

TEST_F(WindowHabits, DoubleClickDoesWhatEditDoesAndEscapeCancelsTheEditor)
{
    withList(QStringLiteral("TFkufang_list"), [&](QDialog &w) {
        QTableView *g = grid(w);
        auto *list = qobject_cast<RecordList *>(g->model());
        // The column is found by field name, not position, so the test does not depend on the
        // grid's column order.
        const int nameColumn = list->columnIndex(QStringLiteral("库房名称"));
        // Registered before the double click. It runs inside the modal editor, changes the name
        // and presses Escape, which must close the dialog.
        h.modal.on(QStringLiteral("TFkufang_add"), [](QDialog &d) {
            auto *e = child<QLineEdit>(&d, QStringLiteral("DBEdit1"));
            EXPECT_EQ(e->text(), QStringLiteral("库房2"));
            e->setText(QStringLiteral("改了"));
            QTest::keyClick(e, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
        });
        // Row 1 is the second seeded store, so the editor must show 库房2.
        emit g->doubleClicked(list->index(1, nameColumn));
        EXPECT_EQ(h.modal.opened.last(), QStringLiteral("TFkufang_add"));
        // The three seeded names are unchanged in id order, so the text typed before Escape was
        // not stored.
        EXPECT_EQ(rows(shop.db(), QStringLiteral("select 库房名称 from 库房名称 order by id")),
                  (QStringList{QStringLiteral("库房1"), QStringLiteral("库房2"), QStringLiteral("库房3")}));
        // In-place editing on double click is off, so the double click only opens the editor and
        // does not also start editing the cell.
        EXPECT_FALSE(g->editTriggers() & QAbstractItemView::DoubleClicked);
    });
    // The goods list too.
    Query(shop.db()).exec(QStringLiteral("insert into 商品列表 (商品名称,货号,数量) values ('T恤','A01',0)"));
    withList(QStringLiteral("TFshangpin_list"), [&](QDialog &w) {
        QTableView *g = grid(w);
        h.modal.on(QStringLiteral("TFshangpin_add"), [](QDialog &d) {
            EXPECT_EQ(child<QLineEdit>(&d, QStringLiteral("DBEdit4"))->text(), QStringLiteral("A01"));
        });
        // Column 1 of the only goods row; the editor's DBEdit4 must show that row's 货号, A01.
        emit g->doubleClicked(g->model()->index(0, 1));
        EXPECT_EQ(h.modal.opened.last(), QStringLiteral("TFshangpin_add"));
    });
}

TEST_F(WindowHabits, GoodsEditorTabsInLayoutOrderAndEnterStores)
{
    Query q(shop.db());
    // A colour group and one colour are inserted so the group 基本色 exists when DBComboBox3 is set
    // to it below.
    q.exec(QStringLiteral("insert into 颜色组 (颜色组) values ('基本色')"));
    q.exec(QStringLiteral("insert into 颜色列表 (颜色组,颜色) values ('基本色','黑')"));
    withList(QStringLiteral("TFshangpin_list"), [&](QDialog &w) {
        h.modal.on(QStringLiteral("TFshangpin_add"), [&](QDialog &d) {
            QStringList order;
            QWidget *at = child<QWidget>(&d, QStringLiteral("DBEdit4"));
            // Walks at most 15 steps of the focus chain from DBEdit4. It records only widgets that
            // take Tab focus and have an object name; the inner loop skips every other widget.
            for (int i = 0; i < 15 && at; ++i) {
                order << at->objectName();
                at = at->nextInFocusChain();
                // (an editable drop-down's own edit box is part of the drop-down)
                while (at && (!(at->focusPolicy() & Qt::TabFocus) || at->objectName().isEmpty())) at = at->nextInFocusChain();
            }
            EXPECT_EQ(order, (QStringList{QStringLiteral("DBEdit4"), QStringLiteral("DBEdit1"), QStringLiteral("DBComboBox1"),
                                          QStringLiteral("SpeedButton1"), QStringLiteral("DBComboBox4"), QStringLiteral("SpeedButton4"),
                                          QStringLiteral("DBComboBox2"), QStringLiteral("SpeedButton2"), QStringLiteral("DBComboBox3"),
                                          QStringLiteral("SpeedButton3"), QStringLiteral("DBEdit2"), QStringLiteral("DBEdit3"),
                                          QStringLiteral("DBComboBox5"), QStringLiteral("Button1"), QStringLiteral("Button2")}));
            // After the order check the editor is filled with 货号 B02 and colour group 基本色, and
            // Return in DBEdit1 must store the row and close the dialog.
            child<QLineEdit>(&d, QStringLiteral("DBEdit4"))->setText(QStringLiteral("B02"));
            child<QComboBox>(&d, QStringLiteral("DBComboBox3"))->setCurrentText(QStringLiteral("基本色"));
            QTest::keyClick(child<QLineEdit>(&d, QStringLiteral("DBEdit1")), Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
        });
        // Button1 on the list opens TFshangpin_add, which the handler above answers.
        ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
    });
    // B02 alone in 商品列表 shows that Return stored exactly one new goods row.
    EXPECT_EQ(rows(shop.db(), QStringLiteral("select 货号 from 商品列表")), QStringList{QStringLiteral("B02")});
}
