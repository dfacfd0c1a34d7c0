#include "admin/ui/WorkProgress.h"
#include "shell/AllWindows.h"
#include "app/ShopFolder.h"
#include "app/Udm.h"
#include "app/Session.h"
#include "shell/Ulogin.h"
#include "shell/Umain.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/PostingWaitNotice.h"
#include "ui/WindowMemory.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the process started (the kernel's record of the start, so
// the loading of the libraries counts too).
qint64 msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    timespec now{};
    if (stat.open(QIODevice::ReadOnly) && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        const QByteArray line = stat.readAll();
        // Fields after the command name (which may hold blanks) start after ") ".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 19) {
            const double startSec = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
            const double nowSec = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
            return qint64((nowSec - startSec) * 1000.0);
        }
    }
    return -1;
}

// Asks for the database owner's login for one schema upgrade; nothing is stored.
std::optional<TDM::OwnerLogin> askOwnerLogin(const QString &why)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("数据库升级"));
    auto *form = new QFormLayout(&dialog);
    auto *text = new QLabel(why, &dialog);
    text->setWordWrap(true);
    form->addRow(text);
    auto *user = new QLineEdit(&dialog);
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("所有者用户名："), user);
    form->addRow(QStringLiteral("密码："), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || user->text().trimmed().isEmpty()) return std::nullopt;
    return TDM::OwnerLogin{user->text().trimmed(), password->text()};
}

} // namespace

int main(int argc, char *argv[])
{
    // With TZ unset, glibc reads /etc/localtime again at every local-time
    // conversion; naming the file has it read once for the whole run.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quenvar"));
    // The menu entry and the icon the package installs (quenvar.desktop, hicolor/quenvar).
    QGuiApplication::setDesktopFileName(QStringLiteral("quenvar"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quenvar")));
    // No display name: the platform would append it to every window's caption.
    installQtTranslations();   // Qt's own buttons and dialogs in Chinese
    rememberWindowSizes();

    paths().programDir = programFilesFolder(QCoreApplication::applicationDirPath());
    paths().shopDir = shopFolderFromCommandLine(app, QStringLiteral("Quenvar 服装店铺管理"));
    if (!makeShopFolder(paths().shopDir)) {
        QMessageBox::critical(nullptr, session().ProgramTitle,
                              QStringLiteral("无法创建店铺文件夹：%1").arg(paths().shopDir));
        return 1;
    }

    registerAllWindows();
    // A posting that waits for another workstation's says so on the screen.
    postingwait::installWindowNotice();

    // An upgrade of an older shop (its sales figures built from every line) shows
    // what it is doing instead of a start-up that seems to hang.
    showUpgradeProgress(nullptr);
    std::unique_ptr<TDM> dm;
    try {
        dm = TDM::open(askOwnerLogin);
    } catch (const StartupError &e) {
        messages().error(e.text());
        if (e.kind() == StartupError::Kind::ServerUnreachable)
            QProcess::startDetached(QCoreApplication::applicationDirPath() + QStringLiteral("/datashezhi"),
                                    {QStringLiteral("--shop"), paths().shopDir});
        return 1;
    }
    DM = dm.get();
    for (const QString &notice : dm->notices)
        messages().information(notice);

    // The login comes first; the main window (fonts, menus, grids) is built only
    // once it is accepted, so the login shows without waiting for it.
    TFlogin login(nullptr);
    if (qEnvironmentVariableIsSet("QUENVAR_BENCH_STARTUP")) {
        // Start-up benchmark: report when the login window is on screen, then end.
        QObject::connect(&login, &TFlogin::shown, &login, [&login] {
            QTimer::singleShot(0, &login, [&login] {
                std::printf("login-window-ms %lld\n", static_cast<long long>(msSinceProcessStart()));
                std::fflush(stdout);
                login.reject();
            });
        });
        showModal(login);
        resetWindows();
        return 0;
    }
    if (showModal(login) != QDialog::Accepted)
        return 0;
    TFmain mainWindow;
    setWindowParent(&mainWindow);
    TFlogin::applySession(mainWindow);
    // Within the screen it opens on, for when no window manager maximises it.
    if (QScreen *screen = mainWindow.screen()) mainWindow.fitTo(screen->availableGeometry());
    mainWindow.showMaximized();
    const int rc = app.exec();
    resetWindows();
    return rc;
}
