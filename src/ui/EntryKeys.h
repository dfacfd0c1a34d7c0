#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QDialog;
class QWidget;

// How every document entry window treats the keys and its own closing, so that
// neither a stray Escape nor a stray Enter can throw away or post a document.
//
// - Enter in a header or amount field moves the focus to the next field and from
//   the last one to the posting button; Enter there presses it. An Enter that
//   reaches the window from anywhere else posts nothing.
// - A window closing (Escape, its close box, its 关闭 button) with lines not yet
//   posted asks first; Cancel, the default, keeps everything.
// - A cell edit still open in a line grid is committed when the focus leaves the
//   grid, so the amounts shown are those of every line before the user types
//   into them.
namespace entrykeys {

// "放弃尚未保存的单据吗？"
QString discardQuestion();

// Whether a window may close now: at once when nothing is unsaved, otherwise only
// when the user agrees to discard it.
bool mayClose(bool unsavedLines);

// Enter in each of fields (line edits, combo boxes, date fields) moves the focus
// to the next one; from the last to post, where Enter presses the button.
void enterMovesOn(QDialog *window, const QList<QWidget *> &fields, QAbstractButton *post);

// Writes what is typed in a cell editor still open in view into its model.
void commitOpenEditor(QAbstractItemView *view);

// Calls commit whenever the focus leaves view (its cell editors count as inside
// it), after any open cell editor was committed.
void commitWhenLeaving(QAbstractItemView *view, std::function<void()> commit);

} // namespace entrykeys
