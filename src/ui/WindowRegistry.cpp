/*
 * Keeps one process-wide registry of window factories and the dialogs they built, keyed by class
 * name. window() builds a dialog on first request with the stored parent, names it after its class
 * if it is unnamed, and returns that same instance afterwards. QPointer slots turn null when a
 * dialog is deleted, so the next request builds it again.
 */
#include "ui/WindowRegistry.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace {

struct Registry {
    QHash<QString, WindowFactory> factories;
    QHash<QString, QPointer<QDialog>> instances;
    QPointer<QWidget> parent;
};

Registry &reg()
{
    static Registry r;
    return r;
}

} // namespace

void registerWindow(const QString &className, WindowFactory factory) { reg().factories.insert(className, std::move(factory)); }

bool hasWindow(const QString &className) { return reg().factories.contains(className); }

void unregisterWindow(const QString &className)
{
    Registry &r = reg();
    r.factories.remove(className);
    if (QPointer<QDialog> w = r.instances.take(className)) delete w.data();
}

QDialog *window(const QString &className)
{
    Registry &r = reg();
    // operator[] adds an empty slot for any name. The error path removes it again, so a failed
    // lookup leaves no entry behind.
    QPointer<QDialog> &slot = r.instances[className];
    if (!slot) {
        auto it = r.factories.constFind(className);
        if (it == r.factories.constEnd()) {
            // A name no subsystem registered is a fault of the program, never a
            // window still to come: say so instead of doing nothing.
            r.instances.remove(className);
            messages().error(QStringLiteral("程序错误：没有名为“%1”的窗口。").arg(className));
            return nullptr;
        }
        slot = (*it)(r.parent);
        if (slot && slot->objectName().isEmpty()) slot->setObjectName(className);
    }
    return slot;
}

int openWindow(const QString &className)
{
    QDialog *w = window(className);
    return w ? showModal(*w) : -1;
}

void resetWindows()
{
    Registry &r = reg();
    for (auto &w : r.instances)
        if (w) delete w.data();
    r.instances.clear();
}

void setWindowParent(QWidget *parent) { reg().parent = parent; }
