#pragma once

// The program's windows: each subsystem registers the windows it builds, and the
// program (and the tests that drive the whole program) register them all at start-up.
// The shell includes the subsystems' registrations, never the reverse.
#include "admin/ui/Windows.h"
#include "customers/ui/Windows.h"
#include "masterdata/ui/Windows.h"
#include "sales/ui/Windows.h"
#include "sms/ui/Windows.h"
#include "stock/ui/Windows.h"

void registerAppWindows();
inline void registerAllWindows()
{
    registerAppWindows();
    registerMasterdataWindows();
    registerCustomersWindows();
    registerStockWindows();
    registerSmsWindows();
    registerCheckoutWindows();
    registerWholesaleWindows();
    registerAdminWindows();
    registerMaintenanceWindows();
    registerReturnsWindows();
    registerShiftWindows();
    registerTransferWindows();
    registerAccountsWindows();
    registerDesignerWindows();
}
