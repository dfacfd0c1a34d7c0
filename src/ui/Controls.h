#pragma once

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>

// Controls are made with their objectName, so tests and the remembered layouts
// find them by name.
namespace controls {

// A push button that Enter in a field never presses by accident: a window's
// posting key is chosen by the window, not by whichever button had focus last.
inline QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

template <typename W>
W *named(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// A date field as every document and query window shows it: a calendar to pick
// from, the date written as 2026-12-11.
inline QDateEdit *datePicker(QWidget *parent, const QString &name)
{
    auto *d = named<QDateEdit>(parent, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// The "单据信息" group of a document window: two columns of labelled fields,
// sharing the width.
struct DocumentHeader {
    QGroupBox *box;
    QFormLayout *left;
    QFormLayout *right;
};
inline DocumentHeader documentHeader(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("单据信息"), parent);
    auto *row = new QHBoxLayout(box);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    return {box, left, right};
}

} // namespace controls
