/*
 * Runs a private cupsd for tests. start writes a ServerRoot and configuration into a temporary
 * folder, launches cupsd in the foreground on a socket in that folder, points this process's CUPS
 * client at it and polls until the socket accepts. addQueue and admin run the administration
 * commands against the same socket through -h. activeJobs, allJobs and waitForOutput ask through
 * the CUPS API, which follows CUPS_SERVER. The temporary folder and the cupsd process are the
 * shared state: start must succeed before the other calls mean anything, and the destructor stops
 * cupsd before the folder is removed.
 */
#include "CupsScheduler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

namespace {

// Started by absolute path; start checks that it is executable before writing anything.
const char *kCupsd = "/usr/sbin/cupsd";

// A driver with no processing of its own: the job's document is handed to the device
// unchanged (gziptoany passes anything that is not gzip through). Custom page sizes
// are allowed, as receipt and label printers allow them, so Qt keeps the receipt's
// and the label's own paper.
const char *kPassThroughPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QVPASS.PPD"
*Manufacturer: "Quenvar tests"
*Product: "(Pass-through)"
*ModelName: "Pass-through file printer"
*ShortNickName: "Pass-through file printer"
*NickName: "Pass-through file printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 gziptoany"
*cupsFilter2: "application/postscript application/postscript 0 gziptoany"
*cupsFilter2: "application/vnd.cups-raw application/octet-stream 0 gziptoany"
*VariablePaperSize: True
*MaxMediaWidth: "2000"
*MaxMediaHeight: "200000"
*HWMargins: 0 0 0 0
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 36 2000
*ParamCustomPageSize Height: 2 points 36 200000
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

// True only when the file opened, was truncated and took every byte; a short write counts as a
// failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Counts jobs over the default server connection, which is this scheduler once CUPS_SERVER is set.
// myjobs 0 asks for every user's jobs, and the list is freed at once because only its count is
// used.
int countJobs(const QString &queue, bool active)
{
    cups_job_t *jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, active ? CUPS_WHICHJOBS_ACTIVE : CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

} // namespace

// Runs before the members are destroyed, so a running cupsd is stopped before dir_ deletes its
// ServerRoot. It gets a terminate and up to 10 s, then a kill and up to 5 s more.
CupsScheduler::~CupsScheduler()
{
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
}

bool CupsScheduler::start(QString *why)
{
    // Stores the reason when the caller gave a place for it and always yields false, so each check
    // can end with return fail(...).
    auto fail = [&](const QString &text) {
        if (why) *why = text;
        return false;
    };
    if (!QFileInfo(QString::fromLatin1(kCupsd)).isExecutable())
        return fail(QStringLiteral("%1 is missing: install Debian's cups (scripts/setup-debian.sh does)").arg(kCupsd));
    if (!dir_.isValid()) return fail(QStringLiteral("no temporary folder"));
    const QString root = dir_.path();
    // The scheduler's filters run as its own user: they must reach the spool.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
    // The folders that the configuration paths below point into; out holds the queues' device
    // files.
    for (const char *sub : {"conf", "spool", "cache", "state", "log", "out"}) QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
    const QByteArray r = root.toUtf8();
    // cups-files.conf keeps every writable path under the temporary root and reads filters and
    // data from the system install. FileDevice Yes is what lets addQueue use file: devices.
    const QByteArray files = "ServerRoot " + r + "/conf\nRequestRoot " + r + "/spool\nCacheDir " + r + "/cache\n"
                             "StateDir " + r + "/state\nTempDir " + r + "/spool\nDataDir /usr/share/cups\n"
                             "ServerBin /usr/lib/cups\nAccessLog " + r + "/log/access_log\nErrorLog " + r + "/log/error_log\n"
                             "PageLog " + r + "/log/page_log\nPrintcap " + r + "/printcap\nFileDevice Yes\nSystemGroup root\n";
    // cupsd.conf listens only on the socket and turns off browsing and the web interface. It opens
    // / and /admin without authentication, so lpadmin and the other commands need no password.
    const QByteArray daemon = "Listen " + socketPath().toUtf8() + "\nLogLevel info\nBrowsing No\nWebInterface No\n"
                              "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    if (!writeFile(root + QStringLiteral("/conf/cups-files.conf"), files)
        || !writeFile(root + QStringLiteral("/conf/cupsd.conf"), daemon)
        || !writeFile(root + QStringLiteral("/pass-through.ppd"), kPassThroughPpd))
        return fail(QStringLiteral("cannot write the scheduler's configuration in %1").arg(root));

    // The same socket path goes to the CUPS API here and to the command-line tools through admin's
    // -h, so both reach this scheduler.
    qputenv("CUPS_SERVER", socketPath().toUtf8());
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground as this QProcess's child, so its state can be watched and
    // the destructor can stop it. -c and -s name the two files just written.
    cupsd_.start(QString::fromLatin1(kCupsd), {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/conf/cupsd.conf"),
                                               QStringLiteral("-s"), root + QStringLiteral("/conf/cups-files.conf")});
    if (!cupsd_.waitForStarted(10000)) return fail(QStringLiteral("cupsd did not start: ") + cupsd_.errorString());
    QElapsedTimer t;
    t.start();
    // Polls for up to 20 s. Each round costs up to 200 ms of connect wait plus 100 ms of sleep, so
    // a scheduler that never answers gets about 66 attempts. If cupsd exits meanwhile, its merged
    // output and the error log's tail are returned at once.
    while (t.elapsed() < 20000) {
        if (cupsd_.state() == QProcess::NotRunning)
            return fail(QStringLiteral("cupsd ended: ") + QString::fromUtf8(cupsd_.readAll()) + logTail());
        // A fresh socket each round; a successful connect only proves that the scheduler listens,
        // and the socket closes when it goes out of scope.
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(200)) return true;
        QThread::msleep(100);
    }
    return fail(QStringLiteral("cupsd does not answer on %1: %2").arg(socketPath(), logTail()));
}

QString CupsScheduler::addQueue(const QString &name, QString *why)
{
    // The returned path names the file the queue's device writes to; nothing here creates it.
    const QString file = dir_.filePath(QStringLiteral("out/%1.prn").arg(name));
    // -E enables the queue and makes it accept jobs; -P gives it the pass-through driver written
    // by start.
    if (!admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file://") + file,
                                           QStringLiteral("-P"), dir_.filePath(QStringLiteral("pass-through.ppd")),
                                           QStringLiteral("-E")},
               why))
        return QString();
    return file;
}

bool CupsScheduler::admin(const QString &command, const QStringList &args, QString *why)
{
    // Looked up only in /usr/sbin and /usr/bin, not in PATH.
    QString program = QStandardPaths::findExecutable(command, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty()) {
        if (why) *why = command + QStringLiteral(" is missing (Debian's cups-client)");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -h with the socket path goes before the caller's arguments, so each command talks to this
    // scheduler.
    p.start(program, QStringList{QStringLiteral("-h"), socketPath()} + args);
    // Success needs the command to finish within 30 s, exit normally and return 0; a crash or a
    // timeout counts as failure.
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // The reason gives the command line followed by its merged output.
    if (!ok && why) *why = command + u' ' + args.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(p.readAll());
    return ok;
}

int CupsScheduler::activeJobs(const QString &queue) const { return countJobs(queue, true); }
int CupsScheduler::allJobs(const QString &queue) const { return countJobs(queue, false); }

QByteArray CupsScheduler::waitForOutput(const QString &queue, const QString &file, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    // Active means not yet completed, polled every 100 ms. If the queue never got a job, the loop
    // ends at once and whatever the file holds is returned.
    while (activeJobs(queue) > 0) {
        if (t.elapsed() > timeoutMs) return QByteArray();
        QThread::msleep(100);
    }
    QFile f(file);
    // A missing or unreadable file also gives empty bytes, the same result as a timeout.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString CupsScheduler::logTail() const
{
    QFile f(dir_.filePath(QStringLiteral("log/error_log")));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(qMax<qsizetype>(0, lines.size() - 15)).join(u'\n');
}
