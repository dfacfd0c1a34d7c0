/*
 * Drives the customer pole display through a single process-wide serial port owned by a
 * function-local static unique_ptr. Every open calls com_rest first, so at most one device is open
 * at a time. com_init turns a 1-based number into a device, and com_init_device configures and
 * opens it write-only. showCartTotal sends the two messages of cartTotalPayload in order.
 */
#include "app/PoleDisplay.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<QSerialPort> &port()
{
    static std::unique_ptr<QSerialPort> p;
    return p;
}

} // namespace

bool com_init(int portNumber, int baud)
{
    com_rest();
    if (portNumber < 1) return false;
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    // Sorting by system location keeps the numbering fixed whatever order availablePorts returns.
    // For example, with /dev/ttyS0 and /dev/ttyUSB0 present, port 2 is /dev/ttyUSB0.
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo &a, const QSerialPortInfo &b) {
        return a.systemLocation() < b.systemLocation();
    });
    if (portNumber > ports.size()) return false;
    return com_init_device(ports[portNumber - 1].systemLocation(), baud);
}

bool com_init_device(const QString &systemLocation, int baud)
{
    com_rest();
    auto p = std::make_unique<QSerialPort>(systemLocation);
    p->setBaudRate(baud);
    p->setDataBits(QSerialPort::Data8);
    p->setParity(QSerialPort::NoParity);
    p->setStopBits(QSerialPort::OneStop);
    p->setFlowControl(QSerialPort::NoFlowControl);
    // On failure the new port is destroyed with p, and the slot is still empty from com_rest, so
    // poleDisplayOpen reports false.
    if (!p->open(QIODevice::WriteOnly)) return false;
    port() = std::move(p);
    return true;
}

bool com_send(const QByteArray &bytes)
{
    QSerialPort *p = port().get();
    if (!p || !p->isOpen()) return false;
    // True only when the port accepted every byte into its buffer; a partial write gives false.
    return p->write(bytes) == bytes.size();
}

void com_rest()
{
    if (port()) {
        port()->close();
        port().reset();
    }
}

bool poleDisplayOpen() { return port() && port()->isOpen(); }

QList<QByteArray> cartTotalPayload(const QString &totalText)
{
    QByteArray first("\x1B\x51\x41", 3);
    // toLatin1 turns characters outside Latin-1 into '?', so the total should hold only digits and
    // plain signs.
    first += totalText.toLatin1();
    first += '\x0D';
    return {first, QByteArray("\x1B\x73\x32", 3)};
}

void showCartTotal(const QString &totalText)
{
    for (const QByteArray &b : cartTotalPayload(totalText)) com_send(b);
}

bool openPoleDisplay(const QString &displayPort)
{
    // Only the exact text "0" means no display; any other number goes to com_init, which rejects
    // numbers below 1.
    if (displayPort == QStringLiteral("0")) return true;
    bool isNumber = false;
    const int n = displayPort.trimmed().toInt(&isNumber);
    return isNumber && com_init(n, 2400);
}
