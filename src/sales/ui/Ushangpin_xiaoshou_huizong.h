#pragma once

#include <QDialog>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class RecordList;

// "商品销售汇总": quantity and amount sold per goods name over a period, with the
// cost stored on the lines and the margin, as a list and as a chart of one
// horizontal bar per name (the list's rows in the list's order), in a scrolling view.
class TFshangpin_xiaoshou_huizong : public QDialog {
    Q_OBJECT
public:
    explicit TFshangpin_xiaoshou_huizong(QWidget *parent = nullptr);

    // Height of one bar's row in the chart, in pixels.
    static constexpr int kBarRow = 26;

    RecordList &summaryList() { return *ADOQuery1; }   // DBGridEh1
    QChart *chart() const { return chart_; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 查询
    // Draws the chart from the list's rows (when its page is shown).
    void drawChart();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *CheckBox1;
    QDateEdit *dp1, *dp2;
    QPushButton *Button1;
    QTabWidget *PageControl1;
    QTableView *DBGridEh1;
    QLabel *DBGridEh1Footer;
    QScrollArea *ScrollBox1;
    QChartView *Chart1;
    QChart *chart_;
    bool chartDrawn_ = true;
    RecordList *ADOQuery1;
};
