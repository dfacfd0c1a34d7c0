#pragma once

// What this subsystem adds to the window registry; the shell calls each at start-up
// (shell/AllWindows.h), a test of these windows alone calls just the ones it needs.
void registerAdminWindows();
void registerMaintenanceWindows();
