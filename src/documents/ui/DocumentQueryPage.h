#pragma once

#include "app/ListStatement.h"
#include "masterdata/SizeColourGrid.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTableView;
class RecordList;
class SizeColourGridView;

// The query page of a document window: the documents of a period (单据表) with
// the lines of the current one, and, where the kind has them, the lines of the
// period (明细表) and their sums per article (汇总表), optionally limited to one
// article name. What is listed comes from the kind's statements; the lists open
// lazily and their footers are summed by the database.
class DocumentQueryPage : public QWidget {
    Q_OBJECT
public:
    struct Period {
        QDate from, to;                       // 开始日期, 结束日期, both days included
        std::optional<QString> articleName;   // 商品名称 as typed (明细表 and 汇总表 only)
    };
    using Statement = ListStatement;

    struct Description {
        QString documentsTable;               // the tables the lists' columns come from
        QString linesTable;
        QString numberColumn = QStringLiteral("单据编号");
        QStringList documentColumns;          // shown in 单据列表
        QStringList lineColumns;              // shown in 单据明细内容 and 明细表
        QStringList summaryColumns;           // shown in 汇总表
        std::function<Statement(const Period &)> documents;
        // Without it the page lists the documents alone (nothing below them).
        std::function<Statement(const QString &number)> documentLines;
        // Without these two the page shows the documents only (no views, no name filter).
        std::function<Statement(const Period &)> lines;
        std::function<Statement(const Period &)> summary;
        // A column shown under another title (grids and footers), and a footer's own
        // title of a summed column where it differs from the grid's.
        QMap<QString, QString> titles;
        QMap<QString, QString> sumTitles;
        QString documentsTitle = QStringLiteral("单据列表");
        QString documentLinesTitle = QStringLiteral("单据明细内容");
        // The documents' footer when their statement sums nothing ("%1" = how many).
        QString countText;
        // The size-by-colour breakdown of the current line of a document (StringGrid3).
        std::function<SizeColourGrid(Database &db, const RecordList &line)> breakdown;
        // Without a period the documents are chosen by the owner's filters alone.
        bool dated = true;
        // 开始日期 this many months before today (0: today).
        int monthsBack = 0;
        // The names of 查询 and of the grids (a grid's footer: its name + "Footer").
        QString queryButtonName = QStringLiteral("Button5");
        QString documentsGridName = QStringLiteral("DBGridEh4");
        QString documentLinesGridName = QStringLiteral("DBGridEh5");
    };

    DocumentQueryPage(Database &db, Description description, QWidget *parent = nullptr);

    // Back to the state of a freshly opened window: the period ending today, 单据表,
    // no name filter, empty lists.
    void reset();

    // A field of the owner that chooses the documents, before 查询; the kind's
    // statement reads it.
    void addFilter(QWidget *field);
    // A button of the owner acting on the current document (shown with 单据表).
    QPushButton *addDocumentButton(const QString &objectName, const QString &caption);
    // The number of the current document ("" when there is none).
    QString currentDocumentNumber() const;

    RecordList &documentsList() const { return *ADOQuery4; }
    RecordList &documentLinesList() const { return *ADOQuery5; }   // where the kind has them
    RecordList &linesList() const { return *ADOQuery3; }         // DBGridEh3
    RecordList &summaryList() const { return *ADOQuery2; }       // DBGridEh2

public Q_SLOTS:
    void Button5Click();                              // 查询
    void rbClick();                                   // rb1..rb3: the view
    void DBGridEh4CellClick(const QModelIndex &index);
    void DBGridEh5CellClick(const QModelIndex &index);

protected:
    // Enter anywhere on the page runs the query; it never reaches the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool hasViews() const { return bool(description_.lines); }
    Period period() const;
    void showDocumentLines();
    void showBreakdown();
    void showSums(RecordList &list, QLabel *footer, const QStringList &columns);

    Database &db_;
    Description description_;
    QDateEdit *dp2 = nullptr, *dp3 = nullptr;
    QHBoxLayout *bar_;
    QRadioButton *rb1 = nullptr, *rb2 = nullptr, *rb3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QComboBox *ComboBox4 = nullptr;
    QPushButton *Button5;
    QWidget *documentsBox, *linesBox = nullptr, *summaryBox = nullptr;
    QTableView *DBGridEh2 = nullptr, *DBGridEh3 = nullptr, *DBGridEh4, *DBGridEh5 = nullptr;
    QLabel *DBGridEh2Footer = nullptr, *DBGridEh3Footer = nullptr, *DBGridEh4Footer, *DBGridEh5Footer = nullptr;
    SizeColourGridView *StringGrid3 = nullptr;
    QWidget *documentButtons_;
    RecordList *ADOQuery2 = nullptr, *ADOQuery3 = nullptr, *ADOQuery4, *ADOQuery5 = nullptr;
};
