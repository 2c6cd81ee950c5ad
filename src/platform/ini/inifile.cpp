// INI-file reader: parses a whole file into sections and items once, then answers
// look-ups from memory. See inifile.h for the syntax.
#include "platform/ini/inifile.h"

#include "common/ascii.h"
#include "common/utf8.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t maxLineLength = 255;

struct Item {
  std::string key;
  std::string value;
};

struct Section {
  std::string name;
  std::vector<Item> items;
  std::unordered_map<std::string, std::size_t> byKey;  // folded key -> index in items
};

struct IniObject {
  std::vector<Section> sections;
  std::unordered_map<std::string, std::size_t> byName;  // folded name -> index in sections
  long current = -1;                                     // index of the section being read
};

struct IniRegistry {
  std::map<int, std::unique_ptr<IniObject>> objects;
  int nextHandle = 1;
};
IniRegistry registry;

IniObject* find(IniText handle) {
  auto it = registry.objects.find(handle);
  return it == registry.objects.end() ? nullptr : it->second.get();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The form under which a name is matched: without surrounding blanks, in small letters.
std::string fold(std::string_view name) { return ascii::lowered(trim(name)); }

void addSection(IniObject& ini, std::string_view name) {
  std::string folded = fold(name);
  auto it = ini.byName.find(folded);
  if (it != ini.byName.end()) {
    ini.current = static_cast<long>(it->second);
    return;
  }
  ini.byName.emplace(std::move(folded), ini.sections.size());
  ini.sections.push_back(Section{std::string(trim(name)), {}, {}});
  ini.current = static_cast<long>(ini.sections.size() - 1);
}

void addItem(IniObject& ini, std::string_view key, std::string_view value) {
  if (ini.current < 0) return;  // before the first section
  Section& s = ini.sections[static_cast<std::size_t>(ini.current)];
  std::string folded = fold(key);
  if (s.byKey.count(folded)) return;  // the first of two equal keys counts
  s.byKey.emplace(std::move(folded), s.items.size());
  s.items.push_back(Item{std::string(key), std::string(value)});
}

void parseLine(IniObject& ini, std::string_view line) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';') return;
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    addSection(ini, trim(t.substr(1, t.size() - 2)));
    return;
  }
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = trim(t.substr(0, eq));
  std::string_view value = trim(t.substr(eq + 1));
  if (key.empty() || value.empty()) return;
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  addItem(ini, key, value);
}

int readFile(IniObject& ini, const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return iniErr::fileNotFound;
  struct stat st{};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return iniErr::fileNotFound;
  }
  // A line keeps up to three bytes past its limit until it ends, so that the cut can go
  // before a UTF-8 letter that does not fit whole.
  constexpr std::size_t kept = maxLineLength + 3;
  std::string line;
  line.reserve(kept);
  bool cut = false;  // a NUL or the length limit ended the readable part of the line
  bool lastWasCr = false;
  auto endLine = [&] {
    line.resize(utf8::cutLength(line, maxLineLength));
    parseLine(ini, line);
    line.clear();
    cut = false;
  };
  auto feed = [&](const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      char c = bytes[i];
      if (c == '\n') {
        if (!lastWasCr) endLine();  // CR LF ends one line, not two
        lastWasCr = false;
        continue;
      }
      if (c == '\r') {
        endLine();
        lastWasCr = true;
        continue;
      }
      lastWasCr = false;
      if (cut) continue;
      if (c == '\0' || line.size() >= kept) {
        cut = true;
        continue;
      }
      line.push_back(c);
    }
  };
  char buf[4096];
  // Editors may put a UTF-8 byte-order mark before the first line: it is no text.
  std::size_t n = std::fread(buf, 1, 3, f);
  if (n == 3 && std::memcmp(buf, "\xEF\xBB\xBF", 3) == 0) n = 0;
  feed(buf, n);
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) feed(buf, n);
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return iniErr::fileNotFound;
  if (!line.empty()) endLine();  // a last line without a line end
  return iniErr::noError;
}

// A decimal number text: [sign] digits [. digits] [(e|E) [sign] digits], at least one digit
// in the mantissa.
bool isDecimalNumber(std::string_view s) {
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

const Item* lookUp(IniObject& ini, const char* section, const char* key) {
  auto s = ini.byName.find(fold(section));
  if (s == ini.byName.end()) return nullptr;
  const Section& sec = ini.sections[s->second];
  auto k = sec.byKey.find(fold(key));
  if (k == sec.byKey.end()) return nullptr;
  return &sec.items[k->second];
}

}  // namespace

IniText Ini_New(int /*automaticSorting*/) {
  if (registry.nextHandle == INT_MAX) return 0;
  int h = registry.nextHandle++;
  registry.objects.emplace(h, std::make_unique<IniObject>());
  return h;
}

int Ini_ReadFromFile(IniText handle, const char* pathName) {
  IniObject* ini = find(handle);
  if (!ini) return iniErr::invalidHandle;
  *ini = IniObject{};
  if (!pathName || !*pathName) return iniErr::fileNotFound;
  int r = readFile(*ini, pathName);
  ini->current = -1;
  if (r != iniErr::noError) *ini = IniObject{};
  return r;
}

int Ini_NumberOfSections(IniText handle) {
  IniObject* ini = find(handle);
  if (!ini) return 0;
  return static_cast<int>(std::min<std::size_t>(ini->sections.size(), INT_MAX));
}

int Ini_NumberOfItems(IniText handle, const char* sectionName) {
  IniObject* ini = find(handle);
  if (!ini || !sectionName) return 0;
  auto s = ini->byName.find(fold(sectionName));
  if (s == ini->byName.end()) return 0;
  return static_cast<int>(std::min<std::size_t>(ini->sections[s->second].items.size(), INT_MAX));
}

int Ini_GetPointerToRawString(IniText handle, const char* sectionName, const char* tagName,
                              const char** value) {
  if (!value) return iniErr::nullArgument;
  *value = nullptr;
  IniObject* ini = find(handle);
  if (!ini) return iniErr::invalidHandle;
  if (!sectionName || !tagName) return iniErr::nullArgument;
  const Item* item = lookUp(*ini, sectionName, tagName);
  if (!item) return 0;
  *value = item->value.c_str();
  return 1;
}

int Ini_GetDouble(IniText handle, const char* sectionName, const char* tagName, double* value) {
  if (!value) return iniErr::nullArgument;
  IniObject* ini = find(handle);
  if (!ini) return iniErr::invalidHandle;
  if (!sectionName || !tagName) return iniErr::nullArgument;
  const Item* item = lookUp(*ini, sectionName, tagName);
  if (!item) return 0;
  std::string_view text = item->value;
  if (!isDecimalNumber(text)) return iniErr::notANumber;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);  // from_chars takes no '+'
  double d = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec != std::errc() || end != text.data() + text.size()) return iniErr::notANumber;
  *value = d;
  return 1;
}

void Ini_Dispose(IniText handle) { registry.objects.erase(handle); }

int Ini_LiveObjectCount() { return static_cast<int>(registry.objects.size()); }
