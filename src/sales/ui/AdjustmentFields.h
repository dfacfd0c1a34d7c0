#pragma once

#include "app/Money.h"
#include "sales/Cart.h"
#include "documents/Posting.h"
#include "ui/Controls.h"
#include "ui/Messages.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

// What the checkout's adjustment dialogs share: reading a typed amount (refused
// with a message when it is not a number), a labelled field, the 确定/取消 row.
namespace adjust {

inline const Money kHundred = Money::fromInt(100);

// The field's value, or nothing after telling the user it is not a number.
inline std::optional<Money> amountOf(QLineEdit *e, const QString &label)
{
    try {
        return sales::typedAmount(e->text(), label);
    } catch (const InputError &err) {
        messages().error(err.text());
        e->setFocus();
        e->selectAll();
        return std::nullopt;
    }
}

inline QLineEdit *field(QDialog *d, QFormLayout *form, const QString &name, const QString &label, const QString &suffix = QString())
{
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

inline void buttonsRow(QDialog *d, QVBoxLayout *outer, QPushButton *&ok, QPushButton *&cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    ok = controls::button(d, QStringLiteral("Button1"), QStringLiteral("确定"));
    cancel = controls::button(d, QStringLiteral("Button2"), QStringLiteral("取消"));
    row->addWidget(ok);
    row->addWidget(cancel);
    outer->addLayout(row);
}

} // namespace adjust
