#pragma once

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

} // namespace controls
