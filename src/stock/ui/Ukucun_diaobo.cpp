/*
 * Implements the stock transfer window on top of StockOutWindow. The constructor adds the source,
 * target, employee and remark fields, two read-only side grids beside the line list, and a query
 * page of past transfers with two delivery-note buttons. FormShow refills the three combo boxes
 * from the main database and clears the lines. Lines come from the stock-out picker of the source
 * warehouse or from scanning, and lineChanged keeps the side grids in step with the current line.
 * Posting is split over three overrides: checkBeforePosting validates the header and asks about
 * shortages, postDocument writes the transfer and returns its number, and posted offers the
 * delivery note and closes.
 */
#include "stock/ui/Ukucun_diaobo.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "documents/ui/DocumentQueryPage.h"
#include "masterdata/Lookups.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "sales/Receipt.h"
#include "stock/StockOutEntry.h"
#include "stock/Transfer.h"
#include "stock/ui/Uruku_support.h"
#include "ui/Controls.h"
#include "ui/FileChooser.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Shorthands for DM's two connections, which most of the stock and transfer calls below take side
// by side.
Database &mainDb() { return DM->ADOConnection1; }
Database &tempDb() { return DM->ADOtemp; }

// Entry-page settings handed to StockOutWindow: four line columns with a quantity footer, scanning
// on, the captions, and the success and failure message texts.
DocumentWindow::Description description()
{
    DocumentWindow::Lines lines;
    lines.columns = QStringList{QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("货号"), QStringLiteral("数量")};
    lines.quantityFooter = true;
    lines.title = QStringLiteral("调拨商品");
    lines.scan = true;
    DocumentWindow::Description d;
    d.className = QStringLiteral("TFkucun_diaobo");
    d.title = QStringLiteral("库存调拨");
    d.entryCaption = QStringLiteral("库存调拨");
    d.queryCaption = QStringLiteral("调拨单查询");
    d.lines = lines;
    d.done = QStringLiteral("调拨完毕，单据编号：%1");
    d.failed = QStringLiteral("调拨失败，错误提示：");
    d.width = 1180;
    d.height = 700;
    return d;
}

// Query-page settings: transfers from 调拨总表 for a date period through transfer::transfersIn, and
// the lines of the selected document number through transfer::linesOf.
DocumentQueryPage::Description queries()
{
    DocumentQueryPage::Description d;
    d.documentsTable = QStringLiteral("调拨总表");
    d.linesTable = QStringLiteral("调拨明细表");
    d.documentColumns = QStringList{QStringLiteral("单据编号"), QStringLiteral("填表日期"), QStringLiteral("调出库房"),
                                    QStringLiteral("调入库房"), QStringLiteral("经手员工"), QStringLiteral("备注")};
    d.lineColumns = QStringList{QStringLiteral("商品名称"), QStringLiteral("货号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                                QStringLiteral("商品条码"), QStringLiteral("数量")};
    d.documentsTitle = QStringLiteral("调拨单列表");
    d.documentLinesTitle = QStringLiteral("调拨单明细");
    d.countText = QStringLiteral("共%1张调拨单");
    d.documents = [](const DocumentQueryPage::Period &p) { return transfer::transfersIn(p.from, p.to); };
    d.documentLines = [](const QString &number) {
        ListStatement st = transfer::linesOf(number);
        // Only 数量 is totalled in the lines of a past transfer.
        st.sumColumns = QStringList{QStringLiteral("数量")};
        return st;
    };
    return d;
}

// Creates a named, read-only size/colour grid with the same corner text as the stock-out grid
// dialog uses.
SizeColourGridView *sideGrid(QWidget *parent, const QString &name)
{
    auto *g = controls::named<SizeColourGridView>(parent, name);
    g->setReadOnly(true);
    g->setCornerText(QStringLiteral("颜色/尺码"));
    return g;
}

// Wraps one widget in a titled group box; the layout belongs to the box, so no pointer to it is
// kept.
QGroupBox *boxed(QWidget *parent, const QString &title, QWidget *content)
{
    auto *b = new QGroupBox(title, parent);
    (new QVBoxLayout(b))->addWidget(content);
    return b;
}

} // namespace

TFkucun_diaobo::TFkucun_diaobo(QWidget *parent) : StockOutWindow(description(), parent)
{
    ComboBox1 = comboField(headerLeft, QStringLiteral("ComboBox1"), QStringLiteral("调出库房"), false);   // the operator's
    ComboBox2 = comboField(headerLeft, QStringLiteral("ComboBox2"), QStringLiteral("调入库房"), false);   // every warehouse
    ComboBox3 = comboField(headerRight, QStringLiteral("ComboBox3"), QStringLiteral("经手员工"), true);
    Edit4 = textField(headerRight, QStringLiteral("Edit4"), QStringLiteral("备注"));

    // Beside the lines: the entered sizes of the current line, the source's stock of its article.
    auto *grids = new QWidget(lineSplit);
    auto *gv = new QVBoxLayout(grids);
    gv->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = sideGrid(grids, QStringLiteral("StringGrid1"));
    StringGrid2 = sideGrid(grids, QStringLiteral("StringGrid2"));
    gv->addWidget(boxed(grids, QStringLiteral("调拨数量"), StringGrid1), 1);
    gv->addWidget(boxed(grids, QStringLiteral("调出库房库存"), StringGrid2), 1);
    lineSplit->addWidget(grids);
    // Extra width is shared 3:2 between the first splitter pane and the side grids.
    lineSplit->setStretchFactor(0, 3);
    lineSplit->setStretchFactor(1, 2);

    // The page is a child of PageControl1 and is handed to the base class with setQueryPage.
    // Button6 and Button7 act on the document currently selected on that page.
    auto *page = new DocumentQueryPage(mainDb(), queries(), PageControl1);
    connect(page->addDocumentButton(QStringLiteral("Button6"), QStringLiteral("打印送货单")), &QPushButton::clicked, this,
            &TFkucun_diaobo::Button6Click);
    connect(page->addDocumentButton(QStringLiteral("Button7"), QStringLiteral("送货单存为PDF")), &QPushButton::clicked, this,
            &TFkucun_diaobo::Button7Click);
    setQueryPage(page);
    enterWalks({ComboBox1, ComboBox2, ComboBox3, Edit4});
    // The source's stock of the line shown follows the chosen source.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { lineChanged(); });
}

RecordList &TFkucun_diaobo::transferList() { return queryPage()->documentsList(); }
RecordList &TFkucun_diaobo::transferLineList() { return queryPage()->documentLinesList(); }

void TFkucun_diaobo::FormShow()
{
    StockOutWindow::FormShow();
    const Session &s = session();
    Edit1->clear();
    Edit4->clear();
    guarded([&] {
        Database &db = mainDb();
        // Signals are blocked while ComboBox1 is cleared and refilled, so the connection made in
        // the constructor does not call lineChanged for each intermediate text.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(WarehousesForOperator(db, s.CurrentUser, s.CurrentBranch));
        // The first warehouse the operator may use is preselected. With none, the index is -1 and
        // the source text is empty.
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
        // The target is chosen on purpose: none is preselected.
        ComboBox2->clear();
        ComboBox2->addItems(transfer::targetWarehouses(db));
        ComboBox2->setCurrentIndex(-1);
        ComboBox3->clear();
        ComboBox3->addItems(GuideNames(db));
        ComboBox3->setCurrentIndex(-1);
    });
    // The lines are cleared after the combo boxes are filled, whether or not filling them
    // succeeded.
    clearLines();
    Edit1->setFocus();
}

void TFkucun_diaobo::lineChanged()
{
    RecordList &lines = lineList();
    // With no current line, either because the list is empty or no row is selected, both side
    // grids are emptied rather than left showing an earlier article.
    if (lines.currentRow() < 0 || lines.isEmpty()) {
        StringGrid1->setGrid(SizeColourGrid());
        StringGrid2->setGrid(SizeColourGrid());
        return;
    }
    const qint64 article = sqlvalue::wholeNumber(lines.current(QStringLiteral("商品编码")));
    // 临时码 is the key that ties the current line to its rows in 出库尺码临时表.
    const QString key = lines.current(QStringLiteral("临时码")).toString();
    guarded([&] {
        // The breakdown sums 数量 per size and colour for this article and line key, so repeated
        // rows show as one cell. For example, two rows of size M in red with 2 and 3 show as 5.
        stockinui::showBreakdown(StringGrid1, mainDb(), tempDb(), article,
                                 QStringLiteral("select 尺码,颜色,sum(数量) as 数量 from 出库尺码临时表 "
                                                "where 商品编码=:商品编码 and 临时码=:临时码 group by 尺码,颜色"),
                                 {{QStringLiteral("商品编码"), QString::number(article)}, {QStringLiteral("临时码"), key}});
        // The stock comes from whatever source warehouse is chosen now, which is why a change of
        // ComboBox1 reruns this method.
        StringGrid2->setGrid(stockout::stockGrid(mainDb(), article, ComboBox1->currentText()));
    });
}

void TFkucun_diaobo::Button1Click()
{
    // Only the stock of the chosen source warehouse is offered for picking, because ComboBox1's
    // text is what is passed.
    pickLines(ComboBox1->currentText(), QStringLiteral("库存调拨"), QStringLiteral("请选择调出库房"));
}

void TFkucun_diaobo::Button9Click()
{
    const QString code = Edit1->text();
    transfer::Scan result = transfer::Scan::NotFound;
    // When guarded reports a failure, the method returns before clearing Edit1, so the scanned
    // code stays for another try.
    if (!guarded([&] { result = transfer::scan(mainDb(), tempDb(), code); })) return;
    Edit1->clear();
    Edit1->setFocus();
    if (result == transfer::Scan::NotFound) {
        messages().information(QStringLiteral("该条码不存在"));
        return;
    }
    // Any result other than NotFound reloads the lines so the scanned piece appears in the list.
    loadLines();
}

namespace {

transfer::Header header(const QDateEdit *date, const QComboBox *source, const QComboBox *target, const QComboBox *employee,
                        const QLineEdit *remark)
{
    // Fields are listed in transfer::Header's member order: date, source, target, employee,
    // remark.
    return {date->date(), source->currentText(), target->currentText(), employee->currentText(), remark->text()};
}

} // namespace

bool TFkucun_diaobo::checkBeforePosting()
{
    // More than the source holds is allowed, but asked first, before anything is written.
    const transfer::Header h = header(dp1, ComboBox1, ComboBox2, ComboBox3, Edit4);
    // Nothing here is caught; an exception from checkHeader or shortages propagates out of
    // checkBeforePosting.
    transfer::checkHeader(mainDb(), h);
    const std::vector<transfer::Shortage> short_ = transfer::shortages(mainDb(), tempDb(), h.source);
    // Returns true when nothing is short, or when the user accepts the listed shortages; false
    // means the user declined.
    return short_.empty() || messages().question(transfer::shortageQuestion(short_));
}

QString TFkucun_diaobo::postDocument()
{
    // Posts the header and entered lines with the session's posting context and keeps only the new
    // document number.
    return transfer::post(mainDb(), tempDb(), header(dp1, ComboBox1, ComboBox2, ComboBox3, Edit4), PostingContext::fromSession())
        .number;
}

void TFkucun_diaobo::posted(const QString &number)
{
    // If the branch check throws, between stays false, so no delivery note is offered but the
    // window still closes.
    bool between = false;
    guarded([&] { between = transfer::betweenBranches(mainDb(), ComboBox1->currentText(), ComboBox2->currentText()); });
    if (between && messages().question(QStringLiteral("调出库房和调入库房属于不同的分店，要打印送货单吗？")))
        printDeliveryNote(number);
    accept();
}

void TFkucun_diaobo::Button6Click()
{
    // Both delivery-note buttons need a document selected on the query page; an empty number means
    // none is selected.
    const QString number = queryPage()->currentDocumentNumber();
    if (number.isEmpty()) {
        messages().information(QStringLiteral("请先查询并选择要打印送货单的调拨单"));
        return;
    }
    printDeliveryNote(number);
}

void TFkucun_diaobo::Button7Click()
{
    const QString number = queryPage()->currentDocumentNumber();
    if (number.isEmpty()) {
        messages().information(QStringLiteral("请先查询并选择要打印送货单的调拨单"));
        return;
    }
    transfer::DeliveryNote note;
    // The file chooser appears only after the note has been read successfully.
    if (!guarded([&] { note = transfer::deliveryNote(mainDb(), number); })) return;
    const QString path = chooseFileToWrite(QStringLiteral("送货单存为PDF"), QStringLiteral("送货单%1.pdf").arg(number),
                                           QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral(".pdf"));
    // An empty path means the user cancelled the chooser.
    if (path.isEmpty()) return;
    QString error;
    // On failure, error holds the text that is shown to the user.
    if (!transfer::writeDeliveryNotePdf(note, receiptTitle(session()), path, &error)) {
        messages().error(error);
        return;
    }
    messages().information(QStringLiteral("送货单已保存到%1").arg(path));
}

void TFkucun_diaobo::printDeliveryNote(const QString &number)
{
    transfer::DeliveryNote note;
    // An InputError is shown as information and a DbError as an error; neither opens the preview.
    try {
        note = transfer::deliveryNote(mainDb(), number);
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    const QString html = transfer::deliveryNoteHtml(note, receiptTitle(session()));
    // The printer and the preview live on this stack frame, so the lambda's reference to html is
    // valid for as long as the preview exists.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("送货单") + number);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("DeliveryNotePreview"));
    preview.setWindowTitle(QStringLiteral("送货单预览（%1）").arg(number));
    // Each paint request, whether for preview pages or actual printing, lays the HTML out anew on
    // the printer it is given.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html](QPrinter *p) {
        QTextDocument doc;
        doc.setHtml(html);
        doc.print(p);
    });
    preview.resize(900, 640);
    showModal(preview);
}
