// Desktop locales for tests, without installing anything on the machine: each is compiled once
// with localedef (package `locales`) into the build folder and found through LOCPATH, which
// the C library reads at every setlocale. Test processes run side by side, so a locale is
// compiled aside and renamed into place; whoever renames first wins.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vt {

// The folder the compiled locales live in.
inline std::string localeFolder() { return std::string(VETRA_BINARY_DIR) + "/test-locales"; }

// Compiles `input` (tr_TR) in `charmap` (UTF-8) as "<input>.<charmap>" unless it is there,
// and points LOCPATH at the folder. The locale's name, or "" when localedef made none.
inline std::string compiledLocale(const std::string& input, const std::string& charmap) {
  namespace fs = std::filesystem;
  const std::string name = input + "." + charmap;
  const fs::path folder = localeFolder(), target = folder / name;
  std::error_code ec;
  if (!fs::exists(target / "LC_CTYPE", ec)) {
    const fs::path aside = folder / (".making-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(aside, ec);
    const std::string command = "localedef -i " + input + " -f " + charmap + " '" + (aside / name).string() +
                                "' >/dev/null 2>&1";
    // localedef warns (status 1) about characters a charmap lacks and still writes the locale.
    (void)std::system(command.c_str());
    if (fs::exists(aside / name / "LC_CTYPE", ec)) fs::rename(aside / name, target, ec);
    fs::remove_all(aside, ec);
  }
  if (!fs::exists(target / "LC_CTYPE", ec)) return "";
  ::setenv("LOCPATH", folder.c_str(), 1);
  return name;
}

// LC_CTYPE set to a compiled locale for one scope, as the desktop sets it for the program.
class ScopedCType {
 public:
  ScopedCType(const std::string& input, const std::string& charmap) {
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    before_ = now ? now : "C";
    name_ = compiledLocale(input, charmap);
    ok_ = !name_.empty() && std::setlocale(LC_CTYPE, name_.c_str()) != nullptr;
  }
  ~ScopedCType() { std::setlocale(LC_CTYPE, before_.c_str()); }
  ScopedCType(const ScopedCType&) = delete;
  ScopedCType& operator=(const ScopedCType&) = delete;

  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }

 private:
  std::string before_, name_;
  bool ok_ = false;
};

// Desktops whose language has a dotless i (Turkish, Azerbaijani): the C library does not lower
// I to i under them (in UTF-8 it leaves I, in ISO-8859-9 it gives the dotless i, byte 0xFD).
struct TurkishLocale {
  const char* input;
  const char* charmap;
};
inline constexpr TurkishLocale turkishLocales[] = {{"tr_TR", "UTF-8"}, {"tr_TR", "ISO-8859-9"}, {"az_AZ", "UTF-8"}};

// Whether the scope's locale is in force as one of those: made, set, and the C library no
// longer lowers I to i under it.
inline ::testing::AssertionResult turkishInForce(const ScopedCType& c) {
  if (!c.ok()) return ::testing::AssertionFailure() << "localedef (package locales) could not make the locale";
  if (std::tolower('I') == 'i') return ::testing::AssertionFailure() << c.name() << " is not in force";
  return ::testing::AssertionSuccess() << c.name();
}

}  // namespace vt
