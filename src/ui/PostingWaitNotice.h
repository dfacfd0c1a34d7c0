#pragma once

#include <QString>

class QWidget;

// While a posting waits for another workstation's posting, a line over the bottom
// of the active window says so (objectName "PostingWaitNotice") and the cursor
// shows the wait; both go when the wait ends.
namespace postingwait {

QString waitingText();
// Shows (true) or takes away (false) the line; only on the windows' thread.
void showWaiting(bool waiting);
// The line while it shows, else nullptr.
QWidget *waitingLine();
// Installs showWaiting as the program's notice (see app/PostingWait.h).
void installWindowNotice();

} // namespace postingwait
