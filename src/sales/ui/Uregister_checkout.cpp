/*
 * Adds each checkout dialog to the window registry under its class name, with a factory that
 * builds it as a child of the given parent. The registry knows these names once
 * registerCheckoutWindows has run.
 */
#include "sales/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "sales/ui/Uchengpi_dazhe.h"
#include "sales/ui/Udanjia.h"
#include "sales/ui/Udazhe.h"
#include "sales/ui/Umane_cuxiao.h"
#include "sales/ui/Ushuliang.h"
#include "sales/ui/Uhuiyuan.h"
#include "sales/ui/Ushangpin_xuanze.h"
#include "sales/ui/Ushoukuan_tishi.h"
#include "sales/ui/Uxiaoshou_fukuan.h"

void registerCheckoutWindows()
{
    registerWindow(QStringLiteral("TFxiaoshou_fukuan"), [](QWidget *p) { return new TFxiaoshou_fukuan(p); });
    registerWindow(QStringLiteral("TFshoukuan_tishi"), [](QWidget *p) { return new TFshoukuan_tishi(p); });
    registerWindow(QStringLiteral("TFshangpin_xuanze"), [](QWidget *p) { return new TFshangpin_xuanze(p); });
    registerWindow(QStringLiteral("TFhuiyuan"), [](QWidget *p) { return new TFhuiyuan(p); });
    registerWindow(QStringLiteral("TFdazhe"), [](QWidget *p) { return new TFdazhe(p); });
    registerWindow(QStringLiteral("TFchengpi_dazhe"), [](QWidget *p) { return new TFchengpi_dazhe(p); });
    registerWindow(QStringLiteral("TFshuliang"), [](QWidget *p) { return new TFshuliang(p); });
    // Spelled as the class is, with a lower-case f; the name must match exactly.
    registerWindow(QStringLiteral("Tfdanjia"), [](QWidget *p) { return new Tfdanjia(p); });
    registerWindow(QStringLiteral("TFmane_cuxiao"), [](QWidget *p) { return new TFmane_cuxiao(p); });
}
