#include "sales/ui/Ushangpin_xiaoshou_huizong.h"

#include "app/Udm.h"
#include "sales/SalesQuery.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/RecordList.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    Chart1 = new QChartView(chart_, PageControl1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    PageControl1->addTab(Chart1, QStringLiteral("柱状图方式"));
    outer->addWidget(PageControl1, 1);

    ADOQuery1 = new RecordList(DM->ADOConnection1, QStringLiteral("销售明细表"), this);
    ADOQuery1->setTitle(QStringLiteral("成本"), QStringLiteral("进价成本"));
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("金额合计"),
                                  QStringLiteral("成本"), QStringLiteral("毛利")});

    connect(Button1, &QPushButton::clicked, this, &TFshangpin_xiaoshou_huizong::Button1Click);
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
        salesquery::Period none{QDate(2000, 1, 2), QDate(2000, 1, 1)};
        const auto st = salesquery::summary(none);
        ADOQuery1->load(st);
    });
    DBGridEh1Footer->clear();
    chart_->removeAllSeries();
    for (QAbstractAxis *a : chart_->axes()) {
        chart_->removeAxis(a);
        delete a;
    }
}

void TFshangpin_xiaoshou_huizong::Button1Click()
{
    salesquery::Period p;
    if (CheckBox1->isChecked()) {
        p.from = dp1->date();
        p.to = dp2->date();
    }
    guarded([&] {
        Database &db = DM->ADOConnection1;
        const auto st = salesquery::summary(p);
        ADOQuery1->load(st);
        DBGridEh1->resizeColumnsToContents();
        const salesquery::SummaryTotals t = salesquery::summaryTotals(db, p);
        QString text = QStringLiteral("数量合计：%1    金额合计：%2    进价成本合计：%3    毛利合计：%4")
                           .arg((t.quantity + t.unknownQuantity).toString(), (t.amount + t.unknownAmount).toString(),
                                t.cost.toString(), t.margin.toString());
        if (t.unknownQuantity != Money() || t.unknownAmount != Money())
            text += QStringLiteral("\n其中未知商品（无法计算成本）：数量%1    金额%2（不计入成本与毛利）")
                        .arg(t.unknownQuantity.toString(), t.unknownAmount.toString());
        DBGridEh1Footer->setText(text);

        // The chart: one bar per name with its quantity written on it.
        chart_->removeAllSeries();
        for (QAbstractAxis *a : chart_->axes()) {
            chart_->removeAxis(a);
            delete a;
        }
        const std::vector<salesquery::ChartBar> bars = salesquery::summaryChart(db, p, kChartBars);
        auto *set = new QBarSet(QStringLiteral("数量"));
        QStringList names;
        double highest = 0;
        for (const auto &b : bars) {
            const double v = b.quantity.toDouble();
            *set << v;
            highest = qMax(highest, v);
            names << b.name;
        }
        auto *series = new QBarSeries;
        series->append(set);
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart_->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(names);
        x->setLabelsAngle(names.size() > 8 ? -45 : 0);
        auto *y = new QValueAxis;
        y->setRange(0, highest > 0 ? highest * 1.15 : 1);
        y->setLabelFormat(QStringLiteral("%.0f"));
        chart_->addAxis(x, Qt::AlignBottom);
        chart_->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
    });
}
