// The ini reader (GBK or UTF-8, with or without a byte-order mark): any file reads
// without a fault, and a value written is read back as written.
#include "FuzzInput.h"

#include "app/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    const QString path = fuzz::asFile(in, ".ini");
    IniFile ini(path);
    for (const char *section : {"运行模式", "服务器", "密码", "最后备份时间"}) ini.read(QString::fromUtf8(section), QStringLiteral("值"), QString());
    // The first line's words as a section and key, if the input has such a line.
    const QString first = QString::fromUtf8(in.left(200)).section(u'\n', 0, 0);
    ini.read(first, first, QString());
    const QString value = QStringLiteral("网络版 v=1");
    if (ini.write(QStringLiteral("运行模式"), QStringLiteral("值"), value)
        && ini.read(QStringLiteral("运行模式"), QStringLiteral("值"), QString()) != value)
        fuzz::fail("a value written is not read back");
    return 0;
}
