/*
 * Gives every stock-out document window a line list over the scratch table 出库临时表 on the temporary
 * connection. It also provides the shared steps for filling that list: opening the TFchuku picker
 * on one warehouse's stock, emptying the entry, and deleting a single line, each through the
 * stockout functions.
 */
#include "stock/ui/StockOutWindow.h"

#include "app/Udm.h"
#include "stock/StockOutEntry.h"
#include "stock/ui/Uchuku.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Modal.h"
#include "ui/WindowRegistry.h"

namespace {

DocumentWindow::Description withStockOutLines(DocumentWindow::Description d)
{
    // A description without a lines part gets a default one. Only the database and table are
    // forced here; columns set by the kind are kept.
    if (!d.lines) d.lines.emplace();
    d.lines->database = &DM->ADOtemp;
    d.lines->table = QStringLiteral("出库临时表");
    return d;
}

} // namespace

StockOutWindow::StockOutWindow(Description description, QWidget *parent)
    : DocumentWindow(withStockOutLines(std::move(description)), parent)
{
}

void StockOutWindow::pickLines(const QString &warehouse, const QString &pickerTitle, const QString &missingWarehouse)
{
    if (warehouse.isEmpty()) {
        messages().information(missingWarehouse);
        return;
    }
    // If the registry yields no picker, nothing happens.
    auto *picker = windowAs<TFchuku>(QStringLiteral("TFchuku"));
    if (!picker) return;
    picker->warehouse = warehouse;
    picker->setWindowTitle(pickerTitle);
    // The picker writes straight into 出库临时表. That is why the list is reloaded after the modal
    // closes, and linesChanged then lets the window react.
    showModal(*picker);
    loadLines();
    linesChanged();
}

void StockOutWindow::clearLines()
{
    guarded([&] { stockout::clearLines(DM->ADOtemp); });
    loadLines();
}

void StockOutWindow::deleteLine(qint64 id) { stockout::deleteLine(DM->ADOtemp, id); }
