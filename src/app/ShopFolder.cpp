/*
 * Works out the shop folder from the --shop option, then $QUENVAR_SHOP, then the user's data
 * location. It creates the folder and the copy files with owner-only modes through POSIX calls, so
 * they are never open to others, even for a moment.
 */
#include "app/ShopFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString shopFolderFromCommandLine(const QCoreApplication &app, const QString &description)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    QCommandLineOption shop(QStringList{QStringLiteral("s"), QStringLiteral("shop")},
                            QStringLiteral("店铺文件夹（默认 $QUENVAR_SHOP，或 ~/.local/share/quenvar/shop）"),
                            QStringLiteral("folder"));
    parser.addOption(shop);
    // On --help or an unknown option, process prints and ends the program.
    parser.process(app);
    QString dir = parser.value(shop);
    if (dir.isEmpty()) dir = qEnvironmentVariable("QUENVAR_SHOP");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quenvar/shop");
    return QDir(dir).absolutePath();
}

bool makeShopFolder(const QString &dir)
{
    const QFileInfo fi(dir);
    if (fi.isDir()) return true;
    // Only the parent folders get the default mode through mkpath; the last one is made below with
    // 0700.
    if (!QDir().mkpath(fi.absolutePath())) return false;
    // mkdir with the mode at once: never a moment in which others may look inside.
    if (::mkdir(QFile::encodeName(fi.absoluteFilePath()).constData(), 0700) == 0) return true;
    // mkdir may fail because another process made the folder just now; the folder existing counts
    // as success.
    return QFileInfo(dir).isDir();
}

bool createOwnerOnlyFile(const QString &path)
{
    // O_EXCL makes an existing path fail, so an existing file is never opened or overwritten.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode asked for, whatever the process's umask let through.
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}
