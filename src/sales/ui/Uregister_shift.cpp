/*
 * Registers the shift windows, TFjiaoban for the close and TFkaiban for the float, so the registry
 * can build either by name.
 */
#include "sales/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "sales/ui/Ujiaoban.h"
#include "sales/ui/Ukaiban.h"

void registerShiftWindows()
{
    registerWindow(QStringLiteral("TFjiaoban"), [](QWidget *p) { return new TFjiaoban(p); });
    registerWindow(QStringLiteral("TFkaiban"), [](QWidget *p) { return new TFkaiban(p); });
}
