// Money and moments typed or imported as text: any text parses or is refused
// without a fault, and a parsed amount reads back from its own text.
#include "FuzzInput.h"

#include "app/Database.h"
#include "app/Money.h"
#include "customers/Spreadsheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    if (const std::optional<Money> m = Money::parse(text)) {
        const std::optional<Money> back = Money::parse(m->toString());
        if (!back || *back != *m) fuzz::fail("an amount does not read back from its own text");
    }
    sqlvalue::parseMoment(QVariant(text));
    spreadsheetNumberText(text);
    return 0;
}
