#pragma once

// Each subsystem registers the windows it builds; the program (and the tests that
// drive the whole program) register them all at start-up.
void registerAppWindows();
void registerMasterdataWindows();
void registerCustomersWindows();
void registerStockWindows();
void registerSmsWindows();
void registerCheckoutWindows();
void registerWholesaleWindows();
void registerAdminWindows();
void registerMaintenanceWindows();
void registerReturnsWindows();
void registerShiftWindows();
void registerTransferWindows();
void registerAccountsWindows();
void registerDesignerWindows();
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
