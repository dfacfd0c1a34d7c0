/*
 * Runs the data initialisation dialog. It asks for an access code and lets the user tick which
 * data, members, stock or goods, to include. After a second confirmation it passes the choice to
 * admin::initialiseData. The code is cleared on every show, so it is not kept between uses.
 */
#include "admin/ui/Ushujv_chushihua.h"

#include "admin/Maintenance.h"
#include "app/Udm.h"
#include "ui/Controls.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFshujv_chushihua::TFshujv_chushihua(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFshujv_chushihua"));
    setWindowTitle(QStringLiteral("数据初始化"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit1 = controls::named<QLineEdit>(this, QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("初始化密码"), Edit1);
    outer->addLayout(form);
    cb1 = new QCheckBox(QStringLiteral("会员资料"), this);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb2 = new QCheckBox(QStringLiteral("库存信息"), this);
    cb2->setObjectName(QStringLiteral("cb2"));
    cb3 = new QCheckBox(QStringLiteral("商品信息"), this);
    cb3->setObjectName(QStringLiteral("cb3"));
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(cb1);
    boxes->addWidget(cb2);
    boxes->addWidget(cb3);
    outer->addLayout(boxes);
    auto *row = new QHBoxLayout;
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    outer->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &TFshujv_chushihua::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the access code confirms.
    connect(Edit1, &QLineEdit::returnPressed, this, &TFshujv_chushihua::Button1Click);
    resize(360, 150);
}

void TFshujv_chushihua::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFshujv_chushihua::FormShow()
{
    Edit1->clear();
    Edit1->setFocus();
}

void TFshujv_chushihua::Button1Click()
{
    // A wrong code stops here, before the confirmation question is asked.
    if (!admin::isInitialisationCode(Edit1->text())) {
        messages().information(QStringLiteral("初始化密码错误"));
        return;
    }
    if (!messages().question(QStringLiteral("确实要初始化吗？"))) return;
    // With no box ticked, the choice still goes to initialiseData with all three flags false.
    admin::InitialisationChoice choice;
    choice.members = cb1->isChecked();
    choice.stock = cb2->isChecked();
    choice.goods = cb3->isChecked();
    try {
        admin::initialiseData(DM->ADOConnection1, choice);
    } catch (const DbError &e) {
        messages().error(QStringLiteral("初始化失败，数据没有改动。错误提示：%1").arg(e.text()));
        return;
    }
    // The dialog stays open after success; the message tells the user to quit and log in again.
    messages().information(QStringLiteral("初始化完毕，请退出软件重新登录"));
}
