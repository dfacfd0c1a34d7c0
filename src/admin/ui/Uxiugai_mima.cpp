/*
 * Lets the logged-in operator change their own password. Three password fields are cleared on
 * every show. OK, or Enter in any field, passes the session's user and the three texts to
 * admin::changePassword, and the result chooses the message and the focused field.
 */
#include "admin/ui/Uxiugai_mima.h"

#include "admin/Operators.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "ui/EditorForm.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QPushButton>

Txiugai_mima::Txiugai_mima(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Txiugai_mima"));
    setWindowTitle(QStringLiteral("修改密码"));
    EditorForm form(this);
    Edit1 = form.field<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("原始密码"));
    Edit2 = form.field<QLineEdit>(QStringLiteral("Edit2"), QStringLiteral("新密码"));
    Edit3 = form.field<QLineEdit>(QStringLiteral("Edit3"), QStringLiteral("密码验证"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3}) {
        e->setEchoMode(QLineEdit::Password);
        // Enter in any of the three fields submits, the same as pressing OK.
        connect(e, &QLineEdit::returnPressed, this, &Txiugai_mima::Button1Click);
    }
    Button1 = form.button(QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = form.button(QStringLiteral("Button2"), QStringLiteral("取消"));
    connect(Button1, &QPushButton::clicked, this, &Txiugai_mima::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Txiugai_mima::Button2Click);
    resize(320, 180);
}

void Txiugai_mima::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Txiugai_mima::FormShow()
{
    // Cleared on each show so text typed in an earlier opening is not left behind.
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

void Txiugai_mima::Button1Click()
{
    // The starting value is read only if the guarded call completes. When guarded reports failure,
    // the method returns without any message.
    admin::PasswordChange outcome = admin::PasswordChange::WrongOldPassword;
    if (!guarded([&] {
            outcome = admin::changePassword(DM->ADOConnection1, session().CurrentUser, Edit1->text(), Edit2->text(),
                                            Edit3->text());
        }))
        return;
    switch (outcome) {
    case admin::PasswordChange::RepeatDiffers:
        messages().information(QStringLiteral("两次输入的密码不相同！！"));
        Edit3->setFocus();
        return;
    case admin::PasswordChange::WrongOldPassword:
        messages().information(QStringLiteral("原密码错误！！"));
        Edit1->setFocus();
        return;
    case admin::PasswordChange::Changed:
        messages().information(QStringLiteral("密码修改成功！！"));
        // Only a successful change closes the dialog; the other results keep it open with the
        // wrong field focused.
        accept();
        return;
    }
}

void Txiugai_mima::Button2Click() { reject(); }
