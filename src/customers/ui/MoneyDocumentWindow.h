#pragma once

#include "customers/Accounts.h"
#include "documents/ui/DocumentWindow.h"

class QComboBox;
class QLineEdit;
class RecordList;

// The window of a payment to a supplier ("付款单") or a receipt of money from a
// wholesale customer ("收款单"): the partner with its current balance, the amount,
// how it was paid, who handled it and a remark; 保存 (or Enter in a field) posts it
// and lowers the balance, and the window stays for the next one. Below, the
// documents of the kind between two days.
class MoneyDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    MoneyDocumentWindow(accounts::Side side, const QString &className, const QString &caption, QWidget *parent = nullptr);

    RecordList &documentList();   // DBGridEh1

public Q_SLOTS:
    void FormShow() override;
    void ComboBox1Change();

protected:
    QString postDocument() override;
    QString doneText(const QString &number) const override;
    void posted(const QString &number) override;
    // An amount typed and not yet saved is what closing would lose.
    bool hasUnsavedLines() const override;

private:
    accounts::Side side_;
    QComboBox *ComboBox1;    // 供货商 / 客户名称
    QLineEdit *Edit5;        // the partner's balance now (read-only)
    QLineEdit *Edit1;        // 付款金额 / 收款金额
    QComboBox *ComboBox2;    // 付款方式 / 收款方式
    QComboBox *ComboBox3;    // 经手员工
    QLineEdit *Edit4;        // 备注
    QString partner_;        // of the document just posted
    Money balance_;          // the partner's balance after it
};
