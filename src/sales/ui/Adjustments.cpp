/*
 * Provides the checkout's adjustment dialogs: single-item discount, batch discount, quantity, unit
 * price and threshold promotion. Each builds its form with the local field and buttonsRow helpers
 * and reads typed amounts through amountOf. Each leaves its result in members or a field that the
 * caller reads after the dialog closes. Inputs such as listAmount, given and articleName are set
 * by the caller before showing. FormShow, run from a non-spontaneous showEvent, resets the dialog
 * from them on every showing.
 */
#include "sales/ui/Adjustments.h"

#include "sales/Cart.h"
#include "stock/Posting.h"
#include "ui/Controls.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <optional>

namespace {

// The rate TFdazhe reports when no discount was confirmed.
const Money kHundred = Money::fromInt(100);

// The field's value, or nothing after telling the user it is not a number.
std::optional<Money> amountOf(QLineEdit *e, const QString &label)
{
    // typedAmount throws InputError for text that is not a number. The error is shown, the field
    // is selected for retyping, and nothing is returned, so each caller simply stops.
    try {
        return sales::typedAmount(e->text(), label);
    } catch (const InputError &err) {
        messages().error(err.text());
        e->setFocus();
        e->selectAll();
        return std::nullopt;
    }
}

QLineEdit *field(QDialog *d, QFormLayout *form, const QString &name, const QString &label, const QString &suffix = QString())
{
    // With a suffix, the unit label sits right of the field in one form row.
    auto *e = controls::named<QLineEdit>(d, name);
    if (suffix.isEmpty()) {
        form->addRow(label, e);
    } else {
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(suffix, d));
        form->addRow(label, row);
    }
    return e;
}

void buttonsRow(QDialog *d, QVBoxLayout *outer, QPushButton *&ok, QPushButton *&cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The buttons keep the object names Button1 and Button2.
    ok = controls::button(d, QStringLiteral("Button1"), QStringLiteral("确定"));
    cancel = controls::button(d, QStringLiteral("Button2"), QStringLiteral("取消"));
    row->addWidget(ok);
    row->addWidget(cancel);
    outer->addLayout(row);
}

} // namespace

// ---- 单品打折 ----------------------------------------------------------------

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
    // Enter in the rate fills the discount amount and the amount due, then moves on. Enter in the
    // amount derives the rate, and Enter in the amount due confirms.
    connect(Edit1, &QLineEdit::returnPressed, this, &TFdazhe::Edit1KeyPress);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFdazhe::Edit2KeyPress);
    connect(Edit3, &QLineEdit::returnPressed, this, &TFdazhe::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFdazhe::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFdazhe::Button2Click);
}

void TFdazhe::showEvent(QShowEvent *e)
{
    // Only a show requested by the program runs FormShow. A spontaneous show from the window
    // system, such as restoring a minimized window, keeps what was typed.
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFdazhe::FormShow()
{
    // The rate starts at 100, so a dialog closed without confirming reports no discount.
    rate = kHundred;
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

void TFdazhe::Edit1KeyPress()
{
    // An empty rate only moves the focus on.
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
        // discountFromAmount gives nothing when no rate can follow from the amount, which the
        // message ties to a list amount of 0.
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
    // When only the discount amount was typed, the rate is derived from it first, so either field
    // alone can confirm.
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
    // The rate decides: the amount and the amount due are recomputed from it, overwriting anything
    // typed into them, before rate is set.
    const auto p = amountOf(Edit1, QStringLiteral("折扣率"));
    if (!p) return;
    const sales::ItemDiscount d = sales::discountFromRate(listAmount, *p);
    Edit2->setText(d.off.toString());
    Edit3->setText(d.due.toString());
    rate = *p;
    accept();
}

void TFdazhe::Button2Click()
{
    // Cancelling reports no discount.
    rate = kHundred;
    reject();
}

// ---- 成批打折 ----------------------------------------------------------------

TFchengpi_dazhe::TFchengpi_dazhe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFchengpi_dazhe"));
    setWindowTitle(QStringLiteral("成批打折"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit2 = field(this, form, QStringLiteral("Edit2"), QStringLiteral("整体打折："), QStringLiteral("%"));
    // The default of 100 applies the batch discount with no change.
    Edit2->setText(QStringLiteral("100"));
    outer->addLayout(form);
    buttonsRow(this, outer, Button1, Button2);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFchengpi_dazhe::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFchengpi_dazhe::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFchengpi_dazhe::Button2Click);
}

void TFchengpi_dazhe::Button1Click()
{
    // Only checks that the text is a number; the caller reads Edit2 itself.
    if (!amountOf(Edit2, QStringLiteral("整体打折"))) return;
    accept();
}

void TFchengpi_dazhe::Button2Click()
{
    // The field carries the result, so a cancel leaves "0" in it for the caller.
    Edit2->setText(QStringLiteral("0"));
    reject();
}

// ---- 修改数量 ----------------------------------------------------------------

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
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFshuliang::FormShow()
{
    // quantity starts as the caller's value, so a confirm without editing returns it unchanged.
    quantity = given;
    Edit2->setText(given.toString());
    Edit2->setFocus();
    Edit2->selectAll();
}

void TFshuliang::Button1Click()
{
    const auto q = amountOf(Edit2, QStringLiteral("数量"));
    if (!q) return;
    quantity = *q;
    accept();
}

void TFshuliang::Button2Click()
{
    // 取消 reports 0 and calls QDialog::reject directly, skipping the override below. Esc or closing
    // the window goes through the override and reports the given quantity instead.
    quantity = Money();
    QDialog::reject();
}

void TFshuliang::reject()
{
    // Esc or closing the window leaves the quantity as it was given.
    quantity = given;
    QDialog::reject();
}

// ---- 修改单价 ----------------------------------------------------------------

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
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void Tfdanjia::FormShow()
{
    // The article's name is shown above the price, and the price starts as given.
    price = given;
    Label2->setText(articleName);
    Edit1->setText(given.toString());
    Edit1->setFocus();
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
    // Cancelling keeps the given price.
    price = given;
    reject();
}

// ---- 满额促销 ----------------------------------------------------------------

TFmane_cuxiao::TFmane_cuxiao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFmane_cuxiao"));
    setWindowTitle(QStringLiteral("满额促销"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit1 = field(this, form, QStringLiteral("Edit1"), QStringLiteral("满"), QStringLiteral("元"));
    Edit2 = field(this, form, QStringLiteral("Edit2"), QStringLiteral("送"), QStringLiteral("元"));
    // Defaults of 100 and 0 describe a promotion that takes nothing off.
    Edit1->setText(QStringLiteral("100"));
    Edit2->setText(QStringLiteral("0"));
    outer->addLayout(form);
    rb1 = new QRadioButton(QStringLiteral("吊牌价"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("销售价"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb1->setChecked(true);
    auto *radios = new QHBoxLayout;
    radios->addWidget(rb1);
    radios->addWidget(rb2);
    outer->addLayout(radios);
    buttonsRow(this, outer, Button1, Button2);
    // Enter in 满 moves to 送, and Enter in 送 confirms.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, qOverload<>(&QWidget::setFocus));
    connect(Edit2, &QLineEdit::returnPressed, this, &TFmane_cuxiao::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFmane_cuxiao::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFmane_cuxiao::Button2Click);
}

void TFmane_cuxiao::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFmane_cuxiao::FormShow()
{
    // Reset on each showing, so confirmed is true only after this showing's 确定.
    confirmed = false;
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFmane_cuxiao::Button1Click()
{
    const auto t = amountOf(Edit1, QStringLiteral("满"));
    if (!t) return;
    const auto v = amountOf(Edit2, QStringLiteral("送"));
    if (!v) return;
    // Checked after both amounts parse: the threshold must be above 0.
    if (t->units() <= 0) {
        messages().error(QStringLiteral("满额必须大于0"));
        Edit1->setFocus();
        return;
    }
    threshold = *t;
    off = *v;
    // The radio choice picks the price the threshold is measured on: 销售价 when rb2 is checked, 吊牌价
    // otherwise.
    onSalePrice = rb2->isChecked();
    confirmed = true;
    accept();
}

void TFmane_cuxiao::Button2Click()
{
    // A cancel leaves the threshold, amount off and price choice as they were, with confirmed
    // false.
    confirmed = false;
    reject();
}
