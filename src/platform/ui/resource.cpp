// LoadPanel and LoadMenuBar: panels and menu bars from the JSON resource file, read anew
// on every call, with callbacks bound by exact name.
#include "common/ascii.h"
#include "platform/ui/core_state.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>

using json = nlohmann::json;
using namespace vp;
using namespace vp::detail;
namespace fs = std::filesystem;

namespace {

// The resource file: relative names are beside the program; the name's case does not count.
std::optional<fs::path> resolveFile(const char* name) {
  // An empty or null name fails at once. The directory is the name's own parent part, joined to
  // projectDir() when relative, so "res/ui.json" is looked for in projectDir()/res.
  if (!name || !*name) return std::nullopt;
  fs::path p(name);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path();
  if (p.is_relative()) dir = fs::path(projectDir()) / dir;
  std::error_code ec;
  // The exact spelling is tried first, and the directory is listed only when that is not a regular
  // file.
  fs::path exact = dir / p.filename();
  if (fs::is_regular_file(exact, ec)) return exact;
  // The listing gives the first entry whose file name matches ignoring ASCII case and that is a
  // regular file; any directory error ends the search with nullopt.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (ascii::equalsNoCase(it->path().filename().string(), p.filename().string()) && it->is_regular_file(ec))
      return it->path();
  return std::nullopt;
}

// Reads and parses the file; 0 or a uiErr code.
// The file is read at every load, as the engine does; the parsed form of the last text read
// is kept, so the same bytes are not parsed again (start-up loads three panels and a menu
// bar from one file, and parsing costs many times the reading).
struct ParsedResource {
  // bytes holds the full text of the last successful parse and doc holds its parsed form, shared
  // with any caller that still holds it.
  std::string bytes;
  std::shared_ptr<const json> doc;
};
// It is replaced only after a parse that succeeds, so a bad file leaves the previous parse in
// place.
ParsedResource lastResource;

// On success `out` shares the cached parse; on any error `out` is left unchanged.
int readResource(const char* name, std::shared_ptr<const json>& out) {
  auto path = resolveFile(name);
  if (!path) return uiErr::fileNotFound;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return uiErr::fileIo;  // there, but not readable
  // In blocks, not a character at a time: start-up reads the file four times.
  std::string bytes;
  char block[16384];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<std::size_t>(in.gcount()));
  // Reaching end of file sets only eof and fail, so bad() is left to mark a real read error.
  if (in.bad()) return uiErr::fileIo;
  if (!lastResource.doc || bytes != lastResource.bytes) {
    // Parsing without exceptions gives a discarded value on malformed text, and the top level must
    // also be an object.
    auto doc = std::make_shared<const json>(json::parse(bytes, nullptr, false));
    if (doc->is_discarded() || !doc->is_object()) return uiErr::badResource;
    lastResource = {std::move(bytes), std::move(doc)};
  }
  out = lastResource.doc;
  return 0;
}

// Gives the first object in the array member `list` whose "id" is a JSON integer equal to id. A
// missing or non-array list, or no match, gives nullptr, and an id written as 3.0 does not match
// 3.
const json* findById(const json& doc, const char* list, int id) {
  auto it = doc.find(list);
  if (it == doc.end() || !it->is_array()) return nullptr;
  for (const json& e : *it)
    if (e.is_object() && e.contains("id") && e["id"].is_number_integer() && e["id"].get<long long>() == id) return &e;
  return nullptr;
}

// Typed readers that never throw: a missing or mistyped member gives the default.
int getInt(const json& j, const char* key, int def) {
  auto it = j.find(key);
  // Any JSON number is accepted and goes through toInt, so 12.0 counts as well as 12.
  if (it == j.end() || !it->is_number()) return def;
  return toInt(it->get<double>());
}
double getDouble(const json& j, const char* key, double def) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : def;
}
bool getBool(const json& j, const char* key, bool def) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (it->is_boolean()) return it->get<bool>();
  // A number counts as true when nonzero, so 0 is false and 2 is true.
  if (it->is_number()) return it->get<double>() != 0;
  return def;
}
std::string getText(const json& j, const char* key, const std::string& def = "") {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

// Integers become int through toInt, other numbers become double, booleans become int 1 or 0 and
// strings become text; null, arrays and objects give an empty Value.
Value jsonValue(const json& j) {
  if (j.is_number_integer()) return toInt(j.get<double>());
  if (j.is_number()) return j.get<double>();
  if (j.is_boolean()) return j.get<bool>() ? 1 : 0;
  if (j.is_string()) return j.get<std::string>();
  return {};
}

// Matches ignoring ASCII case, so "Numeric" and "NUMERIC" both work; an unknown kind gives
// nullopt, which readControl turns into badResource.
std::optional<CtrlKind> kindOf(const std::string& k) {
  static const std::pair<const char*, CtrlKind> kinds[] = {
      {"numeric", CtrlKind::Numeric},   {"string", CtrlKind::String},
      {"textmsg", CtrlKind::TextMessage}, {"textbox", CtrlKind::TextBox},
      {"ring", CtrlKind::Ring},         {"binary", CtrlKind::BinarySwitch},
      {"checkbox", CtrlKind::CheckBox}, {"button", CtrlKind::CommandButton},
      {"led", CtrlKind::Led},           {"timer", CtrlKind::Timer},
      {"graph", CtrlKind::Graph},       {"table", CtrlKind::Table},
      {"tab", CtrlKind::Tab},           {"decoration", CtrlKind::Decoration},
  };
  for (auto& [name, kind] : kinds)
    if (ascii::equalsNoCase(k, name)) return kind;
  return std::nullopt;
}

// Turns whatever a model's fromResource returns (a shared_ptr, a unique_ptr, a raw pointer or a
// model object) into a shared_ptr; a raw pointer's ownership passes to the result.
template <class Model, class Made>
std::shared_ptr<Model> shared(Made&& m) {
  using M = std::decay_t<Made>;
  if constexpr (std::is_same_v<M, std::shared_ptr<Model>>) return m;
  else if constexpr (std::is_same_v<M, std::unique_ptr<Model>>) return std::shared_ptr<Model>(std::move(m));
  else if constexpr (std::is_pointer_v<M>) return std::shared_ptr<Model>(m);
  else return std::make_shared<Model>(std::forward<Made>(m));
}

// A panel as read, before it has handles: its controls, and for each tab control the
// pages (themselves unread panels).
struct PanelDraft {
  Panel panel;
  // readControl adds one entry for each tab control, in reading order; commit then turns each page
  // into a panel whose parent is this panel.
  std::vector<std::pair<int, std::vector<PanelDraft>>> tabs;  // tab control id -> pages
};

// A control without a callback name needs no binding. A named one must be registered in
// ui.functions with a control callback, or the load fails with callbackNotBound.
int bindControl(Control& c) {
  if (c.callbackName.empty()) return 0;
  auto it = ui.functions.find(c.callbackName);
  if (it == ui.functions.end() || !it->second.control) return uiErr::callbackNotBound;
  c.callback = it->second.control;
  return 0;
}

int readControls(const json& list, PanelDraft& draft);

int readControl(const json& j, Control& c, PanelDraft& owner) {
  // The id must be a JSON integer; a control without one, or an entry that is not an object, fails
  // the whole panel.
  if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer()) return uiErr::badResource;
  c.id = toInt(j["id"].get<double>());
  auto kind = kindOf(getText(j, "kind"));
  if (!kind) return uiErr::badResource;
  c.kind = *kind;
  c.label = getText(j, "label");
  c.top = getInt(j, "top", 0);
  c.left = getInt(j, "left", 0);
  // Sizes default to 100 by 24 and are never negative; precision is kept within 0..15.
  c.width = std::max(0, getInt(j, "width", 100));
  c.height = std::max(0, getInt(j, "height", 24));
  c.callbackName = getText(j, "callback");
  c.dimmed = getBool(j, "dimmed", false);
  c.visible = getBool(j, "visible", true);
  c.precision = std::clamp(getInt(j, "precision", 2), 0, 15);
  if (j.contains("min") && j["min"].is_number()) { c.hasMin = true; c.minValue = j["min"].get<double>(); }
  if (j.contains("max") && j["max"].is_number()) { c.hasMax = true; c.maxValue = j["max"].get<double>(); }
  c.maxLength = std::max(0, getInt(j, "maxLength", 0));
  c.onText = getText(j, "onText", c.onText);
  c.offText = getText(j, "offText", c.offText);
  c.interval = getDouble(j, "interval", 1.0);
  // This also catches NaN, because every comparison with NaN is false: a zero, negative or NaN
  // interval becomes 1.0.
  if (!(c.interval > 0)) c.interval = 1.0;
  c.enabled = getBool(j, "enabled", true);
  // Only keys that are whole decimal integers are kept, so "12" sets attribute 12 while "12a" or
  // an empty key is skipped.
  if (auto a = j.find("attributes"); a != j.end() && a->is_object())
    for (auto& [key, val] : a->items()) {
      char* end = nullptr;
      long n = std::strtol(key.c_str(), &end, 10);
      if (end && *end == '\0' && !key.empty()) c.attributes[static_cast<int>(n)] = jsonValue(val);
    }

  // dataType decides whether numeric values are held as double or int; anything but "double" (in
  // any case) means int.
  const bool isDouble = ascii::equalsNoCase(getText(j, "dataType", "int"), "double");
  const Value zero = isDouble ? Value(0.0) : Value(0);
  Value initial = j.contains("value") ? jsonValue(j["value"]) : Value{};
  switch (c.kind) {
    case CtrlKind::Numeric:
    case CtrlKind::BinarySwitch:
    case CtrlKind::CheckBox:
    case CtrlKind::Led:
      c.value = zero;
      // The value stays a zero of that type unless the resource gives a number, which convertLike
      // turns into the same type.
      if (isNumber(initial)) convertLike(zero, initial, c.value);
      break;
    case CtrlKind::String:
    case CtrlKind::TextMessage:
    case CtrlKind::TextBox:
      // A non-text initial value is dropped and the control starts with an empty text.
      c.value = std::holds_alternative<std::string>(initial) ? initial : Value(std::string());
      break;
    case CtrlKind::CommandButton:
      c.value = 0;
      break;
    case CtrlKind::Ring: {
      if (auto items = j.find("items"); items != j.end() && items->is_array())
        for (const json& it : *items) {
          if (!it.is_object()) return uiErr::badResource;
          RingItem item{getText(it, "label"), {}};
          // An item without a value takes its index, so the third item has value 2. Text values
          // are kept as they are; numbers must convert to the control's data type or the panel
          // fails.
          Value v = it.contains("value") ? jsonValue(it["value"]) : Value(static_cast<int>(c.items.size()));
          if (std::holds_alternative<std::string>(v)) item.value = v;  // a ring of texts
          else if (!convertLike(zero, v, item.value)) return uiErr::badResource;
          c.items.push_back(std::move(item));
        }
      if (!c.items.empty()) {
        c.selected = 0;
        // The first item equal to the initial value is selected. Numbers are compared as doubles,
        // so an initial 2 matches an item of 2.0; with no match the first item stays selected.
        for (std::size_t i = 0; i < c.items.size(); ++i)
          if (isNumber(initial) && isNumber(c.items[i].value) ? toDouble(initial) == toDouble(c.items[i].value)
                                                             : initial == c.items[i].value) {
            c.selected = static_cast<int>(i);
            break;
          }
        c.value = c.items[c.selected].value;
      } else {
        // An empty ring holds a zero of its data type, and its selection is not set here.
        c.value = zero;
      }
      break;
    }
    case CtrlKind::Tab: {
      c.value = 0;
      std::vector<PanelDraft> pages;
      if (auto ps = j.find("pages"); ps != j.end() && ps->is_array())
        for (const json& pj : *ps) {
          if (!pj.is_object()) return uiErr::badResource;
          // Each page is a draft panel of the tab control's size, numbered by its position. Its
          // controls are read recursively, so a tab control inside a page is recorded in
          // page.tabs.
          PanelDraft page;
          page.panel.title = getText(pj, "label");
          page.panel.width = c.width;
          page.panel.height = c.height;
          page.panel.tabControl = c.id;
          page.panel.pageIndex = static_cast<int>(pages.size());
          page.panel.visible = true;
          page.panel.callbackName = getText(pj, "callback");
          if (!page.panel.callbackName.empty()) {
            auto f = ui.functions.find(page.panel.callbackName);
            // A page callback must be registered as a panel callback, not as a control callback.
            if (f == ui.functions.end() || !f->second.panel) return uiErr::callbackNotBound;
            page.panel.callback = f->second.panel;
          }
          if (auto cs = pj.find("controls"); cs != pj.end())
            if (int e = readControls(*cs, page)) return e;
          c.pageLabels.push_back(page.panel.title);
          pages.push_back(std::move(page));
        }
      // This entry is recorded even when there are no pages, so commit still sets the control's
      // page list, possibly to an empty one.
      owner.tabs.emplace_back(c.id, std::move(pages));
      break;
    }
    case CtrlKind::Graph:
      // Each graph or table control gets its own model built from its own JSON object.
      c.graph = shared<GraphModel>(GraphModel::fromResource(j));
      break;
    case CtrlKind::Table:
      c.table = shared<TableModel>(TableModel::fromResource(j));
      break;
    case CtrlKind::Timer:
    case CtrlKind::Decoration:
      break;
  }
  // Binding comes last, so the control is fully read before its callback name is checked.
  return bindControl(c);
}

int readControls(const json& list, PanelDraft& draft) {
  if (!list.is_array()) return uiErr::badResource;
  for (const json& j : list) {
    Control c;
    if (int e = readControl(j, c, draft)) return e;
    // Ids must be unique within one panel or page; a second control with the same id fails the
    // load.
    if (draft.panel.controls.count(c.id)) return uiErr::badResource;  // numbers are unique
    draft.panel.controls.emplace(c.id, std::move(c));
  }
  return 0;
}

// Gives the draft and its pages handles and puts them into the core.
int commit(PanelDraft& draft, int parent) {
  // Handles are taken for the parent first and then for its pages in order, so pages have larger
  // handles than their parent; a negative handle is an error and is passed back.
  int handle = newHandle();
  if (handle < 0) return handle;
  draft.panel.handle = handle;
  draft.panel.parent = parent;
  for (auto& [tabId, pages] : draft.tabs) {
    std::vector<int> handles;
    for (auto& page : pages) {
      // Pages are committed, with this panel's handle as their parent, before this panel is placed
      // in ui.panels.
      int h = commit(page, handle);
      if (h < 0) return h;
      handles.push_back(h);
    }
    // operator[] on the tab id finds the control read earlier, which now gets its page handles in
    // page order.
    draft.panel.controls[tabId].pages = handles;
  }
  // The parent goes before its pages in load order, so place it ahead of them.
  ui.panels.emplace(handle, std::move(draft.panel));
  auto firstPage = std::find_if(ui.panelOrder.begin(), ui.panelOrder.end(),
                                [&](int h) { return ui.panels.at(h).parent == handle; });
  // A commit whose panel has no pages appends its handle at the end, because find_if finds
  // nothing, and a parent is inserted before its first page. For example, with order [1] and
  // parent 5 with pages 6 and 7, the pages make [1,6,7] and then 5 goes before 6, giving
  // [1,5,6,7].
  ui.panelOrder.insert(firstPage, handle);
  return handle;
}

}  // namespace

// Gives the found file's path; when no file is found it gives the path the name would have, with a
// relative name joined to projectDir().
std::string ResourceFilePath(const char* resourceFile) {
  if (auto path = resolveFile(resourceFile)) return path->string();
  fs::path p(resourceFile ? resourceFile : "");
  return p.is_relative() ? (fs::path(projectDir()) / p).string() : p.string();
}

int LoadPanel(int parentPanel, const char* resourceFile, int panelResourceId) {
  // A parent of 0 loads a top-level panel; any other parent must be an existing panel.
  if (parentPanel != 0 && !findPanel(parentPanel)) return uiErr::invalidPanel;
  std::shared_ptr<const json> doc;
  if (int e = readResource(resourceFile, doc)) return e;
  const json* pj = findById(*doc, "panels", panelResourceId);
  if (!pj) return uiErr::resourceNotFound;
  PanelDraft draft;
  Panel& p = draft.panel;
  p.resourceId = panelResourceId;
  p.title = getText(*pj, "title");
  // Size defaults to 640 by 480 and is kept at least 1; position defaults to 40,40.
  p.width = std::max(1, getInt(*pj, "width", 640));
  p.height = std::max(1, getInt(*pj, "height", 480));
  p.top = getInt(*pj, "top", 40);
  p.left = getInt(*pj, "left", 40);
  p.callbackName = getText(*pj, "callback");
  if (!p.callbackName.empty()) {
    auto f = ui.functions.find(p.callbackName);
    if (f == ui.functions.end() || !f->second.panel) return uiErr::callbackNotBound;
    p.callback = f->second.panel;
  }
  // All reading finishes before commit, so a failed read or binding leaves no handle or panel in
  // the core.
  if (auto cs = pj->find("controls"); cs != pj->end())
    if (int e = readControls(*cs, draft)) return e;
  int handle = commit(draft, parentPanel);
  if (handle < 0) return handle;
  // The backend hears of the panel only after the panel and all its pages are in the core.
  backend().panelLoaded(handle);
  return handle;
}

int LoadMenuBar(int panel, const char* resourceFile, int menuBarResourceId) {
  if (!findPanel(panel)) return uiErr::invalidPanel;
  std::shared_ptr<const json> doc;
  if (int e = readResource(resourceFile, doc)) return e;
  const json* mj = findById(*doc, "menubars", menuBarResourceId);
  if (!mj) return uiErr::resourceNotFound;
  MenuBar bar;
  bar.resourceId = menuBarResourceId;
  bar.panel = panel;
  // A missing "menus" member gives a bar with no menus; a "menus" member that is not an array
  // fails the load.
  if (auto ms = mj->find("menus"); ms != mj->end()) {
    if (!ms->is_array()) return uiErr::badResource;
    for (const json& m : *ms) {
      if (!m.is_object()) return uiErr::badResource;
      // A missing menu id defaults to 0, and a non-array "items" gives a menu with no items.
      Menu menu{getInt(m, "id", 0), getText(m, "label"), {}};
      if (auto is = m.find("items"); is != m.end() && is->is_array())
        for (const json& ij : *is) {
          if (!ij.is_object()) return uiErr::badResource;
          MenuItem item;
          item.id = getInt(ij, "id", 0);
          item.label = getText(ij, "label");
          item.shortcut = getText(ij, "shortcut");
          item.callbackName = getText(ij, "callback");
          item.separator = getBool(ij, "separator", false);
          item.dimmed = getBool(ij, "dimmed", false);
          if (!item.callbackName.empty()) {
            auto f = ui.functions.find(item.callbackName);
            // An item callback must be registered as a menu callback.
            if (f == ui.functions.end() || !f->second.menu) return uiErr::callbackNotBound;
            item.callback = f->second.menu;
          }
          menu.items.push_back(std::move(item));
        }
      bar.menus.push_back(std::move(menu));
    }
  }
  // The handle is taken only after the whole bar is read and bound, so an error above leaves the
  // core unchanged.
  int handle = newHandle();
  if (handle < 0) return handle;
  bar.handle = handle;
  // A panel carries one menu bar: a new one replaces the old.
  if (Panel* p = findPanel(panel)) {
    // A menuBar of 0 means the panel had no bar, so nothing is erased.
    if (p->menuBar) ui.menuBars.erase(p->menuBar);
    p->menuBar = handle;
  }
  ui.menuBars.emplace(handle, std::move(bar));
  backend().menuBarLoaded(handle);
  return handle;
}
