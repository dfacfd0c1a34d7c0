/*
 * Registers the three SMS dialogs with the window registry under their class names. Each comes
 * with a factory that creates the dialog under the given parent.
 */
#include "sms/ui/Windows.h"
#include "ui/WindowRegistry.h"

#include "sms/ui/Uduanxin_fasong.h"
#include "sms/ui/Uduanxin_fasong_xiangxi.h"
#include "sms/ui/Uduanxin_zhanghu.h"

void registerSmsWindows()
{
    registerWindow(QStringLiteral("TFduanxin_zhanghu"), [](QWidget *p) { return new TFduanxin_zhanghu(p); });
    registerWindow(QStringLiteral("TFduanxin_fasong"), [](QWidget *p) { return new TFduanxin_fasong(p); });
    registerWindow(QStringLiteral("TFduanxin_fasong_xiangxi"), [](QWidget *p) { return new TFduanxin_fasong_xiangxi(p); });
}
