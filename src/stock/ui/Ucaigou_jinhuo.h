#pragma once

#include "documents/ui/DocumentWindow.h"

class PurchaseQueryPage;
class QComboBox;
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
class TFcaigou_jinhuo : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFcaigou_jinhuo(QWidget *parent = nullptr);

    RecordList &ADOQuery1() { return *ADOQuery1_; }   // article lines (入库临时表)
    RecordList &ADOQuery6() { return *ADOQuery6_; }   // size lines (入库尺码临时表)
    PurchaseQueryPage *queryPage() const { return queryPage_; }

public Q_SLOTS:
    void FormShow() override;
    void Button1Click() override;                     // 添加产品
    void Button2Click() override;                     // 删除产品 (article line)
    void Button7Click();                              // 商品资料编辑
    void Button8Click();                              // 删除产品 (size line)
    void Button9Click() override;                     // 确定 (scan), also Enter in Edit1
    void Button10Click();                             // 打印标签
    void Button11Click();                             // 打印标签 of the current posted receipt
    void editReceipt(const QString &number);          // 修改 on the query page
    void DBGridEh1CellClick(const QModelIndex &index);
    void PageControl2Change(int page);

protected:
    // Both line lists: a cell still being typed is stored.
    bool commitPendingEdits() override;
    QString postDocument() override;
    void postingFailed() override { reloadArticleLines(); }
    // Any article or size line in the scratch tables.
    bool hasUnsavedLines() const override;

private:
    void reloadArticleLines();
    void reloadSizeLines();
    void setAmounts(bool fromSizeLines);
    bool onScanPage() const;
    void applyPriceRight();

    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QPushButton *Button7, *Button8, *Button10, *Button11;
    QTabWidget *PageControl2;
    QTableView *DBGridEh6;
    SizeColourGridView *StringGrid1;
    QLineEdit *Edit2, *Edit3, *Edit4;
    RecordList *ADOQuery1_, *ADOQuery6_;
    QLabel *Footer1, *Footer6;
    PurchaseQueryPage *queryPage_;
    bool reloading_ = false;
    bool prices_ = true;
};
