#pragma once

#include "stock/PurchaseQuery.h"

#include <QString>
#include <QWidget>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTableView;
class RecordList;
class SizeColourGridView;

// The query page of the purchase documents, shared by the receipt and the return
// windows: documents of a period (单据表) with the lines of the clicked one, the
// lines of the period (明细表) or their sums per article (汇总表), optionally
// limited to one article name. Lists open lazily; their footers are summed by the
// database.
class PurchaseQueryPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString kind = purchasequery::receiptKind();   // 单据类型 shown
        bool editButton = false;     // Button6 "修改": editRequested(单据编号)
        bool breakdown = false;      // StringGrid3: size breakdown of the clicked line
    };

    PurchaseQueryPage(Database &db, Options options, QWidget *parent = nullptr);

    // Back to the state of a freshly opened window: both dates today, 单据表,
    // no name filter, empty lists.
    void reset();

    // A button of the owner beside "修改" (above the document list), e.g. labels.
    QPushButton *addDocumentButton(const QString &objectName, const QString &caption);
    // The 单据编号 of the current document ("" when there is none).
    QString currentDocumentNumber() const;

    RecordList &documentsList() const { return *ADOQuery4; }   // DBGridEh4
    RecordList &documentLinesList() const { return *ADOQuery5; } // DBGridEh5
    RecordList &linesList() const { return *ADOQuery3; }       // DBGridEh3
    RecordList &summaryList() const { return *ADOQuery2; }     // DBGridEh2

Q_SIGNALS:
    // "修改" on the current document.
    void editRequested(const QString &documentNumber);

public Q_SLOTS:
    void Button5Click();                              // 查询
    void Button6Click();                              // 修改
    void rbClick();                                   // rb1..rb3: the view
    void DBGridEh4CellClick(const QModelIndex &index);
    void DBGridEh5CellClick(const QModelIndex &index);

private:
    purchasequery::Filter filter() const;
    void showDocumentLines();
    void showBreakdown();
    void showSums(RecordList &list, QLabel *footer, const QStringList &columns, const QStringList &titles);

    Database &db_;
    Options options_;
    QDateEdit *dp2, *dp3;
    QRadioButton *rb1, *rb2, *rb3;
    QCheckBox *CheckBox1;
    QComboBox *ComboBox4;
    QPushButton *Button5, *Button6 = nullptr;
    QGroupBox *documentsBox, *linesBox, *summaryBox;
    QTableView *DBGridEh2, *DBGridEh3, *DBGridEh4, *DBGridEh5;
    QLabel *DBGridEh2Footer, *DBGridEh3Footer, *DBGridEh4Footer, *DBGridEh5Footer;
    SizeColourGridView *StringGrid3 = nullptr;
    QWidget *documentButtons_;
    RecordList *ADOQuery2, *ADOQuery3, *ADOQuery4, *ADOQuery5;
};
