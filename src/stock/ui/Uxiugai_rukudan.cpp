#include "stock/ui/Uxiugai_rukudan.h"

#include "app/Udm.h"
#include "documents/ui/DocumentWindow.h"
#include "stock/ReceiptEdit.h"
#include "stock/StockInEntry.h"
#include "stock/ui/Uruku.h"
#include "stock/ui/Uruku_support.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "masterdata/ui/SizeColourGridView.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Database &mainDb() { return DM->ADOConnection1; }
Database &tempDb() { return DM->ADOtemp; }

} // namespace

TFxiugai_rukudan::TFxiugai_rukudan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxiugai_rukudan"));
    setWindowTitle(QStringLiteral("修改入库单"));
    auto *outer = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    Label10 = new QLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    dp1 = new QDateEdit(this);
    dp1->setObjectName(QStringLiteral("dp1"));
    dp1->setCalendarPopup(true);
    dp1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    // The receipt keeps its supplier: shown, never changed here.
    ComboBox2->setEnabled(false);
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    head->addWidget(new QLabel(QStringLiteral("单号："), this), 0, 0);
    head->addWidget(Label10, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("填表日期"), this), 0, 2);
    head->addWidget(dp1, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("库房名称"), this), 0, 4);
    head->addWidget(ComboBox1, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("供货商"), this), 0, 6);
    head->addWidget(ComboBox2, 0, 7);
    head->addWidget(new QLabel(QStringLiteral("应付货款"), this), 1, 0);
    head->addWidget(Edit2, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("实付货款"), this), 1, 2);
    head->addWidget(Edit3, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("经手员工"), this), 1, 4);
    head->addWidget(ComboBox3, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("货单备注"), this), 1, 6);
    head->addWidget(Edit4, 1, 7);
    outer->addLayout(head);

    auto *split = new QSplitter(Qt::Horizontal, this);
    DBGridEh1 = new QTableView(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    StringGrid3 = new SizeColourGridView(split);
    StringGrid3->setObjectName(QStringLiteral("StringGrid3"));
    StringGrid3->setReadOnly(true);
    split->addWidget(DBGridEh1);
    split->addWidget(StringGrid3);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);
    Footer1 = new QLabel(this);
    Footer1->setObjectName(QStringLiteral("Footer1"));
    outer->addWidget(Footer1);

    auto *ops = new QHBoxLayout;
    Button1 = stockinui::button(this, QStringLiteral("Button1"), QStringLiteral("添加产品"));
    Button2 = stockinui::button(this, QStringLiteral("Button2"), QStringLiteral("删除产品"));
    Button3 = stockinui::button(this, QStringLiteral("Button3"), QStringLiteral("保存"));
    Button4 = stockinui::button(this, QStringLiteral("Button4"), QStringLiteral("关闭"));
    ops->addWidget(Button1);
    ops->addWidget(Button2);
    ops->addStretch(1);
    ops->addWidget(Button3);
    ops->addWidget(Button4);
    outer->addLayout(ops);

    ADOQuery1_ = new RecordList(tempDb(), QStringLiteral("入库临时表"), this);
    guarded([&] { stockinui::loadArticleLines(*ADOQuery1_, QStringLiteral("-")); });
    // The line's 金额 is what the edit changes, stored as typed; its 进货单价 stays
    // the price it was received at.
    ADOQuery1_->attach(DBGridEh1, {QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("数量"),
                                   QStringLiteral("货号"), QStringLiteral("进货单价"), QStringLiteral("金额")},
                       {QStringLiteral("金额")});
    connect(ADOQuery1_, &RecordList::rowPosted, this, [this] {
        if (reloading_) return;
        changed_ = true;
        QTimer::singleShot(0, this, [this] {
            if (ADOQuery1_->state() == RecordList::State::Browse) reloadLines();
        });
    });
    entrykeys::commitWhenLeaving(DBGridEh1, [this] { savePending(); });
    // Any change of the header counts as unsaved work too.
    for (QLineEdit *e : {Edit2, Edit3, Edit4}) connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    for (QComboBox *c : {ComboBox1, ComboBox3})
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (loaded_) changed_ = true;
        });
    connect(dp1, &QDateEdit::dateChanged, this, [this] {
        if (loaded_) changed_ = true;
    });

    connect(Button1, &QPushButton::clicked, this, &TFxiugai_rukudan::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFxiugai_rukudan::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFxiugai_rukudan::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    entrykeys::enterMovesOn(this, {Edit2, Edit3, ComboBox3, Edit4}, Button3);
    connect(DBGridEh1, &QTableView::clicked, this, &TFxiugai_rukudan::DBGridEh1CellClick);
    resize(1100, 640);
}

void TFxiugai_rukudan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFxiugai_rukudan::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        savePending();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFxiugai_rukudan::reject()
{
    entrykeys::commitOpenEditor(DBGridEh1);
    const bool pending = ADOQuery1_->state() != RecordList::State::Browse;
    if (entrykeys::mayClose(loaded_ && (changed_ || pending))) QDialog::reject();
}

void TFxiugai_rukudan::FormShow()
{
    loaded_ = false;
    changed_ = false;
    documentNumber = documentNumber.trimmed();
    Label10->setText(documentNumber);
    StringGrid3->setGrid(SizeColourGrid());
    std::optional<StoredReceipt> r;
    if (!guarded([&] { r = ReceiptEdit(mainDb(), tempDb()).open(documentNumber); })) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    if (!r) {
        // Nothing to edit: say so and open nothing.
        messages().information(documentNumber.isEmpty() ? QStringLiteral("请先选择要修改的入库单")
                                                        : QStringLiteral("入库单%1不存在").arg(documentNumber));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    loaded_ = true;
    dp1->setDate(r->date);
    guarded([&] {
        ComboBox1->clear();
        ComboBox1->addItems(stockinui::warehouses(mainDb()));
        ComboBox3->clear();
        ComboBox3->addItems(stockinui::employees(mainDb()));
    });
    ComboBox1->setCurrentText(r->warehouse);
    ComboBox2->clear();
    ComboBox2->addItem(r->supplier);
    ComboBox2->setCurrentText(r->supplier);
    ComboBox3->setCurrentText(r->employee);
    Edit2->setText(r->payable.toString());
    Edit3->setText(r->paid.toString());
    Edit4->setText(r->remark);
    reloadLines();
    changed_ = false;
}

void TFxiugai_rukudan::reloadLines()
{
    reloading_ = true;
    guarded([&] {
        stockinui::loadArticleLines(*ADOQuery1_, documentNumber);
        const std::vector<Money> s = ADOQuery1_->sums({QStringLiteral("数量"), QStringLiteral("金额")});
        Footer1->setText(QStringLiteral("合计  数量：%1  金额：%2").arg(s[0].toString(), s[1].toString()));
    });
    reloading_ = false;
    DBGridEh1->resizeColumnsToContents();
}

bool TFxiugai_rukudan::savePending()
{
    entrykeys::commitOpenEditor(DBGridEh1);
    if (ADOQuery1_->state() != RecordList::State::Edit) return true;
    return ADOQuery1_->post();
}

void TFxiugai_rukudan::Button1Click()
{
    if (!loaded_) return;
    savePending();
    auto *picker = windowAs<TFruku>(QStringLiteral("TFruku"));
    if (!picker) return;
    picker->documentNumber = documentNumber;
    showModal(*picker);
    changed_ = true;
    reloadLines();
}

void TFxiugai_rukudan::Button2Click()
{
    if (!loaded_ || ADOQuery1_->isEmpty() || ADOQuery1_->currentRow() < 0) return;
    const qint64 row = ADOQuery1_->current(QStringLiteral("ID")).toLongLong();
    ADOQuery1_->cancel();
    guarded([&] { StockInEntry(mainDb(), tempDb(), documentNumber).deleteArticleLine(row); });
    changed_ = true;
    reloadLines();
    StringGrid3->setGrid(SizeColourGrid());
}

void TFxiugai_rukudan::DBGridEh1CellClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery1_->setCurrentRow(index.row());
    const qint64 article = ADOQuery1_->current(QStringLiteral("商品编码")).toLongLong();
    const QString key = ADOQuery1_->current(QStringLiteral("临时码")).toString();
    guarded([&] {
        stockinui::showBreakdown(StringGrid3, mainDb(), tempDb(), article,
                                 QStringLiteral("select 商品编码,尺码,颜色,sum(数量) as 数量 from 入库尺码临时表 "
                                                "where 商品编码=:商品编码 and 单据编号=:单据编号 and 临时码=:临时码 "
                                                "group by 商品编码,尺码,颜色"),
                                 {{QStringLiteral("商品编码"), QString::number(article)},
                                  {QStringLiteral("临时码"), key},
                                  {QStringLiteral("单据编号"), documentNumber}});
    });
}

void TFxiugai_rukudan::Button3Click()
{
    if (!loaded_ || !savePending()) return;
    ReceiptHeader h;
    h.date = dp1->date();
    h.warehouse = ComboBox1->currentText().trimmed();
    h.payable = Edit2->text();
    h.paid = Edit3->text();
    h.employee = ComboBox3->currentText().trimmed();
    h.remark = Edit4->text();
    try {
        ReceiptEdit(mainDb(), tempDb()).save(documentNumber, h);
    } catch (const InputError &e) {
        messages().information(e.text());
        return;
    } catch (const std::exception &e) {
        // Rolled back: the receipt is as it was, and the window keeps the edit.
        messages().error(DocumentWindow::failureText(QStringLiteral("修改失败，错误提示："), e));
        return;
    }
    messages().information(QStringLiteral("修改完毕"));
    accept();
}
