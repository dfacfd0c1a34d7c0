#pragma once

#include "stock/ui/StockOutWindow.h"

class QComboBox;
class QLineEdit;

// "采购退货": goods picked from a warehouse's stock go back to the supplier. The
// first page enters the return (lines through the stock-out picker, the money in
// the header) and posts it; the second lists past returns.
class TFcaigou_tuihuo : public StockOutWindow {
    Q_OBJECT
public:
    explicit TFcaigou_tuihuo(QWidget *parent = nullptr);

public Q_SLOTS:
    void FormShow() override;
    void Button1Click() override;   // 添加产品

protected:
    QString postDocument() override;

private:
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit2, *Edit3, *Edit4;
};
