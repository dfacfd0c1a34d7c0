#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// 开班: asked by the checkout when its operator rings up a sale with no open shift.
// The cashier types the float put into the drawer; 确定 opens the shift (a float that
// is not a number, or below 0, is refused and the window stays), 取消 and Escape
// open nothing.
class TFkaiban : public QDialog {
    Q_OBJECT
public:
    explicit TFkaiban(QWidget *parent = nullptr);
    QString operatorName;   // set by the caller before the show
    bool opened = false;    // a shift is open after the show
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2;
public Q_SLOTS:
    void FormShow();
    void Button1Click();
protected:
    void showEvent(QShowEvent *e) override;
};
