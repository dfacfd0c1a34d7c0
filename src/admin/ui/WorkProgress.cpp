#include "admin/ui/WorkProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

void runWithProgress(QWidget *parent, const QString &label, const std::function<void()> &work,
                     const std::function<int()> &percent)
{
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QProgressDialog dialog(label, QString(), 0, percent ? 100 : 0, parent);
    dialog.setObjectName(QStringLiteral("WorkProgress"));
    dialog.setWindowTitle(QStringLiteral("请稍候"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(300);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load()) {
            loop.quit();
            return;
        }
        if (percent) {
            const int p = percent();
            if (p < 0) dialog.setMaximum(0);
            else {
                dialog.setMaximum(100);
                dialog.setValue(qBound(0, p, 99));
            }
        }
    });
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
    });
    poll.start();
    loop.exec();
    worker.join();
    dialog.setValue(dialog.maximum());
    dialog.close();
    if (failure) std::rethrow_exception(failure);
}
