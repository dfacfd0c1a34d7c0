#include "DesignerSupport.h"
#include "app/Session.h"
#include "sales/ui/Windows.h"
#include "checkout/CheckoutFixture.h"
#include "sales/ReceiptTemplate.h"
#include "sales/ui/Uxiaopiao_sheji.h"
#include "support/Harness.h"
#include "support/TestShop.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace designertest;

namespace {

TFxiaopiao_sheji *designer() { return windowAs<TFxiaopiao_sheji>(S("TFxiaopiao_sheji")); }

// Opens the designer on a style; the handler drives it.
void openDesigner(Harness &h, const char *style, const std::function<void(TFxiaopiao_sheji &)> &drive)
{
    ASSERT_NE(designer(), nullptr);
    designer()->setProperty("style", S(style));
    h.modal.on(S("TFxiaopiao_sheji"), [&](QDialog &d) { drive(static_cast<TFxiaopiao_sheji &>(d)); });
    openWindow(S("TFxiaopiao_sheji"));
}

// Selects a row of a section (0 header, 1 line, 2 footer); row -1 selects the section.
void selectRow(TFxiaopiao_sheji &w, int section, int row)
{
    auto *tree = child<QTreeWidget>(&w, S("RowTree"));
    QTreeWidgetItem *top = tree->topLevelItem(section);
    tree->setCurrentItem(row < 0 ? top : top->child(row));
}

void chooseField(TFxiaopiao_sheji &w, const char *name)
{
    auto *fields = child<QComboBox>(&w, S("FieldCombo"));
    const int i = fields->findData(S(name));
    ASSERT_GE(i, 0) << name;
    fields->setCurrentIndex(i);
    ASSERT_TRUE(click(&w, S("InsertField")));
}

ReceiptTemplate shipped(int n)
{
    QString error;
    const auto t = ReceiptTemplate::load(QStringLiteral(QV_BIN_DIR "/自定义报表%1.json").arg(n), &error);
    EXPECT_TRUE(t) << error.toStdString();
    return t ? *t : ReceiptTemplate();
}

class Designer : public ::testing::Test {
protected:
    Designer()
    {
        paths().programDir = QStringLiteral(QV_BIN_DIR);
        paths().shopDir = shop.path();
        registerDesignerWindows();
        resetWindows();
    }
    ~Designer() override { resetWindows(); }
    QString file(const QString &name) const { return shop.filePath(name); }
    QTemporaryDir shop;
};

} // namespace

TEST_F(Designer, EditsShowInThePreviewAtOnceAndSavingWritesTheStylesFile)
{
    Harness h;
    openDesigner(h, "样式二", [&](TFxiaopiao_sheji &w) {
        EXPECT_EQ(w.style(), S("样式二"));
        EXPECT_TRUE(child<QLabel>(&w, S("StyleLabel"))->text().contains(S("自定义报表2.json")));
        EXPECT_TRUE(child<QLabel>(&w, S("NoticeLabel"))->text().contains(S("默认样式")));
        EXPECT_TRUE(w.editedTemplate() == shipped(2));
        EXPECT_FALSE(w.modified());
        // The sample sale fills the fields: its number, and a line for each article.
        EXPECT_TRUE(w.previewText().contains(S("单号：") + TFxiaopiao_sheji::sampleReceipt().receiptNumber()));
        EXPECT_EQ(w.previewText().filter(S("修身牛仔裤")).size(), 1);

        // A new text row at the end of the footer, with the operator inserted.
        const QImage before = w.previewImage();
        selectRow(w, 2, -1);
        ASSERT_TRUE(click(&w, S("AddRow")));
        child<QLineEdit>(&w, S("TextEdit"))->setText(S("七天无理由退换 "));
        EXPECT_TRUE(w.previewText().contains(S("七天无理由退换 "))) << w.previewText().join(u'\n').toStdString();
        chooseField(w, "操作员");
        EXPECT_EQ(child<QLineEdit>(&w, S("TextEdit"))->text(), S("七天无理由退换 [操作员]"));
        EXPECT_TRUE(w.previewText().contains(S("七天无理由退换 ") + TFxiaopiao_sheji::sampleReceipt().operatorName));
        EXPECT_NE(w.previewImage(), before);
        EXPECT_TRUE(w.modified());

        // A cart column is refused outside the line rows; inside them it fills per line.
        chooseField(w, "货号");
        EXPECT_EQ(h.msgs.infos.size(), 1);
        EXPECT_EQ(child<QLineEdit>(&w, S("TextEdit"))->text(), S("七天无理由退换 [操作员]"));

        // A row of cells in the line section: two cells, the second right-aligned.
        selectRow(w, 1, 0);
        ASSERT_TRUE(click(&w, S("AddRow")));
        child<QComboBox>(&w, S("KindCombo"))->setCurrentIndex(1);
        auto *cells = child<QTableWidget>(&w, S("CellTable"));
        ASSERT_EQ(cells->rowCount(), 2);
        cells->item(0, 0)->setText(S("款号"));
        cells->setCurrentCell(0, 0);
        chooseField(w, "货号");
        cells->item(1, 0)->setText(S("[数量]件"));
        cells->item(0, 1)->setText(S("60"));
        cells->item(1, 1)->setText(S("40"));
        child<QComboBox>(cells, S("CellAlign2"))->setCurrentIndex(2);
        const ReceiptRow &row = w.editedTemplate().line.at(1);
        ASSERT_EQ(row.kind, ReceiptRow::Kind::Cells);
        EXPECT_EQ(row.cells.at(0).text, S("款号[货号]"));
        EXPECT_EQ(row.cells.at(0).widthPercent, 60);
        EXPECT_EQ(row.cells.at(1).align, Qt::AlignRight);
        EXPECT_TRUE(w.previewText().contains(S("款号NZK88|2件"))) << w.previewText().join(u'\n').toStdString();
        // A width that is not a number is refused and the old one stays.
        cells->item(1, 1)->setText(S("四十"));
        EXPECT_EQ(cells->item(1, 1)->text(), S("40"));
        EXPECT_EQ(h.msgs.infos.size(), 2);

        // The paper: 58 to 80 mm makes the preview that much wider (in millimetres: it is scaled to fit).
        auto mmWide = [&] { return w.previewImage().width() * 1000.0 / w.previewImage().dotsPerMeterX(); };
        EXPECT_NEAR(mmWide(), 58, 0.5);
        child<QDoubleSpinBox>(&w, S("WidthEdit"))->setValue(80);
        child<QDoubleSpinBox>(&w, S("SizeEdit"))->setValue(9.5);
        EXPECT_NEAR(mmWide(), 80, 0.5);
        EXPECT_EQ(w.editedTemplate().width, 80);
        EXPECT_EQ(w.editedTemplate().size, 9.5);

        EXPECT_TRUE(w.SaveClick());
        EXPECT_FALSE(w.modified());
        EXPECT_EQ(h.msgs.questions, QStringList());   // nothing was replaced, so nothing was asked
        QString error;
        const auto saved = ReceiptTemplate::load(file(S("自定义报表2.json")), &error);
        ASSERT_TRUE(saved) << error.toStdString();
        EXPECT_TRUE(*saved == w.editedTemplate());
    });
    // Only the style's file was written: no file left beside it.
    EXPECT_EQ(QDir(shop.path()).entryList(QDir::Files), QStringList{S("自定义报表2.json")});
    EXPECT_EQ(h.msgs.errors, QStringList());
}

TEST_F(Designer, RowsAreAddedRemovedAndMovedAcrossSections)
{
    Harness h;
    openDesigner(h, "样式五", [&](TFxiaopiao_sheji &w) {
        const ReceiptTemplate start = w.editedTemplate();
        ASSERT_EQ(start.line.size(), 1u);
        const size_t header = start.header.size(), footer = start.footer.size();

        // The only line row moved up lands at the end of the header, and back.
        selectRow(w, 1, 0);
        ASSERT_TRUE(click(&w, S("MoveUp")));
        EXPECT_EQ(w.editedTemplate().header.size(), header + 1);
        EXPECT_TRUE(w.editedTemplate().line.empty());
        EXPECT_TRUE(w.editedTemplate().header.back() == start.line.front());
        ASSERT_TRUE(click(&w, S("MoveDown")));
        EXPECT_TRUE(w.editedTemplate() == start);

        // Swapping within a section.
        selectRow(w, 2, 0);
        ASSERT_TRUE(click(&w, S("MoveDown")));
        EXPECT_TRUE(w.editedTemplate().footer.at(0) == start.footer.at(1));
        EXPECT_TRUE(w.editedTemplate().footer.at(1) == start.footer.at(0));
        // The first row of the header has nowhere to go up to.
        selectRow(w, 0, 0);
        const ReceiptTemplate before = w.editedTemplate();
        ASSERT_TRUE(click(&w, S("MoveUp")));
        EXPECT_TRUE(w.editedTemplate() == before);

        // A barcode row: the kind starts on the sale number; its height is kept.
        selectRow(w, 0, 0);
        ASSERT_TRUE(click(&w, S("AddRow")));
        child<QComboBox>(&w, S("KindCombo"))->setCurrentIndex(3);
        child<QDoubleSpinBox>(&w, S("BarcodeHeight"))->setValue(14);
        const ReceiptRow &barcode = w.editedTemplate().header.at(1);
        EXPECT_EQ(barcode.kind, ReceiptRow::Kind::Barcode);
        EXPECT_EQ(barcode.cells.at(0).text, S("[小票编号]"));
        EXPECT_EQ(barcode.height, 14);
        EXPECT_TRUE(w.previewText().contains(TFxiaopiao_sheji::sampleReceipt().receiptNumber()));

        // Removing: the selected row; with a section selected, nothing and a word why.
        selectRow(w, 2, 0);
        ASSERT_TRUE(click(&w, S("RemoveRow")));
        EXPECT_EQ(w.editedTemplate().footer.size(), footer - 1);
        selectRow(w, 2, -1);
        ASSERT_TRUE(click(&w, S("RemoveRow")));
        EXPECT_EQ(w.editedTemplate().footer.size(), footer - 1);
        EXPECT_EQ(h.msgs.infos, QStringList{S("请先选中要删除的行")});

        // Emptied of every row the template cannot be saved: said, nothing written.
        for (int s = 0; s < 3; ++s)
            while (!(s == 0 ? w.editedTemplate().header : s == 1 ? w.editedTemplate().line : w.editedTemplate().footer).empty()) {
                selectRow(w, s, 0);
                ASSERT_TRUE(click(&w, S("RemoveRow")));
            }
        EXPECT_TRUE(child<QLabel>(&w, S("PreviewError"))->text().contains(S("没有任何打印行")));
        EXPECT_FALSE(w.SaveClick());
        EXPECT_TRUE(h.msgs.infos.last().contains(S("没有任何打印行"))) << h.msgs.infos.last().toStdString();
        h.msgs.answers = {true};   // leave without saving
    });
    EXPECT_FALSE(QFile::exists(file(S("自定义报表5.json"))));
}

TEST_F(Designer, EnterNeverClosesAndEscapeAsksOnlyWhenSomethingIsUnsaved)
{
    Harness h;
    openDesigner(h, "样式一", [&](TFxiaopiao_sheji &w) {
        // Unchanged: Escape closes without a question.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(h.msgs.questions, QStringList());

    openDesigner(h, "样式一", [&](TFxiaopiao_sheji &w) {
        selectRow(w, 0, 1);
        auto *text = child<QLineEdit>(&w, S("TextEdit"));
        text->setText(S("会员日全场九折"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(&w, Qt::Key_Enter);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(h.msgs.questions, QStringList());
        // Escape asks; Cancel keeps the window and the edit.
        h.msgs.answers = {false};
        QTest::keyClick(text, Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(h.msgs.questions, QStringList{S("小票样式已修改，还没有保存。确实要放弃修改吗？")});
        EXPECT_EQ(w.editedTemplate().header.at(1).cells.at(0).text, S("会员日全场九折"));
        // OK leaves without saving.
        h.msgs.answers = {true};
        QTest::keyClick(text, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_FALSE(QFile::exists(file(S("自定义报表1.json"))));

    // Opened again, the window shows the file as it is, not the edit thrown away.
    openDesigner(h, "样式一", [&](TFxiaopiao_sheji &w) {
        EXPECT_TRUE(w.editedTemplate() == shipped(1));
        EXPECT_FALSE(w.modified());
    });
}

TEST_F(Designer, OldFormatFilesAreRecognisedAndNeverOverwrittenSilently)
{
    const QByteArray frf("\x17\x00\x00\x00" "FastReport-like binary report\x01\x02", 36);
    const QByteArray xml("<?xml version=\"1.0\" encoding=\"utf-8\"?><Report><Page/></Report>");
    writeFile(file(S("自定义报表3.frf")), frf);
    writeFile(file(S("自定义报表4.json")), xml);
    writeFile(file(S("自定义报表6.json")), R"({"width":80,"line":[{"cells":[{"text":"x","w":60},{"text":"y","w":60}]}]})");
    Harness h;

    // An old report beside: said, the default opens, saving adds our file and leaves it alone.
    openDesigner(h, "样式三", [&](TFxiaopiao_sheji &w) {
        ASSERT_EQ(h.msgs.infos.size(), 1);
        EXPECT_TRUE(h.msgs.infos[0].contains(S("自定义报表3.frf"))) << h.msgs.infos[0].toStdString();
        EXPECT_TRUE(h.msgs.infos[0].contains(S("旧格式")));
        EXPECT_TRUE(h.msgs.infos[0].contains(S("重新设计")));
        EXPECT_TRUE(w.editedTemplate() == shipped(3));
        EXPECT_TRUE(w.SaveClick());
        EXPECT_EQ(h.msgs.questions, QStringList());
    });
    EXPECT_EQ(readFile(file(S("自定义报表3.frf"))), frf);
    EXPECT_TRUE(ReceiptTemplate::isOurFormat(readFile(file(S("自定义报表3.json")))));

    // An old report under our own name: saving asks; No writes nothing.
    h.msgs.clear();
    openDesigner(h, "样式四", [&](TFxiaopiao_sheji &w) {
        ASSERT_EQ(h.msgs.infos.size(), 1);
        EXPECT_TRUE(h.msgs.infos[0].contains(S("自定义报表4.json")));
        EXPECT_TRUE(h.msgs.infos[0].contains(S("旧格式")));
        EXPECT_TRUE(w.editedTemplate() == shipped(4));
        h.msgs.answers = {false};
        EXPECT_FALSE(w.SaveClick());
        EXPECT_EQ(h.msgs.questions.size(), 1);
        EXPECT_EQ(readFile(file(S("自定义报表4.json"))), xml);
        EXPECT_FALSE(QFile::exists(file(S("自定义报表4.json.bak"))));
        // Yes: the old file is kept beside as .bak, ours takes its name.
        h.msgs.answers = {true};
        EXPECT_TRUE(w.SaveClick());
        EXPECT_EQ(readFile(file(S("自定义报表4.json.bak"))), xml);
        EXPECT_TRUE(ReceiptTemplate::isOurFormat(readFile(file(S("自定义报表4.json")))));
        // Now it is ours: saving again asks nothing and keeps no further copy.
        EXPECT_TRUE(w.SaveClick());
        EXPECT_EQ(h.msgs.questions.size(), 2);
    });
    EXPECT_FALSE(QFile::exists(file(S("自定义报表4.json.1.bak"))));

    // Our format with an error: said with the reason; the file is kept as well.
    h.msgs.clear();
    writeFile(file(S("自定义报表6.json.bak")), "an older backup");
    openDesigner(h, "样式六", [&](TFxiaopiao_sheji &w) {
        ASSERT_EQ(h.msgs.infos.size(), 1);
        EXPECT_TRUE(h.msgs.infos[0].contains(S("超过100"))) << h.msgs.infos[0].toStdString();
        h.msgs.answers = {true};
        EXPECT_TRUE(w.SaveClick());
    });
    EXPECT_EQ(readFile(file(S("自定义报表6.json.bak"))), QByteArray("an older backup"));
    EXPECT_TRUE(readFile(file(S("自定义报表6.json.1.bak"))).contains("\"w\":60"));

    // The checkout meets an old report under our name: it says so and prints nothing.
    writeFile(file(S("自定义报表5.json")), frf);
    ReceiptPrintOptions o;
    o.style = S("样式五");
    o.copies = S("1");
    o.pdfPath = file(S("r.pdf"));
    QString error;
    EXPECT_FALSE(printReceipt(sampleSale(), o, &error));
    EXPECT_TRUE(error.contains(S("旧格式"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(o.pdfPath));
}

TEST_F(Designer, ASaveThatCannotBeWrittenSaysSoAndLeavesTheOldFile)
{
    const QString path = file(S("自定义报表1.json"));
    const ReceiptTemplate t = shipped(1);
    QString error;
    ASSERT_TRUE(saveReceiptTemplate(t, path, &error)) << error.toStdString();
    const QByteArray before = readFile(path);
    // A folder in the way of the file beside it: the rename never happens.
    ASSERT_TRUE(QDir(shop.path()).mkdir(S("blocked")));
    EXPECT_FALSE(saveReceiptTemplate(t, file(S("blocked")), &error));
    EXPECT_TRUE(error.contains(S("无法写入"))) << error.toStdString();
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(shop.path()).entryList(QDir::Files), QStringList{S("自定义报表1.json")});
}

TEST_F(Designer, FitsTheSmallestScreen)
{
    Harness h;
    openDesigner(h, "样式一", [&](TFxiaopiao_sheji &w) {
        EXPECT_LE(w.minimumSizeHint().width(), 1366);
        EXPECT_LE(w.minimumSizeHint().height(), 740);
        EXPECT_LE(w.width(), 1366);
        EXPECT_LE(w.height(), 740);
        const QString grab = qEnvironmentVariable("QUENVAR_DESIGNER_GRAB");
        if (!grab.isEmpty()) {
            selectRow(w, 1, 0);   // a row of cells
            w.resize(1366, 740);
            QTest::qWait(50);
            w.grab().save(grab);
            w.previewImage().save(grab + QStringLiteral(".receipt.png"));
        }
    });
}

// ---- what the designer saves is what the checkout prints ---------------------------

class DesignerAtTheCheckout : public ::testing::TestWithParam<Engine> {
protected:
    DesignerAtTheCheckout()
    {
        registerCheckoutWindows();
        registerDesignerWindows();
        resetWindows();
    }
    ~DesignerAtTheCheckout() override { resetWindows(); }
};

TEST_P(DesignerAtTheCheckout, ASavedChangeIsOnTheNextReceipt)
{
    QV_REQUIRE_ENGINE(GetParam());
    TestShop shop(GetParam());
    checkoutfixture::Shop g(shop.db());
    session().CurrentUser = S("admin");
    session().CurrentBranch = S("总部");
    session().ReceiptStyle = S("样式四");
    session().ReceiptCopies = S("1");
    Harness h;
    openDesigner(h, "样式四", [&](TFxiaopiao_sheji &w) {
        selectRow(w, 0, 1);   // "销售小票"
        child<QLineEdit>(&w, S("TextEdit"))->setText(S("东门店 收银员"));
        chooseField(w, "操作员");
        selectRow(w, 1, 0);   // the article's name
        child<QLineEdit>(&w, S("TextEdit"))->setText(S("品名[商品名称]/[货号]"));
        ASSERT_TRUE(w.SaveClick());
    });
    const QString pdf = shop.file(S("receipt.pdf"));
    const QString number = sellAndPrintToPdf(h, checkoutfixture::Shop::barcode(g.shirt, S("M"), S("黑")), pdf);
    EXPECT_EQ(h.msgs.errors, QStringList());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(S("东门店 收银员admin"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("品名衬衫/A01"))) << text.toStdString();
    EXPECT_FALSE(text.contains(S("销售小票"))) << text.toStdString();
    EXPECT_EQ(scanPdf(pdf, shop.dir()), QStringList{number});
}

INSTANTIATE_TEST_SUITE_P(Engines, DesignerAtTheCheckout, ::testing::ValuesIn(testEngines()), EngineParamName());

TEST_F(Designer, WithoutTheProgramsDefaultTheShopCanStillDesignAndTheOldFileIsStillKept)
{
    QTemporaryDir program;
    paths().programDir = program.path();
    const QByteArray old("\x01\x02 old report", 12);
    writeFile(file(S("自定义报表1.json")), old);
    Harness h;
    openDesigner(h, "样式一", [&](TFxiaopiao_sheji &w) {
        ASSERT_EQ(h.msgs.errors.size(), 1);
        EXPECT_TRUE(h.msgs.errors[0].contains(S("找不到默认的小票模板"))) << h.msgs.errors[0].toStdString();
        ASSERT_EQ(h.msgs.infos.size(), 1);
        EXPECT_TRUE(h.msgs.infos[0].contains(S("旧格式")));
        EXPECT_FALSE(w.editedTemplate().line.empty());
        EXPECT_TRUE(w.SaveClick());
        EXPECT_EQ(h.msgs.questions.size(), 1);
    });
    EXPECT_EQ(readFile(file(S("自定义报表1.json.bak"))), old);
    QString error;
    EXPECT_TRUE(ReceiptTemplate::load(file(S("自定义报表1.json")), &error)) << error.toStdString();
}
