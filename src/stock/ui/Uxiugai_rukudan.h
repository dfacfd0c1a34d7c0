#pragma once

#include "documents/ui/DocumentWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class RecordList;
class SizeColourGridView;

// "修改入库单": changes a posted purchase receipt. Its lines are copied into the
// scratch tables under its number; 保存 takes the stored receipt back and posts
// the edited one under the same number in one transaction. The supplier is
// shown, not changed.
class TFxiugai_rukudan : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFxiugai_rukudan(QWidget *parent = nullptr);

    // Input: the receipt's number, set before the modal show.
    QString documentNumber;

    RecordList &ADOQuery1() { return *ADOQuery1_; }
    // Whether the last showing found the receipt.
    bool loaded() const { return loaded_; }

public Q_SLOTS:
    void FormShow() override;
    void Button1Click() override;   // 添加产品
    void Button2Click() override;   // 删除产品
    void DBGridEh1CellClick(const QModelIndex &index);

protected:
    // Nothing is saved before the receipt was found; a cell being typed is stored first.
    bool commitPendingEdits() override;
    QString postDocument() override;
    void postingFailed() override {}
    // Changes of the lines or the header since the receipt was opened.
    bool hasUnsavedLines() const override;

private:
    void reloadLines();

    QLabel *Label10, *Footer1;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLineEdit *Edit2, *Edit3, *Edit4;
    SizeColourGridView *StringGrid3;
    RecordList *ADOQuery1_;
    bool loaded_ = false;
    bool reloading_ = false;
    bool changed_ = false;   // lines or header changed since the receipt was opened
};
