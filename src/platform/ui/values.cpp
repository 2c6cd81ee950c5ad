// Control values, control attributes and ring items.
#include "platform/ui/core_state.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"

#include <limits>

using namespace vp;
using namespace vp::detail;

namespace {

// Selects ring item `index` and copies that item's value into the control's value, so getValue can
// read the value without searching the items. An index outside 0..items.size()-1 returns
// invalidIndex and leaves the selection as it was; for example, with 3 items, index 3 is refused.
int selectRingItem(Control& c, int index) {
  if (index < 0 || index >= static_cast<int>(c.items.size())) return uiErr::invalidIndex;
  c.selected = index;
  c.value = c.items[index].value;
  return 0;
}

// Two numbers are compared by their double value, whichever alternative each one holds, so an int
// 2 matches a ring item holding 2.0. Any other pair falls back to plain Value equality.
bool sameValue(const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) return toDouble(a) == toDouble(b);
  return a == b;
}

// Rings are set by value. The first item whose value matches v is selected, so among duplicate
// values the lowest index wins. A value that matches no item gives invalidIndex and changes
// nothing.
int setValue(int panel, int control, const Value& v) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, control, c)) return e;
  switch (c->kind) {
    case CtrlKind::Ring: {
      for (std::size_t i = 0; i < c->items.size(); ++i)
        if (sameValue(c->items[i].value, v)) {
          selectRingItem(*c, static_cast<int>(i));
          // The ring case sends its own change notice and returns here, so the shared notice at
          // the end of the function runs only for the tab and default cases.
          backend().controlChanged(panel, control);
          return 0;
        }
      return uiErr::invalidIndex;
    }
    // These kinds hold no single value, so setting one is refused as a type mismatch.
    case CtrlKind::Graph:
    case CtrlKind::Table:
    case CtrlKind::Timer:
    case CtrlKind::Decoration:
      return uiErr::typeMismatch;
    case CtrlKind::Tab: {
      if (!isNumber(v)) return uiErr::typeMismatch;
      // A tab's value is a page index; a double is converted with toInt first.
      int page = std::holds_alternative<int>(v) ? std::get<int>(v) : toInt(std::get<double>(v));
      // For example, with 3 pages, pages 0 to 2 are accepted and page 3 gives invalidIndex.
      if (page < 0 || page >= static_cast<int>(c->pages.size())) return uiErr::invalidIndex;
      c->value = page;
      break;
    }
    default: {
      Value out;
      // convertLike turns v into the alternative of the current value. If it cannot, the value is
      // kept as it was and typeMismatch is returned.
      if (!convertLike(c->value, v, out)) return uiErr::typeMismatch;
      c->value = std::move(out);
    }
  }
  backend().controlChanged(panel, control);
  return 0;
}

int getValue(int panel, int control, Value& v) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, control, c)) return e;
  if (c->kind == CtrlKind::Graph || c->kind == CtrlKind::Table || c->kind == CtrlKind::Timer ||
      c->kind == CtrlKind::Decoration)
    return uiErr::typeMismatch;
  // A negative selection means no item is chosen, so the stored value is not reported.
  if (c->kind == CtrlKind::Ring && c->selected < 0) return uiErr::invalidIndex;  // empty ring
  v = c->value;
  return 0;
}

// Attributes the control keeps in fields of its own; every other number goes to the map.
int setAttr(int panel, int control, int attribute, const Value& v) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, control, c)) return e;
  // Graph and table controls try their own attribute handlers first. invalidAttribute from them
  // means the attribute is not theirs, so it falls through to the common attributes below. Any
  // other result, including an error, is returned after a change notice.
  if (c->kind == CtrlKind::Graph && c->graph) {
    int r = c->graph->setAttribute(attribute, v);
    if (r != uiErr::invalidAttribute) {
      backend().controlChanged(panel, control);
      return r;
    }
  }
  if (c->kind == CtrlKind::Table && c->table) {
    int r = c->table->setAttribute(attribute, v);
    if (r != uiErr::invalidAttribute) {
      backend().controlChanged(panel, control);
      return r;
    }
  }
  const bool text = std::holds_alternative<std::string>(v);
  auto asInt = [&] { return std::holds_alternative<int>(v) ? std::get<int>(v) : toInt(toDouble(v)); };
  bool timer = false;
  switch (attribute) {
    case attr::labelText:
    case attr::headingText:
      if (!text) return uiErr::typeMismatch;
      c->label = std::get<std::string>(v);
      break;
    case attr::onText:
    case attr::offText:
      if (!text) return uiErr::typeMismatch;
      (attribute == attr::onText ? c->onText : c->offText) = std::get<std::string>(v);
      break;
    // These five attributes share one numeric check, and then exactly one field is written.
    // Dimmed, visible and the two colours apply to any kind of control.
    case attr::dimmed:
    case attr::visible:
    case attr::textColor:
    case attr::textBgColor:
    case attr::timerEnabled:
      if (!isNumber(v)) return uiErr::typeMismatch;
      if (attribute == attr::dimmed) c->dimmed = asInt() != 0;
      if (attribute == attr::visible) c->visible = asInt() != 0;
      if (attribute == attr::textColor) c->textColor = asInt();
      if (attribute == attr::textBgColor) c->textBgColor = asInt();
      if (attribute == attr::timerEnabled) {
        // timerEnabled is accepted only on timer controls.
        if (c->kind != CtrlKind::Timer) return uiErr::invalidAttribute;
        c->enabled = asInt() != 0;
        timer = true;
      }
      break;
    case attr::timerInterval:
      if (c->kind != CtrlKind::Timer) return uiErr::invalidAttribute;
      // The interval must be a number strictly above zero. Written as !(x > 0), the test also
      // refuses NaN.
      if (!isNumber(v) || !(toDouble(v) > 0)) return uiErr::typeMismatch;
      c->interval = toDouble(v);
      timer = true;
      break;
    // On a ring, ctrlIndex selects an item by position. On a tab, it is the same as setting the
    // value, which sends its own notice and returns. Other kinds store it in the attribute map.
    case attr::ctrlIndex:
      if (c->kind == CtrlKind::Ring) {
        if (!isNumber(v)) return uiErr::typeMismatch;
        if (int e = selectRingItem(*c, asInt())) return e;
        break;
      }
      if (c->kind == CtrlKind::Tab) return setValue(panel, control, v);
      c->attributes[attribute] = v;
      break;
    default:
      c->attributes[attribute] = v;
  }
  // Timer attributes raise timerChanged before the general controlChanged.
  if (timer) backend().timerChanged(panel, control);
  backend().controlChanged(panel, control);
  return 0;
}

int getAttr(int panel, int control, int attribute, Value& v) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, control, c)) return e;
  // Delegation follows the same order as in setAttr: graph or table first, then the common
  // attributes.
  if (c->kind == CtrlKind::Graph && c->graph) {
    int r = c->graph->getAttribute(attribute, v);
    if (r != uiErr::invalidAttribute) return r;
  }
  if (c->kind == CtrlKind::Table && c->table) {
    int r = c->table->getAttribute(attribute, v);
    if (r != uiErr::invalidAttribute) return r;
  }
  switch (attribute) {
    case attr::labelText:
    case attr::headingText: v = c->label; return 0;
    case attr::onText: v = c->onText; return 0;
    case attr::offText: v = c->offText; return 0;
    case attr::dimmed: v = c->dimmed ? 1 : 0; return 0;
    case attr::visible: v = c->visible ? 1 : 0; return 0;
    case attr::textColor: v = c->textColor; return 0;
    case attr::textBgColor: v = c->textBgColor; return 0;
    case attr::timerEnabled:
      if (c->kind != CtrlKind::Timer) return uiErr::invalidAttribute;
      v = c->enabled ? 1 : 0;
      return 0;
    case attr::timerInterval:
      if (c->kind != CtrlKind::Timer) return uiErr::invalidAttribute;
      v = c->interval;
      return 0;
    // A ring reports its selected position, and a tab reports its value, which is the page index.
    case attr::ctrlIndex:
      if (c->kind == CtrlKind::Ring) {
        v = c->selected;
        return 0;
      }
      if (c->kind == CtrlKind::Tab) {
        v = c->value;
        return 0;
      }
      break;
    default: break;
  }
  // Every other attribute comes from the map, including ctrlIndex on kinds other than ring and
  // tab.
  auto it = c->attributes.find(attribute);
  v = it == c->attributes.end() ? Value{} : it->second;  // never set: 0 / empty text
  return 0;
}

// An empty Value, such as a map attribute that was never set, reads as 0. Text gives typeMismatch.
int readInt(const Value& v, int* out) {
  if (!out) return uiErr::nullPointer;
  if (std::holds_alternative<std::monostate>(v)) {
    *out = 0;
    return 0;
  }
  if (!isNumber(v)) return uiErr::typeMismatch;
  *out = std::holds_alternative<int>(v) ? std::get<int>(v) : toInt(std::get<double>(v));
  return 0;
}

int readDouble(const Value& v, double* out) {
  if (!out) return uiErr::nullPointer;
  if (std::holds_alternative<std::monostate>(v)) {
    *out = 0;
    return 0;
  }
  if (!isNumber(v)) return uiErr::typeMismatch;
  *out = toDouble(v);
  return 0;
}

// An empty Value reads as an empty string. copyText receives the caller's capacity for both
// strings.
int readText(const Value& v, char* out, std::size_t capacity) {
  if (!out) return uiErr::nullPointer;
  if (std::holds_alternative<std::monostate>(v)) {
    copyText("", out, capacity);
    return 0;
  }
  if (!std::holds_alternative<std::string>(v)) return uiErr::typeMismatch;
  copyText(std::get<std::string>(v), out, capacity);
  return 0;
}

// Unsigned values that fit in an int are stored as int; larger ones are stored as double. For
// example, 3000000000 becomes 3e9, so it never wraps to a negative int.
Value fromUnsigned(unsigned v) {
  if (v <= static_cast<unsigned>(std::numeric_limits<int>::max())) return static_cast<int>(v);
  return static_cast<double>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------
int SetCtrlVal(int panel, int control, int value) { return setValue(panel, control, value); }
int SetCtrlVal(int panel, int control, unsigned int value) { return setValue(panel, control, fromUnsigned(value)); }
int SetCtrlVal(int panel, int control, double value) { return setValue(panel, control, value); }
// A null pointer is refused before it is turned into a std::string.
int SetCtrlVal(int panel, int control, const char* value) {
  if (!value) return uiErr::nullPointer;
  return setValue(panel, control, std::string(value));
}

int GetCtrlVal(int panel, int control, int* value) {
  Value v;
  if (int e = getValue(panel, control, v)) return e;
  return readInt(v, value);
}

// Control errors are reported before the null-pointer check on the output.
int GetCtrlVal(int panel, int control, unsigned int* value) {
  Value v;
  if (int e = getValue(panel, control, v)) return e;
  if (!value) return uiErr::nullPointer;
  if (!isNumber(v)) return uiErr::typeMismatch;
  if (auto i = std::get_if<int>(&v)) {
    *value = static_cast<unsigned>(*i);
  } else {
    // Zero, negative values and NaN read as 0, values at or above 4294967295 are clamped to the
    // unsigned maximum, and anything else is truncated; for example, 12.9 becomes 12.
    double d = std::get<double>(v);
    *value = !(d > 0) ? 0u : d >= 4294967295.0 ? std::numeric_limits<unsigned>::max() : static_cast<unsigned>(d);
  }
  return 0;
}

int GetCtrlVal(int panel, int control, double* value) {
  Value v;
  if (int e = getValue(panel, control, v)) return e;
  return readDouble(v, value);
}

int GetCtrlVal(int panel, int control, char* value, std::size_t capacity) {
  Value v;
  if (int e = getValue(panel, control, v)) return e;
  return readText(v, value, capacity);
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) { return setAttr(panel, control, attribute, value); }
int SetCtrlAttribute(int panel, int control, int attribute, double value) { return setAttr(panel, control, attribute, value); }
int SetCtrlAttribute(int panel, int control, int attribute, const char* value) {
  if (!value) return uiErr::nullPointer;
  return setAttr(panel, control, attribute, std::string(value));
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
  Value v;
  if (int e = getAttr(panel, control, attribute, v)) return e;
  return readInt(v, value);
}

int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
  Value v;
  if (int e = getAttr(panel, control, attribute, v)) return e;
  return readDouble(v, value);
}

int GetCtrlAttribute(int panel, int control, int attribute, char* value, std::size_t capacity) {
  Value v;
  if (int e = getAttr(panel, control, attribute, v)) return e;
  return readText(v, value, capacity);
}

namespace {
// The checks run in order: control lookup, ring kind, null label, then index. The new value is
// converted to the alternative of the item's current value. If that item is selected, the
// control's value is updated too, so getValue returns the new value.
int replaceItem(int panel, int control, int index, const char* label, const Value& value) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, control, c)) return e;
  if (c->kind != CtrlKind::Ring) return uiErr::invalidControl;
  if (!label) return uiErr::nullPointer;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return uiErr::invalidIndex;
  RingItem& item = c->items[index];
  Value out;
  if (!convertLike(item.value, value, out)) return uiErr::typeMismatch;
  item.label = label;
  item.value = out;
  if (c->selected == index) c->value = out;
  backend().controlChanged(panel, control);
  return 0;
}
}  // namespace

int ReplaceListItem(int panel, int control, int index, const char* label, int value) {
  return replaceItem(panel, control, index, label, value);
}
int ReplaceListItem(int panel, int control, int index, const char* label, double value) {
  return replaceItem(panel, control, index, label, value);
}

// Only rings have items; any other control gives invalidControl before the output pointer is
// checked.
int GetNumListItems(int panel, int control, int* count) {
  Control* c = nullptr;
  if (int e = lookupControl(panel, control, c)) return e;
  if (c->kind != CtrlKind::Ring) return uiErr::invalidControl;
  if (!count) return uiErr::nullPointer;
  *count = static_cast<int>(c->items.size());
  return 0;
}
