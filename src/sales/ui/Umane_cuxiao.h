#pragma once

#include "app/Money.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// 满额促销: confirmed or not; the base, the threshold and the amount off.
class TFmane_cuxiao : public QDialog {
    Q_OBJECT
public:
    explicit TFmane_cuxiao(QWidget *parent = nullptr);
    bool confirmed = false;
    bool onSalePrice = false;   // "销售价" base
    Money threshold, off;
    QLineEdit *Edit1, *Edit2;
    QRadioButton *rb1, *rb2;
    QPushButton *Button1, *Button2;
public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
protected:
    void showEvent(QShowEvent *e) override;
};
