#pragma once

#include "sales/ReceiptTemplate.h"
#include "sales/Shift.h"

#include <QDateTime>
#include <QString>

// The Z report: the slip a closed shift prints on the receipt printer, from the
// stored shift only, so a reprint shows exactly what the close stored.
namespace sales {

// The paper the report is printed on: the width, margins, font and characters per
// line of the receipt template of the style, or 80 mm paper when that template
// cannot be read (a Z report never fails for a receipt template's fault).
ReceiptTemplate zReportPaper(const QString &style);

// The report's rows on that paper (the paper must outlive the layout). A reprint
// says so, with the moment it was printed.
ReceiptLayout zReportLayout(const ReceiptTemplate &paper, const ShiftRecord &shift, const QString &title,
                            bool reprint, const QDateTime &printedAt = QDateTime::currentDateTime());

} // namespace sales
