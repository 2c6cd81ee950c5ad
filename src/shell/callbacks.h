// Every callback the resource file names, in the forms the engine calls them with. Each is
// defined and declared by the module that does the job; this header gathers those
// declarations with the shell's own, and the table of external functions (callbacks.cpp)
// hands them all to the engine by name.
#pragma once

#include "exports/excel.h"
#include "exports/printwindow.h"
#include "link/setupdialog.h"
#include "live/chart.h"
#include "live/tick.h"
#include "logview/loggerview.h"
#include "platform/ui/userint.h"
#include "records/records.h"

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

// Panel callbacks.
int pMonitorCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
int pSettingCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);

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
