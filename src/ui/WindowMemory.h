#pragma once

class QTableView;

// What the user made of the windows stays for the next run, per workstation: the
// size of every dialog window and the column widths of its grids, kept in the
// shop folder's "窗口布局.ini" under the window's (and grid's) objectName.

// Installs the application-wide watcher that gives each dialog window its
// remembered size when it is shown (kept within the screen) and remembers it when
// it is hidden. Once per run; later calls do nothing.
void rememberWindowSizes();

// Gives the grid's columns their remembered widths (columns the user never
// widened keep theirs) and remembers each width the user gives a column from now
// on. Call after the grid has been sized to its first rows.
void rememberColumnWidths(QTableView *view);
