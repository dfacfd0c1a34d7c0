// quenvar-snapshot: opens a shop as admin (every right), shows one window on top of
// the main window at a given screen size and saves a picture of the screen. For
// looking at windows under Xvfb without clicking through the program:
//   xvfb-run -a -s "-screen 0 1366x768x24" quenvar-snapshot --shop DIR --window TFcaigou_jinhuo --out x.png
#include "app/Session.h"
#include "app/ShopFolder.h"
#include "app/Udm.h"
#include "app/ui/AllWindows.h"
#include "app/ui/Umain.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {
// A window that speaks while it opens (a missing document, an empty list) would
// wait on a box nobody answers: what it says goes to the terminal instead.
class PrintedMessages : public MessageService {
public:
    void information(const QString &text) override { std::fprintf(stderr, "提示：%s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "错误：%s\n", qPrintable(text)); }
    bool question(const QString &text) override
    {
        std::fprintf(stderr, "询问（答取消）：%s\n", qPrintable(text));
        return false;
    }
};

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shop(QStringLiteral("shop"), QStringLiteral("shop folder"), QStringLiteral("dir"));
    const QCommandLineOption windowName(QStringLiteral("window"), QStringLiteral("window class (empty: the main window)"),
                                        QStringLiteral("class"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("picture to write"), QStringLiteral("png"));
    parser.addOptions({shop, windowName, out});
    parser.process(app);
    if (!parser.isSet(shop) || !parser.isSet(out)) parser.showHelp(2);

    installQtTranslations();
    PrintedMessages printed;
    setMessageService(&printed);
    paths().programDir = programFilesFolder(QCoreApplication::applicationDirPath());
    paths().shopDir = QDir(parser.value(shop)).absolutePath();
    makeShopFolder(paths().shopDir);   // an empty or new folder becomes a new shop, as in the program
    registerAllWindows();
    std::unique_ptr<TDM> dm = TDM::open();
    DM = dm.get();
    session().CurrentUser = QStringLiteral("admin");
    for (QString *g : {&session().RightsGroup1, &session().RightsGroup2, &session().RightsGroup3,
                       &session().RightsGroup4, &session().RightsGroup5})
        *g = QString(20, u'1');
    TFmain main;
    setWindowParent(&main);
    main.showOperator(QStringLiteral("admin"));
    main.applyRights();
    main.fitTo(main.screen()->availableGeometry());
    main.show();
    settle(500);
    if (parser.isSet(windowName)) {
        QDialog *w = window(parser.value(windowName));
        if (!w) {
            std::fprintf(stderr, "no such window: %s\n", qPrintable(parser.value(windowName)));
            return 1;
        }
        // Shown without a modal loop so the picture can be taken; the window's own
        // show handler runs as it does when the program opens it.
        w->show();
        w->raise();
        settle(700);
    }
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value(out));
    setWindowParent(nullptr);
    resetWindows();
    DM = nullptr;
    return ok ? 0 : 1;
}
