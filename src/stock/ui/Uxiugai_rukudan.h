#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class RecordList;
class SizeColourGridView;

// "修改入库单": changes a posted purchase receipt. Its lines are copied into the
// scratch tables under its number; 保存 takes the stored receipt back and posts
// the edited one under the same number in one transaction. The supplier is
// shown, not changed.
class TFxiugai_rukudan : public QDialog {
    Q_OBJECT
public:
    explicit TFxiugai_rukudan(QWidget *parent = nullptr);

    // Input: the receipt's number, set before the modal show.
    QString documentNumber;

    RecordList &ADOQuery1() { return *ADOQuery1_; }
    // Whether the last showing found the receipt.
    bool loaded() const { return loaded_; }

public Q_SLOTS:
    void FormShow();
    void Button1Click();   // 添加产品
    void Button2Click();   // 删除产品
    void Button3Click();   // 保存
    void DBGridEh1CellClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Closing with changes not yet saved asks first.
    void reject() override;

private:
    void reloadLines();
    bool savePending();

    QLabel *Label10, *Footer1;
    QDateEdit *dp1;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit2, *Edit3, *Edit4;
    QTableView *DBGridEh1;
    SizeColourGridView *StringGrid3;
    QPushButton *Button1, *Button2, *Button3, *Button4;
    RecordList *ADOQuery1_;
    bool loaded_ = false;
    bool reloading_ = false;
    bool changed_ = false;   // lines or header changed since the receipt was opened
};
