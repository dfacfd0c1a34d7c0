/*
 * Shift-close dialog with two tabs: the current cashier's unclosed shift, and past shift records.
 * Each open settles how the float is counted, loads the shift summary into read-only fields and
 * loads the history. Typing the counted cash into Edit14 recomputes the difference on every
 * change. Confirming closes the shift through sales::Shift::close, reloads both tabs and
 * optionally prints the report, and the history tab reprints the selected record. `summary_` is
 * the state these steps share: the confirm button, the live difference and the close all read it.
 */
#include "sales/ui/Ujiaoban.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "sales/Receipt.h"
#include "sales/ZReport.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using controls::button;
using controls::named;

// An invalid time, such as a shift with no known opening, shows as blank.
QString moment(const QDateTime &t) { return t.isValid() ? sqlvalue::momentText(t) : QString(); }

} // namespace

TFjiaoban::TFjiaoban(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFjiaoban"));
    setWindowTitle(QStringLiteral("交班"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    // The close.
    auto *close = named<QWidget>(PageControl1, QStringLiteral("TabSheet1"));
    auto *cv = new QVBoxLayout(close);
    auto *box = new QGroupBox(QStringLiteral("本班未交班的销售和现金"), close);
    auto *grid = new QGridLayout(box);
    // Two columns: the shift and its tenders on the left, the drawer on the right
    // (the cash it took besides retail first).
    struct Field {
        QLineEdit **edit;
        const char *label;
        int row, col;
    };
    const Field fields[] = {
        {&Edit1, "收银员：", 0, 0},   {&Edit2, "开班时间：", 1, 0}, {&Edit3, "销售笔数：", 2, 0},
        {&Edit4, "退货笔数：", 3, 0}, {&Edit5, "销售合计：", 4, 0}, {&Edit6, "现金收入：", 5, 0},
        {&Edit7, "现金退款：", 6, 0}, {&Edit8, "储值支付：", 7, 0}, {&Edit9, "信用卡：", 8, 0},
        {&Edit10, "代金卷：", 9, 0},  {&Edit11, "签单：", 10, 0},   {&Edit16, "批发实付：", 0, 2},
        {&Edit17, "充值现金：", 1, 2}, {&Edit12, "备用金：", 2, 2},  {&Edit13, "应有现金：", 3, 2},
        {&Edit14, "实点现金：", 4, 2}, {&Edit15, "差额：", 5, 2}};
    for (const Field &f : fields) {
        *f.edit = new QLineEdit(box);
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), box), f.row, f.col);
        grid->addWidget(*f.edit, f.row, f.col + 1);
    }
    const QList<QLineEdit *> all = {Edit1,  Edit2,  Edit3,  Edit4,  Edit5,  Edit6,  Edit7,  Edit8, Edit9,
                                    Edit10, Edit11, Edit12, Edit13, Edit14, Edit15, Edit16, Edit17};
    // Object names follow the order of `all`, not of `fields`, so Edit1 to Edit17 in this list
    // must stay in numeric order.
    for (qsizetype i = 0; i < all.size(); ++i) {
        all[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        // Edit14, the counted cash, is the only editable field.
        all[i]->setReadOnly(all[i] != Edit14);   // only the count is typed
    }
    // Only the edit columns 1 and 3 stretch. The label columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    QFont big = Edit14->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    // A larger bold font is used for the expected cash, the counted cash and the difference.
    for (QLineEdit *e : {Edit13, Edit14, Edit15}) e->setFont(big);
    cv->addWidget(box);
    auto *buttons = new QHBoxLayout;
    cb1 = named<QCheckBox>(close, QStringLiteral("cb1"));
    cb1->setText(QStringLiteral("打印交班单"));
    cb1->setChecked(true);
    buttons->addWidget(cb1);
    buttons->addStretch(1);
    Button1 = button(close, QStringLiteral("Button1"), QStringLiteral("确认交班"));
    Button2 = button(close, QStringLiteral("Button2"), QStringLiteral("关闭"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    cv->addLayout(buttons);
    cv->addWidget(new QLabel(QStringLiteral("输入实点现金后按回车确认交班，Esc关闭"), close));
    cv->addStretch(1);
    PageControl1->addTab(close, QStringLiteral("本班交班"));

    // Past shifts.
    auto *history = named<QWidget>(PageControl1, QStringLiteral("TabSheet2"));
    auto *hv = new QVBoxLayout(history);
    DBGridEh1 = named<QTableView>(history, QStringLiteral("DBGridEh1"));
    hv->addWidget(DBGridEh1, 1);
    auto *hb = new QHBoxLayout;
    hb->addStretch(1);
    Button3 = button(history, QStringLiteral("Button3"), QStringLiteral("重打交班单"));
    hb->addWidget(Button3);
    hv->addLayout(hb);
    PageControl1->addTab(history, QStringLiteral("交班记录"));

    ADOQuery1 = new RecordList(DM->ADOConnection1, QStringLiteral("交班记录"), this);
    // These calls rename the display titles of three record columns.
    ADOQuery1->setTitle(QStringLiteral("信用卡收取"), QStringLiteral("信用卡"));
    ADOQuery1->setTitle(QStringLiteral("签单金额"), QStringLiteral("签单"));
    ADOQuery1->setTitle(QStringLiteral("销售金额"), QStringLiteral("销售合计"));
    // The "1=0" query returns no rows but gives the record list its columns, so attach() can set
    // up the grid before loadHistory fills it.
    ADOQuery1->load(QStringLiteral("select * from 交班记录 where 1=0"));
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("交班编号"), QStringLiteral("操作员"), QStringLiteral("开班时间"),
                                  QStringLiteral("交班时间"), QStringLiteral("销售笔数"), QStringLiteral("退货笔数"),
                                  QStringLiteral("销售金额"), QStringLiteral("现金收入"), QStringLiteral("现金退款"),
                                  QStringLiteral("储值支付"), QStringLiteral("信用卡收取"), QStringLiteral("代金卷"),
                                  QStringLiteral("签单金额"), QStringLiteral("批发笔数"), QStringLiteral("批发实付"),
                                  QStringLiteral("充值笔数"), QStringLiteral("充值现金"), QStringLiteral("备用金"), QStringLiteral("应有现金"),
                                  QStringLiteral("实点现金"), QStringLiteral("差额")});

    connect(Button1, &QPushButton::clicked, this, &TFjiaoban::Button1Click);
    // Close rejects directly; nothing in the dialog needs resetting.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TFjiaoban::Button3Click);
    // The difference is recomputed on each keystroke in the counted cash field.
    connect(Edit14, &QLineEdit::textChanged, this, &TFjiaoban::Edit14Change);
    // A double click on a past shift reprints it.
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TFjiaoban::Button3Click);
    resize(900, 560);
}

void TFjiaoban::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFjiaoban::FormShow()
{
    PageControl1->setCurrentIndex(0);
    // The count is cleared only here and after a successful close. loadSummary leaves Edit14
    // alone, so a count survives the reload after a refused close.
    Edit14->clear();
    // A close stores a shift: whether shifts count their float is decided before the
    // first one is stored (a shop with shifts counts it).
    guarded([&] { sales::Shift(DM->ADOConnection1).countsFloatAtOpen(paths().shopFile(QStringLiteral("sz.ini")), true); });
    loadSummary();
    loadHistory();
    Edit14->setFocus();
}

void TFjiaoban::loadSummary()
{
    // The summary is reset first so that, if loading fails, `summary_` stays empty: confirm is
    // disabled and the difference stays blank.
    summary_.reset();
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13,
                         Edit15, Edit16, Edit17})
        e->clear();
    Edit1->setText(session().CurrentUser);
    guarded([&] { summary_ = sales::Shift(DM->ADOConnection1).summary(session().CurrentUser); });
    // Confirm is enabled only when there is a loaded summary with something in it.
    Button1->setEnabled(summary_ && !summary_->empty());
    if (!summary_) return;
    const sales::ShiftSummary &s = *summary_;
    const sales::ShiftTotals &t = s.totals;
    Edit2->setText(moment(s.openedAt));
    Edit3->setText(QString::number(t.sales));
    Edit4->setText(QString::number(t.returns));
    Edit5->setText(t.total.toString());
    Edit6->setText(t.cashIn.toString());
    Edit7->setText(t.cashOut.toString());
    Edit8->setText(t.storedValue.toString());
    Edit9->setText(t.creditCard.toString());
    Edit10->setText(t.voucher.toString());
    Edit11->setText(t.onAccount.toString());
    Edit16->setText(t.wholesaleCash.toString());
    Edit17->setText(t.topUpCash.toString());
    Edit12->setText(s.openingFloat.toString());
    Edit13->setText(s.expectedCash().toString());
    // This recomputes the difference from the new expected cash and whatever count is already
    // typed.
    Edit14Change();
}

void TFjiaoban::loadHistory()
{
    guarded([&] {
        // Cashiers see their own shifts; admin sees every operator's.
        if (session().CurrentUser == QLatin1String("admin")) {
            ADOQuery1->load(QStringLiteral("select * from 交班记录 where 交班时间 is not null order by 交班时间 desc"));
        } else {
            ADOQuery1->load(QStringLiteral("select * from 交班记录 where 交班时间 is not null and 操作员=:操作员 "
                                           "order by 交班时间 desc"),
                            {{QStringLiteral("操作员"), session().CurrentUser}});
        }
        // The newest row is preselected so that a reprint has a target at once.
        if (!ADOQuery1->isEmpty()) {
            ADOQuery1->setCurrentRow(0);
            DBGridEh1->selectRow(0);
        }
    });
}

void TFjiaoban::Edit14Change()
{
    if (!summary_) return;
    // An empty or non-numeric count blanks the difference. Otherwise it is counted minus expected;
    // for example, 480 counted against 500 expected gives -20.
    const std::optional<Money> counted = Money::parse(Edit14->text());
    Edit15->setText(counted ? (*counted - summary_->expectedCash()).toString() : QString());
}

void TFjiaoban::Button1Click()
{
    // This check is repeated despite the disabled button, because keyPressEvent calls this method
    // directly on Enter.
    if (!summary_ || summary_->empty()) {
        messages().information(QStringLiteral("没有需要交班的销售记录"));
        return;
    }
    std::optional<sales::ShiftRecord> closed;
    try {
        // The raw count text is passed in, and the close reports a count it refuses as InputError.
        closed = sales::Shift(DM->ADOConnection1).close(*summary_, Edit14->text(), PostingContext::fromSession());
    } catch (const InputError &e) {
        messages().information(e.text());
        // Another till may have closed meanwhile: show what is left now (the count stays).
        loadSummary();
        Edit14->setFocus();
        Edit14->selectAll();
        return;
    } catch (const DbError &e) {
        messages().error(QStringLiteral("交班失败：") + e.text());
        return;
    }
    // The closed record is kept in a public member for the caller to read after the dialog closes.
    lastClosed = closed;
    // Fewer sale records closed than summarised means other tills closed some. For example, a
    // summary of 10 against 8 closed reports 2 closed elsewhere and 8 recorded.
    if (closed->totals.headers() != summary_->totals.headers())
        messages().information(QStringLiteral("有%1笔销售已在其他收款台交班，本次交班按实际交接的%2笔记录")
                                   .arg(summary_->totals.headers() - closed->totals.headers())
                                   .arg(closed->totals.headers()));
    // The shift is stored: the window shows what is left before anything is printed,
    // so a printer failure can never lead to a second close of the same sales.
    Edit14->clear();
    loadSummary();
    loadHistory();
    // The report prints as an original, not a reprint, and only when the checkbox is ticked.
    if (cb1->isChecked()) printZReport(*closed, false);
    messages().information(QStringLiteral("交班完成，交班编号：%1，差额：%2").arg(closed->number, closed->difference.toString()));
}

void TFjiaoban::Button3Click()
{
    if (ADOQuery1->currentRow() < 0) {
        messages().information(QStringLiteral("请选择要重打的交班记录"));
        return;
    }
    std::optional<sales::ShiftRecord> r;
    // The record is fetched again by its id, so the reprint uses stored data rather than the
    // grid's text.
    const qint64 id = sqlvalue::wholeNumber(ADOQuery1->current(QStringLiteral("id")));
    if (!guarded([&] { r = sales::Shift(DM->ADOConnection1).record(id); })) return;
    // The record may have been deleted since the list was loaded.
    if (!r) {
        messages().information(QStringLiteral("该交班记录已不存在"));
        return;
    }
    printZReport(*r, true);
}

void TFjiaoban::printZReport(const sales::ShiftRecord &shift, bool reprint)
{
    const ReceiptTemplate paper = sales::zReportPaper(session().ReceiptStyle);
    const ReceiptLayout layout = sales::zReportLayout(paper, shift, receiptTitle(session()), reprint);
    ReceiptPrintOptions options = ReceiptPrintOptions::fromSession(session(), readReceiptSwitches(tsyqIniPath()).preview, this);
    // A non-empty `pdfPath` sends the report to a file instead of the printer, as in
    // printReceiptLayout.
    options.pdfPath = pdfPath;
    QString error;
    // One copy is printed. A failure only shows a message, and the shift stays closed.
    if (!printReceiptLayout(layout, 1, QStringLiteral("交班单%1").arg(shift.number), options, &error))
        messages().error(QStringLiteral("交班单打印失败：") + error);
}

void TFjiaoban::keyPressEvent(QKeyEvent *e)
{
    // Enter confirms the close from anywhere on its page; Escape closes (QDialog).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && PageControl1->currentIndex() == 0) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(e);
}
