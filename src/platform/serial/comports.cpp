// COM numbers to devices: comports.ini first, then the serial devices present.

#include "platform/serial/device.h"

#include "common/ascii.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vserial {
namespace {

// Bounds three things: the COM keys read from the file, the numbers the scan hands out, and the
// numbers devicePathFor accepts. A key such as "COM256" is ignored.
constexpr int maxPortNumber = 255;

// Shared state for this file. setScanRoots and setConfigFile change it, and detail::resetMapping
// restores all three defaults. Every file read and every scan reads it at the time of the call, so
// nothing is cached.
struct Mapping {
  std::string devRoot = "/dev";
  std::string sysTtyRoot = "/sys/class/tty";
  std::string configFile = "comports.ini";
};
Mapping mapping;

struct PortsFile {
  std::map<int, std::string> entries;  // COM number -> device path
  bool scanDevices = true;
};

// Spaces and tabs go from both ends, but CR and LF only from the back. A line read from a file
// with CRLF endings therefore loses its CR.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// "COM12" -> 12; 0 when the key is no port key.
int portKey(std::string_view key) {
  // The length limit of 4 to 6 allows one to three digits, and leading zeros are accepted. For
  // example, "com07" gives 7, "COM007" gives 7, and "COM0" gives 0.
  if (key.size() < 4 || key.size() > 6 || !ascii::equalsNoCase(key.substr(0, 3), "COM")) return 0;
  int n = 0;
  for (char c : key.substr(3)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return (n >= 1 && n <= maxPortNumber) ? n : 0;
}

// Only these four words turn scanning off. Any other value keeps it on, including an empty one.
bool falseWord(std::string_view v) {
  return v == "0" || ascii::equalsNoCase(v, "no") || ascii::equalsNoCase(v, "false") || ascii::equalsNoCase(v, "off");
}

// [Ports] of comports.ini. A missing or unreadable file maps nothing. Lines beginning with
// ';' or '#' are comments; of two entries for one number the first counts.
PortsFile readPortsFile() {
  PortsFile file;
  std::ifstream in(mapping.configFile);
  if (!in) return file;
  std::string raw;
  bool inPorts = false, first = true;
  while (std::getline(in, raw)) {
    std::string_view line = raw;
    // A UTF-8 byte order mark is removed only from the first line.
    if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    first = false;
    line = trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // The section name is the trimmed text between '[' and the first ']'. A header without ']'
      // ends the [Ports] section, so the lines after it are skipped until the next valid header.
      inPorts = close != std::string_view::npos && ascii::equalsNoCase(trim(line.substr(1, close - 1)), "Ports");
      continue;
    }
    if (!inPorts) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    // Quotes are stripped only when the same quote closes the value. For example, '/dev/ttyUSB0'
    // becomes /dev/ttyUSB0, while "abc' is kept as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // ScanDevices is plain assignment, so its last occurrence wins. For COM keys, the first
    // occurrence wins.
    if (ascii::equalsNoCase(key, "ScanDevices")) {
      file.scanDevices = !falseWord(value);
      continue;
    }
    const int n = portKey(key);
    // emplace never overwrites an existing entry. An empty value maps nothing, which leaves that
    // number free for the scan.
    if (n != 0 && !value.empty()) file.entries.emplace(n, std::string(value));
  }
  return file;
}

// Serial device families: USB adapters, then USB modems (ACM), then the others.
struct Family {
  std::string_view prefix;
  int group;
};
// familyOf takes the first prefix that fits with only digits after it. For "ttySAC0", "ttyS" fails
// on "AC0" and "ttySAC" then matches.
constexpr Family families[] = {
    {"ttyUSB", 0}, {"ttyACM", 1}, {"ttyS", 2},  {"ttyAMA", 2},   {"ttyO", 2},   {"ttymxc", 2},
    {"ttySAC", 2}, {"ttyTHS", 2}, {"ttyHS", 2}, {"ttyXRUSB", 2}, {"ttyMFD", 2}, {"rfcomm", 2},
};

struct Found {
  int group = 0;
  std::size_t family = 0;  // place in the table above: ttyS before ttyAMA before rfcomm
  std::string prefix;
  unsigned long number = 0;
  std::string name;
};

bool familyOf(const std::string& name, Found& out) {
  for (std::size_t i = 0; i < std::size(families); ++i) {
    const Family& f = families[i];
    // The name must be longer than the prefix, so at least one digit follows it.
    if (name.size() <= f.prefix.size() || name.compare(0, f.prefix.size(), f.prefix) != 0) continue;
    const std::string digits = name.substr(f.prefix.size());
    // The six-digit limit keeps strtoul within range of unsigned long.
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    out.group = f.group;
    out.family = i;
    out.prefix = std::string(f.prefix);
    out.number = std::strtoul(digits.c_str(), nullptr, 10);
    out.name = name;
    return true;
  }
  return false;
}

// Returns an empty string when the file is missing or unreadable. A device with no sysfs entries
// therefore counts as usable.
std::string firstLineOf(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::string line;
  if (in) std::getline(in, line);
  return std::string(trim(line));
}

// The kernel's console is never ours to take over, and a ttyS number without a UART
// behind it (type 0) is no port.
bool usable(const Found& f) {
  const std::filesystem::path sys = std::filesystem::path(mapping.sysTtyRoot) / f.name;
  if (firstLineOf(sys / "console") == "Y") return false;
  if (f.prefix == "ttyS" && firstLineOf(sys / "type") == "0") return false;
  return true;
}

std::string devicePath(const std::string& name) {
  std::string root = mapping.devRoot;
  // A trailing slash on the root is dropped. For example, "/tmp/dev/" and "ttyUSB0" give
  // "/tmp/dev/ttyUSB0", not a double slash.
  if (!root.empty() && root.back() == '/') root.pop_back();
  return root + "/" + name;
}

// Numbers without an entry take the devices the file does not name, in scan order.
std::map<int, std::string> assignedPorts() {
  // The file is read and the devices are scanned again on every call.
  const PortsFile file = readPortsFile();
  std::map<int, std::string> ports = file.entries;
  if (!file.scanDevices) return ports;
  // Devices the file already names are not handed out a second time. The match is by exact string,
  // so a path written differently does not match.
  std::set<std::string> named;
  for (const auto& [n, path] : file.entries) named.insert(path);
  // Numbers are given out upward from 1, skipping those the file maps. For example, with COM1 and
  // COM3 mapped and a scan of A, B, C, the result is A on 2, B on 4 and C on 5.
  int next = 1;
  for (const std::string& path : scanDevices()) {
    if (named.count(path)) continue;
    while (next <= maxPortNumber && ports.count(next)) ++next;
    // Once every number up to 255 is taken, the remaining devices get none.
    if (next > maxPortNumber) break;
    ports.emplace(next++, path);
  }
  return ports;
}

}  // namespace

namespace detail {
void resetMapping() { mapping = Mapping{}; }
}  // namespace detail

void setScanRoots(std::string devDir, std::string sysTtyDir) {
  // An empty argument restores that root's default.
  mapping.devRoot = devDir.empty() ? Mapping{}.devRoot : std::move(devDir);
  mapping.sysTtyRoot = sysTtyDir.empty() ? Mapping{}.sysTtyRoot : std::move(sysTtyDir);
}

void setConfigFile(std::string path) {
  mapping.configFile = path.empty() ? Mapping{}.configFile : std::move(path);
}

std::vector<std::string> scanDevices() {
  std::vector<Found> found;
  std::error_code ec;
  // The error_code form means a missing or unreadable root gives an empty list instead of an
  // exception. The loop stops at the first error.
  for (std::filesystem::directory_iterator it(mapping.devRoot, ec), end; !ec && it != end; it.increment(ec)) {
    Found f;
    if (familyOf(it->path().filename().string(), f) && usable(f)) found.push_back(std::move(f));
  }
  // The sort is by group, then place in the table, then numeric suffix. The name breaks ties
  // between equal numbers.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.family != b.family) return a.family < b.family;
    return a.number != b.number ? a.number < b.number : a.name < b.name;  // ttyS01 after ttyS1
  });
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (const Found& f : found) paths.push_back(devicePath(f.name));
  return paths;
}

std::string devicePathFor(int portNumber) {
  // Out-of-range numbers return early without reading the file or scanning.
  if (portNumber < 1 || portNumber > maxPortNumber) return {};
  const std::map<int, std::string> ports = assignedPorts();
  const auto it = ports.find(portNumber);
  return it == ports.end() ? std::string() : it->second;
}

std::vector<PortEntry> listPorts() {
  std::vector<PortEntry> list;
  // The map iterates in ascending COM order.
  for (const auto& [n, path] : assignedPorts()) list.push_back({n, path});
  return list;
}

}  // namespace vserial
