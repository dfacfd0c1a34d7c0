/*
 * Runs the operator editor. Each show clears the fields and loads the branch choices, and when id_
 * names an operator it also loads that operator's name and branch. Button1Click passes the typed
 * values to admin::addOperator or admin::editOperator. A refusal from either names the field at
 * fault, and the dialog stays open with focus on that field. Enter in any of the four text fields
 * confirms, as the button does.
 */
#include "admin/ui/Ucaozuoyuan_add.h"

#include "admin/Operators.h"
#include "app/Login.h"
#include "app/Notices.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "ui/EditorForm.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

Tcaozuoyuan_add::Tcaozuoyuan_add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tcaozuoyuan_add"));
    setWindowTitle(QStringLiteral("操作员添加"));
    EditorForm form(this);
    Edit1 = form.field<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("用户"));
    Edit2 = form.field<QLineEdit>(QStringLiteral("Edit2"), QStringLiteral("密码"));
    Edit3 = form.field<QLineEdit>(QStringLiteral("Edit3"), QStringLiteral("重复密码"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3->setEchoMode(QLineEdit::Password);
    ComboBox1 = form.field<QComboBox>(QStringLiteral("ComboBox1"), QStringLiteral("部门"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Button1 = form.button(QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = form.button(QStringLiteral("Button2"), QStringLiteral("取消"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3, ComboBox1->lineEdit()})
        connect(e, &QLineEdit::returnPressed, this, &Tcaozuoyuan_add::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &Tcaozuoyuan_add::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tcaozuoyuan_add::Button2Click);
    resize(340, 220);
}

void Tcaozuoyuan_add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void Tcaozuoyuan_add::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    // Cleared before the load, so a failed or empty lookup leaves the name editable.
    Edit1->setReadOnly(false);
    ComboBox1->clear();
    guarded([&] {
        Database &db = DM->ADOConnection1;
        ComboBox1->addItems(admin::branchChoices(db));
        // The first branch is preselected; when an operator is loaded, its branch replaces this
        // text below.
        ComboBox1->setCurrentIndex(0);
        if (id_ == 0) return;
        const std::optional<admin::Operator> o = admin::operatorById(db, id_);
        // An id with no operator leaves the fields empty, yet confirming still goes to
        // editOperator with that id.
        if (!o) return;
        Edit1->setText(o->name);
        ComboBox1->setEditText(o->branch);
        // "admin" keeps its name; its password and branch may change.
        Edit1->setReadOnly(o->name == QLatin1String(admin::kAdminName));
    });
    (Edit1->isReadOnly() ? Edit2 : Edit1)->setFocus();
}

void Tcaozuoyuan_add::Button1Click()
{
    admin::OperatorEntry e;
    e.name = Edit1->text();
    e.password = Edit2->text();
    e.repeat = Edit3->text();
    e.branch = ComboBox1->currentText();
    Database &db = DM->ADOConnection1;
    try {
        // Adding closes the dialog without a message, while an edit confirms with one first.
        if (id_ == 0) {
            admin::addOperator(db, e);
            accept();
            return;
        }
        // Renaming oneself: the session follows, so the rights read again when the
        // operators window closes are still this operator's.
        const bool self = login::operatorId(db, session().CurrentUser) == id_;
        admin::editOperator(db, id_, e);
        if (self) {
            if (const std::optional<admin::Operator> o = admin::operatorById(db, id_);
                o && o->name.compare(session().CurrentUser, Qt::CaseInsensitive) != 0) {
                session().CurrentUser = o->name;
                // The main window shows who is logged in.
                announceChange(db, ChangeNotices::MasterData, QStringLiteral("登陆"));
            }
        }
        messages().information(QStringLiteral("修改完毕"));
        accept();
    } catch (const admin::OperatorRefusal &r) {
        // Every failure keeps the dialog open with the typed values in place.
        messages().information(r.text());
        using F = admin::OperatorRefusal::Field;
        switch (r.field()) {
        case F::Name: Edit1->setFocus(); break;
        case F::Password: Edit2->setFocus(); break;
        case F::Repeat: Edit3->setFocus(); break;
        case F::Branch: ComboBox1->setFocus(); break;
        }
    } catch (const DbError &err) {
        messages().error(err.text());
    } catch (const std::exception &err) {
        messages().error(QString::fromUtf8(err.what()));
    }
}

void Tcaozuoyuan_add::Button2Click() { reject(); }
