/*
 * Builds and runs the member recharge dialog. The caller fills the read-only member fields, and
 * the operator types an amount into Edit7 and picks how it was paid. Each show made by the program
 * resets the title, the texts, the payment choice and the focus through FormShow, so a reused
 * dialog starts from the same state. Button1Click passes the member's number, the typed amount,
 * the current moment, the session's user and the payment text to members::recharge. An InputError
 * is shown as a message and keeps the dialog open; success clears the amount and accepts.
 */
#include "customers/ui/Uzhanghu_chongzhi.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "customers/Members.h"
#include "documents/Posting.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFzhanghu_chongzhi::TFzhanghu_chongzhi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFzhanghu_chongzhi"));
    setWindowTitle(QStringLiteral("帐户充值"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every field made here is read-only and becomes a labelled row in the order of the calls
    // below, which is the order on screen; only Edit7, made separately, takes input.
    auto field = [&](const QString &name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setMinimumWidth(220);
        form->addRow(label, e);
        return e;
    };
    Edit8 = field(QStringLiteral("Edit8"), QStringLiteral("客户编号"));
    Edit9 = field(QStringLiteral("Edit9"), QStringLiteral("会员卡号"));
    Edit3 = field(QStringLiteral("Edit3"), QStringLiteral("客户姓名"));
    Edit1 = field(QStringLiteral("Edit1"), QStringLiteral("客户类型"));
    Edit2 = field(QStringLiteral("Edit2"), QStringLiteral("客户地区"));
    Edit4 = field(QStringLiteral("Edit4"), QStringLiteral("电    话"));
    Edit5 = field(QStringLiteral("Edit5"), QStringLiteral("地    址"));
    Edit6 = field(QStringLiteral("Edit6"), QStringLiteral("帐户余额"));
    Edit7 = new QLineEdit(QStringLiteral("0"), this);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    Label5 = new QLabel(QStringLiteral("帐户充值"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    form->addRow(Label5, Edit7);
    // How the member paid: cash goes into the drawer and is counted by the shift close.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(members::rechargePayments());
    form->addRow(QStringLiteral("付款方式"), ComboBox1);
    outer->addLayout(form);
    outer->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("充值"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("返回"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Both buttons have autoDefault off, so Enter does not fall to one of them; only the
    // returnPressed connection below makes Enter in the amount recharge.
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFzhanghu_chongzhi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFzhanghu_chongzhi::Button2Click);
    // Enter in the amount recharges.
    connect(Edit7, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    // The width is fixed at 380 and the height comes from the layout's size hint.
    resize(380, sizeHint().height());
}

void TFzhanghu_chongzhi::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only a show made by the program resets the form, so typed input survives the others.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFzhanghu_chongzhi::FormShow()
{
    // ModeText can be set by the caller before showing; the label and button texts go back to
    // their fixed values each time.
    setWindowTitle(ModeText);
    Label5->setText(QStringLiteral("帐户充值"));
    Button1->setText(QStringLiteral("充值"));
    ComboBox1->setCurrentIndex(0);
    // With the focus and selection on the amount, the operator types straight over the 0.
    Edit7->setFocus();
    Edit7->selectAll();
}

void TFzhanghu_chongzhi::Button1Click()
{
    // done becomes true only when recharge returns; any throw skips the assignment, so the dialog
    // stays open.
    bool done = false;
    guarded([&] {
        try {
            // The amount goes as trimmed text; members::recharge parses it, and its InputError is
            // reported here with the amount left as typed.
            members::recharge(DM->ADOConnection1, Edit8->text().trimmed(), Edit7->text().trimmed(),
                              QDateTime::currentDateTime(), session().CurrentUser, ComboBox1->currentText());
            done = true;
        } catch (const InputError &e) {
            messages().error(e.text());
        }
    });
    if (!done) return;
    messages().information(QStringLiteral("充值完毕"));
    // The amount is reset before accept, so the dialog starts from 0 if it is shown again.
    Edit7->setText(QStringLiteral("0"));
    accept();
}

void TFzhanghu_chongzhi::Button2Click() { reject(); }
