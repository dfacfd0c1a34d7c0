#include "ui/EntryKeys.h"

#include "ui/Messages.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace entrykeys {

namespace {

bool isEnter(const QEvent *e)
{
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent *>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool inside(const QWidget *outer, const QWidget *w) { return w && (w == outer || outer->isAncestorOf(w)); }

class EnterChain : public QObject {
public:
    EnterChain(QDialog *window, const QList<QWidget *> &fields, QAbstractButton *post)
        : QObject(window), window_(window), post_(post)
    {
        // Each field is watched itself (an editable combo box would otherwise keep
        // the key for its own list), and the window for what reaches it.
        for (QWidget *f : fields) {
            fields_ << f;
            f->installEventFilter(this);
            if (auto *combo = qobject_cast<QComboBox *>(f); combo && combo->lineEdit())
                combo->lineEdit()->installEventFilter(this);
        }
        window->installEventFilter(this);
        if (post) post->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!isEnter(e)) return false;
        if (o == post_) {
            if (post_->isEnabled()) post_->click();
            return true;
        }
        // The field the key is for: the one it was sent to, or, for an Enter that
        // reached the window, the one that has the focus.
        const QWidget *from = o == window_ ? QApplication::focusWidget() : qobject_cast<const QWidget *>(o);
        for (int i = 0; i < fields_.size(); ++i) {
            if (!fields_[i] || !inside(fields_[i], from)) continue;
            QWidget *next = nullptr;
            for (int j = i + 1; j < fields_.size() && !next; ++j)
                if (fields_[j] && fields_[j]->isEnabled() && fields_[j]->isVisible()) next = fields_[j];
            if (!next) next = post_;
            if (next) {
                next->setFocus(Qt::TabFocusReason);
                if (auto *line = qobject_cast<QLineEdit *>(next)) line->selectAll();
            }
            return true;
        }
        return false;
    }

private:
    QDialog *window_;
    QList<QPointer<QWidget>> fields_;
    QPointer<QAbstractButton> post_;
};

} // namespace

QString discardQuestion() { return QStringLiteral("放弃尚未保存的单据吗？"); }

bool mayClose(bool unsavedLines) { return !unsavedLines || messages().question(discardQuestion()); }

void enterMovesOn(QDialog *window, const QList<QWidget *> &fields, QAbstractButton *post)
{
    new EnterChain(window, fields, post);
}

void commitOpenEditor(QAbstractItemView *view)
{
    if (!view) return;
    // The editor of the current cell, if one is open (the program's grids place no
    // other widgets in their cells).
    QWidget *editor = view->indexWidget(view->currentIndex());
    if (!editor) return;
    // The view's own slots: the delegate writes the editor's text into the model,
    // then the editor goes as after Enter.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void commitWhenLeaving(QAbstractItemView *view, std::function<void()> commit)
{
    auto busy = std::make_shared<bool>(false);
    QObject::connect(qApp, &QApplication::focusChanged, view,
                     [view, commit = std::move(commit), busy](QWidget *old, QWidget *now) {
                         if (*busy || !inside(view, old) || inside(view, now)) return;
                         // A message shown while committing takes the focus too: once is enough.
                         *busy = true;
                         commitOpenEditor(view);
                         commit();
                         *busy = false;
                     });
}

} // namespace entrykeys
