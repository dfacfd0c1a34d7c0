#include "stock/ui/Windows.h"

// The stock documents' windows come in two families that are built apart: goods
// coming in (receipts, their edit, the stock-in entry) and goods going out or
// counted (returns, the stock-out entry, stock counts).
void registerStockInWindows();
void registerStockOutWindows();

void registerStockWindows()
{
    registerStockInWindows();
    registerStockOutWindows();
}
