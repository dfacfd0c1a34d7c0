#pragma once

#include "app/Money.h"
#include "sales/SalePosting.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The payment prompt: how the customer pays the amount due, on one of three pages
// (cash F1, on account F2, joint F3). The checkout sets the due amount and the
// member card before the modal show and reads the confirmed page and fields after.
class TFshoukuan_tishi : public QDialog {
    Q_OBJECT
public:
    explicit TFshoukuan_tishi(QWidget *parent = nullptr);

    Money due;
    QString memberCard;
    bool confirmed = false;
    QString tenderedText, changeText;   // cash page, as confirmed
    QString jointChangeText;            // joint page

    sales::Tender page() const;
    // The settlement as the prompt was confirmed (warehouse, guide left to the caller).
    sales::Settlement settlement() const;

    QTabWidget *PageControl1;
    QLineEdit *Edit13, *Edit14, *Edit15, *Edit16, *Edit17, *Edit18, *Editxyk;
    QLabel *Label1;
    QPushButton *Button1, *Button2;

public Q_SLOTS:
    void FormShow();
    void Edit13Change();
    void Edit16Change();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
