#include "sales/Receipt.h"

#include "app/Database.h"
#include "app/Session.h"

Money SaleReceipt::totalQuantity() const
{
    Money sum;
    for (const CartLine &l : lines) sum += l.quantity;
    return sum;
}

std::optional<QString> SaleReceipt::variable(const QString &, const QDateTime &) const
{
    return std::nullopt;
}

QString receiptTitle(const Session &s)
{
    return s.CompanyFullName.isEmpty() ? s.ProgramTitle : s.CompanyFullName;
}

QString memberPointsText(Database &, const QString &)
{
    return QString();
}

ReceiptPrintOptions ReceiptPrintOptions::fromSession(const Session &s, bool preview, QWidget *parent)
{
    ReceiptPrintOptions o;
    o.style = s.ReceiptStyle;
    o.copies = s.ReceiptCopies;
    o.preview = preview;
    o.kind = s.ReceiptPrinterType == QStringLiteral("ESC/POS") ? ReceiptPrinterKind::EscPos : ReceiptPrinterKind::System;
    o.device = s.ReceiptPrinterDevice;
    o.parent = parent;
    return o;
}
