/*
 * Fills the Session's sz.ini fields. Each setting is read from the section of its name under the
 * key 类型. A result equal to the fallback "default" selects the program's own default, while an
 * empty value in the file stays empty. The receipt printer device and the label printer are read
 * under other keys with an empty fallback, so there "default" is taken literally.
 */
#include "app/ShopSettings.h"

#include "app/IniFile.h"
#include "app/Session.h"

namespace shopsettings {

const char *const kDefaultQQ = "800000000";
const char *const kDefaultEmail = "support@quenvar.example.org";
const char *const kDefaultWebsite = "https://quenvar.example.org/";
const char *const kDefaultPhone = "400-000-0000";

// Overwrites every field listed here, whatever it held before the call.
void load(Session &s, const QString &szIniPath)
{
    const IniFile ini(szIniPath);
    const QString key = QStringLiteral("类型");
    const QString fallback = QStringLiteral("default");
    auto read = [&](const char *section, const QString &programDefault) {
        const QString v = ini.read(QString::fromUtf8(section), key, fallback);
        return v == fallback ? programDefault : v;
    };
    // In the order the settings are documented; the display port comes last since
    // opening the display follows it.
    s.ReceiptStyle = read("默认自定义打印报表样式", QStringLiteral("样式一"));
    s.ReceiptCopies = read("打印份数", QStringLiteral("1"));
    s.CompanyShortName = read("公司简称", QStringLiteral("Quenvar"));
    s.ContactQQ = read("QQ", QString::fromUtf8(kDefaultQQ));
    s.ContactEmail = read("EMAIL", QString::fromUtf8(kDefaultEmail));
    s.ContactWebsite = read("网站", QString::fromUtf8(kDefaultWebsite));
    s.ContactPhone = read("电话", QString::fromUtf8(kDefaultPhone));
    s.CompanyFullName = read("公司全称", QStringLiteral("Quenvar软件开发有限公司"));
    s.ProgramTitle = read("程序全称", QStringLiteral("Quenvar店铺收银管理系统"));
    s.ReceiptPrinterType = read("小票打印机", QStringLiteral("系统打印机"));
    // Same section as the printer type, but key 设备 and an empty fallback; the setting is empty
    // when not written.
    s.ReceiptPrinterDevice = ini.read(QStringLiteral("小票打印机"), QStringLiteral("设备"), QString());
    s.DrawerPort = read("钱箱接口", QString());
    // The label printer is read the same way: key 名称, and empty means the default printer.
    s.LabelPrinter = ini.read(QStringLiteral("条码打印机"), QStringLiteral("名称"), QString());
    s.DisplayPort = read("顾客显示屏", QStringLiteral("0"));
}

} // namespace shopsettings
