/*
 * Shows a SizeColourGrid as an editable table through three cooperating pieces. The model shifts
 * each grid cell one row and one column to make room for the size and colour headers, and adds a
 * total row and column when the grid has cells. The delegate pushes every keystroke back through
 * setData, so the totals refresh while typing. The view keeps the cursor on data cells and reopens
 * the editor after an arrow-key move. An edit travels editor → commitData → setModelData → model
 * setData, which emits dataChanged for the cell, its colour total, its size total and the grand
 * total, then cellEdited, which the view forwards as gridEdited.
 */
#include "masterdata/ui/SizeColourGridView.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

namespace {

// Label shown in the header cells of the total row and the total column.
const QString kTotal = QStringLiteral("合计");
// Dynamic property on the editor that holds the cell text from when editing began; its presence
// also marks an editor that has already been filled once.
const char *const kOriginalText = "qv_original_text";

// An absent total shows as an empty cell; data() uses that emptiness to choose its tooltip.
QString totalText(const std::optional<Money> &m) { return m ? m->toString() : QString(); }

} // namespace

// ------------------------------------------------------------------- model

SizeColourGridModel::SizeColourGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void SizeColourGridModel::setGrid(SizeColourGrid grid)
{
    // A full reset is needed because the numbers of sizes and colours, and with them the row and
    // column counts, may change.
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

void SizeColourGridModel::setCornerText(const QString &text)
{
    corner_ = text;
    // Only the corner cell changes, so one dataChanged on (0,0) is enough.
    Q_EMIT dataChanged(index(0, 0), index(0, 0));
}

void SizeColourGridModel::setReadOnly(bool readOnly)
{
    beginResetModel();   // the flags change
    readOnly_ = readOnly;
    endResetModel();
}

QModelIndex SizeColourGridModel::cellIndex(int size, int colour) const
{
    // An out-of-range size or colour gives an invalid index, which callers test with isValid. For
    // example, size 2 and colour 0 map to row 1, column 3.
    if (size < 0 || colour < 0 || size >= grid_.sizeCount() || colour >= grid_.colourCount()) return {};
    return index(colour + 1, size + 1);
}

bool SizeColourGridModel::isDataCell(const QModelIndex &index) const
{
    // Rejects row 0, column 0 and the total row and column at m+1 and n+1; the model check also
    // rejects indices from any other model.
    return index.isValid() && index.model() == this && index.row() >= 1 && index.column() >= 1
           && index.row() <= grid_.colourCount() && index.column() <= grid_.sizeCount();
}

int SizeColourGridModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children. For example, 3 colours with totals
    // give 1 + 3 + 1 = 5 rows.
    return parent.isValid() ? 0 : 1 + grid_.colourCount() + (hasTotals() ? 1 : 0);
}

int SizeColourGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + grid_.sizeCount() + (hasTotals() ? 1 : 0);
}

QVariant SizeColourGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    const int n = grid_.sizeCount(), m = grid_.colourCount();
    // The total row sits just below the last colour, at row m+1, and exists only when hasTotals is
    // true; the total column likewise sits at n+1.
    const bool totalRow = hasTotals() && r == m + 1;
    const bool totalColumn = hasTotals() && c == n + 1;
    const bool header = r == 0 || c == 0;
    const bool data = isDataCell(index);

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (r == 0 && c == 0) return corner_;
        // QList::value returns an empty string for an index past the end instead of failing.
        if (r == 0) return totalColumn ? kTotal : grid_.sizes().value(c - 1);
        if (c == 0) return totalRow ? kTotal : grid_.colours().value(r - 1);
        // The bottom-right cell, where the total row meets the total column, holds the grand
        // total.
        if (totalRow && totalColumn) return totalText(grid_.total());
        if (totalRow) return totalText(grid_.sizeTotal(c - 1));
        if (totalColumn) return totalText(grid_.colourTotal(r - 1));
        // cell takes the size (column) first and the colour (row) second.
        return grid_.cell(c - 1, r - 1);
    case Qt::TextAlignmentRole:
        if (header) return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (header || totalRow || totalColumn) return QApplication::palette().button();
        // A data cell whose text gives no quantity is tinted, which flags text that is not a
        // number.
        if (data && !grid_.quantity(c - 1, r - 1)) return QBrush(QColor(0xff, 0xd6, 0xd6));
        return {};
    case Qt::ForegroundRole:
        if (header || totalRow || totalColumn) return QApplication::palette().buttonText();
        return {};
    case Qt::FontRole:
        if (totalRow || totalColumn) {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        if (data && !grid_.quantity(c - 1, r - 1)) return QStringLiteral("不是数字");
        // A total cell with empty text means some quantity could not be read; this asks data()
        // itself for the display text to find out.
        if ((totalRow || totalColumn) && !header && this->data(index, Qt::DisplayRole).toString().isEmpty())
            return QStringLiteral("有不是数字的数量，无法合计");
        return {};
    default:
        return {};
    }
}

bool SizeColourGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Header and total cells, and every cell of a read-only model, refuse the write.
    if (role != Qt::EditRole || readOnly_ || !isDataCell(index)) return false;
    const int size = index.column() - 1, colour = index.row() - 1;
    const QString text = value.toString();
    // Unchanged text returns success without any signal. The delegate commits on every keystroke
    // and also on close, so this keeps repeats quiet.
    if (grid_.cell(size, colour) == text) return true;
    grid_.setCell(size, colour, text);
    const int n = grid_.sizeCount(), m = grid_.colourCount();
    Q_EMIT dataChanged(index, index);
    // For example, with n = 3 and m = 2, an edit at row 1, column 2 refreshes (1,4) for the colour
    // total, then (3,2) to (3,4), which covers the size total and the grand total.
    Q_EMIT dataChanged(this->index(index.row(), n + 1), this->index(index.row(), n + 1));   // colour total
    Q_EMIT dataChanged(this->index(m + 1, index.column()), this->index(m + 1, n + 1));     // size and grand total
    // Emitted after the totals are refreshed, so listeners read a consistent grid.
    Q_EMIT cellEdited(size, colour);
    return true;
}

Qt::ItemFlags SizeColourGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Header and total cells are enabled but not selectable, so a selection can only land on data
    // cells.
    if (!isDataCell(index)) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!readOnly_) f |= Qt::ItemIsEditable;
    return f;
}

// ---------------------------------------------------------------- delegate

QWidget *SizeColourGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The editor is parented to the view's viewport widget passed in, so Qt owns it.
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("CellEditor"));
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each key press lands in the cell at once, so the totals follow the typing.
    connect(editor, &QLineEdit::textEdited, this, [this, editor] {
        // textEdited fires only for user typing, not for setText. The const_cast is needed because
        // createEditor is const, while commitData is a non-const signal.
        Q_EMIT const_cast<SizeColourGridDelegate *>(this)->commitData(editor);
    });
    return editor;
}

void SizeColourGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *e = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The cell changes under the editor as one types: that is the editor's own
    // text coming back, not a reason to start over.
    if (e->property(kOriginalText).isValid() && e->text() == text) return;
    e->setText(text);
    // Remembered so Escape can restore this text after keystrokes have already been written into
    // the model.
    e->setProperty(kOriginalText, text);
    e->selectAll();   // typing replaces what the cell held
}

void SizeColourGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Whether the write takes is left to the model's own checks in setData.
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

bool SizeColourGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad bit is dropped, so numeric-keypad arrows count as plain arrows.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // An arrow with a modifier, such as Shift for selecting text, stays with the line
            // edit.
            if (mods != Qt::NoModifier) break;
            // Commit comes before close so the text is in the model, then the move request makes
            // the view step and reopen the editor.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            Q_EMIT moveRequested(key->key());
            return true;
        case Qt::Key_Escape:
            // Earlier keystrokes already reached the model, so the original text must be committed
            // back; the totals revert with it.
            editor->setText(editor->property(kOriginalText).toString());
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        default:
            break;
        }
    }
    // Other keys, including Enter and Tab, get the base delegate's handling.
    return QStyledItemDelegate::eventFilter(object, event);
}

// -------------------------------------------------------------------- view

SizeColourGridView::SizeColourGridView(QWidget *parent)
    : QTableView(parent), model_(new SizeColourGridModel(this)), delegate_(new SizeColourGridDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a current cell start the editor straight away.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    // Each row is the font height plus 10 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    horizontalHeader()->setMinimumSectionSize(40);
    connect(delegate_, &SizeColourGridDelegate::moveRequested, this, &SizeColourGridView::step);
    connect(model_, &SizeColourGridModel::cellEdited, this, &SizeColourGridView::gridEdited);
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl) {
        // A total may grow wider than its column.
        if (model_->hasTotals() && tl.isValid()) resizeColumnToContents(model_->columnCount() - 1);
    });
}

void SizeColourGridView::setGrid(const SizeColourGrid &grid)
{
    // Column widths are fitted after the model reset, and updateGeometry then makes layouts ask
    // for the new sizeHint.
    model_->setGrid(grid);
    fitColumns();
    const QModelIndex first = model_->cellIndex(0, 0);
    if (first.isValid()) setCurrentIndex(first);
    updateGeometry();
}

void SizeColourGridView::setCornerText(const QString &text)
{
    model_->setCornerText(text);
    // A longer corner text can widen column 0.
    fitColumns();
}

void SizeColourGridView::setReadOnly(bool readOnly)
{
    model_->setReadOnly(readOnly);
    // A grid that is only read has no cell of its own to mark.
    setSelectionMode(readOnly ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                   | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Resetting the model drops the current index, so it is set back to the first data cell when
    // there is one.
    const QModelIndex first = model_->cellIndex(0, 0);
    if (first.isValid()) setCurrentIndex(first);
}

void SizeColourGridView::fitColumns()
{
    // After the fit, only the size columns 1..n are equalised; the colour column and the total
    // column keep their fitted widths.
    resizeColumnsToContents();
    // The size columns share one width, so the grid reads as a table of equals.
    int widest = 0;
    for (int c = 1; c <= model_->grid().sizeCount(); ++c) widest = qMax(widest, columnWidth(c));
    for (int c = 1; c <= model_->grid().sizeCount(); ++c) setColumnWidth(c, widest);
}

QSize SizeColourGridView::sizeHint() const
{
    // Room for the whole grid when it is small; scroll bars beyond that.
    int w = 2 * frameWidth(), h = 2 * frameWidth();
    // Sums the current column widths and row heights; the result is capped at 900×600 and is never
    // smaller than 120×60.
    for (int c = 0; c < model_->columnCount(); ++c) w += columnWidth(c);
    for (int r = 0; r < model_->rowCount(); ++r) h += rowHeight(r);
    return QSize(qMin(w, 900), qMin(h, 600)).expandedTo(QSize(120, 60));
}

QModelIndex SizeColourGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int n = model_->grid().sizeCount(), m = model_->grid().colourCount();
    // A grid with no sizes or no colours has no data cell, so the cursor does not move.
    if (n == 0 || m == 0) return {};
    const QModelIndex cur = currentIndex();
    // From a header, a total or no current cell at all, the cursor goes to the first data cell.
    if (!model_->isDataCell(cur)) return model_->cellIndex(0, 0);
    int size = cur.column() - 1, colour = cur.row() - 1;
    switch (action) {
    case MoveUp: --colour; break;
    case MoveDown: ++colour; break;
    case MoveLeft: --size; break;
    case MoveRight: ++size; break;
    case MoveHome: size = 0; break;
    case MoveEnd: size = n - 1; break;
    case MovePageUp: colour = 0; break;
    case MovePageDown: colour = m - 1; break;
    case MoveNext:
        // Tab moves across the row, then wraps to the next row; from the last cell it wraps to the
        // first. For example, with n = 3 and m = 2, (size 2, colour 1) goes to (0, 0).
        if (++size >= n) { size = 0; colour = (colour + 1) % m; }
        break;
    case MovePrevious:
        // Adding m before the modulo keeps the result non-negative: from colour 0 it goes to m-1.
        if (--size < 0) { size = n - 1; colour = (colour + m - 1) % m; }
        break;
    }
    // The current cell stays among the data cells: at an edge it does not move.
    return model_->cellIndex(qBound(0, size, n - 1), qBound(0, colour, m - 1));
}

void SizeColourGridView::step(int key)
{
    // Only the four arrow keys are ever emitted by the delegate; Right doubles as the fallback.
    CursorAction action = MoveRight;
    switch (key) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_Left: action = MoveLeft; break;
    default: action = MoveRight; break;
    }
    const QModelIndex next = moveCursor(action, Qt::NoModifier);
    if (!next.isValid()) return;
    setCurrentIndex(next);
    // AllEditTriggers makes the editor open regardless of the view's edit triggers.
    edit(next, QAbstractItemView::AllEditTriggers, nullptr);
}

void SizeColourGridView::mousePressEvent(QMouseEvent *event)
{
    // Header and total cells are not cells one works in.
    if (!model_->isDataCell(indexAt(event->position().toPoint()))) {
        // Accepting without passing the event on keeps clicks on headers and totals from moving
        // the current cell or opening an editor.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}
