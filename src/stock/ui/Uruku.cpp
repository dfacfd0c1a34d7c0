/*
 * Lets the operator find articles by article number or barcode and open a size-by-colour entry for
 * one. It then shows the lines entered under documentNumber. The left list holds goods from the
 * main connection, and the right list holds the document's 入库临时表 lines from the temp connection.
 * Each show reloads both lists and focuses the barcode field, and each entry or deletion reloads
 * the right list. 确定 only closes the window, because the entry window and the delete button write
 * their changes as they happen.
 */
#include "stock/ui/Uruku.h"

#include "app/Udm.h"
#include "stock/ui/Uruku_add.h"
#include "stock/ui/Uruku_support.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/RecordList.h"
#include "ui/WindowRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFruku::TFruku(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFruku"));
    setWindowTitle(QStringLiteral("商品入库"));
    auto *outer = new QHBoxLayout(this);

    auto *goods = new QGroupBox(QStringLiteral("商品清单-请双击商品进行尺码和颜色的选择"), this);
    auto *gl = new QVBoxLayout(goods);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("货号(模糊自动)"), goods));
    Edit1 = new QLineEdit(goods);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    search->addWidget(Edit1);
    search->addWidget(new QLabel(QStringLiteral("条码(精确回车)"), goods));
    Edit2 = new QLineEdit(goods);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    search->addWidget(Edit2);
    Button3 = stockinui::button(goods, QStringLiteral("Button3"), QStringLiteral("商品资料编辑"));
    search->addWidget(Button3);
    gl->addLayout(search);
    DBGridEh1 = new QTableView(goods);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    gl->addWidget(DBGridEh1, 1);
    outer->addWidget(goods, 3);

    auto *chosen = new QGroupBox(QStringLiteral("所选商品"), this);
    auto *cl = new QVBoxLayout(chosen);
    DBGridEh2 = new QTableView(chosen);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    cl->addWidget(DBGridEh2, 1);
    auto *ops = new QHBoxLayout;
    ops->addStretch(1);
    Button1 = stockinui::button(chosen, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = stockinui::button(chosen, QStringLiteral("Button2"), QStringLiteral("删除"));
    ops->addWidget(Button1);
    ops->addWidget(Button2);
    cl->addLayout(ops);
    outer->addWidget(chosen, 2);

    ADOQuery1_ = new RecordList(DM->ADOConnection1, QStringLiteral("商品列表"), this);
    ADOQuery2_ = new RecordList(DM->ADOtemp, QStringLiteral("入库临时表"), this);
    guarded([&] {
        // A query that matches no row gives the goods list its columns without loading any
        // article; FormShow loads them all.
        ADOQuery1_->load(QStringLiteral("select * from 商品列表 where 1=0"));
        // Until the first show, the right list holds the lines filed under an empty number, which
        // are those of a new receipt.
        stockinui::loadArticleLines(*ADOQuery2_, QString());
    });
    ADOQuery1_->attach(DBGridEh1, {QStringLiteral("商品名称"), QStringLiteral("商品类别"), QStringLiteral("货号"),
                                   QStringLiteral("预设进价"), QStringLiteral("零售价格"), QStringLiteral("备注")});
    ADOQuery2_->attach(DBGridEh2, {QStringLiteral("商品编码"), QStringLiteral("货号"), QStringLiteral("商品名称"), QStringLiteral("数量")});

    connect(Edit1, &QLineEdit::textChanged, this, &TFruku::Edit1Change);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFruku::Edit2KeyPress);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TFruku::DBGridEh1DblClick);
    connect(Button1, &QPushButton::clicked, this, &TFruku::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFruku::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFruku::Button3Click);
    resize(1100, 620);
}

void TFruku::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFruku::FormShow()
{
    // Every show reloads the whole goods list, which drops any filter left by Edit1 or Edit2.
    guarded([&] { ADOQuery1_->load(QStringLiteral("select * from 商品列表")); });
    DBGridEh1->resizeColumnsToContents();
    // The lines are reloaded on each show because the caller may set documentNumber after
    // construction, as the receipt edit does before its modal show.
    reloadLines();
    // Focus goes to the barcode field, so a scan lands there.
    Edit2->setFocus();
}

void TFruku::reloadLines()
{
    guarded([&] { stockinui::loadArticleLines(*ADOQuery2_, documentNumber); });
    DBGridEh2->resizeColumnsToContents();
}

void TFruku::Edit1Change()
{
    guarded([&] {
        // Both ends carry a wildcard, so the text matches anywhere in 货号: "12" finds "A123" and
        // "B012". Empty text gives "%%", which lists every article. Each keystroke runs the query
        // again.
        ADOQuery1_->load(QStringLiteral("select * from 商品列表 where 货号 like :货号"),
                         {{QStringLiteral("货号"), QStringLiteral("%") + Edit1->text() + QStringLiteral("%")}});
    });
}

void TFruku::Edit2KeyPress()
{
    guarded([&] {
        // Exact match on the trimmed barcode: the list keeps the articles whose id is listed for
        // it in 商品条码表. An unknown barcode empties the list.
        ADOQuery1_->load(QStringLiteral("select * from 商品列表 where id in (select 商品编码 from 商品条码表 where 商品条码=:商品条码)"),
                         {{QStringLiteral("商品条码"), Edit2->text().trimmed()}});
    });
}

void TFruku::DBGridEh1DblClick(const QModelIndex &index)
{
    if (!index.isValid()) return;
    // Makes the clicked row current, so current() below reads that article.
    ADOQuery1_->setCurrentRow(index.row());
    // When no entry window is returned, the double-click does nothing.
    auto *entry = windowAs<TFruku_add>(QStringLiteral("TFruku_add"));
    if (!entry) return;
    StockInArticle a;
    a.id = ADOQuery1_->current(QStringLiteral("id")).toLongLong();
    a.name = ADOQuery1_->current(QStringLiteral("商品名称")).toString();
    a.articleNo = ADOQuery1_->current(QStringLiteral("货号")).toString();
    // The article's preset purchase price becomes its unit price in the entry.
    a.unitPrice = Money::fromVariant(ADOQuery1_->current(QStringLiteral("预设进价")));
    // The entry writes its lines under this window's number, so an edited receipt receives them
    // rather than a new one.
    a.documentNumber = documentNumber;
    entry->article = a;
    showModal(*entry);
    // The right list is reloaded after the modal entry closes, whether it was confirmed or
    // cancelled, so it shows whatever was written.
    reloadLines();
}

// Closing is all that is left to do, because the lines are already stored.
void TFruku::Button1Click() { accept(); }

void TFruku::Button2Click()
{
    // Without a current line there is nothing to delete.
    if (ADOQuery2_->isEmpty() || ADOQuery2_->currentRow() < 0) return;
    // The line is identified by its stored ID, not by its position in the grid.
    const qint64 row = ADOQuery2_->current(QStringLiteral("ID")).toLongLong();
    // The deletion runs through a StockInEntry scoped to this document's number, and the list is
    // then reloaded to match.
    guarded([&] { StockInEntry(DM->ADOConnection1, DM->ADOtemp, documentNumber).deleteArticleLine(row); });
    reloadLines();
}

void TFruku::Button3Click() { openWindow(QStringLiteral("TFshangpin_list")); }
