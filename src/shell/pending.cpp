// Stand-ins for callbacks whose jobs are not built yet: each does nothing and returns 0.
// Each line goes when the real callback lands in its module.
#include "shell/callbacks.h"

int cDataTableCallBack(int, int, int, void*, int, int) { return 0; }
int cEndCallBack(int, int, int, void*, int, int) { return 0; }
int cTableProcessCallBack(int, int, int, void*, int, int) { return 0; }
int cTableExitCallBack(int, int, int, void*, int, int) { return 0; }
int cTablePrintCallBack(int, int, int, void*, int, int) { return 0; }
int cSetLoggerCallBack(int, int, int, void*, int, int) { return 0; }
int sAlarmLimitCallBack(int, int, int, void*, int, int) { return 0; }
int sSamplePointsCallBack(int, int, int, void*, int, int) { return 0; }
int sIdCallBack(int, int, int, void*, int, int) { return 0; }
int cCancelIdCallBack(int, int, int, void*, int, int) { return 0; }
int cOkLogCallBack(int, int, int, void*, int, int) { return 0; }
int cOkClockCallBack(int, int, int, void*, int, int) { return 0; }
int cCancelClockCallBack(int, int, int, void*, int, int) { return 0; }
int sRealDateCallBack(int, int, int, void*, int, int) { return 0; }
int cSleepModeCallBack(int, int, int, void*, int, int) { return 0; }
int sStartTimeCallBack(int, int, int, void*, int, int) { return 0; }
int cCancelLogCallBack(int, int, int, void*, int, int) { return 0; }
int sSampleRateCallBack(int, int, int, void*, int, int) { return 0; }
int sUnitCallBack(int, int, int, void*, int, int) { return 0; }
int sStartDateCallBack(int, int, int, void*, int, int) { return 0; }
int sRealTimeCallBack(int, int, int, void*, int, int) { return 0; }
int sStartModeCallBack(int, int, int, void*, int, int) { return 0; }
int cOkIdCallBack(int, int, int, void*, int, int) { return 0; }
int cDataTableExcelCallBack(int, int, int, void*, int, int) { return 0; }
int cPrintGraphCallBack(int, int, int, void*, int, int) { return 0; }
int cPrintWindowCallBack(int, int, int, void*, int, int) { return 0; }
int pTableCallBack(int, int, void*, int, int) { return 0; }
int pSetLoggerCallBack(int, int, void*, int, int) { return 0; }
