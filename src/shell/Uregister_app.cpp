/*
 * Provides registerAppWindows as an empty function that registers no windows.
 */
#include "shell/AllWindows.h"
#include "ui/WindowRegistry.h"

void registerAppWindows() {}
