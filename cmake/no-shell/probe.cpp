// Built only by the test "windows_refuse_shell_headers": a window unit that includes
// a header of the shell must fail to compile.
#include "shell/Umain.h"
int probe() { return 0; }
