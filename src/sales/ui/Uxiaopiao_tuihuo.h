#pragma once

#include "sales/SaleReturn.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "按小票退货": the sale number is scanned from the receipt (or typed) and Enter
// reads the sale; the lines show what was sold, what came back already and what may
// still come back; the cashier types the quantity to take back per line, sees the
// refund and how it is paid back, and Enter posts the return after a question. The
// return's receipt is printed after the commit.
class TFxiaopiao_tuihuo : public QDialog {
    Q_OBJECT
public:
    explicit TFxiaopiao_tuihuo(QWidget *parent = nullptr);

    // The warehouse the goods go back into when opened from the checkout (its own
    // warehouse); taken once by the next show.
    QString presetWarehouse;

    QLineEdit *Edit1;          // 销售单号
    QComboBox *ComboBox1;      // 退回库房
    QTableWidget *StringGrid1; // the sale's lines
    QLabel *Label1, *Label2, *Label3;   // the sale; the refund; the return posted last
    QCheckBox *cb1, *cb2;      // 打印功能, 打印预览
    QPushButton *Button1, *Button2, *Button3;   // 读取, 确定退货, 关闭

    // The sale read last, and the return posted last.
    std::optional<sales::ReturnableSale> sale;
    std::optional<sales::PostedReturn> lastReturn;

    // Columns of StringGrid1.
    enum Column { ColName, ColBarcode, ColSize, ColColour, ColPrice, ColSold, ColReturned, ColReturnable, ColQuantity, ColRefund, ColCount };

public Q_SLOTS:
    void FormShow();
    void Edit1KeyPress();   // Enter: read the sale
    void Button2Click();    // 确定退货

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    // Closing with return quantities typed and not yet returned asks first.
    void reject() override;

private:
    void showSale();
    void clearSale();
    std::vector<sales::ReturnPick> picks() const;
    void updateRefund();
    // Prints the return's receipt when printing is on; false with the reason when it failed.
    bool printReturn(const sales::PostedReturn &r, QString *why);
    bool filling_ = false;
};
