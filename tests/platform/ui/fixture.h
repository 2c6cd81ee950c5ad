// A small resource file with a control of every kind, and callbacks that count events.
#pragma once

#include "platform/ui/userint.h"

#include <string>
#include <vector>

namespace uitest {

// Panel 1 holds the full layout that most tests load. Panels 2, 3 and 4 each fail to load in one
// way: a callback name that is not in the table, a control callback used as a panel callback, and
// an unknown kind. Menu bar 2 binds a control callback to a menu item and fails in the same way.
// The tab pages reuse control ids 2 and 3, which works because each page is its own panel.
inline const char* resourceJson = R"({
  "panels": [
    { "id": 1, "title": "Main", "width": 400, "height": 300, "callback": "pMain",
      "controls": [
        { "id": 2, "kind": "numeric", "label": "Count", "top": 20, "left": 10, "width": 80, "height": 22,
          "dataType": "int", "value": 7, "callback": "cCtrl" },
        { "id": 3, "kind": "numeric", "label": "Level", "top": 60, "left": 10, "width": 80, "height": 22,
          "dataType": "double", "value": 2.5, "precision": 1 },
        { "id": 4, "kind": "string", "label": "Name", "top": 100, "left": 10, "width": 120, "height": 22, "value": "abc" },
        { "id": 5, "kind": "ring", "label": "Port", "top": 140, "left": 10, "width": 80, "height": 22,
          "dataType": "int", "value": 3, "callback": "cCtrl",
          "items": [ {"label": "COM1", "value": 1}, {"label": "COM2", "value": 2}, {"label": "COM3", "value": 3} ] },
        { "id": 6, "kind": "binary", "label": "Sleep", "top": 180, "left": 10, "width": 80, "height": 22,
          "onText": "Yes", "offText": "No" },
        { "id": 7, "kind": "button", "label": "OK", "top": 220, "left": 10, "width": 80, "height": 26, "callback": "cCtrl" },
        { "id": 8, "kind": "textmsg", "label": "", "top": 260, "left": 10, "width": 200, "height": 20, "value": "ready" },
        { "id": 9, "kind": "timer", "interval": 1.0, "callback": "cCtrl" },
        { "id": 10, "kind": "led", "top": 20, "left": 200, "width": 16, "height": 16 },
        { "id": 11, "kind": "checkbox", "label": "Keep", "top": 50, "left": 200, "width": 80, "height": 20, "value": 1 },
        { "id": 12, "kind": "decoration", "label": "Section", "top": 80, "left": 150, "width": 240, "height": 200 },
        { "id": 13, "kind": "tab", "top": 100, "left": 160, "width": 220, "height": 170,
          "pages": [
            { "label": "First", "controls": [
              { "id": 2, "kind": "numeric", "top": 30, "left": 10, "width": 60, "height": 22, "value": 11 },
              { "id": 3, "kind": "string", "top": 60, "left": 10, "width": 60, "height": 22, "value": "p0" } ] },
            { "label": "Second", "controls": [
              { "id": 2, "kind": "numeric", "top": 30, "left": 10, "width": 60, "height": 22, "dataType": "double", "value": 0.5 } ] }
          ] },
        { "id": 14, "kind": "numeric", "top": 280, "left": 300, "width": 60, "height": 18, "attributes": { "840": 1 } }
      ] },
    { "id": 2, "title": "Unbound", "controls": [ { "id": 1, "kind": "button", "callback": "nobodyHasThis" } ] },
    { "id": 3, "title": "Wrong form", "callback": "cCtrl" },
    { "id": 4, "title": "Bad kind", "controls": [ { "id": 1, "kind": "spinner" } ] }
  ],
  "menubars": [
    { "id": 1, "menus": [ { "id": 2, "label": "&File", "items": [
        { "id": 3, "label": "&Open...", "shortcut": "Ctrl+O", "callback": "mOpen" },
        { "separator": true },
        { "id": 5, "label": "E&xit", "callback": "mOpen" } ] } ] },
    { "id": 2, "menus": [ { "id": 2, "label": "Bad", "items": [ { "id": 3, "label": "x", "callback": "cCtrl" } ] } ] }
  ]
})";

// One recorded callback call. Menu events put the bar in the event field and the item in the
// control field.
struct Seen {
  int panel, control, event, data1;
};
// These are shared by every test that includes this header, and each fixture's SetUp empties them
// through clearSeen; being inline, each is one object across all files that include it.
inline std::vector<Seen> controlEvents;
inline std::vector<Seen> panelEvents;
inline std::vector<Seen> menuEvents;
// The value cCtrl returns, so that tests can check that dispatch passes a callback's result back
// to its caller.
inline int callbackResult = 0;

// Control callback: it records panel, control, event and data1, and ignores the callback data and
// data2.
inline int cCtrl(int panel, int control, int event, void*, int d1, int) {
  controlEvents.push_back({panel, control, event, d1});
  return callbackResult;
}
inline int pMain(int panel, int event, void*, int d1, int) {
  panelEvents.push_back({panel, 0, event, d1});
  return 0;
}
// Menu callback: the fourth parameter is the panel the bar belongs to and goes in the panel field,
// while the bar goes in the event field.
inline void mOpen(int bar, int item, void*, int panel) { menuEvents.push_back({panel, item, bar, 0}); }

// Each entry fills only the slot for its kind of callback (control, panel or menu), so a resource
// that uses a name in another kind's place fails to load.
inline const ExternalFunction functions[] = {
    {"cCtrl", cCtrl, nullptr, nullptr},
    {"pMain", nullptr, pMain, nullptr},
    {"mOpen", nullptr, nullptr, mOpen},
};

// callbackResult is reset too, so a test that changes it cannot affect the next test.
inline void clearSeen() {
  controlEvents.clear();
  panelEvents.clear();
  menuEvents.clear();
  callbackResult = 0;
}

}  // namespace uitest
