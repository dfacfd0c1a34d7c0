#include "support/Harness.h"

#include <QApplication>

bool TestMessages::question(const QString &text)
{
    questions << text;
    all << QStringLiteral("question:") + text;
    if (answers.empty()) return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

int TestModal::run(QDialog &dialog)
{
    opened << dialog.objectName();
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    auto it = handlers_.find(dialog.objectName());
    if (it != handlers_.end() && !it->second.empty()) {
        Handler h = std::move(it->second.front());
        it->second.pop_front();
        h(dialog);
    }
    if (dialog.isVisible()) dialog.close();
    // A window that asked before closing and was told to stay is put away all the
    // same: the test is over, and the next show must start it afresh.
    if (dialog.isVisible()) dialog.hide();
    return dialog.result();
}

bool click(QObject *root, const QString &name)
{
    if (auto *b = root->findChild<QAbstractButton *>(name)) {
        if (!b->isEnabled()) return false;
        b->click();
        return true;
    }
    if (auto *a = root->findChild<QAction *>(name)) {
        if (!a->isEnabled()) return false;
        a->trigger();
        return true;
    }
    return false;
}

bool focusOn(QWidget *w)
{
    QWidget *window = w->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    return w->hasFocus();
}
