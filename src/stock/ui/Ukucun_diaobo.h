#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordList;
class SizeColourGridView;

// "库存调拨": goods sent from one warehouse to another. The first page enters the
// transfer (lines through the stock-out picker of the source warehouse or by
// scanning, the entered sizes and the source's stock of the clicked line beside
// them) and posts it; the second lists past transfers by date with their lines
// and prints a transfer's delivery note.
class TFkucun_diaobo : public QDialog {
    Q_OBJECT
public:
    explicit TFkucun_diaobo(QWidget *parent = nullptr);

    RecordList &lineList() { return *ADOQuery1; }       // DBGridEh1: 出库临时表
    RecordList &transferList() { return *ADOQuery4; }   // DBGridEh4: 调拨总表
    RecordList &transferLineList() { return *ADOQuery5; } // DBGridEh5: 调拨明细表
    SizeColourGridView *entryGrid() const { return StringGrid1; }
    SizeColourGridView *stockGrid() const { return StringGrid2; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 添加产品
    void Button2Click();   // 删除产品
    void Button3Click();   // 保存
    void Button4Click();   // 关闭
    void Button5Click();   // 查询
    void Button6Click();   // 打印送货单
    void Button7Click();   // 送货单存为PDF
    void Button9Click();   // 确定 (scan), also Enter in Edit1
    void DBGridEh1CellClick(const QModelIndex &index);
    void DBGridEh4CellClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Closing with lines not yet posted asks first.
    void reject() override;

private:
    void loadLines();
    void showLine();
    void showTransferLines();
    QString currentTransfer() const;
    void printDeliveryNote(const QString &number);

    QTabWidget *PageControl1;
    QDateEdit *dp1, *dp2, *dp3;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit1, *Edit4;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button9;
    QTableView *DBGridEh1, *DBGridEh4, *DBGridEh5;
    QLabel *DBGridEh1Footer, *DBGridEh4Footer, *DBGridEh5Footer;
    SizeColourGridView *StringGrid1, *StringGrid2;
    RecordList *ADOQuery1, *ADOQuery4, *ADOQuery5;
};
