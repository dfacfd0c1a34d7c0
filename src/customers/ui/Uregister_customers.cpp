/*
 * Registers each customer-area window under its class name, so code can look it up by name through
 * windowAs. The names must match the lookups exactly: "Tkehu_add" is kEditor in the member list,
 * "TFzhanghu_chongzhi" is the window that list's recharge button opens, and "TFpifa_kehu_add" is
 * the editorClass that the wholesale list options name. Each factory builds a new window with the
 * parent it is given.
 */
#include "customers/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "customers/ui/Ugonghuoshang_add.h"
#include "customers/ui/Ugonghuoshang_list.h"
#include "customers/ui/Ukehu_leixing_add.h"
#include "customers/ui/Ukehu_leixing_list.h"
#include "customers/ui/Ukehu_qvyu_add.h"
#include "customers/ui/Ukehu_qvyu_list.h"
#include "customers/ui/Upifa_kehu_add.h"
#include "customers/ui/Upifa_kehu_list.h"
#include "customers/ui/Ukehu_add.h"
#include "customers/ui/Ukehu_list.h"
#include "customers/ui/Uzhanghu_chongzhi.h"

void registerCustomersWindows()
{
    registerWindow(QStringLiteral("TFkehu_leixing_list"), [](QWidget *p) { return new TFkehu_leixing_list(p); });
    registerWindow(QStringLiteral("TFkehu_leixing_add"), [](QWidget *p) { return new TFkehu_leixing_add(p); });
    registerWindow(QStringLiteral("TFkehu_qvyu_list"), [](QWidget *p) { return new TFkehu_qvyu_list(p); });
    registerWindow(QStringLiteral("TFkehu_qvyu_add"), [](QWidget *p) { return new TFkehu_qvyu_add(p); });
    registerWindow(QStringLiteral("TFpifa_kehu_list"), [](QWidget *p) { return new TFpifa_kehu_list(p); });
    registerWindow(QStringLiteral("TFpifa_kehu_add"), [](QWidget *p) { return new TFpifa_kehu_add(p); });
    registerWindow(QStringLiteral("TFgonghuoshang_list"), [](QWidget *p) { return new TFgonghuoshang_list(p); });
    registerWindow(QStringLiteral("TFgonghuoshang_add"), [](QWidget *p) { return new TFgonghuoshang_add(p); });
    // The member list finds its editor, recharge window and itself through the names registered
    // here.
    registerWindow(QStringLiteral("Tkehu_list"), [](QWidget *p) { return new Tkehu_list(p); });
    registerWindow(QStringLiteral("Tkehu_add"), [](QWidget *p) { return new Tkehu_add(p); });
    registerWindow(QStringLiteral("TFzhanghu_chongzhi"), [](QWidget *p) { return new TFzhanghu_chongzhi(p); });
}
