/*
 * Runs the login dialog. Each time it is shown it refills the user list from the 登陆 table and puts
 * the focus on the password. The login button, or Enter in the password field, asks login::check
 * to verify the name and password. On success the user, the branch and five rights groups go into
 * the session, the shop settings are loaded from sz.ini, and the main window (when one was given)
 * receives them through applySession. The pole display is then opened and the dialog accepts, so
 * the session must be complete before applySession reads it.
 */
#include "shell/Ulogin.h"

#include "app/Login.h"
#include "app/PoleDisplay.h"
#include "app/Session.h"
#include "app/ShopSettings.h"
#include "app/Udm.h"
#include "shell/Umain.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// main_ may be null; BitBtn1Click then fills the session but leaves applying it to the caller.
TFlogin::TFlogin(TFmain *mainWindow, QWidget *parent) : QDialog(parent), main_(mainWindow)
{
    setObjectName(QStringLiteral("TFlogin"));
    setWindowTitle(QStringLiteral("登录，版本号2013.03.01.00.00"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // With NoInsert, a name typed by the operator is not added to the list; it is read back
    // through currentText().
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setEditText(QStringLiteral("admin"));
    ComboBox1->setMinimumWidth(200);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);

    BitBtn1 = new QPushButton(QStringLiteral("登陆"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter in the password field logs in through Edit2KeyPress; no default
    // button, so it does not log in twice.
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }

    Label2 = new QLabel(QStringLiteral("首次使用时，登录密码为空"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), ComboBox1);
    form->addRow(QStringLiteral("密  码："), Edit2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addWidget(Label2);
    layout->addLayout(buttons);

    connect(Edit2, &QLineEdit::returnPressed, this, &TFlogin::Edit2KeyPress);
    connect(BitBtn1, &QPushButton::clicked, this, &TFlogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFlogin::BitBtn2Click);
}

void TFlogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so the user list is fetched again each time the dialog appears; shown()
    // is emitted only after that.
    FormShow();
    Q_EMIT shown();
}

void TFlogin::FormShow()
{
    setWindowTitle(QStringLiteral("登录，版本号2013.03.01.00.00"));
    guarded([&] {
        // Clearing the combo also clears its edit text, so the typed or default name is saved here
        // and put back after the list is refilled.
        const QString typed = ComboBox1->currentText();
        ComboBox1->clear();
        Query q(DM->ADOConnection1);
        q.exec(QStringLiteral("select * from 登陆 order by id"));
        while (q.next()) ComboBox1->addItem(q.text(QStringLiteral("用户")));
        ComboBox1->setEditText(typed);
    });
    // Runs whether or not the query succeeded, so the password field always gets the focus.
    Edit2->setFocus();
}

void TFlogin::applySession(TFmain &mainWindow)
{
    // Reads only the session, so the session's user, rights groups and settings must be filled in
    // before this call.
    mainWindow.showOperator(session().CurrentUser);
    mainWindow.applyRights();
    mainWindow.applyShopSettings();
}

void TFlogin::Edit2KeyPress() { BitBtn1->click(); }

void TFlogin::BitBtn2Click() { close(); }

void TFlogin::BitBtn1Click()
{
    Session &s = session();
    // Reset before the check, so even a refused login leaves the divisor at one.
    s.PointsDivisor = Money::fromInt(1);
    const QString user = ComboBox1->currentText();
    login::Result r;
    // guarded returns false when the check fails; the click then ends with the dialog still open.
    if (!guarded([&] { r = login::check(DM->ADOConnection1, user, Edit2->text()); })) return;
    // For an unknown user or a wrong password, the method shows a message and returns, so the
    // operator can try again in the same dialog.
    if (r.outcome == login::Outcome::NoSuchUser) {
        messages().information(QStringLiteral("无此用户名！！"));
        return;
    }
    if (r.outcome == login::Outcome::WrongPassword) {
        messages().information(QStringLiteral("密码错误！！首次使用该软件时，密码为空"));
        return;
    }

    s.CurrentUser = user;
    s.CurrentBranch = r.branch;
    // value(i) gives an empty group when fewer than five groups came back, instead of failing.
    s.RightsGroup1 = r.rights.value(0);
    s.RightsGroup2 = r.rights.value(1);
    s.RightsGroup3 = r.rights.value(2);
    s.RightsGroup4 = r.rights.value(3);
    s.RightsGroup5 = r.rights.value(4);
    // Loaded before applySession, because applyShopSettings reads the title, the company short
    // name and the branch from the session.
    shopsettings::load(s, paths().shopFile(QStringLiteral("sz.ini")));
    if (main_) applySession(*main_);
    // A pole display that fails to open only produces a message; the login is still accepted.
    if (!openPoleDisplay(s.DisplayPort))
        messages().information(QStringLiteral("顾客显示屏打开失败"));

    // The column types the older store had to be told about are created with the
    // schema, so nothing more is needed before the main window opens.
    accept();
}
