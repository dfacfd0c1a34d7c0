#pragma once

#include "app/Money.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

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
