#pragma once

#include <QDialog>
#include <QString>

class QModelIndex;
class QPushButton;
class QTableView;
class RecordList;

// The stock-out picker: the articles a warehouse holds (仓库清单) and the
// stock-out lines entered so far (已选商品). Double-clicking an article opens the
// stock-out grid TFchuku_add for it. The caller sets the warehouse and the caption
// ("采购退货", "商品批发") before showing it.
class TFchuku : public QDialog {
    Q_OBJECT
public:
    explicit TFchuku(QWidget *parent = nullptr);

    QString warehouse;   // 库房名称, set by the caller

    RecordList &stockList() { return *ADOQuery1; }   // DBGridEh1: 库存总表 of the warehouse
    RecordList &lineList() { return *ADOQuery2; }    // DBGridEh2: 出库临时表

public Q_SLOTS:
    void FormShow();
    void DBGridEh1DblClick(const QModelIndex &index);
    void Button1Click();   // 确定
    void Button2Click();   // 删除

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadLines();

    QTableView *DBGridEh1, *DBGridEh2;
    QPushButton *Button1, *Button2;
    RecordList *ADOQuery1, *ADOQuery2;
};
