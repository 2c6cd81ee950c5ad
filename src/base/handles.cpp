#include "base/handles.h"

PanelHandles panels;
ComSettings com;

void traceMessage(const char*) {}
void traceWarning(const char*) {}
