/*
 * Edits the stored SMS gateway account and checks it against the gateway before storing it. On
 * each show, FormShow fills the fields from the stored account and sets the session's gateway
 * name. The set button and the balance button both run checkBalance. It builds an account from the
 * fields and asks the gateway for the balance through the GatewayClient. Only when the reply
 * parses to at least one message does it store the account and start the main window's sending
 * timer. While a request is out, waiting_ and the disabled buttons keep a second request from
 * starting. Deleting removes the stored account, clears the session's gateway and stops the timer.
 */
#include "sms/ui/Uduanxin_zhanghu.h"

#include "app/Session.h"
#include "app/Udm.h"
#include "sms/SmsAccount.h"
#include "sms/SmsGateway.h"
#include "sms/SmsOutbox.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using controls::button;

// Creates a line edit owned by parent and gives it the object name passed in.
QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

TFduanxin_zhanghu::TFduanxin_zhanghu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFduanxin_zhanghu"));
    setWindowTitle(QStringLiteral("短信帐户设置"));
    // One client serves every balance request this dialog makes.
    client_ = new sms::GatewayClient(this);

    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit1 = edit(this, "Edit1");
    Edit2 = edit(this, "Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("帐户名"), Edit1);
    form->addRow(QStringLiteral("密码"), Edit2);
    rb1 = new QRadioButton(QStringLiteral("0739类型"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("106类型（支持回复，但要二次开发）"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    // The 0739 type is the initial choice; FormShow replaces it with the stored choice on each
    // show.
    rb1->setChecked(true);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(rb1);
    kinds->addWidget(rb2);
    kinds->addStretch();
    form->addRow(QStringLiteral("网关类型"), kinds);
    // The provider's addresses are not fixed in the program: the shop types what
    // the provider gives it, and nothing is sent until the address is there.
    Edit3 = edit(this, "Edit3");
    Edit3->setPlaceholderText(QStringLiteral("例如 http://主机:8004"));
    Edit4 = edit(this, "Edit4");
    Edit4->setPlaceholderText(QStringLiteral("例如 http://主机"));
    form->addRow(QStringLiteral("0739类型网关地址"), Edit3);
    form->addRow(QStringLiteral("106类型网关地址"), Edit4);
    outer->addLayout(form);

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    outer->addWidget(Label5);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setStyleSheet(QStringLiteral("color: red"));
    outer->addWidget(Label6);

    auto *buttons = new QHBoxLayout;
    Button1 = button(this, "Button1", QStringLiteral("设置帐户"));
    Button3 = button(this, "Button3", QStringLiteral("查询余额"));
    Button2 = button(this, "Button2", QStringLiteral("删除帐户"));
    Button1->setDefault(true);   // Enter stores the account
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);

    auto *contact = new QGroupBox(QStringLiteral("短信充值联系"), this);
    auto *cl = new QVBoxLayout(contact);
    Memo1 = new QPlainTextEdit(contact);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("短信条数用完后请向短信服务商购买充值。\n"
                                       "充值后点击“查询余额”即可看到剩余条数。"));
    Memo1->setMaximumHeight(80);
    cl->addWidget(Memo1);
    outer->addWidget(contact);

    connect(Button1, &QPushButton::clicked, this, &TFduanxin_zhanghu::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFduanxin_zhanghu::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFduanxin_zhanghu::Button3Click);
    resize(520, 380);
}

void TFduanxin_zhanghu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

QTimer *TFduanxin_zhanghu::sendingTimer()
{
    // Searches every top-level window for a child timer named Timer_duanxin and returns the first
    // one found. This lets the dialog reach the timer without holding a pointer to the main
    // window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = w->findChild<QTimer *>(QStringLiteral("Timer_duanxin"))) return t;
    return nullptr;
}

void TFduanxin_zhanghu::FormShow()
{
    guarded([&] {
        const sms::SmsAccount a = sms::loadAccount(DM->ADOConnection1);
        Edit1->setText(a.user);
        Edit2->setText(a.password);
        Edit3->setText(a.base0739);
        Edit4->setText(a.base106);
        // The session's gateway name follows the stored account.
        session().SmsGateway = a.gatewayName;
        // An empty stored name selects the 106 type, so with no stored gateway name rb2 is
        // checked, not rb1.
        if (a.gatewayName.isEmpty() || a.gatewayName == sms::gateway106Name()) rb2->setChecked(true);
        else rb1->setChecked(true);
        // An account stored before the addresses were kept sends nothing until
        // its gateway's address is typed.
        Label6->setText(a.stored && a.base().isEmpty() ? sms::gatewayNotSetText() : QString());
    });
}

// Setting the account and checking the balance do the same work, because an account is stored only
// after its balance check succeeds.
void TFduanxin_zhanghu::Button1Click() { checkBalance(); }
void TFduanxin_zhanghu::Button3Click() { checkBalance(); }

void TFduanxin_zhanghu::setWaiting(bool on)
{
    // Sets the flag that checkBalance tests and disables all three buttons, so nothing is stored
    // or deleted while a reply is pending. It also shows or clears the waiting text.
    waiting_ = on;
    for (QPushButton *b : {Button1, Button2, Button3}) b->setEnabled(!on);
    Label5->setText(on ? QStringLiteral("正在向短信网关查询余额，请稍候……") : QString());
}

void TFduanxin_zhanghu::checkBalance()
{
    // A click while a reply is pending is ignored.
    if (waiting_) return;
    sms::SmsAccount a;
    a.user = Edit1->text().trimmed();
    a.password = Edit2->text();
    // The checked radio button decides gatewayName, and both the url built below and the field
    // focused on failure follow it.
    a.gatewayName = rb1->isChecked() ? sms::gateway0739Name() : sms::gateway106Name();
    a.base0739 = Edit3->text().trimmed();
    a.base106 = Edit4->text().trimmed();
    if (a.user.isEmpty()) {
        messages().error(QStringLiteral("请输入帐户名！"));
        Edit1->setFocus();
        return;
    }
    // An empty url means no request could be built from these values. Focus then goes to the
    // address field of the selected type: Edit4 for 106, Edit3 otherwise.
    const QUrl url = sms::balanceUrl(a.gateway(), a.base(), a.user, a.password);
    if (url.isEmpty()) {
        messages().error(QStringLiteral("请填写所选类型的网关地址（短信服务商提供）！"));
        (a.gateway() == sms::Gateway::G106 ? Edit4 : Edit3)->setFocus();
        return;
    }
    setWaiting(true);
    // a is captured by value, so the account stored is exactly the one checked, even if the fields
    // are edited while the reply is pending.
    client_->get(url, [this, a](const sms::GatewayReply &reply) {
        // The buttons are re-enabled first, so every outcome below leaves them usable.
        setWaiting(false);
        if (reply.status == sms::GatewayReply::Status::TimedOut) {
            messages().error(QStringLiteral("短信网关没有回复，请稍后再试！"));
            return;
        }
        if (reply.status == sms::GatewayReply::Status::Unreachable) {
            messages().error(sms::unreachableText(reply.error));
            return;
        }
        // The count is shown only when the whole reply parses as an integer. The decision to store
        // rests separately on parseBalance, which must give at least one.
        bool number = false;
        reply.text.toLongLong(&number);
        if (number) messages().information(QStringLiteral("剩余条数：") + reply.text + QStringLiteral("条"));
        if (sms::parseBalance(reply.text) < 1) {
            messages().error(QStringLiteral("短信帐户和密码错误！！"));
            return;
        }
        // A failed store returns before the warning label is cleared and before the timer starts.
        const bool stored = guarded([&] { sms::storeAccount(DM->ADOConnection1, a); });
        if (!stored) return;
        Label6->clear();
        messages().information(QStringLiteral("短信帐户设置完毕！！"));
        // Without a main window there is no timer, and nothing is started.
        if (QTimer *t = sendingTimer()) t->start();
    });
}

void TFduanxin_zhanghu::Button2Click()
{
    // The fields, the label, the session gateway and the timer change only if the delete
    // succeeded.
    if (!guarded([&] { sms::deleteAccount(DM->ADOConnection1); })) return;
    Edit1->clear();
    Edit2->clear();
    Label6->clear();
    session().SmsGateway.clear();
    if (QTimer *t = sendingTimer()) t->stop();
}
