#include "customers/ui/MoneyDocumentWindow.h"

#include "app/Udm.h"
#include "documents/Posting.h"
#include "ui/EntryKeys.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using controls::button;
using controls::named;

MoneyDocumentWindow::MoneyDocumentWindow(accounts::Side side, const QString &className, const QString &caption,
                                         QWidget *parent)
    : QDialog(parent), side_(side)
{
    const accounts::SideInfo &i = accounts::info(side);
    const bool supplier = side == accounts::Side::Supplier;
    setObjectName(className);
    setWindowTitle(caption);
    auto *outer = new QVBoxLayout(this);

    const auto [head, f1, f2] = controls::documentHeader(this);
    dp1 = controls::datePicker(head, QStringLiteral("dp1"));
    ComboBox1 = named<QComboBox>(head, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    Edit5 = named<QLineEdit>(head, QStringLiteral("Edit5"));
    Edit5->setReadOnly(true);
    Edit1 = named<QLineEdit>(head, QStringLiteral("Edit1"));
    f1->addRow(QStringLiteral("日期"), dp1);
    f1->addRow(supplier ? QStringLiteral("供货商") : QStringLiteral("客户名称"), ComboBox1);
    f1->addRow(supplier ? QStringLiteral("当前应付") : QStringLiteral("当前应收"), Edit5);
    f1->addRow(i.amountLabel, Edit1);
    ComboBox2 = named<QComboBox>(head, QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->addItems({QStringLiteral("现金"), QStringLiteral("银行转账"), QStringLiteral("支票"), QStringLiteral("微信"),
                         QStringLiteral("支付宝")});
    ComboBox3 = named<QComboBox>(head, QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    Edit4 = named<QLineEdit>(head, QStringLiteral("Edit4"));
    f2->addRow(supplier ? QStringLiteral("付款方式") : QStringLiteral("收款方式"), ComboBox2);
    f2->addRow(QStringLiteral("经手员工"), ComboBox3);
    f2->addRow(QStringLiteral("备注"), Edit4);
    outer->addWidget(head);
    auto *ops = new QHBoxLayout;
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("保存"));
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("关闭"));
    ops->addStretch(1);
    ops->addWidget(Button1);
    ops->addWidget(Button2);
    outer->addLayout(ops);

    auto *query = new QGroupBox(QStringLiteral("%1查询").arg(i.documentType), this);
    auto *qv = new QVBoxLayout(query);
    auto *bar = new QHBoxLayout;
    dp2 = named<QDateEdit>(query, QStringLiteral("dp2"));
    dp3 = named<QDateEdit>(query, QStringLiteral("dp3"));
    for (QDateEdit *d : {dp2, dp3}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    Button3 = button(query, QStringLiteral("Button3"), QStringLiteral("查询"));
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), query));
    bar->addWidget(dp2);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), query));
    bar->addWidget(dp3);
    bar->addWidget(Button3);
    bar->addStretch(1);
    qv->addLayout(bar);
    DBGridEh1 = named<QTableView>(query, QStringLiteral("DBGridEh1"));
    qv->addWidget(DBGridEh1, 1);
    DBGridEh1Footer = named<QLabel>(query, QStringLiteral("DBGridEh1Footer"));
    qv->addWidget(DBGridEh1Footer);
    outer->addWidget(query, 1);

    ADOQuery1 = new RecordList(DM->ADOConnection1, QStringLiteral("收付款单"), this);
    ADOQuery1->setOrder({QStringLiteral("日期 desc"), QStringLiteral("单据编号 desc")});
    ADOQuery1->attach(DBGridEh1, {QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("往来单位"),
                                  QStringLiteral("金额"), QStringLiteral("付款方式"), QStringLiteral("经手员工"),
                                  QStringLiteral("备注"), QStringLiteral("操作员")});
    ADOQuery1->setTitle(QStringLiteral("往来单位"), supplier ? QStringLiteral("供货商") : QStringLiteral("客户名称"));
    if (!supplier) ADOQuery1->setTitle(QStringLiteral("付款方式"), QStringLiteral("收款方式"));

    connect(Button1, &QPushButton::clicked, this, &MoneyDocumentWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &MoneyDocumentWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &MoneyDocumentWindow::Button3Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox1Change(); });
    // Enter moves through the document's fields to 保存, which Enter then presses.
    entrykeys::enterMovesOn(this, {Edit1, ComboBox2, ComboBox3, Edit4}, Button1);
    resize(820, 600);
}

void MoneyDocumentWindow::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void MoneyDocumentWindow::FormShow()
{
    const QDate today = QDate::currentDate();
    dp1->setDate(today);
    dp2->setDate(today.addMonths(-1));
    dp3->setDate(today);
    Edit1->clear();
    Edit4->clear();
    ComboBox2->setCurrentIndex(0);
    guarded([&] {
        const QString chosen = ComboBox1->currentText();
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(accounts::partners(DM->ADOConnection1, side_));
        ComboBox1->setCurrentIndex(ComboBox1->findText(chosen));
    });
    ComboBox1Change();
    Button3Click();
    Edit1->setFocus();
}

void MoneyDocumentWindow::ComboBox1Change()
{
    Edit5->clear();
    const QString partner = ComboBox1->currentText();
    if (partner.isEmpty()) return;
    guarded([&] {
        if (const std::optional<Money> b = accounts::balance(DM->ADOConnection1, side_, partner)) Edit5->setText(b->toString());
    });
}

void MoneyDocumentWindow::Button1Click()
{
    const accounts::SideInfo &i = accounts::info(side_);
    accounts::MoneyDocument d{dp1->date(), ComboBox1->currentText(), Edit1->text(), ComboBox2->currentText(),
                              ComboBox3->currentText(), Edit4->text()};
    std::optional<accounts::Posted> posted;
    guarded([&] {
        try {
            posted = accounts::post(DM->ADOConnection1, side_, d, PostingContext::fromSession());
        } catch (const InputError &e) {
            messages().error(e.text());
        }
    });
    if (!posted) return;
    QString text = QStringLiteral("%1完毕，单号：%2。%3“%4”现在的%5余额为 %6")
                       .arg(i.documentType, posted->number.number, i.partnerWord, d.partner.trimmed(), i.balanceWord,
                            posted->balance.toString());
    if (posted->balance < Money())
        text += side_ == accounts::Side::Supplier
                    ? QStringLiteral("，即我方已预付 %1。").arg((-posted->balance).toString())
                    : QStringLiteral("，即客户已预付 %1。").arg((-posted->balance).toString());
    else
        text += QStringLiteral("。");
    messages().information(text);
    Edit1->clear();
    Edit4->clear();
    ComboBox1Change();
    Button3Click();
    Edit1->setFocus();
}

void MoneyDocumentWindow::Button2Click() { reject(); }

void MoneyDocumentWindow::reject()
{
    if (entrykeys::mayClose(!Edit1->text().trimmed().isEmpty())) QDialog::reject();
}

void MoneyDocumentWindow::Button3Click()
{
    guarded([&] {
        ADOQuery1->load(QStringLiteral("select * from 收付款单 where 单据类型=:类型 and 日期 between :起 and :止"),
                        {{QStringLiteral("类型"), accounts::info(side_).documentType},
                         {QStringLiteral("起"), dp2->date()},
                         {QStringLiteral("止"), dp3->date()}});
        const std::vector<Money> sums = ADOQuery1->sums({QStringLiteral("金额")});
        DBGridEh1Footer->setText(QStringLiteral("金额合计：%1").arg(sums.front().toString()));
    });
}
