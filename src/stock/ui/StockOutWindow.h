#pragma once

#include "documents/ui/DocumentWindow.h"

// A document window whose goods leave a warehouse (purchase return, wholesale,
// transfer): its lines are the stock-out entry (出库临时表), added through the
// stock-out picker on the chosen warehouse's stock.
class StockOutWindow : public DocumentWindow {
    Q_OBJECT
protected:
    // Fills in the line list's table; columns and the rest come from the kind.
    StockOutWindow(Description description, QWidget *parent);

    // Opens the picker on warehouse's stock under pickerTitle; with no warehouse
    // chosen says missingWarehouse instead. The lines are read again after it.
    void pickLines(const QString &warehouse, const QString &pickerTitle, const QString &missingWarehouse);
    // An empty entry (at FormShow).
    void clearLines();

    void deleteLine(qint64 id) override;
};
