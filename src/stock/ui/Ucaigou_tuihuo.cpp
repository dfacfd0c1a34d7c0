#include "stock/ui/Ucaigou_tuihuo.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "masterdata/Lookups.h"
#include "stock/PurchaseReturn.h"
#include "stock/StockOutEntry.h"
#include "stock/ui/PurchaseQueryPage.h"
#include "stock/ui/Uchuku.h"
#include "ui/Controls.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

} // namespace

TFcaigou_tuihuo::TFcaigou_tuihuo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFcaigou_tuihuo"));
    setWindowTitle(QStringLiteral("采购退货"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = named<QTabWidget>(this, QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    // 填写出库单
    auto *entry = named<QWidget>(PageControl1, QStringLiteral("TabSheet1"));
    auto *ev = new QVBoxLayout(entry);
    const auto [head, f1, f2] = controls::documentHeader(entry);
    dp1 = controls::datePicker(head, QStringLiteral("dp1"));
    ComboBox1 = named<QComboBox>(head, QStringLiteral("ComboBox1"));   // a list: only warehouses of the branch
    ComboBox2 = named<QComboBox>(head, QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox3 = named<QComboBox>(head, QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    f1->addRow(QStringLiteral("填表日期"), dp1);
    f1->addRow(QStringLiteral("库房名称"), ComboBox1);
    f1->addRow(QStringLiteral("供货商"), ComboBox2);
    Edit2 = named<QLineEdit>(head, QStringLiteral("Edit2"));
    Edit3 = named<QLineEdit>(head, QStringLiteral("Edit3"));
    Edit4 = named<QLineEdit>(head, QStringLiteral("Edit4"));
    f2->addRow(QStringLiteral("应付货款"), Edit2);
    f2->addRow(QStringLiteral("实付货款"), Edit3);
    f2->addRow(QStringLiteral("经手员工"), ComboBox3);
    f2->addRow(QStringLiteral("货单备注"), Edit4);
    ev->addWidget(head);

    auto *ops = new QHBoxLayout;
    Button1 = button(entry, QStringLiteral("Button1"), QStringLiteral("添加产品"));
    Button2 = button(entry, QStringLiteral("Button2"), QStringLiteral("删除产品"));
    Button3 = button(entry, QStringLiteral("Button3"), QStringLiteral("保存"));
    Button4 = button(entry, QStringLiteral("Button4"), QStringLiteral("关闭"));
    ops->addWidget(Button1);
    ops->addWidget(Button2);
    ops->addStretch(1);
    ops->addWidget(Button3);
    ops->addWidget(Button4);
    DBGridEh1 = named<QTableView>(entry, QStringLiteral("DBGridEh1"));
    ev->addWidget(DBGridEh1, 1);
    DBGridEh1Footer = named<QLabel>(entry, QStringLiteral("DBGridEh1Footer"));
    DBGridEh1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ev->addWidget(DBGridEh1Footer);
    ev->addLayout(ops);
    PageControl1->addTab(entry, QStringLiteral("填写出库单"));

    // 出库单查询: the returns' documents, lines and sums; no edit, no size breakdown.
    queryPage_ = new PurchaseQueryPage(DM->ADOConnection1, {purchasequery::returnKind(), false, false}, PageControl1);
    queryPage_->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(queryPage_, QStringLiteral("出库单查询"));

    ADOQuery1 = new RecordList(DM->ADOtemp, QStringLiteral("出库临时表"), this);
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("商品编码"), QStringLiteral("货号")});

    connect(Button1, &QPushButton::clicked, this, &TFcaigou_tuihuo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFcaigou_tuihuo::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFcaigou_tuihuo::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFcaigou_tuihuo::Button4Click);
    entrykeys::enterMovesOn(this, {Edit2, Edit3, ComboBox3, Edit4}, Button3);
    resize(1000, 660);
}

void TFcaigou_tuihuo::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFcaigou_tuihuo::FormShow()
{
    const Session &s = session();
    dp1->setDate(QDate::currentDate());
    PageControl1->setCurrentIndex(0);
    queryPage_->reset();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    guarded([&] { stockout::clearLines(DM->ADOtemp); });
    // Without the right 进货价查看 the amounts are not typed.
    const bool prices = Session::granted(s.RightsGroup3, 3);
    Edit2->setReadOnly(!prices);
    Edit3->setReadOnly(!prices);
    loadLines();
    guarded([&] {
        Database &db = DM->ADOConnection1;
        ComboBox1->clear();
        ComboBox1->addItems(WarehousesForOperator(db, s.CurrentUser, s.CurrentBranch));
        if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
        ComboBox2->clear();
        ComboBox2->addItems(SupplierNames(db));
        ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
        // 经手员工: the shop's guides to choose from, or any name typed.
        ComboBox3->clear();
        ComboBox3->addItems(GuideNames(db));
        ComboBox3->setCurrentIndex(-1);
    });
}

void TFcaigou_tuihuo::loadLines()
{
    guarded([&] {
        ADOQuery1->load(QStringLiteral("select * from 出库临时表 order by id"));
        DBGridEh1->resizeColumnsToContents();
        DBGridEh1Footer->setText(QStringLiteral("数量合计：") + ADOQuery1->sums({QStringLiteral("数量")})[0].toString());
    });
}

void TFcaigou_tuihuo::Button1Click()
{
    auto *picker = windowAs<TFchuku>(QStringLiteral("TFchuku"));
    if (!picker) return;
    if (ComboBox1->currentText().isEmpty()) {
        messages().information(QStringLiteral("请选择库房名称"));
        return;
    }
    picker->warehouse = ComboBox1->currentText();
    picker->setWindowTitle(QStringLiteral("采购退货"));
    showModal(*picker);
    loadLines();
}

void TFcaigou_tuihuo::Button2Click()
{
    if (ADOQuery1->currentRow() < 0) return;
    guarded([&] { stockout::deleteLine(DM->ADOtemp, sqlvalue::wholeNumber(ADOQuery1->current(QStringLiteral("id")))); });
    loadLines();
}

void TFcaigou_tuihuo::Button3Click()
{
    PurchaseReturn rule(DM->ADOConnection1, DM->ADOtemp);
    const PurchaseReturn::Header h{dp1->date(), ComboBox1->currentText(), ComboBox2->currentText(), Edit2->text(),
                                   Edit3->text(), ComboBox3->currentText(), Edit4->text()};
    try {
        rule.post(h, PostingContext::fromSession());
    } catch (const InputError &e) {
        messages().error(e.text());
        return;
    } catch (const DbError &e) {
        // Rolled back: the window stays open with everything typed.
        messages().error(QStringLiteral("出库失败,错误提示") + u'\n' + e.text());
        loadLines();
        return;
    }
    messages().information(QStringLiteral("出库完毕"));
    accept();
}

void TFcaigou_tuihuo::Button4Click() { reject(); }

void TFcaigou_tuihuo::reject()
{
    if (entrykeys::mayClose(!ADOQuery1->isEmpty())) QDialog::reject();
}
