#pragma once

#include "customers/Accounts.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordList;

// The window of a payment to a supplier ("付款单") or a receipt of money from a
// wholesale customer ("收款单"): the partner with its current balance, the amount,
// how it was paid, who handled it and a remark; 保存 (or Enter in a field) posts it
// and lowers the balance. Below, the documents of the kind between two days.
class MoneyDocumentWindow : public QDialog {
    Q_OBJECT
public:
    MoneyDocumentWindow(accounts::Side side, const QString &className, const QString &caption, QWidget *parent = nullptr);

    QDateEdit *dp1;          // 日期
    QComboBox *ComboBox1;    // 供货商 / 客户名称
    QLineEdit *Edit5;        // the partner's balance now (read-only)
    QLineEdit *Edit1;        // 付款金额 / 收款金额
    QComboBox *ComboBox2;    // 付款方式 / 收款方式
    QComboBox *ComboBox3;    // 经手员工
    QLineEdit *Edit4;        // 备注
    QPushButton *Button1;    // 保存
    QPushButton *Button2;    // 关闭
    QDateEdit *dp2, *dp3;    // 开始日期, 结束日期 of the list
    QPushButton *Button3;    // 查询
    QTableView *DBGridEh1;   // past documents
    QLabel *DBGridEh1Footer;

    RecordList &documentList() { return *ADOQuery1; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ComboBox1Change();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing with an amount typed and not yet saved asks first.
    void reject() override;

private:
    accounts::Side side_;
    RecordList *ADOQuery1;
};
