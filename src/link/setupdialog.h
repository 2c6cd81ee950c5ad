// The logger set-up dialog (panel 3): its tab pages collect the identifier and sleep mode,
// the logger's clock, the alarms and the logging set-up into loggerSetup (link/
// loggersetup.h) and raise the matching requests of the command queue; it never writes to
// the port. A yellow field holds a change not yet confirmed; confirming or cancelling turns
// it white. Confirming the logging set-up saves the dialog's values as state 2 of
// Vetra.ini and closes the dialog. Each opening shows the values in use: the interval,
// sample points, alarms and limits of loggerSetup, the logger's unit, today's date and
// time, and the identifier received last.
#pragma once

#include "base/uir.h"  // the dialog's control numbers, by tab page

namespace setupDialog {
// Start modes above this one start at the date and time of the start fields.
constexpr int timedStartModes = 20;
}  // namespace setupDialog

// Shows the logger's unit (eUnit) on the unit ring: the imperial item for 'I' or 'F',
// else the metric one.
void showLoggerUnit();

// Start-up: the set-up last confirmed (state 2 of Vetra.ini) gives the sample interval,
// the sample points, the alarm enables, limits and option bits of loggerSetup; the unit and
// the start mode keep their start values. No request is raised. False, changing nothing,
// when no set-up was saved (or the dialog cannot be loaded).
bool recallLoggerSetup();

// Callbacks of the resource file (bound by name in shell/callbacks.cpp).
int cSetLoggerCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sAlarmLimitCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sSamplePointsCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sIdCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cCancelIdCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cOkLogCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cOkClockCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cCancelClockCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sRealDateCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cSleepModeCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sStartTimeCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cCancelLogCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sSampleRateCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sUnitCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sStartDateCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sRealTimeCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sStartModeCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cOkIdCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int pSetLoggerCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
