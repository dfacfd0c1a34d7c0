#pragma once

#include <QDialog>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordList;

// "商品销售汇总": quantity and amount sold per goods name over a period, with the
// cost at the purchase price and the margin, as a list and as a bar chart of the
// largest quantities.
class TFshangpin_xiaoshou_huizong : public QDialog {
    Q_OBJECT
public:
    explicit TFshangpin_xiaoshou_huizong(QWidget *parent = nullptr);

    // Bars of the chart: at most this many names, the rest summed into "其他".
    static constexpr int kChartBars = 20;

    RecordList &summaryList() { return *ADOQuery1; }   // DBGridEh1
    QChart *chart() const { return chart_; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 查询

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *CheckBox1;
    QDateEdit *dp1, *dp2;
    QPushButton *Button1;
    QTabWidget *PageControl1;
    QTableView *DBGridEh1;
    QLabel *DBGridEh1Footer;
    QChartView *Chart1;
    QChart *chart_;
    RecordList *ADOQuery1;
};
