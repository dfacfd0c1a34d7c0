/*
 * Designs the receipt template for one style and previews it on a made-up sale. tpl_ holds the
 * template: paper settings plus rows in three sections (header, line, footer). The tree lists
 * those rows, and the row editor below it edits the selected one. Every editor signal writes
 * straight into tpl_ and then calls rowChanged or changed, which refresh the tree text and redraw
 * the preview. Whenever code fills widgets itself, it sets loading_ so their change signals do not
 * write back. FormShow loads the file named by the "style" property. SaveClick writes it back.
 * modified_ decides whether closing asks before discarding edits.
 */
#include "sales/ui/Uxiaopiao_sheji.h"

#include "app/Session.h"
#include "ui/Controls.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using controls::button;
using controls::named;

// Indexed by section number 0–2, the same numbering section() and the tree's top-level items use.
const char *const kSectionNames[] = {"表头（打印一次）", "明细（每件商品打印一次）", "表尾（打印一次）"};
// Order must match kindAt and kindIndex and the order of pages added to pages_, since one index
// selects all three.
const char *const kKindNames[] = {"文字", "分格", "分隔线", "条码"};
// Order must match alignIndex and alignAt.
const char *const kAlignNames[] = {"居左", "居中", "居右"};
// A rule row stores only the first character of the chosen item.
const char *const kRuleChars[] = {"-", "=", "*", ".", "~", "#", "_"};

// The preview is drawn at most at a thermal printer's eight dots a millimetre and
// never wider than this, so an 80 mm receipt fits beside the editor.
constexpr double kPreviewMaxDotsPerMm = 8.0;
// In pixels. An 80 mm paper gives 430/80 = 5.375 dots/mm, under the cap, so 430 px. A 50 mm paper
// would give 8.6, which is capped to 8, so 400 px.
constexpr int kPreviewMaxWidth = 430;

// Centre is tested first, so any flags that include AlignHCenter count as centred. Anything with
// neither centre nor right counts as left.
int alignIndex(Qt::Alignment a) { return a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0; }
Qt::Alignment alignAt(int i) { return i == 1 ? Qt::AlignHCenter : i == 2 ? Qt::AlignRight : Qt::AlignLeft; }

// Inverse of kindIndex. Any index outside 1–3, such as -1 from an emptied combo, gives Text.
ReceiptRow::Kind kindAt(int i)
{
    switch (i) {
    case 1: return ReceiptRow::Kind::Cells;
    case 2: return ReceiptRow::Kind::Rule;
    case 3: return ReceiptRow::Kind::Barcode;
    default: return ReceiptRow::Kind::Text;
    }
}

int kindIndex(ReceiptRow::Kind k)
{
    switch (k) {
    case ReceiptRow::Kind::Cells: return 1;
    case ReceiptRow::Kind::Rule: return 2;
    case ReceiptRow::Kind::Barcode: return 3;
    default: return 0;
    }
}

// The source literals are UTF-8, so every Chinese string goes through this helper.
QString S(const char *t) { return QString::fromUtf8(t); }

// A text row needs exactly one full-width cell, because the text and alignment handlers write to
// cells.front().
ReceiptRow emptyTextRow()
{
    ReceiptRow row;
    row.cells = {{QString(), 100, Qt::AlignLeft}};
    return row;
}

// The literals are parsed and dereferenced without a check, so each must be a valid amount.
// salePrice = unit × rate / 100. For example, 199 at 90 gives 179.1, and two of them give an
// amount of 358.2.
CartLine sampleLine(const char *name, const char *no, const char *size, const char *colour, const char *barcode,
                    const char *price, const char *rate, const char *qty)
{
    CartLine l;
    l.articleId = 1;
    l.name = S(name);
    l.articleNo = S(no);
    l.category = S("上衣");
    l.size = S(size);
    l.colour = S(colour);
    l.barcode = S(barcode);
    l.unitPrice = *Money::parse(S(price));
    l.discountRate = *Money::parse(S(rate));
    l.salePrice = (l.unitPrice * l.discountRate / Money::fromInt(100));
    l.quantity = *Money::parse(S(qty));
    l.amount = l.salePrice * l.quantity;
    return l;
}

} // namespace

// Sample sale for the preview. The lines total 129 + 358.2 + 89.5 = 576.7. With 600 tendered, the
// change is 23.3. Points earned equal the total, and points after are the total plus 200.
SaleReceipt TFxiaopiao_sheji::sampleReceipt()
{
    SaleReceipt r;
    r.title = receiptTitle(session());
    // Falls back to a sample shop name when the session gives no receipt title.
    if (r.title.isEmpty()) r.title = S("示例服装店");
    r.operatorName = session().CurrentUser.isEmpty() ? S("收银员") : session().CurrentUser;
    // The auxiliary number is today's date followed by 0001. The sale number adds the LS prefix to
    // it.
    r.auxiliaryNumber = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
    r.saleNumber = QStringLiteral("LS") + r.auxiliaryNumber;
    r.postedAt = QDateTime::currentDateTime();
    r.lines = {sampleLine("纯棉衬衫", "CS2026", "M", "白色", "CS202621", "129", "100", "1"),
               sampleLine("修身牛仔裤", "NZK88", "30", "藏青", "NZK88309", "199", "90", "2"),
               sampleLine("针织开衫", "ZZ-15", "L", "灰色", "ZZ15L3", "89.5", "100", "1")};
    Money total;
    for (const CartLine &l : r.lines) total += l.amount;
    r.totalText = total.toString();
    r.payment = ReceiptPayment::Cash;
    r.tenderedText = QStringLiteral("600");
    r.changeText = (Money::fromInt(600) - total).toString();
    r.memberCard = QStringLiteral("8001");
    r.memberName = S("李四");
    r.pointsEarned = total;
    r.pointsAfter = (total + Money::fromInt(200)).toString();
    return r;
}

TFxiaopiao_sheji::TFxiaopiao_sheji(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxiaopiao_sheji"));
    setWindowTitle(S("小票设计"));
    auto *outer = new QVBoxLayout(this);

    // The style and notice labels sit above the editor and preview. FormShow and SaveClick fill
    // them.
    styleLabel_ = named<QLabel>(this, QStringLiteral("StyleLabel"));
    QFont bold = styleLabel_->font();
    bold.setBold(true);
    styleLabel_->setFont(bold);
    notice_ = named<QLabel>(this, QStringLiteral("NoticeLabel"));
    notice_->setWordWrap(true);
    outer->addWidget(styleLabel_);
    outer->addWidget(notice_);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    body->addLayout(left, 3);

    // Paper and font.
    auto *paper = new QGroupBox(S("纸张和字体"), this);
    auto *pg = new QGridLayout(paper);
    width_ = named<QDoubleSpinBox>(paper, QStringLiteral("WidthEdit"));
    // Paper width in millimetres. Values loaded from a file are clamped by the spin box to 30–300
    // when shown.
    width_->setRange(30, 300);
    width_->setDecimals(1);
    width_->setSuffix(S(" 毫米"));
    margin_ = named<QDoubleSpinBox>(paper, QStringLiteral("MarginEdit"));
    margin_->setRange(0, 50);
    margin_->setDecimals(1);
    margin_->setSuffix(S(" 毫米"));
    font_ = named<QComboBox>(paper, QStringLiteral("FontCombo"));
    // The first entry carries an empty name as its data. paperChanged stores currentData, so
    // choosing it saves an empty font name.
    font_->addItem(S("（默认字体）"), QString());
    // Only families that support Simplified Chinese are offered. loadPaper appends any other saved
    // font so it is not lost.
    for (const QString &f : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) font_->addItem(f, f);
    size_ = named<QDoubleSpinBox>(paper, QStringLiteral("SizeEdit"));
    size_->setRange(4, 40);
    size_->setDecimals(1);
    size_->setSuffix(S(" 磅"));
    columns_ = named<QSpinBox>(paper, QStringLiteral("ColumnsEdit"));
    columns_->setRange(8, 200);
    pg->addWidget(new QLabel(S("纸宽："), paper), 0, 0);
    pg->addWidget(width_, 0, 1);
    pg->addWidget(new QLabel(S("左右边距："), paper), 0, 2);
    pg->addWidget(margin_, 0, 3);
    pg->addWidget(new QLabel(S("小票机每行字数："), paper), 0, 4);
    pg->addWidget(columns_, 0, 5);
    pg->addWidget(new QLabel(S("字体："), paper), 1, 0);
    pg->addWidget(font_, 1, 1, 1, 3);
    pg->addWidget(new QLabel(S("字号："), paper), 1, 4);
    pg->addWidget(size_, 1, 5);
    left->addWidget(paper);

    // The rows of the three sections.
    auto *rows = new QGroupBox(S("打印行"), this);
    auto *rl = new QHBoxLayout(rows);
    tree_ = named<QTreeWidget>(rows, QStringLiteral("RowTree"));
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({S("行"), S("内容")});
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->header()->setStretchLastSection(true);
    tree_->setColumnWidth(0, 180);
    rl->addWidget(tree_, 1);
    auto *rb = new QVBoxLayout;
    auto *addRow = button(rows, QStringLiteral("AddRow"), S("添加行"));
    auto *removeRow = button(rows, QStringLiteral("RemoveRow"), S("删除行"));
    auto *up = button(rows, QStringLiteral("MoveUp"), S("上移"));
    auto *down = button(rows, QStringLiteral("MoveDown"), S("下移"));
    for (QPushButton *b : {addRow, removeRow, up, down}) rb->addWidget(b);
    rb->addStretch(1);
    rl->addLayout(rb);
    left->addWidget(rows, 1);

    // The selected row.
    auto *rowBox = new QGroupBox(S("当前行"), this);
    rowEditor_ = rowBox;
    auto *rv = new QVBoxLayout(rowBox);
    auto *kindLine = new QHBoxLayout;
    kind_ = named<QComboBox>(rowBox, QStringLiteral("KindCombo"));
    for (const char *k : kKindNames) kind_->addItem(S(k));
    bold_ = named<QCheckBox>(rowBox, QStringLiteral("BoldCheck"));
    bold_->setText(S("粗体"));
    large_ = named<QCheckBox>(rowBox, QStringLiteral("LargeCheck"));
    large_->setText(S("放大（倍宽倍高）"));
    rowSize_ = named<QDoubleSpinBox>(rowBox, QStringLiteral("RowSizeEdit"));
    // A row size of 0 is displayed as the special text 默认 instead of a number.
    rowSize_->setRange(0, 40);
    rowSize_->setDecimals(1);
    rowSize_->setSpecialValueText(S("默认"));
    rowSize_->setSuffix(S(" 磅"));
    kindLine->addWidget(new QLabel(S("种类："), rowBox));
    kindLine->addWidget(kind_);
    kindLine->addSpacing(12);
    kindLine->addWidget(bold_);
    kindLine->addWidget(large_);
    kindLine->addWidget(new QLabel(S("字号："), rowBox));
    kindLine->addWidget(rowSize_);
    kindLine->addStretch(1);
    rv->addLayout(kindLine);

    // Pages are added in kind order (text, cells, rule, barcode), so showRow can select the page
    // with kindIndex.
    pages_ = named<QStackedWidget>(rowBox, QStringLiteral("RowPages"));
    // Text
    auto *textPage = new QWidget(pages_);
    auto *tl = new QHBoxLayout(textPage);
    tl->setContentsMargins(0, 0, 0, 0);
    text_ = named<QLineEdit>(textPage, QStringLiteral("TextEdit"));
    align_ = named<QComboBox>(textPage, QStringLiteral("AlignCombo"));
    for (const char *a : kAlignNames) align_->addItem(S(a));
    tl->addWidget(new QLabel(S("文字："), textPage));
    tl->addWidget(text_, 1);
    tl->addWidget(align_);
    pages_->addWidget(textPage);
    // Cells
    auto *cellPage = new QWidget(pages_);
    auto *cl = new QHBoxLayout(cellPage);
    cl->setContentsMargins(0, 0, 0, 0);
    cells_ = named<QTableWidget>(cellPage, QStringLiteral("CellTable"));
    cells_->setColumnCount(3);
    cells_->setHorizontalHeaderLabels({S("文字"), S("宽度（%）"), S("对齐")});
    cells_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cells_->verticalHeader()->setVisible(false);
    cells_->verticalHeader()->setDefaultSectionSize(26);
    cells_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cells_->setSelectionMode(QAbstractItemView::SingleSelection);
    cells_->setMaximumHeight(120);   // four cells in sight; the rows above get the room
    cl->addWidget(cells_, 1);
    auto *cb = new QVBoxLayout;
    auto *addCell = button(cellPage, QStringLiteral("AddCell"), S("加一格"));
    auto *removeCell = button(cellPage, QStringLiteral("RemoveCell"), S("删一格"));
    cellSum_ = named<QLabel>(cellPage, QStringLiteral("CellSumLabel"));
    cb->addWidget(addCell);
    cb->addWidget(removeCell);
    cb->addWidget(cellSum_);
    cb->addStretch(1);
    cl->addLayout(cb);
    pages_->addWidget(cellPage);
    // Rule
    auto *rulePage = new QWidget(pages_);
    auto *ul = new QHBoxLayout(rulePage);
    ul->setContentsMargins(0, 0, 0, 0);
    rule_ = named<QComboBox>(rulePage, QStringLiteral("RuleCombo"));
    for (const char *c : kRuleChars) rule_->addItem(S(c));
    ul->addWidget(new QLabel(S("分隔线字符（“=”为实线，其他为虚线；小票机照印该字符）："), rulePage));
    ul->addWidget(rule_);
    ul->addStretch(1);
    pages_->addWidget(rulePage);
    // Barcode
    auto *barcodePage = new QWidget(pages_);
    auto *bl = new QHBoxLayout(barcodePage);
    bl->setContentsMargins(0, 0, 0, 0);
    barcode_ = named<QLineEdit>(barcodePage, QStringLiteral("BarcodeEdit"));
    barcodeHeight_ = named<QDoubleSpinBox>(barcodePage, QStringLiteral("BarcodeHeight"));
    barcodeHeight_->setRange(3, 50);
    barcodeHeight_->setDecimals(1);
    barcodeHeight_->setSuffix(S(" 毫米"));
    bl->addWidget(new QLabel(S("条码内容（Code 128）："), barcodePage));
    bl->addWidget(barcode_, 1);
    bl->addWidget(new QLabel(S("高度："), barcodePage));
    bl->addWidget(barcodeHeight_);
    pages_->addWidget(barcodePage);
    // Maximum vertical policy keeps the short editor pages from taking height away from the row
    // tree.
    pages_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    rv->addWidget(pages_);

    auto *fieldLine = new QHBoxLayout;
    field_ = named<QComboBox>(rowBox, QStringLiteral("FieldCombo"));
    // Each entry's data is the bare name, and the label adds brackets. InsertFieldClick reads the
    // data, so the separator's empty data inserts nothing.
    for (const QString &v : receiptVariableNames()) field_->addItem(QStringLiteral("[%1]").arg(v), v);
    field_->insertSeparator(field_->count());
    // Line-only column names get a note in the label. InsertFieldClick refuses them outside the
    // line section.
    for (const QString &c : receiptColumnNames()) field_->addItem(S("[%1]（商品，仅明细行）").arg(c), c);
    insert_ = button(rowBox, QStringLiteral("InsertField"), S("插入"));
    fieldLine->addWidget(new QLabel(S("插入小票内容或商品列："), rowBox));
    fieldLine->addWidget(field_, 1);
    fieldLine->addWidget(insert_);
    rv->addLayout(fieldLine);
    left->addWidget(rowBox, 0);

    // The preview.
    auto *previewBox = new QGroupBox(S("预览（示例销售）"), this);
    auto *pv = new QVBoxLayout(previewBox);
    previewError_ = named<QLabel>(previewBox, QStringLiteral("PreviewError"));
    previewError_->setWordWrap(true);
    previewError_->setStyleSheet(QStringLiteral("color: #b00000;"));
    previewView_ = named<QLabel>(previewBox, QStringLiteral("PreviewView"));
    previewView_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *scroll = new QScrollArea(previewBox);
    scroll->setWidget(previewView_);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    pv->addWidget(previewError_);
    pv->addWidget(scroll, 1);
    // Room for the widest preview plus the scroll area's frame and scroll bar.
    previewBox->setMinimumWidth(kPreviewMaxWidth + 40);
    body->addWidget(previewBox, 2);

    auto *buttons = new QHBoxLayout;
    auto *defaults = button(this, QStringLiteral("DefaultButton"), S("恢复默认样式"));
    auto *save = button(this, QStringLiteral("SaveButton"), S("保存"));
    auto *close = button(this, QStringLiteral("CloseButton"), S("关闭"));
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    connect(addRow, &QPushButton::clicked, this, &TFxiaopiao_sheji::AddRowClick);
    connect(removeRow, &QPushButton::clicked, this, &TFxiaopiao_sheji::RemoveRowClick);
    connect(up, &QPushButton::clicked, this, &TFxiaopiao_sheji::MoveUpClick);
    connect(down, &QPushButton::clicked, this, &TFxiaopiao_sheji::MoveDownClick);
    connect(addCell, &QPushButton::clicked, this, &TFxiaopiao_sheji::AddCellClick);
    connect(removeCell, &QPushButton::clicked, this, &TFxiaopiao_sheji::RemoveCellClick);
    connect(insert_, &QPushButton::clicked, this, &TFxiaopiao_sheji::InsertFieldClick);
    connect(defaults, &QPushButton::clicked, this, &TFxiaopiao_sheji::DefaultClick);
    // A lambda is used because SaveClick returns a bool, which is dropped here.
    connect(save, &QPushButton::clicked, this, [this] { SaveClick(); });
    // Goes through the reject override, so unsaved edits are confirmed before closing.
    connect(close, &QPushButton::clicked, this, &TFxiaopiao_sheji::reject);

    // Any one paper widget changing copies all five into tpl_. That is why loadPaper must set them
    // under loading_, or the first setValue would copy the other widgets' stale values over tpl_.
    auto paperChanged = [this] {
        if (loading_) return;
        tpl_.width = width_->value();
        tpl_.margin = margin_->value();
        tpl_.font = font_->currentData().toString();
        tpl_.size = size_->value();
        tpl_.columns = columns_->value();
        changed();
    };
    connect(width_, &QDoubleSpinBox::valueChanged, this, paperChanged);
    connect(margin_, &QDoubleSpinBox::valueChanged, this, paperChanged);
    connect(size_, &QDoubleSpinBox::valueChanged, this, paperChanged);
    connect(columns_, &QSpinBox::valueChanged, this, paperChanged);
    connect(font_, &QComboBox::currentIndexChanged, this, paperChanged);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { showRow(); });
    // Changing kind rebuilds the cells and keeps only the first cell's text. Text gets one 100%
    // left cell. Cells gets a 50% left cell with that text and an empty 50% right cell. Rule drops
    // all cells. Barcode gets one centred cell and a height of 10.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int i) {
        ReceiptRow *row = currentRow();
        if (loading_ || !row) return;
        const ReceiptRow::Kind to = kindAt(i);
        // Selecting the row's own kind again changes nothing, so the cells are not reset.
        if (to == row->kind) return;
        const QString text = row->cells.empty() ? QString() : row->cells.front().text;
        row->kind = to;
        switch (to) {
        case ReceiptRow::Kind::Text:
            row->cells = {{text, 100, Qt::AlignLeft}};
            break;
        case ReceiptRow::Kind::Cells:
            row->cells = {{text, 50, Qt::AlignLeft}, {QString(), 50, Qt::AlignRight}};
            break;
        case ReceiptRow::Kind::Rule:
            row->cells.clear();
            break;
        case ReceiptRow::Kind::Barcode:
            // Blank text would give an empty barcode, so the receipt-number field is used instead.
            row->cells = {{text.trimmed().isEmpty() ? S("[小票编号]") : text, 100, Qt::AlignHCenter}};
            row->height = 10;
            break;
        }
        // showRow switches the page and refills the editors for the new cells. rowChanged then
        // relabels the tree item and redraws.
        showRow();
        rowChanged();
    });
    connect(bold_, &QCheckBox::toggled, this, [this](bool on) {
        if (ReceiptRow *row = loading_ ? nullptr : currentRow()) {
            row->bold = on;
            rowChanged();
        }
    });
    connect(large_, &QCheckBox::toggled, this, [this](bool on) {
        if (ReceiptRow *row = loading_ ? nullptr : currentRow()) {
            row->large = on;
            rowChanged();
        }
    });
    connect(rowSize_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (ReceiptRow *row = loading_ ? nullptr : currentRow()) {
            row->size = v;
            rowChanged();
        }
    });
    // Only a text row accepts this field. showRow empties it for other kinds, so stray text cannot
    // reach their cells.
    connect(text_, &QLineEdit::textChanged, this, [this](const QString &t) {
        ReceiptRow *row = loading_ ? nullptr : currentRow();
        if (!row || row->kind != ReceiptRow::Kind::Text) return;
        row->cells.front().text = t;
        rowChanged();
    });
    connect(align_, &QComboBox::currentIndexChanged, this, [this](int i) {
        ReceiptRow *row = loading_ ? nullptr : currentRow();
        if (!row || row->kind != ReceiptRow::Kind::Text) return;
        row->cells.front().align = alignAt(i);
        rowChanged();
    });
    connect(rule_, &QComboBox::currentIndexChanged, this, [this](int) {
        ReceiptRow *row = loading_ ? nullptr : currentRow();
        if (!row || row->kind != ReceiptRow::Kind::Rule) return;
        // Every combo item is one character, so at(0) is the whole choice.
        row->ruleChar = rule_->currentText().at(0);
        rowChanged();
    });
    connect(barcode_, &QLineEdit::textChanged, this, [this](const QString &t) {
        ReceiptRow *row = loading_ ? nullptr : currentRow();
        if (!row || row->kind != ReceiptRow::Kind::Barcode) return;
        row->cells.front().text = t;
        rowChanged();
    });
    connect(barcodeHeight_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        ReceiptRow *row = loading_ ? nullptr : currentRow();
        if (!row || row->kind != ReceiptRow::Kind::Barcode) return;
        row->height = v;
        rowChanged();
    });
    // Column 0 edits the cell text, and column 1 edits its width. Alignment lives in the per-cell
    // combos that fillCells installs, not in table items. The bounds check skips table rows beyond
    // the cell list.
    connect(cells_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        ReceiptRow *row = loading_ ? nullptr : currentRow();
        if (!row || row->kind != ReceiptRow::Kind::Cells || item->row() >= int(row->cells.size())) return;
        ReceiptCell &cell = row->cells[size_t(item->row())];
        if (item->column() == 0) {
            cell.text = item->text();
        } else if (item->column() == 1) {
            bool ok = false;
            const double w = item->text().trimmed().toDouble(&ok);
            // A width must be in (0, 100]. For example, "120" or "abc" is refused and the old
            // width is put back.
            if (!ok || w <= 0 || w > 100) {
                messages().information(S("宽度必须是大于0、不超过100的数（占打印宽度的百分数）"));
                // Without the guard, putting the old width back would re-enter this handler.
                loading_ = true;
                item->setText(QString::number(cell.widthPercent));
                loading_ = false;
                return;
            }
            cell.widthPercent = w;
            updateCellSum(*row);
        }
        rowChanged();
    });

    resize(1240, 720);
}

// Reloads the style from its file on every show event.
void TFxiaopiao_sheji::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFxiaopiao_sheji::FormShow()
{
    // The caller names the style through a dynamic property. An empty property opens the first
    // style.
    const QString asked = property("style").toString();
    style_ = asked.isEmpty() ? S("样式一") : asked;
    QString error;
    // inspect can report an error and still return a file, so the error is shown separately. With
    // no file at all, file_ keeps an empty path, so SaveClick refuses to save, and the template
    // starts blank with one empty footer row.
    const std::optional<ReceiptTemplateFile> file = ReceiptTemplateFile::inspect(style_, &error);
    if (!error.isEmpty()) messages().error(error);
    if (!file) {
        file_ = ReceiptTemplateFile();
        tpl_ = ReceiptTemplate();
        tpl_.footer.push_back(emptyTextRow());
    } else {
        file_ = *file;
        tpl_ = *file_.tpl;
    }
    const QString fileName = QFileInfo(file_.path).fileName();
    styleLabel_->setText(S("小票%1（%2）").arg(style_, fileName));
    setWindowTitle(S("小票设计 - %1").arg(style_));
    QString notice;
    // Each file state gets its own notice. The old-format and broken cases also show a message
    // box, because the template opened is the default and not the file.
    switch (file_.state) {
    case ReceiptTemplateFile::State::Own:
        notice = S("本店自己的样式，保存在%1。").arg(file_.path);
        break;
    case ReceiptTemplateFile::State::Default:
        notice = S("本店还没有自己的这一样式，下面是程序的默认样式；保存后即成为本店的样式，结账时按它打印。");
        break;
    case ReceiptTemplateFile::State::OldFormat:
        notice = S("“%1”是旧格式的小票样式，本程序不能读取，必须重新设计。现按默认样式打开；保存时旧文件会保留，不会被覆盖。")
                     .arg(QFileInfo(file_.oldPath).fileName());
        messages().information(notice);
        break;
    case ReceiptTemplateFile::State::Broken:
        notice = S("“%1”有误（%2），不能打开。现按默认样式打开；保存时旧文件会另存保留，不会被覆盖。")
                     .arg(QFileInfo(file_.oldPath).fileName(), file_.problem);
        messages().information(notice);
        break;
    }
    notice_->setText(notice);
    // Red marks the two states where the file on disk was not loaded.
    notice_->setStyleSheet(file_.state == ReceiptTemplateFile::State::OldFormat || file_.state == ReceiptTemplateFile::State::Broken
                               ? QStringLiteral("color: #b00000;") : QString());
    loadPaper();
    // Selects the first row of the first non-empty section: header, then line, then footer. If all
    // are empty, the footer's section item is selected.
    fillTree(tpl_.header.empty() ? (tpl_.line.empty() ? 2 : 1) : 0, 0);
    // Loading went through loading_ guards and did not count as an edit. Cleared here so closing
    // right away asks nothing.
    modified_ = false;
    renderPreview();
}

// Pushes tpl_'s paper settings into the widgets under loading_, so paperChanged cannot mix old
// widget values into tpl_ halfway through.
void TFxiaopiao_sheji::loadPaper()
{
    loading_ = true;
    width_->setValue(tpl_.width);
    margin_->setValue(tpl_.margin);
    size_->setValue(tpl_.size);
    columns_->setValue(tpl_.columns);
    int fi = font_->findData(tpl_.font);
    // A saved font that is missing from the list, whether not installed or not Chinese-capable, is
    // appended so that saving keeps its name.
    if (fi < 0) {
        font_->addItem(tpl_.font, tpl_.font);
        fi = font_->count() - 1;
    }
    font_->setCurrentIndex(fi);
    loading_ = false;
}

// Any index other than 0 or 1 gives the footer.
std::vector<ReceiptRow> &TFxiaopiao_sheji::section(int s)
{
    return s == 0 ? tpl_.header : s == 1 ? tpl_.line : tpl_.footer;
}

// A row item gives its section and index. A section item gives its section and row -1. With no
// current item, nothing is written to the outputs, so callers' initial values stand.
bool TFxiaopiao_sheji::selected(int *sectionIndex, int *row) const
{
    const QTreeWidgetItem *item = tree_->currentItem();
    if (!item) return false;
    if (const QTreeWidgetItem *parent = item->parent()) {
        *sectionIndex = tree_->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(parent));
        *row = parent->indexOfChild(const_cast<QTreeWidgetItem *>(item));
    } else {
        *sectionIndex = tree_->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
        *row = -1;
    }
    return *sectionIndex >= 0;
}

// Null for no selection, for a section item or for an index past the end. The pointer is into the
// section vector, so it must not be kept across an insert or erase there.
ReceiptRow *TFxiaopiao_sheji::currentRow()
{
    int s = 0, r = -1;
    if (!selected(&s, &r) || r < 0) return nullptr;
    std::vector<ReceiptRow> &rows = section(s);
    return r < int(rows.size()) ? &rows[size_t(r)] : nullptr;
}

// Tree column text: a rule shows 24 copies of its character, and a barcode shows its content and
// height.
QString TFxiaopiao_sheji::rowSummary(const ReceiptRow &row)
{
    switch (row.kind) {
    case ReceiptRow::Kind::Text: return row.cells.empty() ? QString() : row.cells.front().text;
    case ReceiptRow::Kind::Cells: {
        QStringList parts;
        for (const ReceiptCell &c : row.cells) parts << c.text;
        return parts.join(QStringLiteral(" | "));
    }
    case ReceiptRow::Kind::Rule: return QString(24, row.ruleChar);
    case ReceiptRow::Kind::Barcode:
        return S("%1（%2毫米高）").arg(row.cells.empty() ? QString() : row.cells.front().text).arg(row.height);
    }
    return QString();
}

// Rebuilds the whole tree from tpl_ and selects row selectRow of selectSection. If that row does
// not exist, for example -1 or past the end, the section item is selected instead.
void TFxiaopiao_sheji::fillTree(int selectSection, int selectRow)
{
    // Clearing and refilling emit currentItemChanged, and the guard keeps showRow from reading a
    // half-built tree.
    loading_ = true;
    tree_->clear();
    QTreeWidgetItem *select = nullptr;
    for (int s = 0; s < 3; ++s) {
        auto *top = new QTreeWidgetItem(tree_, {S(kSectionNames[s])});
        QFont f = top->font(0);
        f.setBold(true);
        top->setFont(0, f);
        const std::vector<ReceiptRow> &rows = section(s);
        for (size_t i = 0; i < rows.size(); ++i) {
            auto *item = new QTreeWidgetItem(top, {S("第%1行 %2").arg(i + 1).arg(S(kKindNames[kindIndex(rows[i].kind)])),
                                                   rowSummary(rows[i])});
            if (s == selectSection && int(i) == selectRow) select = item;
        }
        if (s == selectSection && !select) select = top;
    }
    tree_->expandAll();
    loading_ = false;
    tree_->setCurrentItem(select);
    // Called directly as well, because setCurrentItem emits nothing when the selection does not
    // change. This covers a null item after clear().
    showRow();
}

// Fills the editors from the selected row under loading_, so their setters do not write back. With
// no row selected, the whole editor is disabled and keeps its old contents.
void TFxiaopiao_sheji::showRow()
{
    if (loading_) return;
    ReceiptRow *row = currentRow();
    rowEditor_->setEnabled(row != nullptr);
    loading_ = true;
    if (row) {
        kind_->setCurrentIndex(kindIndex(row->kind));
        bold_->setChecked(row->bold);
        large_->setChecked(row->large);
        rowSize_->setValue(row->size);
        pages_->setCurrentIndex(kindIndex(row->kind));
        const QString first = row->cells.empty() ? QString() : row->cells.front().text;
        // Editors for the other kinds are emptied, so switching kind shows no text from a previous
        // row.
        text_->setText(row->kind == ReceiptRow::Kind::Text ? first : QString());
        align_->setCurrentIndex(row->kind == ReceiptRow::Kind::Text && !row->cells.empty() ? alignIndex(row->cells.front().align) : 0);
        // A rule character that is not in the list falls back to the first entry.
        rule_->setCurrentIndex(qMax(0, rule_->findText(QString(row->ruleChar))));
        barcode_->setText(row->kind == ReceiptRow::Kind::Barcode ? first : QString());
        barcodeHeight_->setValue(row->height);
        fillCells(*row);
        insert_->setEnabled(row->kind != ReceiptRow::Kind::Rule);
        field_->setEnabled(row->kind != ReceiptRow::Kind::Rule);
    }
    loading_ = false;
}

// Rebuilds the cell table. Each alignment combo captures its table row r. It looks up the current
// row again when changed and checks r against it, because the table is rebuilt after each add or
// remove.
void TFxiaopiao_sheji::fillCells(const ReceiptRow &row)
{
    // Dropping all rows also deletes the old combos installed as cell widgets.
    cells_->setRowCount(0);
    if (row.kind != ReceiptRow::Kind::Cells) {
        cellSum_->clear();
        return;
    }
    cells_->setRowCount(int(row.cells.size()));
    for (size_t i = 0; i < row.cells.size(); ++i) {
        const ReceiptCell &c = row.cells[i];
        const int r = int(i);
        cells_->setItem(r, 0, new QTableWidgetItem(c.text));
        cells_->setItem(r, 1, new QTableWidgetItem(QString::number(c.widthPercent)));
        auto *align = new QComboBox(cells_);
        align->setObjectName(QStringLiteral("CellAlign%1").arg(r + 1));
        for (const char *a : kAlignNames) align->addItem(S(a));
        align->setCurrentIndex(alignIndex(c.align));
        connect(align, &QComboBox::currentIndexChanged, this, [this, r](int index) {
            ReceiptRow *cur = loading_ ? nullptr : currentRow();
            if (!cur || cur->kind != ReceiptRow::Kind::Cells || r >= int(cur->cells.size())) return;
            cur->cells[size_t(r)].align = alignAt(index);
            rowChanged();
        });
        cells_->setCellWidget(r, 2, align);
    }
    updateCellSum(row);
}

// The 0.0001 tolerance keeps rounding from turning a full row red. Three cells of 33.3333 sum to
// 99.9999 and stay normal, while 60 + 50 = 110 is shown in red.
void TFxiaopiao_sheji::updateCellSum(const ReceiptRow &row)
{
    double sum = 0;
    for (const ReceiptCell &c : row.cells) sum += c.widthPercent;
    cellSum_->setText(S("宽度合计：%1%").arg(sum));
    cellSum_->setStyleSheet(sum > 100.0001 ? QStringLiteral("color: #b00000;") : QString());
}

// Relabels only the edited tree item instead of calling fillTree, so the selection and the focused
// editor are kept.
void TFxiaopiao_sheji::rowChanged()
{
    int s = 0, r = -1;
    if (selected(&s, &r) && r >= 0) {
        QTreeWidgetItem *item = tree_->topLevelItem(s)->child(r);
        const ReceiptRow &row = section(s)[size_t(r)];
        item->setText(0, S("第%1行 %2").arg(r + 1).arg(S(kKindNames[kindIndex(row.kind)])));
        item->setText(1, rowSummary(row));
    }
    changed();
}

void TFxiaopiao_sheji::changed()
{
    modified_ = true;
    renderPreview();
}

// Validates tpl_ by round-tripping it through toJson and parse, the same test SaveClick applies. A
// failure is shown above the preview, but the preview is still drawn. previewText_ keeps one line
// per laid-out row: cells joined by '|', and rules as eight characters.
void TFxiaopiao_sheji::renderPreview()
{
    QString error;
    const bool sound = ReceiptTemplate::parse(tpl_.toJson(), &error).has_value();
    previewError_->setText(sound ? QString() : S("样式有误，不能保存：%1").arg(error));
    previewError_->setVisible(!sound);

    const SaleReceipt sample = sampleReceipt();
    const ReceiptLayout layout = ReceiptLayout::build(tpl_, sample);
    previewText_.clear();
    for (const ReceiptRow &row : layout.rows) {
        QStringList parts;
        for (const ReceiptCell &c : row.cells) parts << c.text;
        previewText_ << (row.kind == ReceiptRow::Kind::Rule ? QString(8, row.ruleChar) : parts.join(QLatin1Char('|')));
    }
    // qMax guards the division against a zero width from a file. An 80 mm paper with a 150 mm
    // layout gives 5.375 dots/mm, so 430 × 806 px at 5375 dots per metre.
    const double dotsPerMm = qMin(kPreviewMaxDotsPerMm, kPreviewMaxWidth / qMax(1.0, tpl_.width));
    // The height is capped at 2000 mm, so a runaway layout cannot allocate a huge image.
    const QSize pixels(qMax(1, qRound(tpl_.width * dotsPerMm)), qMax(1, qRound(qMin(layout.heightMm(), 2000.0) * dotsPerMm)));
    preview_ = QImage(pixels, QImage::Format_RGB32);
    preview_.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    preview_.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    preview_.fill(Qt::white);
    {
        // The painter is scoped so it ends before the image is turned into a pixmap.
        QPainter painter(&preview_);
        layout.paint(painter);
    }
    previewView_->setPixmap(QPixmap::fromImage(preview_));
}

// With nothing selected, the row is appended to the footer. With a section item selected, it goes
// to the end of that section. With a row selected, it goes directly after that row. The new row is
// an empty text row, and focus moves to its text field.
void TFxiaopiao_sheji::AddRowClick()
{
    int s = 2, r = -1;
    if (!selected(&s, &r)) s = 2;
    std::vector<ReceiptRow> &rows = section(s);
    const int at = r < 0 ? int(rows.size()) : r + 1;
    rows.insert(rows.begin() + at, emptyTextRow());
    fillTree(s, at);
    changed();
    text_->setFocus();
}

void TFxiaopiao_sheji::RemoveRowClick()
{
    int s = 0, r = -1;
    if (!selected(&s, &r) || r < 0) {
        messages().information(S("请先选中要删除的行"));
        return;
    }
    std::vector<ReceiptRow> &rows = section(s);
    rows.erase(rows.begin() + r);
    // Selects the row that moved up into the gap, or the previous row when the last one went. For
    // example, erasing index 2 of 3 leaves 2 rows, and min(2, 1) = 1. An emptied section clamps to
    // -1, which selects the section item.
    fillTree(s, qMin(r, int(rows.size()) - 1));
    changed();
}

// step is ±1. Inside a section, the row swaps with its neighbour. From the first or last row, it
// crosses into the end of the previous section or the start of the next one. Moving up from the
// header or down from the footer does nothing.
void TFxiaopiao_sheji::moveRow(int step)
{
    int s = 0, r = -1;
    if (!selected(&s, &r) || r < 0) return;
    std::vector<ReceiptRow> &rows = section(s);
    const int to = r + step;
    if (to >= 0 && to < int(rows.size())) {
        std::swap(rows[size_t(r)], rows[size_t(to)]);
        fillTree(s, to);
    } else {
        // Past the end of its section, a row goes on into the next one.
        const int next = s + step;
        if (next < 0 || next > 2) return;
        // The row is copied because erase invalidates the reference into rows.
        const ReceiptRow row = rows[size_t(r)];
        rows.erase(rows.begin() + r);
        std::vector<ReceiptRow> &other = section(next);
        const int at = step < 0 ? int(other.size()) : 0;
        other.insert(other.begin() + at, row);
        fillTree(next, at);
    }
    changed();
}

// Applies to cell rows only. For example, 50 + 30 gives a new 20% cell, and 50 + 50 halves the
// last cell to 25 and adds another 25. back() is reached only when the sum is at least 99.9999, so
// at least one cell exists.
void TFxiaopiao_sheji::AddCellClick()
{
    ReceiptRow *row = currentRow();
    if (!row || row->kind != ReceiptRow::Kind::Cells) return;
    double sum = 0;
    for (const ReceiptCell &c : row->cells) sum += c.widthPercent;
    // The new cell takes what is left, or half of the last one.
    ReceiptCell cell;
    if (sum < 99.9999) {
        cell.widthPercent = 100 - sum;
    } else {
        ReceiptCell &last = row->cells.back();
        last.widthPercent /= 2;
        cell.widthPercent = last.widthPercent;
    }
    row->cells.push_back(cell);
    // The guard keeps the table's change signals from writing back while fillCells rebuilds it.
    loading_ = true;
    fillCells(*row);
    loading_ = false;
    rowChanged();
}

void TFxiaopiao_sheji::RemoveCellClick()
{
    ReceiptRow *row = currentRow();
    if (!row || row->kind != ReceiptRow::Kind::Cells) return;
    if (row->cells.size() <= 1) {
        messages().information(S("分格行至少要有一格；不要这一行时请删除行"));
        return;
    }
    // Removes the selected table row, or the last cell if none is selected. The other widths are
    // left as they were.
    const int at = cells_->currentRow() >= 0 ? cells_->currentRow() : int(row->cells.size()) - 1;
    row->cells.erase(row->cells.begin() + at);
    loading_ = true;
    fillCells(*row);
    loading_ = false;
    rowChanged();
}

// Appends the chosen field in brackets to the row's text. Product column names are refused outside
// the line section (s == 1), because only line rows have a product.
void TFxiaopiao_sheji::InsertFieldClick()
{
    ReceiptRow *row = currentRow();
    if (!row || row->kind == ReceiptRow::Kind::Rule) return;
    const QString name = field_->currentData().toString();
    if (name.isEmpty()) return;
    int s = 0, r = -1;
    selected(&s, &r);
    if (s != 1 && receiptColumnNames().contains(name)) {
        messages().information(S("[%1]是商品的列，只在明细行中有内容；请在明细中插入").arg(name));
        return;
    }
    const QString field = QStringLiteral("[%1]").arg(name);
    switch (row->kind) {
    case ReceiptRow::Kind::Text:
        // Inserting into the line edit fires textChanged, and that handler stores the text in the
        // row.
        text_->insert(field);
        text_->setFocus();
        break;
    case ReceiptRow::Kind::Barcode:
        barcode_->insert(field);
        barcode_->setFocus();
        break;
    case ReceiptRow::Kind::Cells: {
        // With no table row selected, the field goes into the first cell.
        const int at = cells_->currentRow() >= 0 ? cells_->currentRow() : 0;
        if (QTableWidgetItem *item = cells_->item(at, 0)) item->setText(item->text() + field);   // itemChanged stores it
        break;
    }
    case ReceiptRow::Kind::Rule: break;
    }
}

// Replaces tpl_ with the program's shipped template for this style, in memory only. A style with
// no shipped file name does nothing. Loading happens before the question, so a load failure is
// reported without asking. The result counts as an edit until it is saved.
void TFxiaopiao_sheji::DefaultClick()
{
    const auto name = ReceiptTemplate::fileNameForStyle(style_);
    if (!name) return;
    QString error;
    const auto shipped = ReceiptTemplate::load(paths().programFile(*name), &error);
    if (!shipped) {
        messages().error(error);
        return;
    }
    if (!messages().question(S("恢复为程序的默认样式吗？保存后才生效。"))) return;
    tpl_ = *shipped;
    loadPaper();
    fillTree(0, 0);
    changed();
}

// Returns true only when the file was written. The template must pass the same round-trip check as
// the preview. When the old-format or broken file sits at the save path, the user must agree and a
// backup must succeed before anything is written.
bool TFxiaopiao_sheji::SaveClick()
{
    QString error;
    if (file_.path.isEmpty()) {
        messages().information(S("小票样式“%1”不存在，无处保存").arg(style_));
        return false;
    }
    if (!ReceiptTemplate::parse(tpl_.toJson(), &error)) {
        messages().information(S("小票样式有误，没有保存：%1").arg(error));
        return false;
    }
    const bool replacesOld = !file_.oldPath.isEmpty() && file_.oldPath == file_.path && QFileInfo::exists(file_.path);
    if (replacesOld) {
        const QString name = QFileInfo(file_.path).fileName();
        if (!messages().question(S("“%1”%2。保存新样式时，旧文件将另存为备份（.bak）保留在同一文件夹。要保存吗？")
                                     .arg(name, file_.state == ReceiptTemplateFile::State::OldFormat
                                                    ? S("是旧格式的小票样式") : S("有误，不能打开"))))
            return false;
        const std::optional<QString> backup = keepBackupCopy(file_.path, &error);
        if (!backup) {
            messages().error(S("没有保存：%1").arg(error));
            return false;
        }
    }
    if (!saveReceiptTemplate(tpl_, file_.path, &error)) {
        messages().error(S("没有保存：%1").arg(error));
        return false;
    }
    // Read before file_.state is reset below. It reports an old-format file at a different path,
    // which stays untouched.
    const bool oldReportBeside = file_.state == ReceiptTemplateFile::State::OldFormat && !replacesOld;
    file_.state = ReceiptTemplateFile::State::Own;
    file_.oldPath.clear();
    file_.problem.clear();
    modified_ = false;
    notice_->setStyleSheet(QString());
    notice_->setText(S("已保存到%1，结账时按这一样式打印。").arg(file_.path)
                     + (oldReportBeside ? S("旧格式的文件原样保留。") : QString()));
    return true;
}

void TFxiaopiao_sheji::reject()
{
    // Escape (through keyPressEvent) and the close button both reach here. Answering no keeps the
    // dialog open with the edits.
    if (modified_ && !messages().question(S("小票样式已修改，还没有保存。确实要放弃修改吗？"))) return;
    // Cleared so no later check asks again about edits the user has just discarded.
    modified_ = false;
    QDialog::reject();
}

void TFxiaopiao_sheji::keyPressEvent(QKeyEvent *event)
{
    // Enter confirms what is typed in a field and never closes the designer.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Escape reaches QDialog here, which calls the reject override and its unsaved-changes
    // question.
    QDialog::keyPressEvent(event);
}

void TFxiaopiao_sheji::closeEvent(QCloseEvent *event)
{
    // The window's close button asks the same question, and ignoring the event keeps the designer
    // open.
    if (modified_ && !messages().question(S("小票样式已修改，还没有保存。确实要放弃修改吗？"))) {
        event->ignore();
        return;
    }
    modified_ = false;
    QDialog::closeEvent(event);
}
