/*
 * Implements the stock count window in two tabs. The first tab gathers count lines in 库存盘点临时表
 * through ADOQuery1. Lines come from importing a warehouse's book quantities, from scanning
 * barcodes and from typing 实盘数 in the grid, where each edit is stored at once and its difference
 * refreshed. 保存盘点单据 writes the count through stockcount::save. The second tab is a
 * DocumentQueryPage over saved counts, optionally filtered by state, whose approve and delete
 * buttons refuse a count already approved. imported_ pins the warehouse once its book quantities
 * are in until FormShow clears it, and the long stockcount calls report through Progress.
 */
#include "stock/ui/Ukucun_pandian.h"

#include "app/Udm.h"
#include "documents/ui/DocumentQueryPage.h"
#include "stock/StockCount.h"
#include "ui/Controls.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using controls::button;

using controls::named;

// A progress dialog for work of many rows: shown after a moment, updated at most
// every 50 ms so that drawing it never slows the work down.
class Progress {
public:
    // The dialog starts at range 0–100 and has no cancel button, so the work cannot be interrupted
    // from it. With autoClose and autoReset off, reaching the maximum partway through does not
    // close or reset it.
    Progress(QWidget *parent, const QString &caption, const QString &label)
        : dialog_(label, QString(), 0, 100, parent), label_(label)
    {
        dialog_.setObjectName(QStringLiteral("CountProgress"));
        dialog_.setWindowTitle(caption);
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setCancelButton(nullptr);
        dialog_.setMinimumDuration(300);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        since_.start();
    }
    // The callback captures this, so it must not be called after the Progress is gone. Each caller
    // below keeps the Progress in the same scope as the stockcount call it feeds.
    stockcount::Progress callback()
    {
        return [this](qint64 done, qint64 total) {
            // The throttle never skips the final call where done equals total, so the dialog
            // always ends on the true count.
            if (done != total && since_.elapsed() < 50) return;
            since_.restart();
            // Total is raised to at least 1 so a zero-row job still has a valid range, and done is
            // clamped to it. For example, total 0 and done 0 give maximum 1 and value 0.
            dialog_.setMaximum(int(qMax<qint64>(total, 1)));
            dialog_.setValue(int(qMin(done, qMax<qint64>(total, 1))));
            dialog_.setLabelText(QStringLiteral("%1（%2/%3）").arg(label_).arg(done).arg(total));
            // Only non-input events are processed, so the dialog repaints while the work runs in
            // this thread but clicks and keys are not handled.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }
    // Closing in the destructor also hides the dialog when the work ends by an exception.
    ~Progress() { dialog_.close(); }

private:
    QProgressDialog dialog_;
    QString label_;
    QElapsedTimer since_;
};

// One static list serves both the entry grid and the query page's line columns, so both show the
// same eleven columns in the same order.
const QStringList &lineColumns()
{
    static const QStringList columns = {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("商品条码"),
                                        QStringLiteral("尺码"), QStringLiteral("颜色"), QStringLiteral("货号"), QStringLiteral("单价"),
                                        QStringLiteral("账面数"), QStringLiteral("实盘数"), QStringLiteral("差异数"), QStringLiteral("备注")};
    return columns;
}

// These three quantities are totalled both in the entry footer and under a saved count's lines.
const QStringList &quantities()
{
    static const QStringList columns = {QStringLiteral("账面数"), QStringLiteral("实盘数"), QStringLiteral("差异数")};
    return columns;
}

// The saved counts, all or of the state chosen (状态 ticked), and the lines of one.
DocumentQueryPage::Description queries(QCheckBox *byState, QComboBox *state)
{
    DocumentQueryPage::Description d;
    d.documentsTable = QStringLiteral("库存盘点总表");
    d.linesTable = QStringLiteral("库存盘点明细表");
    d.numberColumn = QStringLiteral("盘点编号");
    d.documentColumns = QStringList{QStringLiteral("盘点时间"), QStringLiteral("盘点编号"), QStringLiteral("库房名称"),
                                    QStringLiteral("盘点人"), QStringLiteral("盘点备注"), QStringLiteral("状态")};
    d.lineColumns = lineColumns();
    d.countText = QStringLiteral("共%1张盘点单");
    d.dated = false;
    d.queryButtonName = QStringLiteral("Button4");
    d.documentsGridName = QStringLiteral("DBGridEh2");
    d.documentLinesGridName = QStringLiteral("DBGridEh3");
    // The check box and combo are read each time the query runs, so the filter used is the one on
    // screen at that moment. The period argument is ignored, and with the box unticked chosen
    // stays empty.
    d.documents = [byState, state](const DocumentQueryPage::Period &) {
        std::optional<QString> chosen;
        if (byState->isChecked()) chosen = state->currentText();
        return stockcount::countsStatement(chosen);
    };
    d.documentLines = [](const QString &number) {
        ListStatement st = stockcount::countLinesStatement(number);
        st.sumColumns = quantities();
        return st;
    };
    return d;
}

// Each title is paired with the sum at the same index, so sums needs at least as many entries as
// titles. The parts are joined by four spaces.
QString sumsText(const QStringList &titles, const std::vector<Money> &sums)
{
    QStringList parts;
    for (int i = 0; i < titles.size(); ++i) parts << QStringLiteral("%1合计：%2").arg(titles[i], sums[i].toString());
    return parts.join(QStringLiteral("    "));
}

} // namespace

TFkucun_pandian::TFkucun_pandian(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFkucun_pandian"));
    setWindowTitle(QStringLiteral("库存盘点"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    // 库存盘点
    auto *count = named<QWidget>(PageControl1, QStringLiteral("TabSheet1"));
    auto *cv = new QVBoxLayout(count);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("库房名称："), count));
    ComboBox1 = named<QComboBox>(count, QStringLiteral("ComboBox1"));
    // Editable, so a warehouse name can be typed; the name is trimmed before use.
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(140);
    top->addWidget(ComboBox1);
    Button1 = button(count, QStringLiteral("Button1"), QStringLiteral("导入全部商品"));
    top->addWidget(Button1);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("刷条码增加商品"), count));
    Edit2 = named<QLineEdit>(count, QStringLiteral("Edit2"));
    Edit2->setMinimumWidth(180);
    top->addWidget(Edit2);
    top->addStretch(1);
    cv->addLayout(top);
    DBGridEh1 = named<QTableView>(count, QStringLiteral("DBGridEh1"));
    cv->addWidget(DBGridEh1, 1);
    DBGridEh1Footer = named<QLabel>(count, QStringLiteral("DBGridEh1Footer"));
    DBGridEh1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cv->addWidget(DBGridEh1Footer);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("盘点备注"), count));
    Edit1 = named<QLineEdit>(count, QStringLiteral("Edit1"));
    bottom->addWidget(Edit1, 1);
    Button2 = button(count, QStringLiteral("Button2"), QStringLiteral("保存盘点单据"));
    Button3 = button(count, QStringLiteral("Button3"), QStringLiteral("退出"));
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    cv->addLayout(bottom);
    PageControl1->addTab(count, QStringLiteral("库存盘点"));

    // 库存盘点查询
    auto *CheckBox1 = named<QCheckBox>(PageControl1, QStringLiteral("CheckBox1"));
    CheckBox1->setText(QStringLiteral("状态"));
    auto *ComboBox2 = named<QComboBox>(PageControl1, QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->addItems({stockcount::notApproved(), stockcount::approved(), stockcount::deleted()});
    query_ = new DocumentQueryPage(DM->ADOConnection1, queries(CheckBox1, ComboBox2), PageControl1);
    query_->setObjectName(QStringLiteral("TabSheet2"));
    query_->addFilter(CheckBox1);
    query_->addFilter(ComboBox2);
    connect(query_->addDocumentButton(QStringLiteral("Button5"), QStringLiteral("审核")), &QPushButton::clicked, this,
            &TFkucun_pandian::Button5Click);
    connect(query_->addDocumentButton(QStringLiteral("Button6"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &TFkucun_pandian::Button6Click);
    PageControl1->addTab(query_, QStringLiteral("库存盘点查询"));

    // ADOQuery1 reads 库存盘点临时表 over the temp connection into DBGridEh1, and 实盘数 is the only column
    // named as the third argument.
    ADOQuery1 = new RecordList(DM->ADOtemp, QStringLiteral("库存盘点临时表"), this);
    ADOQuery1->attach(DBGridEh1, lineColumns(), {QStringLiteral("实盘数")});

    connect(Button1, &QPushButton::clicked, this, &TFkucun_pandian::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFkucun_pandian::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFkucun_pandian::Button3Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFkucun_pandian::Edit2KeyPress);
    // Enter in the remark moves on to 保存, which Enter then presses.
    entrykeys::enterMovesOn(this, {Edit1}, Button2);
    // Leaving the grid stores an open edit too, so a typed quantity is kept when focus moves to
    // another control.
    entrykeys::commitWhenLeaving(DBGridEh1, [this] { storePendingEdit(); });
    // A counted quantity is stored as soon as it is typed (Enter or leaving the
    // cell), and its difference with it.
    connect(ADOQuery1, &QAbstractItemModel::dataChanged, this, [this] {
        // The post is deferred by a zero timer so it runs after the model has finished emitting
        // dataChanged, not inside it. Changes made while not editing, such as a reload, are
        // skipped.
        if (ADOQuery1->state() == RecordList::State::Edit)
            QTimer::singleShot(0, this, [this] { storePendingEdit(); });
    });
    connect(ADOQuery1, &RecordList::rowPosted, this, [this] {
        guarded([&] {
            // Only a row with a positive 编号 has its difference recomputed; the footer is refreshed
            // either way.
            const qint64 line = sqlvalue::wholeNumber(ADOQuery1->current(QStringLiteral("编号")));
            if (line > 0) stockcount::refreshDifference(DM->ADOtemp, line);
        });
        showTotals();
    });
    resize(1100, 680);
}

RecordList &TFkucun_pandian::countList() { return query_->documentsList(); }

RecordList &TFkucun_pandian::countLineList() { return query_->documentLinesList(); }

// Listing counts runs the query page's own query-button handler.
void TFkucun_pandian::listCounts() { query_->Button5Click(); }

void TFkucun_pandian::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFkucun_pandian::FormShow()
{
    PageControl1->setCurrentIndex(0);
    // Clearing imported_ and re-enabling ComboBox1 frees the warehouse choice that an import
    // locked.
    imported_.clear();
    ComboBox1->setEnabled(true);
    Edit1->clear();
    Edit2->clear();
    guarded([&] {
        ComboBox1->clear();
        Query q(DM->ADOConnection1);
        q.exec(QStringLiteral("select * from 库房名称 order by id"));
        while (q.next()) ComboBox1->addItem(q.text(QStringLiteral("库房名称")));
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
        // Every show starts from an empty count: lines left from the previous opening are deleted
        // here without asking.
        DM->ADOtemp.execute(QStringLiteral("delete from 库存盘点临时表"));
    });
    // The lines and the count list are loaded even if reading the warehouses failed.
    loadLines();
    listCounts();
}

void TFkucun_pandian::done(int result)
{
    // An open grid edit is stored before the dialog closes with any result; whether that post
    // succeeded is not checked here.
    storePendingEdit();
    QDialog::done(result);
}

void TFkucun_pandian::reject()
{
    bool unsaved = true;
    // If the totals cannot be read, unsaved stays true, so closing is treated as possibly losing
    // lines.
    guarded([&] { unsaved = stockcount::totals(DM->ADOtemp).lines > 0; });
    if (entrykeys::mayClose(unsaved)) QDialog::reject();
}

bool TFkucun_pandian::storePendingEdit()
{
    // The open editor is committed first so its text reaches ADOQuery1 before the state is
    // checked. The method returns true when nothing was being edited, otherwise whether the post
    // succeeded; only Button2Click acts on false.
    entrykeys::commitOpenEditor(DBGridEh1);
    if (ADOQuery1->state() != RecordList::State::Edit) return true;
    return ADOQuery1->post();
}

void TFkucun_pandian::loadLines(qint64 fromLine)
{
    guarded([&] {
        // showLine passes a line number here so the list can be read starting at that line.
        const auto st = stockcount::linesStatement(fromLine);
        ADOQuery1->load(st);
        DBGridEh1->resizeColumnsToContents();   // to the rows now fetched
    });
    showTotals();
}

void TFkucun_pandian::showTotals()
{
    guarded([&] {
        const stockcount::Totals t = stockcount::totals(DM->ADOtemp);
        DBGridEh1Footer->setText(QStringLiteral("共%1行    ").arg(t.lines)
                                 + sumsText(quantities(), {t.book, t.counted, t.difference}));
    });
}

void TFkucun_pandian::Button1Click()
{
    // An open edit is stored first, because loadLines below reloads ADOQuery1.
    storePendingEdit();
    // The lines belong to one warehouse: once its book quantities are in, the
    // warehouse stays until the window is opened again.
    const QString warehouse = imported_.isEmpty() ? ComboBox1->currentText().trimmed() : imported_;
    if (warehouse.isEmpty()) {
        messages().information(QStringLiteral("请选择库房名称"));
        return;
    }
    // guarded reports whether the import completed, and Progress closes its dialog when the lambda
    // ends.
    const bool ok = guarded([&] {
        Progress progress(this, QStringLiteral("导入全部商品"), QStringLiteral("正在导入账面数量……"));
        stockcount::importBook(DM->ADOConnection1, DM->ADOtemp, warehouse, progress.callback());
    });
    if (ok) {
        imported_ = warehouse;
        ComboBox1->setEditText(warehouse);
        ComboBox1->setEnabled(false);
        ComboBox1->setToolTip(QStringLiteral("已导入该库房的账面数量，重新打开窗口才能盘点其他库房"));
    }
    // The lines are reloaded even after a failed import, so the grid shows what the temp table now
    // holds.
    loadLines();
}

void TFkucun_pandian::showLine(qint64 line)
{
    // Among the rows read so far, or a little further; a line far down the list
    // opens the grid at that line instead of reading everything before it.
    const int key = ADOQuery1->columnIndex(QStringLiteral("编号"));
    // The search goes row by row and fetches more while it can. It stops when nothing more can be
    // fetched, when 4096 rows are loaded, or when a fetch adds no row. For example, a line at row
    // 5000 with 4096 rows loaded ends the loop and falls through to loadLines(line).
    for (int r = 0;; ++r) {
        if (r >= ADOQuery1->rowCount()) {
            if (!ADOQuery1->canFetchMore() || ADOQuery1->rowCount() >= 4096) break;
            ADOQuery1->fetchMore();
            if (r >= ADOQuery1->rowCount()) break;
        }
        if (sqlvalue::wholeNumber(ADOQuery1->value(r, QStringLiteral("编号"))) == line) {
            ADOQuery1->setCurrentRow(r);
            DBGridEh1->scrollTo(ADOQuery1->index(r, key));
            return;
        }
    }
    loadLines(line);
    // After that reload, row 0 is the row made current.
    ADOQuery1->setCurrentRow(0);
}

void TFkucun_pandian::Edit2KeyPress()
{
    // An open edit is stored before the scan, since a new piece reloads the lines.
    storePendingEdit();
    stockcount::ScanResult found;
    try {
        found = stockcount::scan(DM->ADOConnection1, DM->ADOtemp, Edit2->text());
    } catch (const InputError &e) {
        messages().information(e.text());
        // An input error keeps the code selected for correction; a database error leaves the field
        // as it is.
        Edit2->selectAll();
        Edit2->setFocus();
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    if (found.added) {
        // A piece the books do not hold: counted once; the next piece can be scanned.
        loadLines();
        // The list is reloaded first because the added line is not among the rows fetched before.
        showLine(found.line);
        Edit2->clear();
        Edit2->setFocus();
        return;
    }
    // The line is there: the user types its counted quantity.
    showLine(found.line);
    Edit2->clear();
    const int row = ADOQuery1->currentRow();
    if (row >= 0) {
        // Focus goes to the 实盘数 cell of the found row so the count can be typed at once; with no
        // current row, nothing is focused.
        const QModelIndex cell = ADOQuery1->index(row, ADOQuery1->columnIndex(QStringLiteral("实盘数")));
        DBGridEh1->setCurrentIndex(cell);
        DBGridEh1->setFocus();
    }
}

void TFkucun_pandian::Button2Click()
{
    // Saving is not attempted when storing the open edit fails.
    if (!storePendingEdit()) return;
    // The imported warehouse is used when there is one, otherwise the typed name.
    const QString warehouse = imported_.isEmpty() ? ComboBox1->currentText().trimmed() : imported_;
    try {
        Progress progress(this, QStringLiteral("保存盘点单据"), QStringLiteral("正在保存盘点单据……"));
        stockcount::save(DM->ADOConnection1, DM->ADOtemp, warehouse, Edit1->text(), PostingContext::fromSession(),
                         progress.callback());
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(QStringLiteral("盘点失败") + u'\n' + e.text());
        // After a database error the lines are reloaded to show the temp table as it stands; after
        // an input error they are left as they were.
        loadLines();
        return;
    }
    messages().information(QStringLiteral("插入完毕"));
    loadLines();
}

void TFkucun_pandian::Button3Click() { reject(); }

void TFkucun_pandian::Button5Click()
{
    if (countList().currentRow() < 0) {
        messages().information(QStringLiteral("请先查询并选择库存盘点单"));
        return;
    }
    const QString number = countList().current(QStringLiteral("盘点编号")).toString();
    // The check uses the state as last listed; an approval made elsewhere since then surfaces as
    // the InputError below.
    if (countList().current(QStringLiteral("状态")).toString() == stockcount::approved()) {
        messages().error(stockcount::alreadyApprovedText());
        return;
    }
    if (!messages().question(QStringLiteral("库存盘点审核之后，将会改变库存数量，确实要审核该库存盘点表吗？"))) return;
    try {
        Progress progress(this, QStringLiteral("审核"), QStringLiteral("正在按盘点数量重建库存……"));
        stockcount::approve(DM->ADOConnection1, number, progress.callback());
    } catch (const InputError &e) {
        // Approved meanwhile (another workstation, or this list was not read again).
        messages().error(e.text());
        // The list is read again so it shows the count's current state.
        listCounts();
        return;
    } catch (const DbError &e) {
        messages().error(QStringLiteral("盘点失败") + u'\n' + e.text());
        // After a database error the list is not read again.
        return;
    }
    messages().information(QStringLiteral("盘点成功"));
    // The list is read again to show the approved state.
    listCounts();
}

void TFkucun_pandian::Button6Click()
{
    if (countList().currentRow() < 0) {
        messages().information(QStringLiteral("请先查询并选择库存盘点单"));
        return;
    }
    const QString number = countList().current(QStringLiteral("盘点编号")).toString();
    // The same refusal as for approval: an approved count cannot be deleted from here.
    if (countList().current(QStringLiteral("状态")).toString() == stockcount::approved()) {
        messages().error(stockcount::alreadyApprovedText());
        return;
    }
    if (!messages().question(QStringLiteral("确实要删除该库存盘点表吗？"))) return;
    try {
        stockcount::remove(DM->ADOConnection1, number);
    } catch (const InputError &e) {
        messages().error(e.text());
        // The list is read again so the count's current state is shown.
        listCounts();
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    messages().information(QStringLiteral("删除完毕"));
    // The list is read again so the deleted count's new state is shown.
    listCounts();
}
