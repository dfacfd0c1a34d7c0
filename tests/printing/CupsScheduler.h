#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own: cupsd in a throwaway ServerRoot, listening on a
// socket in that folder only, with file: devices allowed. Starting it points this
// process's CUPS client (and so Qt's printing) at it through CUPS_SERVER, so it must
// be started before anything in the process has asked CUPS.
class CupsScheduler {
public:
    CupsScheduler() = default;
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // Starts cupsd and waits until it answers; false with the reason (cupsd missing,
    // did not start, its log's last lines).
    bool start(QString *why);

    // Adds an enabled queue that writes what it is given, unchanged, to a file in the
    // scheduler's folder, and returns that file's path (empty on failure, with why).
    // A raw queue on a file: device runs no process at all and so writes nothing; the
    // queue's driver therefore names one pass-through filter (gziptoany), which
    // hands the job's bytes on as they came.
    QString addQueue(const QString &name, QString *why);

    // Runs one of CUPS's administration commands (cupsdisable, cupsreject, lpadmin,
    // ...) against this scheduler; false with its output.
    bool admin(const QString &command, const QStringList &args, QString *why);

    // Jobs of the queue not yet completed, and all its jobs ever.
    int activeJobs(const QString &queue) const;
    int allJobs(const QString &queue) const;
    // Waits until the queue has no job left to do (at most timeoutMs) and returns the
    // output file's bytes; empty when the jobs did not finish in time.
    QByteArray waitForOutput(const QString &queue, const QString &file, int timeoutMs = 30000) const;

    QString socketPath() const { return dir_.filePath(QStringLiteral("cups.sock")); }
    QString logTail() const;

private:
    QTemporaryDir dir_{QStringLiteral("/tmp/qv-cups.XXXXXX")};
    QProcess cupsd_;
};
