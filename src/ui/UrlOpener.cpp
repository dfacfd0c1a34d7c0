/*
 * Sends every openUrl call through one replaceable function kept in a function-local static;
 * passing an empty function restores the desktop opener.
 */
#include "ui/UrlOpener.h"

#include <QDesktopServices>

namespace {

std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> f = [](const QUrl &u) { QDesktopServices::openUrl(u); };
    return f;
}

} // namespace

void setUrlOpener(std::function<void(const QUrl &)> f)
{
    opener() = f ? std::move(f) : [](const QUrl &u) { QDesktopServices::openUrl(u); };
}

void openUrl(const QUrl &url) { opener()(url); }
