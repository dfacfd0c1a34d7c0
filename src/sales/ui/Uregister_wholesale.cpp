/*
 * Registers the three wholesale windows by class name. Each factory declares a QDialog pointer as
 * its return type, so every lambda returns the same type whichever class it builds.
 */
#include "sales/ui/Windows.h"
#include "sales/ui/Ushangpin_pifa.h"
#include "sales/ui/Ushangpin_xiaoshou_huizong.h"
#include "sales/ui/Uxiaoshou_chaxun.h"
#include "ui/WindowRegistry.h"

void registerWholesaleWindows()
{
    registerWindow(QStringLiteral("TFshangpin_pifa"), [](QWidget *parent) -> QDialog * { return new TFshangpin_pifa(parent); });
    registerWindow(QStringLiteral("TFxiaoshou_chaxun"), [](QWidget *parent) -> QDialog * { return new TFxiaoshou_chaxun(parent); });
    registerWindow(QStringLiteral("TFshangpin_xiaoshou_huizong"),
                   [](QWidget *parent) -> QDialog * { return new TFshangpin_xiaoshou_huizong(parent); });
}
