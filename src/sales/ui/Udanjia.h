#pragma once

#include "app/Money.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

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
