/*
 * Sends raw bytes to a receipt printer or cash drawer: over a short TCP connection when the device
 * text is host:port, otherwise by writing straight into a device file. writeToPrinterDevice picks
 * the path by matching the text against a host:port pattern. writeToSocket and writeToFile each
 * run against one deadline built from timeoutMs, so connecting, writing and draining share one
 * budget. Failures come back as Chinese text from the helpers at the top, naming the device by the
 * role the caller passes. openCashDrawer is that path with the pulse command, and it treats an
 * empty device name as no drawer.
 */
#include "sales/CashDrawer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The system's reasons are in the system's language (English under LANG=C); the
// cashier is told in Chinese what is wrong with which device.
QString openError(const QString &role, const QString &path, int err)
{
    // Maps the errno of a failed open to a message. EACCES and EPERM both read as a permission
    // problem, and ENXIO and ENODEV as an unplugged device. Any other error falls to the default,
    // which shows the raw number.
    switch (err) {
    case ENOENT: return QStringLiteral("%1设备不存在：%2").arg(role, path);
    case EACCES:
    case EPERM: return QStringLiteral("没有使用%1设备的权限：%2").arg(role, path);
    case EBUSY: return QStringLiteral("%1设备正被其他程序占用：%2").arg(role, path);
    case ENXIO:
    case ENODEV: return QStringLiteral("%1设备没有连接：%2").arg(role, path);
    // %2 leads this sentence, but arg(role, path) still fills %1 with role and %2 with path.
    case EISDIR: return QStringLiteral("%2是文件夹，不是%1设备").arg(role, path);
    default: return QStringLiteral("%1设备无法打开：%2（系统错误号%3）").arg(role, path).arg(err);
    }
}

QString writeError(const QString &role, const QString &path, int err)
{
    return QStringLiteral("%1设备写入出错：%2（系统错误号%3）").arg(role, path).arg(err);
}

// Timeouts are not handled here: callers check SocketTimeoutError themselves and use timeoutText
// instead.
QString socketError(const QString &role, const QString &address, const QTcpSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("%1设备拒绝连接：%2").arg(role, address);
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("找不到%1设备所在的主机：%2").arg(role, address);
    case QAbstractSocket::RemoteHostClosedError: return QStringLiteral("%1设备断开了连接：%2").arg(role, address);
    default: return QStringLiteral("%1设备网络连接出错：%2（错误号%3）").arg(role, address).arg(int(socket.error()));
    }
}

QString timeoutText(int timeoutMs) { return QStringLiteral("设备%1毫秒内没有响应").arg(timeoutMs); }

bool writeToSocket(const QString &role, const QString &address, const QString &host, quint16 port,
                   const QByteArray &bytes, int timeoutMs, QString *reason)
{
    // One deadline covers connect, write and disconnect, and each wait gets only what is left.
    // With 2000 ms, a connect that takes 1500 ms leaves 500 ms for the bytes.
    QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(host, port, QIODevice::WriteOnly);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        *reason = socket.error() == QAbstractSocket::SocketTimeoutError ? timeoutText(timeoutMs) : socketError(role, address, socket);
        return false;
    }
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        // qMax keeps each wait at a positive number of milliseconds as the deadline runs down. An
        // expired deadline reports a timeout even when the socket error says something else.
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            *reason = socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired() ? timeoutText(timeoutMs) : socketError(role, address, socket);
            return false;
        }
    }
    // Once every byte is written the call counts as sent. The disconnect is waited for within what
    // remains, but its outcome is not checked.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
    return true;
}

bool writeToFile(const QString &role, const QString &path, const QByteArray &bytes, int timeoutMs, QString *reason)
{
    QDeadlineTimer deadline(timeoutMs);
    // No O_CREAT, no O_TRUNC: a device name that is not there is an error, not a new file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = openError(role, path, errno);
        return false;
    }
    // Only OPOST is cleared. Baud rate and the other line settings stay as the port already has
    // them, and a failing tcgetattr skips the change without failing the write.
    if (::isatty(fd)) {
        // Raw output: a serial line must not turn the commands' line feeds into CR LF.
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            t.c_oflag &= ~tcflag_t(OPOST);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    // A non-blocking descriptor may take only part of the buffer. done counts the bytes taken so
    // far, and each pass sends the rest from there.
    qsizetype done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // An interrupted write is retried at once. Any error other than would-block ends the write
        // with its errno.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            *reason = writeError(role, path, errno);
            ok = false;
            break;
        }
        // This point is reached when the device took nothing or would block. The code waits for
        // the device to become writable, but no longer than the deadline leaves.
        pollfd p{fd, POLLOUT, 0};
        const qint64 left = deadline.remainingTime();
        // The write ends on an expired deadline, a poll that times out or fails, or an error or
        // hang-up flag. p.revents starts at zero, so a deadline that ran out before polling
        // reports a timeout, not a disconnect.
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0 || (p.revents & (POLLERR | POLLHUP))) {
            *reason = (p.revents & (POLLERR | POLLHUP)) ? QStringLiteral("设备已断开") : timeoutText(timeoutMs);
            ok = false;
            break;
        }
    }
    if (::isatty(fd)) {
        // Closing a serial port waits until its output has gone out; a device that
        // does not take it would hold the checkout, so wait only as long as allowed.
        int pending = 0;
        // TIOCOUTQ reports the bytes still queued for output, checked every 5 ms until the queue
        // is empty or the deadline passes. The loop is skipped when the write already failed.
        while (ok && ::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0) {
            if (deadline.hasExpired()) {
                *reason = timeoutText(timeoutMs);
                ok = false;
                break;
            }
            ::usleep(5000);
        }
        // On failure the queued output is discarded, so the close below does not wait for it.
        if (!ok) ::tcflush(fd, TCOFLUSH);
    }
    ::close(fd);
    return ok;
}

} // namespace

QByteArray cashDrawerCommand() { return QByteArray("\x1B\x70\x00\x3C\xFF", 5); }

QString cashDrawerErrorText()
{
    return QStringLiteral("开钱箱出错！请检查连接，没有钱箱请将系统设置的“钱箱接口”选择成空的。");
}

bool writeToPrinterDevice(const QString &device, const QByteArray &bytes, int timeoutMs, QString *reason,
                          const QString &role)
{
    // The host is either a name with no slash, space, colon or bracket, or a bracketed IPv6
    // literal, and the port has one to five digits. /dev/ttyS0 has a slash and never matches, so
    // it goes to writeToFile; so does a name without a colon. [::1]:9100 matches with host [::1]
    // and port 9100.
    static const QRegularExpression hostPort(QStringLiteral("^([^/\\s:\\[\\]]+|\\[[0-9A-Fa-f:.]+\\]):(\\d{1,5})$"));
    const auto m = hostPort.match(device.trimmed());
    if (m.hasMatch()) {
        const uint port = m.captured(2).toUInt();
        // Five digits can still exceed 65535 (99999, for example), and port 0 is refused too.
        if (port == 0 || port > 65535) {
            *reason = QStringLiteral("端口号%1不对").arg(m.captured(2));
            return false;
        }
        QString host = m.captured(1);
        // connectToHost gets the address without brackets: [::1] becomes ::1.
        if (host.startsWith(QLatin1Char('['))) host = host.mid(1, host.size() - 2);
        return writeToSocket(role, device.trimmed(), host, quint16(port), bytes, timeoutMs, reason);
    }
    // The untrimmed name is passed on, so spaces around a path stay part of it.
    return writeToFile(role, device, bytes, timeoutMs, reason);
}

bool openCashDrawer(const QString &device, QString *error, int timeoutMs)
{
    // An empty name is the no-drawer setting and touches no device. A name of only spaces is not
    // empty, so it is tried as a file and fails as a missing device.
    if (device.isEmpty()) return true;
    QString reason;
    if (writeToPrinterDevice(device, cashDrawerCommand(), timeoutMs, &reason, QStringLiteral("钱箱接口"))) return true;
    // The general message comes first, then a carriage return, then the specific reason. error may
    // be null; then only the false result reports the failure.
    if (error) *error = cashDrawerErrorText() + QLatin1Char('\r') + reason;
    return false;
}
