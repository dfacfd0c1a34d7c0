/*
 * Registers TFxiaopiao_tuihuo under its class name; the factory returns it as a QDialog pointer.
 */
#include "sales/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "sales/ui/Uxiaopiao_tuihuo.h"

void registerReturnsWindows()
{
    registerWindow(QStringLiteral("TFxiaopiao_tuihuo"), [](QWidget *p) -> QDialog * { return new TFxiaopiao_tuihuo(p); });
}
