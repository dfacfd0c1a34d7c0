/*
 * Asks for a spend-threshold promotion: the threshold (满), the amount off (送) and the price base,
 * which is the tag price unless rb2 picks the sales price. Button1Click fills threshold, off and
 * onSalePrice and sets confirmed only after both amounts are read and the threshold is above 0.
 * The caller reads these fields after the dialog closes.
 */
#include "sales/ui/Umane_cuxiao.h"

#include "sales/ui/AdjustmentFields.h"

#include <QRadioButton>
#include <QShowEvent>

using namespace adjust;

TFmane_cuxiao::TFmane_cuxiao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFmane_cuxiao"));
    setWindowTitle(QStringLiteral("满额促销"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit1 = field(this, form, QStringLiteral("Edit1"), QStringLiteral("满"), QStringLiteral("元"));
    Edit2 = field(this, form, QStringLiteral("Edit2"), QStringLiteral("送"), QStringLiteral("元"));
    // Set only here, because FormShow keeps whatever was typed: the same window shown again offers
    // the last amounts.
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
    // Enter walks from 满 to 送, and Enter in 送 confirms.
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
    // Only the threshold is bounded here: 0 or less is refused, while an amount off of 0 is taken.
    if (t->units() <= 0) {
        messages().error(QStringLiteral("满额必须大于0"));
        Edit1->setFocus();
        return;
    }
    threshold = *t;
    off = *v;
    onSalePrice = rb2->isChecked();
    confirmed = true;
    accept();
}

void TFmane_cuxiao::Button2Click()
{
    confirmed = false;
    reject();
}
