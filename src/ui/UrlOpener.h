#pragma once

#include <QUrl>
#include <functional>

// How web addresses and files are opened: by the desktop's default program; tests
// record them instead (nullptr gives the desktop back).
void setUrlOpener(std::function<void(const QUrl &)> opener);
// Opens a web address or file the way setUrlOpener says.
void openUrl(const QUrl &url);
