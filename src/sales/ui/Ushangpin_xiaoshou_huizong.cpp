/*
 * Shows the per-name sales summary for a period, both as a list with a footer of totals and as a
 * horizontal bar chart of quantities. Button1Click loads the list from salesquery::summary and
 * writes the footer, and drawChart builds the chart from the list's rows. chartDrawn_ ties the
 * two: each reset of the list marks the chart stale, and the chart is redrawn only when its page
 * is shown or a query runs while it is showing.
 */
#include "sales/ui/Ushangpin_xiaoshou_huizong.h"

#include "app/Udm.h"
#include "sales/SalesFigures.h"
#include "sales/SalesQuery.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/RecordList.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

using controls::button;
using controls::named;

} // namespace

TFshangpin_xiaoshou_huizong::TFshangpin_xiaoshou_huizong(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshangpin_xiaoshou_huizong"));
    setWindowTitle(QStringLiteral("商品销售汇总"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    CheckBox1 = named<QCheckBox>(this, QStringLiteral("CheckBox1"));
    CheckBox1->setText(QStringLiteral("开始日期从"));
    dp1 = named<QDateEdit>(this, QStringLiteral("dp1"));
    dp2 = named<QDateEdit>(this, QStringLiteral("dp2"));
    for (QDateEdit *d : {dp1, dp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("查询"));
    bar->addWidget(CheckBox1);
    bar->addWidget(dp1);
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(dp2);
    bar->addWidget(Button1);
    bar->addStretch(1);
    outer->addLayout(bar);

    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    auto *list = named<QWidget>(PageControl1, QStringLiteral("TabSheet1"));
    auto *lv = new QVBoxLayout(list);
    DBGridEh1 = named<QTableView>(list, QStringLiteral("DBGridEh1"));
    DBGridEh1Footer = named<QLabel>(list, QStringLiteral("DBGridEh1Footer"));
    DBGridEh1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBGridEh1Footer->setWordWrap(true);
    lv->addWidget(DBGridEh1, 1);
    lv->addWidget(DBGridEh1Footer);
    PageControl1->addTab(list, QStringLiteral("列表方式"));

    chart_ = new QChart;
    chart_->setTitle(QStringLiteral("商品销售汇总"));
    chart_->legend()->hide();
    Chart1 = new QChartView(chart_);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    // One row per name: a long list scrolls instead of squeezing the bars.
    ScrollBox1 = named<QScrollArea>(PageControl1, QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setWidget(Chart1);
    PageControl1->addTab(ScrollBox1, QStringLiteral("柱状图方式"));
    outer->addWidget(PageControl1, 1);

    ADOQuery1 = new RecordList(DM->ADOConnection1, salesfigures::kTable, this);
    ADOQuery1->setTitle(QStringLiteral("成本"), QStringLiteral("进价成本"));
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("金额合计"),
                                  QStringLiteral("成本"), QStringLiteral("毛利")});

    connect(Button1, &QPushButton::clicked, this, &TFshangpin_xiaoshou_huizong::Button1Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 1 is the chart tab; drawChart returns at once unless the list was reset since the
        // last drawing.
        if (page == 1) drawChart();
    });
    // A new order of the list is the chart's order too.
    connect(ADOQuery1, &QAbstractItemModel::modelReset, this, [this] { chartDrawn_ = false; });
    resize(1000, 640);
}

void TFshangpin_xiaoshou_huizong::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFshangpin_xiaoshou_huizong::FormShow()
{
    dp1->setDate(QDate::currentDate());
    dp2->setDate(QDate::currentDate());
    PageControl1->setCurrentIndex(0);
    guarded([&] {
        // A period from 2000-01-02 to 2000-01-01 starts a day after it ends, so no date falls in
        // it: the list opens with its columns and no rows, and the footer is cleared to match.
        salesquery::Period none{QDate(2000, 1, 2), QDate(2000, 1, 1)};
        const auto st = salesquery::summary(none, DM->ADOConnection1.engine());
        ADOQuery1->load(st);
    });
    DBGridEh1Footer->clear();
}

void TFshangpin_xiaoshou_huizong::Button1Click()
{
    salesquery::Period p;
    // Unchecked, p keeps its default dates and the date pickers are ignored.
    if (CheckBox1->isChecked()) {
        p.from = dp1->date();
        p.to = dp2->date();
    }
    guarded([&] {
        const auto st = salesquery::summary(p, DM->ADOConnection1.engine());
        ADOQuery1->load(st);
        DBGridEh1->resizeColumnsToContents();
        // The sums come back in the order of st.sumColumns, and five are read: quantity, amount,
        // cost, margin, and at index 4 the number of lines that stored no cost.
        const std::vector<Money> sums = ADOQuery1->sums(st.sumColumns);
        QString text = QStringLiteral("数量合计：%1    金额合计：%2    进价成本合计：%3    毛利合计：%4")
                           .arg(sums[0].toString(), sums[1].toString(), sums[2].toString(), sums[3].toString());
        const Money withoutCost = sums[4];
        // The note is added only when that count is not zero.
        if (withoutCost != Money())
            text += QStringLiteral("\n其中%1行销售没有记录成本，按0计入成本与毛利").arg(withoutCost.toString());
        DBGridEh1Footer->setText(text);
    });
    // A query made while the chart is showing redraws it now, since no tab switch will follow to
    // do it.
    if (PageControl1->currentIndex() == 1) drawChart();
}

void TFshangpin_xiaoshou_huizong::drawChart()
{
    if (chartDrawn_) return;
    chartDrawn_ = true;
    // removeAllSeries deletes the old series, while removeAxis only detaches an axis, so each axis
    // is deleted here.
    chart_->removeAllSeries();
    for (QAbstractAxis *a : chart_->axes()) {
        chart_->removeAxis(a);
        delete a;
    }
    guarded([&] { ADOQuery1->fetchAll(); });
    // The list's rows in its order, the first at the top.
    auto *set = new QBarSet(QStringLiteral("数量"));
    QStringList names;
    // Both bounds start at 0, so the axis always includes 0.
    double highest = 0, lowest = 0;
    // A horizontal bar category axis puts its first category at the bottom, so rows are appended
    // last first to put the list's first row at the top.
    for (int r = ADOQuery1->rowCount() - 1; r >= 0; --r) {
        const double v = Money::fromVariant(ADOQuery1->value(r, QStringLiteral("数量"))).toDouble();
        *set << v;
        highest = qMax(highest, v);
        lowest = qMin(lowest, v);
        names << ADOQuery1->value(r, QStringLiteral("品名")).toString();
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart_->addSeries(series);
    auto *y = new QBarCategoryAxis;
    y->append(names);
    y->setTruncateLabels(false);   // the whole name, however long
    auto *x = new QValueAxis;
    const double span = highest - lowest;
    // 15% of the span is added beyond each nonzero end to leave room for the outside labels.
    // Quantities 10 and 40 give a span of 40 and a range of 0 to 46; -5 and 20 give a span of 25
    // and a range of -8.75 to 23.75. With no rows, or all zeros, the range is 0 to 1.
    x->setRange(lowest < 0 ? lowest - span * 0.15 : 0, highest > 0 ? highest + span * 0.15 : 1);
    x->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(y, Qt::AlignLeft);
    chart_->addAxis(x, Qt::AlignBottom);
    series->attachAxis(y);
    series->attachAxis(x);
    // Grows with the names so the scroll area scrolls: 10 names need 10 × 26 + 120 = 380 pixels,
    // while 3 names give 198 and take the 240 floor.
    Chart1->setMinimumHeight(qMax(240, int(names.size()) * kBarRow + 120));
}
