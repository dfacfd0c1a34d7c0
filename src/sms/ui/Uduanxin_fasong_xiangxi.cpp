/*
 * Shows the outbox table fasongneirong in a maximised grid and deletes rows from it. The
 * constructor attaches a RecordList to the grid with a title for each column but loads no rows.
 * Each show reloads every row, ordered by zdid, through FormShow. One button deletes the selected
 * row through the list; the other empties the whole table in a transaction and then reloads it.
 */
#include "sms/ui/Uduanxin_fasong_xiangxi.h"

#include "app/Udm.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The full listing is shared by FormShow and the reload after clearing, so both show rows in the
// same zdid order.
const QString kAll = QStringLiteral("select * from fasongneirong order by zdid");

} // namespace

TFduanxin_fasong_xiangxi::TFduanxin_fasong_xiangxi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFduanxin_fasong_xiangxi"));
    setWindowTitle(QStringLiteral("短信平台发送详细情况"));
    auto *outer = new QVBoxLayout(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    outer->addWidget(DBGridEh1, 1);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("删除"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("全部删除"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    outer->addLayout(buttons);

    ADOQuery1 = new RecordList(DM->ADOConnection1, QStringLiteral("fasongneirong"), this);
    // This statement matches no row, so the grid stays empty until the dialog is shown and
    // FormShow loads kAll.
    guarded([&] { ADOQuery1->load(QStringLiteral("select * from fasongneirong where 1=0")); });
    const std::pair<const char *, const char *> titles[] = {
        {"zdid", "编号"}, {"shouji", "手机"}, {"xingming", "接收人姓名"},
        {"neirong", "发送内容"}, {"zt", "发送完毕"}, {"fssj", "发送时间"},
    };
    QStringList columns;
    // Each pair gives a column name and its title. The names, in this order, become the grid's
    // columns, so zdid comes first and fssj last.
    for (const auto &[column, title] : titles) {
        columns << QString::fromLatin1(column);
        ADOQuery1->setTitle(QString::fromLatin1(column), QString::fromUtf8(title));
    }
    ADOQuery1->attach(DBGridEh1, columns);

    connect(Button1, &QPushButton::clicked, this, &TFduanxin_fasong_xiangxi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFduanxin_fasong_xiangxi::Button2Click);
    resize(1000, 600);
}

void TFduanxin_fasong_xiangxi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is maximised and reloaded on every show, so messages queued since the last show
    // appear.
    setWindowState(windowState() | Qt::WindowMaximized);
    FormShow();
}

void TFduanxin_fasong_xiangxi::FormShow()
{
    guarded([&] { ADOQuery1->load(kAll); });
}

void TFduanxin_fasong_xiangxi::Button1Click()
{
    // An empty list and a missing current row (currentRow below zero) both stop before any delete,
    // with the same message.
    if (ADOQuery1->isEmpty() || ADOQuery1->currentRow() < 0) {
        messages().information(QStringLiteral("没有符合条件的数据，无法删除！！"));
        return;
    }
    // The confirmation appears only when deleteCurrent reports true.
    if (ADOQuery1->deleteCurrent()) messages().information(QStringLiteral("删除完毕！！"));
}

void TFduanxin_fasong_xiangxi::Button2Click()
{
    if (ADOQuery1->isEmpty()) {
        messages().information(QStringLiteral("没有符合条件的数据，无法删除！！"));
        return;
    }
    // The delete, the commit and the reload all run inside guarded. When guarded reports failure,
    // done is false and no message is shown.
    const bool done = guarded([&] {
        Database &db = ADOQuery1->database();
        Transaction tx(db);
        // This deletes every row of the table, not only the rows the grid shows. The commit comes
        // before the reload, so the reload reads the emptied table.
        Query(db).exec(QStringLiteral("delete from fasongneirong"));
        tx.commit();
        ADOQuery1->load(kAll);
    });
    if (done) messages().information(QStringLiteral("清空完毕！！"));
}
