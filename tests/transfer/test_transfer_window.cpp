/*
 * Drives the 库存调拨 dialog through the Harness, once per engine. Handlers registered with h.modal.on
 * run when the named modal dialog opens, and openWindow opens the window so its handler carries
 * out the steps. Lines come from the article picker, whose nested size/colour dialog takes typed
 * cells, and from the scanner field. Messages shown are collected in h.msgs, and questions are
 * answered from h.msgs.answers. The first case posts between branches with a delivery note, then
 * queries and saves the note as PDF. The second shows refused and failed postings keeping the
 * window, its lines and the stock.
 */
#include "TransferFixture.h"
#include "stock/ui/Uchuku.h"
#include "stock/ui/Uchuku_add.h"
#include "stock/ui/Ukucun_diaobo.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/FileChooser.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace transferfixture;

namespace {

// Parameterised by Engine like the other transfer suites.
class TransferWindow : public ::testing::TestWithParam<Engine> {};

// Finds the cell from the positions of size and colour in the grid's own lists and types text as
// an edit would. An ASSERT failure here ends this helper only, not the whole test.
void typeCell(SizeColourGridView *grid, const QString &size, const QString &colour, const QString &text)
{
    const SizeColourGrid &g = grid->grid();
    const QModelIndex cell = grid->gridModel()->cellIndex(int(g.sizes().indexOf(size)), int(g.colours().indexOf(colour)));
    ASSERT_TRUE(cell.isValid());
    ASSERT_TRUE(grid->gridModel()->setData(cell, text));
}

// fetchAll first so rows not yet fetched are searched too. Values are compared as displayed, and
// -1 means no row matches.
int rowOf(RecordList &list, const QString &column, const QString &value)
{
    list.fetchAll();
    for (int r = 0; r < list.rowCount(); ++r)
        if (sqlvalue::display(list.value(r, column)) == value) return r;
    return -1;
}

// Types the code into the scanner field and presses Return, as a barcode scanner does.
void scan(QDialog &w, const QString &code)
{
    auto *edit = child<QLineEdit>(&w, QStringLiteral("Edit1"));
    edit->setText(code);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Picks 衬衫 in the source's stock and types the given cells into its grid.
void pickShirt(Harness &h, QDialog &w, std::vector<Cell> cells, const QString &expectStockSBlack)
{
    h.modal.on(QStringLiteral("TFchuku"), [&h, cells, expectStockSBlack](QDialog &d) {
        auto &picker = static_cast<TFchuku &>(d);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("库存调拨"));
        h.modal.on(QStringLiteral("TFchuku_add"), [cells, expectStockSBlack](QDialog &e) {
            auto &grid = static_cast<TFchuku_add &>(e);
            // The source's stock above the entry grid.
            EXPECT_EQ(grid.stockGrid()->grid().cell(0, 0), expectStockSBlack);
            for (const Cell &c : cells) typeCell(grid.entryGrid(), c.size, c.colour, c.text);
            ASSERT_TRUE(click(&e, QStringLiteral("Button1")));
        });
        Q_EMIT child<QTableView>(&d, QStringLiteral("DBGridEh1"))
            ->activated(picker.stockList().index(rowOf(picker.stockList(), QStringLiteral("商品名称"), QStringLiteral("衬衫")), 0));
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
    });
    ASSERT_TRUE(click(&w, QStringLiteral("Button1")));
}

// Installs itself as the file chooser for its lifetime and removes itself on destruction. Save
// dialogs get path and open dialogs get nothing.
class PdfChooser : public FileChooser {
public:
    QString path;
    PdfChooser() { setFileChooser(this); }
    ~PdfChooser() override { setFileChooser(nullptr); }
    QString openFile(const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return path; }
};

} // namespace

TEST_P(TransferWindow, ATransferByGridAndScannerIsPostedBetweenBranchesAndListedWithItsNote)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    Harness h;

    h.modal.on(QStringLiteral("TFkucun_diaobo"), [&](QDialog &w) {
        auto &win = static_cast<TFkucun_diaobo &>(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("库存调拨"));
        auto *source = child<QComboBox>(&w, QStringLiteral("ComboBox1"));
        auto *target = child<QComboBox>(&w, QStringLiteral("ComboBox2"));
        // The source starts on 总仓 and the target on nothing; the target list has three entries.
        EXPECT_EQ(source->currentText(), QStringLiteral("总仓"));
        EXPECT_EQ(target->currentText(), QString());
        EXPECT_EQ(target->count(), 3);

        pickShirt(h, w, {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("3")}, {QStringLiteral("M"), QStringLiteral("白"), QStringLiteral("2")}},
                  QStringLiteral("5"));
        scan(w, QStringLiteral("6901"));
        scan(w, QStringLiteral("7701"));
        scan(w, QStringLiteral("7701"));
        // An unknown barcode is reported and adds no line.
        scan(w, QStringLiteral("0000"));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("该条码不存在")});
        // The grid line and the scanned shirt line stay separate in the entry, and both coat scans
        // share one line.
        EXPECT_EQ(column(win.lineList(), QStringLiteral("商品名称")),
                  (QStringList{QStringLiteral("衬衫"), QStringLiteral("衬衫"), QStringLiteral("大衣")}));
        // 3 + 2 from the grid, 1 shirt scanned and 2 coats scanned give 8.
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh1Footer"))->text(), QStringLiteral("数量合计：8"));

        // The clicked line: its sizes, and the source's stock of its article.
        const int coat = rowOf(win.lineList(), QStringLiteral("商品名称"), QStringLiteral("大衣"));
        // Clicking a line shows its entered sizes (L白 2) next to the source's stock of that
        // article (L白 3).
        Q_EMIT child<QTableView>(&w, QStringLiteral("DBGridEh1"))->clicked(win.lineList().index(coat, 0));
        const SizeColourGrid &entered = win.entryGrid()->grid();
        EXPECT_EQ(entered.cell(int(entered.sizes().indexOf(QStringLiteral("L"))), int(entered.colours().indexOf(QStringLiteral("白")))),
                  QStringLiteral("2"));
        const SizeColourGrid &stock = win.stockGrid()->grid();
        EXPECT_EQ(stock.cell(int(stock.sizes().indexOf(QStringLiteral("L"))), int(stock.colours().indexOf(QStringLiteral("白")))),
                  QStringLiteral("3"));

        // Without a target nothing is posted; Enter in the remark moves on to 保存, and
        // Enter there posts.
        h.msgs.clear();
        // 保存 without a target only shows the message and leaves the window open.
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("请选择调入库房")});
        EXPECT_TRUE(w.isVisible());
        target->setCurrentText(QStringLiteral("东门仓"));
        child<QComboBox>(&w, QStringLiteral("ComboBox3"))->setEditText(QStringLiteral("小李"));
        auto *remark = child<QLineEdit>(&w, QStringLiteral("Edit4"));
        remark->setText(QStringLiteral("开业备货"));
        ASSERT_TRUE(focusOn(remark));
        h.msgs.clear();
        // Registered before posting; the preview's title must carry the new number.
        h.modal.on(QStringLiteral("DeliveryNotePreview"), [&](QDialog &p) {
            EXPECT_TRUE(p.windowTitle().contains(dayNumber(1))) << p.windowTitle().toStdString();
        });
        // Return in the remark only moves focus, as the header count of 0 before the next key
        // shows.
        QTest::keyClick(remark, Qt::Key_Return);
        auto *save = child<QPushButton>(&w, QStringLiteral("Button3"));
        ASSERT_TRUE(save->hasFocus());
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨总表")), 0);
        QTest::keyClick(save, Qt::Key_Return);
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("调拨完毕，单据编号：") + dayNumber(1)});
        // The source and target are in different branches, so the note is offered. The preview
        // opening shows the answer was yes.
        EXPECT_EQ(h.msgs.questions, QStringList{QStringLiteral("调出库房和调入库房属于不同的分店，要打印送货单吗？")});
        EXPECT_FALSE(w.isVisible());
    });
    openWindow(QStringLiteral("TFkucun_diaobo"));
    EXPECT_TRUE(h.modal.opened.contains(QStringLiteral("DeliveryNotePreview")));
    // S黑 leaves 3 + 1 and M白 2, so 总仓 goes 7 to 1 and 东门仓 gets 6. Coats go 3 to 1 in 总仓.
    EXPECT_EQ(stores(db, s.goods.shirt), QStringLiteral("总数=11 | 总仓=1: S黑=1 M白=0 | 分仓=4: S黑=4 | 东门仓=6: S黑=4 M白=2"));
    EXPECT_EQ(stores(db, s.goods.coat), QStringLiteral("总数=3 | 总仓=1: L白=1 | 分仓=: | 东门仓=2: L白=2"));

    // Opened again: an empty entry; the query page lists the transfer and its lines.
    QTemporaryDir dir;
    PdfChooser files;
    // Given without an extension, so the ".pdf" in the saved message is added by the window.
    files.path = dir.filePath(QStringLiteral("送货单"));
    h.msgs.clear();
    h.modal.on(QStringLiteral("TFkucun_diaobo"), [&](QDialog &w) {
        auto &win = static_cast<TFkucun_diaobo &>(w);
        EXPECT_EQ(win.lineList().rowCount(), 0);
        child<QTabWidget>(&w, QStringLiteral("PageControl1"))->setCurrentIndex(1);
        // Printing before any query and selection is refused with a message.
        ASSERT_TRUE(click(&w, QStringLiteral("Button6")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("请先查询并选择要打印送货单的调拨单")});
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(column(win.transferList(), QStringLiteral("单据编号")), QStringList{dayNumber(1)});
        EXPECT_EQ(column(win.transferList(), QStringLiteral("调入库房")), QStringList{QStringLiteral("东门仓")});
        // The posted lines merge grid and scan per size: S 3 + 1 = 4, M 2, L 2.
        EXPECT_EQ(column(win.transferLineList(), QStringLiteral("尺码")),
                  (QStringList{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}));
        EXPECT_EQ(column(win.transferLineList(), QStringLiteral("数量")),
                  (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("2")}));
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("DBGridEh5Footer"))->text(), QStringLiteral("数量合计：8"));
        h.msgs.clear();
        ASSERT_TRUE(click(&w, QStringLiteral("Button7")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("送货单已保存到") + files.path + QStringLiteral(".pdf")});
        // Printing the selected transfer opens the preview a second time.
        ASSERT_TRUE(click(&w, QStringLiteral("Button6")));
        // A day without transfers lists none.
        child<QDateEdit>(&w, QStringLiteral("dp2"))->setDate(QDate::currentDate().addDays(-3));
        child<QDateEdit>(&w, QStringLiteral("dp3"))->setDate(QDate::currentDate().addDays(-1));
        ASSERT_TRUE(click(&w, QStringLiteral("Button5")));
        EXPECT_EQ(win.transferList().rowCount(), 0);
        EXPECT_EQ(win.transferLineList().rowCount(), 0);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    openWindow(QStringLiteral("TFkucun_diaobo"));
    EXPECT_GT(QFileInfo(files.path + QStringLiteral(".pdf")).size(), 0);
    EXPECT_EQ(h.modal.opened.count(QStringLiteral("DeliveryNotePreview")), 2);
}

TEST_P(TransferWindow, AFailedPostingKeepsTheWindowTheLinesAndTheStock)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    Database &db = shop.db();
    TransferShop s(db);
    Harness h;
    const QString before = stores(db, s.goods.shirt);

    h.modal.on(QStringLiteral("TFkucun_diaobo"), [&](QDialog &w) {
        auto &win = static_cast<TFkucun_diaobo &>(w);
        // Six S黑 are typed while the source holds 5, so posting asks about the shortfall.
        pickShirt(h, w, {{QStringLiteral("S"), QStringLiteral("黑"), QStringLiteral("6")}}, QStringLiteral("5"));
        child<QComboBox>(&w, QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("总仓"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("调出库房和调入库房不能相同")});

        child<QComboBox>(&w, QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("分仓"));
        // Six of the five the source holds: asked before anything is written; 取消 posts nothing.
        h.msgs.answers = {false};
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.questions, QStringList{QStringLiteral("衬衫（S，黑）调拨6件：调出库房只有5件，仍要调拨吗？")});
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨总表")), 0);
        EXPECT_EQ(stores(db, s.goods.shirt), before);
        EXPECT_TRUE(w.isVisible());
        h.msgs.answers = {true};
        // The lines' table is renamed away so that, after 确定, the posting fails part way; it is
        // renamed back before the checks.
        db.execute(QStringLiteral("ALTER TABLE 调拨明细表 RENAME TO 调拨明细表_暂存"));
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        db.execute(QStringLiteral("ALTER TABLE 调拨明细表_暂存 RENAME TO 调拨明细表"));
        ASSERT_EQ(h.msgs.errors.size(), 1);
        // The failure is shown as an error, and the window, its one line and the stock stay as
        // they were.
        EXPECT_TRUE(h.msgs.errors[0].startsWith(QStringLiteral("调拨失败，错误提示："))) << h.msgs.errors[0].toStdString();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(win.lineList().rowCount(), 1);
        EXPECT_EQ(stores(db, s.goods.shirt), before);
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from 调拨总表")), 0);

        // The line deleted, one piece scanned instead: posted within the branch,
        // where no delivery note is offered.
        win.lineList().setCurrentRow(0);
        ASSERT_TRUE(click(&w, QStringLiteral("Button2")));
        EXPECT_EQ(win.lineList().rowCount(), 0);
        EXPECT_EQ(count(shop.temp(), QStringLiteral("select count(*) from 出库尺码临时表")), 0);
        scan(w, QStringLiteral("6902"));
        h.msgs.clear();
        h.msgs.answers.clear();
        // Both warehouses are in one branch, so no question is asked and no note is offered.
        ASSERT_TRUE(click(&w, QStringLiteral("Button3")));
        EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("调拨完毕，单据编号：") + dayNumber(1)});
        EXPECT_FALSE(w.isVisible());
    });
    openWindow(QStringLiteral("TFkucun_diaobo"));
    // One M白 moved: 总仓 7 to 6 and 分仓 4 to 5.
    EXPECT_EQ(stores(db, s.goods.shirt), QStringLiteral("总数=11 | 总仓=6: S黑=5 M白=1 | 分仓=5: S黑=4 M白=1 | 东门仓=:"));
    EXPECT_TRUE(h.msgs.questions.isEmpty());
    EXPECT_FALSE(h.modal.opened.contains(QStringLiteral("DeliveryNotePreview")));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferWindow, ::testing::ValuesIn(testEngines()), EngineParamName());
