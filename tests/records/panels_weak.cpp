// Definitions of the main module's shared state, used only until the shell's own are
// linked in (the strong definitions win).
#include "shell/vetra.h"

__attribute__((weak)) PanelHandles panels;
__attribute__((weak)) ComSettings com;
__attribute__((weak)) void traceMessage(const char*) {}
__attribute__((weak)) void traceWarning(const char*) {}
