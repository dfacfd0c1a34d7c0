#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class Database;
class DocumentQueryPage;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class RecordList;

// The window of a document (receipt, return, wholesale, transfer, payment): a page
// to enter the document (the "单据信息" header, the lines if it has any, 保存 and
// 关闭) and a page to query the posted ones, or the query below the entry. A kind describes its captions, its line list and how its
// posting is told; it adds its header fields and says how lines are added, how a
// document is checked and posted.
//
// What every document window does the same way lives here: Enter in a header field
// moves on and posts only on 保存; Escape, the close box and 关闭 ask before unsaved
// lines are dropped; a cell edit is committed before anything is read for posting;
// a refused document is told before anything is written, a failed posting keeps
// the window with every line, a posted one is told with its number.
class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    // The lines as one list over a scratch table (DBGridEh1).
    struct Lines {
        Database *database = nullptr;  // where the scratch table is
        QString table;
        QStringList columns;
        QStringList editable;
        bool quantityFooter = false;   // DBGridEh1Footer: "数量合计：…"
        QString title;                 // the list in a box of this title ("" none)
        bool scan = false;             // 请刷条形码 (Edit1) with 确定 (Button9)
    };

    struct Description {
        QString className;             // objectName
        QString title;                 // window title
        QString entryCaption;          // the entry page's tab
        QString queryCaption;          // the query page's tab, or its box's title
        bool queryBelow = false;       // the query under the entry, in a box, not a tab
        QString dateCaption = QStringLiteral("填表日期");   // dp1
        QString saveName = QStringLiteral("Button3"), closeName = QStringLiteral("Button4");
        // Absent: the window lays out its lines itself (setLineArea).
        std::optional<Lines> lines;
        QString done;                  // said after posting ("%1": the number)
        QString failed;                // begins the message of a failed posting
        bool refusalIsError = false;   // a refused document told as an error
        int width = 1000, height = 660;
    };

    // The line list (lines given in the description only).
    RecordList &lineList() { return *lines_; }
    DocumentQueryPage *queryPage() const { return queryPage_; }

    // A failure as the user reads it: prefix + the error's own text.
    static QString failureText(const QString &prefix, const std::exception &e);

public Q_SLOTS:
    // Back to an empty document: the entry page, today, no lines, the query reset.
    virtual void FormShow();
    virtual void Button1Click() {}   // 添加产品
    virtual void Button2Click();     // 删除产品
    void saveClick();                // 保存
    void closeClick();               // 关闭
    virtual void Button9Click() {}   // 确定 (scan), also Enter in Edit1
    void DBGridEh1CellClick(const QModelIndex &index);

protected:
    DocumentWindow(Description description, QWidget *parent);

    // Header fields, in the left or right column of "单据信息".
    QComboBox *comboField(QFormLayout *column, const QString &name, const QString &caption, bool editable);
    QLineEdit *textField(QFormLayout *column, const QString &name, const QString &caption);
    // Enter walks these fields in turn and then to 保存, which Enter then presses.
    void enterWalks(const QList<QWidget *> &fields);
    // 请刷条形码 with its field (Edit1) and 确定 (Button9): Button9Click scans.
    QHBoxLayout *scanRow(QWidget *parent);
    // A button beside 保存 and 关闭.
    QPushButton *addButton(const QString &name, const QString &caption);
    // The window's own line area (when the description gives no line list).
    void setLineArea(QWidget *area);
    void setQueryPage(DocumentQueryPage *page);
    bool onQueryPage() const;

    // Reads the line list again (and its footer), then lineChanged().
    void loadLines();

    // The kind's own parts.
    // The current line changed (shows what belongs to it).
    virtual void lineChanged() {}
    // After lines were added or deleted by the user.
    virtual void linesChanged() {}
    virtual void deleteLine(qint64) {}
    // Stores what is still being typed into a line; false when refused.
    virtual bool commitPendingEdits();
    // Checks asked before posting (may ask the user; false: not now). Throws
    // InputError for a refusal.
    virtual bool checkBeforePosting() { return true; }
    // Posts the document in one transaction and returns its number. Throws
    // InputError (refused, nothing written) or another error (rolled back).
    virtual QString postDocument() = 0;
    // What is said once the document is posted.
    virtual QString doneText(const QString &number) const;
    // After a posting was told: closes the window.
    virtual void posted(const QString &number);
    // After a posting failed and was told: the lines are read again.
    virtual void postingFailed() { loadLines(); }
    virtual bool hasUnsavedLines() const;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

    QTabWidget *PageControl1;
    QDateEdit *dp1;
    QFormLayout *headerLeft, *headerRight;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button9 = nullptr;   // lines and scanning
    QPushButton *saveButton, *closeButton;
    QLineEdit *Edit1 = nullptr;
    QTableView *DBGridEh1 = nullptr;
    QLabel *DBGridEh1Footer = nullptr;
    QSplitter *lineSplit = nullptr;   // the line list, and beside it what the kind adds

private:
    void refuse(const QString &text);

    Description description_;
    QVBoxLayout *entryLayout_;
    QHBoxLayout *buttonRow_;
    RecordList *lines_ = nullptr;
    DocumentQueryPage *queryPage_ = nullptr;
};
