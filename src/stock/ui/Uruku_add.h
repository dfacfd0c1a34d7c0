#pragma once

#include "stock/StockInEntry.h"

#include <QDialog>

class QPushButton;
class SizeColourGridView;

// "入库编辑": the quantities of one article by size and colour. The picker sets
// the article (and the document number) before each showing; 确定 writes the
// lines only when every cell is a whole number.
class TFruku_add : public QDialog {
    Q_OBJECT
public:
    explicit TFruku_add(QWidget *parent = nullptr);

    // Inputs, set by the caller before the modal show.
    StockInArticle article;

    SizeColourGridView *grid() const { return StringGrid1; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 确定

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SizeColourGridView *StringGrid1;
    QPushButton *Button1, *Button2;
};
