/*
 * Builds the payment or receipt window for one accounts::Side. description() and queries() fill
 * the DocumentWindow and DocumentQueryPage descriptions, and the constructor lays out the header
 * fields and attaches the query page. FormShow resets the entry fields, reloads the partners and
 * then refreshes the balance and the document list. postDocument hands the fields to
 * accounts::post and keeps the partner and its new balance, which doneText reports. posted then
 * clears the amount and remark and refreshes the balance and the list. side_ picks the supplier or
 * customer wording everywhere.
 */
#include "customers/ui/MoneyDocumentWindow.h"

#include "app/Udm.h"
#include "documents/ui/DocumentQueryPage.h"
#include "ui/Guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

// Only Side::Supplier counts as paying out; every other side gets the customer wording and the
// receiving captions.
bool paysSupplier(accounts::Side side) { return side == accounts::Side::Supplier; }

DocumentWindow::Description description(accounts::Side side, const QString &className, const QString &caption)
{
    DocumentWindow::Description d;
    d.className = className;
    d.title = caption;
    d.entryCaption = caption;
    // The caption is the side's document type followed by 查询, so each side names its own query
    // tab.
    d.queryCaption = QStringLiteral("%1查询").arg(accounts::info(side).documentType);
    d.queryBelow = true;
    d.dateCaption = QStringLiteral("日期");
    d.saveName = QStringLiteral("Button1");
    d.closeName = QStringLiteral("Button2");
    d.refusalIsError = true;
    d.width = 820;
    d.height = 600;
    return d;
}

DocumentQueryPage::Description queries(accounts::Side side)
{
    DocumentQueryPage::Description d;
    d.documentsTable = QStringLiteral("收付款单");
    d.documentColumns = QStringList{QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("往来单位"),
                                    QStringLiteral("金额"), QStringLiteral("付款方式"), QStringLiteral("经手员工"),
                                    QStringLiteral("备注"), QStringLiteral("操作员")};
    // The shared 往来单位 column is titled by side, and on the customer side 付款方式 is shown as 收款方式.
    d.titles = {{QStringLiteral("往来单位"), paysSupplier(side) ? QStringLiteral("供货商") : QStringLiteral("客户名称")}};
    if (!paysSupplier(side)) d.titles.insert(QStringLiteral("付款方式"), QStringLiteral("收款方式"));
    // side is captured by value because the query page keeps and calls this lambda long after
    // queries() has returned; it fetches only this side's documents between the period's two days.
    d.documents = [side](const DocumentQueryPage::Period &p) { return accounts::documents(side, p.from, p.to); };
    d.monthsBack = 1;
    d.queryButtonName = QStringLiteral("Button3");
    d.documentsGridName = QStringLiteral("DBGridEh1");
    return d;
}

} // namespace

MoneyDocumentWindow::MoneyDocumentWindow(accounts::Side side, const QString &className, const QString &caption,
                                         QWidget *parent)
    : DocumentWindow(description(side, className, caption), parent), side_(side)
{
    const bool supplier = paysSupplier(side);
    ComboBox1 = comboField(headerLeft, QStringLiteral("ComboBox1"), supplier ? QStringLiteral("供货商") : QStringLiteral("客户名称"),
                           false);
    ComboBox1->setMinimumWidth(180);
    Edit5 = textField(headerLeft, QStringLiteral("Edit5"), supplier ? QStringLiteral("当前应付") : QStringLiteral("当前应收"));
    Edit5->setReadOnly(true);
    Edit1 = textField(headerLeft, QStringLiteral("Edit1"), accounts::info(side).amountLabel);
    ComboBox2 = comboField(headerRight, QStringLiteral("ComboBox2"), supplier ? QStringLiteral("付款方式") : QStringLiteral("收款方式"),
                           true);
    ComboBox2->addItems({QStringLiteral("现金"), QStringLiteral("银行转账"), QStringLiteral("支票"), QStringLiteral("微信"),
                         QStringLiteral("支付宝")});
    ComboBox3 = comboField(headerRight, QStringLiteral("ComboBox3"), QStringLiteral("经手员工"), true);
    Edit4 = textField(headerRight, QStringLiteral("Edit4"), QStringLiteral("备注"));
    setQueryPage(new DocumentQueryPage(DM->ADOConnection1, queries(side), PageControl1));
    // Enter walks these fields in this order; the partner combo is left out of the walk.
    enterWalks({Edit1, ComboBox2, ComboBox3, Edit4});
    // The index is ignored: any change of partner re-reads the balance shown in Edit5.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox1Change(); });
}

RecordList &MoneyDocumentWindow::documentList() { return queryPage()->documentsList(); }

void MoneyDocumentWindow::FormShow()
{
    DocumentWindow::FormShow();
    Edit1->clear();
    Edit4->clear();
    ComboBox2->setCurrentIndex(0);
    // The chosen partner is remembered and signals are blocked so clearing and refilling do not
    // run ComboBox1Change for each step; findText gives -1 when that partner is gone, leaving no
    // selection. The balance is refreshed once afterwards.
    guarded([&] {
        const QString chosen = ComboBox1->currentText();
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(accounts::partners(DM->ADOConnection1, side_));
        ComboBox1->setCurrentIndex(ComboBox1->findText(chosen));
    });
    ComboBox1Change();
    // The documents of the last month are listed at once.
    queryPage()->Button5Click();
    Edit1->setFocus();
}

void MoneyDocumentWindow::ComboBox1Change()
{
    // Clearing first means an empty partner or a lookup that returns no value never leaves the
    // previous partner's balance on screen.
    Edit5->clear();
    const QString partner = ComboBox1->currentText();
    if (partner.isEmpty()) return;
    guarded([&] {
        if (const std::optional<Money> b = accounts::balance(DM->ADOConnection1, side_, partner)) Edit5->setText(b->toString());
    });
}

QString MoneyDocumentWindow::postDocument()
{
    // Every field goes into the document as typed, the amount included as the text of Edit1.
    const accounts::MoneyDocument d{dp1->date(), ComboBox1->currentText(), Edit1->text(), ComboBox2->currentText(),
                                    ComboBox3->currentText(), Edit4->text()};
    const accounts::Posted p = accounts::post(DM->ADOConnection1, side_, d, PostingContext::fromSession());
    // Kept for doneText: the trimmed partner name and the balance accounts::post reports after
    // this document.
    partner_ = d.partner.trimmed();
    balance_ = p.balance;
    return p.number.number;
}

QString MoneyDocumentWindow::doneText(const QString &number) const
{
    const accounts::SideInfo &i = accounts::info(side_);
    QString text = QStringLiteral("%1完毕，单号：%2。%3“%4”现在的%5余额为 %6")
                       .arg(i.documentType, number, i.partnerWord, partner_, i.balanceWord, balance_.toString());
    // A balance below Money() means the partner has paid ahead; the negated balance is reported as
    // the prepaid sum, so a balance of -200 is reported as 200 prepaid.
    if (balance_ < Money())
        text += paysSupplier(side_) ? QStringLiteral("，即我方已预付 %1。").arg((-balance_).toString())
                                    : QStringLiteral("，即客户已预付 %1。").arg((-balance_).toString());
    else
        text += QStringLiteral("。");
    return text;
}

void MoneyDocumentWindow::posted(const QString &)
{
    // The partner and payment method stay selected for the next document; only the amount and
    // remark are cleared before the balance and list are refreshed.
    Edit1->clear();
    Edit4->clear();
    ComboBox1Change();
    queryPage()->Button5Click();
    Edit1->setFocus();
}

// Only a typed amount counts; a remark alone does not stop closing.
bool MoneyDocumentWindow::hasUnsavedLines() const { return !Edit1->text().trimmed().isEmpty(); }
