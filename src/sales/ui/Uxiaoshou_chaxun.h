#pragma once

#include "sales/SalesQuery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordList;

// "销售查询": the sale lines ("按商品") and sale headers ("按订单") with optional
// filters by period, returns, guide and member card; the shown list can be
// exported to an .xlsx file.
class TFxiaoshou_chaxun : public QDialog {
    Q_OBJECT
public:
    explicit TFxiaoshou_chaxun(QWidget *parent = nullptr);

    RecordList &lineList() { return *ADOQuery1; }     // DBGridEh1
    RecordList &headerList() { return *ADOQuery2; }   // DBGridEh2

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 查询
    void Button2Click();   // 导出到excel

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox4, *CheckBox6;
    QDateEdit *dp1, *dp2;
    QComboBox *ComboBox2;
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2;
    QTabWidget *PageControl1;
    QTableView *DBGridEh1, *DBGridEh2;
    QLabel *DBGridEh1Footer, *DBGridEh2Footer;
    RecordList *ADOQuery1, *ADOQuery2;
    bool queried_ = false;
    salesquery::Statement lastLines_, lastHeaders_;   // what the lists show, for the export
};
