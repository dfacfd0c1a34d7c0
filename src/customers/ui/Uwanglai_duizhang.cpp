/*
 * Shows a statement of account for one supplier or one wholesale customer over a date range. The
 * radio buttons pick the side, which decides the partner names in the combo. On show, the range
 * resets to January 1st through today. Button1 builds statement_ through accounts::statement and
 * draws it into the grid and the two labels. Button2 rebuilds it the same way and writes it to a
 * spreadsheet. Changing side resets statement_ and clears every shown result.
 */
#include "customers/ui/Uwanglai_duizhang.h"

#include "app/Udm.h"
#include "customers/Spreadsheet.h"
#include "documents/Posting.h"
#include "ui/Controls.h"
#include "ui/FileChooser.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using controls::button;
using controls::named;

namespace {

QString cellText(const QVariant &v)
{
    // Null or invalid values give empty cells. Money and dates get fixed formats, and everything
    // else uses QVariant's own conversion.
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>().toString();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

} // namespace

TFwanglai_duizhang::TFwanglai_duizhang(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFwanglai_duizhang"));
    setWindowTitle(QStringLiteral("往来对账"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    rb1 = named<QRadioButton>(this, QStringLiteral("rb1"));
    rb1->setText(QStringLiteral("供货商"));
    rb2 = named<QRadioButton>(this, QStringLiteral("rb2"));
    rb2->setText(QStringLiteral("批发客户"));
    // rb1 is checked before toggled is connected, so construction does not fill partners. The
    // first fill happens on show.
    rb1->setChecked(true);
    ComboBox1 = named<QComboBox>(this, QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // NoInsert keeps typed names out of the list, but Button1 still queries whatever text is
    // typed.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(180);
    dp1 = named<QDateEdit>(this, QStringLiteral("dp1"));
    dp2 = named<QDateEdit>(this, QStringLiteral("dp2"));
    for (QDateEdit *d : {dp1, dp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("查询"));
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("导出Excel"));
    Button3 = button(this, QStringLiteral("Button3"), QStringLiteral("关闭"));
    bar->addWidget(rb1);
    bar->addWidget(rb2);
    bar->addWidget(ComboBox1);
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    bar->addWidget(dp1);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    bar->addWidget(dp2);
    bar->addWidget(Button1);
    bar->addStretch(1);
    bar->addWidget(Button2);
    bar->addWidget(Button3);
    outer->addLayout(bar);
    StringGrid1 = named<QTableWidget>(this, QStringLiteral("StringGrid1"));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->verticalHeader()->setVisible(false);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(StringGrid1, 1);
    Label2 = named<QLabel>(this, QStringLiteral("Label2"));
    Label1 = named<QLabel>(this, QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    outer->addWidget(Label2);
    outer->addWidget(Label1);

    // Only rb1 is watched. Since the two buttons are exclusive, each switch of side toggles rb1
    // exactly once.
    connect(rb1, &QRadioButton::toggled, this, [this](bool) { rbClick(); });
    connect(Button1, &QPushButton::clicked, this, &TFwanglai_duizhang::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFwanglai_duizhang::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFwanglai_duizhang::Button3Click);
    // Enter in the partner's name shows the statement.
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TFwanglai_duizhang::Button1Click);
    resize(1000, 620);
}

void TFwanglai_duizhang::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

accounts::Side TFwanglai_duizhang::side() const
{
    return rb2->isChecked() ? accounts::Side::Customer : accounts::Side::Supplier;
}

void TFwanglai_duizhang::FormShow()
{
    const QDate today = QDate::currentDate();
    // Each programmatic show resets the range to January 1st of this year through today.
    dp1->setDate(QDate(today.year(), 1, 1));
    dp2->setDate(today);
    fillPartners();
}

void TFwanglai_duizhang::fillPartners()
{
    // Resetting statement_ with the grid means the old side's statement is not kept after a side
    // change.
    statement_.reset();
    StringGrid1->clear();
    StringGrid1->setRowCount(0);
    StringGrid1->setColumnCount(0);
    Label1->clear();
    Label2->clear();
    guarded([&] {
        ComboBox1->clear();
        ComboBox1->addItems(accounts::partners(DM->ADOConnection1, side()));
        // Selects the first partner, or none when the side has no partners.
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    });
}

void TFwanglai_duizhang::rbClick() { fillPartners(); }

void TFwanglai_duizhang::Button1Click()
{
    guarded([&] {
        try {
            statement_ = accounts::statement(DM->ADOConnection1, side(), ComboBox1->currentText(), dp1->date(), dp2->date());
            show(*statement_);
        } catch (const InputError &e) {
            messages().error(e.text());
        }
    });
}

void TFwanglai_duizhang::show(const accounts::Statement &s)
{
    const QStringList titles = accounts::statementTitles(s.side);
    const std::vector<QVariantList> rows = accounts::statementRows(s);
    StringGrid1->clear();
    StringGrid1->setColumnCount(int(titles.size()));
    StringGrid1->setHorizontalHeaderLabels(titles);
    StringGrid1->setRowCount(int(rows.size()));
    // Rows from index ending onward are summary rows and are bold. With 5 entries, rows 0 to 4 are
    // plain and row 5 onward is bold. The last row turns red when the statement does not agree.
    const int ending = int(s.entries.size());   // the rows after the lines: closing, documents, stored, difference
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c) {
            const QVariant &v = rows[std::size_t(r)][c];
            auto *item = new QTableWidgetItem(cellText(v));
            if (v.metaType() == QMetaType::fromType<Money>()) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r >= ending) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            if (r == int(rows.size()) - 1 && !s.agrees()) item->setForeground(Qt::red);
            StringGrid1->setItem(r, c, item);
        }
    }
    StringGrid1->resizeColumnsToContents();
    const QString word = accounts::info(s.side).balanceWord;
    // %1 is used twice, so the balance word appears in both the opening and stored labels.
    Label2->setText(QStringLiteral("期初%1：%2    %3前结余：%4    期末余额：%5    账上%1余额：%6")
                        .arg(word, s.opening.toString(), s.from.toString(QStringLiteral("yyyy-MM-dd")),
                             s.broughtForward.toString(), s.closing.toString(), s.stored.toString()));
    Label1->setText(s.verdict());
    Label1->setStyleSheet(s.agrees() ? QString() : QStringLiteral("color: red; font-weight: bold;"));
}

void TFwanglai_duizhang::Button2Click()
{
    // Rebuilds from the current inputs first, so the file follows what is on screen. The file name
    // is built from the statement's partner.
    Button1Click();
    if (!statement_) return;
    const QString path = chooseFileToWrite(QStringLiteral("导出对账单"), QStringLiteral("%1对账单.xlsx").arg(statement_->partner),
                                           QStringLiteral("Excel 文件 (*.xlsx)"), QStringLiteral(".xlsx"));
    if (path.isEmpty()) return;
    bool done = false;
    guarded([&] {
        try {
            accounts::exportStatement(*statement_, path);
            done = true;
        } catch (const SpreadsheetError &e) {
            messages().error(e.text());
        }
    });
    if (done) messages().information(QStringLiteral("导出完毕"));
}

void TFwanglai_duizhang::Button3Click() { reject(); }
