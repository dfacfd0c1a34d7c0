/*
 * Registers the four goods-in windows by class name. Each factory builds a new window as a child
 * of the given parent, so other code can open the window by name.
 */
#include "stock/ui/Ucaigou_jinhuo.h"
#include "stock/ui/Uruku.h"
#include "stock/ui/Uruku_add.h"
#include "stock/ui/Uxiugai_rukudan.h"
#include "ui/WindowRegistry.h"

void registerStockInWindows()
{
    registerWindow(QStringLiteral("TFcaigou_jinhuo"), [](QWidget *p) { return new TFcaigou_jinhuo(p); });
    registerWindow(QStringLiteral("TFruku"), [](QWidget *p) { return new TFruku(p); });
    registerWindow(QStringLiteral("TFruku_add"), [](QWidget *p) { return new TFruku_add(p); });
    registerWindow(QStringLiteral("TFxiugai_rukudan"), [](QWidget *p) { return new TFxiugai_rukudan(p); });
}
