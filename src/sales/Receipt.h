#pragma once

#include "app/Money.h"
#include "sales/CashDrawer.h"
#include "stock/ScratchLines.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class Database;
struct ReceiptLayout;
struct Session;
class QWidget;

// Everything a receipt shows, taken by the checkout from the sale it has just
// posted, before the cart and the member fields are cleared. The receipt prints
// from this copy only, so printing can fail or be repeated without touching the
// sale.

// The page of the payment prompt the sale was confirmed on.
enum class ReceiptPayment { Cash, OnAccount, Joint };

struct SaleReceipt {
    // Header
    QString title;             // 小票标题: receiptTitle(session())
    QString operatorName;      // 操作员: CurrentUser
    QString saleNumber;        // 销售单号, "LS" + the auxiliary number
    QString auxiliaryNumber;   // 销售辅助单号 (yyyymmdd + four digits): 小票编号
    QDateTime postedAt;        // the moment the sale was posted
    QString guide;             // 导购员
    QString warehouse;         // 库房名称
    QString totalText;         // 合计金额: the checkout's total as it shows it

    // Payment, by the page the prompt was confirmed on
    ReceiptPayment payment = ReceiptPayment::Cash;
    QString tenderedText;      // cash page: "收取：" as confirmed
    QString changeText;        // cash page: "找零：" as confirmed
    QString cashText;          // joint page: "现    金"
    QString voucherText;       // joint page: "代 金 卷"
    QString storedValueText;   // joint page: "储值支付"
    QString creditCardText;    // joint page: "信 用 卡"
    QString signerName;        // on-account page: "签单人签字"

    // Member (all empty for a sale without member)
    QString memberCard;        // 会员卡号
    QString memberName;        // 姓名, without brackets
    Money pointsEarned;        // 本次积分: total / PointsDivisor, not rounded
    QString pointsAfter;       // 累计积分: the member's 积分 after the sale, as text

    // The cart's lines in their order, every column of 销售临时表.
    std::vector<CartLine> lines;

    // A return against a receipt: its lines are negative, and its receipt says
    // "退货单" (variable 单据类型, "销售单" otherwise) and names the sale it takes
    // back (variable 原销售单号).
    bool isReturn = false;
    QString originalSale;

    bool hasMember() const { return !memberCard.isEmpty(); }
    // 小票编号: the auxiliary number (the sale number without its "LS").
    QString receiptNumber() const;
    // 合计数量: the sum of the lines' 数量.
    Money totalQuantity() const;

    // The value of a receipt variable by its exact name; nothing for a name the
    // receipt does not know (and for 本次积分 without member). now is used for 时间.
    std::optional<QString> variable(const QString &name, const QDateTime &now = QDateTime::currentDateTime()) const;
};

// The shop title a receipt carries: CompanyFullName, or ProgramTitle when that is empty.
QString receiptTitle(const Session &s);

// The member's 积分 as stored now, as text ("" when no member has the card).
QString memberPointsText(Database &db, const QString &card);

// Where receipts go: the workstation's receipt printer of sz.ini, section 小票打印机
// (key 类型 "系统打印机" or "ESC/POS", key 设备 the device path or host:port).
enum class ReceiptPrinterKind { System, EscPos };

struct ReceiptPrintOptions {
    QString style;             // ReceiptStyle: "样式一" … "样式六"
    QString copies;            // ReceiptCopies, a whole number as text
    bool preview = false;      // "打印预览": show instead of print (system printer only)
    ReceiptPrinterKind kind = ReceiptPrinterKind::System;
    QString device;            // ESC/POS: device path or host:port; system: printer name ("" = default)
    QString pdfPath;           // when set, a system-printer receipt is written to this PDF instead
    QWidget *parent = nullptr; // owner of the preview window

    // From the session (style, copies, printer kind and device).
    static ReceiptPrintOptions fromSession(const Session &s, bool preview, QWidget *parent = nullptr);
};

// Prints every copy of a receipt. False with the reason in error (Chinese, ready
// to show) when the template cannot be read, the copies are not a whole number
// from 1 to 100, or the printer fails; nothing about the sale depends on it.
bool printReceipt(const SaleReceipt &receipt, const ReceiptPrintOptions &options, QString *error);
// Prints copies of a receipt already laid out (the sale's, or any other slip on the
// receipt paper) where the options say: ESC/POS device, PDF file, preview or
// printer. docName names the print job. False with the reason in error.
bool printReceiptLayout(const ReceiptLayout &layout, int copies, const QString &docName,
                        const ReceiptPrintOptions &options, QString *error);

// The checkout's two print switches, kept in tsyq.ini: section 销售打印 key 类型
// ("打印" checks "打印功能"), section 打印预览 key 类型 ("是" checks "打印预览").
// Any other value, or no file, leaves a switch off.
struct ReceiptSwitches {
    bool print = false;
    bool preview = false;
};
QString tsyqIniPath();   // tsyq.ini in the shop folder
ReceiptSwitches readReceiptSwitches(const QString &tsyqPath);
// Each writes its own value; false when the file cannot be written.
bool writePrintSwitch(const QString &tsyqPath, bool print);
bool writePreviewSwitch(const QString &tsyqPath, bool preview);
