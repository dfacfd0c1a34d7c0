#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Data initialisation: empties the chosen groups of data behind the access code.
class TFshujv_chushihua : public QDialog {
    Q_OBJECT
public:
    explicit TFshujv_chushihua(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QCheckBox *cb1, *cb2, *cb3;
    QPushButton *Button1, *Button2;

public Q_SLOTS:
    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
};
