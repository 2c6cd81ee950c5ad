// Placeholder bodies until the logger chart and data-table window is written; the calls
// from the reply handlers land here and do nothing yet.
#include "link/loggerview.h"

LoggerView loggerView;

void resetChartView() { loggerView.viewStart = 0; loggerView.viewLength = 8000; }
void setChartTimeAxis() {}
void plotLoggerRecords() {}
void setupLoggerChartAxes() {}
void fillLoggerTable() {}
