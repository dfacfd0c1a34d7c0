/*
 * Edits a stored goods-in receipt. FormShow opens it through ReceiptEdit by documentNumber, fills
 * the header and lists its article lines from 入库临时表. postDocument then saves the header and lines
 * back through ReceiptEdit. Lines are added through the TFruku picker and removed through
 * StockInEntry, both scoped to this receipt's number, and only 金额 is editable in the grid. loaded_
 * guards every action, changed_ records unsaved work from the lines or the header, and reloading_
 * stops a reload's own row posts from counting as changes.
 */
#include "stock/ui/Uxiugai_rukudan.h"

#include "app/Udm.h"
#include "documents/ui/DocumentWindow.h"
#include "stock/ReceiptEdit.h"
#include "stock/StockInEntry.h"
#include "stock/ui/Uruku.h"
#include "stock/ui/Uruku_support.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

Database &mainDb() { return DM->ADOConnection1; }
Database &tempDb() { return DM->ADOtemp; }

DocumentWindow::Description description()
{
    DocumentWindow::Description d;
    d.className = QStringLiteral("TFxiugai_rukudan");
    d.title = QStringLiteral("修改入库单");
    d.entryCaption = QStringLiteral("修改入库单");
    d.done = QStringLiteral("修改完毕");
    d.failed = QStringLiteral("修改失败，错误提示：");
    d.width = 1100;
    d.height = 640;
    return d;
}

} // namespace

TFxiugai_rukudan::TFxiugai_rukudan(QWidget *parent) : DocumentWindow(description(), parent)
{
    Label10 = controls::named<QLabel>(this, QStringLiteral("Label10"));
    headerLeft->insertRow(0, QStringLiteral("单号："), Label10);
    ComboBox1 = comboField(headerLeft, QStringLiteral("ComboBox1"), QStringLiteral("库房名称"), true);
    ComboBox2 = comboField(headerLeft, QStringLiteral("ComboBox2"), QStringLiteral("供货商"), true);
    // The receipt keeps its supplier: shown, never changed here.
    ComboBox2->setEnabled(false);
    Edit2 = textField(headerRight, QStringLiteral("Edit2"), QStringLiteral("应付货款"));
    Edit3 = textField(headerRight, QStringLiteral("Edit3"), QStringLiteral("实付货款"));
    ComboBox3 = comboField(headerRight, QStringLiteral("ComboBox3"), QStringLiteral("经手员工"), true);
    Edit4 = textField(headerRight, QStringLiteral("Edit4"), QStringLiteral("货单备注"));
    const stockinui::ArticleLinesArea lines = stockinui::articleLinesArea(this, QStringLiteral("StringGrid3"));
    Button1 = lines.add;
    Button2 = lines.remove;
    DBGridEh1 = lines.lines;
    StringGrid3 = lines.breakdown;
    Footer1 = lines.footer;
    setLineArea(lines.area);

    ADOQuery1_ = new RecordList(tempDb(), QStringLiteral("入库临时表"), this);
    // Until a receipt is shown, the list is loaded under "-" rather than the empty number a new
    // receipt uses.
    guarded([&] { stockinui::loadArticleLines(*ADOQuery1_, QStringLiteral("-")); });
    // The line's 金额 is what the edit changes, stored as typed; its 进货单价 stays
    // the price it was received at.
    ADOQuery1_->attach(DBGridEh1, {QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("数量"),
                                   QStringLiteral("货号"), QStringLiteral("进货单价"), QStringLiteral("金额")},
                       {QStringLiteral("金额")});
    // A posted edit marks the receipt changed and then reloads on the next event-loop turn, once
    // the list is back to browsing, so the footer sums follow the edit.
    connect(ADOQuery1_, &RecordList::rowPosted, this, [this] {
        if (reloading_) return;
        changed_ = true;
        QTimer::singleShot(0, this, [this] {
            if (ADOQuery1_->state() == RecordList::State::Browse) reloadLines();
        });
    });
    // entrykeys calls commitPendingEdits when the grid is left, so an edit in progress is posted.
    entrykeys::commitWhenLeaving(DBGridEh1, [this] { commitPendingEdits(); });
    // Any change of the header counts as unsaved work too.
    for (QLineEdit *e : {Edit2, Edit3, Edit4}) connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    // Combo and date changes count only after loaded_ is set, because FormShow's own filling of
    // them also fires these signals.
    for (QComboBox *c : {ComboBox1, ComboBox3})
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (loaded_) changed_ = true;
        });
    connect(dp1, &QDateEdit::dateChanged, this, [this] {
        if (loaded_) changed_ = true;
    });

    connect(Button1, &QPushButton::clicked, this, &TFxiugai_rukudan::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFxiugai_rukudan::Button2Click);
    enterWalks({Edit2, Edit3, ComboBox3, Edit4});
    connect(DBGridEh1, &QTableView::clicked, this, &TFxiugai_rukudan::DBGridEh1CellClick);
}

bool TFxiugai_rukudan::hasUnsavedLines() const
{
    // An open cell editor is committed first, so a 金额 that is typed but not yet committed still
    // counts as pending.
    entrykeys::commitOpenEditor(DBGridEh1);
    const bool pending = ADOQuery1_->state() != RecordList::State::Browse;
    // Before a receipt is loaded, the answer is always false.
    return loaded_ && (changed_ || pending);
}

void TFxiugai_rukudan::FormShow()
{
    DocumentWindow::FormShow();
    // Both flags are cleared first, so a failed open leaves no receipt marked as loaded.
    loaded_ = false;
    changed_ = false;
    // The number is trimmed once here, so the label, the open and every later lines query use the
    // same number.
    documentNumber = documentNumber.trimmed();
    Label10->setText(documentNumber);
    // Clears any breakdown left from a previous receipt.
    StringGrid3->setGrid(SizeColourGrid());
    std::optional<StoredReceipt> r;
    if (!guarded([&] { r = ReceiptEdit(mainDb(), tempDb()).open(documentNumber); })) {
        // The reject is deferred to the event loop, so the window closes after the show in
        // progress has finished.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    if (!r) {
        // Nothing to edit: say so and open nothing.
        messages().information(documentNumber.isEmpty() ? QStringLiteral("请先选择要修改的入库单")
                                                        : QStringLiteral("入库单%1不存在").arg(documentNumber));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // loaded_ is set before the fields are filled, so the filling marks changed_, and the reset at
    // the end of this method clears it again.
    loaded_ = true;
    dp1->setDate(r->date);
    guarded([&] {
        ComboBox1->clear();
        ComboBox1->addItems(stockinui::warehouses(mainDb()));
        ComboBox3->clear();
        ComboBox3->addItems(stockinui::employees(mainDb()));
    });
    ComboBox1->setCurrentText(r->warehouse);
    ComboBox2->clear();
    // The disabled supplier combo holds only the receipt's own supplier.
    ComboBox2->addItem(r->supplier);
    ComboBox2->setCurrentText(r->supplier);
    ComboBox3->setCurrentText(r->employee);
    Edit2->setText(r->payable.toString());
    Edit3->setText(r->paid.toString());
    Edit4->setText(r->remark);
    reloadLines();
    // Cleared last, after every field has been filled, so a freshly opened receipt has no unsaved
    // work.
    changed_ = false;
}

void TFxiugai_rukudan::reloadLines()
{
    reloading_ = true;
    guarded([&] {
        stockinui::loadArticleLines(*ADOQuery1_, documentNumber);
    });
    stockinui::showLineSums(Footer1, *ADOQuery1_, true);
    reloading_ = false;
    DBGridEh1->resizeColumnsToContents();
}

bool TFxiugai_rukudan::commitPendingEdits()
{
    // Returns false when no receipt is loaded, so callers can tell that nothing was committed.
    if (!loaded_) return false;
    entrykeys::commitOpenEditor(DBGridEh1);
    // Any state other than Edit, browsing included, returns true without posting.
    if (ADOQuery1_->state() != RecordList::State::Edit) return true;
    // The result of post tells whether the edit was stored.
    return ADOQuery1_->post();
}

void TFxiugai_rukudan::Button1Click()
{
    if (!loaded_) return;
    // A 金额 typed but not posted is committed before the picker adds lines and the list reloads.
    commitPendingEdits();
    auto *picker = windowAs<TFruku>(QStringLiteral("TFruku"));
    if (!picker) return;
    // The picker files its lines under this receipt's number.
    picker->documentNumber = documentNumber;
    showModal(*picker);
    // The receipt is marked changed even when the picker closed without adding a line.
    changed_ = true;
    reloadLines();
}

void TFxiugai_rukudan::Button2Click()
{
    if (!loaded_ || ADOQuery1_->isEmpty() || ADOQuery1_->currentRow() < 0) return;
    const qint64 row = ADOQuery1_->current(QStringLiteral("ID")).toLongLong();
    // An open edit is dropped rather than posted, because its line is about to be deleted.
    ADOQuery1_->cancel();
    guarded([&] { StockInEntry(mainDb(), tempDb(), documentNumber).deleteArticleLine(row); });
    changed_ = true;
    reloadLines();
    // The breakdown shown may belong to the deleted line, so it is cleared.
    StringGrid3->setGrid(SizeColourGrid());
}

void TFxiugai_rukudan::DBGridEh1CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    // Makes the clicked row current, which is the row showLineBreakdown reads.
    ADOQuery1_->setCurrentRow(index.row());
    guarded([&] { stockinui::showLineBreakdown(StringGrid3, mainDb(), tempDb(), *ADOQuery1_, documentNumber); });
}

QString TFxiugai_rukudan::postDocument()
{
    ReceiptHeader h;
    h.date = dp1->date();
    h.warehouse = ComboBox1->currentText().trimmed();
    h.payable = Edit2->text();
    h.paid = Edit3->text();
    h.employee = ComboBox3->currentText().trimmed();
    h.remark = Edit4->text();
    // A failure rolls back: the receipt is as it was, and the window keeps the edit.
    ReceiptEdit(mainDb(), tempDb()).save(documentNumber, h);
    // The receipt keeps its number through the edit, so the same number is returned.
    return documentNumber;
}
