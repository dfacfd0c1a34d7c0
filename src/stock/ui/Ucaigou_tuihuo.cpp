/*
 * Implements the purchase return window on top of StockOutWindow. It has header fields for
 * warehouse, supplier, the two amounts, handler and remark; lines picked from the chosen
 * warehouse's stock; and a query page of returns with neither edit nor breakdown. Each show clears
 * the typed fields and the scratch lines and refills the choice lists from the operator's session.
 * Posting builds a PurchaseReturn header from the fields and returns the new document number.
 */
#include "stock/ui/Ucaigou_tuihuo.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "masterdata/Lookups.h"
#include "stock/PurchaseReturn.h"
#include "stock/ui/PurchaseQueryPage.h"
#include "ui/Guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

DocumentWindow::Description description()
{
    DocumentWindow::Lines lines;
    // These are the columns the picker's 已选商品 list shows over the same scratch table.
    lines.columns = QStringList{QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("商品编码"), QStringLiteral("货号")};
    lines.quantityFooter = true;
    DocumentWindow::Description d;
    d.className = QStringLiteral("TFcaigou_tuihuo");
    d.title = QStringLiteral("采购退货");
    d.entryCaption = QStringLiteral("填写出库单");
    d.queryCaption = QStringLiteral("出库单查询");
    d.lines = lines;
    d.done = QStringLiteral("出库完毕");
    d.failed = QStringLiteral("出库失败,错误提示\n");
    d.refusalIsError = true;
    return d;
}

} // namespace

TFcaigou_tuihuo::TFcaigou_tuihuo(QWidget *parent) : StockOutWindow(description(), parent)
{
    ComboBox1 = comboField(headerLeft, QStringLiteral("ComboBox1"), QStringLiteral("库房名称"), false);   // the branch's only
    ComboBox2 = comboField(headerLeft, QStringLiteral("ComboBox2"), QStringLiteral("供货商"), true);
    Edit2 = textField(headerRight, QStringLiteral("Edit2"), QStringLiteral("应付货款"));
    Edit3 = textField(headerRight, QStringLiteral("Edit3"), QStringLiteral("实付货款"));
    ComboBox3 = comboField(headerRight, QStringLiteral("ComboBox3"), QStringLiteral("经手员工"), true);
    Edit4 = textField(headerRight, QStringLiteral("Edit4"), QStringLiteral("货单备注"));
    // The returns' documents, lines and sums; no edit, no size breakdown.
    setQueryPage(new PurchaseQueryPage(DM->ADOConnection1, {purchasequery::returnKind(), false, false}, PageControl1));
    enterWalks({Edit2, Edit3, ComboBox3, Edit4});
}

void TFcaigou_tuihuo::FormShow()
{
    StockOutWindow::FormShow();
    const Session &s = session();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    // Scratch lines left from an earlier return are removed at every show.
    clearLines();
    // Without the right 进货价查看 the amounts are not typed.
    const bool prices = Session::granted(s.RightsGroup3, 3);
    Edit2->setReadOnly(!prices);
    Edit3->setReadOnly(!prices);
    guarded([&] {
        Database &db = DM->ADOConnection1;
        ComboBox1->clear();
        // Only the operator's warehouses in the current branch are offered. If there are none,
        // nothing is selected and 添加产品 answers 请选择库房名称.
        ComboBox1->addItems(WarehousesForOperator(db, s.CurrentUser, s.CurrentBranch));
        if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
        ComboBox2->clear();
        ComboBox2->addItems(SupplierNames(db));
        // Unlike the receipt window, the first supplier is preselected whenever the list has one.
        ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
        // 经手员工: the shop's guides to choose from, or any name typed.
        ComboBox3->clear();
        ComboBox3->addItems(GuideNames(db));
        ComboBox3->setCurrentIndex(-1);
    });
}

void TFcaigou_tuihuo::Button1Click()
{
    // The picker and its size grid carry the title 采购退货.
    pickLines(ComboBox1->currentText(), QStringLiteral("采购退货"), QStringLiteral("请选择库房名称"));
}

QString TFcaigou_tuihuo::postDocument()
{
    // The values follow the field order of PurchaseReturn::Header: date, warehouse, supplier,
    // payable, paid, employee, remark. Nothing is trimmed here.
    const PurchaseReturn::Header h{dp1->date(), ComboBox1->currentText(), ComboBox2->currentText(), Edit2->text(),
                                   Edit3->text(), ComboBox3->currentText(), Edit4->text()};
    return PurchaseReturn(DM->ADOConnection1, DM->ADOtemp).post(h, PostingContext::fromSession()).number;
}
