// The settings the system settings window keeps in sz.ini, and the about window's link.
#include "admin/SystemSettings.h"
#include "app/IniFile.h"
#include "app/Session.h"
#include "app/ShopSettings.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace admin;

namespace {

// Encodes text as sz.ini is expected to store it, so the byte searches look for GBK rather than
// UTF-8.
QByteArray gbk(const QString &s) { return QStringEncoder("GBK").encode(s); }

// Returns an empty array when the file cannot be opened, so every contains check then fails.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// These values pass every check in storeSettings. The printer device carries surrounding spaces,
// which storing trims.
SystemSettings sample()
{
    SystemSettings v;
    v.receiptStyle = QStringLiteral("样式四");
    v.receiptCopies = QStringLiteral("3");
    v.displayPort = QStringLiteral("12");
    v.printerType = QStringLiteral("ESC/POS");
    v.printerDevice = QStringLiteral(" /dev/usb/lp0 ");
    v.drawerPort = QStringLiteral("192.168.1.20:9100");
    return v;
}

} // namespace

TEST(SystemSettingsFile, WrittenAsGbkAndReadBackByTheLogin)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sz.ini"));
    // Another value of the file stays as it was.
    ASSERT_TRUE(IniFile(path).write(QStringLiteral("公司全称"), QStringLiteral("类型"), QStringLiteral("东门服装店")));
    Session s;
    QString error;
    // storeSettings writes the file and updates the session. When it returns false, error holds
    // the refusal text.
    ASSERT_TRUE(storeSettings(path, sample(), s, &error)) << error.toStdString();
    EXPECT_EQ(s.ReceiptStyle, QStringLiteral("样式四"));
    EXPECT_EQ(s.ReceiptCopies, QStringLiteral("3"));
    EXPECT_EQ(s.ReceiptPrinterType, QStringLiteral("ESC/POS"));
    EXPECT_EQ(s.ReceiptPrinterDevice, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(s.DrawerPort, QStringLiteral("192.168.1.20:9100"));
    EXPECT_EQ(s.DisplayPort, QStringLiteral("0"));   // the display port waits for the next login

    const QByteArray bytes = bytesOf(path);
    // Each section header and key line must appear in the file as GBK bytes.
    for (const char *line : {"[默认自定义打印报表样式]", "类型=样式四", "[打印份数]", "类型=3", "[顾客显示屏]", "类型=12",
                             "[小票打印机]", "类型=ESC/POS", "设备=/dev/usb/lp0", "[钱箱接口]",
                             "类型=192.168.1.20:9100", "[公司全称]", "类型=东门服装店"})
        EXPECT_TRUE(bytes.contains(gbk(QString::fromUtf8(line)))) << line;
    // The UTF-8 bytes of a stored value must not appear anywhere in the file.
    EXPECT_FALSE(bytes.contains(QStringLiteral("样式四").toUtf8()));

    Session fresh;
    // A new Session loaded from the file gets every value back, including the display port the
    // first session held back and the company name written before.
    shopsettings::load(fresh, path);
    EXPECT_EQ(fresh.ReceiptStyle, QStringLiteral("样式四"));
    EXPECT_EQ(fresh.ReceiptCopies, QStringLiteral("3"));
    EXPECT_EQ(fresh.DisplayPort, QStringLiteral("12"));
    EXPECT_EQ(fresh.ReceiptPrinterType, QStringLiteral("ESC/POS"));
    EXPECT_EQ(fresh.ReceiptPrinterDevice, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(fresh.DrawerPort, QStringLiteral("192.168.1.20:9100"));
    EXPECT_EQ(fresh.CompanyFullName, QStringLiteral("东门服装店"));
    // The window shows the display port from the file, 12, while the session still holds 0.
    const SystemSettings shown = currentSettings(s, path);
    EXPECT_EQ(shown.displayPort, QStringLiteral("12"));
    EXPECT_EQ(shown.receiptStyle, QStringLiteral("样式四"));

    // No drawer and the system printer: empty values, read back as empty.
    SystemSettings plain = sample();
    // With the system printer an empty device is accepted, though an ESC/POS printer needs one.
    plain.printerType = QStringLiteral("系统打印机");
    plain.printerDevice.clear();
    plain.drawerPort.clear();
    ASSERT_TRUE(storeSettings(path, plain, s, &error));
    shopsettings::load(fresh, path);
    EXPECT_EQ(fresh.ReceiptPrinterType, QStringLiteral("系统打印机"));
    EXPECT_EQ(fresh.ReceiptPrinterDevice, QString());
    EXPECT_EQ(fresh.DrawerPort, QString());
}

TEST(SystemSettingsFile, BadValuesAreRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sz.ini"));
    // Each case spoils one field of the valid sample, so the message must name that field.
    struct Case { void (*spoil)(SystemSettings &); const char *message; };
    const Case cases[] = {
        {[](SystemSettings &v) { v.receiptStyle = QStringLiteral("样式七"); }, "请选择小票样式"},
        {[](SystemSettings &v) { v.receiptCopies = QStringLiteral("0"); }, "打印份数必须是1到100之间的整数"},
        {[](SystemSettings &v) { v.receiptCopies = QStringLiteral("101"); }, "打印份数必须是1到100之间的整数"},
        {[](SystemSettings &v) { v.receiptCopies = QStringLiteral("2份"); }, "打印份数必须是1到100之间的整数"},
        {[](SystemSettings &v) { v.displayPort = QStringLiteral("11"); }, "请选择顾客显示屏的串口号"},
        {[](SystemSettings &v) { v.printerType = QStringLiteral("针式"); }, "请选择小票打印机的类型"},
        {[](SystemSettings &v) { v.printerDevice = QStringLiteral("  "); },
         "请填写ESC/POS小票打印机的设备（如 /dev/usb/lp0 或 192.168.1.100:9100）"},
    };
    for (const Case &c : cases) {
        SystemSettings v = sample();
        c.spoil(v);
        Session s;
        QString error;
        EXPECT_FALSE(storeSettings(path, v, s, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.message));
        // A refusal writes nothing: the file is never created, and the session keeps its default
        // style 样式一.
        EXPECT_FALSE(QFile::exists(path)) << c.message;
        EXPECT_EQ(s.ReceiptStyle, QStringLiteral("样式一"));
    }
}

TEST(AboutLink, OnlyHttpAndHttpsAddressesOpen)
{
    // webAddress returns the address to open, or an empty string when the text must not open.
    struct Case { const char *text; bool opens; };
    const Case cases[] = {
        {"https://shop.example.net/about", true},
        {"HTTP://shop.example.net", true},
        {" http://127.0.0.1:8080/x?y=1 ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"www.example.net", false},
        {"/usr/bin/xterm", false},
        {"http://", false},
        {"ftp://example.net", false},
        {"", false},
    };
    // The scheme is matched without regard to case and surrounding spaces are allowed. A scheme
    // with no host, or a scheme other than http or https, gives empty.
    for (const Case &c : cases)
        EXPECT_EQ(!webAddress(QString::fromUtf8(c.text)).isEmpty(), c.opens) << c.text;
}
