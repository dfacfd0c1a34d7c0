/*
 * Price-change dialog: the caller sets `given` and `articleName` before showing it and reads
 * `price` afterwards. Each open fills the field from `given`. OK parses the field into `price`,
 * and cancel restores `given`.
 */
#include "sales/ui/Udanjia.h"

#include "sales/ui/AdjustmentFields.h"

#include <QShowEvent>

using namespace adjust;

Tfdanjia::Tfdanjia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfdanjia"));
    setWindowTitle(QStringLiteral("修改单价"));
    auto *outer = new QVBoxLayout(this);
    Label2 = controls::named<QLabel>(this, QStringLiteral("Label2"));
    outer->addWidget(Label2);
    auto *form = new QFormLayout;
    Edit1 = field(this, form, QStringLiteral("Edit1"), QStringLiteral("商品定价："));
    outer->addLayout(form);
    buttonsRow(this, outer, Button1, Button2);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tfdanjia::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &Tfdanjia::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfdanjia::Button2Click);
}

void Tfdanjia::showEvent(QShowEvent *e)
{
    // Only show events sent by the application itself trigger the refill, so the window system
    // re-showing the dialog does not reset what was typed.
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void Tfdanjia::FormShow()
{
    // Presetting `price` means an Escape close, which goes straight to reject() and skips
    // Button2Click, still returns the given price.
    price = given;
    Label2->setText(articleName);
    Edit1->setText(given.toString());
    Edit1->setFocus();
    // Selecting the whole text lets a typed price replace the old one at once.
    Edit1->selectAll();
}

void Tfdanjia::Button1Click()
{
    const auto p = amountOf(Edit1, QStringLiteral("商品定价"));
    if (!p) return;
    price = *p;
    accept();
}

void Tfdanjia::Button2Click()
{
    price = given;
    reject();
}
