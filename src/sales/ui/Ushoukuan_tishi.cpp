/*
 * Takes payment of the amount due by cash, on account (签单), or jointly by cash, voucher, stored
 * value and credit card, with one tab each. The caller sets due and memberCard before showing, and
 * FormShow resets every field from due. Button1Click checks the current tab's input and accepts,
 * after which the caller reads confirmed and settlement(). From any field, F1 to F3 switch tabs,
 * Enter confirms and Escape cancels.
 */
#include "sales/ui/Ushoukuan_tishi.h"

#include "app/Udm.h"
#include "sales/MemberCard.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TFshoukuan_tishi::TFshoukuan_tishi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshoukuan_tishi"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = controls::named<QTabWidget>(this, QStringLiteral("PageControl1"));
    // The tab bar takes no focus, so typing stays in the fields and F1–F3 switch tabs.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    auto page = [&](const QString &name, const QString &caption) {
        auto *w = controls::named<QWidget>(PageControl1, name);
        PageControl1->addTab(w, caption);
        auto *form = new QFormLayout(w);
        return form;
    };
    auto edit = [&](QFormLayout *form, const QString &name, const QString &label) {
        auto *e = controls::named<QLineEdit>(this, name);
        form->addRow(label, e);
        return e;
    };
    QFormLayout *cash = page(QStringLiteral("TabSheet1"), QStringLiteral("收现金F1"));
    Edit13 = edit(cash, QStringLiteral("Edit13"), QStringLiteral("收取："));
    Edit14 = edit(cash, QStringLiteral("Edit14"), QStringLiteral("找零："));
    Edit14->setReadOnly(true);
    QFormLayout *account = page(QStringLiteral("TabSheet2"), QStringLiteral("签单F2"));
    Edit15 = edit(account, QStringLiteral("Edit15"), QStringLiteral("签单人签字"));
    QFormLayout *joint = page(QStringLiteral("TabSheet3"), QStringLiteral("联合结账F3"));
    Edit16 = edit(joint, QStringLiteral("Edit16"), QStringLiteral("现    金"));
    Edit17 = edit(joint, QStringLiteral("Edit17"), QStringLiteral("代 金 卷"));
    Edit18 = edit(joint, QStringLiteral("Edit18"), QStringLiteral("储值支付"));
    Editxyk = edit(joint, QStringLiteral("Editxyk"), QStringLiteral("信 用 卡"));
    Label1 = controls::named<QLabel>(this, QStringLiteral("Label1"));
    joint->addRow(Label1);
    // The joint fields take digits and a point only.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this);
    for (QLineEdit *e : {Edit16, Edit17, Edit18, Editxyk}) {
        e->setValidator(digits);
        // A change in any joint field recomputes the joint change label.
        connect(e, &QLineEdit::textChanged, this, &TFshoukuan_tishi::Edit16Change);
    }
    connect(Edit13, &QLineEdit::textChanged, this, &TFshoukuan_tishi::Edit13Change);
    outer->addWidget(PageControl1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    outer->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TFshoukuan_tishi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFshoukuan_tishi::Button2Click);
    resize(420, 260);
}

void TFshoukuan_tishi::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFshoukuan_tishi::FormShow()
{
    confirmed = false;
    PageControl1->setCurrentIndex(0);
    // 收取 starts at the amount due, so pressing Enter at once takes exact cash with change 0.
    Edit13->setText(due.toString());
    Edit14->setText(QStringLiteral("0"));
    Edit15->clear();
    for (QLineEdit *e : {Edit16, Edit17, Edit18, Editxyk}) e->setText(QStringLiteral("0"));
    Label1->setText(QStringLiteral("找 零 ：%1元").arg(due.toString()));
    Edit13->setFocus();
    Edit13->selectAll();
}

sales::Tender TFshoukuan_tishi::page() const
{
    switch (PageControl1->currentIndex()) {
    case 1: return sales::Tender::OnAccount;
    case 2: return sales::Tender::Joint;
    default: return sales::Tender::Cash;
    }
}

sales::Settlement TFshoukuan_tishi::settlement() const
{
    sales::Settlement s;
    s.tender = page();
    // tenderedText is set only by Button1Click, while the other parts are read live from the
    // fields, so settlement() matches the confirmed payment only when read after Button1Click
    // accepted.
    s.tendered = tenderedText;
    s.signer = Edit15->text();
    s.cash = Edit16->text();
    s.voucher = Edit17->text();
    s.storedValue = Edit18->text();
    s.creditCard = Editxyk->text();
    s.memberCard = memberCard;
    s.due = due;
    return s;
}

void TFshoukuan_tishi::Edit13Change()
{
    // An empty 收取 leaves the change as it was, and text that is not a number clears it. For
    // example, 100 against a due of 85 shows 15.
    if (Edit13->text().trimmed().isEmpty()) return;
    if (const auto t = Money::parse(Edit13->text())) Edit14->setText((*t - due).toString());
    else Edit14->clear();   // not a number: no change can be shown
}

void TFshoukuan_tishi::Edit16Change()
{
    Money sum;
    for (QLineEdit *e : {Edit16, Edit17, Edit18, Editxyk}) {
        // Any empty or unreadable field leaves the label unchanged. Cash 50, voucher 20, stored
        // value 0 and card 30 against a due of 90 give change 10.
        if (e->text().isEmpty()) return;
        const auto v = Money::parse(e->text());
        if (!v) return;
        sum += *v;
    }
    jointChangeText = (sum - due).toString();
    Label1->setText(QStringLiteral("找 零 ：%1元").arg(jointChangeText));
}

void TFshoukuan_tishi::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F1: PageControl1->setCurrentIndex(0); Edit13->setFocus(); Edit13->selectAll(); return;
    case Qt::Key_F2: PageControl1->setCurrentIndex(1); Edit15->setFocus(); return;
    case Qt::Key_F3: PageControl1->setCurrentIndex(2); Edit16->setFocus(); Edit16->selectAll(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: Button1Click(); return;
    case Qt::Key_Escape: Button2Click(); return;
    default: QDialog::keyPressEvent(e);
    }
}

void TFshoukuan_tishi::Button1Click()
{
    // Set first and cleared on every refusal, so confirmed is true only when accept runs.
    confirmed = true;
    switch (page()) {
    case sales::Tender::Cash: {
        // An empty 收取 is accepted and stored as empty text; only text that does not read as a
        // number is refused.
        if (!Edit13->text().trimmed().isEmpty() && !Money::parse(Edit13->text())) {
            confirmed = false;
            messages().error(QStringLiteral("收取必须是数字！"));
            Edit13->setFocus();
            Edit13->selectAll();
            return;
        }
        tenderedText = Edit13->text().trimmed();
        changeText = Edit14->text();
        accept();
        return;
    }
    case sales::Tender::OnAccount:
        Edit13->setText(QStringLiteral("0"));
        Edit14->setText(QStringLiteral("0"));
        // On account nothing is taken in cash, so 收取 and 找零 both become 0.
        tenderedText = changeText = QStringLiteral("0");
        accept();
        return;
    case sales::Tender::Joint: {
        Money sum, stored;
        for (QLineEdit *e : {Edit16, Edit17, Edit18, Editxyk}) {
            // An empty joint field counts as 0 and shows 0; the first field that is not a number
            // gets the focus.
            if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
            const auto v = Money::parse(e->text());
            if (!v) {
                confirmed = false;
                messages().error(QStringLiteral("请输入数字金额"));
                e->setFocus();
                return;
            }
            sum += *v;
            if (e == Edit18) stored = *v;
        }
        // The parts must cover the due: 60 cash and 30 card against a due of 100 sum to 90 and are
        // refused.
        if (due > sum) {
            confirmed = false;
            messages().information(QStringLiteral("联合结账总金额小于应付金额"));
            return;
        }
        if (stored != Money()) {
            Money balance;
            bool ok = guarded([&] {
                const sales::CardMatch m = sales::matchCard(DM->ADOConnection1, memberCard);
                // When no card matches memberCard, balance stays 0 and any stored-value part is
                // refused.
                if (m.found()) balance = m.members.front().balance;
            });
            // A stored-value part above the balance is refused, such as 50 against a balance of
            // 40. If the lookup itself failed, the window stays open without the balance message.
            if (!ok || stored > balance) {
                confirmed = false;
                if (ok)
                    messages().information(QStringLiteral("该会员卡账户余额为：%1，不能使用储值消费").arg(balance.toString()));
                return;
            }
        }
        accept();
        return;
    }
    }
}

void TFshoukuan_tishi::Button2Click()
{
    confirmed = false;
    reject();
}
