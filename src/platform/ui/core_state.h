// The UI core's one instance of state, shared by the files of this folder (not for the
// program's modules: they use userint.h and core.h).
#pragma once

#include "platform/ui/backend.h"
#include "platform/ui/core.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vp::detail {

struct Binding {
  CtrlCallbackPtr control = nullptr;
  PanelCallbackPtr panel = nullptr;
  MenuCallbackPtr menu = nullptr;
};

struct UiCore {
  std::map<int, Panel> panels;
  std::vector<int> panelOrder;          // load order
  std::map<int, MenuBar> menuBars;
  int nextHandle = 1;                   // handles are never reused within a run
  std::map<std::string, Binding> functions;  // the external-function table, by name
  bool running = false;
  bool quitPending = false;
  int quitCode = 0;
};
extern UiCore ui;

int newHandle();
// Removes one panel (not its pages) from the core and tells the backend.
void erasePanel(int handle);

// Number conversions as the engine does them: a real into an int is cut toward zero,
// saturated at the int range (NaN gives 0).
int toInt(double d);
bool isNumber(const Value& v);
double toDouble(const Value& v);
// Converts `v` to the type of `like` (int, double or text); false when it cannot.
bool convertLike(const Value& like, const Value& v, Value& out);
// Copies text into a caller's buffer, cut to fit and NUL-terminated.
void copyText(const std::string& s, char* out, std::size_t capacity);

}  // namespace vp::detail
