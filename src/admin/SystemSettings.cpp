/*
 * Supplies the option lists of the system settings window, reads the current values from the
 * session and sz.ini, checks edited values and writes them back. storeSettings runs checkSettings
 * before any write. It copies values into the session only after every ini write has succeeded, so
 * a refused or failed store leaves the session as it was. The display port and the float setting
 * live only in the file; the other stored values are also mirrored in the session.
 * printerTestReceipt builds a fixed sample receipt, and webAddress filters the about window's
 * link.
 */
#include "admin/SystemSettings.h"

#include "app/IniFile.h"
#include "app/Session.h"
#include "sales/Receipt.h"
#include "sales/Shift.h"

namespace admin {

namespace {

// The key used by most sections; the printer device and the label printer are stored under keys of
// their own.
const QString kKey = QStringLiteral("类型");

} // namespace

QStringList receiptStyles()
{
    // The style texts are both the choices offered and the only values checkSettings accepts.
    return {QStringLiteral("样式一"), QStringLiteral("样式二"), QStringLiteral("样式三"),
            QStringLiteral("样式四"), QStringLiteral("样式五"), QStringLiteral("样式六")};
}

QStringList displayPorts()
{
    QStringList out;
    // Yields "0" to "10", and then "12" is appended, so "11" is not among the choices.
    for (int i = 0; i <= 10; ++i) out << QString::number(i);
    out << QStringLiteral("12");
    return out;
}

QStringList printerTypes() { return {QStringLiteral("系统打印机"), QStringLiteral("ESC/POS")}; }

SystemSettings currentSettings(const Session &s, const QString &szIniPath)
{
    SystemSettings v;
    v.receiptStyle = s.ReceiptStyle;
    v.receiptCopies = s.ReceiptCopies;
    const QString port = IniFile(szIniPath).read(QStringLiteral("顾客显示屏"), kKey, QStringLiteral("default"));
    // When the read yields "default", the port becomes "0", which means no display; a stored "3"
    // stays "3".
    v.displayPort = port == QStringLiteral("default") ? QStringLiteral("0") : port;
    v.printerType = s.ReceiptPrinterType;
    v.printerDevice = s.ReceiptPrinterDevice;
    v.drawerPort = s.DrawerPort;
    v.labelPrinter = s.LabelPrinter;
    // As stored; a shop that has not stored it yet decides it by its shifts (sales::Shift).
    v.countFloat = IniFile(szIniPath).read(sales::Shift::floatSettingSection(), kKey, QString()) == QStringLiteral("是");
    return v;
}

QString checkSettings(const SystemSettings &v)
{
    // The checks run in this order, and only the first failure is reported.
    if (!receiptStyles().contains(v.receiptStyle)) return QStringLiteral("请选择小票样式");
    bool whole = false;
    // The text is trimmed before parsing, so " 5 " passes as 5, while "5.0", "0" or "101" fail the
    // next test.
    const int copies = v.receiptCopies.trimmed().toInt(&whole);
    if (!whole || copies < 1 || copies > 100) return QStringLiteral("打印份数必须是1到100之间的整数");
    if (!displayPorts().contains(v.displayPort)) return QStringLiteral("请选择顾客显示屏的串口号");
    if (!printerTypes().contains(v.printerType)) return QStringLiteral("请选择小票打印机的类型");
    // A device is required only for ESC/POS; a system printer may have an empty device.
    if (v.printerType == QStringLiteral("ESC/POS") && v.printerDevice.trimmed().isEmpty())
        return QStringLiteral("请填写ESC/POS小票打印机的设备（如 /dev/usb/lp0 或 192.168.1.100:9100）");
    return QString();
}

bool storeSettings(const QString &szIniPath, const SystemSettings &given, Session &s, QString *error)
{
    SystemSettings v = given;
    // Normalises the copies text, so " 007" is stored as "7"; text that fails the check also
    // becomes a number here, but the check below returns before it is used.
    v.receiptCopies = QString::number(v.receiptCopies.trimmed().toInt());
    v.printerDevice = v.printerDevice.trimmed();
    v.drawerPort = v.drawerPort.trimmed();
    v.labelPrinter = v.labelPrinter.trimmed();
    // The check takes the values as given; it trims the copies itself, so it judges them as the
    // normalised copy would be.
    if (const QString why = checkSettings(given); !why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    IniFile ini(szIniPath);
    // The writes are joined with &&, so the first failed write skips the rest, and the keys
    // written before it stay in the file.
    const bool written = ini.write(QStringLiteral("默认自定义打印报表样式"), kKey, v.receiptStyle)
        && ini.write(QStringLiteral("打印份数"), kKey, v.receiptCopies)
        && ini.write(QStringLiteral("顾客显示屏"), kKey, v.displayPort)
        && ini.write(QStringLiteral("小票打印机"), kKey, v.printerType)
        && ini.write(QStringLiteral("小票打印机"), QStringLiteral("设备"), v.printerDevice)
        && ini.write(QStringLiteral("钱箱接口"), kKey, v.drawerPort)
        && ini.write(QStringLiteral("条码打印机"), QStringLiteral("名称"), v.labelPrinter)
        && ini.write(sales::Shift::floatSettingSection(), kKey, v.countFloat ? QStringLiteral("是") : QStringLiteral("否"));
    if (!written) {
        if (error) *error = QStringLiteral("设置保存失败：无法写入文件 ") + szIniPath;
        return false;
    }
    // The display port and countFloat are not copied here; currentSettings reads both from the
    // file.
    s.ReceiptStyle = v.receiptStyle;
    s.ReceiptCopies = v.receiptCopies;
    s.ReceiptPrinterType = v.printerType;
    s.ReceiptPrinterDevice = v.printerDevice;
    s.DrawerPort = v.drawerPort;
    s.LabelPrinter = v.labelPrinter;
    return true;
}

SaleReceipt printerTestReceipt(const QString &title, const QDateTime &now)
{
    SaleReceipt r;
    r.title = title;
    r.operatorName = QStringLiteral("打印测试页");
    // The day as yyyyMMdd followed by 0000, and the sale number is LS before that text, so every
    // test receipt of one day carries the same numbers.
    r.auxiliaryNumber = now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0000");
    r.saleNumber = QStringLiteral("LS") + r.auxiliaryNumber;
    r.postedAt = now;
    r.totalText = QStringLiteral("0");
    r.tenderedText = QStringLiteral("0");
    r.changeText = QStringLiteral("0");
    CartLine line;
    line.name = QStringLiteral("打印测试页");
    line.articleNo = QStringLiteral("TEST");
    line.barcode = QStringLiteral("1234567890");
    line.discountRate = Money::fromInt(100);
    line.quantity = Money::fromInt(1);
    r.lines.push_back(line);
    return r;
}

QUrl webAddress(const QString &text)
{
    // StrictMode rejects text with characters a URL may not hold instead of repairing it; an
    // address with no host, such as a file path or a mailto address, gives an empty URL.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return QUrl();
    // The scheme is compared in lower case, so an address written as HTTPS is accepted too.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return QUrl();
    return url;
}

} // namespace admin
