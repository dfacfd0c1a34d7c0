/*
 * Registers the factories of the two maintenance windows under the names used to look them up.
 */
#include "admin/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "admin/ui/Ushujv_chushihua.h"
#include "admin/ui/Ushujv_guanli.h"

void registerMaintenanceWindows()
{
    registerWindow(QStringLiteral("Tshujv_guanli"), [](QWidget *p) { return new Tshujv_guanli(p); });
    registerWindow(QStringLiteral("TFshujv_chushihua"), [](QWidget *p) { return new TFshujv_chushihua(p); });
}
