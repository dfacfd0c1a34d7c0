#pragma once

#include <QString>
#include <functional>

class QWidget;

// Runs long work (a copy, a dump) on a worker thread while a progress dialog shows
// and the windows keep answering. percent(), when given, is asked on this thread
// a few times a second (0-100; below 0 for "unknown"). Rethrows what the work
// threw once it has ended. The work must not touch widgets nor the connections of
// this thread.
void runWithProgress(QWidget *parent, const QString &label, const std::function<void()> &work,
                     const std::function<int()> &percent = {});

// Has every database upgrade of this process show its steps in a progress dialog
// (parented to parent, which may be null at start-up): the dialog opens before a
// long step runs, the events waiting are handled between steps, and it closes
// when the last step has run.
void showUpgradeProgress(QWidget *parent);
