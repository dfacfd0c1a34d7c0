/*
 * Supplies what receipt printing reads: the values of a SaleReceipt's named variables, the shop
 * title, a member's current points, print options from the session, and the two checkout switches
 * in tsyq.ini. variable maps each name to one field or derived value. The payment page decides
 * which payment amounts appear and which read 0. The switch functions each open the ini file for
 * one read or one write, so no state is kept between calls.
 */
#include "sales/Receipt.h"

#include "app/Database.h"
#include "app/IniFile.h"
#include "app/Session.h"

Money SaleReceipt::totalQuantity() const
{
    Money sum;
    for (const CartLine &l : lines) sum += l.quantity;
    return sum;
}

QString SaleReceipt::receiptNumber() const
{
    // The auxiliary number wins. Without it, the sale number is used with a leading LS dropped, so
    // LS12345 gives 12345.
    if (!auxiliaryNumber.isEmpty()) return auxiliaryNumber;
    return saleNumber.startsWith(QStringLiteral("LS")) ? saleNumber.mid(2) : saleNumber;
}

std::optional<QString> SaleReceipt::variable(const QString &name, const QDateTime &now) const
{
    const bool cash = payment == ReceiptPayment::Cash;
    const bool joint = payment == ReceiptPayment::Joint;
    const QString zero = QStringLiteral("0");
    if (name == QStringLiteral("小票标题")) return title;
    if (name == QStringLiteral("操作员")) return operatorName;
    if (name == QStringLiteral("合计金额")) return totalText;
    // 付款 is the tendered cash on the cash page, the cash part on the joint page, and 0 on the
    // on-account page. 找零 and the three card and voucher amounts follow the same rule: shown on
    // their own page, 0 elsewhere.
    if (name == QStringLiteral("付款")) return cash ? tenderedText : joint ? cashText : zero;
    if (name == QStringLiteral("找零")) return cash ? changeText : zero;
    if (name == QStringLiteral("代金卷支付")) return joint ? voucherText : zero;
    if (name == QStringLiteral("储值卡支付")) return joint ? storedValueText : zero;
    if (name == QStringLiteral("信用卡支付")) return joint ? creditCardText : zero;
    if (name == QStringLiteral("时间")) return sqlvalue::momentText(now);
    if (name == QStringLiteral("小票编号")) return receiptNumber();
    if (name == QStringLiteral("合计数量")) return totalQuantity().toString();
    if (name == QStringLiteral("会员卡号")) return memberCard;
    // The brackets are always present; without a member they enclose nothing and print as [].
    if (name == QStringLiteral("会员姓名")) return QStringLiteral("[") + (hasMember() ? memberName : QString()) + QStringLiteral("]");
    if (name == QStringLiteral("本次积分")) {
        // Without a member this returns no value, while 累计积分 returns an empty string. The layout
        // builder prints both as nothing.
        if (!hasMember()) return std::nullopt;
        return pointsEarned.toString();
    }
    if (name == QStringLiteral("累计积分")) return hasMember() ? pointsAfter : QString();
    if (name == QStringLiteral("单据类型")) return isReturn ? QStringLiteral("退货单") : QStringLiteral("销售单");
    if (name == QStringLiteral("原销售单号")) return originalSale;
    return std::nullopt;
}

QString receiptTitle(const Session &s)
{
    return s.CompanyFullName.isEmpty() ? s.ProgramTitle : s.CompanyFullName;
}

QString memberPointsText(Database &db, const QString &card)
{
    if (card.isEmpty()) return QString();
    Query q(db);
    q.prepare(QStringLiteral("select 积分 from 零售会员 where 手工编码=:手工编码"));
    q.bind(QStringLiteral("手工编码"), card).exec();
    // A card that no member has gives an empty string, not 0.
    if (!q.next()) return QString();
    return q.money(QStringLiteral("积分")).toString();
}

ReceiptPrintOptions ReceiptPrintOptions::fromSession(const Session &s, bool preview, QWidget *parent)
{
    ReceiptPrintOptions o;
    o.style = s.ReceiptStyle;
    o.copies = s.ReceiptCopies;
    o.preview = preview;
    // Any printer type other than the exact text ESC/POS is treated as the system printer.
    o.kind = s.ReceiptPrinterType == QStringLiteral("ESC/POS") ? ReceiptPrinterKind::EscPos : ReceiptPrinterKind::System;
    o.device = s.ReceiptPrinterDevice;
    o.parent = parent;
    return o;
}

QString tsyqIniPath() { return paths().shopFile(QStringLiteral("tsyq.ini")); }

ReceiptSwitches readReceiptSwitches(const QString &tsyqPath)
{
    const IniFile ini(tsyqPath);
    const QString key = QStringLiteral("类型"), fallback = QStringLiteral("default");
    ReceiptSwitches s;
    // A missing file or key yields default, which equals neither 打印 nor 是, so both switches read
    // off.
    s.print = ini.read(QStringLiteral("销售打印"), key, fallback) == QStringLiteral("打印");
    s.preview = ini.read(QStringLiteral("打印预览"), key, fallback) == QStringLiteral("是");
    return s;
}

bool writePrintSwitch(const QString &tsyqPath, bool print)
{
    return IniFile(tsyqPath).write(QStringLiteral("销售打印"), QStringLiteral("类型"),
                                   print ? QStringLiteral("打印") : QStringLiteral("不打印"));
}

bool writePreviewSwitch(const QString &tsyqPath, bool preview)
{
    return IniFile(tsyqPath).write(QStringLiteral("打印预览"), QStringLiteral("类型"),
                                   preview ? QStringLiteral("是") : QStringLiteral("否"));
}
