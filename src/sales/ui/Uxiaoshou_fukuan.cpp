/*
 * The checkout window keeps the cart as lines of the temporary sale table, shown in a grid, next
 * to a hidden goods list for codes that match several articles and read-only member fields. An
 * event filter on every child turns keys into actions: payment, discounts, quantity, price,
 * member, delete, empty cart and cash drawer. Each cart change goes through a fresh sales::Cart;
 * reloadCart then re-reads the lines, and ADOQuery1AfterPost or ADOQuery1AfterDelete redraws the
 * total and drops any promotion total. Button3Click checks the member card, the cart, the
 * warehouse and the shift, asks for payment, posts the sale, clears the checkout and then prints
 * the receipt. promotionTotal_ and pendingFloat_ carry state between the promotion, shift and
 * payment steps.
 */
#include "sales/ui/Uxiaoshou_fukuan.h"

#include "app/PoleDisplay.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "sales/CashDrawer.h"
#include "sales/MemberCard.h"
#include "sales/Receipt.h"
#include "sales/Shift.h"
#include "sales/ui/Uchengpi_dazhe.h"
#include "sales/ui/Udanjia.h"
#include "sales/ui/Udazhe.h"
#include "sales/ui/Umane_cuxiao.h"
#include "sales/ui/Ukaiban.h"
#include "sales/ui/Ushuliang.h"
#include "sales/ui/Uhuiyuan.h"
#include "sales/ui/Ushangpin_xuanze.h"
#include "sales/ui/Ushoukuan_tishi.h"
#include "sales/ui/Uxiaopiao_tuihuo.h"
#include "ui/Controls.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Return on the main keyboard and Enter on the keypad both count as Enter.
bool isEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
// Separates the keypad -, /, * and + from the main-keyboard ones, which are not handled and so
// still reach the focused control as typed characters.
bool keypad(const QKeyEvent *e) { return e->modifiers() & Qt::KeypadModifier; }

} // namespace

namespace {

// The cart's lines with their position: 序号 is the line's place in the cart (1, 2, ...),
// never stored, so it follows the lines as they are added and deleted.
const char kCartStatement[] = "select 0 as 序号, * from 销售临时表 order by id";

// The statement selects 序号 as a constant 0; this list shows the row position in its place, so the
// numbers close up when a line is deleted.
class CartList : public RecordList {
public:
    CartList(Database &temp, QObject *parent) : RecordList(temp, QStringLiteral("销售临时表"), parent) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only shown and edited values are replaced, e.g. the third row reads 3 whatever the
        // column holds; other roles and columns come from RecordList.
        if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)
            && index.column() == columnIndex(QStringLiteral("序号")))
            return index.row() + 1;
        return RecordList::data(index, role);
    }
};

} // namespace

// Builds the layout, the context menu, the cart list and the signal connections. The event filter
// is installed last so that every child created above, including the editable guide box's line
// edit, gets it.
TFxiaoshou_fukuan::TFxiaoshou_fukuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxiaoshou_fukuan"));
    setWindowTitle(QStringLiteral("销售付款"));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    Label2 = controls::named<QLabel>(this, QStringLiteral("Label2"));
    QFont big = Label2->font();
    // The same enlarged bold font is reused for the total label Label27.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label2->setFont(big);
    top->addWidget(Label2, 1);
    top->addWidget(new QLabel(QStringLiteral("导购员"), this));
    ComboBox1 = controls::named<QComboBox>(this, QStringLiteral("ComboBox1"));
    // Editable, so a guide name can be typed as well as picked; whatever text it holds becomes the
    // sale's guide.
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(120);
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("库房名称"), this));
    ComboBox2 = controls::named<QComboBox>(this, QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(120);
    top->addWidget(ComboBox2);
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("满额促销"));
    top->addWidget(Button1);
    Button8 = controls::button(this, QStringLiteral("Button8"), QStringLiteral("交班"));
    top->addWidget(Button8);
    outer->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    DBGridEh1 = controls::named<QTableView>(this, QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(DBGridEh1, 3);
    // Filled by showArticles only when an entered code matches several articles, and hidden again
    // after a pick or by Backspace.
    DBGridEh2 = controls::named<QTableWidget>(this, QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumnCount(8);
    DBGridEh2->setHorizontalHeaderLabels({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("货号"),
                                          QStringLiteral("商品类别"), QStringLiteral("零售价格"), QStringLiteral("颜色组"),
                                          QStringLiteral("数量"), QStringLiteral("备注")});
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh2->hide();
    left->addWidget(DBGridEh2, 2);
    middle->addLayout(left, 1);

    auto *memberBox = new QGroupBox(QStringLiteral("会员资料"), this);
    auto *mform = new QGridLayout(memberBox);
    // Each member field is read-only; memberCard and Edit3KeyPress are the only places that fill
    // them.
    auto memberField = [&](int row, const QString &name, const QString &label) {
        auto *e = controls::named<QLineEdit>(memberBox, name);
        e->setReadOnly(true);
        mform->addWidget(new QLabel(label, memberBox), row, 0);
        mform->addWidget(e, row, 1);
        return e;
    };
    Edit3 = memberField(0, QStringLiteral("Edit3"), QStringLiteral("会员卡："));
    Edit4 = memberField(1, QStringLiteral("Edit4"), QStringLiteral("姓名："));
    Edit5 = memberField(2, QStringLiteral("Edit5"), QStringLiteral("积分："));
    Edit6 = memberField(3, QStringLiteral("Edit6"), QStringLiteral("会员级别："));
    Edit7 = memberField(4, QStringLiteral("Edit7"), QStringLiteral("账户余额："));
    mform->setRowStretch(5, 1);
    memberBox->setMaximumWidth(280);
    middle->addWidget(memberBox);
    outer->addLayout(middle, 1);

    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("商品条码或货号"), this));
    Edit1 = controls::named<QLineEdit>(this, QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(240);
    entry->addWidget(Edit1);
    entry->addStretch(1);
    entry->addWidget(new QLabel(QStringLiteral("共:￥"), this));
    Label27 = controls::named<QLabel>(this, QStringLiteral("Label27"));
    Label27->setFont(big);
    Label27->setText(QStringLiteral("0"));
    entry->addWidget(Label27);
    cb1 = new QCheckBox(QStringLiteral("打印功能"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb2 = new QCheckBox(QStringLiteral("打印预览"), this);
    cb2->setObjectName(QStringLiteral("cb2"));
    entry->addWidget(cb1);
    entry->addWidget(cb2);
    Button3 = controls::button(this, QStringLiteral("Button3"), QStringLiteral("付款/结账"));
    entry->addWidget(Button3);
    Button5 = controls::button(this, QStringLiteral("Button5"), QStringLiteral("按小票退货 F11"));
    entry->addWidget(Button5);
    outer->addLayout(entry);
    outer->addWidget(new QLabel(QStringLiteral("付款/结账:F5或-    单品折扣:F6或/    成批折扣：F7    修改数量:F8或*    会员:Ins或+或F10    删除当前:delete "), this));
    outer->addWidget(new QLabel(QStringLiteral("删除全部:End       打开钱箱:空格     选择导购：F4    修改单价:F2       "), this));

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("删除"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("单品折扣"));
    N2->setObjectName(QStringLiteral("N2"));
    connect(N1, &QAction::triggered, this, &TFxiaoshou_fukuan::N1Click);
    connect(N2, &QAction::triggered, this, &TFxiaoshou_fukuan::N2Click);
    // The requested point is in viewport coordinates, so it is mapped from the viewport to place
    // the menu under the cursor.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    // The list reads the temporary database, not the main connection; the cart lives only in that
    // table.
    ADOQuery1 = new CartList(DM->ADOtemp, this);
    ADOQuery1->load(QString::fromUtf8(kCartStatement));
    ADOQuery1->setTitle(QStringLiteral("单价"), QStringLiteral("原价"));
    ADOQuery1->setTitle(QStringLiteral("销售价"), QStringLiteral("售价"));
    ADOQuery1->setTitle(QStringLiteral("折扣率"), QStringLiteral("打折%"));
    // Only these columns are shown in the grid, in this order.
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("序号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                  QStringLiteral("数量"), QStringLiteral("销售价"), QStringLiteral("折扣率"),
                                  QStringLiteral("金额合计"), QStringLiteral("尺码"), QStringLiteral("颜色")});

    connect(Button1, &QPushButton::clicked, this, &TFxiaoshou_fukuan::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TFxiaoshou_fukuan::Button3Click);
    connect(Button5, &QPushButton::clicked, this, &TFxiaoshou_fukuan::Button5Click);
    // Opens the handover window and puts focus back in the code entry afterwards.
    connect(Button8, &QPushButton::clicked, this, [this] {
        openWindow(QStringLiteral("TFjiaoban"));
        Edit1->setFocus();
    });
    connect(DBGridEh2, &QTableWidget::cellDoubleClicked, this, &TFxiaoshou_fukuan::DBGridEh2KeyPress);
    // Each toggle writes its switch to the ini file at once; FormShow sets both boxes from the
    // same file.
    connect(cb1, &QCheckBox::toggled, this, [](bool on) { writePrintSwitch(tsyqIniPath(), on); });
    connect(cb2, &QCheckBox::toggled, this, [](bool on) { writePreviewSwitch(tsyqIniPath(), on); });
    // Keys reach the window before the focused control.
    for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
    setWindowState(Qt::WindowMaximized);
    resize(1280, 720);
}

// Each call builds a new Cart over both databases; methods that need the cart across a dialog keep
// one local Cart.
sales::Cart TFxiaoshou_fukuan::cart() { return sales::Cart(DM->ADOConnection1, DM->ADOtemp); }

// Only a show that the application requests runs FormShow; a spontaneous show, such as the window
// system restoring the window, leaves the cart as it is.
void TFxiaoshou_fukuan::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

// Resets the checkout: the cart table is emptied, the total set to 0, promotion total and pending
// float dropped, print switches re-read, and the guide and warehouse lists reloaded. The cart
// reset and the list loading are guarded separately.
void TFxiaoshou_fukuan::FormShow()
{
    Label2->setText(receiptTitle(session()));
    // Right 4 of group 4 allows returns by receipt; right 5 allows the shift handover, which also
    // needs the TFjiaoban window to be registered.
    Button5->setEnabled(Session::granted(session().RightsGroup4, 4));
    Button8->setEnabled(Session::granted(session().RightsGroup4, 5) && hasWindow(QStringLiteral("TFjiaoban")));
    DBGridEh2->hide();
    pendingFloat_.reset();
    guarded([&] {
        cart().clear();
        reloadCart();
        Label27->setText(QStringLiteral("0"));
        promotionTotal_.reset();
    });
    const ReceiptSwitches switches = readReceiptSwitches(tsyqIniPath());
    cb1->setChecked(switches.print);
    cb2->setChecked(switches.preview);
    Edit1->setFocus();
    guarded([&] {
        ComboBox1->clear();
        Query g(DM->ADOConnection1);
        g.exec(QStringLiteral("select 姓名 from 导购员 order by id"));
        while (g.next()) ComboBox1->addItem(g.text(QStringLiteral("姓名")));
        // No guide is preselected, so a sale has an empty guide unless the operator chooses or
        // types one.
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
        ComboBox2->clear();
        Query w(DM->ADOConnection1);
        QString sql = QStringLiteral("select 库房名称 from 库房名称 where 1=1");
        // Operators other than admin see only their branch's warehouses, and the first one listed
        // is preselected.
        if (session().CurrentUser != QLatin1String("admin")) sql += QStringLiteral(" and 所属分店=:所属分店");
        w.prepare(sql + QStringLiteral(" order by id"));
        if (session().CurrentUser != QLatin1String("admin")) w.bind(QStringLiteral("所属分店"), session().CurrentBranch);
        w.exec();
        while (w.next()) ComboBox2->addItem(w.text(QStringLiteral("库房名称")));
        if (ComboBox2->count() > 0) ComboBox2->setCurrentIndex(0);
    });
}

// Re-reads all lines and selects the line with id currentRowId, or else the line that was current.
// Example: with line ids 4, 7 and 9 and keep 7 the selection is row 1; with keep 0 or an id that
// is gone it falls to the last row (2); an empty cart selects nothing.
void TFxiaoshou_fukuan::reloadCart(qint64 currentRowId)
{
    const qint64 keep = currentRowId ? currentRowId : currentLine();
    ADOQuery1->load(QString::fromUtf8(kCartStatement));
    // All rows are fetched so the id search below sees every line.
    ADOQuery1->fetchAll();
    // A long name is shown whole: its column widens to what the lines need (never narrower).
    if (const int name = ADOQuery1->columnIndex(QStringLiteral("商品名称")); name >= 0) {
        // Example: a width of 150 stays 150 when the names need only 90, and becomes 200 when they
        // need 200.
        const int had = DBGridEh1->columnWidth(name);
        DBGridEh1->resizeColumnToContents(name);
        if (DBGridEh1->columnWidth(name) < had) DBGridEh1->setColumnWidth(name, had);
    }
    int row = ADOQuery1->rowCount() - 1;
    for (int r = 0; keep && r < ADOQuery1->rowCount(); ++r)
        if (ADOQuery1->value(r, QStringLiteral("id")).toLongLong() == keep) row = r;
    if (row >= 0) {
        ADOQuery1->setCurrentRow(row);
        DBGridEh1->selectRow(row);
    }
}

// 0 stands for no current line; callers use it to skip line actions.
qint64 TFxiaoshou_fukuan::currentLine() const
{
    if (!ADOQuery1 || ADOQuery1->currentRow() < 0) return 0;
    return ADOQuery1->current(QStringLiteral("id")).toLongLong();
}

// Any change to the lines discards the promotion total, which was computed on the old lines, and
// shows the plain cart total on the label and the pole display.
void TFxiaoshou_fukuan::ADOQuery1AfterPost()
{
    promotionTotal_.reset();
    Label27->setText(cart().total().toString());
    showCartTotal(Label27->text());   // never waits: a missing display changes nothing
}

// Same as after a post, but the pole display is left as it was.
void TFxiaoshou_fukuan::ADOQuery1AfterDelete()
{
    promotionTotal_.reset();
    Label27->setText(cart().total().toString());
}

// The articles are kept so that row r of the goods list picks shownArticles_[r] when chosen.
void TFxiaoshou_fukuan::showArticles(const std::vector<sales::Article> &articles)
{
    shownArticles_ = articles;
    DBGridEh2->setRowCount(int(articles.size()));
    for (int r = 0; r < int(articles.size()); ++r) {
        const sales::Article &a = articles[r];
        const QStringList cells = {QString::number(a.id), a.name, a.articleNo, a.category, a.price.toString(),
                                   a.colourGroup, a.quantity.toString(), a.note};
        for (int c = 0; c < cells.size(); ++c) DBGridEh2->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The first row's name cell becomes current so Enter picks the first article at once.
    if (!articles.empty()) DBGridEh2->setCurrentCell(0, 1);
    DBGridEh2->show();
}

// A code that resolves to one line adds or merges it and selects it; a code matching several
// articles opens the goods list; any other result leaves the typed text in place.
void TFxiaoshou_fukuan::Edit1KeyPress()
{
    guarded([&] {
        const sales::Cart::Entry e = cart().enterCode(Edit1->text());
        if (e.kind == sales::Cart::Entry::Line) {
            reloadCart(e.rowId);
            ADOQuery1AfterPost();
            Edit1->clear();
            Edit1->setFocus();
        } else if (e.kind == sales::Cart::Entry::Articles) {
            showArticles(e.articles);
        }
    });
}

// Runs on Enter in the goods list or a double-click. A warehouse is required first; the picker
// gets the article's size rule, colour group, id, number and the warehouse, and an empty chosen
// size counts as no pick.
void TFxiaoshou_fukuan::DBGridEh2KeyPress()
{
    const int r = DBGridEh2->currentRow();
    if (r < 0 || r >= int(shownArticles_.size())) return;
    if (ComboBox2->currentText().isEmpty()) {
        messages().information(QStringLiteral("请选择库房名称"));
        ComboBox2->setFocus();
        return;
    }
    const sales::Article a = shownArticles_[r];
    auto *picker = windowAs<TFshangpin_xuanze>(QStringLiteral("TFshangpin_xuanze"));
    if (!picker) return;
    picker->sizeRule = a.sizeRule;
    picker->colourGroup = a.colourGroup;
    picker->articleId = a.id;
    picker->articleNo = a.articleNo;
    picker->warehouse = ComboBox2->currentText();
    showModal(*picker);
    DBGridEh2->hide();
    if (picker->chosenSize.isEmpty()) {
        Edit1->setFocus();
        return;
    }
    guarded([&] {
        // The returned id is the line that was added or merged, so that line becomes the selected
        // one.
        const qint64 row = cart().addOrMerge(a, picker->chosenSize, picker->chosenColour, picker->chosenBarcode);
        reloadCart(row);
        ADOQuery1AfterPost();
    });
    Edit1->clear();
    Edit1->setFocus();
}

// On a match the first member's name and points are shown and the typed text is replaced by that
// member's card; level and balance are left as they were.
void TFxiaoshou_fukuan::Edit3KeyPress()
{
    guarded([&] {
        const sales::CardMatch m = sales::matchCard(DM->ADOConnection1, Edit3->text());
        if (!m.found()) {
            messages().information(m.message());
            return;
        }
        Edit4->setText(m.members.front().name);
        Edit5->setText(m.members.front().points.toString());
        Edit3->setText(m.members.front().card);
    });
}

// Copies the lookup's choice into the member fields. A non-empty rate is applied to every cart
// line; an empty rate or an empty cart changes no line.
void TFxiaoshou_fukuan::memberCard()
{
    auto *lookup = windowAs<TFhuiyuan>(QStringLiteral("TFhuiyuan"));
    if (!lookup) return;
    showModal(*lookup);
    const sales::MemberChoice c = lookup->choice;
    Edit3->setText(c.card);
    Edit4->setText(c.name);
    Edit5->setText(c.points);
    Edit6->setText(c.type);
    Edit7->setText(c.balance);
    Edit1->clear();
    if (c.rate.isEmpty()) return;
    guarded([&] {
        sales::Cart k = cart();
        if (k.isEmpty()) return;
        k.applyRateToAll(sales::typedAmount(c.rate, QStringLiteral("折扣率")));
        reloadCart();
        ADOQuery1AfterPost();
    });
}

// Needs a current line. The dialog is given the list amount, e.g. unit price 120 × quantity 2 =
// 240, and the rate it leaves is applied to that line only, which stays selected.
void TFxiaoshou_fukuan::itemDiscount()
{
    guarded([&] {
        sales::Cart k = cart();
        const qint64 id = currentLine();
        const std::optional<CartLine> line = id ? k.line(id) : std::nullopt;
        if (!line) return;
        auto *dlg = windowAs<TFdazhe>(QStringLiteral("TFdazhe"));
        dlg->listAmount = line->unitPrice * line->quantity;
        showModal(*dlg);
        k.applyRate(id, dlg->rate);
        reloadCart(id);
        ADOQuery1AfterPost();
    });
}

// A text of exactly 0 after trimming leaves the cart unchanged; any other text is read as the rate
// for every line.
void TFxiaoshou_fukuan::cartDiscount()
{
    guarded([&] {
        sales::Cart k = cart();
        if (k.isEmpty()) return;
        auto *dlg = windowAs<TFchengpi_dazhe>(QStringLiteral("TFchengpi_dazhe"));
        showModal(*dlg);
        const QString text = dlg->Edit2->text().trimmed();
        if (text == QLatin1String("0")) return;
        k.applyRateToAll(sales::typedAmount(text, QStringLiteral("整体打折")));
        reloadCart();
        ADOQuery1AfterPost();
    });
}

// A quantity equal to Money() is taken as no change; otherwise the current line gets the new
// quantity and stays selected.
void TFxiaoshou_fukuan::changeQuantity()
{
    guarded([&] {
        sales::Cart k = cart();
        const qint64 id = currentLine();
        const std::optional<CartLine> line = id ? k.line(id) : std::nullopt;
        if (!line) return;
        auto *dlg = windowAs<TFshuliang>(QStringLiteral("TFshuliang"));
        dlg->given = line->quantity;
        showModal(*dlg);
        if (dlg->quantity == Money()) return;
        k.setQuantity(id, dlg->quantity);
        reloadCart(id);
        ADOQuery1AfterPost();
    });
}

// The dialog sees the line's sale price and name, and the price it leaves becomes that line's sale
// price.
void TFxiaoshou_fukuan::changePrice()
{
    guarded([&] {
        sales::Cart k = cart();
        const qint64 id = currentLine();
        const std::optional<CartLine> line = id ? k.line(id) : std::nullopt;
        if (!line) return;
        auto *dlg = windowAs<Tfdanjia>(QStringLiteral("Tfdanjia"));
        dlg->given = line->salePrice;
        dlg->articleName = line->name;
        showModal(*dlg);
        k.setSalePrice(id, dlg->price);
        reloadCart(id);
        ADOQuery1AfterPost();
    });
}

// After a confirmed promotion dialog the cart applies it with the on-sale price, threshold and
// amount off; an empty result means no amount qualified.
void TFxiaoshou_fukuan::Button1Click()
{
    auto *dlg = windowAs<TFmane_cuxiao>(QStringLiteral("TFmane_cuxiao"));
    if (!dlg) return;
    showModal(*dlg);
    if (!dlg->confirmed) return;
    guarded([&] {
        const std::optional<Money> total = cart().applyPromotion({dlg->onSalePrice, dlg->threshold, dlg->off});
        if (!total) {
            messages().information(QStringLiteral("购物车中没有可促销的金额"));
            return;
        }
        reloadCart();
        ADOQuery1AfterPost();
        // Set after ADOQuery1AfterPost, which resets the promotion total and shows the plain
        // total; in the other order the promoted total would be wiped at once.
        promotionTotal_ = *total;
        Label27->setText(total->toString());
        showCartTotal(Label27->text());
    });
}

// Removes the current line and keeps the selection at the same position, or at the new last row
// when the last line was removed.
void TFxiaoshou_fukuan::N1Click()
{
    guarded([&] {
        const qint64 id = currentLine();
        if (!id) return;
        const int row = ADOQuery1->currentRow();
        cart().removeLine(id);
        ADOQuery1->load(QStringLiteral("select * from 销售临时表 order by id"));
        ADOQuery1->fetchAll();
        // Example: three lines with row 2 removed leaves two, so next = min(2, 1) = 1; removing
        // the only line gives -1 and nothing is selected.
        const int next = qMin(row, ADOQuery1->rowCount() - 1);
        if (next >= 0) {
            ADOQuery1->setCurrentRow(next);
            DBGridEh1->selectRow(next);
        }
        ADOQuery1AfterDelete();
    });
}

void TFxiaoshou_fukuan::N2Click() { itemDiscount(); }

// The promotion total and the label are reset even when the guarded cart step fails.
void TFxiaoshou_fukuan::emptyCart()
{
    guarded([&] {
        cart().clear();
        reloadCart();
    });
    promotionTotal_.reset();
    Label27->setText(QStringLiteral("0"));
}

void TFxiaoshou_fukuan::clearMember()
{
    for (QLineEdit *e : {Edit3, Edit4, Edit5, Edit6, Edit7}) e->clear();
}

void TFxiaoshou_fukuan::Button3Click()
{
    // Payment runs its checks in order: member card, non-empty cart, warehouse, shift float,
    // payment prompt. Any refusal or cancel leaves cart and member as they are.
    sales::Cart k = cart();
    bool empty = true;
    Money due;
    // A typed card that matches no member throws inside the guarded step, which then returns false
    // and ends the payment.
    if (!guarded([&] {
            if (!Edit3->text().trimmed().isEmpty()) {
                const sales::CardMatch m = sales::matchCard(DM->ADOConnection1, Edit3->text());
                if (!m.found()) throw InputError(m.message());
            }
            empty = k.isEmpty();
            // The promotion total wins over the cart total, e.g. a cart of 300 with a promotion
            // total of 270 asks for 270.
            due = promotionTotal_.value_or(k.total());
        }))
        return;
    if (empty) {
        messages().information(QStringLiteral("无购买商品记录！！"));
        return;
    }
    // What can refuse the sale is said before the customer is asked to pay.
    if (ComboBox2->currentText().trimmed().isEmpty()) {
        messages().information(QStringLiteral("请选择库房名称"));
        ComboBox2->setFocus();
        return;
    }
    if (!ensureShiftOpen()) return;
    auto *prompt = windowAs<TFshoukuan_tishi>(QStringLiteral("TFshoukuan_tishi"));
    prompt->due = due;
    prompt->memberCard = Edit3->text().trimmed();
    prompt->setWindowTitle(QStringLiteral("收款提示：合计：%1元").arg(due.toString()));
    showModal(*prompt);
    if (!prompt->confirmed) return;

    sales::Settlement s = prompt->settlement();
    s.guide = ComboBox1->currentText();
    s.warehouse = ComboBox2->currentText();
    // A float asked by ensureShiftOpen for this sale goes out with the posting.
    s.openingFloat = pendingFloat_;
    std::optional<sales::PostedSale> sale;
    // Both error kinds return before anything is cleared, so the operator can correct the input
    // and pay again.
    try {
        sale = sales::SalePosting(DM->ADOConnection1, DM->ADOtemp).post(s, PostingContext::fromSession());
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(QStringLiteral("销售失败，错误提示：") + e.text());
        return;
    }
    // The sale is stored. The checkout is made ready for the next customer first, so
    // nothing that happens to the receipt can lead to the same sale being posted again.
    sale->tenderedText = prompt->tenderedText;
    sale->changeText = prompt->changeText;
    lastSale = sale;
    pendingFloat_.reset();
    clearMember();
    emptyCart();
    Edit1->setFocus();
    // The sale stands whatever happens to its receipt: a failure says so, names the
    // sale, and offers to print it again.
    QString why;
    // Repeats until the receipt prints or the operator declines a reprint; with printing switched
    // off the first call already succeeds.
    while (!printReceipt(*lastSale, &why)) {
        if (!messages().question(QStringLiteral("销售已保存（销售单号 %1），小票没有打印：%2\n要重新打印小票吗？")
                                     .arg(lastSale->number.number, why)))
            break;
    }
}

bool TFxiaoshou_fukuan::ensureShiftOpen()
{
    // Shifts are kept for operators who can close them; the float is asked before
    // the sale is posted, and cancelling the question leaves the cart as it is.
    if (!Session::granted(session().RightsGroup4, 5)) return true;
    // Operators without right 5, or with no TFkaiban window registered, go on without a float.
    auto *ask = windowAs<TFkaiban>(QStringLiteral("TFkaiban"));
    if (!ask) return true;
    // A shop that does not count the float goes straight to the payment prompt.
    bool counts = false, open = false;
    if (!guarded([&] {
            sales::Shift shift(DM->ADOConnection1);
            counts = shift.countsFloatAtOpen(paths().shopFile(QStringLiteral("sz.ini")), true);
            open = counts && shift.isOpen(session().CurrentUser);
        }))
        return false;
    // A float already entered for this sale is not asked again, e.g. after the payment prompt was
    // cancelled once; it is cleared after a posting and by FormShow.
    if (!counts || open || pendingFloat_) return true;
    showModal(*ask);
    if (!ask->confirmed) return false;
    pendingFloat_ = ask->floatText;
    return true;
}

// Returns true without printing when the print switch is off. Otherwise builds the receipt from
// the posted sale; member details appear only when the settlement carried a card; the reason for a
// failure goes to why.
bool TFxiaoshou_fukuan::printReceipt(const sales::PostedSale &sale, QString *why)
{
    if (!cb1->isChecked()) return true;
    SaleReceipt r;
    r.title = receiptTitle(session());
    r.operatorName = session().CurrentUser;
    r.saleNumber = sale.number.number;
    r.auxiliaryNumber = sale.number.auxiliary;
    r.postedAt = sale.moment;
    r.guide = sale.settlement.guide;
    r.warehouse = sale.settlement.warehouse;
    r.totalText = sale.total.toString();
    switch (sale.settlement.tender) {
    case sales::Tender::Cash: r.payment = ReceiptPayment::Cash; break;
    case sales::Tender::OnAccount: r.payment = ReceiptPayment::OnAccount; break;
    case sales::Tender::Joint: r.payment = ReceiptPayment::Joint; break;
    }
    r.tenderedText = sale.tenderedText;
    r.changeText = sale.changeText;
    r.cashText = sale.settlement.cash;
    r.voucherText = sale.settlement.voucher;
    r.storedValueText = sale.settlement.storedValue;
    r.creditCardText = sale.settlement.creditCard;
    r.signerName = sale.settlement.signer;
    if (!sale.settlement.memberCard.trimmed().isEmpty()) {
        r.memberCard = sale.memberCard;
        r.memberName = sale.memberName;
        r.pointsEarned = sale.pointsEarned;
        r.pointsAfter = sale.memberPoints.toString();
    }
    r.lines = sale.lines;
    // The preview box decides whether the receipt is previewed.
    return ::printReceipt(r, ReceiptPrintOptions::fromSession(session(), cb2->isChecked(), this), why);
}

// The drawer port comes from the session; a failure shows its error text.
void TFxiaoshou_fukuan::openDrawer()
{
    QString error;
    if (!openCashDrawer(session().DrawerPort, &error)) messages().error(error);
}

// The right is checked here as well because F11 calls this directly, even while the button is
// disabled.
void TFxiaoshou_fukuan::Button5Click()
{
    if (!Session::granted(session().RightsGroup4, 4)) {
        messages().information(QStringLiteral("您没有按小票退货的权限"));
        return;
    }
    auto *returns = windowAs<TFxiaopiao_tuihuo>(QStringLiteral("TFxiaopiao_tuihuo"));
    if (!returns) return;
    // The goods come back into the warehouse this checkout sells from.
    returns->presetWarehouse = ComboBox2->currentText();
    showModal(*returns);
    Edit1->setFocus();
}

void TFxiaoshou_fukuan::keyPressEvent(QKeyEvent *e)
{
    // Escape is no key of the checkout: a cart is never given up by one key.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

// mayClose is told whether the cart has lines; a failed emptiness check leaves empty false, so the
// cart is treated as having lines. When closing goes ahead the cart table is cleared so the next
// opening starts empty.
void TFxiaoshou_fukuan::reject()
{
    bool empty = false;
    guarded([&] { empty = cart().isEmpty(); });
    if (!entrykeys::mayClose(!empty)) return;
    guarded([&] { cart().clear(); });
    QDialog::reject();
}

// Installed on every child; a key FormKeyDown handles is consumed and never reaches the control.
bool TFxiaoshou_fukuan::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && FormKeyDown(o, static_cast<QKeyEvent *>(e))) return true;
    return QDialog::eventFilter(o, e);
}

bool TFxiaoshou_fukuan::FormKeyDown(QObject *target, QKeyEvent *e)
{
    // Some keys act only from the code entry or the cart grid, and Up/Down act everywhere except
    // the goods list.
    const bool inEntry = target == Edit1, inCart = target == DBGridEh1 || target == DBGridEh1->viewport();
    const bool inGoods = target == DBGridEh2 || target == DBGridEh2->viewport();
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        // A menu or list of the window's own still closes by Escape; the window does not.
        const auto *w = qobject_cast<const QWidget *>(target);
        return !w || w->window() == this;
    }
    // Asked only for the keys that need it: typing a code must not cost a statement a key.
    auto cartEmpty = [&] {
        bool empty = true;
        guarded([&] { empty = cart().isEmpty(); });
        return empty;
    };
    // Payment by F5 or keypad minus only from the entry or the grid; elsewhere keypad minus
    // reaches the control.
    if ((inEntry || inCart) && (key == Qt::Key_F5 || (key == Qt::Key_Minus && keypad(e)))) {
        Button3Click();
        return true;
    }
    // Line and cart actions need lines; on an empty cart the key is still consumed and nothing
    // happens.
    if (key == Qt::Key_F6 || (key == Qt::Key_Slash && keypad(e))) {
        if (!cartEmpty()) itemDiscount();
        return true;
    }
    if (key == Qt::Key_F7) {
        if (!cartEmpty()) cartDiscount();
        return true;
    }
    if (key == Qt::Key_F8 || (key == Qt::Key_Asterisk && keypad(e))) {
        if (!cartEmpty()) changeQuantity();
        return true;
    }
    if (key == Qt::Key_F2) {
        if (!cartEmpty()) changePrice();
        return true;
    }
    if (key == Qt::Key_Insert || key == Qt::Key_F10 || (key == Qt::Key_Plus && keypad(e))) {
        memberCard();
        return true;
    }
    if (key == Qt::Key_F11) {
        Button5Click();
        return true;
    }
    // End and Space are handled from every filtered control, so they never reach a text field, not
    // even the guide's editable box.
    if (key == Qt::Key_F4) {
        ComboBox1->setFocus();
        return true;
    }
    if (key == Qt::Key_End) {
        emptyCart();
        return true;
    }
    if (key == Qt::Key_Space) {
        openDrawer();
        return true;
    }
    if ((inEntry || inCart) && key == Qt::Key_Delete) {
        if (!cartEmpty()) N1Click();
        return true;
    }
    // Moves the cart selection one row; at either end nothing moves and the key is still consumed.
    // From the entry, Down goes into the goods list when it is shown.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !inGoods) {
        if (inEntry && key == Qt::Key_Down && DBGridEh2->isVisible()) {
            DBGridEh2->setFocus();
            return true;
        }
        // Example: with row 0 current, Up gives -1, which is out of range, so the selection stays.
        const int row = ADOQuery1->currentRow() + (key == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < ADOQuery1->rowCount()) {
            ADOQuery1->setCurrentRow(row);
            DBGridEh1->selectRow(row);
        }
        return true;
    }
    if (isEnter(e)) {
        if (inEntry) { Edit1KeyPress(); return true; }
        if (inGoods) { DBGridEh2KeyPress(); return true; }
        if (target == Edit3) { Edit3KeyPress(); return true; }
        // The editable guide box's line edit is a separate child and gets keys itself; it exists
        // before the filter loop because setEditable ran earlier in the constructor.
        if (target == ComboBox1 || target == ComboBox2 || (ComboBox1->lineEdit() && target == ComboBox1->lineEdit())) {
            Edit1->setFocus();
            return true;
        }
    }
    // Backspace leaves the goods list for the entry; in an empty entry it hides the list, and
    // otherwise it edits the text.
    if (key == Qt::Key_Backspace) {
        if (inGoods) { Edit1->setFocus(); return true; }
        if (inEntry && Edit1->text().isEmpty()) { DBGridEh2->hide(); return true; }
    }
    // Keys not handled here reach the focused control as usual.
    return false;
}
