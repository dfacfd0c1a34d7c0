#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordList;

// "库存盘点": counting one warehouse (book quantities imported, pieces scanned,
// counted quantities typed, saved as a count) on the first page; the saved counts
// by state, approved or deleted, on the second.
class TFkucun_pandian : public QDialog {
    Q_OBJECT
public:
    explicit TFkucun_pandian(QWidget *parent = nullptr);

    RecordList &lineList() { return *ADOQuery1; }    // DBGridEh1: 库存盘点临时表
    RecordList &countList() { return *ADOQuery2; }   // DBGridEh2: 库存盘点总表
    RecordList &countLineList() { return *ADOQuery3; } // DBGridEh3: 库存盘点明细表
    // The warehouse whose book quantities are in the lines ("" before an import).
    const QString &importedWarehouse() const { return imported_; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 导入全部商品
    void Edit2KeyPress();  // Enter: the scanned barcode
    void Button2Click();   // 保存盘点单据
    void Button3Click();   // 退出
    void Button4Click();   // 查询
    void Button5Click();   // 审核
    void Button6Click();   // 删除
    void DBGridEh2CellClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Closing with counted lines not yet saved asks first.
    void reject() override;

private:
    void loadLines(qint64 fromLine = 0);
    void showTotals();
    void showLine(qint64 line);
    void showCountLines();
    bool storePendingEdit();

    QTabWidget *PageControl1;
    QComboBox *ComboBox1, *ComboBox2;
    QCheckBox *CheckBox1;
    QLineEdit *Edit1, *Edit2;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6;
    QTableView *DBGridEh1, *DBGridEh2, *DBGridEh3;
    QLabel *DBGridEh1Footer, *DBGridEh3Footer;
    RecordList *ADOQuery1, *ADOQuery2, *ADOQuery3;
    QString imported_;
};
