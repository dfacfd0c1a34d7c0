#pragma once

#include "stock/ui/StockOutWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class SizeColourGridView;

// "库存调拨": goods sent from one warehouse to another. The first page enters the
// transfer (lines through the stock-out picker of the source warehouse or by
// scanning, the entered sizes and the source's stock of the clicked line beside
// them) and posts it; the second lists past transfers by date with their lines
// and prints a transfer's delivery note.
class TFkucun_diaobo : public StockOutWindow {
    Q_OBJECT
public:
    explicit TFkucun_diaobo(QWidget *parent = nullptr);

    RecordList &transferList();       // DBGridEh4: 调拨总表
    RecordList &transferLineList();   // DBGridEh5: 调拨明细表
    SizeColourGridView *entryGrid() const { return StringGrid1; }
    SizeColourGridView *stockGrid() const { return StringGrid2; }

public Q_SLOTS:
    void FormShow() override;
    void Button1Click() override;   // 添加产品
    void Button9Click() override;   // 确定 (scan), also Enter in Edit1
    void Button6Click();            // 打印送货单
    void Button7Click();            // 送货单存为PDF

protected:
    void lineChanged() override;
    bool checkBeforePosting() override;
    QString postDocument() override;
    void posted(const QString &number) override;

private:
    void printDeliveryNote(const QString &number);

    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit4;
    SizeColourGridView *StringGrid1, *StringGrid2;
};
