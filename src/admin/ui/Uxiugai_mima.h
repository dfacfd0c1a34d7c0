/*
 * Declares the password-change dialog: three password fields, OK and Cancel, and slots for showing
 * and each button.
 */
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The logged-in operator changes their own password.
class Txiugai_mima : public QDialog {
    Q_OBJECT
public:
    explicit Txiugai_mima(QWidget *parent = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *Button1, *Button2;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};
