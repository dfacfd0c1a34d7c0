/*
 * Registers the stock transfer window by name, built as a child of the given parent.
 */
#include "stock/ui/Windows.h"
#include "stock/ui/Ukucun_diaobo.h"
#include "ui/WindowRegistry.h"

void registerTransferWindows()
{
    registerWindow(QStringLiteral("TFkucun_diaobo"), [](QWidget *parent) -> QDialog * { return new TFkucun_diaobo(parent); });
}
