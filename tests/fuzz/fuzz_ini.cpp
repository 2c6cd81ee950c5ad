// The INI reader: Ini_ReadFromFile over a file of any bytes, then the questions the program
// asks (sections, items, raw strings, reals), with the program's own section and key names
// and with names taken from the file's own lines, so that found items are looked at too.
#include "fuzz_support.h"

#include "platform/ini/inifile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A few of the program's names (the rest differ only in their letters), and the empty name.
const char* const programSections[] = {"General", "TableProcess", ""};
const char* const programKeys[] = {"Date Format", "defaultTemperatureHigh", ""};

void ask(IniText ini, const char* section, const char* key) {
  const char* raw = nullptr;
  const int found = Ini_GetPointerToRawString(ini, section, key, &raw);
  if (found == 1) {
    if (!raw) std::abort();
    if (std::strlen(raw) > 255) std::abort();  // a value comes from a line of 255 at most
  } else if (found == 0 && raw != nullptr) {
    std::abort();
  }
  double v = 12345.0;
  const int r = Ini_GetDouble(ini, section, key, &v);
  if (r != 1 && v != 12345.0) std::abort();  // changed only when converted
}

// The bracketed name or the key of a line, roughly; the reader decides what they are.
void namesOfLine(std::string_view line, std::vector<std::string>& sections, std::vector<std::string>& keys) {
  const size_t open = line.find('['), close = line.find(']');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open)
    sections.emplace_back(line.substr(open + 1, close - open - 1));
  const size_t eq = line.find('=');
  if (eq != std::string_view::npos) keys.emplace_back(line.substr(0, eq));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::scratchDir() + "/fuzz.ini";
  fuzzsupport::writeFile(path, data, size);

  IniText ini = Ini_New(1);
  if (ini == 0) std::abort();
  const int read = Ini_ReadFromFile(ini, path.c_str());
  const int sectionCount = Ini_NumberOfSections(ini);
  if (read != 0 && sectionCount != 0) std::abort();  // a failed read holds nothing

  std::vector<std::string> sections(std::begin(programSections), std::end(programSections));
  std::vector<std::string> keys(std::begin(programKeys), std::end(programKeys));
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int lines = 0; !text.empty() && lines < 6; ++lines) {
    const size_t end = text.find_first_of("\r\n");
    namesOfLine(text.substr(0, end), sections, keys);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  for (const std::string& s : sections) {
    if (Ini_NumberOfItems(ini, s.c_str()) < 0) std::abort();
    for (const std::string& k : keys) ask(ini, s.c_str(), k.c_str());
  }
  Ini_Dispose(ini);
  if (Ini_LiveObjectCount() != 0) std::abort();
  // A disposed handle is refused, not followed.
  if (Ini_NumberOfSections(ini) != 0) std::abort();
  return 0;
}
