#pragma once

#include <functional>

// Who hears that a posting waits for another workstation's posting (the postings
// lock; on SQLite the file's write lock), so the window can say so while the wait
// blocks it: waiting(true) before the wait, waiting(false) when it ends, got or not.
// Called on the thread that waits; nothing may use that thread's connections from
// inside the notice. Without a notice nothing is asked beforehand and the wait costs
// nothing extra.
namespace postingwait {

using Notice = std::function<void(bool waiting)>;
// One for the program (the main window installs it); an empty function removes it.
void setNotice(Notice notice);

} // namespace postingwait
