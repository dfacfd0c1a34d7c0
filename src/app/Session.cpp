#include "app/Session.h"

#include <QDir>
#include <QFileInfo>

bool Session::granted(const QString &rights, int pos)
{
    if (pos < 1 || pos > rights.size()) return false;
    return rights[pos - 1] != u'0';
}

Session &session()
{
    static Session s;
    return s;
}

QString ShopPaths::shopFile(const QString &name) const { return shopDir + u'/' + name; }
QString ShopPaths::programFile(const QString &name) const { return programDir + u'/' + name; }

ShopPaths &paths()
{
    static ShopPaths p;
    return p;
}

QString programFilesFolder(const QString &executableDir)
{
    // The patch database is always shipped, so it tells an installed tree from a build tree.
    const QString installed = QDir::cleanPath(executableDir + QStringLiteral("/../share/quenvar"));
    if (QFileInfo::exists(installed + QStringLiteral("/buding.mdb"))) return installed;
    return executableDir;
}
