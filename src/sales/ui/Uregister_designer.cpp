/*
 * Registers TFxiaopiao_sheji under its class name, so the registry can build it by name.
 */
#include "sales/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "sales/ui/Uxiaopiao_sheji.h"

void registerDesignerWindows()
{
    registerWindow(QStringLiteral("TFxiaopiao_sheji"), [](QWidget *p) { return new TFxiaopiao_sheji(p); });
}
