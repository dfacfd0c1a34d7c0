#pragma once

#include "stock/StockOutEntry.h"

#include <QDialog>

class QPushButton;
class SizeColourGridView;

// The stock-out grid of one article: its stock in the warehouse by size and
// colour above (库存信息), the quantities going out below (退货信息). "确定"
// checks every cell and writes the lines; a bad cell writes nothing and the window
// stays open.
class TFchuku_add : public QDialog {
    Q_OBJECT
public:
    explicit TFchuku_add(QWidget *parent = nullptr);

    stockout::Article article;   // set by the picker before showing

    SizeColourGridView *stockGrid() const { return StringGrid1; }
    SizeColourGridView *entryGrid() const { return StringGrid2; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 确定
    void Button2Click();   // 取消

protected:
    void showEvent(QShowEvent *event) override;

private:
    SizeColourGridView *StringGrid1, *StringGrid2;
    QPushButton *Button1, *Button2;
};
