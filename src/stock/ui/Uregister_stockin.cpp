#include "ui/WindowRegistry.h"

void registerStockInWindows()
{
}
