/*
 * Runs the sales query window: two RecordList models, one over sale lines and one over sale
 * headers, feed the 按商品 and 按订单 tabs, each tab with a footer of column sums. Button1Click builds a
 * salesquery::Filter from the checked options, loads both lists, writes both footers and keeps
 * both queries for export. Button2Click exports the current tab's last kept query to an .xlsx
 * file, in the list's current order, under a progress box that can be cancelled. FormShow clears
 * queried_, and export refuses to run until a query has succeeded since the last show.
 */
#include "sales/ui/Uxiaoshou_chaxun.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "customers/Spreadsheet.h"
#include "masterdata/Lookups.h"
#include "sales/SalesExport.h"
#include "sales/SalesQuery.h"
#include "ui/Controls.h"
#include "ui/FileChooser.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using controls::button;
using controls::named;

// A right-aligned label placed under a grid to hold its sum line.
QLabel *footer(QWidget *parent, const QString &name)
{
    auto *l = named<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Only the column names are taken, in order, as the columns the grid shows.
QStringList shownColumns(const std::vector<salesexport::Column> &columns)
{
    QStringList out;
    for (const auto &c : columns) out << c.name;
    return out;
}

} // namespace

TFxiaoshou_chaxun::TFxiaoshou_chaxun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxiaoshou_chaxun"));
    setWindowTitle(QStringLiteral("销售查询"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    CheckBox1 = named<QCheckBox>(this, QStringLiteral("CheckBox1"));
    CheckBox1->setText(QStringLiteral("时间从"));
    dp1 = named<QDateEdit>(this, QStringLiteral("dp1"));
    dp2 = named<QDateEdit>(this, QStringLiteral("dp2"));
    for (QDateEdit *d : {dp1, dp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    CheckBox2 = named<QCheckBox>(this, QStringLiteral("CheckBox2"));
    CheckBox2->setText(QStringLiteral("退货"));
    CheckBox4 = named<QCheckBox>(this, QStringLiteral("CheckBox4"));
    CheckBox4->setText(QStringLiteral("导购员"));
    ComboBox2 = named<QComboBox>(this, QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(100);
    CheckBox6 = named<QCheckBox>(this, QStringLiteral("CheckBox6"));
    CheckBox6->setText(QStringLiteral("会员卡"));
    Edit1 = named<QLineEdit>(this, QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(160);
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("查询"));
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("导出到excel"));
    bar->addWidget(CheckBox1);
    bar->addWidget(dp1);
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(dp2);
    bar->addWidget(CheckBox2);
    bar->addWidget(CheckBox4);
    bar->addWidget(ComboBox2);
    bar->addWidget(CheckBox6);
    bar->addWidget(Edit1);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch(1);
    outer->addLayout(bar);

    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    // Builds one tab page and hands its grid and footer back through the reference parameters, so
    // each member is set as its tab is added.
    auto page = [this](const QString &name, QTableView *&grid, QLabel *&foot, const QString &gridName) {
        auto *w = named<QWidget>(PageControl1, name);
        auto *v = new QVBoxLayout(w);
        grid = named<QTableView>(w, gridName);
        foot = footer(w, gridName + QStringLiteral("Footer"));
        v->addWidget(grid, 1);
        v->addWidget(foot);
        return w;
    };
    PageControl1->addTab(page(QStringLiteral("TabSheet1"), DBGridEh1, DBGridEh1Footer, QStringLiteral("DBGridEh1")),
                         QStringLiteral("按商品"));
    PageControl1->addTab(page(QStringLiteral("TabSheet2"), DBGridEh2, DBGridEh2Footer, QStringLiteral("DBGridEh2")),
                         QStringLiteral("按订单"));
    outer->addWidget(PageControl1, 1);

    Database &db = DM->ADOConnection1;
    ADOQuery1 = new RecordList(db, QStringLiteral("销售明细表"), this);
    ADOQuery2 = new RecordList(db, QStringLiteral("销售总表"), this);
    for (const auto &c : salesexport::lineColumns())
        if (c.title != c.name) ADOQuery1->setTitle(c.name, c.title);
    ADOQuery1->attach(DBGridEh1, shownColumns(salesexport::lineColumns()));
    ADOQuery2->attach(DBGridEh2, shownColumns(salesexport::headerColumns()));

    connect(Button1, &QPushButton::clicked, this, &TFxiaoshou_chaxun::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFxiaoshou_chaxun::Button2Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFxiaoshou_chaxun::Button1Click);
    resize(1200, 700);
}

void TFxiaoshou_chaxun::showEvent(QShowEvent *event)
{
    // Only a show from code maximizes and resets the window; restoring after minimizing keeps the
    // query on screen.
    if (!event->spontaneous()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFxiaoshou_chaxun::FormShow()
{
    // Both dates default to today; they apply only when CheckBox1 is checked.
    dp1->setDate(QDate::currentDate());
    dp2->setDate(QDate::currentDate());
    PageControl1->setCurrentIndex(0);
    // queried_ is cleared, so an export needs a new 查询 after each show.
    queried_ = false;
    guarded([&] {
        ComboBox2->clear();
        ComboBox2->addItems(GuideNames(DM->ADOConnection1));
        // Nothing is listed until 查询.
        salesquery::Filter none;
        // from lies one day after to, so the range contains no day at all.
        none.from = QDate(2000, 1, 2);
        none.to = QDate(2000, 1, 1);
        const auto l = salesquery::lines(none);
        const auto hd = salesquery::headers(none);
        ADOQuery1->load(l);
        ADOQuery2->load(hd);
    });
    DBGridEh1Footer->clear();
    DBGridEh2Footer->clear();
}

void TFxiaoshou_chaxun::Button1Click()
{
    // Each unchecked option leaves its part of the filter at its default, while returns always
    // follows CheckBox2.
    salesquery::Filter f;
    if (CheckBox1->isChecked()) {
        f.from = dp1->date();
        f.to = dp2->date();
    }
    f.returns = CheckBox2->isChecked();
    if (CheckBox4->isChecked()) f.guide = ComboBox2->currentText();
    if (CheckBox6->isChecked()) f.card = Edit1->text().trimmed();
    guarded([&] {
        const auto l = salesquery::lines(f);
        ADOQuery1->load(l);
        DBGridEh1->resizeColumnsToContents();
        const std::vector<Money> ls = ADOQuery1->sums(l.sumColumns);
        // The line footer reads sums 0 and 1 as sales and profit, so it relies on l.sumColumns
        // holding at least those two, in that order.
        DBGridEh1Footer->setText(QStringLiteral("销售额合计：%1    利润合计：%2").arg(ls[0].toString(), ls[1].toString()));
        const auto hd = salesquery::headers(f);
        ADOQuery2->load(hd);
        DBGridEh2->resizeColumnsToContents();
        const std::vector<Money> hs = ADOQuery2->sums(hd.sumColumns);
        QStringList parts;
        // The header footer labels each sum with its column's name, however many sum columns there
        // are.
        for (int i = 0; i < hd.sumColumns.size(); ++i)
            parts << QStringLiteral("%1合计：%2").arg(hd.sumColumns[i], hs[std::size_t(i)].toString());
        DBGridEh2Footer->setText(parts.join(QStringLiteral("    ")));
        // This is set only after both lists have loaded; if either query fails inside guarded,
        // queried_ and the kept queries stay as they were.
        queried_ = true;
        lastLines_ = l;
        lastHeaders_ = hd;
    });
}

void TFxiaoshou_chaxun::Button2Click()
{
    if (!queried_) {
        messages().information(QStringLiteral("请先查询"));
        return;
    }
    // Tab 0 exports the line query; any other tab exports the header query.
    const bool lines = PageControl1->currentIndex() == 0;
    const QString title = lines ? QStringLiteral("商品销售明细表") : QStringLiteral("订单明细表");
    const QString path = chooseFileToWrite(QStringLiteral("导出到excel"), title + QStringLiteral(".xlsx"),
                                           QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral(".xlsx"));
    if (path.isEmpty()) return;
    qint64 n = -2;   // -2: not written (an error was shown), -1: cancelled
    bool failed = false;
    guarded([&] {
        // The box appears only after 400 ms and, being neither auto-closed nor auto-reset, stays
        // open at its maximum until it goes out of scope.
        QProgressDialog box(QStringLiteral("正在导出%1……").arg(title), QStringLiteral("取消"), 0, 100, this);
        box.setWindowTitle(session().ProgramTitle);
        box.setWindowModality(Qt::WindowModal);
        box.setMinimumDuration(400);
        box.setAutoClose(false);
        box.setAutoReset(false);
        // The maximum is at least 1, so a total of 0 still gives a valid bar (max 1, value 0), and
        // done is capped at that maximum. Processing events keeps 取消 responsive, and returning
        // false asks the export to stop.
        const auto progress = [&box](qint64 done, qint64 total) {
            box.setMaximum(int(qMax<qint64>(total, 1)));
            box.setValue(int(qMin(done, qMax<qint64>(total, 1))));
            QApplication::processEvents();
            return !box.wasCanceled();
        };
        try {
            // In the list's current order, a title sort included.
            n = lines ? salesexport::exportList(DM->ADOConnection1, lastLines_, ADOQuery1->orderClause(),
                                                salesexport::lineColumns(), path, title, progress)
                      : salesexport::exportList(DM->ADOConnection1, lastHeaders_, ADOQuery2->orderClause(),
                                                salesexport::headerColumns(), path, title, progress);
        } catch (const SpreadsheetError &e) {
            messages().error(e.text());
            // failed makes sure no second message follows the spreadsheet fault.
            failed = true;
        }
    });
    if (failed) return;
    // When n is still -2 and failed is unset, the export returned no count and nothing more is
    // said.
    if (n == -1) messages().information(QStringLiteral("导出已取消"));
    else if (n >= 0) messages().information(QStringLiteral("导出完毕，共导出%1行到“%2”").arg(n).arg(QFileInfo(path).fileName()));
}
