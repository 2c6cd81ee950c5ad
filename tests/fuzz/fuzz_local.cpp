// The settings file and the language file as the module Local reads them at start-up:
// localized() over local.ini, then the main-window, communication, logger set-up and table
// readers over the language file, which put their texts on the program's panels.
//
// Input: byte 0, bit 0: the rest is local.ini (and names no usable language file); else
// the rest is the language file, named by a fixed local.ini.
#include "fuzz_support.h"

#include "base/local.h"
#include "platform/ini/inifile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
std::string folder;
const char fixedSettings[] =
    "[General]\r\nDate Format = Y-M-D\r\nDefault Unit = METRIC\r\nLanguage File = lang.lng\r\n"
    "[TableProcess]\r\ndefaultTemperatureHigh = 40.0\r\n";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = fuzzsupport::loadProgramPanels();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool settingsFile = (data[0] & 1) != 0;
  if (settingsFile) {
    fuzzsupport::writeFile(folder + "/local.ini", data + 1, size - 1);
    fuzzsupport::writeFile(folder + "/lang.lng", nullptr, 0);
  } else {
    fuzzsupport::writeFile(folder + "/local.ini", reinterpret_cast<const uint8_t*>(fixedSettings),
                           sizeof fixedSettings - 1);
    fuzzsupport::writeFile(folder + "/lang.lng", data + 1, size - 1);
  }
  vt::testBackend().popups.clear();
  resetLocal();
  localInit();
  localized();
  if (settingsFile) {
    localMainWindow();
  } else {
    localMainWindow();
    localCommSetWindow();
    localLoggerSetWindow();
    localTableWindow();
  }
  if (Ini_LiveObjectCount() != 0) std::abort();  // every reader releases what it made
  if (localState.iniHandle != 0) std::abort();
  if (sLocal.dateFormat > 2 || sLocal.defaultUnit > 1) std::abort();
  vt::testBackend().popups.clear();
  return 0;
}
