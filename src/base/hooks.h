// The calls that go up the module order (base, link, live, records, exports, shell: each
// folder includes only those before it). A lower module that must reach a higher one calls
// through this table; the shell fills it at start-up (connectModules) and with every reset
// of the program state, so no module runs unwired. A null entry does nothing.
#pragma once

struct LiveSample;

struct ModuleHooks {
  // The data-table window's and the chart's PNG key: the exports save the panel.
  void (*savePanelPng)(int panel) = nullptr;
  // The data-table window's Print button: the exports print the logger's record table.
  void (*printLoggerTable)() = nullptr;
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
