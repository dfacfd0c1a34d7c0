#include "sales/CashDrawer.h"

QByteArray cashDrawerCommand() { return QByteArray("\x1B\x70\x00\x3C\xFF", 5); }

QString cashDrawerErrorText()
{
    return QStringLiteral("开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。");
}

bool openCashDrawer(const QString &device, QString *error, int)
{
    if (device.isEmpty()) return true;
    if (error) *error = cashDrawerErrorText() + QStringLiteral("\r尚未完成");
    return false;
}
