/*
 * A list window for 商品列表 with buttons to add, edit, delete, manage barcodes and close, with cells
 * painted by a lighter one-line delegate. Each show started by the program reloads the rows, but
 * the grid and its columns are attached only on the first show. A double-click edits the row under
 * the pointer, and a row hook deletes an article's references together with the article.
 */
#include "masterdata/ui/Ushangpin_list.h"

#include "masterdata/References.h"
#include "ui/Guard.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Draws a cell as one line of text, cut with "…" when the column is too narrow,
// on the style's own item background (selection included). The standard
// delegate lays each cell's text out once to measure it and again to draw it,
// which was most of what opening the list cost.
class OneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in a fixed order: the style's item background first, then the elided text, then the
    // focus frame on top, so selection and focus stay visible over the text.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        QStyleOptionViewItem o(option);
        o.index = index;
        // o carries the index so the style can draw the background for this cell's own state, such
        // as selected or hovered.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, painter, w);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            // Disabled wins over active: a disabled cell uses the Disabled colours even in the
            // active window, and an enabled cell in an inactive window uses Inactive.
            const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                : (option.state & QStyle::State_Active)                             ? QPalette::Normal
                                                                                    : QPalette::Inactive;
            const bool selected = option.state & QStyle::State_Selected;
            // The text is inset by the focus frame's horizontal margin plus one pixel on each
            // side, so it stays clear of the frame drawn last.
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
            const QRect r = option.rect.adjusted(margin, 0, -margin, 0);
            const QVariant a = index.data(Qt::TextAlignmentRole);
            // Cells whose model gives no alignment are drawn left-aligned and vertically centred.
            const Qt::Alignment align = a.isValid() ? Qt::Alignment(a.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter);
            // save() and restore() keep this cell's pen and font from carrying over to the next
            // cell painted with the same painter.
            painter->save();
            painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(option.font);
            // The text is cut to the inset width r.width(), not the full cell width, so the "…"
            // never reaches the margin.
            painter->drawText(r, int(align) | Qt::TextSingleLine, option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
            painter->restore();
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect f;
            // Only the base QStyleOption part of option is copied: state, palette, rect, direction
            // and the rest.
            f.QStyleOption::operator=(option);
            f.rect = option.rect;
            f.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &f, painter, w);
        }
    }
};

} // namespace

TFshangpin_list::TFshangpin_list(QWidget *parent)
    : ListWindow(QStringLiteral("商品列表"), QStringLiteral("商品清单"), parent)
{
    setObjectName(QStringLiteral("TFshangpin_list"));
    connect(addButton(QStringLiteral("Button1"), QStringLiteral("新增")), &QPushButton::clicked, this,
            &TFshangpin_list::Button1Click);
    connect(addButton(QStringLiteral("Button4"), QStringLiteral("修改")), &QPushButton::clicked, this,
            &TFshangpin_list::Button4Click);
    connect(addButton(QStringLiteral("Button2"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &TFshangpin_list::Button2Click);
    connect(addButton(QStringLiteral("Button5"), QStringLiteral("条码管理")), &QPushButton::clicked, this,
            &TFshangpin_list::Button5Click);
    connect(addButton(QStringLiteral("Button3"), QStringLiteral("退出")), &QPushButton::clicked, this,
            &TFshangpin_list::Button3Click);
    list().setTitle(QStringLiteral("id"), QStringLiteral("自动编码"));
    // The delegate is parented to the grid, so it is destroyed with the grid.
    grid()->setItemDelegate(new OneLineDelegate(grid()));
    // A double-click on an article does what 修改 does.
    connect(grid(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid()) return;
        // Makes the double-clicked row current before running the 修改 handler.
        list().setCurrentRow(index.row());
        Button4Click();
    });
    resize(1000, 560);
    // An article goes only when nothing refers to it, and takes its barcodes and
    // codes along.
    list().setRowHook([](Database &db, const RecordList::RowChange &c) {
        // Only deletions are handled. The key is converted with sqlvalue::wholeNumber, and the
        // article's name is read from the row's values before the delete.
        if (c.kind == RecordList::RowChange::Kind::Delete)
            references::deleteArticleReferences(db, sqlvalue::wholeNumber(c.key), c.before.value(QStringLiteral("商品名称")).toString());
    });
}

void TFshangpin_list::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored, so those do not reload the list.
    if (!event->spontaneous()) FormShow();
    ListWindow::showEvent(event);
}

void TFshangpin_list::FormShow()
{
    // The list fetches rows as the grid scrolls, so a large catalogue opens at once.
    guarded([&] {
        list().load();
        // load() runs on every show, while attach() runs only once, so the grid keeps its columns
        // and delegate across later loads.
        if (!attached_) {
            list().attach(grid(), {QStringLiteral("id"), QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                                   QStringLiteral("品牌"), QStringLiteral("货号"), QStringLiteral("预设进价"),
                                   QStringLiteral("零售价格"), QStringLiteral("尺码规则"), QStringLiteral("颜色组"),
                                   QStringLiteral("条码格式"), QStringLiteral("备注")});
            attached_ = true;
        }
    });
}

void TFshangpin_list::Button1Click()
{
    // A new article starts with 数量 preset to 0.
    guarded([&] { addRecord(QStringLiteral("TFshangpin_add"), {{QStringLiteral("数量"), 0}}); });
}

void TFshangpin_list::Button4Click()
{
    guarded([&] { editRecord(QStringLiteral("TFshangpin_add")); });
}

void TFshangpin_list::Button2Click()
{
    guarded([&] { deleteRecord(); });
}

// Opens the barcode management window by its registered name.
void TFshangpin_list::Button5Click() { openWindow(QStringLiteral("TFtiaoma_guanli")); }

void TFshangpin_list::Button3Click() { close(); }
