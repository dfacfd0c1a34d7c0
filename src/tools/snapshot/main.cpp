// quenvar-snapshot: opens a shop as admin (every right), shows one window on top of
// the main window at a given screen size and saves a picture of the screen. For
// looking at windows under Xvfb without clicking through the program:
//   xvfb-run -a -s "-screen 0 1366x768x24" quenvar-snapshot --shop DIR --window TFcaigou_jinhuo --out x.png
// --popup NAME opens the calendar of the window's date field NAME; --file-dialog
// shows Qt's own file dialog on the shop folder instead of a window.
#include "app/Session.h"
#include "app/ShopFolder.h"
#include "app/Udm.h"
#include "shell/AllWindows.h"
#include "shell/Umain.h"
#include "ui/FileChooser.h"
#include "ui/Messages.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QMouseEvent>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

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
    const QCommandLineOption popup(QStringLiteral("popup"), QStringLiteral("date field whose calendar to open"),
                                   QStringLiteral("name"));
    const QCommandLineOption fileDialog(QStringLiteral("file-dialog"), QStringLiteral("show the file dialog"));
    parser.addOptions({shop, windowName, out, popup, fileDialog});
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
        if (parser.isSet(popup)) {
            auto *edit = w->findChild<QDateTimeEdit *>(parser.value(popup));
            if (!edit || !edit->calendarPopup()) {
                std::fprintf(stderr, "no date field with a calendar: %s\n", qPrintable(parser.value(popup)));
                return 1;
            }
            // A click on the field's arrow opens the calendar, as a user's does.
            const QPointF arrow(edit->width() - 8, edit->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, arrow, edit->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &press);
            settle(700);
        }
    }
    std::unique_ptr<QFileDialog> files;
    if (parser.isSet(fileDialog)) {
        files.reset(newFileDialog(&main, QStringLiteral("打开"), paths().shopDir, QString()));
        files->setViewMode(QFileDialog::Detail);
        files->resize(800, 480);
        files->show();
        settle(1000);
    }
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value(out));
    files.reset();
    setWindowParent(nullptr);
    resetWindows();
    DM = nullptr;
    return ok ? 0 : 1;
}
