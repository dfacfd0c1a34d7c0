#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class RecordList;

// "商品批发销售": goods sold to an account customer. The first page enters the sale
// (lines through the stock-out picker, a price per line, what is paid now) and
// posts it; the second lists past wholesales by bill, by line or summed by goods.
class TFshangpin_pifa : public QDialog {
    Q_OBJECT
public:
    explicit TFshangpin_pifa(QWidget *parent = nullptr);

    RecordList &lineList() { return *ADOQuery2; }       // DBGridEh1: 出库临时表
    RecordList &billList() { return *ADOQuery4; }       // DBGridEh4: the wholesales
    RecordList &billLineList() { return *ADOQuery5; }   // DBGridEh5: the clicked bill's lines
    RecordList &detailList() { return *ADOQuery3; }     // DBGridEh3: 明细表
    RecordList &summaryList() { return *ADOQuery1; }    // DBGridEh2: 汇总表

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 添加产品
    void Button2Click();   // 删除产品
    void Button3Click();   // 保存
    void Button4Click();   // 关闭
    void rbClick();        // rb1..rb3
    void Button5Click();   // 查询
    void DBGridEh4CellClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    // Closing with lines not yet posted asks first.
    void reject() override;

private:
    // Shows the entry list; with sums, both amounts become its sum (what was typed
    // as paid is kept after a failed posting).
    void loadLines(bool sums = true);
    void recomputeSums();
    bool storePrice();   // the price being typed, with its line's amount
    void showBillLines();

    QTabWidget *PageControl1;
    QDateEdit *dp1, *dp2, *dp3;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4;
    QLineEdit *Edit2, *Edit3, *Edit4;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
    QRadioButton *rb1, *rb2, *rb3;
    QCheckBox *CheckBox1;
    QTableView *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4, *DBGridEh5;
    QLabel *DBGridEh2Footer, *DBGridEh3Footer, *DBGridEh4Footer, *DBGridEh5Footer;
    QWidget *billsBox, *detailBox, *summaryBox;
    RecordList *ADOQuery1, *ADOQuery2, *ADOQuery3, *ADOQuery4, *ADOQuery5;
};
