#pragma once

#include <QDialog>

class SizeColourGridView;
class QModelIndex;

// The size-by-colour picker of the checkout: the article's stock in the warehouse
// by size and colour; a double click (or Enter) on a cell chooses its size and
// colour. The chosen size is empty when the picker was closed without a choice.
class TFshangpin_xuanze : public QDialog {
    Q_OBJECT
public:
    explicit TFshangpin_xuanze(QWidget *parent = nullptr);

    // Given.
    QString sizeRule, colourGroup, articleNo, warehouse;
    qint64 articleId = 0;
    // Returned.
    QString chosenColour, chosenSize, chosenBarcode;

    SizeColourGridView *StringGrid1;

public Q_SLOTS:
    void FormShow();
    void StringGrid1DblClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
