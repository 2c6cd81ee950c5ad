// The calls that go up the module order (base, link, logview, live, records, exports,
// shell: each folder includes only those before it). A lower module that must reach a higher one calls
// through this table; the shell fills it at start-up (connectModules) and with every reset
// of the program state, so no module runs unwired. A null entry does nothing.
#pragma once

struct LiveSample;

struct ModuleHooks {
  // The data-table window's and the chart's PNG key: the exports save the panel.
  void (*savePanelPng)(int panel) = nullptr;
  // The data-table window's Print button: the exports print the logger's record table.
  void (*printLoggerTable)() = nullptr;
  // The link's logger replies, each called where the handler has stored what it received;
  // the logger view draws them.
  // The identity: the id text.
  void (*loggerIdReceived)() = nullptr;
  // The device name classified: the chart's axes for the logger's class.
  void (*loggerDeviceReceived)() = nullptr;
  // The settings, before the store's room caps the length: the settings line.
  void (*loggerSettingsReceived)() = nullptr;
  // The last reading of a download counted (or records outside a download followed by
  // 5 s of silence): the chart and the table show the store, and the user hears of
  // records the store had no room for.
  void (*loggerDownloadComplete)() = nullptr;
  // A download short of its length heard nothing for 5 s: the chart and the table show the
  // records received, and the user is told where it stopped.
  void (*loggerDownloadStopped)() = nullptr;
  // A real-time value arrived, before it is stored: the real-time LED.
  void (*realTimeValueArrived)() = nullptr;
  // The real-time value stored (stored is false when the store had no room): the displays,
  // and for a stored value the chart points and the table.
  void (*realTimeValueStored)(double temperature, double humidity, bool stored) = nullptr;
  // The logger chart drawn: the live chart shows the cursor read-out.
  void (*showCursorValues)() = nullptr;
  // Each live sample: the exports write its row into a followed workbook.
  void (*liveExcelRow)(const LiveSample& sample, int sheetRow) = nullptr;
  // Each tick: the exports tell a workbook write that failed.
  void (*tellWorkbookFailures)() = nullptr;
};
extern ModuleHooks moduleHooks;

// Calls a hook when it is set.
template <class... Params, class... Args>
void callHook(void (*hook)(Params...), Args&&... args) {
  if (hook) hook(static_cast<Args&&>(args)...);
}
