// The toolkit-free core of the user interface: the state a program can observe (panels,
// controls, values, attributes, menus), kept here and shown by a backend. Tests inspect it
// directly; the Qt backend mirrors it into real windows.
#pragma once

#include "platform/ui/userint.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class GraphModel;  // platform/ui/graph.h
class TableModel;  // platform/ui/table.h

namespace vp {

enum class CtrlKind {
  Numeric,        // number field (int or double), optional up/down arrows
  String,         // editable one-line text
  TextMessage,    // read-only text
  TextBox,        // read-only multi-line text
  Ring,           // drop-down list of (label, value) items
  BinarySwitch,   // two states with on/off texts
  CheckBox,
  CommandButton,
  Led,
  Timer,          // invisible; ticks every `interval` seconds
  Graph,
  Table,
  Tab,            // tab control whose pages are child panels
  Decoration,     // frame / section heading with a text
};

using Value = std::variant<std::monostate, int, double, std::string>;

struct RingItem {
  std::string label;
  Value value;
};

struct Control {
  int id = 0;                 // control number from the resource file
  CtrlKind kind = CtrlKind::Decoration;
  std::string label;          // label / caption (attribute labelText)
  int top = 0, left = 0, width = 0, height = 0;
  Value value;                // current value; its alternative is the control's data type
  int precision = 2;          // digits shown for double values
  bool hasMin = false, hasMax = false;  // numeric range of the resource file
  int maxLength = 0;                   // string: longest text the user can type (0: any)
  double minValue = 0, maxValue = 0;
  int selected = -1;          // rings: index of the current item (-1: none)
  std::vector<RingItem> items;  // rings
  std::string onText = "On", offText = "Off";  // binary switch
  std::string callbackName;
  CtrlCallbackPtr callback = nullptr;
  bool dimmed = false;
  bool visible = true;
  int textColor = colour::black;
  int textBgColor = colour::white;
  double interval = 1.0;      // timers, seconds
  bool enabled = true;        // timers
  std::map<int, Value> attributes;  // every other attribute, read back unchanged
  std::vector<int> pages;     // tab control: panel handle of each page
  std::vector<std::string> pageLabels;
  std::shared_ptr<GraphModel> graph;  // kind Graph
  std::shared_ptr<TableModel> table;  // kind Table
  std::vector<int> hiddenMenuItems;   // built-in context-menu items hidden on it
};

struct MenuItem {
  int id = 0;
  std::string label;
  std::string shortcut;       // as Qt reads it ("Ctrl+O", "F12")
  std::string callbackName;
  MenuCallbackPtr callback = nullptr;
  bool separator = false;
  bool dimmed = false;
};

struct Menu {
  int id = 0;
  std::string label;
  std::vector<MenuItem> items;
};

struct MenuBar {
  int handle = 0;
  int resourceId = 0;
  int panel = 0;              // panel it is loaded onto
  std::vector<Menu> menus;
};

struct Panel {
  int handle = 0;
  int resourceId = 0;
  int parent = 0;             // parent panel handle (tab pages: the tab's panel)
  int tabControl = 0;         // for tab pages: the tab control on the parent
  int pageIndex = -1;         // for tab pages
  std::string title;
  int top = 0, left = 0, width = 640, height = 480;
  std::string callbackName;
  PanelCallbackPtr callback = nullptr;
  bool visible = false;
  int menuBar = 0;
  std::map<int, Control> controls;  // by control number
  std::map<int, Value> attributes;  // panel attributes without a meaning of their own
};

// Look-ups; null when the handle names nothing.
Panel* findPanel(int panel);
Control* findControl(int panel, int control);
MenuBar* findMenuBar(int menuBar);
std::vector<int> panelHandles();  // every loaded panel, in load order

// Delivering events as the engine does: these call the bound callback, if any, and return
// its result (0 when none is bound).
int dispatchControlEvent(int panel, int control, int event, int eventData1 = 0, int eventData2 = 0);
int dispatchPanelEvent(int panel, int event, int eventData1 = 0, int eventData2 = 0);
void dispatchMenuEvent(int menuBar, int menuItem);
// One timer period: every enabled timer control of every loaded panel gets its tick event.
void tickTimers();

// The folder the program runs from (resources, local.ini); set by InitRunTimeEngine.
const std::string& projectDir();
void setProjectDir(const std::string& dir);

// Forgets every panel, menu bar, binding and the quit state (tests start clean with it).
// The installed backend and the project dir stay.
void resetUserInterface();

// The handles of a panel's tab pages (every tab control, page order), for discarding and
// saving states.
std::vector<int> tabPagesOf(int panel);

// A value as the state file and the backends show it: int as decimal, double with
// `precision` digits (precision < 0: shortest form that reads back exactly), text as is.
std::string valueText(const Value& v, int precision = -1);

}  // namespace vp
