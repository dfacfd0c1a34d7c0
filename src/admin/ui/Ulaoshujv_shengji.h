#pragma once

class QWidget;

// The old-data upgrade of the main window's help menu: fills the barcode and the
// article number of stock rows made by older versions, with a progress dialog,
// and says how it went.
void runOldDataUpgrade(QWidget *parent);
