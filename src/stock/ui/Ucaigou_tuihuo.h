#pragma once

#include <QDialog>

class PurchaseQueryPage;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordList;

// "采购退货": goods picked from a warehouse's stock go back to the supplier. The
// first page enters the return (lines through the stock-out picker, the money in
// the header) and posts it; the second lists past returns.
class TFcaigou_tuihuo : public QDialog {
    Q_OBJECT
public:
    explicit TFcaigou_tuihuo(QWidget *parent = nullptr);

    RecordList &lineList() { return *ADOQuery1; }   // DBGridEh1: 出库临时表
    PurchaseQueryPage *queryPage() const { return queryPage_; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 添加产品
    void Button2Click();   // 删除产品
    void Button3Click();   // 保存
    void Button4Click();   // 关闭

protected:
    void showEvent(QShowEvent *event) override;
    // Closing with lines not yet posted asks first.
    void reject() override;

private:
    void loadLines();

    QTabWidget *PageControl1;
    QDateEdit *dp1;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit2, *Edit3, *Edit4;
    QPushButton *Button1, *Button2, *Button3, *Button4;
    QTableView *DBGridEh1;
    QLabel *DBGridEh1Footer;
    RecordList *ADOQuery1;
    PurchaseQueryPage *queryPage_;
};
