#pragma once

#include "app/Money.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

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
