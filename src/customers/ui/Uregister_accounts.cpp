/*
 * Registers the three money-document windows under the names windowAs looks them up by. Each
 * factory builds a new window with the given parent.
 */
#include "customers/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "customers/ui/Ufukuan_dan.h"
#include "customers/ui/Ushoukuan_dan.h"
#include "customers/ui/Uwanglai_duizhang.h"

void registerAccountsWindows()
{
    registerWindow(QStringLiteral("TFfukuan_dan"), [](QWidget *p) { return new TFfukuan_dan(p); });
    registerWindow(QStringLiteral("TFshoukuan_dan"), [](QWidget *p) { return new TFshoukuan_dan(p); });
    registerWindow(QStringLiteral("TFwanglai_duizhang"), [](QWidget *p) { return new TFwanglai_duizhang(p); });
}
