// The UI core's one instance of state, shared by the files of this folder (not for the
// program's modules: they use userint.h and core.h).
#pragma once

#include "platform/ui/backend.h"
#include "platform/ui/core.h"

#include <algorithm>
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
// An int, or a finite real within the int range cut toward zero; false for anything else
// (where an attribute must refuse a value rather than saturate it).
bool exactInt(const Value& v, int& out);
bool isNumber(const Value& v);
double toDouble(const Value& v);
// Converts `v` to the type of `like` (int, double or text); false when it cannot.
bool convertLike(const Value& like, const Value& v, Value& out);
// Copies text into a caller's buffer, cut to fit and NUL-terminated.
void copyText(const std::string& s, char* out, std::size_t capacity);

// Finds a control or says why not: 0, uiErr::invalidPanel or uiErr::invalidControl (also
// for a control of another kind than `kind`, when one is named).
int lookupControl(int panel, int control, Control*& c);
int lookupControl(int panel, int control, CtrlKind kind, Control*& c);

// The listener lists of the graph and table models.
template <class L>
void addListener(std::vector<L*>& listeners, L* l) {
  if (l && std::find(listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back(l);
}
template <class L>
void removeListener(std::vector<L*>& listeners, L* l) {
  listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
}
// A listener may remove itself while being told; this walks a copy.
template <class L, class F>
void notifyAll(const std::vector<L*>& listeners, F&& f) {
  auto ls = listeners;
  for (L* l : ls) f(*l);
}

}  // namespace vp::detail
