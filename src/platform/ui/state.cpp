// SavePanelState / RecallPanelState: the panel state file.
//
// The file is INI text with one section per state, "[State<n>]", and one line per saved
// control, "control<N> = <value>"; controls of tab pages are "page<P>.control<N>". Numbers
// are written as decimal text (reals in their shortest exact form), texts in double quotes
// with \\ \" \n \r \t escaped. Saving a state rewrites only its own section and leaves every
// other line of the file as it was.
#include "common/ascii.h"
#include "platform/ui/core_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

using namespace vp;
using namespace vp::detail;

namespace {

bool savedKind(CtrlKind k) {
  switch (k) {
    case CtrlKind::Numeric:
    case CtrlKind::String:
    case CtrlKind::Ring:
    case CtrlKind::BinarySwitch:
    case CtrlKind::CheckBox:
    case CtrlKind::Led:
      return true;
    default:
      return false;
  }
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += ch;
    }
  }
  return out + "\"";
}

std::string unquote(const std::string& s) {
  if (s.size() < 2 || s.front() != '"') return s;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == '"') break;
    if (ch == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string sectionName(int state) { return "State" + std::to_string(state); }

// Is this line the header of a section, and which?
bool sectionHeader(const std::string& line, std::string& name) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = trim(t.substr(1, close - 1));
  return true;
}

void appendControls(const Panel& p, const std::string& prefix, std::string& out) {
  for (const auto& [id, c] : p.controls) {
    if (!savedKind(c.kind)) continue;
    if (c.kind == CtrlKind::Ring && c.selected < 0) continue;
    const Value& v = c.value;
    std::string text = std::holds_alternative<std::string>(v) ? quote(std::get<std::string>(v)) : valueText(v);
    out += prefix + "control" + std::to_string(id) + " = " + text + "\n";
  }
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The file's lines without their line ends; a UTF-8 byte-order mark that an editor put
// before the first line is no text of it (`bom` tells whether there was one).
std::vector<std::string> readLines(const std::string& file, bool& exists, bool& bom) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  exists = static_cast<bool>(in);
  bom = false;
  std::string line;
  while (std::getline(in, line)) {
    if (lines.empty() && line.compare(0, byteOrderMark.size(), byteOrderMark) == 0) {
      line.erase(0, byteOrderMark.size());
      bom = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Parses `text` as a value of the control's own type.
bool parseFor(const Control& c, const std::string& raw, Value& out) {
  const Value& like = c.value;
  std::string text = unquote(raw);
  if (std::holds_alternative<std::string>(like)) {
    out = text;
    return true;
  }
  if (!isNumber(like)) return false;
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(s, &end);
  if (end == s || *end != '\0') return false;
  if (std::holds_alternative<int>(like)) out = toInt(d);
  else out = d;
  return true;
}

void recallInto(Panel& p, const std::map<std::string, std::string>& items, const std::string& prefix) {
  for (auto& [id, c] : p.controls) {
    if (!savedKind(c.kind)) continue;
    auto it = items.find(prefix + "control" + std::to_string(id));
    if (it == items.end()) continue;
    Value v;
    if (!parseFor(c, it->second, v)) continue;
    if (c.kind == CtrlKind::Ring) {
      for (std::size_t i = 0; i < c.items.size(); ++i)
        if (isNumber(v) ? toDouble(c.items[i].value) == toDouble(v) : c.items[i].value == v) {
          c.selected = static_cast<int>(i);
          c.value = c.items[i].value;
          break;
        }
    } else {
      c.value = v;
    }
    backend().controlChanged(p.handle, id);
  }
}

}  // namespace

int SavePanelState(int panel, const char* stateFile, int state) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  if (!stateFile || !*stateFile) return uiErr::fileIo;

  std::string section = "[" + sectionName(state) + "]\n";
  appendControls(*p, "", section);
  for (const auto& [id, c] : p->controls) {
    if (c.kind != CtrlKind::Tab) continue;
    for (std::size_t i = 0; i < c.pages.size(); ++i)
      if (Panel* page = findPanel(c.pages[i])) appendControls(*page, "page" + std::to_string(i) + ".", section);
  }

  bool exists = false, bom = false;
  std::vector<std::string> lines = readLines(stateFile, exists, bom);
  std::string out(bom ? byteOrderMark : std::string_view());  // the file keeps its mark
  bool written = false, skipping = false;
  for (const std::string& line : lines) {
    std::string name;
    if (sectionHeader(line, name)) {
      skipping = ascii::equalsNoCase(name, sectionName(state));
      if (skipping && !written) {
        out += section;
        written = true;
      }
      if (skipping) continue;
    }
    if (!skipping) out += line + "\n";
  }
  if (!written) {
    if (out.size() > (bom ? byteOrderMark.size() : 0) && out.substr(out.size() >= 2 ? out.size() - 2 : 0) != "\n\n") out += "\n";
    out += section;
  }

  // Write beside the file, then rename, so a failed write never leaves half a file.
  std::string temp = std::string(stateFile) + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return uiErr::fileIo;
    f << out;
    f.flush();
    if (!f) {
      std::remove(temp.c_str());
      return uiErr::fileIo;
    }
  }
  if (std::rename(temp.c_str(), stateFile) != 0) {
    std::remove(temp.c_str());
    return uiErr::fileIo;
  }
  return 0;
}

int RecallPanelState(int panel, const char* stateFile, int state) {
  Panel* p = findPanel(panel);
  if (!p) return uiErr::invalidPanel;
  if (!stateFile || !*stateFile) return uiErr::noState;
  bool exists = false, bom = false;
  std::vector<std::string> lines = readLines(stateFile, exists, bom);
  if (!exists) return uiErr::noState;

  std::map<std::string, std::string> items;  // key -> raw value; the first of equal keys counts
  bool inSection = false, found = false;
  for (const std::string& line : lines) {
    std::string name;
    if (sectionHeader(line, name)) {
      inSection = ascii::equalsNoCase(name, sectionName(state));
      found = found || inSection;
      continue;
    }
    if (!inSection) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    if (!key.empty() && !items.count(key)) items.emplace(key, trim(line.substr(eq + 1)));
  }
  if (!found) return uiErr::noState;

  recallInto(*p, items, "");
  std::vector<std::pair<int, std::vector<int>>> tabs;
  for (const auto& [id, c] : p->controls)
    if (c.kind == CtrlKind::Tab) tabs.emplace_back(id, c.pages);
  for (auto& [id, pages] : tabs)
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (Panel* page = findPanel(pages[i])) recallInto(*page, items, "page" + std::to_string(i) + ".");
  return 0;
}
