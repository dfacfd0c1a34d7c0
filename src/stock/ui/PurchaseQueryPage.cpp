/*
 * Builds the purchase-document query page by filling a DocumentQueryPage description: the tables
 * and columns to show, and callbacks that run the purchasequery statements for the period the user
 * picks. Each callback turns the period into a filter that also carries the options' document
 * kind, which is how receipts and returns share one page. The options can add a size breakdown of
 * a clicked line, and a 修改 button that sends the selected document number out through
 * editRequested.
 */
#include "stock/ui/PurchaseQueryPage.h"

#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QPushButton>

namespace {

DocumentQueryPage::Description describe(const PurchaseQueryPage::Options &o)
{
    // The kind is captured by value, so the callbacks stay valid after the Options passed to
    // describe() are gone. From, to and article name are read from the period each time a query
    // runs.
    const auto filter = [kind = o.kind](const DocumentQueryPage::Period &p) {
        return purchasequery::Filter{p.from, p.to, kind, p.articleName};
    };
    DocumentQueryPage::Description d;
    d.documentsTable = QStringLiteral("出库入库总表");
    d.linesTable = QStringLiteral("出库入库明细表");
    d.documentColumns = QStringList{QStringLiteral("单据编号"), QStringLiteral("填表日期"), QStringLiteral("应付货款"),
                                    QStringLiteral("实付货款"), QStringLiteral("经手员工"), QStringLiteral("供货商"),
                                    QStringLiteral("备注")};
    d.lineColumns = QStringList{QStringLiteral("单据编号"), QStringLiteral("商品名称"), QStringLiteral("进价"),
                                QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("填表日期")};
    d.summaryColumns = QStringList{QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("总金额")};
    d.sumTitles = {{QStringLiteral("总金额"), QStringLiteral("金额")}};
    d.documents = [filter](const DocumentQueryPage::Period &p) { return purchasequery::documents(filter(p)); };
    d.lines = [filter](const DocumentQueryPage::Period &p) { return purchasequery::lines(filter(p)); };
    d.summary = [filter](const DocumentQueryPage::Period &p) { return purchasequery::summary(filter(p)); };
    d.documentLines = &purchasequery::documentLines;
    // The breakdown callback is set only when the options ask for it. It reads the clicked line's
    // 商品编码 as a whole number, together with its 单据编号 and 临时码.
    if (o.breakdown)
        d.breakdown = [](Database &db, const RecordList &line) {
            return purchasequery::lineBreakdown(db, sqlvalue::wholeNumber(line.current(QStringLiteral("商品编码"))),
                                                line.current(QStringLiteral("单据编号")).toString(),
                                                line.current(QStringLiteral("临时码")).toString());
        };
    return d;
}

} // namespace

PurchaseQueryPage::PurchaseQueryPage(Database &db, Options options, QWidget *parent)
    : DocumentQueryPage(db, describe(options), parent)
{
    setObjectName(QStringLiteral("PurchaseQueryPage"));
    // The button exists only for windows that ask for it. The return window passes false, so it
    // never emits editRequested.
    if (options.editButton)
        connect(addDocumentButton(QStringLiteral("Button6"), QStringLiteral("修改")), &QPushButton::clicked, this,
                &PurchaseQueryPage::Button6Click);
}

void PurchaseQueryPage::Button6Click()
{
    const QString number = currentDocumentNumber();
    // An empty number means nothing has been queried or selected. The user is told so, and no
    // signal is sent.
    if (number.isEmpty()) {
        messages().information(QStringLiteral("请先查询并选择要修改的单据"));
        return;
    }
    Q_EMIT editRequested(number);
}
