#pragma once

#include "app/Money.h"

#include <QString>

// The operator session: process-wide values set by the login and read everywhere.
struct Session {
    QString CurrentUser;
    QString CurrentBranch;
    QString RightsGroup1, RightsGroup2, RightsGroup3, RightsGroup4, RightsGroup5;

    // sz.ini settings
    QString ProgramTitle = QStringLiteral("Quenvar店铺收银管理系统");
    QString ReceiptStyle = QStringLiteral("样式一");
    QString ReceiptCopies = QStringLiteral("1");
    QString CompanyShortName = QStringLiteral("Quenvar");
    QString CompanyFullName = QStringLiteral("Quenvar软件开发有限公司");
    QString ContactQQ, ContactEmail, ContactWebsite, ContactPhone;
    QString DisplayPort = QStringLiteral("0");
    // This workstation's receipt printer: "系统打印机" or "ESC/POS", and for ESC/POS
    // the device path or host:port (for the system printer a printer name, empty =
    // the default printer).
    QString ReceiptPrinterType = QStringLiteral("系统打印机");
    QString ReceiptPrinterDevice;
    // The cash drawer's device; empty: the shop has no drawer.
    QString DrawerPort;
    // This workstation's label printer: a system print queue the label print dialog
    // starts on (sz.ini, section 条码打印机, key 名称); empty: the default printer.
    QString LabelPrinter;

    Money PointsDivisor = Money::fromInt(1);

    QString SmsGateway;
    qint64 LastSmsId = 0;

    // Whether the right at 1-based position pos of a rights string is granted:
    // "0" denies, any other character grants; a position beyond the string denies.
    static bool granted(const QString &rights, int pos);
};

Session &session();

// Where things are: the shop folder (data, settings, templates of this shop) and
// the program folder (the program's read-only files: the patch database, default
// templates, the manual).
struct ShopPaths {
    QString shopDir;
    QString programDir;   // set from programFilesFolder() at start-up
    QString shopFile(const QString &name) const;      // shopDir + "/" + name
    QString programFile(const QString &name) const;   // programDir + "/" + name
};

ShopPaths &paths();

// The folder of the program's read-only files for an executable in executableDir:
// <prefix>/share/quenvar when the program is installed in <prefix>/bin (a package),
// otherwise the executable's own folder (a build tree, where they are put beside it).
QString programFilesFolder(const QString &executableDir);
