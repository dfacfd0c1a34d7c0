#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The operators as a tree, each with its rights groups under it; a group's rights
// are check boxes that store the group's rights string at each change.
class Tcaozuoyuan_list : public QDialog {
    Q_OBJECT
public:
    explicit Tcaozuoyuan_list(QWidget *parent = nullptr);

    QTreeWidget *TreeView1;
    QListWidget *clb;
    QPushButton *Button1, *Button2, *Button3, *Button4;
    QLabel *Label2;   // the rights string shown ("right1" .. "right5")
    QLabel *Label3;   // the operator whose group is shown

public Q_SLOTS:
    void FormActivate();
    void TreeView1Change();
    void clbClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openEditor(qint64 id);
    void clearRights();
    int shownGroup_ = 0;   // 1..5 while a group's rights are shown
    bool filling_ = false;
};
