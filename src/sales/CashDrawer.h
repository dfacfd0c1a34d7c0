#pragma once

#include <QByteArray>
#include <QString>

// The cash drawer hangs off a receipt printer or a serial port: it opens when the
// device receives the ESC/POS pulse command ESC p 0 60 255.
QByteArray cashDrawerCommand();

// Sends the pulse command to the device (a device file such as /dev/usb/lp0 or
// /dev/ttyS0, or host:port for a printer on the network). An empty name means the
// shop has no drawer: nothing happens and the call succeeds. The device is never
// created or truncated, and the call never waits longer than timeoutMs for it.
// On failure returns false with the message to show in error.
bool openCashDrawer(const QString &device, QString *error, int timeoutMs = 2000);

// The message a failing drawer shows, before the reason.
QString cashDrawerErrorText();

// Writes bytes to a printer device: a device file (opened for writing without
// creating or truncating it, without waiting for it) or host:port (the printer's
// raw TCP port). Gives up after timeoutMs. On failure returns false with the
// reason in Chinese in reason, naming the device as role says ("钱箱接口设备不存在：/dev/ttyS0").
bool writeToPrinterDevice(const QString &device, const QByteArray &bytes, int timeoutMs, QString *reason,
                          const QString &role = QString());
