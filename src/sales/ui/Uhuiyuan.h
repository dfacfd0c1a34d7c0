#pragma once

#include "sales/MemberCard.h"

#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

// The member lookup of the checkout ("输入会员卡号"): a search by card, phone or
// name; Enter or a double click on a result chooses that member. `choice` is empty
// when it was closed without a choice.
class TFhuiyuan : public QDialog {
    Q_OBJECT
public:
    explicit TFhuiyuan(QWidget *parent = nullptr);

    sales::MemberChoice choice;

    QLineEdit *Edit1;
    QPushButton *Button1, *Button2;
    QTableWidget *DBGridEh1;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void DBGridEh1DblClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    std::vector<sales::MemberRow> found_;
};
