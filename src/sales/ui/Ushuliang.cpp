/*
 * Edits one line's quantity in a modal dialog. The caller sets given before showing it. Each
 * programmatic show copies given into quantity and the field. Confirming stores the parsed field
 * in quantity. The cancel button sets quantity to a default Money, and Escape restores given.
 */
#include "sales/ui/Ushuliang.h"

#include "sales/ui/AdjustmentFields.h"

#include <QShowEvent>

using namespace adjust;

TFshuliang::TFshuliang(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshuliang"));
    setWindowTitle(QStringLiteral("修改数量"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit2 = field(this, form, QStringLiteral("Edit2"), QStringLiteral("数量："));
    outer->addLayout(form);
    buttonsRow(this, outer, Button1, Button2);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFshuliang::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFshuliang::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFshuliang::Button2Click);
}

void TFshuliang::showEvent(QShowEvent *e)
{
    // Only shows from show() or exec() refill the field, so restoring a minimized dialog keeps
    // what was typed.
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFshuliang::FormShow()
{
    quantity = given;
    Edit2->setText(given.toString());
    Edit2->setFocus();
    Edit2->selectAll();
}

void TFshuliang::Button1Click()
{
    const auto q = amountOf(Edit2, QStringLiteral("数量"));
    // An unparsable field leaves the dialog open and quantity unchanged.
    if (!q) return;
    quantity = *q;
    accept();
}

void TFshuliang::Button2Click()
{
    // Calls QDialog::reject directly to bypass the override below, so quantity stays a default
    // Money rather than given.
    quantity = Money();
    QDialog::reject();
}

void TFshuliang::reject()
{
    // Escape and the window's close button land here, so the caller gets back the quantity it
    // passed in.
    quantity = given;
    QDialog::reject();
}
