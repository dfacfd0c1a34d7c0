/*
 * Takes the float for a shift about to open. Each show from code resets the field to 0 and clears
 * confirmed and floatText. Button1Click keeps the typed text only after sales::Shift::openingFloat
 * accepts it, and the caller reads confirmed and floatText once the dialog closes.
 */
#include "sales/ui/Ukaiban.h"

#include "app/Udm.h"
#include "sales/Shift.h"
#include "sales/ui/AdjustmentFields.h"
#include "ui/Guard.h"

#include <QShowEvent>

TFkaiban::TFkaiban(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFkaiban"));
    setWindowTitle(QStringLiteral("开班"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("本班还没有开班，请清点钱箱中的备用金："), this));
    auto *form = new QFormLayout;
    Edit1 = adjust::field(this, form, QStringLiteral("Edit1"), QStringLiteral("备用金："), QStringLiteral("元"));
    outer->addLayout(form);
    adjust::buttonsRow(this, outer, Button1, Button2);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFkaiban::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFkaiban::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFkaiban::showEvent(QShowEvent *e)
{
    // Spontaneous shows come from the window system, such as a restore; only shows from code reset
    // the form.
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFkaiban::FormShow()
{
    confirmed = false;
    floatText.clear();
    Edit1->setText(QStringLiteral("0"));
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFkaiban::Button1Click()
{
    try {
        // Called only as a check: an InputError refuses the text and keeps the window open, and
        // the return value is not kept.
        sales::Shift::openingFloat(Edit1->text());
    } catch (const InputError &e) {
        messages().error(e.text());
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    floatText = Edit1->text();
    confirmed = true;
    accept();
}
