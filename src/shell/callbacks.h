// Every callback the resource file names, in the forms the engine calls them with.
// Definitions live in the module that does the job; the table of external functions
// (callbacks.cpp) hands them all to the engine by name.
#pragma once

#include "platform/ui/userint.h"

#include <span>

// Control callbacks.
int cExitCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cSettingCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sStopBitsCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sParityCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sPortNoCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sDataBitsCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cCancelCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cOkCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sBaudRateCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cSaveFileCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cPrintGraphCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cDataTableCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cDataTableExcelCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cPrintWindowCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cOpenFileCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cSetLoggerCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cTablePrintCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cStartCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int tTitle1CallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sChartGainCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int mDataChartCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int call_back_initial_chart(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sChartOffsetCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int timeTickCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cEndCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cTableProcessCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cTableExitCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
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

// Panel callbacks.
int pMonitorCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
int pSettingCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
int pTableCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
int pSetLoggerCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Menu callbacks.
void MMenuOpenCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuSaveCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuExitCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuDownloadCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuDataTableCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuCommPortCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuLogCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuPrintGraphCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuPrintPngCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuPrintWindowCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuPrintTableCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void aboutcb(int menuBar, int menuItem, void* callbackData, int panel);
void MMenuDataTableExcelCallBack(int menuBar, int menuItem, void* callbackData, int panel);

// The program's table of external functions, by exact name.
std::span<const ExternalFunction> vetraCallbacks();
