#pragma once

#include "ui/RecordEditor.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The member editor, shown beside the member list: checks the name and the card
// number before the member is stored.
class Tkehu_add : public RecordEditor {
    Q_OBJECT
public:
    explicit Tkehu_add(QWidget *parent = nullptr);

    // Set by the list before showing: entering a new member, or editing the current one.
    bool NewMember = false;

    QComboBox *DBComboBox1, *DBComboBox5, *DBComboBox2;
    QLineEdit *DBEdit3, *DBEdit7, *DBEdit8, *DBEdit1, *DBEdit4, *DBEdit5, *DBEdit2, *DBEdit10, *DBEdit9;
    QDateEdit *DBDateTimeEditEh1;
    QCheckBox *CheckBox1;
    QPushButton *Button1, *Button2;

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
