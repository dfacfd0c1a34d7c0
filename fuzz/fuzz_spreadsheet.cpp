// The spreadsheet reader of the members' import: any .xlsx (zip and XML) or .xls
// (libfreexl, not instrumented; our side of it is) either reads or is refused with
// a Chinese message naming the file.
#include "FuzzInput.h"

#include "customers/Spreadsheet.h"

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
