#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The system's print queues, asked of CUPS. Qt hands a job to a stopped queue or one
// that refuses jobs without a word, so whoever prints to a system printer asks
// printQueueProblem first and tells the user instead of losing the print.

// The names of the queues this workstation can print to, sorted; empty when CUPS
// has none or does not answer.
QStringList systemPrintQueues();
// The default queue's name; empty when there is none.
QString defaultPrintQueue();

// Why the queue name (empty: the default queue) cannot print now, in Chinese and
// ready to show: it does not exist, it is stopped (paused), it refuses jobs, or the
// print service does not answer. Nothing when it takes and prints jobs.
std::optional<QString> printQueueProblem(const QString &name);
