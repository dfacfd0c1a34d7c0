/*
 * A dialog for entering one document. It has a header form (the date plus the owner's fields), an
 * optional grid of lines held in a work table through a RecordList, an optional barcode row, and
 * save and close buttons; a query page can be added as a second tab or below the entry area.
 * Saving commits any open cell edit, runs checkBeforePosting, then postDocument. A refusal,
 * database error or failure is reported and keeps the window open; success shows doneText and
 * calls posted. Closing asks mayClose whenever lines remain, and a programmatic show resets the
 * date, the tab and the query page.
 */
#include "documents/ui/DocumentWindow.h"

#include "app/Database.h"
#include "documents/Posting.h"
#include "documents/ui/DocumentQueryPage.h"
#include "ui/Controls.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using controls::button;
using controls::named;

DocumentWindow::DocumentWindow(Description description, QWidget *parent)
    : QDialog(parent), description_(std::move(description))
{
    // The object name comes from className so each document kind's window can be told apart.
    setObjectName(description_.className);
    setWindowTitle(description_.title);
    auto *outer = new QVBoxLayout(this);
    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    // A document without a query page shows no tab bar.
    PageControl1->setTabBarAutoHide(true);
    outer->addWidget(PageControl1);

    auto *entry = named<QWidget>(PageControl1, QStringLiteral("TabSheet1"));
    entryLayout_ = new QVBoxLayout(entry);
    // The header has a left and a right form column; the date goes first in the left one.
    const auto [head, left, right] = controls::documentHeader(entry);
    headerLeft = left;
    headerRight = right;
    dp1 = controls::datePicker(head, QStringLiteral("dp1"));
    headerLeft->addRow(description_.dateCaption, dp1);
    entryLayout_->addWidget(head);

    if (description_.lines) {
        const Lines &l = *description_.lines;
        auto *ops = new QHBoxLayout;
        Button1 = button(entry, QStringLiteral("Button1"), QStringLiteral("添加产品"));
        Button2 = button(entry, QStringLiteral("Button2"), QStringLiteral("删除产品"));
        ops->addWidget(Button1);
        ops->addWidget(Button2);
        // The barcode row appears only for kinds that scan, after a 24-pixel gap.
        if (l.scan) {
            ops->addSpacing(24);
            ops->addLayout(scanRow(entry));
        }
        ops->addStretch(1);
        entryLayout_->addLayout(ops);

        lineSplit = new QSplitter(Qt::Horizontal, entry);
        DBGridEh1 = named<QTableView>(lineSplit, QStringLiteral("DBGridEh1"));
        QWidget *list = DBGridEh1;
        if (l.quantityFooter) DBGridEh1Footer = named<QLabel>(entry, QStringLiteral("DBGridEh1Footer"));
        // A frame is added when there is a title or a footer. A titled frame is a group box; an
        // untitled one is a plain widget with zero margins so the grid keeps its full width.
        if (!l.title.isEmpty() || DBGridEh1Footer) {
            QWidget *frame = l.title.isEmpty() ? new QWidget(lineSplit) : new QGroupBox(l.title, lineSplit);
            auto *v = new QVBoxLayout(frame);
            if (l.title.isEmpty()) v->setContentsMargins(0, 0, 0, 0);
            v->addWidget(DBGridEh1, 1);
            if (DBGridEh1Footer) {
                DBGridEh1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                v->addWidget(DBGridEh1Footer);
            }
            list = frame;
        }
        lineSplit->addWidget(list);
        entryLayout_->addWidget(lineSplit, 1);

        // The lines list uses the database given in the Lines description, not a connection held
        // by the window.
        lines_ = new RecordList(*l.database, l.table, this);
        // The work table's existing rows are shown in id order from the start.
        guarded([&] { lines_->load(QStringLiteral("select * from %1 order by id").arg(l.table)); });
        lines_->attach(DBGridEh1, l.columns, l.editable);
        connect(Button1, &QPushButton::clicked, this, &DocumentWindow::Button1Click);
        connect(Button2, &QPushButton::clicked, this, &DocumentWindow::Button2Click);
        connect(DBGridEh1, &QTableView::clicked, this, &DocumentWindow::DBGridEh1CellClick);
        connect(lines_, &RecordList::currentRowChanged, this, [this](int) { lineChanged(); });
    }

    // The stretch pushes the buttons to the right; addButton later inserts extra buttons before
    // 保存.
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch(1);
    saveButton = button(entry, description_.saveName, QStringLiteral("保存"));
    closeButton = button(entry, description_.closeName, QStringLiteral("关闭"));
    buttonRow_->addWidget(saveButton);
    buttonRow_->addWidget(closeButton);
    entryLayout_->addLayout(buttonRow_);
    PageControl1->addTab(entry, description_.entryCaption);
    connect(saveButton, &QPushButton::clicked, this, &DocumentWindow::saveClick);
    connect(closeButton, &QPushButton::clicked, this, &DocumentWindow::closeClick);
    resize(description_.width, description_.height);
}

// Builds the failure message from a prefix plus the error text. A DbError supplies its own text,
// and an empty text falls back to DbError::fallbackText.
QString DocumentWindow::failureText(const QString &prefix, const std::exception &e)
{
    QString text = QString::fromUtf8(e.what()).trimmed();
    if (const auto *d = dynamic_cast<const DbError *>(&e)) text = d->text();
    if (text.isEmpty()) text = DbError::fallbackText();
    return prefix + text;
}

// Both the 确定 button and Enter in the barcode field run Button9Click.
QHBoxLayout *DocumentWindow::scanRow(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    Edit1 = named<QLineEdit>(parent, QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    Button9 = button(parent, QStringLiteral("Button9"), QStringLiteral("确定"));
    row->addWidget(new QLabel(QStringLiteral("请刷条形码"), parent));
    row->addWidget(Edit1);
    row->addWidget(Button9);
    connect(Button9, &QPushButton::clicked, this, &DocumentWindow::Button9Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &DocumentWindow::Button9Click);
    return row;
}

// The combo is made a child of the form column's widget before it is added as a row with its
// caption.
QComboBox *DocumentWindow::comboField(QFormLayout *column, const QString &name, const QString &caption, bool editable)
{
    auto *c = named<QComboBox>(column->parentWidget(), name);
    c->setEditable(editable);
    c->setMinimumWidth(160);
    column->addRow(caption, c);
    return c;
}

QLineEdit *DocumentWindow::textField(QFormLayout *column, const QString &name, const QString &caption)
{
    auto *e = named<QLineEdit>(column->parentWidget(), name);
    column->addRow(caption, e);
    return e;
}

// Enter moves through the given fields in order and ends on 保存.
void DocumentWindow::enterWalks(const QList<QWidget *> &fields) { entrykeys::enterMovesOn(this, fields, saveButton); }

QPushButton *DocumentWindow::addButton(const QString &name, const QString &caption)
{
    QPushButton *b = button(saveButton->parentWidget(), name, caption);
    buttonRow_->insertWidget(buttonRow_->indexOf(saveButton), b);
    return b;
}

// Index 1 places the area directly after the header, which is the layout's first item.
void DocumentWindow::setLineArea(QWidget *area) { entryLayout_->insertWidget(1, area, 1); }

void DocumentWindow::setQueryPage(DocumentQueryPage *page)
{
    queryPage_ = page;
    // With queryBelow the page sits in a group box on the entry tab, sharing the spare height.
    // Otherwise it becomes a second tab, which makes the auto-hidden tab bar appear.
    if (description_.queryBelow) {
        auto *b = new QGroupBox(description_.queryCaption, PageControl1->widget(0));
        (new QVBoxLayout(b))->addWidget(page);
        entryLayout_->addWidget(b, 1);
        return;
    }
    page->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(page, description_.queryCaption);
}

bool DocumentWindow::onQueryPage() const { return queryPage_ && PageControl1->currentWidget() == queryPage_; }

void DocumentWindow::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for example on restore. Only a show requested
    // by the program resets the window.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void DocumentWindow::FormShow()
{
    dp1->setDate(QDate::currentDate());
    PageControl1->setCurrentIndex(0);
    if (queryPage_) queryPage_->reset();
}

void DocumentWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the field or grid that has it (scanning, header fields, cell
    // edits); what reaches the window stores a pending cell and never closes or posts.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // On the query tab, the page's own keyPressEvent has already handled Enter, so nothing is
        // done here.
        if (!onQueryPage()) commitPendingEdits();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Any row left in the work table counts as unsaved.
bool DocumentWindow::hasUnsavedLines() const { return lines_ && !lines_->isEmpty(); }

void DocumentWindow::reject()
{
    // Escape and the close button both come through here, so leaving always passes the mayClose
    // question.
    if (entrykeys::mayClose(hasUnsavedLines())) QDialog::reject();
}

void DocumentWindow::closeClick() { reject(); }

// Reloads the work table in id order, totals 数量 into the footer when the kind has one, and then
// updates the current-line display.
void DocumentWindow::loadLines()
{
    if (!lines_) return;
    guarded([&] {
        lines_->load(QStringLiteral("select * from %1 order by id").arg(lines_->table()));
        DBGridEh1->resizeColumnsToContents();
        if (DBGridEh1Footer)
            DBGridEh1Footer->setText(QStringLiteral("数量合计：") + lines_->sums({QStringLiteral("数量")})[0].toString());
    });
    lineChanged();
}

void DocumentWindow::DBGridEh1CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    lines_->setCurrentRow(index.row());
    lineChanged();
}

// The id is read before cancel, so the row to delete is the one selected even if an edit is
// discarded.
void DocumentWindow::Button2Click()
{
    if (!lines_ || lines_->isEmpty() || lines_->currentRow() < 0) return;
    const qint64 id = sqlvalue::wholeNumber(lines_->current(QStringLiteral("id")));
    lines_->cancel();
    guarded([&] { deleteLine(id); });
    loadLines();
    linesChanged();
}

// Closes an open cell editor and stores the row being edited. It returns false only when that
// store fails.
bool DocumentWindow::commitPendingEdits()
{
    if (!lines_) return true;
    entrykeys::commitOpenEditor(DBGridEh1);
    return lines_->state() != RecordList::State::Edit || lines_->post();
}

void DocumentWindow::refuse(const QString &text)
{
    // Whether a refusal shows as an error or as information depends on the kind's refusalIsError
    // flag.
    if (description_.refusalIsError) messages().error(text);
    else messages().information(text);
}

void DocumentWindow::saveClick()
{
    // An edit that cannot be stored stops the save before any check runs.
    if (!commitPendingEdits()) return;
    // Refusals and questions come before the posting starts; none is asked inside it.
    try {
        if (!checkBeforePosting()) return;
    } catch (const InputError &e) {
        refuse(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    QString number;
    try {
        // InputError is caught before std::exception, so refusals raised during posting keep their
        // plain text without the failure prefix.
        number = postDocument();
    } catch (const InputError &e) {
        refuse(e.text());
        return;
    } catch (const std::exception &e) {
        // Rolled back: nothing was stored, the window stays open with every line.
        messages().error(failureText(description_.failed, e));
        // Runs after the message, with the lines still in place.
        postingFailed();
        return;
    }
    messages().information(doneText(number));
    posted(number);
}

QString DocumentWindow::doneText(const QString &number) const
{
    // Example: with done set to "单据%1已保存" and number D01, the message reads 单据D01已保存. A text with
    // no %1 is shown as it stands.
    return description_.done.contains(QStringLiteral("%1")) ? description_.done.arg(number) : description_.done;
}

// By default a successful post closes the dialog as accepted.
void DocumentWindow::posted(const QString &) { accept(); }
