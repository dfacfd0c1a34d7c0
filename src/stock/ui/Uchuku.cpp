/*
 * Implements the stock-out picker dialog. The left grid lists the 库存总表 rows of one warehouse; the
 * right grid lists what has been taken into 出库临时表. The caller sets warehouse before showing it,
 * and each show made by code loads both lists. Activating an article looks it up in 商品列表 and opens
 * TFchuku_add on it; that grid writes to the scratch table, after which the right list is
 * reloaded. 删除 removes the selected scratch line through stockout::deleteLine, and 确定 just closes.
 */
#include "stock/ui/Uchuku.h"

#include "app/Udm.h"
#include "stock/StockOutEntry.h"
#include "stock/ui/Uchuku_add.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFchuku::TFchuku(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFchuku"));
    // This is only a default title; pickLines sets the caller's title before showing the dialog.
    setWindowTitle(QStringLiteral("采购退货"));
    auto *outer = new QHBoxLayout(this);

    auto *left = new QGroupBox(QStringLiteral("仓库清单"), this);
    auto *lv = new QVBoxLayout(left);
    lv->addWidget(new QLabel(QStringLiteral("请双击商品进行尺码和颜色的选择"), left));
    DBGridEh1 = new QTableView(left);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    lv->addWidget(DBGridEh1, 1);
    outer->addWidget(left, 3);

    auto *right = new QGroupBox(QStringLiteral("已选商品"), this);
    auto *rv = new QVBoxLayout(right);
    DBGridEh2 = new QTableView(right);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    rv->addWidget(DBGridEh2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定"), right);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("删除"), right);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        // With autoDefault off, Enter never presses 确定 or 删除; on the stock grid it opens the size
        // grid instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    rv->addLayout(buttons);
    outer->addWidget(right, 2);

    ADOQuery1 = new RecordList(DM->ADOConnection1, QStringLiteral("库存总表"), this);
    ADOQuery2 = new RecordList(DM->ADOtemp, QStringLiteral("出库临时表"), this);
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                                  QStringLiteral("库房名称"), QStringLiteral("货号")});
    ADOQuery2->attach(DBGridEh2, {QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("商品编码"), QStringLiteral("货号")});

    // A double click on an article, or Enter on it.
    connect(DBGridEh1, &QTableView::activated, this, &TFchuku::DBGridEh1DblClick);
    connect(Button1, &QPushButton::clicked, this, &TFchuku::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFchuku::Button2Click);
    resize(980, 600);
}

void TFchuku::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when the dialog is
    // restored. Only a show made by code reloads the lists.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFchuku::FormShow()
{
    guarded([&] {
        // The warehouse is bound as a parameter, and rows come in article code order.
        ADOQuery1->load(QStringLiteral("select * from 库存总表 where 库房名称=:库房名称 order by 商品编码"),
                        {{QStringLiteral("库房名称"), warehouse}});
        DBGridEh1->resizeColumnsToContents();
    });
    loadLines();
}

void TFchuku::loadLines()
{
    guarded([&] {
        ADOQuery2->load(QStringLiteral("select * from 出库临时表 order by id"));
        DBGridEh2->resizeColumnsToContents();
    });
}

void TFchuku::DBGridEh1DblClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    ADOQuery1->setCurrentRow(index.row());
    auto *grid = windowAs<TFchuku_add>(QStringLiteral("TFchuku_add"));
    if (!grid) return;
    const bool ok = guarded([&] {
        // The stock row's 商品编码 is read as a whole number and used as the id in 商品列表.
        const qint64 id = sqlvalue::wholeNumber(ADOQuery1->current(QStringLiteral("商品编码")));
        Query q(DM->ADOConnection1);
        q.prepare(QStringLiteral("select * from 商品列表 where id=:id"));
        q.bind(QStringLiteral("id"), id).exec();
        // An article removed from the list after the stock was loaded ends here: guarded reports
        // the error and no grid opens.
        if (!q.next()) throw DbError(QStringLiteral("该商品已不存在"));
        grid->article = {id, q.text(QStringLiteral("商品名称")), q.text(QStringLiteral("货号")),
                         q.text(QStringLiteral("商品类别")), warehouse};
    });
    if (!ok) return;
    // The size grid shows the picker's title, and so the caller's document kind.
    grid->setWindowTitle(windowTitle());
    showModal(*grid);
    loadLines();
}

// The chosen lines are already stored in the scratch table, so closing is all that is left.
void TFchuku::Button1Click() { accept(); }

void TFchuku::Button2Click()
{
    // The selected scratch line's id is converted to a whole number for deletion; with no row
    // selected nothing is removed.
    if (ADOQuery2->currentRow() < 0) return;
    guarded([&] { stockout::deleteLine(DM->ADOtemp, sqlvalue::wholeNumber(ADOQuery2->current(QStringLiteral("id")))); });
    loadLines();
}
