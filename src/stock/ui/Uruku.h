#pragma once

#include <QDialog>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class RecordList;

// "商品入库": picks articles for a goods-in document; a double-click opens the
// size-by-colour entry of the article. The lines entered so far are shown on the
// right, the document's own only.
class TFruku : public QDialog {
    Q_OBJECT
public:
    explicit TFruku(QWidget *parent = nullptr);

    // Input: empty for a new receipt, the receipt's number when it is edited.
    QString documentNumber;

    RecordList &ADOQuery1() { return *ADOQuery1_; }   // goods
    RecordList &ADOQuery2() { return *ADOQuery2_; }   // the document's article lines

public Q_SLOTS:
    void FormShow();
    void Edit1Change();                            // 货号, every change
    void Edit2KeyPress();                          // 条码, Enter
    void DBGridEh1DblClick(const QModelIndex &index);
    void Button1Click();                           // 确定
    void Button2Click();                           // 删除
    void Button3Click();                           // 商品资料编辑

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadLines();

    QLineEdit *Edit1, *Edit2;
    QTableView *DBGridEh1, *DBGridEh2;
    QPushButton *Button1, *Button2, *Button3;
    RecordList *ADOQuery1_, *ADOQuery2_;
};
