#include "app/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

// The read-only files are found beside the executable in a build tree and under
// share/quenvar when the package installed the program in <prefix>/bin.
TEST(ProgramFolder, BuildTreeBesideTheExecutableInstalledUnderShare)
{
    QTemporaryDir root;
    const QString build = root.filePath(QStringLiteral("build/bin"));
    touch(build + QStringLiteral("/buding.mdb"));
    EXPECT_EQ(programFilesFolder(build), build);

    const QString usrBin = root.filePath(QStringLiteral("usr/bin"));
    QDir().mkpath(usrBin);
    // Without the installed files the executable's folder is all there is.
    EXPECT_EQ(programFilesFolder(usrBin), usrBin);
    touch(root.filePath(QStringLiteral("usr/share/quenvar/buding.mdb")));
    EXPECT_EQ(programFilesFolder(usrBin), root.filePath(QStringLiteral("usr/share/quenvar")));
}
