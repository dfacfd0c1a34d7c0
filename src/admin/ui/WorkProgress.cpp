/*
 * Runs long work away from the UI thread while a modal progress dialog stays responsive, and shows
 * progress for schema upgrades. runWithProgress starts a std::thread for the work and spins a
 * local event loop. A 100 ms timer updates the percentage there and quits once the worker sets an
 * atomic flag; the worker is then joined and any exception is rethrown to the caller.
 * showUpgradeProgress installs a SchemaUpgrade callback that creates its dialog lazily, updates it
 * on each step and deletes it when done reaches total.
 */
#include "admin/ui/WorkProgress.h"

#include "app/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <limits>
#include <memory>
#include <exception>
#include <thread>

void runWithProgress(QWidget *parent, const QString &label, const std::function<void()> &work,
                     const std::function<int()> &percent)
{
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    // A maximum of 0 makes a busy indicator when no percent function is given.
    QProgressDialog dialog(label, QString(), 0, percent ? 100 : 0, parent);
    dialog.setObjectName(QStringLiteral("WorkProgress"));
    dialog.setWindowTitle(QStringLiteral("请稍候"));
    dialog.setWindowModality(Qt::WindowModal);
    // Work finishing within 300 ms puts no dialog on screen.
    dialog.setMinimumDuration(300);
    // Auto close and auto reset are off, so reaching the maximum does not close the dialog; it is
    // closed explicitly after the join.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    // Runs on the UI thread while work() runs on the worker, so percent() is called at the same
    // time as the work and must tolerate that.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load()) {
            loop.quit();
            return;
        }
        if (percent) {
            const int p = percent();
            // A negative value switches to the busy indicator. Otherwise the value is held between
            // 0 and 99, so 120 shows 99, and 100 appears only after the join.
            if (p < 0) dialog.setMaximum(0);
            else {
                dialog.setMaximum(100);
                dialog.setValue(qBound(0, p, 99));
            }
        }
    });
    // Captures locals by reference. That is sound only because join() happens before any of them
    // goes out of scope.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // The exception is kept and rethrown on the calling thread after the join, never on
            // the worker.
            failure = std::current_exception();
        }
        finished.store(true);
    });
    poll.start();
    // The loop processes events so the dialog repaints. It can outlive the work by up to one 100
    // ms poll interval.
    loop.exec();
    worker.join();
    dialog.setValue(dialog.maximum());
    dialog.close();
    // The dialog is closed before the rethrow, so the caller's error message is not hidden behind
    // it.
    if (failure) std::rethrow_exception(failure);
}

void showUpgradeProgress(QWidget *parent)
{
    // One dialog for a run of steps, made at its first step and gone after its last.
    struct Run {
        QPointer<QWidget> owner;
        QPointer<QProgressDialog> dialog;
        QElapsedTimer since;
    };
    // The callback holds the shared Run across calls. QPointer turns null if the owner or the
    // dialog is deleted elsewhere.
    auto run = std::make_shared<Run>();
    run->owner = parent;
    SchemaUpgrade::setProgress([run](const QString &step, int done, int total) {
        // Deleting a null pointer does nothing, and the QPointer then reads null, so the next run
        // of steps builds a new dialog.
        if (done >= total) {
            delete run->dialog.data();
            return;
        }
        if (!run->dialog) {
            auto *d = new QProgressDialog(step, QString(), 0, total, run->owner.data());
            d->setObjectName(QStringLiteral("UpgradeProgress"));
            d->setWindowTitle(QStringLiteral("数据库升级"));
            // With no owner widget, the dialog blocks the whole application instead of one window.
            d->setWindowModality(run->owner ? Qt::WindowModal : Qt::ApplicationModal);
            d->setAutoClose(false);
            d->setAutoReset(false);
            d->setMinimumDuration(std::numeric_limits<int>::max());   // shown here, not by its own guess
            run->dialog = d;
            run->since.start();
        }
        QProgressDialog *d = run->dialog.data();
        d->setMaximum(total);
        // Steps are numbered from 1: done = 2 with total = 5 shows "第3步，共5步".
        d->setLabelText(QStringLiteral("%1（第%2步，共%3步）").arg(step).arg(done + 1).arg(total));
        d->setValue(done);
        // A step through every sale may take a while: it is on screen before it
        // starts. Short upgrades (a column or two) flash nothing.
        const bool longStep = step == SchemaUpgrade::salesStepText();
        // Shown for the sales step, or once more than 400 ms have passed since the first step.
        if (!d->isVisible() && (longStep || run->since.elapsed() > 400)) d->show();
        // Pending events are processed so the dialog paints between steps.
        if (d->isVisible()) QCoreApplication::processEvents();
    });
}
