#pragma once

#include <QDialog>

class PurchaseQueryPage;
class QCheckBox;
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

// "采购进货": goods received from a supplier, entered article by article through
// the size-by-colour grid (常规方式入库) or piece by piece with a scanner
// (扫码方式入库), then posted as one purchase receipt.
class TFcaigou_jinhuo : public QDialog {
    Q_OBJECT
public:
    explicit TFcaigou_jinhuo(QWidget *parent = nullptr);

    RecordList &ADOQuery1() { return *ADOQuery1_; }   // article lines (入库临时表)
    RecordList &ADOQuery6() { return *ADOQuery6_; }   // size lines (入库尺码临时表)
    PurchaseQueryPage *queryPage() const { return queryPage_; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();                              // 添加产品
    void Button2Click();                              // 删除产品 (article line)
    void Button3Click();                              // 保存
    void Button7Click();                              // 商品资料编辑
    void Button8Click();                              // 删除产品 (size line)
    void Button9Click();                              // 确定 (scan), also Enter in Edit1
    void Button10Click();                             // 打印标签
    void Button11Click();                             // 打印标签 of the current posted receipt
    void editReceipt(const QString &number);          // 修改 on the query page
    void DBGridEh1CellClick(const QModelIndex &index);
    void PageControl2Change(int page);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Escape, the close box and 关闭 ask before lines not yet posted are dropped.
    void reject() override;

private:
    void reloadArticleLines();
    void reloadSizeLines();
    void setAmounts(bool fromSizeLines);
    bool savePendingEdits();
    bool onScanPage() const;
    void applyPriceRight();

    QDateEdit *dp1;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button7, *Button8, *Button9, *Button10;
    QTabWidget *PageControl1, *PageControl2;
    QTableView *DBGridEh1, *DBGridEh6;
    SizeColourGridView *StringGrid1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    RecordList *ADOQuery1_, *ADOQuery6_;
    QLabel *Footer1, *Footer6;
    PurchaseQueryPage *queryPage_;
    QPushButton *Button11;
    bool reloading_ = false;
    bool prices_ = true;
};
