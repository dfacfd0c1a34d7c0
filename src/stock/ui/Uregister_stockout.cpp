#include "ui/WindowRegistry.h"

void registerStockOutWindows()
{
}
