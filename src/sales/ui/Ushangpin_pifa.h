#pragma once

#include "stock/ui/StockOutWindow.h"

class QComboBox;
class QLineEdit;

// "商品批发销售": goods sold to an account customer. The first page enters the sale
// (lines through the stock-out picker, a price per line, what is paid now) and
// posts it; the second lists past wholesales by bill, by line or summed by goods.
class TFshangpin_pifa : public StockOutWindow {
    Q_OBJECT
public:
    explicit TFshangpin_pifa(QWidget *parent = nullptr);

    RecordList &billList();       // DBGridEh4: the wholesales
    RecordList &billLineList();   // DBGridEh5: the clicked bill's lines
    RecordList &detailList();     // DBGridEh3: 明细表
    RecordList &summaryList();    // DBGridEh2: 汇总表

public Q_SLOTS:
    void FormShow() override;
    void Button1Click() override;   // 添加产品

protected:
    bool commitPendingEdits() override;
    void linesChanged() override;
    QString postDocument() override;
    void posted(const QString &number) override;

private:
    // Both amounts become the lines' sum.
    void recomputeSums();

    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit2, *Edit3, *Edit4;
};
