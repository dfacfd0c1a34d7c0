/*
 * The dialog for adding or changing one customer or member on a RecordEditor. The constructor
 * binds each widget to a column of the list's current row under a caption and wires Enter to move
 * between fields. A show by the program refills the type and region choices, then fixes the credit
 * grade and blacklist box from the row. 确定 checks the name and the card number, stores the fields
 * with the blacklist and starting counters, and posts. A new member closes the dialog; an existing
 * one stays in edit mode.
 */
#include "customers/ui/Ukehu_add.h"

#include "app/Udm.h"
#include "customers/Members.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The shown text is saved and put back after the refill, so a value typed or loaded before the
// reload survives it even when the query no longer lists it. Items are read from the result by the
// column name given.
void fill(QComboBox *box, const QString &sql, const QString &column)
{
    const QString shown = box->currentText();
    box->clear();
    Query q(DM->ADOConnection1);
    q.exec(sql);
    while (q.next()) box->addItem(q.text(column));
    box->setCurrentText(shown);
}

} // namespace

Tkehu_add::Tkehu_add(QWidget *parent) : RecordEditor(parent)
{
    setObjectName(QStringLiteral("Tkehu_add"));
    setWindowTitle(QStringLiteral("客户管理"));

    auto combo = [this](const QString &name, bool editable) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->setEditable(editable);
        // NoInsert keeps typed text out of the item list; it only sets the field's value.
        if (editable) c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(200);
        return c;
    };
    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(200);
        return e;
    };
    DBComboBox1 = combo(QStringLiteral("DBComboBox1"), true);
    DBComboBox5 = combo(QStringLiteral("DBComboBox5"), true);
    DBEdit3 = edit(QStringLiteral("DBEdit3"));
    DBEdit1 = edit(QStringLiteral("DBEdit1"));
    DBEdit7 = edit(QStringLiteral("DBEdit7"));
    DBEdit8 = edit(QStringLiteral("DBEdit8"));
    DBEdit4 = edit(QStringLiteral("DBEdit4"));
    DBEdit5 = edit(QStringLiteral("DBEdit5"));
    DBDateTimeEditEh1 = new QDateEdit(this);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DBDateTimeEditEh1->setCalendarPopup(true);
    // The smallest date stands for "no birthday" and shows empty.
    DBDateTimeEditEh1->setMinimumDate(QDate(1900, 1, 1));
    // A single space is used because an empty special value text turns the feature off; at the
    // minimum date the field then looks blank.
    DBDateTimeEditEh1->setSpecialValueText(QStringLiteral(" "));
    // The editor starts at the "no birthday" value, the same one 清空 restores.
    DBDateTimeEditEh1->setDate(DBDateTimeEditEh1->minimumDate());
    auto *clearBirthday = new QToolButton(this);
    clearBirthday->setObjectName(QStringLiteral("ClearBirthday"));
    clearBirthday->setText(QStringLiteral("清空"));
    connect(clearBirthday, &QToolButton::clicked, this,
            [this] { DBDateTimeEditEh1->setDate(DBDateTimeEditEh1->minimumDate()); });
    DBComboBox2 = combo(QStringLiteral("DBComboBox2"), false);
    DBComboBox2->addItems({QStringLiteral("好"), QStringLiteral("中"), QStringLiteral("差")});
    DBEdit2 = edit(QStringLiteral("DBEdit2"));
    DBEdit10 = edit(QStringLiteral("DBEdit10"));
    DBEdit9 = edit(QStringLiteral("DBEdit9"));
    // Hidden, it only carries the row's id through the bound fields.
    DBEdit9->setVisible(false);
    CheckBox1 = new QCheckBox(QStringLiteral("加入黑名单"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    // The second text is the column of the row and the third the caption, and they can differ: the
    // card number typed as 会员卡号 is stored in 手工编码, 客户区域 in 客户地区.
    fields().bind(DBComboBox1, QStringLiteral("客户类型"), QStringLiteral("客户类型"));
    fields().bind(DBComboBox5, QStringLiteral("客户地区"), QStringLiteral("客户区域"));
    fields().bind(DBEdit3, QStringLiteral("客户姓名"), QStringLiteral("客户姓名"));
    fields().bind(DBEdit1, QStringLiteral("手工编码"), QStringLiteral("会员卡号"));
    fields().bind(DBEdit7, QStringLiteral("联系地址"), QStringLiteral("默认地址"));
    fields().bind(DBEdit8, QStringLiteral("联系电话"), QStringLiteral("电话"));
    fields().bind(DBEdit4, QStringLiteral("客户单位"), QStringLiteral("客户单位"));
    fields().bind(DBEdit5, QStringLiteral("身份证号"), QStringLiteral("身份证号"));
    fields().bind(DBDateTimeEditEh1, QStringLiteral("生日"), QStringLiteral("生日"));
    fields().bind(DBComboBox2, QStringLiteral("信用等级"), QStringLiteral("信用等级"));
    fields().bind(DBEdit2, QStringLiteral("积分"), QStringLiteral("可用积分"));
    fields().bind(DBEdit10, QStringLiteral("QQ"), QStringLiteral("QQ号码"));
    fields().bind(DBEdit9, QStringLiteral("id"), QStringLiteral("id"));

    auto *outer = new QVBoxLayout(this);
    auto *required = new QGroupBox(QStringLiteral("必填项"), this);
    auto *f1 = new QFormLayout(required);
    f1->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f1->addRow(QStringLiteral("客户类型"), DBComboBox1);
    f1->addRow(QStringLiteral("客户区域"), DBComboBox5);
    f1->addRow(QStringLiteral("客户姓名"), DBEdit3);
    f1->addRow(QStringLiteral("会员卡号"), DBEdit1);
    f1->addRow(QStringLiteral("默认地址"), DBEdit7);
    f1->addRow(QStringLiteral("电    话"), DBEdit8);
    f1->addRow(QString(), new QLabel(QStringLiteral("多个电话请用逗号分开"), required));
    auto *optional = new QGroupBox(QStringLiteral("选填项"), this);
    auto *f2 = new QFormLayout(optional);
    f2->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f2->addRow(QStringLiteral("客户单位"), DBEdit4);
    f2->addRow(QStringLiteral("身份证号"), DBEdit5);
    auto *birthday = new QHBoxLayout;
    birthday->addWidget(DBDateTimeEditEh1, 1);
    birthday->addWidget(clearBirthday);
    f2->addRow(QStringLiteral("生    日"), birthday);
    f2->addRow(QStringLiteral("信用等级"), DBComboBox2);
    f2->addRow(QStringLiteral("可用积分"), DBEdit2);
    f2->addRow(QStringLiteral("QQ 号 码"), DBEdit10);
    f2->addRow(QString(), CheckBox1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(required);
    groups->addWidget(optional);
    outer->addLayout(groups);
    outer->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        // Without auto-default a focused button does not take Enter as a click; Enter on 确定 is
        // handled in eventFilter instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tkehu_add::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tkehu_add::Button2Click);

    // Enter moves on through the fields in the order a member's data is usually
    // read out; from the phone field it reaches 确定, where Enter stores.
    const std::pair<QLineEdit *, QWidget *> moves[] = {
        {DBEdit3, DBEdit4}, {DBEdit1, DBEdit4}, {DBEdit4, DBEdit5}, {DBEdit10, DBEdit5},
        {DBEdit5, DBDateTimeEditEh1}, {DBEdit2, DBEdit7}, {DBEdit7, DBEdit8}, {DBEdit8, Button1}};
    // The target is copied into a plain variable for the capture, since a structured binding
    // cannot be captured here; each lambda holds its own pointer.
    for (const auto &[from, to] : moves) {
        QWidget *target = to;
        connect(from, &QLineEdit::returnPressed, this, [target] { target->setFocus(Qt::TabFocusReason); });
    }
    Button1->installEventFilter(this);
    resize(660, sizeHint().height());
}

bool Tkehu_add::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Enter on 确定 clicks it and is consumed; every other event goes to RecordEditor.
    if (watched == Button1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1->click();
            return true;
        }
    }
    return RecordEditor::eventFilter(watched, event);
}

void Tkehu_add::showEvent(QShowEvent *event)
{
    // A non-spontaneous show comes from the program opening the dialog, not from the window system
    // restoring it; only then are the choices reloaded and the grade and blacklist set.
    const bool byProgram = !event->spontaneous();
    if (byProgram) FormShow();
    RecordEditor::showEvent(event);   // the fields show the row
    if (!byProgram || !list()) return;
    // A new member without a grade gets 中; a stored grade outside 好/中/差, for example 优, clears the
    // selection, since the combo cannot show text it does not list.
    const QString grade = list()->current(QStringLiteral("信用等级")).toString();
    if (NewMember && grade.isEmpty()) DBComboBox2->setCurrentText(QStringLiteral("中"));
    else if (DBComboBox2->findText(grade) < 0) DBComboBox2->setCurrentIndex(-1);
    // The blacklist column holds the text 是 or 否; anything else leaves the box unchecked.
    CheckBox1->setChecked(list()->current(QStringLiteral("黑名单")).toString() == u"是");
    DBEdit3->setFocus();
}

void Tkehu_add::FormShow()
{
    guarded([&] {
        fill(DBComboBox1, QStringLiteral("select * from 客户类型"), QStringLiteral("客户类型"));
        fill(DBComboBox5, QStringLiteral("select * from 区域"), QStringLiteral("区域"));
    });
}

void Tkehu_add::Button1Click()
{
    RecordList *l = list();
    // Nothing is stored when there is no list or the list is only browsing.
    if (!l || l->state() == RecordList::State::Browse) return;
    if (DBEdit3->text().trimmed().isEmpty()) {
        messages().error(QStringLiteral("请填写客户姓名！！"));
        DBEdit3->setFocus();
        return;
    }
    // The card number is trimmed in the field itself, so the value checked for duplicates is the
    // value stored.
    DBEdit1->setText(DBEdit1->text().trimmed());
    const QString card = DBEdit1->text();
    QString holder;
    // When changing a member, its own key is passed so its own card does not count as a duplicate;
    // a new member passes a null key. If the lookup under guarded fails, nothing is stored.
    if (!guarded([&] { holder = members::cardHolder(l->database(), card, NewMember ? QVariant() : l->currentKey()); }))
        return;
    if (!holder.isEmpty()) {
        messages().error(NewMember ? members::duplicateNewCardText() : members::duplicateChangedCardText());
        DBEdit1->setFocus();
        return;
    }
    // Order matters: the bound fields go first, then the blacklist and, for a new member, the
    // starting counters written over them.
    fields().store(*l);
    l->setField(QStringLiteral("黑名单"), CheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
    if (NewMember) {
        l->setField(QStringLiteral("购物次数"), 0);
        l->setField(QStringLiteral("购物金额"), 0);
        // Points already typed are kept; only a blank field starts a new member at 0.
        if (DBEdit2->text().trimmed().isEmpty()) l->setField(QStringLiteral("积分"), 0);
    }
    if (!l->post(fields().labels())) {
        // After a conflict the fields are reloaded from the list's row so the editor shows what
        // the row now holds; after other failures the typed values stay.
        if (l->conflicted()) fields().load(*l);
        return;
    }
    messages().information(QStringLiteral("保存成功"));
    if (NewMember) {
        accept();
        return;
    }
    // The editor stays on the member: what is typed next is stored by the next 确定.
    fields().load(*l);
    // The row is put back into edit mode so the next 确定 passes the browse check.
    l->edit();
}

void Tkehu_add::Button2Click() { reject(); }
