/*
 * Builds and drives the stock-out grid dialog for one article. On each show requested by the
 * program, it fills the read-only upper grid with the article's stock in its warehouse. It then
 * copies that grid's layout into the lower grid with every cell emptied, and focuses the lower
 * grid for entry. 确定 passes the article and the lower grid to stockout::confirm, and the dialog
 * closes with accept only when that call throws neither InputError nor DbError. 取消 rejects.
 */
#include "stock/ui/Uchuku_add.h"

#include "app/Udm.h"
#include "documents/Posting.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "masterdata/ui/SizeColourGridView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFchuku_add::TFchuku_add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFchuku_add"));
    setWindowTitle(QStringLiteral("采购退货"));
    auto *outer = new QVBoxLayout(this);

    auto *stock = new QGroupBox(QStringLiteral("库存信息"), this);
    auto *sv = new QVBoxLayout(stock);
    StringGrid1 = new SizeColourGridView(stock);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setReadOnly(true);
    StringGrid1->setCornerText(QStringLiteral("颜色/尺码"));
    sv->addWidget(StringGrid1);
    outer->addWidget(stock, 1);

    auto *entry = new QGroupBox(QStringLiteral("退货信息"), this);
    auto *ev = new QVBoxLayout(entry);
    StringGrid2 = new SizeColourGridView(entry);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    StringGrid2->setCornerText(QStringLiteral("颜色/尺码"));
    ev->addWidget(StringGrid2);
    outer->addWidget(entry, 1);

    auto *ops = new QGroupBox(QStringLiteral("操作"), this);
    auto *ov = new QHBoxLayout(ops);
    ov->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定"), ops);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), ops);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Neither button becomes the Enter button just by having focus; Button1 is made the default
    // explicitly below, so Enter always means 确定.
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        ov->addWidget(b);
    }
    outer->addWidget(ops);
    // Enter outside a cell being edited confirms; Escape cancels.
    Button1->setDefault(true);

    connect(Button1, &QPushButton::clicked, this, &TFchuku_add::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFchuku_add::Button2Click);
    resize(760, 520);
}

void TFchuku_add::showEvent(QShowEvent *event)
{
    // Spontaneous shows, such as restoring from minimised, skip FormShow, so quantities already
    // typed into the entry grid are kept.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFchuku_add::FormShow()
{
    guarded([&] {
        StringGrid1->setGrid(stockout::stockGrid(DM->ADOConnection1, article.id, article.warehouse));
        // The entry grid takes the stock grid's sizes and colours as its rows and columns, and
        // clearCells empties only the quantities. If stockGrid throws, these lines do not run and
        // the entry grid keeps its previous content.
        SizeColourGrid entry = StringGrid1->grid();
        entry.clearCells();
        StringGrid2->setGrid(entry);
    });
    // Focus moves to the entry grid even when loading the stock failed.
    StringGrid2->setFocus();
}

void TFchuku_add::Button1Click()
{
    try {
        stockout::confirm(DM->ADOConnection1, DM->ADOtemp, article, StringGrid2->grid());
    } catch (const InputError &e) {
        // On either error the dialog stays open with the entered cells untouched, so the user can
        // correct them and press 确定 again.
        messages().error(e.text());
        return;
    } catch (const DbError &e) {
        messages().error(e.text());
        return;
    }
    accept();
}

void TFchuku_add::Button2Click() { reject(); }
