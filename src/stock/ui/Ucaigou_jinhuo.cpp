/*
 * Implements the purchase receipt window: the header fields, two entry pages and a query page of
 * past receipts. The regular page works on the article lines in 入库临时表, the scan page on the size
 * lines in 入库尺码临时表. Every change to either list goes through StockInEntry on the main and
 * temporary connections. Each stored row updates 应付货款/实付货款 at once and reloads its list on a later
 * event-loop turn. Leaving the scan page rebuilds the article lines from the size lines. Posting
 * hands the header to PurchaseReceipt together with a flag saying which page was active. The
 * reloading_ flag keeps reloads from feeding back into the row handlers.
 */
#include "stock/ui/Ucaigou_jinhuo.h"

#include "app/Udm.h"
#include "stock/PurchaseReceipt.h"
#include "stock/PurchaseQuery.h"
#include "stock/ReceiptEdit.h"
#include "stock/StockInEntry.h"
#include "stock/ui/PurchaseQueryPage.h"
#include "stock/ui/Uxiugai_rukudan.h"
#include "stock/ui/Uruku.h"
#include "stock/ui/Uruku_support.h"
#include "ui/Controls.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Database &mainDb() { return DM->ADOConnection1; }
Database &tempDb() { return DM->ADOtemp; }
// Every call builds a new StockInEntry over the two connections.
StockInEntry entry() { return StockInEntry(mainDb(), tempDb()); }

DocumentWindow::Description description()
{
    DocumentWindow::Description d;
    d.className = QStringLiteral("TFcaigou_jinhuo");
    d.title = QStringLiteral("采购进货");
    d.entryCaption = QStringLiteral("采购入库");
    d.queryCaption = QStringLiteral("采购单查询");
    d.done = QStringLiteral("入库完毕");
    d.failed = QStringLiteral("入库失败，错误提示");
    d.width = 1180;
    d.height = 700;
    return d;
}

} // namespace

TFcaigou_jinhuo::TFcaigou_jinhuo(QWidget *parent) : DocumentWindow(description(), parent)
{
    ComboBox1 = comboField(headerLeft, QStringLiteral("ComboBox1"), QStringLiteral("库房名称"), true);
    ComboBox2 = comboField(headerLeft, QStringLiteral("ComboBox2"), QStringLiteral("供货商"), false);
    Edit2 = textField(headerRight, QStringLiteral("Edit2"), QStringLiteral("应付货款"));
    Edit3 = textField(headerRight, QStringLiteral("Edit3"), QStringLiteral("实付货款"));
    ComboBox3 = comboField(headerRight, QStringLiteral("ComboBox3"), QStringLiteral("经手员工"), true);
    Edit4 = textField(headerRight, QStringLiteral("Edit4"), QStringLiteral("货单备注"));
    Button7 = addButton(QStringLiteral("Button7"), QStringLiteral("商品资料编辑"));
    Button10 = addButton(QStringLiteral("Button10"), QStringLiteral("打印标签"));

    // Tab order matters: index 0 is the regular page and index 1 the scan page, as both onScanPage
    // and PageControl2Change assume.
    PageControl2 = new QTabWidget(PageControl1);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // 常规方式入库
    const stockinui::ArticleLinesArea lines = stockinui::articleLinesArea(PageControl2, QStringLiteral("StringGrid1"));
    QWidget *grid = lines.area;
    grid->setObjectName(QStringLiteral("TabSheet3"));
    Button1 = lines.add;
    Button2 = lines.remove;
    DBGridEh1 = lines.lines;
    StringGrid1 = lines.breakdown;
    Footer1 = lines.footer;
    PageControl2->addTab(grid, QStringLiteral("常规方式入库"));
    // 扫码方式入库
    auto *scan = new QWidget(PageControl2);
    scan->setObjectName(QStringLiteral("TabSheet4"));
    auto *sv = new QVBoxLayout(scan);
    QHBoxLayout *sops = scanRow(scan);
    Button8 = stockinui::button(scan, QStringLiteral("Button8"), QStringLiteral("删除产品"));
    sops->addWidget(Button8);
    sops->addStretch(1);
    sv->addLayout(sops);
    DBGridEh6 = new QTableView(scan);
    DBGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
    sv->addWidget(DBGridEh6, 1);
    Footer6 = new QLabel(scan);
    Footer6->setObjectName(QStringLiteral("Footer6"));
    sv->addWidget(Footer6);
    PageControl2->addTab(scan, QStringLiteral("扫码方式入库"));
    setLineArea(PageControl2);

    // ---- the query page: past receipts, their lines and breakdowns, 修改 opens the
    // receipt edit, and a posted receipt's labels can be printed again.
    queryPage_ = new PurchaseQueryPage(mainDb(), {purchasequery::receiptKind(), true, true}, PageControl1);
    Button11 = queryPage_->addDocumentButton(QStringLiteral("Button11"), QStringLiteral("打印标签"));
    setQueryPage(queryPage_);
    connect(queryPage_, &PurchaseQueryPage::editRequested, this, &TFcaigou_jinhuo::editReceipt);
    connect(Button11, &QPushButton::clicked, this, &TFcaigou_jinhuo::Button11Click);

    // ---- the lists over the scratch tables
    ADOQuery1_ = new RecordList(tempDb(), QStringLiteral("入库临时表"), this);
    ADOQuery6_ = new RecordList(tempDb(), QStringLiteral("入库尺码临时表"), this);
    guarded([&] {
        stockinui::loadArticleLines(*ADOQuery1_, QString());
        stockinui::loadSizeLines(*ADOQuery6_, QString());
    });
    // The last list names the columns the user types into: only the price on article lines, and
    // quantity and price on size lines. These are the values the row hook and the size handler
    // below pass on.
    ADOQuery1_->attach(DBGridEh1, {QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("货号"),
                                   QStringLiteral("数量"), QStringLiteral("进货单价"), QStringLiteral("金额")},
                       {QStringLiteral("进货单价")});
    ADOQuery6_->attach(DBGridEh6, {QStringLiteral("商品编码"), QStringLiteral("商品条码"), QStringLiteral("商品名称"),
                                   QStringLiteral("货号"), QStringLiteral("尺码"), QStringLiteral("颜色"),
                                   QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")},
                       {QStringLiteral("数量"), QStringLiteral("单价")});

    // A price typed into an article line is carried, in the line's own
    // transaction, to the size lines that line was built from (and no others).
    ADOQuery1_->setRowHook([](Database &, const RecordList::RowChange &c) {
        // Inserts, deletes and updates that leave 进货单价 unchanged pass through without touching the
        // size lines.
        if (c.kind != RecordList::RowChange::Kind::Update || !c.changed(QStringLiteral("进货单价"))) return;
        try {
            entry().setArticlePrice(c.key.toLongLong(), c.after.value(QStringLiteral("进货单价")),
                                    c.before.value(QStringLiteral("进货单价")));
        } catch (const InputError &e) {
            // The input fault is rethrown as DbError with the same text, so the price check
            // surfaces as a failed store of the row.
            throw DbError(e.text());
        }
    });
    // Once a line is stored the amounts follow at once, so that whatever reads them
    // next (保存 above all) reads the lines' sum; only the lists are read again later,
    // outside the store that may have been started by the grid itself, and not over
    // a cell the user has begun to change meanwhile.
    connect(ADOQuery1_, &RecordList::rowPosted, this, [this] {
        // A rowPosted that arrives while the window itself is reloading is ignored, so a reload
        // never schedules another.
        if (reloading_) return;
        setAmounts(false);
        // The zero-delay timer runs the reload after the grid's own store has returned. The Browse
        // check skips it if the user is by then editing a cell.
        QTimer::singleShot(0, this, [this] {
            if (ADOQuery1_->state() == RecordList::State::Browse) reloadArticleLines();
        });
    });
    connect(ADOQuery6_, &RecordList::rowPosted, this, [this] {
        // The stored row's ID, price and quantity are passed to setSizeLine. If that fails, the
        // amounts and list stay as they are. During a reload the values are still stored; only the
        // refresh is skipped.
        const QVariant id = ADOQuery6_->current(QStringLiteral("ID"));
        const QVariant price = ADOQuery6_->current(QStringLiteral("单价"));
        const QVariant qty = ADOQuery6_->current(QStringLiteral("数量"));
        if (!guarded([&] { entry().setSizeLine(id.toLongLong(), price, qty); }) || reloading_) return;
        setAmounts(true);
        QTimer::singleShot(0, this, [this] {
            if (ADOQuery6_->state() == RecordList::State::Browse) reloadSizeLines();
        });
    });
    // A cell still being typed is stored as soon as the user leaves the grid.
    entrykeys::commitWhenLeaving(DBGridEh1, [this] { commitPendingEdits(); });
    // Both grids commit through the window-wide commitPendingEdits, which posts whichever list is
    // still being edited.
    entrykeys::commitWhenLeaving(DBGridEh6, [this] { commitPendingEdits(); });

    // Without the right 进货价查看 the article lines show no prices (after every load).
    connect(ADOQuery1_, &QAbstractItemModel::modelReset, this, &TFcaigou_jinhuo::applyPriceRight);

    connect(Button1, &QPushButton::clicked, this, &TFcaigou_jinhuo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFcaigou_jinhuo::Button2Click);
    connect(Button7, &QPushButton::clicked, this, &TFcaigou_jinhuo::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TFcaigou_jinhuo::Button8Click);
    connect(Button10, &QPushButton::clicked, this, &TFcaigou_jinhuo::Button10Click);
    enterWalks({Edit2, Edit3, ComboBox3, Edit4});
    connect(DBGridEh1, &QTableView::clicked, this, &TFcaigou_jinhuo::DBGridEh1CellClick);
    connect(PageControl2, &QTabWidget::currentChanged, this, &TFcaigou_jinhuo::PageControl2Change);
}

bool TFcaigou_jinhuo::hasUnsavedLines() const
{
    // The flag starts true, so a failed read of the scratch tables counts as unsaved lines rather
    // than letting them be lost unasked.
    bool unsaved = true;
    guarded([&] { unsaved = entry().hasLines(); });
    return unsaved;
}

// Index 1 is the scan page.
bool TFcaigou_jinhuo::onScanPage() const { return PageControl2->currentIndex() == 1; }

void TFcaigou_jinhuo::FormShow()
{
    DocumentWindow::FormShow();
    {
        // Blocking signals keeps this switch from running PageControl2Change, which would commit
        // edits and rebuild article lines from an entry that is about to be cleared.
        const QSignalBlocker block(PageControl2);
        PageControl2->setCurrentIndex(0);
    }
    // Each show starts a new receipt: the scratch lines of any earlier one are dropped.
    guarded([&] { entry().clear(); });
    // The right is read once per show; applyPriceRight reuses it after every later model reset.
    prices_ = stockinui::canSeePurchasePrices();
    Edit2->setReadOnly(!prices_);
    Edit3->setReadOnly(!prices_);
    reloadArticleLines();
    reloadSizeLines();
    setAmounts(false);
    guarded([&] {
        ComboBox1->clear();
        ComboBox1->addItems(stockinui::warehouses(mainDb()));
        // The first warehouse is preselected, while supplier and employee start unselected (index
        // -1).
        if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
        ComboBox2->clear();
        ComboBox2->addItems(stockinui::suppliers(mainDb()));
        ComboBox2->setCurrentIndex(-1);
        ComboBox3->clear();
        ComboBox3->addItems(stockinui::employees(mainDb()));
        ComboBox3->setCurrentIndex(-1);
    });
    Edit4->clear();
    StringGrid1->setGrid(SizeColourGrid());
}

void TFcaigou_jinhuo::applyPriceRight()
{
    for (const QString &c : {QStringLiteral("进货单价"), QStringLiteral("金额")}) {
        const int i = ADOQuery1_->columnIndex(c);
        // A column the list does not have (index -1) is skipped.
        if (i >= 0) DBGridEh1->setColumnHidden(i, !prices_);
    }
}

void TFcaigou_jinhuo::reloadArticleLines()
{
    // The flag brackets the load so that the rowPosted handlers ignore any signals it causes.
    // guarded catches exceptions, so the flag is always reset.
    reloading_ = true;
    guarded([&] { stockinui::loadArticleLines(*ADOQuery1_, QString()); });
    reloading_ = false;
    DBGridEh1->resizeColumnsToContents();
    // Article-line sums include prices only with the right; the size-line footer below always
    // passes true.
    stockinui::showLineSums(Footer1, *ADOQuery1_, prices_);
}

void TFcaigou_jinhuo::reloadSizeLines()
{
    reloading_ = true;
    guarded([&] { stockinui::loadSizeLines(*ADOQuery6_, QString()); });
    reloading_ = false;
    DBGridEh6->resizeColumnsToContents();
    stockinui::showLineSums(Footer6, *ADOQuery6_, true);
}

void TFcaigou_jinhuo::setAmounts(bool fromSizeLines)
{
    guarded([&] {
        // On the scan page the total is the size lines' sum, otherwise the article lines' sum.
        // Both fields get the same total, and the user may then change the paid amount.
        const Money total = fromSizeLines ? entry().sizeAmount() : entry().articleAmount();
        Edit2->setText(total.toString());
        Edit3->setText(total.toString());
    });
}

bool TFcaigou_jinhuo::commitPendingEdits()
{
    // Open editors are first written into their models. Then each list still in Edit is posted; a
    // failed post makes the result false but the other list is still tried.
    entrykeys::commitOpenEditor(DBGridEh1);
    entrykeys::commitOpenEditor(DBGridEh6);
    bool ok = true;
    for (RecordList *l : {ADOQuery1_, ADOQuery6_}) {
        if (l->state() != RecordList::State::Edit) continue;
        if (!l->post()) ok = false;
    }
    return ok;
}

void TFcaigou_jinhuo::Button1Click()
{
    // A typed cell is stored before the picker opens, because the list is reloaded afterwards and
    // the reload would drop it.
    commitPendingEdits();
    auto *picker = windowAs<TFruku>(QStringLiteral("TFruku"));
    if (!picker) return;
    picker->documentNumber.clear();
    showModal(*picker);
    reloadArticleLines();
    setAmounts(false);
}

void TFcaigou_jinhuo::Button2Click()
{
    // With nothing selected there is nothing to delete.
    if (ADOQuery1_->isEmpty() || ADOQuery1_->currentRow() < 0) return;
    const qint64 row = ADOQuery1_->current(QStringLiteral("ID")).toLongLong();
    // The row's unfinished edit is cancelled first, so it is not posted onto the line being
    // deleted.
    ADOQuery1_->cancel();
    guarded([&] { entry().deleteArticleLine(row); });
    reloadArticleLines();
    setAmounts(false);
    // The breakdown of the deleted line no longer applies, so the grid is emptied.
    StringGrid1->setGrid(SizeColourGrid());
}

void TFcaigou_jinhuo::DBGridEh1CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery1_->setCurrentRow(index.row());
    guarded([&] { stockinui::showLineBreakdown(StringGrid1, mainDb(), tempDb(), *ADOQuery1_, QString()); });
}

void TFcaigou_jinhuo::Button9Click()
{
    commitPendingEdits();
    const QString code = Edit1->text();
    StockInEntry::Scan result = StockInEntry::Scan::NotFound;
    // If the scan fails, the code stays in Edit1 so it can be corrected. Otherwise the field is
    // cleared and refocused for the next scan.
    if (!guarded([&] { result = entry().scan(code); })) return;
    Edit1->clear();
    Edit1->setFocus();
    if (result == StockInEntry::Scan::NotFound) {
        messages().information(QStringLiteral("该条码不存在"));
        return;
    }
    reloadSizeLines();
    setAmounts(true);
}

void TFcaigou_jinhuo::Button8Click()
{
    if (ADOQuery6_->isEmpty() || ADOQuery6_->currentRow() < 0) return;
    const qint64 row = ADOQuery6_->current(QStringLiteral("ID")).toLongLong();
    // As with article lines, a pending edit is dropped before its row is deleted.
    ADOQuery6_->cancel();
    guarded([&] { entry().deleteSizeLine(row); });
    reloadSizeLines();
    setAmounts(true);
}

void TFcaigou_jinhuo::PageControl2Change(int page)
{
    // On entering the scan page the size lines are shown as stored and the scanner field takes
    // focus.
    if (page == 1) {
        commitPendingEdits();
        reloadSizeLines();
        Edit1->setFocus();
        return;
    }
    commitPendingEdits();
    // Any other page gets article lines rebuilt from the scanned size lines, and the amounts then
    // follow the article lines.
    guarded([&] { entry().rebuildArticleLines(); });
    reloadArticleLines();
    setAmounts(false);
}

QString TFcaigou_jinhuo::postDocument()
{
    ReceiptHeader h;
    h.date = dp1->date();
    // Warehouse and employee are trimmed; supplier and remark are passed as typed.
    h.warehouse = ComboBox1->currentText().trimmed();
    h.supplier = ComboBox2->currentText();
    h.payable = Edit2->text();
    h.paid = Edit3->text();
    h.employee = ComboBox3->currentText().trimmed();
    h.remark = Edit4->text();
    // onScanPage tells the posting whether the entry was made by scanning. The returned number is
    // what the window reports.
    return PurchaseReceipt(mainDb(), tempDb()).post(h, PostingContext::fromSession(), onScanPage()).number;
}

void TFcaigou_jinhuo::Button7Click() { openWindow(QStringLiteral("TFshangpin_list")); }

void TFcaigou_jinhuo::Button10Click()
{
    commitPendingEdits();
    StockInEntry::Labels labels;
    // Labels come from the current scratch entry; on failure nothing is printed.
    if (!guarded([&] { labels = entry().labels(); })) return;
    stockinui::printLabels(this, labels);
}

void TFcaigou_jinhuo::editReceipt(const QString &number)
{
    // An unknown number (deleted meanwhile) opens nothing.
    std::optional<StoredReceipt> stored;
    if (!guarded([&] { stored = ReceiptEdit::stored(mainDb(), number); })) return;
    // An empty result means no receipt has the number, which is different from a failed read
    // (handled just above).
    if (!stored) {
        messages().information(QStringLiteral("入库单%1不存在").arg(number));
        return;
    }
    auto *edit = windowAs<TFxiugai_rukudan>(QStringLiteral("TFxiugai_rukudan"));
    if (!edit) return;
    edit->documentNumber = number;
    showModal(*edit);
    // The lists show the receipt as it is now.
    queryPage_->Button5Click();
}

void TFcaigou_jinhuo::Button11Click()
{
    const QString number = queryPage_->currentDocumentNumber();
    if (number.isEmpty()) {
        messages().information(QStringLiteral("请先查询并选择要打印标签的入库单"));
        return;
    }
    StockInEntry::Labels labels;
    // Reprinting reads the posted receipt from the main database and leaves the scratch entry
    // alone.
    if (!guarded([&] { labels = StockInEntry::postedLabels(mainDb(), number); })) return;
    stockinui::printLabels(this, labels);
}
