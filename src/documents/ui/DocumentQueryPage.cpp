/*
 * A reusable query page built entirely from a Description. It has a top bar (optional date range,
 * optional view switch with an article-name filter, the query button and the owner's document
 * buttons) and grids, each backed by a RecordList. 查询 picks the statement of the checked view,
 * loads it into that view's list and fills its footer with database sums or a row count. Choosing
 * a document reloads its lines, and choosing a line redraws its size-by-colour breakdown. reset
 * returns every control to its opening state and loads each list with a period that matches
 * nothing.
 */
#include "documents/ui/DocumentQueryPage.h"

#include "masterdata/ui/SizeColourGridView.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using controls::named;

// A grid's footer label, right-aligned, that shows sums or a count.
QLabel *footer(QWidget *parent, const QString &name)
{
    auto *l = named<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The content gets stretch 1 so it takes the spare height, and the footer stays one line below it.
QGroupBox *box(QWidget *parent, const QString &title, QWidget *content, QLabel *f)
{
    auto *b = new QGroupBox(title, parent);
    auto *v = new QVBoxLayout(b);
    v->addWidget(content, 1);
    v->addWidget(f);
    return b;
}

// Named through controls::named like the page's other controls.
QRadioButton *radio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *r = named<QRadioButton>(parent, name);
    r->setText(caption);
    return r;
}

} // namespace

// Parts a kind lacks stay null. Whether the view radios, name filter, line and summary grids exist
// depends on hasViews (a lines statement exists). The document-lines grid depends on
// documentLines, and the breakdown grid on breakdown.
DocumentQueryPage::DocumentQueryPage(Database &db, Description description, QWidget *parent)
    : QWidget(parent), db_(db), description_(std::move(description))
{
    auto *outer = new QVBoxLayout(this);
    // Kept so addFilter can later insert owner fields just before the query button.
    auto *bar = bar_ = new QHBoxLayout;
    if (description_.dated) {
        dp2 = controls::datePicker(this, QStringLiteral("dp2"));
        dp3 = controls::datePicker(this, QStringLiteral("dp3"));
        bar->addWidget(new QLabel(QStringLiteral("开始日期"), this));
        bar->addWidget(dp2);
        bar->addWidget(new QLabel(QStringLiteral("结束日期"), this));
        bar->addWidget(dp3);
    }
    if (hasViews()) {
        rb1 = radio(this, QStringLiteral("rb1"), QStringLiteral("单据表"));
        rb2 = radio(this, QStringLiteral("rb2"), QStringLiteral("明细表"));
        rb3 = radio(this, QStringLiteral("rb3"), QStringLiteral("汇总表"));
        rb1->setChecked(true);
        for (QRadioButton *r : {rb1, rb2, rb3}) bar->addWidget(r);
        CheckBox1 = named<QCheckBox>(this, QStringLiteral("CheckBox1"));
        CheckBox1->setText(QStringLiteral("商品名称"));
        bar->addWidget(CheckBox1);
        ComboBox4 = named<QComboBox>(this, QStringLiteral("ComboBox4"));
        ComboBox4->setEditable(true);
        ComboBox4->setMinimumWidth(140);
        bar->addWidget(ComboBox4);
    }
    Button5 = controls::button(this, description_.queryButtonName, QStringLiteral("查询"));
    bar->addWidget(Button5);
    // Holds the buttons added by addDocumentButton; rbClick shows it only while 单据表 is checked.
    documentButtons_ = new QWidget(this);
    auto *buttons = new QHBoxLayout(documentButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(documentButtons_);
    bar->addStretch(1);
    outer->addLayout(bar);

    // 单据表: the documents above, the lines of the current one (and its breakdown) below.
    DBGridEh4 = named<QTableView>(this, description_.documentsGridName);
    DBGridEh4Footer = footer(this, description_.documentsGridName + QStringLiteral("Footer"));
    // The documents list exists for every kind, so ADOQuery4 is never null after construction.
    ADOQuery4 = new RecordList(db_, description_.documentsTable, this);
    // Gathered so the column titles below are applied to every list that exists.
    std::vector<RecordList *> lists{ADOQuery4};
    if (description_.documentLines) {
        DBGridEh5 = named<QTableView>(this, description_.documentLinesGridName);
        DBGridEh5Footer = footer(this, description_.documentLinesGridName + QStringLiteral("Footer"));
        auto *split = new QSplitter(Qt::Vertical, this);
        split->addWidget(box(split, description_.documentsTitle, DBGridEh4, DBGridEh4Footer));
        QWidget *lineArea = DBGridEh5;
        if (description_.breakdown) {
            // Created without a parent; it is reparented when box adds it to the group box layout.
            lineArea = new QSplitter(Qt::Horizontal);
            StringGrid3 = named<SizeColourGridView>(lineArea, QStringLiteral("StringGrid3"));
            StringGrid3->setReadOnly(true);
            // The cast is valid because this branch has just made lineArea a QSplitter.
            auto *s = static_cast<QSplitter *>(lineArea);
            s->addWidget(DBGridEh5);
            s->addWidget(StringGrid3);
            s->setStretchFactor(0, 3);
            s->setStretchFactor(1, 2);
        }
        split->addWidget(box(split, description_.documentLinesTitle, lineArea, DBGridEh5Footer));
        // The whole splitter is the documents view, so rbClick hides the documents and their lines
        // together.
        documentsBox = split;
        ADOQuery5 = new RecordList(db_, description_.linesTable, this);
        lists.push_back(ADOQuery5);
    } else {
        // The documents alone fill the page, without a box of their own.
        documentsBox = new QWidget(this);
        auto *v = new QVBoxLayout(documentsBox);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(DBGridEh4, 1);
        v->addWidget(DBGridEh4Footer);
    }
    outer->addWidget(documentsBox, 1);
    if (hasViews()) {
        DBGridEh3 = named<QTableView>(this, QStringLiteral("DBGridEh3"));
        DBGridEh2 = named<QTableView>(this, QStringLiteral("DBGridEh2"));
        DBGridEh3Footer = footer(this, QStringLiteral("DBGridEh3Footer"));
        DBGridEh2Footer = footer(this, QStringLiteral("DBGridEh2Footer"));
        linesBox = box(this, QStringLiteral("明细表"), DBGridEh3, DBGridEh3Footer);
        summaryBox = box(this, QStringLiteral("汇总表"), DBGridEh2, DBGridEh2Footer);
        outer->addWidget(linesBox, 1);
        outer->addWidget(summaryBox, 1);
        // Both the line and summary lists take their column definitions from linesTable.
        ADOQuery3 = new RecordList(db_, description_.linesTable, this);
        ADOQuery2 = new RecordList(db_, description_.linesTable, this);
        lists.push_back(ADOQuery3);
        lists.push_back(ADOQuery2);
    }
    for (RecordList *l : lists)
        for (auto t = description_.titles.cbegin(); t != description_.titles.cend(); ++t) l->setTitle(t.key(), t.value());
    ADOQuery4->attach(DBGridEh4, description_.documentColumns);
    if (ADOQuery5) ADOQuery5->attach(DBGridEh5, description_.lineColumns);
    if (hasViews()) {
        ADOQuery3->attach(DBGridEh3, description_.lineColumns);
        ADOQuery2->attach(DBGridEh2, description_.summaryColumns);
        // toggled fires for the button being unchecked as well as the one being checked, so the on
        // test runs rbClick once per switch.
        for (QRadioButton *r : {rb1, rb2, rb3}) connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on) rbClick();
            });
        // Pressing Enter in the name filter's editor runs the query directly.
        connect(ComboBox4->lineEdit(), &QLineEdit::returnPressed, this, &DocumentQueryPage::Button5Click);
    }

    connect(Button5, &QPushButton::clicked, this, &DocumentQueryPage::Button5Click);
    connect(DBGridEh4, &QTableView::clicked, this, &DocumentQueryPage::DBGridEh4CellClick);
    if (ADOQuery5) {
        connect(DBGridEh5, &QTableView::clicked, this, &DocumentQueryPage::DBGridEh5CellClick);
        // Moving through the documents with the keyboard shows their lines too.
        connect(ADOQuery4, &RecordList::currentRowChanged, this, [this](int) { showDocumentLines(); });
        connect(ADOQuery5, &RecordList::currentRowChanged, this, [this](int) { showBreakdown(); });
    }
    // Runs last, once every list is attached and connected, so the first load already fills the
    // grids.
    reset();
}

void DocumentQueryPage::reset()
{
    // dp2 and dp3 are created together, so checking one covers both.
    if (dp2) {
        // Example: a monthsBack of 3 puts 开始日期 three months before today; 0 leaves it at today.
        dp2->setDate(QDate::currentDate().addMonths(-description_.monthsBack));
        dp3->setDate(QDate::currentDate());
    }
    if (hasViews()) {
        CheckBox1->setChecked(false);
        ComboBox4->setEditText(QString());
        // setChecked on an already checked button emits no toggled signal. In that case rbClick is
        // called directly; otherwise the toggle runs it through the connection.
        if (rb1->isChecked()) rbClick();
        else rb1->setChecked(true);
    }
    // Nothing is listed until 查询: an empty period.
    const Period none{QDate(2000, 1, 2), QDate(2000, 1, 1), std::nullopt};
    guarded([&] {
        ADOQuery4->load(description_.documents(none));
        // An empty number is what currentDocumentNumber returns when no document is current.
        if (ADOQuery5) ADOQuery5->load(description_.documentLines(QString()));
        if (hasViews()) {
            ADOQuery3->load(description_.lines(none));
            ADOQuery2->load(description_.summary(none));
        }
    });
    // Footers of grids this kind lacks are null and are skipped.
    for (QLabel *f : {DBGridEh2Footer, DBGridEh3Footer, DBGridEh4Footer, DBGridEh5Footer})
        if (f) f->clear();
    if (StringGrid3) StringGrid3->setGrid(SizeColourGrid());
}

// Reparents the owner's field to the page and places it just left of the query button.
void DocumentQueryPage::addFilter(QWidget *field)
{
    field->setParent(this);
    bar_->insertWidget(bar_->indexOf(Button5), field);
}

QPushButton *DocumentQueryPage::addDocumentButton(const QString &objectName, const QString &caption)
{
    QPushButton *b = controls::button(documentButtons_, objectName, caption);
    documentButtons_->layout()->addWidget(b);
    return b;
}

QString DocumentQueryPage::currentDocumentNumber() const
{
    // A negative current row means the list is empty or nothing is selected.
    if (ADOQuery4->currentRow() < 0) return QString();
    return ADOQuery4->current(description_.numberColumn).toString();
}

DocumentQueryPage::Period DocumentQueryPage::period() const
{
    // Undated pages return a default Period with null dates and no name.
    if (!dp2) return {};
    Period p{dp2->date(), dp3->date(), std::nullopt};
    // The name is sent only when the box is ticked and a line view is checked. It is trimmed, so a
    // value of just spaces becomes an empty name, not a missing one.
    if (hasViews() && CheckBox1->isChecked() && !rb1->isChecked()) p.articleName = ComboBox4->currentText().trimmed();
    return p;
}

void DocumentQueryPage::rbClick()
{
    // Exactly one of the three boxes is visible, following the checked radio.
    const bool documents = rb1->isChecked();
    documentsBox->setVisible(documents);
    linesBox->setVisible(rb2->isChecked());
    summaryBox->setVisible(rb3->isChecked());
    // The name filter belongs to the line views; the document view acts on documents.
    if (documents) CheckBox1->setChecked(false);
    CheckBox1->setVisible(!documents);
    ComboBox4->setVisible(!documents);
    documentButtons_->setVisible(documents);
}

void DocumentQueryPage::keyPressEvent(QKeyEvent *event)
{
    // The query runs no matter which child widget had focus when Enter came up to the page.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Button5Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Writes one "title合计：value" part per summed column, joined by four spaces.
void DocumentQueryPage::showSums(RecordList &list, QLabel *label, const QStringList &columns)
{
    // sums returns one value per column, in the same order, so index i pairs each column with its
    // total.
    const std::vector<Money> sums = list.sums(columns);
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        const QString &c = columns[i];
        // The title is looked up in sumTitles first, then titles, then falls back to the column
        // name. Example: column 数量 with only titles mapping it to 件数 and a sum of 12 gives
        // "件数合计：12".
        const QString title = description_.sumTitles.value(c, description_.titles.value(c, c));
        parts << QStringLiteral("%1合计：%2").arg(title, sums[std::size_t(i)].toString());
    }
    label->setText(parts.join(QStringLiteral("    ")));
}

void DocumentQueryPage::Button5Click()
{
    // Only dated pages check the range; equal dates are allowed.
    if (dp2 && dp2->date() > dp3->date()) {
        messages().information(QStringLiteral("开始日期不能晚于结束日期"));
        return;
    }
    const Period p = period();
    guarded([&] {
        // Pages without views always take the documents branch.
        if (!hasViews() || rb1->isChecked()) {
            const Statement st = description_.documents(p);
            ADOQuery4->load(st);
            DBGridEh4->resizeColumnsToContents();
            if (!st.sumColumns.isEmpty()) {
                showSums(*ADOQuery4, DBGridEh4Footer, st.sumColumns);
            } else {
                // The list opens lazily, so every row is fetched first; otherwise rowCount would
                // count only the rows fetched so far.
                ADOQuery4->fetchAll();
                DBGridEh4Footer->setText(description_.countText.arg(ADOQuery4->rowCount()));
            }
            // Reloads the lines for whichever document is current after the new load.
            showDocumentLines();
        } else if (rb2->isChecked()) {
            const Statement st = description_.lines(p);
            ADOQuery3->load(st);
            DBGridEh3->resizeColumnsToContents();
            showSums(*ADOQuery3, DBGridEh3Footer, st.sumColumns);
        } else {
            const Statement st = description_.summary(p);
            ADOQuery2->load(st);
            DBGridEh2->resizeColumnsToContents();
            showSums(*ADOQuery2, DBGridEh2Footer, st.sumColumns);
        }
    });
}

// Loads the lines of the current document, fills their footer and then redraws the breakdown of
// the current line.
void DocumentQueryPage::showDocumentLines()
{
    if (!ADOQuery5) return;
    guarded([&] {
        const Statement st = description_.documentLines(currentDocumentNumber());
        ADOQuery5->load(st);
        DBGridEh5->resizeColumnsToContents();
        // A lines statement with no sum columns clears the footer, so no stale totals remain from
        // the last document.
        if (st.sumColumns.isEmpty()) DBGridEh5Footer->clear();
        else showSums(*ADOQuery5, DBGridEh5Footer, st.sumColumns);
        showBreakdown();
    });
}

void DocumentQueryPage::showBreakdown()
{
    if (!StringGrid3) return;
    // StringGrid3 exists only where ADOQuery5 does, so dereferencing it here is valid. With no
    // current line the grid is emptied.
    if (ADOQuery5->currentRow() < 0) {
        StringGrid3->setGrid(SizeColourGrid());
        return;
    }
    guarded([&] { StringGrid3->setGrid(description_.breakdown(db_, *ADOQuery5)); });
}

// Makes the clicked row current and shows its lines. A valid index is required because a click
// outside the rows gives an invalid one.
void DocumentQueryPage::DBGridEh4CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery4->setCurrentRow(index.row());
    showDocumentLines();
}

// Same as the documents click, but for a line and its breakdown.
void DocumentQueryPage::DBGridEh5CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery5->setCurrentRow(index.row());
    showBreakdown();
}
