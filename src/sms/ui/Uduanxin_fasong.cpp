/*
 * A dialog for queuing text messages for members of 零售会员. ADOQuery1 holds the member rows and is
 * attached to DBGrid1. Searching reloads it, and ">" and ">>" copy one phone number or all of them
 * into Memo1. Button3 reads Memo1 back through numbers(), checks the timing and the text, and
 * queues one outbox row per number with sms::queueMessages; the actual sending happens later, one
 * message per SmsSender tick. Button7 exports the same number list to an Excel file.
 */
#include "sms/ui/Uduanxin_fasong.h"

#include "app/Udm.h"
#include "customers/Spreadsheet.h"
#include "sms/Recipients.h"
#include "sms/SmsOutbox.h"
#include "ui/Controls.h"
#include "ui/FileChooser.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using controls::button;

// The member columns DBGrid1 shows, in this order, handed to attach.
const QStringList kGridColumns = {QStringLiteral("客户类型"), QStringLiteral("客户地区"), QStringLiteral("手工编码"),
                                  QStringLiteral("联系电话"), QStringLiteral("客户姓名"), QStringLiteral("生日")};

} // namespace

TFduanxin_fasong::TFduanxin_fasong(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFduanxin_fasong"));
    setWindowTitle(QStringLiteral("短信发送"));

    auto *outer = new QHBoxLayout(this);

    // Left: the members.
    auto *left = new QVBoxLayout;
    auto *search = new QHBoxLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("手工编号"), QStringLiteral("客户姓名"), QStringLiteral("联系地址"),
                         QStringLiteral("区域")});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = button(this, "Button1", QStringLiteral("查询"));
    search->addWidget(ComboBox1);
    search->addWidget(Edit1, 1);
    search->addWidget(Button1);
    left->addLayout(search);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(DBGrid1, 1);
    outer->addLayout(left, 3);

    // Middle: > and >>.
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    Button2 = button(this, "Button2", QStringLiteral(">"));
    Button6 = button(this, "Button6", QStringLiteral(">>"));
    middle->addWidget(Button2);
    middle->addWidget(Button6);
    middle->addStretch();
    outer->addLayout(middle);

    // Right: numbers, message, timing, buttons.
    auto *right = new QVBoxLayout;
    auto *numbersBox = new QGroupBox(QStringLiteral("手机号"), this);
    auto *nl = new QVBoxLayout(numbersBox);
    nl->addWidget(new QLabel(QStringLiteral("每行一个手机号"), numbersBox));
    Memo1 = new QPlainTextEdit(numbersBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    nl->addWidget(Memo1);
    CheckBox1 = new QCheckBox(QStringLiteral("用逗号分开"), numbersBox);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Hidden, yet its checked state still chooses comma or line break as the separator in
    // addNumber, Button6Click and numbers().
    CheckBox1->setVisible(false);
    Button7 = button(numbersBox, "Button7", QStringLiteral("导出到EXCEL"));
    nl->addWidget(Button7);
    right->addWidget(numbersBox, 2);

    auto *textBox = new QGroupBox(QStringLiteral("短信内容"), this);
    auto *tl = new QVBoxLayout(textBox);
    tl->addWidget(new QLabel(QStringLiteral("汉字不允许超过55个，英文不允许超过110个"), textBox));
    Memo2 = new QPlainTextEdit(textBox);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    tl->addWidget(Memo2);
    right->addWidget(textBox, 1);

    auto *timing = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("立即发送"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("定时发送"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("例如 2026-12-24 09:00:00"));
    // Shown only while RadioButton2 is checked, through the toggled connection.
    Edit2->setVisible(false);
    timing->addWidget(RadioButton1);
    timing->addWidget(RadioButton2);
    timing->addWidget(Edit2, 1);
    right->addLayout(timing);

    auto *buttons = new QHBoxLayout;
    Button3 = button(this, "Button3", QStringLiteral("发送"));
    Button4 = button(this, "Button4", QStringLiteral("清空"));
    Button5 = button(this, "Button5", QStringLiteral("关闭"));
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addWidget(Button5);
    right->addLayout(buttons);
    outer->addLayout(right, 2);

    ADOQuery1 = new RecordList(DM->ADOConnection1, QStringLiteral("零售会员"), this);
    // The "where 1=0" query loads no rows but gives the record list its columns, so attach has
    // something to map; the real list is loaded when the dialog is shown.
    guarded([&] { ADOQuery1->load(QStringLiteral("select * from 零售会员 where 1=0")); });
    ADOQuery1->attach(DBGrid1, kGridColumns);

    connect(Button1, &QPushButton::clicked, this, &TFduanxin_fasong::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFduanxin_fasong::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFduanxin_fasong::Button2Click);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFduanxin_fasong::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFduanxin_fasong::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFduanxin_fasong::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFduanxin_fasong::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFduanxin_fasong::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TFduanxin_fasong::Button7Click);
    // toggled carries the checked state, so the moment field appears for scheduled sending and
    // hides again when immediate sending is chosen.
    connect(RadioButton2, &QRadioButton::toggled, Edit2, &QWidget::setVisible);
    // Return in the moment field sends, the same as pressing Button3.
    connect(Edit2, &QLineEdit::returnPressed, this, &TFduanxin_fasong::Button3Click);
    resize(1100, 640);
}

void TFduanxin_fasong::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so reopening the dialog reloads the full member list in id order and
    // drops any earlier search result.
    FormShow();
}

void TFduanxin_fasong::FormShow()
{
    guarded([&] { ADOQuery1->load(QStringLiteral("select * from 零售会员 order by id")); });
}

void TFduanxin_fasong::Button1Click()
{
    // memberSearch builds the SQL from the chosen field and the typed text; :v is bound only when
    // it returns a valid value, otherwise s.sql is loaded without parameters.
    const sms::MemberSearch s = sms::memberSearch(ComboBox1->currentText(), Edit1->text());
    QVariantMap params;
    if (s.value.isValid()) params.insert(QStringLiteral("v"), s.value);
    guarded([&] { ADOQuery1->load(s.sql, params); });
}

void TFduanxin_fasong::addNumber(const QString &number)
{
    // The first number replaces the empty text so no leading separator appears; later ones are
    // appended after a comma or on a new line.
    if (Memo1->toPlainText().isEmpty()) Memo1->setPlainText(number);
    else if (CheckBox1->isChecked()) Memo1->setPlainText(Memo1->toPlainText() + u',' + number);
    else Memo1->appendPlainText(number);
}

void TFduanxin_fasong::Button2Click()
{
    // Uses the grid's current index when there is one, else the record list's current row; a row
    // out of range, such as -1 on an empty list, adds nothing.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : ADOQuery1->currentRow();
    if (row < 0 || row >= ADOQuery1->rowCount()) return;
    addNumber(ADOQuery1->value(row, QStringLiteral("联系电话")).toString());
}

void TFduanxin_fasong::Button6Click()
{
    guarded([&] {
        // Every row of the loaded result is read after fetchAll, and Memo1 is replaced, not
        // appended to, by what addMobiles returns for those phones.
        ADOQuery1->fetchAll();
        QStringList phones;
        for (int r = 0; r < ADOQuery1->rowCount(); ++r)
            phones << ADOQuery1->value(r, QStringLiteral("联系电话")).toString();
        const QStringList mobiles = sms::addMobiles({}, phones);
        Memo1->setPlainText(mobiles.join(CheckBox1->isChecked() ? QStringLiteral(",") : QStringLiteral("\n")));
    });
}

QStringList TFduanxin_fasong::numbers() const
{
    // With CheckBox1 checked, commas split as well; otherwise only line breaks do, so a comma
    // stays inside a number. Pieces are trimmed and blanks dropped: "138 \n\n139" gives two
    // numbers.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n,]"));
    QStringList out;
    for (const QString &n : Memo1->toPlainText().split(CheckBox1->isChecked() ? separators : QRegularExpression(QStringLiteral("[\\r\\n]"))))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}

void TFduanxin_fasong::Button3Click()
{
    const QStringList list = numbers();
    std::optional<QDateTime> at;
    // The scheduled moment is checked before anything else; empty or unreadable text stops here
    // with the focus on the field.
    if (RadioButton2->isChecked()) {
        const QDateTime moment = sms::parseTypedMoment(Edit2->text());
        if (!moment.isValid()) {
            messages().error(QStringLiteral("定时发送的时间不正确，请按“2026-12-24 09:00:00”的格式填写日期和时间！"));
            Edit2->setFocus();
            return;
        }
        at = moment;
    }
    // An empty message is refused only when there are numbers. With no numbers, queueMessages
    // still runs, queues zero rows, and the completion message still appears.
    if (!list.isEmpty() && Memo2->toPlainText().trimmed().isEmpty()) {
        messages().error(QStringLiteral("短信内容不能为空！"));
        Memo2->setFocus();
        return;
    }
    // The untrimmed memo text is queued. If the call throws, for example InputError naming
    // characters GBK cannot hold, or DbError, guarded yields false and both memos are kept for
    // editing.
    if (!guarded([&] { sms::queueMessages(DM->ADOConnection1, list, Memo2->toPlainText(), at); })) return;
    // Queued only; the rows are sent later by the program's SmsSender.
    messages().information(QStringLiteral("录入完毕！！"));
    Memo1->clear();
    Memo2->clear();
}

void TFduanxin_fasong::Button4Click()
{
    Memo1->clear();
    Memo2->clear();
}

void TFduanxin_fasong::Button5Click() { close(); }

void TFduanxin_fasong::Button7Click()
{
    // Uses the same splitting and trimming as sending, so the exported numbers are exactly those
    // that would be queued.
    const QStringList list = numbers();
    if (list.isEmpty()) {
        messages().information(QStringLiteral("没有可导出的手机号！"));
        return;
    }
    const QString path = chooseFileToWrite(QStringLiteral("导出到EXCEL"), QStringLiteral("手机号.xlsx"),
                                           QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral(".xlsx"));
    // An empty path from the chooser ends the export without any message.
    if (path.isEmpty()) return;
    try {
        sms::exportNumbers(path, list);
    } catch (const SpreadsheetError &e) {
        messages().error(e.text());
        return;
    }
    // The count is the number of non-blank numbers exported, and only the file name, not the
    // folder, is shown.
    messages().information(QStringLiteral("导出完毕，共导出%1个手机号到“%2”").arg(list.size()).arg(QFileInfo(path).fileName()));
}
