/*
 * Single-item discount dialog that ties three fields to `listAmount`: a rate in percent, a
 * discount amount, and the amount due. Enter in the rate field derives the amount and the amount
 * due through discountFromRate. Enter in the amount field derives the rate and the amount due
 * through discountFromAmount. OK needs a rate, deriving it from the amount when only the amount
 * was typed, then stores it in `rate` and accepts. Cancel returns 100.
 */
#include "sales/ui/Udazhe.h"

#include "sales/ui/AdjustmentFields.h"

#include <QShowEvent>

using namespace adjust;

TFdazhe::TFdazhe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdazhe"));
    setWindowTitle(QStringLiteral("单品打折"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit1 = field(this, form, QStringLiteral("Edit1"), QStringLiteral("折扣率："), QStringLiteral("%"));
    Edit2 = field(this, form, QStringLiteral("Edit2"), QStringLiteral("折扣金额："), QStringLiteral("元"));
    Edit3 = field(this, form, QStringLiteral("Edit3"), QStringLiteral("应收金额："), QStringLiteral("元"));
    outer->addLayout(form);
    buttonsRow(this, outer, Button1, Button2);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFdazhe::Edit1KeyPress);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFdazhe::Edit2KeyPress);
    connect(Edit3, &QLineEdit::returnPressed, this, &TFdazhe::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFdazhe::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFdazhe::Button2Click);
}

void TFdazhe::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFdazhe::FormShow()
{
    // `rate` is reset on each open so that an Escape close, which reaches reject() without
    // Button2Click, still returns 100.
    rate = kHundred;
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

void TFdazhe::Edit1KeyPress()
{
    // An empty rate field just moves focus on, so the discount can be entered as an amount
    // instead.
    if (!Edit1->text().trimmed().isEmpty()) {
        const auto p = amountOf(Edit1, QStringLiteral("折扣率"));
        if (!p) return;
        const sales::ItemDiscount d = sales::discountFromRate(listAmount, *p);
        Edit2->setText(d.off.toString());
        Edit3->setText(d.due.toString());
    }
    Edit2->setFocus();
}

void TFdazhe::Edit2KeyPress()
{
    if (!Edit2->text().trimmed().isEmpty()) {
        const auto m = amountOf(Edit2, QStringLiteral("折扣金额"));
        if (!m) return;
        // An empty result is handled by the message below, which states that the line amount is
        // zero.
        const auto d = sales::discountFromAmount(listAmount, *m);
        if (!d) {
            // Nothing to divide by: the rate cannot follow from an amount.
            messages().information(QStringLiteral("该商品金额为0，不能按折扣金额打折"));
            return;
        }
        Edit1->setText(d->rate.toString());
        Edit3->setText(d->due.toString());
    }
    Edit3->setFocus();
}

void TFdazhe::Button1Click()
{
    // This covers the case where only the amount was typed and Enter was not pressed in that
    // field. If both fields hold text, the rate wins and the amount is recalculated from it.
    if (Edit1->text().trimmed().isEmpty() && !Edit2->text().trimmed().isEmpty()) {
        const auto m = amountOf(Edit2, QStringLiteral("折扣金额"));
        if (!m) return;
        const auto d = sales::discountFromAmount(listAmount, *m);
        if (!d) {
            messages().information(QStringLiteral("该商品金额为0，不能按折扣金额打折"));
            return;
        }
        Edit1->setText(d->rate.toString());
    }
    if (Edit1->text().trimmed().isEmpty()) {
        messages().error(QStringLiteral("请输入折扣率"));
        Edit1->setFocus();
        return;
    }
    const auto p = amountOf(Edit1, QStringLiteral("折扣率"));
    if (!p) return;
    // The fields are recomputed from the rate, even one just derived from the amount, so they show
    // the values that go with the returned rate.
    const sales::ItemDiscount d = sales::discountFromRate(listAmount, *p);
    Edit2->setText(d.off.toString());
    Edit3->setText(d.due.toString());
    // The caller receives the percent rate, not the money amount.
    rate = *p;
    accept();
}

void TFdazhe::Button2Click()
{
    rate = kHundred;
    reject();
}
