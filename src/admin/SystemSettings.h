#pragma once

#include <QString>
#include <QUrl>
#include <QStringList>

struct Session;
struct SaleReceipt;
class QDateTime;

// The settings the system settings window edits, kept in sz.ini (each under key
// 类型 of its section; the receipt printer's device under key 设备 of 小票打印机).
namespace admin {

struct SystemSettings {
    QString receiptStyle;     // "样式一" .. "样式六"
    QString receiptCopies;    // 1 .. 100
    QString displayPort;      // "0" (none) .. "10", "12"
    QString printerType;      // "系统打印机" or "ESC/POS"
    QString printerDevice;    // ESC/POS: device path or host:port; system printer: its name ("" = default)
    QString drawerPort;       // the cash drawer's device; "" = no drawer
    QString labelPrinter;     // the system print queue for labels; "" = the default printer
    bool countFloat = false;  // 开班时清点备用金: the checkout asks for the float when a shift opens
};

QStringList receiptStyles();     // "样式一" .. "样式六"
QStringList displayPorts();      // "0" .. "10", "12"
QStringList printerTypes();      // "系统打印机", "ESC/POS"

// The values as the session holds them, the display port as sz.ini holds it (it
// takes effect at the next login, so the session keeps the port that is open).
SystemSettings currentSettings(const Session &s, const QString &szIniPath);

// What is wrong with the values, as the message to show; "" when they can be stored.
QString checkSettings(const SystemSettings &v);

// Writes the values to sz.ini (style, copies and display port first, in that order,
// then the receipt printer, the drawer, the label printer and the float setting) and puts the receipt and drawer values
// into the session. Checks first (nothing is written when checkSettings objects);
// false with the message in error when a check fails or the file cannot be written.
bool storeSettings(const QString &szIniPath, const SystemSettings &v, Session &s, QString *error);

// The short receipt "打印测试页" prints: the shop's title, the words 打印测试页, the
// moment and one line, laid out by the chosen receipt style like a sale's receipt.
SaleReceipt printerTestReceipt(const QString &title, const QDateTime &now);

// The address of the about window's web link, when it is one the browser may be
// given: an http or https address with a host. Anything else (a file, a program,
// a script address) gives an empty URL and is never opened.
QUrl webAddress(const QString &text);

} // namespace admin
