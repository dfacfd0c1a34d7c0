/*
 * Builds list and editor windows from a description. PatternList shows a table's records through
 * ListWindow and binds up to four buttons, one per entry of options.buttons, to add, edit, delete
 * or exit. PatternEditor is a dialog with 确定 and 取消 buttons that posts its fields only when
 * check() agrees. The list is read again each time the program shows the window, while the grid is
 * attached to it and set up only on the first show.
 */
#include "ui/PatternWindows.h"

#include "ui/Guard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

#include <algorithm>

namespace {

// Button captions by action; the object names are set by position, not by action.
QString captionOf(PatternList::Action a)
{
    switch (a) {
    case PatternList::Action::Add: return QStringLiteral("新增");
    case PatternList::Action::Edit: return QStringLiteral("修改");
    case PatternList::Action::Delete: return QStringLiteral("删除");
    case PatternList::Action::Exit: return QStringLiteral("退出");
    }
    return {};
}

} // namespace

PatternList::PatternList(Options options, QWidget *parent)
    : ListWindow(options.table, options.caption, parent, options.database), options_(std::move(options))
{
    setObjectName(options_.className);
    list().setOrder(options_.order);
    // Slot i is wired to the i-th entry of options.buttons; entries past the fourth get no button
    // at all.
    void (PatternList::*const handlers[])() = {&PatternList::Button1Click, &PatternList::Button2Click,
                                               &PatternList::Button3Click, &PatternList::Button4Click};
    for (std::size_t i = 0; i < options_.buttons.size() && i < std::size(handlers); ++i) {
        QPushButton *b = addButton(QStringLiteral("Button%1").arg(i + 1), captionOf(options_.buttons[i]));
        connect(b, &QPushButton::clicked, this, handlers[i]);
        // A double-click on a row does what 修改 does.
        if (options_.buttons[i] == Action::Edit)
            connect(grid(), &QTableView::doubleClicked, this, [this, i](const QModelIndex &index) {
                if (!index.isValid()) return;
                // The clicked row becomes current first, so the editor opens on that row and not
                // on the one selected before.
                list().setCurrentRow(index.row());
                run(i);
            });
    }
}

void PatternList::FormShow()
{
    guarded([&] {
        list().load();
        // Attaching and the edit-trigger change happen once; later shows only reload the list,
        // keeping the grid's columns and widths.
        if (!attached_) {
            list().attach(grid(), options_.columns, options_.editable);
            // In a list with 修改 the double-click opens the editor; a cell is
            // edited in place by typing over it or with F2.
            if (std::find(options_.buttons.begin(), options_.buttons.end(), Action::Edit) != options_.buttons.end())
                grid()->setEditTriggers(grid()->editTriggers() & ~QAbstractItemView::DoubleClicked);
            attached_ = true;
        }
    });
}

void PatternList::showEvent(QShowEvent *event)
{
    // A spontaneous show (the window system restoring the window) does not reload, so the rows and
    // current position stay as they were.
    if (!event->spontaneous()) FormShow();
    ListWindow::showEvent(event);
}

void PatternList::run(std::size_t button)
{
    // An index with no matching action does nothing.
    if (button >= options_.buttons.size()) return;
    switch (options_.buttons[button]) {
    case Action::Add: guarded([&] { addRecord(options_.editorClass, options_.presets); }); break;
    case Action::Edit: guarded([&] { editRecord(options_.editorClass); }); break;
    case Action::Delete: guarded([&] { deleteRecord(options_.confirmDelete); }); break;
    // Exit closes directly without going through guarded.
    case Action::Exit: close(); break;
    }
}

PatternEditor::PatternEditor(const QString &className, const QString &caption, QWidget *parent)
    : RecordEditor(parent), layout_(this)
{
    setObjectName(className);
    setWindowTitle(caption);
    connect(layout_.button(QStringLiteral("Button1"), QStringLiteral("确定")), &QPushButton::clicked, this,
            &PatternEditor::Button1Click);
    connect(layout_.button(QStringLiteral("Button2"), QStringLiteral("取消")), &QPushButton::clicked, this,
            &PatternEditor::Button2Click);
    setMinimumWidth(360);
}

void PatternEditor::Button1Click()
{
    guarded([&] {
        // post() accepts the dialog only after a successful write, so a failed check or a refused
        // post leaves the editor open with what was typed.
        if (check()) post();
    });
}

void PatternEditor::enterPosts(QLineEdit *edit)
{
    // Enter in this edit clicks the button named Button1, looked up at the time of the key, so it
    // runs the same Button1Click path as a mouse click.
    connect(edit, &QLineEdit::returnPressed, this, [this] {
        if (auto *b = findChild<QPushButton *>(QStringLiteral("Button1"))) b->click();
    });
}
