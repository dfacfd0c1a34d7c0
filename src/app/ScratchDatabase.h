#pragma once

#include "app/Database.h"

#include <QString>
#include <memory>

// Opens a workstation's scratch file (temp.mdb: the cart, the documents being
// entered) in WAL mode with synchronous=NORMAL. A commit there is then a write to
// the log without waiting for the disk: a till that crashes or is killed keeps
// every committed line (the log survives the process), and only a power cut may
// lose the last line or two, which the cashier sees and scans again. A scan into
// the cart would otherwise spend most of its time waiting for the disk.
std::unique_ptr<Database> openScratchDatabase(const QString &path);
