// The menu bar: every item does what its button does, as if the button were pressed.
#include "exports/panelpng.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"

namespace {
// A forwarded press: panel 0, control 0, commit, no data.
template <CtrlCallbackPtr Button>
void press() { Button(0, 0, evt::commit, nullptr, 0, 0); }
}  // namespace

// A forwarded press hands the button callback panel 0 and control 0, not the panel the menu bar
// sits on.
void MMenuOpenCallBack(int, int, void*, int) { press<cOpenFileCallBack>(); }
void MMenuSaveCallBack(int, int, void*, int) { press<cSaveFileCallBack>(); }
// This goes straight to shutDown, which is also what cExitCallBack does on a commit.
void MMenuExitCallBack(int, int, void*, int) { shutDown(); }
void MMenuDownloadCallBack(int, int, void*, int) { press<cStartCallBack>(); }
void MMenuDataTableCallBack(int, int, void*, int) { press<cDataTableCallBack>(); }
// Each press loads a new copy of the settings dialog, since cSettingCallBack calls LoadPanel on
// every commit.
void MMenuCommPortCallBack(int, int, void*, int) { press<cSettingCallBack>(); }
void MMenuLogCallBack(int, int, void*, int) { press<cSetLoggerCallBack>(); }
void MMenuPrintGraphCallBack(int, int, void*, int) { press<cPrintGraphCallBack>(); }
// This is the only item that passes on the menu's own panel handle instead of pressing a button.
void MMenuPrintPngCallBack(int, int, void*, int panel) { savePanelPng(panel); }
void MMenuPrintWindowCallBack(int, int, void*, int) { press<cPrintWindowCallBack>(); }
void MMenuPrintTableCallBack(int, int, void*, int) { press<cTablePrintCallBack>(); }
void MMenuDataTableExcelCallBack(int, int, void*, int) { press<cDataTableExcelCallBack>(); }
void aboutcb(int, int, void*, int) { MessagePopup("Version!", "Quorrel_V0.5"); }
