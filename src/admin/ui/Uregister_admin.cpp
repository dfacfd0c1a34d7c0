/*
 * Registers a factory for each admin window under its object name, so a lookup by name such as
 * windowAs<Tcaozuoyuan_add>("Tcaozuoyuan_add") in the operators list finds it; the two names must
 * match.
 */
#include "admin/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "admin/ui/Uabout.h"
#include "admin/ui/Ucaozuoyuan_add.h"
#include "admin/ui/Ucaozuoyuan_list.h"
#include "admin/ui/Uxiugai_mima.h"
#include "admin/ui/Uxitong_shezhi.h"

void registerAdminWindows()
{
    registerWindow(QStringLiteral("Tcaozuoyuan_list"), [](QWidget *p) { return new Tcaozuoyuan_list(p); });
    registerWindow(QStringLiteral("Tcaozuoyuan_add"), [](QWidget *p) { return new Tcaozuoyuan_add(p); });
    registerWindow(QStringLiteral("Txiugai_mima"), [](QWidget *p) { return new Txiugai_mima(p); });
    registerWindow(QStringLiteral("TFxitong_shezhi"), [](QWidget *p) { return new TFxitong_shezhi(p); });
    registerWindow(QStringLiteral("Tabout"), [](QWidget *p) { return new Tabout(p); });
}
