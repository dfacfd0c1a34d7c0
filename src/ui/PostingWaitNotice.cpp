/*
 * While a posting waits for another workstation, shows one borderless tooltip-style line and a
 * wait cursor, and removes both afterwards. installWindowNotice hands showWaiting to
 * app/PostingWait as its notice. The line is kept in a function-local QPointer, so repeated shows
 * keep a single line and a hide with nothing shown does nothing.
 */
#include "ui/PostingWaitNotice.h"

#include "app/PostingWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>

namespace postingwait {

namespace {

QPointer<QLabel> &line()
{
    static QPointer<QLabel> l;
    return l;
}

} // namespace

QString waitingText() { return QStringLiteral("正在等待另一台工作站保存单据……"); }

QWidget *waitingLine() { return line().data(); }

void showWaiting(bool waiting)
{
    // Calls from another thread, or before the application exists, are ignored.
    if (!qApp || QThread::currentThread() != qApp->thread()) return;
    if (!waiting) {
        if (line()) {
            line()->hide();
            line()->deleteLater();
            line() = nullptr;
            // The override cursor is set once per shown line, so restoring it only when a line
            // existed keeps every set paired with exactly one restore.
            QApplication::restoreOverrideCursor();
        }
        return;
    }
    if (line()) return;
    // The wait blocks the windows' thread: the line is painted at once, since no
    // event is handled until the wait ends.
    QWidget *over = QApplication::activeWindow();
    auto *l = new QLabel(waitingText(), nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    l->setObjectName(QStringLiteral("PostingWaitNotice"));
    l->setMargin(8);
    l->adjustSize();
    // Without an active window the line goes over the primary screen's available area, or over an
    // 800×600 area when there is no screen.
    const QRect area = over ? over->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 800, 600));
    // Centred horizontally, with its bottom edge 24 pixels above the bottom of that area.
    l->move(area.center().x() - l->width() / 2, area.bottom() - l->height() - 24);
    line() = l;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    l->show();
    l->repaint();
}

void installWindowNotice() { setNotice(&showWaiting); }

} // namespace postingwait
