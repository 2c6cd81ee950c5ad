// The UI core: panel and menu-bar bookkeeping, the backend, the event loop entry points,
// event delivery and the engine's start-up.
#include "platform/ui/core_state.h"

#include "common/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unistd.h>

// The desktop backend's factory, when the Qt library is linked in (see setBackendFactory).
namespace vpqt {
// A weak reference: when no definition of the Qt backend factory is linked into the program, its
// address is null, and InitRunTimeEngine treats that as having no desktop backend to start.
std::unique_ptr<vp::Backend> makeQtBackend(int& argc, char** argv) __attribute__((weak));
}

namespace vp {
namespace detail {

UiCore ui;

// Hands out panel and menu-bar handles starting at 1. Once the counter reaches the int maximum, it
// returns uiErr::outOfMemory instead of wrapping, so a handle is never issued twice until
// resetUserInterface replaces the whole UiCore.
int newHandle() {
  if (ui.nextHandle == std::numeric_limits<int>::max()) return uiErr::outOfMemory;
  return ui.nextHandle++;
}

// The panel leaves both the map and the load-order list, so panelHandles and tickTimers stop
// seeing it. The backend is told only after the core has forgotten the panel.
void erasePanel(int handle) {
  ui.panels.erase(handle);
  ui.panelOrder.erase(std::remove(ui.panelOrder.begin(), ui.panelOrder.end(), handle), ui.panelOrder.end());
  backend().panelDiscarded(handle);
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. Out-of-range values saturate instead of
// overflowing the cast: 3e9 gives INT_MAX.
int toInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return std::numeric_limits<int>::max();
  if (d <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

// The bounds are exclusive one past the int range, so any real that truncates into range is
// accepted. For example, 2147483647.5 gives 2147483647, -2147483648.7 gives INT_MIN, and
// 2147483648.0 is refused. Text and empty values are always refused.
bool exactInt(const Value& v, int& out) {
  if (auto i = std::get_if<int>(&v)) { out = *i; return true; }
  if (auto d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d) || *d >= 2147483648.0 || *d <= -2147483649.0) return false;
    out = static_cast<int>(*d);
    return true;
  }
  return false;
}

int lookupControl(int panel, int control, Control*& c) {
  if (!findPanel(panel)) return uiErr::invalidPanel;
  c = findControl(panel, control);
  return c ? 0 : uiErr::invalidControl;
}

// Checks the kind after the panel and control checks. A control that exists but has another kind
// therefore reports uiErr::invalidControl too.
int lookupControl(int panel, int control, CtrlKind kind, Control*& c) {
  if (int e = lookupControl(panel, control, c)) return e;
  return c->kind == kind ? 0 : uiErr::invalidControl;
}

bool isNumber(const Value& v) { return std::holds_alternative<int>(v) || std::holds_alternative<double>(v); }

double toDouble(const Value& v) {
  if (auto i = std::get_if<int>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) return *d;
  return 0;
}

// With an int `like`, a real is saturated and cut through toInt, so 3.7 becomes 3. With a double
// `like`, an int widens. With a text `like`, only text passes, and numbers are never formatted
// into text.
bool convertLike(const Value& like, const Value& v, Value& out) {
  if (std::holds_alternative<int>(like)) {
    if (!isNumber(v)) return false;
    out = std::holds_alternative<int>(v) ? std::get<int>(v) : toInt(std::get<double>(v));
    return true;
  }
  if (std::holds_alternative<double>(like)) {
    if (!isNumber(v)) return false;
    out = toDouble(v);
    return true;
  }
  if (std::holds_alternative<std::string>(like)) {
    if (!std::holds_alternative<std::string>(v)) return false;
    out = v;
    return true;
  }
  // a control without a data type of its own takes what it is given
  out = v;
  return true;
}

// The capacity includes the terminating NUL, so at most capacity - 1 bytes of `s` are copied, the
// count coming from utf8::cutLength. With a capacity of 1, the caller gets an empty string.
void copyText(const std::string& s, char* out, std::size_t capacity) {
  if (!out || capacity == 0) return;
  const std::size_t n = utf8::cutLength(s, capacity - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------
// Backend.
namespace {
// Used whenever nothing is installed, so backend() always yields a usable object and callers never
// test for a missing backend.
Backend nullBackend;
std::unique_ptr<Backend> installed;
BackendFactory desktopFactory = nullptr;
std::string projectFolder = ".";
// Set by setProjectDir so that InitRunTimeEngine keeps an explicitly chosen folder instead of
// replacing it with the executable's folder.
bool projectDirSet = false;
}  // namespace

Backend& backend() { return installed ? *installed : nullBackend; }
void installBackend(std::unique_ptr<Backend> b) { installed = std::move(b); }
bool backendInstalled() { return installed != nullptr; }
void setBackendFactory(BackendFactory factory) { desktopFactory = factory; }

const std::string& projectDir() { return projectFolder; }
void setProjectDir(const std::string& dir) {
  projectFolder = dir;
  projectDirSet = true;
}

// ---------------------------------------------------------------------------------------
// Look-ups.
Panel* findPanel(int panel) {
  auto it = ui.panels.find(panel);
  return it == ui.panels.end() ? nullptr : &it->second;
}

Control* findControl(int panel, int control) {
  Panel* p = findPanel(panel);
  if (!p) return nullptr;
  auto it = p->controls.find(control);
  return it == p->controls.end() ? nullptr : &it->second;
}

MenuBar* findMenuBar(int menuBar) {
  auto it = ui.menuBars.find(menuBar);
  return it == ui.menuBars.end() ? nullptr : &it->second;
}

// Returns a copy, so callers may discard panels while walking the result.
std::vector<int> panelHandles() { return ui.panelOrder; }

// Pages are gathered control by control in control-number order, and within each tab control in
// page order.
std::vector<int> tabPagesOf(int panel) {
  std::vector<int> out;
  if (Panel* p = findPanel(panel))
    for (const auto& [id, c] : p->controls)
      if (c.kind == CtrlKind::Tab) out.insert(out.end(), c.pages.begin(), c.pages.end());
  return out;
}

// With precision 0 or more, the value is printed as fixed-point, with precision capped at 15.
// Otherwise significant digits are tried from 1 up to 17 until strtod reads the text back as the
// same double: 0.1 stops at 1 digit, while 1.0/3 needs 16 or 17. NaN ends the loop at once because
// it never compares equal.
std::string valueText(const Value& v, int precision) {
  if (auto i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto d = std::get_if<double>(&v)) {
    char buf[64];
    if (precision >= 0) {
      std::snprintf(buf, sizeof buf, "%.*f", std::min(precision, 15), *d);
      return buf;
    }
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, *d);
      if (std::strtod(buf, nullptr) == *d || std::isnan(*d)) break;
    }
    return buf;
  }
  return "";
}

void resetUserInterface() {
  // The handles are copied before UiCore is replaced, so the backend can still be told about each
  // panel once the core is already empty.
  std::vector<int> handles = ui.panelOrder;
  ui = UiCore{};
  for (int h : handles) backend().panelDiscarded(h);
}

// ---------------------------------------------------------------------------------------
// Events.
int dispatchControlEvent(int panel, int control, int event, int eventData1, int eventData2) {
  Control* c = findControl(panel, control);
  if (!c || !c->callback) return 0;
  CtrlCallbackPtr cb = c->callback;  // the callback may discard the panel
  return cb(panel, control, event, nullptr, eventData1, eventData2);
}

int dispatchPanelEvent(int panel, int event, int eventData1, int eventData2) {
  Panel* p = findPanel(panel);
  if (!p || !p->callback) return 0;
  PanelCallbackPtr cb = p->callback;
  return cb(panel, event, nullptr, eventData1, eventData2);
}

// The first non-separator item with that id, across menus in order, decides the outcome. A dimmed
// or unbound item swallows the event instead of letting a later item with the same id run.
void dispatchMenuEvent(int menuBar, int menuItem) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return;
  for (const Menu& m : bar->menus)
    for (const MenuItem& item : m.items)
      if (item.id == menuItem && !item.separator) {
        if (!item.callback || item.dimmed) return;
        MenuCallbackPtr cb = item.callback;
        // The menu bar's panel is passed as the last argument, read before the callback runs.
        cb(menuBar, menuItem, nullptr, bar->panel);
        return;
      }
}

void tickTimers() {
  // Collect first: a tick's callback may load or discard panels.
  std::vector<std::pair<int, int>> due;
  // Relies on panelOrder and panels holding the same handles; at() would throw for a handle that
  // is in the order list but not in the map.
  for (int h : ui.panelOrder) {
    Panel& p = ui.panels.at(h);
    for (const auto& [id, c] : p.controls)
      if (c.kind == CtrlKind::Timer && c.enabled && !c.dimmed) due.emplace_back(h, id);
  }
  for (auto [panel, control] : due) {
    // Looked up again because an earlier tick's callback may have discarded the panel or disabled
    // this timer. Only `enabled` is re-checked here.
    Control* c = findControl(panel, control);
    if (c && c->enabled) dispatchControlEvent(panel, control, evt::timerTick);
  }
}

}  // namespace vp

using namespace vp;
using namespace vp::detail;

// ---------------------------------------------------------------------------------------
// Start-up and binding.
void RegisterExternalFunctions(std::span<const ExternalFunction> table) {
  // Entries merge by name. A null pointer in a later table leaves an earlier binding of that kind
  // in place, and entries without a name are skipped.
  for (const ExternalFunction& f : table) {
    if (!f.name) continue;
    Binding& b = ui.functions[f.name];
    if (f.control) b.control = f.control;
    if (f.panel) b.panel = f.panel;
    if (f.menu) b.menu = f.menu;
  }
}

namespace {
// Tries the Linux /proc/self/exe link first, then argv[0] made absolute against the current
// directory. It returns empty when both fail, which makes InitRunTimeEngine fail.
std::string executableFolder(char* argv[]) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) return exe.parent_path().string();
  if (argv && argv[0] && argv[0][0]) {
    auto p = std::filesystem::absolute(argv[0], ec);
    if (!ec) return p.parent_path().string();
  }
  return {};
}
}  // namespace

// Returns 1 on success and 0 on failure. The project folder is settled before a backend is
// created, and an already installed backend (tests) is kept as is.
int InitRunTimeEngine(void* /*hInstance*/, char* argv[], void* /*reserved*/) {
  if (!projectDirSet) {
    std::string dir = executableFolder(argv);
    if (dir.empty()) return 0;
    projectFolder = dir;
  }
  if (!backendInstalled()) {
    // An explicitly set factory wins over the weakly linked Qt one.
    BackendFactory factory = desktopFactory ? desktopFactory : &vpqt::makeQtBackend;
    if (!factory) return 0;
    // The desktop keeps argc and argv for its whole life.
    static int argc = 0;
    static char* noArgs[] = {const_cast<char*>("vetra"), nullptr};
    // Without a usable argv, a one-entry list is substituted, so argc is never 0.
    char** args = argv && argv[0] ? argv : noArgs;
    argc = 0;
    while (args[argc]) ++argc;
    auto b = factory(argc, args);
    if (!b) return 0;
    installBackend(std::move(b));
  }
  return 1;
}

// ---------------------------------------------------------------------------------------
// Panels.
int DisplayPanel(int panel) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  // The core's flag changes first, so a backend reacting to panelShown reads the new state.
  p->visible = true;
  backend().panelShown(panel, true);
  return 0;
}

int HidePanel(int panel) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  p->visible = false;
  backend().panelShown(panel, false);
  return 0;
}

int DiscardPanel(int panel) {
  // Handles are collected before recursing because each DiscardPanel erases from ui.panels, which
  // would break an iteration over the same map. Grandchildren go first through the recursion.
  if (!findPanel(panel)) return uiErr::invalidPanel;
  // Tab pages and child panels go with it, innermost first.
  std::vector<int> children;
  for (const auto& [h, p] : ui.panels)
    if (p.parent == panel) children.push_back(h);
  for (int h : children) DiscardPanel(h);
  // Menu bars loaded onto this panel are dropped from the core along with it.
  for (auto it = ui.menuBars.begin(); it != ui.menuBars.end();)
    it = it->second.panel == panel ? ui.menuBars.erase(it) : std::next(it);
  erasePanel(panel);
  return 0;
}

int RunUserInterface() {
  // A QuitUserInterface issued while no loop was running makes the next call return that code at
  // once, without entering the backend loop.
  if (ui.quitPending) {
    ui.quitPending = false;
    return ui.quitCode;
  }
  // A second call from inside a running loop is refused instead of nesting.
  if (ui.running) return uiErr::notSupported;  // no nested loops
  ui.running = true;
  int code = backend().run();
  ui.running = false;
  // Cleared so that a quit requested during the loop does not also end the next RunUserInterface
  // call.
  ui.quitPending = false;
  return code;
}

// While the loop runs, the backend ends it with the code. Otherwise the code is kept for the next
// RunUserInterface.
int QuitUserInterface(int returnCode) {
  if (ui.running) {
    backend().quit(returnCode);
  } else {
    ui.quitPending = true;
    ui.quitCode = returnCode;
  }
  return 0;
}

int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int* pageHandle) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, tabControl, CtrlKind::Tab, c)) return e;
  // The checks run in a fixed order: wrong kind or handle first, then a bad index, then a null
  // output pointer.
  if (pageIndex < 0 || pageIndex >= static_cast<int>(c->pages.size())) return uiErr::invalidIndex;
  if (!pageHandle) return uiErr::nullPointer;
  *pageHandle = c->pages[pageIndex];
  return 0;
}

int HideBuiltInCtrlMenuItem(int panel, int control, int menuItem) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, control, c)) return e;
  // Hiding the same item twice stores it once, but the backend is told both times.
  if (std::find(c->hiddenMenuItems.begin(), c->hiddenMenuItems.end(), menuItem) == c->hiddenMenuItems.end())
    c->hiddenMenuItems.push_back(menuItem);
  backend().controlChanged(panel, control);
  return 0;
}

int SetPanelAttribute(int panel, int attribute, int value) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  // The title is stored apart from the attribute map and only accepts text, through the const
  // char* overload.
  if (attribute == attr::panelTitle) return uiErr::typeMismatch;
  // Any other attribute id is stored without checking, and it is read back by the matching getter.
  p->attributes[attribute] = value;
  backend().panelChanged(panel);
  return 0;
}

int SetPanelAttribute(int panel, int attribute, const char* value) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  if (!value) return uiErr::nullPointer;
  if (attribute == attr::panelTitle) p->title = value;
  else p->attributes[attribute] = std::string(value);
  backend().panelChanged(panel);
  return 0;
}

int GetPanelAttribute(int panel, int attribute, char* value, std::size_t capacity) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  if (!value) return uiErr::nullPointer;
  if (attribute == attr::panelTitle) {
    copyText(p->title, value, capacity);
    return 0;
  }
  auto it = p->attributes.find(attribute);
  // An attribute never set reads as empty text, not as an error.
  if (it == p->attributes.end()) {
    copyText("", value, capacity);
    return 0;
  }
  // A number stored under this id is not formatted into text; it is refused.
  if (!std::holds_alternative<std::string>(it->second)) return uiErr::typeMismatch;
  copyText(std::get<std::string>(it->second), value, capacity);
  return 0;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  if (!value) return uiErr::nullPointer;
  if (attribute == attr::panelTitle) return uiErr::typeMismatch;
  auto it = p->attributes.find(attribute);
  // An attribute never set reads as 0.
  if (it == p->attributes.end()) {
    *value = 0;
    return 0;
  }
  if (!isNumber(it->second)) return uiErr::typeMismatch;
  *value = std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : toInt(std::get<double>(it->second));
  return 0;
}
