#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// 开班: asked by the checkout when its operator rings up a sale with no open shift.
// The cashier types the float put into the drawer; 确定 takes it (a float that is
// not a number, or below 0, is refused and the window stays), 取消 and Escape take
// nothing. The shift itself opens with the first sale stored after it, so a sale
// given up at the payment prompt leaves no shift behind.
class TFkaiban : public QDialog {
    Q_OBJECT
public:
    explicit TFkaiban(QWidget *parent = nullptr);
    bool confirmed = false;   // a float was given
    QString floatText;        // the float as typed, checked
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2;
public Q_SLOTS:
    void FormShow();
    void Button1Click();
protected:
    void showEvent(QShowEvent *e) override;
};
