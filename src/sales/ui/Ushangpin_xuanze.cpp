/*
 * Picks a size and colour of one article, using the articleId and warehouse the caller sets before
 * showing. FormShow clears the returned fields and fills the grid with that article's stock in
 * that warehouse. A double click or Enter on a data cell sets chosenSize, chosenColour and the
 * cell's barcode, then accepts.
 */
#include "sales/ui/Ushangpin_xuanze.h"

#include "app/Udm.h"
#include "sales/Cart.h"
#include "ui/Guard.h"
#include "masterdata/ui/SizeColourGridView.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

TFshangpin_xuanze::TFshangpin_xuanze(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshangpin_xuanze"));
    setWindowTitle(QStringLiteral("商品选择"));
    auto *outer = new QVBoxLayout(this);
    StringGrid1 = new SizeColourGridView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setReadOnly(true);
    outer->addWidget(StringGrid1);
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, &TFshangpin_xuanze::StringGrid1DblClick);
    resize(640, 360);
}

void TFshangpin_xuanze::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFshangpin_xuanze::FormShow()
{
    chosenColour.clear();
    chosenSize.clear();
    chosenBarcode.clear();
    guarded([&] {
        sales::Cart cart(DM->ADOConnection1, DM->ADOtemp);
        StringGrid1->setGrid(cart.stockGrid(articleId, warehouse));
    });
    StringGrid1->setFocus();
}

void TFshangpin_xuanze::StringGrid1DblClick()
{
    const QModelIndex current = StringGrid1->currentIndex();
    SizeColourGridModel *model = StringGrid1->gridModel();
    if (!model->isDataCell(current)) return;
    const SizeColourGrid &g = StringGrid1->grid();
    // The cell's size and colour are found by comparing the current index with the index of each
    // size-colour pair.
    for (int s = 0; s < g.sizeCount(); ++s)
        for (int c = 0; c < g.colourCount(); ++c)
            if (model->cellIndex(s, c) == current) {
                chosenSize = g.sizes().at(s);
                chosenColour = g.colours().at(c);
                guarded([&] {
                    sales::Cart cart(DM->ADOConnection1, DM->ADOtemp);
                    chosenBarcode = cart.barcodeOf(articleId, chosenSize, chosenColour);
                });
                // Accepts even when the barcode lookup failed; chosenBarcode then stays empty, as
                // FormShow left it.
                accept();
                return;
            }
}

void TFshangpin_xuanze::keyPressEvent(QKeyEvent *e)
{
    // Enter chooses the current cell and is not passed on, so it never triggers a default button;
    // on a cell that is not a data cell it does nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        StringGrid1DblClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
