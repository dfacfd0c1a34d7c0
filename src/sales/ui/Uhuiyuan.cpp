/*
 * Member lookup dialog. Button1Click searches members over DM->ADOConnection1 with the text of
 * Edit1 and fills the grid from `found_`, whose index r matches grid row r. Choosing a row turns
 * that MemberRow into `choice` through describeMember and accepts the dialog; choosing is a double
 * click, or Enter on the grid, which the event filter routes. Cancel, whether by the button or by
 * Escape in the search field, clears `choice` before rejecting.
 */
#include "sales/ui/Uhuiyuan.h"

#include "app/Udm.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TFhuiyuan::TFhuiyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFhuiyuan"));
    setWindowTitle(QStringLiteral("输入会员卡号"));
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("会员卡号/姓名/电话："), this));
    Edit1 = controls::named<QLineEdit>(this, QStringLiteral("Edit1"));
    row->addWidget(Edit1, 1);
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    outer->addLayout(row);
    DBGridEh1 = controls::named<QTableWidget>(this, QStringLiteral("DBGridEh1"));
    const QStringList titles = {QStringLiteral("客户类型"), QStringLiteral("手工编码"), QStringLiteral("联系电话"),
                                QStringLiteral("客户姓名"), QStringLiteral("联系地址"), QStringLiteral("客户备注"),
                                QStringLiteral("购物次数"), QStringLiteral("购物金额"), QStringLiteral("积分"),
                                QStringLiteral("帐户余额")};
    DBGridEh1->setColumnCount(titles.size());
    DBGridEh1->setHorizontalHeaderLabels(titles);
    // The grid is read-only with whole-row single selection, so currentRow() picks out exactly one
    // member.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filters on the grid and the search field make Enter on the grid choose a member and make
    // Escape in the field clear the choice.
    DBGridEh1->installEventFilter(this);
    Edit1->installEventFilter(this);
    outer->addWidget(DBGridEh1, 1);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFhuiyuan::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFhuiyuan::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFhuiyuan::Button2Click);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, &TFhuiyuan::DBGridEh1DblClick);
    resize(900, 420);
}

void TFhuiyuan::showEvent(QShowEvent *e)
{
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TFhuiyuan::FormShow()
{
    Edit1->clear();
    // `choice` and `found_` are cleared on each open, so a close without a choice returns empty
    // and stale grid rows cannot be chosen.
    choice = {};
    found_.clear();
    DBGridEh1->setRowCount(0);
    Edit1->setFocus();
}

void TFhuiyuan::Button1Click()
{
    guarded([&] {
        found_ = sales::searchMembers(DM->ADOConnection1, Edit1->text());
        // Setting the row count drops old rows beyond the new results, so an empty result clears
        // the grid before the message appears.
        DBGridEh1->setRowCount(int(found_.size()));
        for (int r = 0; r < int(found_.size()); ++r) {
            const sales::MemberRow &m = found_[r];
            const QStringList cells = {m.type, m.card, m.phone, m.name, m.address, m.remark,
                                       m.visits.toString(), m.spent.toString(), m.points.toString(), m.balance.toString()};
            for (int c = 0; c < cells.size(); ++c) DBGridEh1->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        if (found_.empty()) {
            messages().information(QStringLiteral("没有找到该会员"));
            return;
        }
        // Selecting the first row and moving focus to the grid lets a single Enter choose the top
        // result.
        DBGridEh1->setCurrentCell(0, 0);
        DBGridEh1->setFocus();
    });
}

void TFhuiyuan::DBGridEh1DblClick()
{
    const int r = DBGridEh1->currentRow();
    // currentRow() is -1 when nothing is selected. The bounds check keeps the grid index valid for
    // `found_`.
    if (r < 0 || r >= int(found_.size())) return;
    // If guarded returns false, the dialog stays open and is not accepted.
    if (!guarded([&] { choice = sales::describeMember(DM->ADOConnection1, found_[r]); })) return;
    accept();
}

void TFhuiyuan::Button2Click()
{
    choice = {};
    reject();
}

bool TFhuiyuan::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Both the main Return key and the keypad Enter key choose the member.
        if (o == DBGridEh1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            DBGridEh1DblClick();
            // Returning true consumes the key, so no other handler also acts on it.
            return true;
        }
        // Escape goes through Button2Click, so `choice` is cleared before the dialog is rejected.
        if (o == Edit1 && k->key() == Qt::Key_Escape) {
            Button2Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
