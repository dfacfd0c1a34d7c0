#include "sales/Receipt.h"

bool printReceipt(const SaleReceipt &, const ReceiptPrintOptions &, QString *error)
{
    if (error) *error = QStringLiteral("小票打印尚未完成");
    return false;
}
