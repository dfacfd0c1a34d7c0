#pragma once

#include "app/Money.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The small dialogs that change the checkout's cart before settlement. Each is
// created once and reused; the checkout sets what it gives before the modal show
// and reads what it returns after it. A value that is not a number is refused
// where it is taken, and the dialog stays open.

// 单品打折: the line's list amount A given; returns a rate in percent (100 when cancelled).
class TFdazhe : public QDialog {
    Q_OBJECT
public:
    explicit TFdazhe(QWidget *parent = nullptr);
    Money listAmount;                 // A = 单价 × 数量 of the line
    Money rate = Money::fromInt(100); // returned
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *Button1, *Button2;
public Q_SLOTS:
    void FormShow();
    void Edit1KeyPress();
    void Edit2KeyPress();
    void Button1Click();
    void Button2Click();
protected:
    void showEvent(QShowEvent *e) override;
};

// 成批打折: returns the text of Edit2; "0" means no change.
class TFchengpi_dazhe : public QDialog {
    Q_OBJECT
public:
    explicit TFchengpi_dazhe(QWidget *parent = nullptr);
    QLineEdit *Edit2;
    QPushButton *Button1, *Button2;
public Q_SLOTS:
    void Button1Click();
    void Button2Click();
};

// 修改数量: the line's quantity given; returns a quantity, 0 for no change.
class TFshuliang : public QDialog {
    Q_OBJECT
public:
    explicit TFshuliang(QWidget *parent = nullptr);
    Money given, quantity;
    QLineEdit *Edit2;
    QPushButton *Button1, *Button2;
public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;   // Escape returns the given quantity
};

// 修改单价: the line's sale price and name given; returns a price.
class Tfdanjia : public QDialog {
    Q_OBJECT
public:
    explicit Tfdanjia(QWidget *parent = nullptr);
    Money given, price;
    QString articleName;
    QLabel *Label2;
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2;
public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
protected:
    void showEvent(QShowEvent *e) override;
};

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
