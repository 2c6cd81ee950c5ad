#include "base/handles.h"

PanelHandles panels;
ComSettings com;

// No-op on purpose: the program keeps no log of these texts.
void traceMessage(const char*) {}
void traceWarning(const char*) {}
