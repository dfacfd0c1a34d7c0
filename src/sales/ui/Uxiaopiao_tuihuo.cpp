/*
 * Runs the return-by-receipt window. Edit1KeyPress loads a sale through sales::SaleReturn into the
 * optional sale, and showSale fills StringGrid1 with one row per sale line, so grid row r is
 * sale->lines[r]. Each quantity the cashier types in ColQuantity triggers updateRefund, which
 * plans the return with sales::planReturn and shows the refund per line and in total. Button2Click
 * plans again, asks, posts, clears the window and only then prints through printReturn, offering a
 * retry when printing fails. filling_ silences the itemChanged handler while code writes the grid,
 * and the two print switches are read from and written back to the checkout's tsyq.ini.
 */
#include "sales/ui/Uxiaopiao_tuihuo.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "sales/Receipt.h"
#include "ui/Controls.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Both the main Return key and the keypad Enter count, so either one confirms in the edit and in
// the grid.
bool isEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// Builds a cell the cashier cannot edit; numbers are right-aligned so that amounts line up by
// their last digit.
QTableWidgetItem *readOnly(const QString &text, bool number = false)
{
    auto *i = new QTableWidgetItem(text);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (number) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Money as text with the 元 suffix, used in every label and question the window shows.
QString yuan(Money m) { return m.toString() + QStringLiteral("元"); }

} // namespace

TFxiaopiao_tuihuo::TFxiaopiao_tuihuo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxiaopiao_tuihuo"));
    setWindowTitle(QStringLiteral("按小票退货"));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("销售单号（扫描小票条码或输入）"), this));
    Edit1 = controls::named<QLineEdit>(this, QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    top->addWidget(Edit1);
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("读取"));
    top->addWidget(Button1);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("退回库房"), this));
    ComboBox1 = controls::named<QComboBox>(this, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(140);
    top->addWidget(ComboBox1);
    top->addStretch(1);
    outer->addLayout(top);

    Label1 = controls::named<QLabel>(this, QStringLiteral("Label1"));
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(Label1);

    StringGrid1 = controls::named<QTableWidget>(this, QStringLiteral("StringGrid1"));
    StringGrid1->setColumnCount(ColCount);
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("品名"), QStringLiteral("条形码"), QStringLiteral("尺码"),
                                            QStringLiteral("颜色"), QStringLiteral("销售价"), QStringLiteral("已售数量"),
                                            QStringLiteral("已退数量"), QStringLiteral("可退数量"), QStringLiteral("退货数量"),
                                            QStringLiteral("退款金额")});
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With single-item selection and editing on any key press, the cashier can type a quantity
    // straight into the selected cell without opening an editor first.
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Only the name column stretches; the other columns are sized to their contents after each
    // sale is shown.
    StringGrid1->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    outer->addWidget(StringGrid1, 1);

    Label2 = controls::named<QLabel>(this, QStringLiteral("Label2"));
    QFont big = Label2->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Label2->setFont(big);
    outer->addWidget(Label2);
    Label3 = controls::named<QLabel>(this, QStringLiteral("Label3"));
    outer->addWidget(Label3);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("读取销售单：回车    录入退货数量后确定退货：回车    关闭：Esc"), this));
    bottom->addStretch(1);
    cb1 = controls::named<QCheckBox>(this, QStringLiteral("cb1"));
    cb1->setText(QStringLiteral("打印功能"));
    cb2 = controls::named<QCheckBox>(this, QStringLiteral("cb2"));
    cb2->setText(QStringLiteral("打印预览"));
    bottom->addWidget(cb1);
    bottom->addWidget(cb2);
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("确定退货"));
    Button3 = controls::button(this, QStringLiteral("Button3"), QStringLiteral("关闭"));
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    outer->addLayout(bottom);

    // 读取 runs the same read as pressing Enter in Edit1.
    connect(Button1, &QPushButton::clicked, this, &TFxiaopiao_tuihuo::Edit1KeyPress);
    connect(Button2, &QPushButton::clicked, this, &TFxiaopiao_tuihuo::Button2Click);
    // The connection calls the overridden reject, so quantities that were typed but not returned
    // are asked about before the window closes.
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        // Only cashier edits of the quantity column trigger a new refund plan. Writes made while
        // filling_ is set are ignored, including the refund cells that updateRefund itself writes,
        // so updateRefund never re-enters itself.
        if (!filling_ && i->column() == ColQuantity) updateRefund();
    });
    // The receipt switches are the checkout's (tsyq.ini).
    connect(cb1, &QCheckBox::toggled, this, [](bool on) { writePrintSwitch(tsyqIniPath(), on); });
    connect(cb2, &QCheckBox::toggled, this, [](bool on) { writePreviewSwitch(tsyqIniPath(), on); });
    // Enter is caught in eventFilter before the line edit or the grid handles it.
    Edit1->installEventFilter(this);
    StringGrid1->installEventFilter(this);
    resize(1000, 600);
}

void TFxiaopiao_tuihuo::showEvent(QShowEvent *e)
{
    // Spontaneous shows come from the window system, such as restoring a minimized window; only a
    // show from code resets the form, so a half-typed return survives minimizing.
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFxiaopiao_tuihuo::FormShow()
{
    // Every show starts empty: no sale, no sale number and no message about the last return.
    clearSale();
    Edit1->clear();
    Label3->clear();
    const ReceiptSwitches switches = readReceiptSwitches(tsyqIniPath());
    cb1->setChecked(switches.print);
    cb2->setChecked(switches.preview);
    // presetWarehouse is copied and then cleared before the query runs, so it applies to this one
    // show only, even if the warehouse query fails.
    const QString preset = presetWarehouse;
    presetWarehouse.clear();
    guarded([&] {
        ComboBox1->clear();
        // The user named admin sees every warehouse; any other user sees only the warehouses of
        // the current branch.
        const bool admin = session().CurrentUser == QLatin1String("admin");
        Query w(DM->ADOConnection1);
        QString sql = QStringLiteral("select 库房名称 from 库房名称 where 1=1");
        if (!admin) sql += QStringLiteral(" and 所属分店=:所属分店");
        w.prepare(sql + QStringLiteral(" order by id"));
        if (!admin) w.bind(QStringLiteral("所属分店"), session().CurrentBranch);
        w.exec();
        while (w.next()) ComboBox1->addItem(w.text(QStringLiteral("库房名称")));
        // An empty or unknown preset falls back to the first warehouse in id order. With no
        // warehouses the combo stays empty, and Button2Click then refuses to post.
        const int at = preset.isEmpty() ? -1 : ComboBox1->findText(preset);
        if (at >= 0) ComboBox1->setCurrentIndex(at);
        else if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    });
    Edit1->setFocus();
}

void TFxiaopiao_tuihuo::clearSale()
{
    sale.reset();
    // filling_ is set around the row removal so the itemChanged handler stays silent during it.
    filling_ = true;
    StringGrid1->setRowCount(0);
    filling_ = false;
    Label1->clear();
    Label2->clear();
}

void TFxiaopiao_tuihuo::Edit1KeyPress()
{
    // The old sale is dropped before the load, so a failed read leaves the window empty instead of
    // showing the previous receipt.
    clearSale();
    try {
        sale = sales::SaleReturn(DM->ADOConnection1).load(Edit1->text());
    } catch (const InputError &e) {
        // On an input fault the number stays selected, so the next scan replaces it; a database
        // fault is only reported.
        messages().information(e.text());
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    showSale();
    // A sale whose lines have all come back is still shown, but no cell gets selected.
    if (sale->returnableQuantity() == Money()) {
        messages().information(QStringLiteral("销售单%1的商品已全部退货，没有可退的商品").arg(sale->number));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    // The quantity of the first line that may still come back.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        // Lines with nothing left to return have read-only quantity cells and are skipped. For
        // example, with returnable quantities 0 and 2, the cursor lands on row 1.
        if (sale->lines[std::size_t(r)].returnable > Money()) {
            StringGrid1->setCurrentCell(r, ColQuantity);
            break;
        }
    }
    StringGrid1->setFocus();
}

void TFxiaopiao_tuihuo::showSale()
{
    // This dereferences sale without a check; its only caller runs it after a successful load.
    const sales::ReturnableSale &s = *sale;
    QString info = QStringLiteral("销售单：%1    时间：%2    收银员：%3    合计：%4")
                       .arg(s.number, sqlvalue::momentText(s.moment), s.operatorName, yuan(s.total));
    // A card whose member id is zero is shown as a member that no longer exists.
    if (!s.memberCard.isEmpty())
        info += QStringLiteral("    会员：%1 %2").arg(s.memberCard, s.memberId ? s.memberName : QStringLiteral("（已不存在）"));
    if (s.storedValuePaid != Money()) info += QStringLiteral("    储值支付：%1").arg(yuan(s.storedValuePaid));
    if (s.refundedBefore != Money()) info += QStringLiteral("    已退款：%1").arg(yuan(s.refundedBefore));
    Label1->setText(info);
    // filling_ is held while the rows are built, so no setItem call starts a refund plan.
    filling_ = true;
    StringGrid1->setRowCount(int(s.lines.size()));
    for (int r = 0; r < int(s.lines.size()); ++r) {
        const sales::ReturnableLine &l = s.lines[std::size_t(r)];
        StringGrid1->setItem(r, ColName, readOnly(l.name));
        StringGrid1->setItem(r, ColBarcode, readOnly(l.barcode));
        StringGrid1->setItem(r, ColSize, readOnly(l.size));
        StringGrid1->setItem(r, ColColour, readOnly(l.colour));
        StringGrid1->setItem(r, ColPrice, readOnly(l.salePrice.toString(), true));
        StringGrid1->setItem(r, ColSold, readOnly(l.quantity.toString(), true));
        StringGrid1->setItem(r, ColReturned, readOnly(l.returned().toString(), true));
        StringGrid1->setItem(r, ColReturnable, readOnly(l.returnable.toString(), true));
        // The quantity cell starts empty; picks treats an empty cell as a line that is not being
        // returned.
        auto *q = new QTableWidgetItem(QString());
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A line with nothing left to return gets a read-only quantity cell.
        if (l.returnable <= Money()) q->setFlags(q->flags() & ~Qt::ItemIsEditable);
        StringGrid1->setItem(r, ColQuantity, q);
        StringGrid1->setItem(r, ColRefund, readOnly(QString(), true));
    }
    filling_ = false;
    StringGrid1->resizeColumnsToContents();
    // This runs after filling_ is cleared; with no quantities typed it only puts the prompt in
    // Label2.
    updateRefund();
}

// Collects each non-blank quantity text, trimmed but not parsed, with its line id; planReturn and
// post receive the text as typed. Rows beyond the sale's lines are skipped.
std::vector<sales::ReturnPick> TFxiaopiao_tuihuo::picks() const
{
    std::vector<sales::ReturnPick> out;
    if (!sale) return out;
    for (int r = 0; r < StringGrid1->rowCount() && r < int(sale->lines.size()); ++r) {
        const QTableWidgetItem *i = StringGrid1->item(r, ColQuantity);
        const QString text = i ? i->text().trimmed() : QString();
        if (!text.isEmpty()) out.push_back({sale->lines[std::size_t(r)].lineId, text});
    }
    return out;
}

void TFxiaopiao_tuihuo::updateRefund()
{
    if (!sale) return;
    filling_ = true;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (QTableWidgetItem *i = StringGrid1->item(r, ColRefund)) i->setText(QString());
    const std::vector<sales::ReturnPick> chosen = picks();
    if (chosen.empty()) {
        Label2->setText(QStringLiteral("请在“退货数量”一栏输入要退的数量"));
        filling_ = false;
        return;
    }
    // An invalid quantity leaves all refund cells blank and shows planReturn's message in Label2
    // instead of a dialog, because this runs after every quantity edit.
    try {
        const sales::ReturnPlan plan = sales::planReturn(*sale, chosen);
        for (const sales::ReturnPlan::Line &l : plan.lines) {
            // Plan lines are matched back to grid rows by line id rather than by position.
            for (int r = 0; r < int(sale->lines.size()); ++r)
                if (sale->lines[std::size_t(r)].lineId == l.line.lineId) StringGrid1->item(r, ColRefund)->setText(l.refund.toString());
        }
        QString text = QStringLiteral("退货%1件    退款合计：%2").arg(plan.quantity.toString(), yuan(plan.refund));
        if (plan.storedValue != Money()) text += QStringLiteral("    退回储值：%1").arg(yuan(plan.storedValue));
        text += QStringLiteral("    退现金：%1").arg(yuan(plan.cash));
        Label2->setText(text);
    } catch (const InputError &e) {
        Label2->setText(e.text());
    }
    filling_ = false;
}

void TFxiaopiao_tuihuo::Button2Click()
{
    if (!sale) {
        messages().information(QStringLiteral("请先扫描或输入销售单号"));
        Edit1->setFocus();
        return;
    }
    // The plan is worked out again from the grid, so the question shows what the current
    // quantities give.
    const std::vector<sales::ReturnPick> chosen = picks();
    sales::ReturnPlan plan;
    try {
        plan = sales::planReturn(*sale, chosen);
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    }
    // The warehouse check comes after planning, so quantity faults are reported first.
    if (ComboBox1->currentText().isEmpty()) {
        messages().information(QStringLiteral("请选择库房名称"));
        ComboBox1->setFocus();
        return;
    }
    QString question = QStringLiteral("确定按销售单%1退货吗？\n退货%2件，退款合计：%3")
                           .arg(sale->number, plan.quantity.toString(), yuan(plan.refund));
    if (plan.storedValue != Money()) question += QStringLiteral("\n退回会员储值：%1").arg(yuan(plan.storedValue));
    question += QStringLiteral("\n退现金：%1").arg(yuan(plan.cash));
    // The cashier has just typed what goes back: Enter confirms.
    if (!messages().confirm(question)) return;

    std::optional<sales::PostedReturn> posted;
    try {
        // post receives the sale number and the picks, not the plan shown in the question.
        posted = sales::SaleReturn(DM->ADOConnection1)
                     .post(sale->number, chosen, ComboBox1->currentText(), PostingContext::fromSession());
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(QStringLiteral("退货失败，错误提示：") + e.text());
        return;
    }
    // The return is stored: the window is made ready for the next receipt before
    // anything happens to the printout, so nothing can post it twice.
    lastReturn = posted;
    QString done = QStringLiteral("已退货：%1（原销售单%2），退款%3")
                       .arg(posted->number.number, posted->originalSale, yuan(posted->plan.refund));
    if (posted->plan.storedValue != Money()) done += QStringLiteral("，退回储值%1").arg(yuan(posted->plan.storedValue));
    done += QStringLiteral("，退现金%1").arg(yuan(posted->plan.cash));
    // With the sale cleared and the number emptied, a second Enter has no sale to post; lastReturn
    // still holds the posted return for the printout.
    clearSale();
    Edit1->clear();
    Label3->setText(done);
    Edit1->setFocus();
    QString why;
    // Printing repeats while it fails and the cashier answers yes; a no leaves the return saved
    // but unprinted.
    while (!printReturn(*lastReturn, &why)) {
        if (!messages().question(QStringLiteral("退货已保存（退货单号 %1），小票没有打印：%2\n要重新打印小票吗？")
                                     .arg(lastReturn->number.number, why)))
            break;
    }
}

bool TFxiaopiao_tuihuo::printReturn(const sales::PostedReturn &p, QString *why)
{
    // With printing switched off this reports success, so Button2Click asks nothing.
    if (!cb1->isChecked()) return true;
    SaleReceipt r;
    r.title = receiptTitle(session()) + QStringLiteral("（退货单）");
    r.operatorName = session().CurrentUser;
    r.saleNumber = p.number.number;
    r.auxiliaryNumber = p.number.auxiliary;
    r.postedAt = p.moment;
    r.guide = p.guide;
    r.warehouse = p.warehouse;
    // Amounts are negated, so a refund of 30 prints as -30.
    r.totalText = (-p.plan.refund).toString();
    // What goes back to the customer, as negative tenders.
    r.payment = ReceiptPayment::Joint;
    r.cashText = (-p.plan.cash).toString();
    r.storedValueText = (-p.plan.storedValue).toString();
    // The voucher and credit-card tenders are always printed as 0 on a return.
    r.voucherText = QStringLiteral("0");
    r.creditCardText = QStringLiteral("0");
    // Member lines are filled only when the return carries a member card.
    if (!p.memberCard.isEmpty()) {
        r.memberCard = p.memberCard;
        r.memberName = p.memberName;
        r.pointsEarned = p.pointsEarned;
        r.pointsAfter = p.memberPoints.toString();
    }
    r.lines = p.lines;
    r.isReturn = true;
    r.originalSale = p.originalSale;
    return ::printReceipt(r, ReceiptPrintOptions::fromSession(session(), cb2->isChecked(), this), why);
}

void TFxiaopiao_tuihuo::reject()
{
    // An open editor's text is committed first, so a quantity still being typed counts when picks
    // decides whether to ask.
    entrykeys::commitOpenEditor(StringGrid1);
    if (entrykeys::mayClose(!picks().empty())) QDialog::reject();
}

bool TFxiaopiao_tuihuo::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Enter in Edit1 is consumed here, so it goes no further to the edit or the dialog.
        if (isEnter(k) && o == Edit1) {
            Edit1KeyPress();
            return true;
        }
        // Enter in the grid returns what was typed; a quantity still in its editor is
        // taken first (the editor would hand it over only after this key).
        if (isEnter(k) && o == StringGrid1) {
            entrykeys::commitOpenEditor(StringGrid1);
            Button2Click();
            return true;
        }
    }
    // Other events, and keys other than Enter, are handled as usual.
    return QDialog::eventFilter(o, e);
}
