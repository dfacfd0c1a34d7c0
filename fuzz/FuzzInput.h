#pragma once

// What the fuzz targets share: the input as a file (the readers take paths), and a
// Qt application object for the readers that need one.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input written to a file of this process (overwritten each run).
inline QString asFile(const QByteArray &content, const char *suffix)
{
    const QString path = QStringLiteral("/tmp/qv-fuzz-%1%2").arg(::getpid()).arg(QLatin1String(suffix));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(content);
    f.close();
    return path;
}

// A property of the reader that does not hold: reported as a crash with the reason.
[[noreturn]] inline void fail(const char *why)
{
    std::fprintf(stderr, "property failed: %s\n", why);
    std::abort();
}

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

} // namespace fuzz
