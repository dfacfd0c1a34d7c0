#pragma once

#include "app/Money.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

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
