#pragma once

#include "customers/Members.h"
#include "ui/RecordEditor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The retail member list: the region tree, the search, the member editor (shown
// beside the list), recharges, and the spreadsheet export and import.
class Tkehu_list : public ListWindow {
    Q_OBJECT
public:
    explicit Tkehu_list(QWidget *parent = nullptr);

    QTreeWidget *TreeView1;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5;
    QComboBox *DBLookupComboBox1;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10;

    // The statement the list shows (the search or the region tree).
    const members::Statement &shown() const { return shown_; }

public Q_SLOTS:
    void FormShow();
    void TreeView1Click(QTreeWidgetItem *item);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();

private Q_SLOTS:
    void editorClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRows(const members::Statement &st);
    void openEditor(bool newMember);
    // While the editor is open, nothing reloads or moves the list under it.
    void editorOpen(bool open);
    class Tkehu_add *editor();

    members::Statement shown_;
    QWidget *browse_ = nullptr;   // the tree, the search and the grid
    bool attached_ = false;
};
