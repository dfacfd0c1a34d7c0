/*
 * Batch discount dialog: the caller reads the text of Edit2 after the modal show. OK or Enter
 * accepts only if the text parses as an amount. Cancel writes "0" and rejects, and the caller
 * takes that as no change.
 */
#include "sales/ui/Uchengpi_dazhe.h"

#include "sales/ui/AdjustmentFields.h"

#include <QShowEvent>

using namespace adjust;

TFchengpi_dazhe::TFchengpi_dazhe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFchengpi_dazhe"));
    setWindowTitle(QStringLiteral("成批打折"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit2 = field(this, form, QStringLiteral("Edit2"), QStringLiteral("整体打折："), QStringLiteral("%"));
    // The text is set only here. There is no show-time reset, so each later show starts with
    // whatever the last close left in the field, for example "0" after a cancel.
    Edit2->setText(QStringLiteral("100"));
    outer->addLayout(form);
    buttonsRow(this, outer, Button1, Button2);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFchengpi_dazhe::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFchengpi_dazhe::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFchengpi_dazhe::Button2Click);
}

void TFchengpi_dazhe::Button1Click()
{
    // Text that is not a number leaves the dialog open.
    if (!amountOf(Edit2, QStringLiteral("整体打折"))) return;
    accept();
}

void TFchengpi_dazhe::Button2Click()
{
    // The caller reads the text, not the dialog result, so "0" is the cancel marker.
    Edit2->setText(QStringLiteral("0"));
    reject();
}
