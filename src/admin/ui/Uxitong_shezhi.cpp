/*
 * Edits this workstation's receipt style and copies, receipt and label printers, cash drawer
 * device, customer display port and the shift-opening float check. Each time the dialog is shown,
 * FormShow reads admin::currentSettings from the session and sz.ini into the controls and rebuilds
 * both print-queue lists. Button1Click gathers the controls back into a SystemSettings and closes
 * only when admin::storeSettings succeeds. Button3Click prints a test receipt from the window's
 * current values without storing them, and Button44Click opens the receipt designer when the
 * registry has it.
 */
#include "admin/ui/Uxitong_shezhi.h"

#include "admin/SystemSettings.h"
#include "app/PrintQueues.h"
#include "app/Session.h"
#include "app/Udm.h"
#include "sales/Receipt.h"
#include "sales/Shift.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The registry name checked by hasWindow and passed to window() when the designer is opened.
const QString kDesigner = QStringLiteral("TFxiaopiao_sheji");
// Read on every show, written on OK, and also handed to sales::Shift to decide the float check.
const QString kSzIni = QStringLiteral("sz.ini");

} // namespace

TFxitong_shezhi::TFxitong_shezhi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFxitong_shezhi"));
    setWindowTitle(QStringLiteral("系统设置"));
    auto *outer = new QVBoxLayout(this);

    auto *styleBox = new QGroupBox(QStringLiteral("多种自定义小票选择和欣赏"), this);
    auto *sg = new QGridLayout(styleBox);
    auto *group = new QButtonGroup(this);
    // The loop reads six entries, so receiptStyles() must return at least six names.
    const QStringList names = admin::receiptStyles();
    for (int i = 0; i < 6; ++i) {
        auto *rb = new QRadioButton(names[i], styleBox);
        rb->setObjectName(QStringLiteral("rbys%1").arg(i + 1));
        // Ids run from 1 to 6, and the grid has three columns: i = 4 goes to row 1, column 1.
        group->addButton(rb, i + 1);
        sg->addWidget(rb, i / 3, i % 3);
        styles_[i] = rb;
    }
    rbys1 = styles_[0]; rbys2 = styles_[1]; rbys3 = styles_[2];
    rbys4 = styles_[3]; rbys5 = styles_[4]; rbys6 = styles_[5];
    Button44 = controls::button(styleBox, QStringLiteral("Button44"), QStringLiteral("【预览和自定义默认小票】"));
    // The designer button takes row 2 and spans all three columns under the radio buttons.
    sg->addWidget(Button44, 2, 0, 1, 3);
    outer->addWidget(styleBox);

    auto *copiesBox = new QGroupBox(QStringLiteral("小票打印份数"), this);
    auto *cl = new QHBoxLayout(copiesBox);
    SpinEdit1 = controls::named<QSpinBox>(copiesBox, QStringLiteral("SpinEdit1"));
    // 1 to 100 copies; setValue in FormShow clamps a stored value outside this range.
    SpinEdit1->setRange(1, 100);
    SpinEdit1->setValue(1);
    cl->addWidget(SpinEdit1);
    cl->addWidget(new QLabel(QStringLiteral("份"), copiesBox));
    cl->addStretch(1);
    outer->addWidget(copiesBox);

    auto *printerBox = new QGroupBox(QStringLiteral("小票打印机"), this);
    auto *pf = new QFormLayout(printerBox);
    ComboBox2 = controls::named<QComboBox>(printerBox, QStringLiteral("ComboBox2"));
    // The order of printer types matters: index 0 enables the print-queue list and index 1 gets
    // the device placeholder in printerTypeChanged.
    ComboBox2->addItems(admin::printerTypes());
    Edit1 = controls::named<QLineEdit>(printerBox, QStringLiteral("Edit1"));
    ComboBox3 = controls::named<QComboBox>(printerBox, QStringLiteral("ComboBox3"));
    Button3 = controls::button(printerBox, QStringLiteral("Button3"), QStringLiteral("打印测试页"));
    pf->addRow(QStringLiteral("类型："), ComboBox2);
    pf->addRow(QStringLiteral("系统打印机："), ComboBox3);
    pf->addRow(QStringLiteral("设备："), Edit1);
    pf->addRow(QString(), Button3);
    outer->addWidget(printerBox);

    auto *labelBox = new QGroupBox(QStringLiteral("条码标签打印机"), this);
    auto *lf = new QFormLayout(labelBox);
    ComboBox4 = controls::named<QComboBox>(labelBox, QStringLiteral("ComboBox4"));
    lf->addRow(QStringLiteral("打印机："), ComboBox4);
    outer->addWidget(labelBox);

    auto *drawerBox = new QGroupBox(QStringLiteral("钱箱接口"), this);
    auto *df = new QFormLayout(drawerBox);
    Edit2 = controls::named<QLineEdit>(drawerBox, QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("如 /dev/usb/lp0、/dev/ttyS0 或 192.168.1.100:9100"));
    df->addRow(QStringLiteral("设备："), Edit2);
    df->addRow(new QLabel(QStringLiteral("留空表示没有钱箱"), drawerBox));
    outer->addWidget(drawerBox);

    auto *displayBox = new QGroupBox(QStringLiteral("顾客显示屏"), this);
    auto *dl = new QHBoxLayout(displayBox);
    ComboBox1 = controls::named<QComboBox>(displayBox, QStringLiteral("ComboBox1"));
    ComboBox1->addItems(admin::displayPorts());
    dl->addWidget(new QLabel(QStringLiteral("串口号："), displayBox));
    dl->addWidget(ComboBox1);
    dl->addWidget(new QLabel(QStringLiteral("如果设置为0，就是不连接"), displayBox));
    dl->addStretch(1);
    outer->addWidget(displayBox);

    auto *shiftBox = new QGroupBox(QStringLiteral("交班"), this);
    auto *shl = new QVBoxLayout(shiftBox);
    CheckBox1 = controls::named<QCheckBox>(shiftBox, QStringLiteral("CheckBox1"));
    CheckBox1->setText(QStringLiteral("开班时清点备用金"));
    shl->addWidget(CheckBox1);
    shl->addWidget(new QLabel(QStringLiteral("不清点时收银直接收款，交班从备用金0开始计算"), shiftBox));
    outer->addWidget(shiftBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    Button1->setDefault(true);   // Enter stores the settings
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);

    // Keeps the print-queue list's enabled state and the placeholder in step with the chosen type.
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TFxitong_shezhi::printerTypeChanged);
    connect(Button44, &QPushButton::clicked, this, &TFxitong_shezhi::Button44Click);
    connect(Button1, &QPushButton::clicked, this, &TFxitong_shezhi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFxitong_shezhi::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFxitong_shezhi::Button3Click);
    // A queue picked from the list becomes the receipt printer's name.
    connect(ComboBox3, &QComboBox::activated, this, [this](int i) { Edit1->setText(ComboBox3->itemData(i).toString()); });
    // Called once here so the controls already match the first type before any change signal
    // fires.
    printerTypeChanged();
    resize(480, 600);
}

void TFxitong_shezhi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFxitong_shezhi::printerTypeChanged()
{
    ComboBox3->setEnabled(ComboBox2->currentIndex() == 0);
    Edit1->setPlaceholderText(ComboBox2->currentIndex() == 1
                                  ? QStringLiteral("如 /dev/usb/lp0 或 192.168.1.100:9100")
                                  : QStringLiteral("打印机名称，留空为默认打印机"));
}

void TFxitong_shezhi::FormShow()
{
    const admin::SystemSettings v = admin::currentSettings(session(), paths().shopFile(kSzIni));
    // A style that is none of the six leaves the choice as it was.
    for (QRadioButton *rb : styles_)
        if (rb->text() == v.receiptStyle) rb->setChecked(true);
    bool whole = false;
    // Anything that is not a whole number falls back to 1: "3" gives 3, while "" or "abc" give 1.
    const int copies = v.receiptCopies.toInt(&whole);
    SpinEdit1->setValue(whole ? copies : 1);
    const int port = ComboBox1->findText(v.displayPort);
    // A port or printer type that is not in the list selects the first entry instead of leaving
    // none chosen.
    ComboBox1->setCurrentIndex(port < 0 ? 0 : port);
    const int type = ComboBox2->findText(v.printerType);
    ComboBox2->setCurrentIndex(type < 0 ? 0 : type);
    Edit1->setText(v.printerDevice);
    Edit2->setText(v.drawerPort);
    // Rebuilt before choose() so the selections are made against the queues the system has now.
    listPrintQueues();
    // Only the system-printer type names a queue in its device. Any other type passes "", which
    // matches the default entry's empty data at index 0.
    choose(ComboBox3, v.printerType == QStringLiteral("系统打印机") ? v.printerDevice : QString());
    choose(ComboBox4, v.labelPrinter);
    // Shown as the checkout would decide it; stored with the other settings.
    bool countFloat = v.countFloat;
    // With no data module, the stored v.countFloat is shown unchanged.
    if (DM) guarded([&] { countFloat = sales::Shift(DM->ADOConnection1).countsFloatAtOpen(paths().shopFile(kSzIni), false); });
    CheckBox1->setChecked(countFloat);
    Button1->setFocus();
}

void TFxitong_shezhi::listPrintQueues()
{
    const QStringList queues = systemPrintQueues();
    for (QComboBox *box : {ComboBox3, ComboBox4}) {
        box->clear();
        // The default entry carries empty data, so currentData() of "" means the default printer.
        box->addItem(QStringLiteral("（默认打印机）"), QString());
        for (const QString &q : queues) box->addItem(q, q);
    }
}

void TFxitong_shezhi::choose(QComboBox *box, const QString &queue)
{
    // Matches on the trimmed queue name. A name not in the list, say "X", becomes an extra item
    // "X（系统中没有）" whose data is "X", and that item is selected.
    int i = box->findData(queue.trimmed());
    // A queue that is gone from the system stays chosen, so storing does not drop it.
    if (i < 0) {
        box->addItem(QStringLiteral("%1（系统中没有）").arg(queue.trimmed()), queue.trimmed());
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void TFxitong_shezhi::Button3Click()
{
    // The printer as set in the window now, stored or not: the test is how one chooses.
    Session s = session();
    // s is a local copy, so these changes reach only the test print and never the session. Copies
    // are fixed at 1 for the test.
    s.ReceiptStyle = chosenStyle().isEmpty() ? session().ReceiptStyle : chosenStyle();
    s.ReceiptCopies = QStringLiteral("1");
    s.ReceiptPrinterType = ComboBox2->currentText();
    s.ReceiptPrinterDevice = Edit1->text().trimmed();
    const ReceiptPrintOptions options = ReceiptPrintOptions::fromSession(s, false, this);
    QString error;
    // On failure the printer's error text is appended to the message and the success message is
    // skipped.
    if (!printReceipt(admin::printerTestReceipt(receiptTitle(s), QDateTime::currentDateTime()), options, &error)) {
        messages().error(QStringLiteral("测试页没有打印：") + error);
        return;
    }
    messages().information(QStringLiteral("测试页已送往小票打印机"));
}

QString TFxitong_shezhi::chosenStyle() const
{
    // Returns the first checked button. The buttons share one QButtonGroup, so at most one is
    // checked.
    for (QRadioButton *rb : styles_)
        if (rb->isChecked()) return rb->text();
    return QString();
}

void TFxitong_shezhi::Button44Click()
{
    // An unregistered designer gets a notice and nothing opens.
    if (!hasWindow(kDesigner)) {
        messages().information(QStringLiteral("该功能尚未提供"));
        return;
    }
    const QString style = chosenStyle().isEmpty() ? session().ReceiptStyle : chosenStyle();
    guarded([&] {
        // The lookup can still give no window, in which case nothing is shown.
        QDialog *designer = ::window(kDesigner);
        if (!designer) return;
        // The designer opens on the style it is given.
        designer->setProperty("style", style);
        showModal(*designer);
    });
}

void TFxitong_shezhi::Button1Click()
{
    admin::SystemSettings v;
    // With no style checked, the session's current style is stored, so OK does not blank it.
    v.receiptStyle = chosenStyle().isEmpty() ? session().ReceiptStyle : chosenStyle();
    v.receiptCopies = QString::number(SpinEdit1->value());
    v.displayPort = ComboBox1->currentText();
    v.printerType = ComboBox2->currentText();
    v.printerDevice = Edit1->text();
    v.drawerPort = Edit2->text();
    // Item data is used, not the text, so a queue marked as missing is still stored under its
    // plain name.
    v.labelPrinter = ComboBox4->currentData().toString();
    v.countFloat = CheckBox1->isChecked();
    QString error;
    // On failure the dialog stays open with the error shown. An ESC/POS printer with a blank
    // device gets focus in Edit1.
    if (!admin::storeSettings(paths().shopFile(kSzIni), v, session(), &error)) {
        messages().error(error);
        if (v.printerType == QStringLiteral("ESC/POS") && v.printerDevice.trimmed().isEmpty()) Edit1->setFocus();
        return;
    }
    accept();
}

void TFxitong_shezhi::Button2Click() { reject(); }
