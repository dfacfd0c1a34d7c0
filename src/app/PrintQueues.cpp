#include "app/PrintQueues.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace {

struct DestsFree {
    int count;
    void operator()(cups_dest_t *d) const { cupsFreeDests(count, d); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestsFree>;

QString option(const cups_dest_t *d, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, d->num_options, d->options));
}

// The print service itself is missing (not a queue of it).
bool serviceUnavailable()
{
    const ipp_status_t status = cupsLastError();
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

} // namespace

QStringList systemPrintQueues()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    DestPtr owner(dests, DestsFree{n});
    QStringList names;
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) names << QString::fromUtf8(dests[i].name);
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

QString defaultPrintQueue()
{
    DestPtr d(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr), DestsFree{1});
    return d ? QString::fromUtf8(d->name) : QString();
}

std::optional<QString> printQueueProblem(const QString &name)
{
    const QByteArray utf8 = name.trimmed().toUtf8();
    DestPtr d(cupsGetNamedDest(CUPS_HTTP_DEFAULT, utf8.isEmpty() ? nullptr : utf8.constData(), nullptr), DestsFree{1});
    if (!d) {
        if (serviceUnavailable())
            return QStringLiteral("系统的打印服务（CUPS）没有响应：%1").arg(QString::fromUtf8(cupsLastErrorString()));
        if (utf8.isEmpty()) return QStringLiteral("系统没有默认打印机，请安装打印机或在系统设置中选择打印机");
        return QStringLiteral("找不到打印机“%1”，请检查系统设置中选择的打印机").arg(name.trimmed());
    }
    const QString queue = QString::fromUtf8(d->name);
    const QString message = option(d.get(), "printer-state-message").trimmed();
    const QString why = message.isEmpty() ? QString() : QStringLiteral("（%1）").arg(message);
    // printer-state 5: stopped. A stopped queue keeps the jobs it is given and prints none.
    if (option(d.get(), "printer-state") == QLatin1String("5"))
        return QStringLiteral("打印机“%1”已暂停%2，请在系统的打印机设置中恢复它后再打印").arg(queue, why);
    if (option(d.get(), "printer-is-accepting-jobs").compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("打印机“%1”拒绝接收打印任务%2，请在系统的打印机设置中让它接收任务后再打印").arg(queue, why);
    return std::nullopt;
}
