#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal standing in for a serial device (a receipt printer, a pole
// display): bytes written to its device (the slave) are read back from the master
// unchanged.
struct Pty {
    int master = -1, slave = -1;
    QString device;
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        device = QString::fromLocal8Bit(::ptsname(master));
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty()
    {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    QByteArray readAll()
    {
        QByteArray out;
        char buf[4096];
        for (int idle = 0; idle < 20;) {
            // Writers that hand their bytes to the event loop (a serial port) write
            // while we wait.
            QCoreApplication::processEvents();
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, n);
                idle = 0;
            } else {
                ++idle;
                ::usleep(10000);
            }
        }
        return out;
    }
};

