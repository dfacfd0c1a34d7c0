// The receipt and label templates (JSON the user may edit by hand): any file is
// either read or refused with a reason, and what is read is written back to JSON
// that reads as the same template.
#include "FuzzInput.h"

#include "masterdata/LabelTemplate.h"
#include "sales/ReceiptTemplate.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QByteArray in = fuzz::bytes(data, size);
    QString error;
    if (auto t = ReceiptTemplate::parse(in, &error)) {
        const QByteArray again = t->toJson();
        QString error2;
        auto back = ReceiptTemplate::parse(again, &error2);
        if (!back) fuzz::fail("a receipt template written back does not read");
        if (back->toJson() != again) fuzz::fail("a receipt template changes when read back");
    } else if (error.isEmpty()) {
        fuzz::fail("a receipt template refused without a reason");
    }
    ReceiptTemplate::isOurFormat(in);
    error.clear();
    if (!LabelTemplate::parse(in, &error) && error.isEmpty()) fuzz::fail("a label template refused without a reason");
    return 0;
}
