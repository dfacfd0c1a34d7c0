#pragma once

#include <QDialog>
#include <QString>

class DocumentQueryPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RecordList;

// "库存盘点": counting one warehouse (book quantities imported, pieces scanned,
// counted quantities typed, saved as a count) on the first page; the saved counts
// by state, approved or deleted, on the second (a document query page without a
// period). The first page is the count's own: no header or date, the lines come
// from the books, and saving keeps the window for the next count.
class TFkucun_pandian : public QDialog {
    Q_OBJECT
public:
    explicit TFkucun_pandian(QWidget *parent = nullptr);

    RecordList &lineList() { return *ADOQuery1; }    // DBGridEh1: 库存盘点临时表
    RecordList &countList();       // DBGridEh2: 库存盘点总表
    RecordList &countLineList();   // DBGridEh3: 库存盘点明细表
    // The warehouse whose book quantities are in the lines ("" before an import).
    const QString &importedWarehouse() const { return imported_; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 导入全部商品
    void Edit2KeyPress();  // Enter: the scanned barcode
    void Button2Click();   // 保存盘点单据
    void Button3Click();   // 退出
    void Button5Click();   // 审核
    void Button6Click();   // 删除

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Closing with counted lines not yet saved asks first.
    void reject() override;

private:
    void loadLines(qint64 fromLine = 0);
    void showTotals();
    void showLine(qint64 line);
    bool storePendingEdit();
    void listCounts();

    QTabWidget *PageControl1;
    QComboBox *ComboBox1;
    QLineEdit *Edit1, *Edit2;
    QPushButton *Button1, *Button2, *Button3;
    QTableView *DBGridEh1;
    QLabel *DBGridEh1Footer;
    RecordList *ADOQuery1;
    DocumentQueryPage *query_;
    QString imported_;
};
