/*
 * Builds the wholesale window on StockOutWindow. description() gives the entry page's line columns
 * with only 单价 editable. queries() gives the query page, which reads bills from 销售总表 and lines
 * from 批发明细表 and shows sale columns under wholesale titles. Lines come in through pickLines from
 * the chosen warehouse. Each typed price is posted at once, its line's amount is refreshed and
 * both sums are reset to the lines' total. postDocument stores the bill through Wholesale::post,
 * and posted readies the window for the next one.
 */
#include "sales/ui/Ushangpin_pifa.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "documents/ui/DocumentQueryPage.h"
#include "sales/SalesQuery.h"
#include "sales/Wholesale.h"
#include "ui/EntryKeys.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace {

DocumentWindow::Description description()
{
    DocumentWindow::Lines lines;
    lines.columns = QStringList{QStringLiteral("商品名称"), QStringLiteral("商品编码"), QStringLiteral("货号"),
                                QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
    // 单价 is the one cell the operator can change; its edits are posted by commitPendingEdits.
    lines.editable = QStringList{QStringLiteral("单价")};
    DocumentWindow::Description d;
    d.className = QStringLiteral("TFshangpin_pifa");
    d.title = QStringLiteral("商品批发销售");
    d.entryCaption = QStringLiteral("填写商品批发单");
    d.queryCaption = QStringLiteral("批发销售单查询");
    d.lines = lines;
    d.done = QStringLiteral("录入完毕");
    d.failed = QStringLiteral("录入失败：");
    d.refusalIsError = true;
    return d;
}

DocumentQueryPage::Description queries()
{
    // The three lists share one filter built from the page's period and goods name.
    const auto filter = [](const DocumentQueryPage::Period &p) {
        return salesquery::WholesaleFilter{p.from, p.to, p.articleName};
    };
    DocumentQueryPage::Description d;
    d.documentsTable = QStringLiteral("销售总表");
    d.linesTable = QStringLiteral("批发明细表");
    d.numberColumn = QStringLiteral("销售单号");
    d.documentColumns = QStringList{QStringLiteral("销售单号"), QStringLiteral("客户名称"), QStringLiteral("日期时间"),
                                    QStringLiteral("折后金额"), QStringLiteral("现金收入"), QStringLiteral("导购员")};
    d.lineColumns = QStringList{QStringLiteral("单据编号"), QStringLiteral("商品名称"), QStringLiteral("进价"),
                                QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("填表日期")};
    d.summaryColumns = QStringList{QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("总金额")};
    // A wholesale's header is a sale's; it shows under the document's own titles.
    d.titles = {{QStringLiteral("折后金额"), QStringLiteral("应付货款")},
                {QStringLiteral("现金收入"), QStringLiteral("实付货款")},
                {QStringLiteral("导购员"), QStringLiteral("经手员工")},
                {QStringLiteral("进价"), QStringLiteral("单价")}};
    d.sumTitles = {{QStringLiteral("总金额"), QStringLiteral("金额")}};
    d.documents = [filter](const DocumentQueryPage::Period &p) { return salesquery::wholesaleBills(filter(p)); };
    d.lines = [filter](const DocumentQueryPage::Period &p) { return salesquery::wholesaleLines(filter(p)); };
    d.summary = [filter](const DocumentQueryPage::Period &p) { return salesquery::wholesaleSummary(filter(p)); };
    d.documentLines = &salesquery::wholesaleBillLines;
    return d;
}

} // namespace

TFshangpin_pifa::TFshangpin_pifa(QWidget *parent) : StockOutWindow(description(), parent)
{
    ComboBox1 = comboField(headerLeft, QStringLiteral("ComboBox1"), QStringLiteral("库房名称"), true);
    ComboBox2 = comboField(headerLeft, QStringLiteral("ComboBox2"), QStringLiteral("批发客户名称"), false);
    Edit2 = textField(headerRight, QStringLiteral("Edit2"), QStringLiteral("应付货款"));
    Edit2->setReadOnly(true);
    Edit3 = textField(headerRight, QStringLiteral("Edit3"), QStringLiteral("实付货款"));
    ComboBox3 = comboField(headerRight, QStringLiteral("ComboBox3"), QStringLiteral("经手员工"), true);
    Edit4 = textField(headerRight, QStringLiteral("Edit4"), QStringLiteral("货单备注"));
    setQueryPage(new DocumentQueryPage(DM->ADOConnection1, queries(), PageControl1));
    enterWalks({Edit3, ComboBox3, Edit4});
    // A price is stored as soon as it is typed (Enter or leaving the cell); the
    // line's amount and both sums follow at once.
    connect(&lineList(), &QAbstractItemModel::dataChanged, this, [this] {
        // Deferred with a zero-delay timer, so the post runs after the model has finished its
        // dataChanged signal, not inside it. Outside the Edit state, as after a reload, nothing is
        // posted.
        if (lineList().state() == RecordList::State::Edit) QTimer::singleShot(0, this, [this] { commitPendingEdits(); });
    });
    // Leaving the grid also posts an edit that is still open.
    entrykeys::commitWhenLeaving(DBGridEh1, [this] { commitPendingEdits(); });
}

RecordList &TFshangpin_pifa::billList() { return queryPage()->documentsList(); }
RecordList &TFshangpin_pifa::billLineList() { return queryPage()->documentLinesList(); }
RecordList &TFshangpin_pifa::detailList() { return queryPage()->linesList(); }
RecordList &TFshangpin_pifa::summaryList() { return queryPage()->summaryList(); }

void TFshangpin_pifa::FormShow()
{
    StockOutWindow::FormShow();
    const Session &s = session();
    Edit3->clear();
    Edit4->clear();
    clearLines();
    recomputeSums();
    guarded([&] {
        Database &db = DM->ADOConnection1;
        ComboBox1->clear();
        ComboBox1->addItems(Wholesale::warehouses(db, s.CurrentBranch));
        // The first warehouse of the current branch is chosen; when the branch has no warehouses,
        // none stays chosen (-1).
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
        ComboBox2->clear();
        ComboBox2->addItems(Wholesale::customers(db));
        // No customer is preselected.
        ComboBox2->setCurrentIndex(-1);
        ComboBox3->clear();
        ComboBox3->setEditText(QString());
    });
}

void TFshangpin_pifa::Button1Click()
{
    pickLines(ComboBox1->currentText().trimmed(), QStringLiteral("商品批发"), QStringLiteral("请选择库房名称"));
}

void TFshangpin_pifa::linesChanged() { recomputeSums(); }

bool TFshangpin_pifa::commitPendingEdits()
{
    // An editor still open holds text the model has not seen; it is committed first so the state
    // check below sees the edit.
    entrykeys::commitOpenEditor(DBGridEh1);
    RecordList &lines = lineList();
    // Nothing pending: report success so the caller can go on.
    if (lines.state() != RecordList::State::Edit) return true;
    // The row's id is read before post, while the edited row is still current.
    const qint64 line = sqlvalue::wholeNumber(lines.current(QStringLiteral("id")));
    // A refused post returns false and leaves the lines and sums as they were.
    if (!lines.post()) return false;
    guarded([&] {
        try {
            Wholesale::refreshAmount(DM->ADOtemp, line);
        } catch (const InputError &e) {
            // A refused amount is shown, but the lines and sums are still reloaded below.
            messages().error(e.text());
        }
    });
    loadLines();
    recomputeSums();
    return true;
}

void TFshangpin_pifa::recomputeSums()
{
    guarded([&] {
        // 实付货款 gets the same sum as 应付货款, so full payment is the default and any payment typed is
        // replaced at the next recompute.
        const QString sum = Wholesale::payable(DM->ADOtemp).toString();
        Edit2->setText(sum);
        Edit3->setText(sum);
    });
}

QString TFshangpin_pifa::postDocument()
{
    // The header takes the date, warehouse, customer, the paid amount as typed, and the staff; the
    // number that Wholesale::post returns is handed back as the bill's number.
    const Wholesale::Header h{dp1->date(), ComboBox1->currentText(), ComboBox2->currentText(), Edit3->text(),
                              ComboBox3->currentText()};
    return Wholesale(DM->ADOConnection1, DM->ADOtemp).post(h, PostingContext::fromSession()).number;
}

void TFshangpin_pifa::posted(const QString &)
{
    // The window stays open for the next wholesale.
    loadLines();
    // Warehouse, customer and staff stay chosen for the next bill.
    Edit2->setText(QStringLiteral("0"));
    Edit3->clear();
    Edit4->clear();
}
