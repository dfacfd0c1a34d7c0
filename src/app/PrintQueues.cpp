/*
 * Asks CUPS about print destinations: lists the queue names, names the default queue, and explains
 * why a queue cannot print. Destination arrays are freed by DestPtr, whose deleter carries the
 * count that cupsFreeDests needs. printQueueProblem reads printer-state and
 * printer-is-accepting-jobs from the destination's options. Only for a stopped or refusing queue
 * does it make an extra IPP request for the state message. A failed lookup is sorted by
 * cupsLastError into a missing print service, no default queue, or an unknown name.
 */
#include "app/PrintQueues.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace {

// Keeping the count in the deleter lets one pointer type own either a whole list (n entries) or a
// single named destination (1).
struct DestsFree {
    int count;
    void operator()(cups_dest_t *d) const { cupsFreeDests(count, d); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestsFree>;

QString option(const cups_dest_t *d, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, d->num_options, d->options));
}

// The text the queue's state carries (cupsdisable -r, or what a backend said, such
// as an empty paper tray); the destination's options leave it out, so it is asked for.
QString stateMessage(const cups_dest_t *d)
{
    QByteArray uri = cupsGetOption("printer-uri-supported", d->num_options, d->options);
    if (uri.isEmpty()) {
        char assembled[1024];
        httpAssembleURIf(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr, "localhost", ippPort(),
                         "/printers/%s", d->name);
        uri = assembled;
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");   // takes the request
    ipp_attribute_t *a = response ? ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT) : nullptr;
    // Takes the attribute's first value, trimmed; the result is empty when the response or the
    // attribute is missing.
    const QString text = a ? QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed() : QString();
    ippDelete(response);
    return text;
}

// The print service itself is missing (not a queue of it).
bool serviceUnavailable()
{
    const ipp_status_t status = cupsLastError();
    // Both statuses count as the service being absent, not as a problem with one queue.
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
    // A null name asks CUPS for the default destination; when there is none, the result is an
    // empty string.
    DestPtr d(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr), DestsFree{1});
    return d ? QString::fromUtf8(d->name) : QString();
}

std::optional<QString> printQueueProblem(const QString &name)
{
    const QByteArray utf8 = name.trimmed().toUtf8();
    // A name that is empty after trimming becomes nullptr and so asks for the default queue.
    DestPtr d(cupsGetNamedDest(CUPS_HTTP_DEFAULT, utf8.isEmpty() ? nullptr : utf8.constData(), nullptr), DestsFree{1});
    if (!d) {
        // cupsLastError is read straight after the failed lookup, before any other CUPS call can
        // replace it.
        if (serviceUnavailable())
            return QStringLiteral("系统的打印服务（CUPS）没有响应：%1").arg(QString::fromUtf8(cupsLastErrorString()));
        if (utf8.isEmpty()) return QStringLiteral("系统没有默认打印机，请安装打印机或在系统设置中选择打印机");
        return QStringLiteral("找不到打印机“%1”，请检查系统设置中选择的打印机").arg(name.trimmed());
    }
    const QString queue = QString::fromUtf8(d->name);
    // printer-state 5: stopped. A stopped queue keeps the jobs it is given and prints none.
    const bool stopped = option(d.get(), "printer-state") == QLatin1String("5");
    // A missing option reads as empty, so a queue without printer-state or
    // printer-is-accepting-jobs counts as printing.
    const bool refusing = option(d.get(), "printer-is-accepting-jobs").compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    if (!stopped && !refusing) return std::nullopt;
    const QString message = stateMessage(d.get());
    const QString why = message.isEmpty() ? QString() : QStringLiteral("（%1）").arg(message);
    // When a queue is both stopped and refusing jobs, the stopped message is the one returned; the
    // state message is added in brackets only when there is one.
    if (stopped) return QStringLiteral("打印机“%1”已暂停%2，请在系统的打印机设置中恢复它后再打印").arg(queue, why);
    return QStringLiteral("打印机“%1”拒绝接收打印任务%2，请在系统的打印机设置中让它接收任务后再打印").arg(queue, why);
}
