// The spreadsheet reader of the members' import: any .xlsx (zip and XML) or .xls
// (libfreexl, not instrumented; our side of it is) either reads or is refused with
// a Chinese message naming the file.
#include "FuzzInput.h"

#include "customers/Spreadsheet.h"

#include <csignal>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

namespace {

// The .xls reader runs libfreexl in a child process; a fault there ends the child
// and the file is refused, which is what the program does. The child is no crash
// of the fuzzer's: it leaves no crash input behind.
void quietChild()
{
    __sanitizer_set_death_callback(nullptr);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) std::signal(sig, SIG_DFL);
}

const bool g_forkQuiet = pthread_atfork(nullptr, nullptr, quietChild) == 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::asFile(fuzz::bytes(data, size), ".xlsx");
    try {
        const SheetData sheet = readSpreadsheet(path);
        for (int r = 1; r <= sheet.rowCount() && r <= 50; ++r) sheet.cell(r, 1);
    } catch (const SpreadsheetError &e) {
        if (e.text().isEmpty() || !e.text().contains(u'“')) fuzz::fail("a refusal without the file's name");
    }
    return 0;
}
