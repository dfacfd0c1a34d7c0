/*
 * Drives the barcode management window through its buttons, grids and modal dialogs against a
 * small seeded shop, then checks both what the window lists and what ends up in the database. Each
 * test builds a fresh Shop and Harness. The Harness records every message and question, and runs a
 * handler queued with h.modal.on when a dialog of that name opens, so each handler is queued
 * before the click that opens its dialog. ADOQuery1 holds the listed articles and ADOQuery2 the
 * barcode list, and the helpers below read their columns after fetching all rows. The tests cover
 * generation, the per-article code editor, label printing and preview, and the error and
 * confirmation paths.
 */
#include "masterdata/ui/LabelPreview.h"
#include "masterdata/ui/Utiaoma_bianji.h"
#include "masterdata/ui/Utiaoma_guanli.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "test_barcode_fixture.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace barcodefixture;

namespace {
// Runs sql and turns each result row into the texts of all its columns joined by '|', in the
// query's column order. For example, a size row whose code is empty text gives "M|". It is used
// where a test needs several raw table columns at once.
QStringList rows(Database &db, const QString &sql)
{
    Query q(db);
    q.exec(sql);
    QStringList r;
    const QStringList cols = q.columns();
    while (q.next()) {
        QStringList v;
        for (const QString &c : cols) v << q.text(c);
        r << v.join(u'|');
    }
    return r;
}
} // namespace

namespace {

// Seeds one size rule with S and M, one colour group with black and white, and three articles
// sharing both. The T-shirt has codes for S, M and black, but an empty code for white. The hoodie
// has codes only for M and white, its own barcode format and an existing barcode, B0242. The
// jacket has no codes but an existing barcode, C0311. The expected barcode lists in every test
// follow from these values.
struct Shop {
    TestShop shop;
    // Row ids of the three articles, used to find their rows in the window's article list through
    // its id column.
    qint64 tee, hoodie, jacket;
    Shop()
    {
        Database &db = shop.db();
        addSizes(db, QStringLiteral("上衣"), {QStringLiteral("S"), QStringLiteral("M")});
        addColours(db, QStringLiteral("基本色"), {QStringLiteral("黑"), QStringLiteral("白")});
        // The T-shirt gets an empty barcode format. The barcodes later expected for it, A0113 and
        // A0114, are its number A01, black's code 1 and the size codes 3 and 4.
        tee = addArticle(db, QStringLiteral("圆领T恤"), QStringLiteral("A01"), QStringLiteral("上衣"), QStringLiteral("基本色"), QString(), QStringLiteral("59"));
        hoodie = addArticle(db, QStringLiteral("连帽卫衣"), QStringLiteral("B02"), QStringLiteral("上衣"), QStringLiteral("基本色"),
                            QStringLiteral("货号+尺码+颜色"), QStringLiteral("129.5"));
        jacket = addArticle(db, QStringLiteral("牛仔外套"), QStringLiteral("C03"), QStringLiteral("上衣"), QStringLiteral("基本色"), QString());
        // White's code is empty, so of the T-shirt's 2 sizes × 2 colours = 4 combinations, only
        // the 2 black ones can get a barcode.
        setCodes(db, tee, {{QStringLiteral("S"), QStringLiteral("3")}, {QStringLiteral("M"), QStringLiteral("4")}},
                 {{QStringLiteral("黑"), QStringLiteral("1")}, {QStringLiteral("白"), QString()}});
        setCodes(db, hoodie, {{QStringLiteral("M"), QStringLiteral("4")}}, {{QStringLiteral("白"), QStringLiteral("2")}});
        // These barcodes are written directly rather than generated. B0242 matches the hoodie's
        // number B02, M's code 4 and white's code 2, in the order its format names them. C0311
        // belongs to the jacket, which has no codes to rebuild it from.
        addBarcode(db, hoodie, QStringLiteral("B02"), QStringLiteral("白"), QStringLiteral("M"), QStringLiteral("B0242"));
        addBarcode(db, jacket, QStringLiteral("C03"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("C0311"));
    }
};

// Returns one column of a window's record list as text, top to bottom. It calls fetchAll before
// reading rowCount, so the loop covers every row the list can load.
QStringList column(RecordList &list, const QString &name)
{
    list.fetchAll();
    QStringList r;
    for (int i = 0; i < list.rowCount(); ++i) r << list.value(i, name).toString();
    return r;
}

// Returns the first row whose column equals value when both are compared as text, or -1 when no
// row matches. Ids passed as qint64 are compared through their text form.
int rowOf(RecordList &list, const QString &columnName, const QVariant &value)
{
    list.fetchAll();
    for (int i = 0; i < list.rowCount(); ++i)
        if (list.value(i, columnName).toString() == value.toString()) return i;
    return -1;
}

} // namespace

// Generation rebuilds barcodes only for the articles currently listed in ADOQuery1. ADOQuery2
// keeps showing every barcode in the shop until an article row is clicked.
TEST(BarcodeWindow, GeneratesForTheListedArticlesOnlyAndShowsAllBarcodes)
{
    Shop s;
    Harness h;
    auto *w = windowAs<TFtiaoma_guanli>(QStringLiteral("TFtiaoma_guanli"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("条码管理"));
    // The window opens with both lists empty, which the first Button2 click below relies on.
    EXPECT_EQ(w->ADOQuery1().rowCount(), 0);
    EXPECT_EQ(w->ADOQuery2().rowCount(), 0);

    // Nothing listed yet: said so, nothing changed.
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    // With no article listed, Button2 only reports this. The two fixture barcodes are still there
    // afterwards.
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("请先查询要生成条码的商品")});
    EXPECT_EQ(barcodeRows(s.shop.db()).size(), 2);

    // A search by name lists one article; generating rebuilds its barcodes only.
    child<QLineEdit>(w, QStringLiteral("Edit1"))->setText(QStringLiteral("T恤"));
    // Only the T-shirt matches the name search, so only it is in scope for the next generation.
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    EXPECT_EQ(column(w->ADOQuery1(), QStringLiteral("货号")), QStringList{QStringLiteral("A01")});
    h.msgs.clear();
    // The T-shirt is rebuilt here from its codes alone.
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    // 白 has no code: its variants are counted, not silently skipped.
    ASSERT_EQ(h.msgs.all.size(), 1);
    // The whole outcome comes as one message. It reports 2 barcodes made for black with S and M,
    // and the 2 white combinations counted because white's code is empty.
    EXPECT_TRUE(h.msgs.all[0].startsWith(QStringLiteral("info:全部生成完毕，共生成2个条码。\n2个尺码颜色组合没有生成条码")))
        << h.msgs.all[0].toStdString();
    // The barcode list still shows the hoodie's B0242 and the jacket's C0311 beside the T-shirt's
    // new ones, because those two articles were not listed.
    EXPECT_EQ(column(w->ADOQuery2(), QStringLiteral("商品条码")),
              (QStringList{QStringLiteral("A0113"), QStringLiteral("A0114"), QStringLiteral("B0242"), QStringLiteral("C0311")}));
    // The third row carries the hoodie's name, so barcode rows show their article's name next to
    // the code.
    EXPECT_EQ(column(w->ADOQuery2(), QStringLiteral("商品名称")).value(2), QStringLiteral("连帽卫衣"));

    // Clicking an article shows its barcodes; 返回全部 shows them all again.
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));   // the name is still "T恤"
    // Clearing the name and searching again lists all three articles.
    child<QLineEdit>(w, QStringLiteral("Edit1"))->clear();
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    ASSERT_EQ(w->ADOQuery1().rowCount(), 3);
    auto *grid = child<QTableView>(w, QStringLiteral("DBGridEh1"));
    // Clicking the jacket's row narrows the barcode list to that article's barcodes. The row is
    // found by id, and column 1 only serves to form an index in it.
    emit grid->clicked(w->ADOQuery1().index(rowOf(w->ADOQuery1(), QStringLiteral("id"), s.jacket), 1));
    EXPECT_EQ(column(w->ADOQuery2(), QStringLiteral("商品条码")), QStringList{QStringLiteral("C0311")});
    ASSERT_TRUE(click(w, QStringLiteral("Button5")));
    // Button5 brings back all four barcodes.
    EXPECT_EQ(w->ADOQuery2().rowCount(), 4);

    // Every article listed: the jacket has no codes any more and loses its stale barcode.
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    // Now all three articles are rebuilt. The T-shirt again gets A0113 and A0114. B0242 matches
    // the hoodie's only fully coded combination, M with white. The jacket, having no codes, ends
    // with none.
    EXPECT_EQ(column(w->ADOQuery2(), QStringLiteral("商品条码")),
              (QStringList{QStringLiteral("A0113"), QStringLiteral("A0114"), QStringLiteral("B0242")}));

    // A store error part-way is shown and the barcodes stay as they were.
    const QStringList before = barcodeRows(s.shop.db());
    // The trigger aborts any insert of a barcode for article number B02, so the rebuild fails
    // partway. The unchanged snapshot expected below means the run is all-or-nothing: no listed
    // article loses or gains a barcode.
    s.shop.db().execute(QStringLiteral("create trigger qv_refuse before insert on 商品条码表 when new.商品货号='B02' "
                                       "begin select raise(abort, '条码写入失败'); end"));
    h.msgs.clear();
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    // Exactly one error is shown, and it carries the database's abort text.
    ASSERT_EQ(h.msgs.errors.size(), 1);
    EXPECT_TRUE(h.msgs.errors[0].contains(QStringLiteral("条码写入失败"))) << h.msgs.errors[0].toStdString();
    // No completion message follows the error.
    EXPECT_TRUE(h.msgs.infos.isEmpty());
    EXPECT_EQ(barcodeRows(s.shop.db()), before);
}

// The code editor opened for an article shows only that article's size and colour codes. When
// confirmed, it stores what was typed, whether or not the cell edit was left first.
TEST(BarcodeWindow, CodeEditorShowsOnlyThisArticlesCodesAndStoresThem)
{
    Shop s;
    Harness h;
    auto *w = windowAs<TFtiaoma_guanli>(QStringLiteral("TFtiaoma_guanli"));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    auto *grid = child<QTableView>(w, QStringLiteral("DBGridEh1"));
    // Reads a grid column by column as name=code, with row 0 holding the names and row 1 the
    // codes. An absent item reads as empty text, so an article without codes gives 黑=.
    const auto codesRow = [](QDialog &d, const QString &gridName) {
        auto *g = child<QTableWidget>(&d, gridName);
        QStringList r;
        for (int c = 0; c < g->columnCount(); ++c)
            r << (g->item(0, c) ? g->item(0, c)->text() : QString()) + u'=' + (g->item(1, c) ? g->item(1, c)->text() : QString());
        return r;
    };

    // The T-shirt's codes; then the jacket, which has none: empty cells, nothing of the T-shirt.
    h.modal.on(QStringLiteral("TFtiaoma_bianji"), [&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("条码编辑"));
        EXPECT_EQ(codesRow(d, QStringLiteral("StringGrid3")), (QStringList{QStringLiteral("黑=1"), QStringLiteral("白=")}));
        EXPECT_EQ(codesRow(d, QStringLiteral("StringGrid1")), (QStringList{QStringLiteral("S=3"), QStringLiteral("M=4")}));
        // Label6 shows the number of the article being edited.
        EXPECT_EQ(child<QLabel>(&d, QStringLiteral("Label6"))->text(), QStringLiteral("A01"));
    });
    emit grid->doubleClicked(w->ADOQuery1().index(rowOf(w->ADOQuery1(), QStringLiteral("id"), s.tee), 1));

    h.modal.on(QStringLiteral("TFtiaoma_bianji"), [&](QDialog &d) {
        // The jacket's editor lists the same colours and sizes with empty codes, so nothing of the
        // T-shirt's grids is carried over.
        EXPECT_EQ(codesRow(d, QStringLiteral("StringGrid3")), (QStringList{QStringLiteral("黑="), QStringLiteral("白=")}));
        EXPECT_EQ(codesRow(d, QStringLiteral("StringGrid1")), (QStringList{QStringLiteral("S="), QStringLiteral("M=")}));
        auto &e = static_cast<TFtiaoma_bianji &>(d);
        // Selecting a code cell opens the edit over it; leaving it writes the cell.
        e.StringGrid3SelectCell(1, 1);
        auto *edit1 = child<QLineEdit>(&d, QStringLiteral("Edit1"));
        ASSERT_TRUE(edit1->isVisible());
        edit1->setText(QStringLiteral("22"));
        e.StringGrid3SelectCell(0, 1);   // moving on leaves the first edit
        // Leaving the cell wrote 22 into white's code cell, at row 1, column 1.
        EXPECT_EQ(child<QTableWidget>(&d, QStringLiteral("StringGrid3"))->item(1, 1)->text(), QStringLiteral("22"));
        // Edit1 now stands over black's cell in column 0. The 11 typed here is never committed by
        // leaving the cell, only by the save.
        edit1->setText(QStringLiteral("11"));
        e.StringGrid1SelectCell(1, 1);
        child<QLineEdit>(&d, QStringLiteral("Edit2"))->setText(QStringLiteral("M9"));
        // 确定 with both edits still open: what was typed counts.
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        // A successful save closes the editor.
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(w->ADOQuery1().rowCount() == 3);
    // Button3 opens the editor for the current article row, here the jacket.
    w->ADOQuery1().setCurrentRow(rowOf(w->ADOQuery1(), QStringLiteral("id"), s.jacket));
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    // Two editor openings show that both queued handlers ran.
    EXPECT_EQ(h.modal.opened.size(), 2);

    Query q(s.shop.db());
    // Reads the jacket's stored colour codes in insertion order. Black should have the 11 still
    // open in Edit1, and white the 22 committed from its cell.
    q.prepare(QStringLiteral("select 颜色,条码 from 颜色条码设置 where 商品编号=:a order by id"));
    q.bind(QStringLiteral("a"), s.jacket).exec();
    QStringList colours;
    while (q.next()) colours << q.text(QStringLiteral("颜色")) + u'=' + q.text(QStringLiteral("条码"));
    EXPECT_EQ(colours, (QStringList{QStringLiteral("黑=11"), QStringLiteral("白=22")}));
    q.prepare(QStringLiteral("select 尺码,条码 from 尺码条码设置 where 商品编号=:a order by id"));
    q.bind(QStringLiteral("a"), s.jacket).exec();
    QStringList sizes;
    while (q.next()) sizes << q.text(QStringLiteral("尺码")) + u'=' + q.text(QStringLiteral("条码"));
    // S was never given a code. M got the M9 still open in Edit2, again saved without leaving the
    // cell.
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("S="), QStringLiteral("M=M9")}));

    // 取消 stores nothing: the T-shirt keeps its codes.
    h.modal.on(QStringLiteral("TFtiaoma_bianji"), [&](QDialog &d) {
        // Types 99 over black's code and then cancels.
        static_cast<TFtiaoma_bianji &>(d).StringGrid3SelectCell(0, 1);
        child<QLineEdit>(&d, QStringLiteral("Edit1"))->setText(QStringLiteral("99"));
        ASSERT_TRUE(click(&d, QStringLiteral("Button2")));
    });
    w->ADOQuery1().setCurrentRow(rowOf(w->ADOQuery1(), QStringLiteral("id"), s.tee));
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    q.prepare(QStringLiteral("select 条码 from 颜色条码设置 where 商品编号=:a and 颜色='黑'"));
    q.bind(QStringLiteral("a"), s.tee).exec();
    ASSERT_TRUE(q.next());
    // The T-shirt's black code is still the 1 set by the fixture.
    EXPECT_EQ(q.text(QStringLiteral("条码")), QStringLiteral("1"));
}

// Button4 prints one label per row of the barcode list, through a preview dialog whose pages the
// handler counts.
TEST(BarcodeWindow, PrintsOneLabelPerListedBarcodeThroughThePreview)
{
    Shop s;
    Harness h;
    auto *w = windowAs<TFtiaoma_guanli>(QStringLiteral("TFtiaoma_guanli"));

    // An empty barcode list prints nothing.
    ASSERT_TRUE(click(w, QStringLiteral("Button4")));
    // With no barcode listed yet, an info message stands in for the preview and no dialog opens.
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("条码列表中没有可以打印的条码")});
    EXPECT_TRUE(h.modal.opened.isEmpty());

    int pages = -1;
    // Records the preview's page count in pages. pages stays -1 if no preview opened.
    const auto countPages = [&](QDialog &d) {
        auto *preview = qobject_cast<LabelPreview *>(&d);
        ASSERT_NE(preview, nullptr);
        pages = int(preview->pageCount());
    };
    // Without a template of the shop's own, the default one is used and that is said.
    h.msgs.clear();
    // Button5 lists both fixture barcodes, so the preview below has 2 pages.
    ASSERT_TRUE(click(w, QStringLiteral("Button5")));
    h.modal.on(QStringLiteral("LabelPreview"), countPages);
    ASSERT_TRUE(click(w, QStringLiteral("Button4")));
    EXPECT_EQ(pages, 2);
    // With no template file in the shop folder, the built-in label is used and an info says so.
    EXPECT_EQ(h.msgs.infos, QStringList{QStringLiteral("店铺文件夹中没有条码标签模板“条码标签.json”，使用程序自带的默认标签。")});

    // 打印单一条码: the chosen barcode's rows only.
    w->ADOQuery2().setCurrentRow(rowOf(w->ADOQuery2(), QStringLiteral("商品条码"), QStringLiteral("C0311")));
    h.modal.on(QStringLiteral("LabelPreview"), countPages);
    ASSERT_TRUE(click(w, QStringLiteral("N1")));
    EXPECT_EQ(pages, 1);
    // The missing template was said once; this run does not repeat it.
    EXPECT_EQ(h.msgs.infos.size(), 1);
    EXPECT_EQ(column(w->ADOQuery2(), QStringLiteral("商品条码")), QStringList{QStringLiteral("C0311")});

    // A broken template of the shop's own is reported, and nothing is printed.
    QFile f(s.shop.file(QStringLiteral("条码标签.json")));
    // This shop template has one barcode object with an unknown symbology. It is rejected before
    // any preview opens, and the error names the object's position in the objects array (the
    // first) and its symbology.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ \"width\": 40, \"height\": 30, \"objects\": [ { \"type\": \"barcode\", \"x\": 1, \"y\": 1, \"w\": 30, \"h\": 10, \"symbology\": \"ean99\" } ] }");
    f.close();
    h.msgs.clear();
    // Clearing opened lets the check below see that no preview opened in this run.
    h.modal.opened.clear();
    ASSERT_TRUE(click(w, QStringLiteral("Button4")));
    ASSERT_EQ(h.msgs.errors.size(), 1);
    EXPECT_TRUE(h.msgs.errors[0].contains(QStringLiteral("第1个对象的条码类型“ean99”不认识"))) << h.msgs.errors[0].toStdString();
    EXPECT_TRUE(h.modal.opened.isEmpty());
}

// The completion message counts combinations left without barcodes and lists barcodes that would
// repeat an existing one. Those repeats are not stored.
TEST(BarcodeWindow, GenerationReportsCollisionsAndVariantsWithoutCodes)
{
    Shop s;
    Harness h;
    Database &db = s.shop.db();
    // A new article without codes, and one whose codes repeat C03's barcode.
    const qint64 fresh = addArticle(db, QStringLiteral("新款风衣"), QStringLiteral("D04"), QStringLiteral("上衣"), QStringLiteral("基本色"), QString());
    // The twin shares number C03 with the jacket. With S and black both coded 1, it yields C0311,
    // already the jacket's black/S barcode. Its other three combinations have no code.
    const qint64 twin = addArticle(db, QStringLiteral("同号外套"), QStringLiteral("C03"), QStringLiteral("上衣"), QStringLiteral("基本色"), QString());
    setCodes(db, twin, {{QStringLiteral("S"), QStringLiteral("1")}}, {{QStringLiteral("黑"), QStringLiteral("1")}});
    auto *w = windowAs<TFtiaoma_guanli>(QStringLiteral("TFtiaoma_guanli"));
    // Only D04 is listed. Its 2 sizes × 2 colours give the 4 uncoded combinations reported, and 0
    // barcodes.
    child<QLineEdit>(w, QStringLiteral("Edit1"))->setText(QStringLiteral("新款"));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    ASSERT_EQ(h.msgs.infos.size(), 1);
    EXPECT_TRUE(h.msgs.infos[0].startsWith(QStringLiteral("全部生成完毕，共生成0个条码。\n4个尺码颜色组合没有生成条码")))
        << h.msgs.infos[0].toStdString();

    child<QLineEdit>(w, QStringLiteral("Edit1"))->setText(QStringLiteral("同号"));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    h.msgs.clear();
    ASSERT_TRUE(click(w, QStringLiteral("Button2")));
    ASSERT_EQ(h.msgs.infos.size(), 1);
    EXPECT_TRUE(h.msgs.infos[0].contains(QStringLiteral("1个尺码颜色组合的条码与已有条码重复，没有保存，例如：\nC0311（C03 黑/S，已用于 C03 黑/S）")))
        << h.msgs.infos[0].toStdString();
    // The repeated barcode appears once, so the existing row was kept and no second one was added.
    EXPECT_EQ(column(w->ADOQuery2(), QStringLiteral("商品条码")).count(QStringLiteral("C0311")), 1);
    (void)fresh;
}

// Saving the code editor is refused while two colours or two sizes share a code. A blank code is
// saved as empty text, not NULL.
TEST(BarcodeWindow, CodeEditorRefusesACodeGivenTwiceAndStoresBlankCodesAsEmptyText)
{
    Shop s;
    Harness h;
    auto *w = windowAs<TFtiaoma_guanli>(QStringLiteral("TFtiaoma_guanli"));
    ASSERT_TRUE(click(w, QStringLiteral("Button1")));
    w->ADOQuery1().setCurrentRow(rowOf(w->ADOQuery1(), QStringLiteral("id"), s.jacket));
    // Writes straight into the code row (row 1) of a grid column, without going through the edit
    // boxes.
    const auto setCode = [](QDialog &d, const QString &grid, int column, const QString &code) {
        child<QTableWidget>(&d, grid)->item(1, column)->setText(code);
    };
    // The same code for 黑 and 白: refused, the editor stays open; then told apart.
    h.modal.on(QStringLiteral("TFtiaoma_bianji"), [&](QDialog &d) {
        setCode(d, QStringLiteral("StringGrid3"), 0, QStringLiteral("7"));
        setCode(d, QStringLiteral("StringGrid3"), 1, QStringLiteral("7"));
        setCode(d, QStringLiteral("StringGrid1"), 0, QStringLiteral("1"));
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        // A refused save keeps the editor open, with an error naming the code and both colours.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("颜色条码“7”重复使用在黑、白上，同一商品的每个颜色必须有不同的条码。")});
        setCode(d, QStringLiteral("StringGrid3"), 1, QStringLiteral("8"));
        setCode(d, QStringLiteral("StringGrid1"), 1, QStringLiteral("1"));
        h.msgs.clear();
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        // The colours are now distinct, so sizes S and M both set to 1 are refused the same way.
        EXPECT_EQ(h.msgs.errors, QStringList{QStringLiteral("尺码条码“1”重复使用在S、M上，同一商品的每个尺码必须有不同的条码。")});
        // An empty M code is accepted, because only repeated codes are refused.
        setCode(d, QStringLiteral("StringGrid1"), 1, QString());
        ASSERT_TRUE(click(&d, QStringLiteral("Button1")));
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(click(w, QStringLiteral("Button3")));
    Database &db = s.shop.db();
    const QString jacket = QString::number(s.jacket);
    // The is-not-null filter still returns M with an empty code, so the blank was stored as empty
    // text.
    EXPECT_EQ(rows(db, QStringLiteral("select 尺码, 条码 from 尺码条码设置 where 条码 is not null and 商品编号=%1 order by id").arg(jacket)),
              (QStringList{QStringLiteral("S|1"), QStringLiteral("M|")}));
    EXPECT_EQ(rows(db, QStringLiteral("select 颜色, 条码 from 颜色条码设置 where 条码 is not null and 商品编号=%1 order by id").arg(jacket)),
              (QStringList{QStringLiteral("黑|7"), QStringLiteral("白|8")}));
}

// Above LabelSource::kAskAbove labels, the user is asked before the preview opens. The preview
// then reads its labels from the barcode list page by page.
TEST(BarcodeWindow, ManyLabelsAreCountedAndConfirmedBeforeThePreview)
{
    Shop s;
    Harness h;
    Database &db = s.shop.db();
    {
        // One transaction holds all kAskAbove inserts. It commits before the window opens, so the
        // window sees them.
        Transaction tx(db);
        // Adds barcodes X00000, X00001 and so on for the jacket's black/S, zero-padded to five
        // digits. With the two fixture barcodes, that makes kAskAbove + 2 in all.
        for (int i = 0; i < LabelSource::kAskAbove; ++i)
            addBarcode(db, s.jacket, QStringLiteral("C03"), QStringLiteral("黑"), QStringLiteral("S"), QStringLiteral("X%1").arg(i, 5, 10, QChar(u'0')));
        tx.commit();
    }
    auto *w = windowAs<TFtiaoma_guanli>(QStringLiteral("TFtiaoma_guanli"));
    ASSERT_TRUE(click(w, QStringLiteral("Button5")));
    const qint64 all = LabelSource::kAskAbove + 2;
    const QString question = QStringLiteral("条码列表中共有%1个条码，将打印%1张标签，确实要继续吗？").arg(all);

    // Declined: no preview.
    h.msgs.answers = {false};
    ASSERT_TRUE(click(w, QStringLiteral("Button4")));
    // The question states the total count twice. Declining still records it and opens no preview.
    EXPECT_EQ(h.msgs.questions, QStringList{question});
    EXPECT_TRUE(h.modal.opened.isEmpty());

    // Confirmed: the preview pages through every label, drawing the one shown.
    h.msgs.clear();
    h.msgs.answers = {true};
    h.modal.on(QStringLiteral("LabelPreview"), [&](QDialog &d) {
        auto &p = static_cast<LabelPreview &>(d);
        EXPECT_EQ(p.pageCount(), all);
        EXPECT_EQ(child<QLabel>(&d, QStringLiteral("PageCount"))->text(), QStringLiteral("共%1张").arg(all));
        const QImage first = p.pageImage();
        // LastPage moves to page all, so pages are counted from 1. NextPage is disabled there, and
        // click reports false.
        ASSERT_TRUE(click(&d, QStringLiteral("LastPage")));
        EXPECT_EQ(p.currentPage(), all);
        EXPECT_FALSE(click(&d, QStringLiteral("NextPage")));   // disabled on the last label
        // The last label draws differently from the first, so each page is drawn from its own row.
        EXPECT_NE(p.pageImage(), first);
        ASSERT_TRUE(click(&d, QStringLiteral("PreviousPage")));
        EXPECT_EQ(p.currentPage(), all - 1);
    });
    ASSERT_TRUE(click(w, QStringLiteral("Button4")));
    EXPECT_EQ(h.msgs.questions, QStringList{question});
    EXPECT_EQ(h.modal.opened, QStringList{QStringLiteral("LabelPreview")});

    // The labels come in the barcode list's order, read as they are asked for.
    LabelSource source = w->labelSource();
    // The label source counts the same rows as the list. At sampled indexes (first, second, 150
    // and last) it must give the same barcode as the list row at that index.
    ASSERT_EQ(source.count(), all);
    w->ADOQuery2().fetchAll();
    for (qint64 i : {qint64(0), qint64(1), qint64(150), all - 1})
        EXPECT_EQ(source.row(i).value(QStringLiteral("商品条码")), w->ADOQuery2().value(int(i), QStringLiteral("商品条码")).toString()) << i;
}
