// Module Local: settings file and language texts.
//
// Every reader makes one INI object, reads its file, fills what it finds and releases the
// object on every path (IniSession). A key that is missing, or whose value is the empty
// text, leaves its target as it was: the start value, an empty buffer, or the resource
// file's text on the panel. Values longer than a buffer are cut to its capacity, before a
// UTF-8 letter that does not fit whole.
#include "base/local.h"

#include "base/handles.h"
#include "base/uir.h"
#include "common/utf8.h"
#include "platform/clock/utility.h"
#include "platform/fileio/strings.h"
#include "platform/ui/userint.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

LocalSettings sLocal;
LanguageTexts languageTexts;
// Holds the handle of the INI object being read and the section name, so the helpers below reach
// both without taking them as arguments.
LocalState localState;

// Releases an INI object still held before zeroing the state; once iniHandle is 0 that object
// could no longer be released.
void resetLocal() {
  if (localState.iniHandle != 0) Ini_Dispose(localState.iniHandle);
  sLocal = LocalSettings{};
  languageTexts = LanguageTexts{};
  localState = LocalState{};
}

// Measures at most capacity + 3 bytes of the source, then copies the longest whole-letter prefix
// that fits in capacity - 1 bytes, leaving room for the NUL. With capacity 4 and source "abé" (é
// two bytes), the prefix "ab" plus the two-byte é would need 4 bytes, so n is 2 and the
// destination becomes "ab". A null source copies nothing and leaves the empty text.
void saveString(const char* source, char* destination, std::size_t capacity) {
  if (!destination || capacity == 0) return;
  // Up to three bytes past the capacity tell whether the cut falls inside a letter.
  const std::string_view text = source ? std::string_view(source, strnlen(source, capacity + 3)) : std::string_view();
  const std::size_t n = utf8::cutLength(text, capacity - 1);
  for (std::size_t i = 0; i < n; ++i) destination[i] = source[i];
  destination[n] = '\0';
}

// Finds the destination's NUL within its capacity and saves the source into the bytes after it.
// With capacity 8 and "abc" held, saveString gets 5 bytes, so at most 4 more bytes are added.
void appendString(char* destination, std::size_t capacity, const char* source) {
  if (!destination || capacity == 0) return;
  std::size_t len = 0;
  while (len < capacity && destination[len] != '\0') ++len;
  // Without a NUL inside the capacity there is no end to append at, so the text is only terminated
  // and the source is dropped.
  if (len == capacity) {  // not terminated within its capacity: end it at the last byte
    destination[capacity - 1] = '\0';
    return;
  }
  saveString(source, destination + len, capacity - len);
}

namespace {

// Joined with the program's folder by pathInProgramFolder; no other folder is searched.
constexpr const char* settingsFileName = "local.ini";

// The three popups of one reader, one for each step that can fail: reading the file, finding any
// section, finding items in the panel's section.
struct ErrorTexts {
  const char* file;
  const char* sections;
  const char* items;
};

constexpr ErrorTexts mainWindowErrors{"ERROR 610: Error reading ini file !",
                                      "ERROR 612: Error reading ini sections !",
                                      "ERROR 611: Error reading [General] items !"};
constexpr ErrorTexts commSetErrors{"ERROR 616: Error reading ini file !",
                                   "ERROR 618: Error reading ini sections !",
                                   "ERROR 617: Error reading [General] items !"};
constexpr ErrorTexts tableErrors{"ERROR 619: Error reading ini file !",
                                 "ERROR 621: Error reading ini sections !",
                                 "ERROR 620: Error reading [TableWindows] items !"};
constexpr ErrorTexts loggerSetErrors{"ERROR 628: Error reading ini file !",
                                     "ERROR 630: Error reading ini sections !",
                                     "ERROR 629: Error reading [General] items !"};

namespace clockCtl = setupDialog::clockCtl;
namespace loggerCtl = setupDialog::loggerCtl;

// The INI object of one reading, released when the reader leaves by whatever path.
class IniSession {
 public:
  // The handle goes into localState, so textOf, takeDouble and resetLocal see the object of the
  // current reading.
  IniSession() { localState.iniHandle = Ini_New(1); }
  // Zeroing the handle after releasing it keeps resetLocal from releasing the same object a second
  // time.
  ~IniSession() {
    Ini_Dispose(localState.iniHandle);
    localState.iniHandle = 0;
  }
  // A copy would release the same handle twice, so copying is refused.
  IniSession(const IniSession&) = delete;
  IniSession& operator=(const IniSession&) = delete;
  // Reads the file; false when it cannot be read (or there is no usable path).
  bool read(const char* path) {
    // A handle of 0 or an empty path fails here without calling the reader; localMainWindow clears
    // the language path on purpose to get this result.
    return localState.iniHandle != 0 && path && *path &&
           Ini_ReadFromFile(localState.iniHandle, path) == 0;
  }
  bool hasSections() const { return Ini_NumberOfSections(localState.iniHandle) > 0; }
  // Makes `section` the one being read; true when it has items.
  bool enter(const char* section) {
    // The name is stored even when the section has no items, so later lookups go to this section
    // either way.
    localState.iniSectionName = section;
    return Ini_NumberOfItems(localState.iniHandle, section) > 0;
  }
};

// Every popup of the module, language-file errors included, is titled with the full path of
// local.ini.
void popup(const char* text) { MessagePopup(localState.localIniPath.c_str(), text); }

// The value of `key` in the section being read; null when missing or empty.
const char* textOf(const char* key) {
  // Any result other than 1 from the lookup, a null pointer or an empty value all count as
  // missing. The callers use the pointer at once, inside the reading's session.
  const char* v = nullptr;
  if (Ini_GetPointerToRawString(localState.iniHandle, localState.iniSectionName.c_str(), key,
                                &v) != 1 ||
      !v || !*v)
    return nullptr;
  return v;
}

template <std::size_t N>
void take(const char* key, FixedString<N>& target) {
  // Because textOf gives null for an empty value, such a key keeps the target's earlier text.
  if (const char* v = textOf(key)) saveString(v, target);
}

void takeDouble(const char* key, double& target) {
  // Missing or not a number: Ini_GetDouble leaves the field as it is.
  Ini_GetDouble(localState.iniHandle, localState.iniSectionName.c_str(), key, &target);
}

// The four setters below change the panel only when the key has a value, so a missing key keeps
// the resource file's text.
void setTitle(int panel, const char* key) {
  if (const char* v = textOf(key)) SetPanelAttribute(panel, attr::panelTitle, v);
}
void setCtrlText(int panel, int control, int attribute, const char* key) {
  if (const char* v = textOf(key)) SetCtrlAttribute(panel, control, attribute, v);
}
void setLabel(int panel, int control, const char* key) {
  setCtrlText(panel, control, attr::labelText, key);
}
// Replaces the label at that index and sets the value the item carries with it.
void setRingItem(int panel, int control, int index, int value, const char* key) {
  if (const char* v = textOf(key)) ReplaceListItem(panel, control, index, v, value);
}
// OK and Cancel captions: the shared button words, where the language file gave one.
template <std::size_t N>
void setCaption(int panel, int control, const FixedString<N>& word) {
  // An empty word, when the Commands section lacked the key, keeps the resource file's caption.
  if (!word.empty()) SetCtrlAttribute(panel, control, attr::labelText, word.c_str());
}

// The program's folder joined with `name`; false when the name is empty or the joined path
// does not fit (`path` then holds what fit, good for a popup title, not for reading).
template <std::size_t N>
bool pathInProgramFolder(const char* name, FixedString<N>& path) {
  // Starts from an empty path so a failure never leaves an earlier path behind.
  path.clear();
  char dir[maxPathnameLen + 1] = "";
  // One byte more than the FixedString holds, so MakePathname cannot write beyond what the path
  // can keep; full[N] then ends any longer result.
  char full[N + 1] = "";
  // When the folder cannot be found, the name is still joined to an empty folder so the path gives
  // the popup something to show.
  bool ok = GetProjectDir(dir, sizeof dir) == 0;
  if (!ok) dir[0] = '\0';
  if (!name) name = "";
  ok = MakePathname(dir, name, full, sizeof full) == 0 && ok;
  full[N] = '\0';
  path = full;
  // False when either platform call failed or the name is empty, even if the path holds a folder.
  return ok && *name;
}

// --- settings file ------------------------------------------------------------------------

void readGeneral() {
  take("File Open Path", sLocal.openPath);
  take("File Save Path", sLocal.savePath);
  // "D-M-Y" gives 1; "Y-M-D" or any other value gives 2. A missing key keeps the start value 0
  // that localInit sets.
  if (const char* v = textOf("Date Format")) {
    if (CompareStrings(v, 0, "D-M-Y", 0, 0) == 0)
      sLocal.dateFormat = 1;
    else
      sLocal.dateFormat = 2;  // "Y-M-D" and any other value
  }
  // "ENGLISH" gives 1 and any other value gives 0; a missing key keeps the earlier unit.
  if (const char* v = textOf("Default Unit"))
    sLocal.defaultUnit = CompareStrings(v, 0, "ENGLISH", 0, 0) == 0 ? 1 : 0;
  // The name localMainWindow joins with the program's folder to find the language file.
  take("Language File", localState.languageFileName);
}

void readTableProcess() {
  takeDouble("defaultTemperatureHigh", sLocal.defaultTemperatureHigh);
  takeDouble("defaultTemperatureLow", sLocal.defaultTemperatureLow);
  takeDouble("defaultHumidityHigh", sLocal.defaultHumidityHigh);
  takeDouble("defaultHumidityLow", sLocal.defaultHumidityLow);
}

// --- language file ------------------------------------------------------------------------

void fillMainWindow() {
  const int p = panels.mainPanel;
  LanguageTexts& t = languageTexts;
  setTitle(p, "MainTitle");
  take("Menu1", t.wOpenFile);
  take("Menu2", t.wSaveFile);
  setCtrlText(p, mainCtrl::idHeading, attr::headingText, "CMDGetID");
  setLabel(p, mainCtrl::dateDisplay, "TXTDate");
  take("TXTDate", t.wDate);
  setLabel(p, mainCtrl::timeDisplay, "TXTTime");
  setLabel(p, mainCtrl::chart, "GraphSectionName");
  take("TXTOnGraph1", t.wTemperature);
  take("TXTOnGraph2", t.wHumidity);
  take("TXTYAxisL1", t.wTempC);
  take("TXTYAxisL2", t.wTempF);
  // The chart names the active Y axis, so the right axis is made active for its name and the left
  // one made active again so later axis settings reach the left axis.
  if (const char* v = textOf("TXTYAxisR")) {
    SetCtrlAttribute(p, mainCtrl::chart, attr::activeYAxis, axis::right);
    SetCtrlAttribute(p, mainCtrl::chart, attr::yName, v);
    SetCtrlAttribute(p, mainCtrl::chart, attr::activeYAxis, axis::left);
  }
}

void fillCommands() {
  LanguageTexts& t = languageTexts;
  take("CMDExit", t.cmdExit);
  take("CMDOk", t.cmdOk);
  take("CMDCancel", t.cmdCancel);
  take("CMDGo", t.cmdGo);
}

void fillMessages() {
  LanguageTexts& t = languageTexts;
  // Pointers in key order, so index i goes with key number i + 1: i = 0 reads MSG1 into msg1 and
  // WARN1 into warn1.
  const std::array<FixedString<79>*, 15> msgs{&t.msg1,  &t.msg2,  &t.msg3,  &t.msg4,  &t.msg5,
                                              &t.msg6,  &t.msg7,  &t.msg8,  &t.msg9,  &t.msg10,
                                              &t.msg11, &t.msg12, &t.msg13, &t.msg14, &t.msg15};
  const std::array<FixedString<79>*, 7> warns{&t.warn1, &t.warn2, &t.warn3, &t.warn4,
                                              &t.warn5, &t.warn6, &t.warn7};
  char key[32];
  for (std::size_t i = 0; i < msgs.size(); ++i) {
    std::snprintf(key, sizeof key, "MSG%zu", i + 1);
    take(key, *msgs[i]);
  }
  for (std::size_t i = 0; i < warns.size(); ++i) {
    std::snprintf(key, sizeof key, "WARN%zu", i + 1);
    take(key, *warns[i]);
  }
}

void fillOthers() {
  LanguageTexts& t = languageTexts;
  take("File", t.wFile);
  take("Notes", t.wNotes);
  take("Records", t.wRecords);
  take("Index", t.wIndex);
  take("Version", t.wVersion);
  take("DegreeC", t.wDegreeC);
  take("DegreeF", t.wDegreeF);
  take("Unit", t.wUnit);
  take("Rate", t.wRate);
}

void fillCommSetWindow() {
  // The captions come from cmdOk and cmdCancel, which localMainWindow fills from the Commands
  // section; run before it, the buffers are empty and the resource captions stay.
  const int p = panels.comPanel;
  setTitle(p, "CommSetTitle");
  setCtrlText(p, comCtrl::heading, attr::headingText, "CommSectionName");
  setLabel(p, comCtrl::portNo, "PortNo");
  setLabel(p, comCtrl::baud, "BaudRate");
  setLabel(p, comCtrl::dataBits, "DataBits");
  setLabel(p, comCtrl::parity, "Parity");
  setLabel(p, comCtrl::stopBits, "StopBits");
  setCaption(p, comCtrl::ok, languageTexts.cmdOk);
  setCaption(p, comCtrl::cancel, languageTexts.cmdCancel);
}

// Only the logger page and the clock page get texts here; the panel itself gets only its title.
void fillLoggerSetWindow() {
  const LanguageTexts& t = languageTexts;
  const int lp = panels.loggerPage;
  const int cp = panels.clockPage;
  setTitle(panels.loggerPanel, "LoggerSetTitle");
  setCtrlText(lp, loggerCtl::heading, attr::headingText, "LoggerSetSectionName");
  setLabel(lp, loggerCtl::samplePoints, "SamplePoints");
  setLabel(lp, loggerCtl::hours, "SampleRate");
  setLabel(lp, loggerCtl::startMode, "StartMode");
  setLabel(lp, loggerCtl::startDate, "StartDate");
  setLabel(lp, loggerCtl::startTime, "StartTime");
  setLabel(lp, loggerCtl::unit, "Unit");
  // Each start-mode item gets its label and the value it carries: 1, 2, 3 and 21 for indexes 0 to
  // 3.
  setRingItem(lp, loggerCtl::startMode, 0, 1, "StartMode1");
  setRingItem(lp, loggerCtl::startMode, 1, 2, "StartMode2");
  setRingItem(lp, loggerCtl::startMode, 2, 3, "StartMode3");
  setRingItem(lp, loggerCtl::startMode, 3, 21, "StartMode4");
  // The unit items carry the letters 'I' and 'M' as their values.
  setRingItem(lp, loggerCtl::unit, 1, 'I', "Unit2");
  setRingItem(lp, loggerCtl::unit, 0, 'M', "Unit1");
  setCaption(lp, loggerCtl::ok, t.cmdOk);
  setCaption(lp, loggerCtl::cancel, t.cmdCancel);
  setCtrlText(cp, clockCtl::clockHeading, attr::headingText, "ClockSetSectionName");
  setLabel(cp, clockCtl::date, "LoggerDate");
  setLabel(cp, clockCtl::time, "LoggerTime");
  setCaption(cp, clockCtl::clockOk, t.cmdOk);
  setCaption(cp, clockCtl::clockCancel, t.cmdCancel);
  setCtrlText(cp, clockCtl::sleepHeading, attr::headingText, "SleepSetSectionName");
  // The sleep switch takes one text for its off state and one for its on state.
  setCtrlText(cp, clockCtl::sleepMode, attr::offText, "SleepMode1");
  setCtrlText(cp, clockCtl::sleepMode, attr::onText, "SleepMode2");
  setCaption(cp, clockCtl::sleepOk, t.cmdOk);
  setCtrlText(cp, clockCtl::idHeading, attr::headingText, "IDSetSectionName");
  setLabel(cp, clockCtl::identifier, "Identifier");
  setCaption(cp, clockCtl::idOk, t.cmdOk);
  setCaption(cp, clockCtl::idCancel, t.cmdCancel);
}

void fillTableWindow() {
  setTitle(panels.tablePanel, "TableTitle");
  setLabel(panels.tablePanel, tableCtrl::table, "TableSectionName");
}

// One panel's texts from its one section of the language file.
void readPanelTexts(const char* section, const ErrorTexts& errors, void (*fill)()) {
  // Each failing step shows its own popup and returns; the session's destructor releases the INI
  // object on every path.
  IniSession ini;
  if (!ini.read(localState.languageIniPath.c_str())) return popup(errors.file);
  if (!ini.hasSections()) return popup(errors.sections);
  if (!ini.enter(section)) return popup(errors.items);
  fill();
}

}  // namespace

void localInit() {
  // Both values are the struct's defaults too; these are the values localized keeps when local.ini
  // lacks the keys.
  sLocal.dateFormat = 0;
  sLocal.defaultUnit = 0;
}

void localized() {
  // A path that cannot be built shows the same popup as a file that cannot be read.
  bool pathOk = pathInProgramFolder(settingsFileName, localState.localIniPath);
  IniSession ini;
  if (!pathOk || !ini.read(localState.localIniPath.c_str()))
    return popup("ERROR 601: Error reading ini file !");
  if (!ini.hasSections()) return popup("ERROR 603: Error reading ini sections !");
  // The two sections are read independently: when one has no items, the popup is shown and the
  // other is still read.
  if (ini.enter("General"))
    readGeneral();
  else
    popup("ERROR 602: Error reading [General] items !");
  if (ini.enter("TableProcess"))
    readTableProcess();
  else
    popup("ERROR 602: Error reading [General] items !");
}

void localMainWindow() {
  // Needs languageFileName, which localized reads from local.ini, so it must run after localized.
  bool pathOk =
      pathInProgramFolder(localState.languageFileName.c_str(), localState.languageIniPath);
  // With the path cleared, this read and every later panel reader fail with their file popup
  // instead of reading a partial path.
  if (!pathOk) localState.languageIniPath.clear();  // the panel readers then fail alike
  IniSession ini;
  if (!ini.read(localState.languageIniPath.c_str())) return popup(mainWindowErrors.file);
  if (!ini.hasSections()) return popup(mainWindowErrors.sections);
  struct SectionReader {
    const char* name;
    void (*fill)();
  };
  // Each section is tried in turn; a section without items shows the items popup and the rest are
  // still read. Commands fills the button words the dialog readers use later.
  static constexpr std::array<SectionReader, 4> sections{{{"MainWindow", fillMainWindow},
                                                          {"Commands", fillCommands},
                                                          {"Message", fillMessages},
                                                          {"Others", fillOthers}}};
  for (const SectionReader& s : sections) {
    if (ini.enter(s.name))
      s.fill();
    else
      popup(mainWindowErrors.items);
  }
}

// Each dialog reader opens the language file again and reads only its own section.
void localCommSetWindow() { readPanelTexts("CommSetWindow", commSetErrors, fillCommSetWindow); }

void localLoggerSetWindow() {
  readPanelTexts("LoggerSetWindow", loggerSetErrors, fillLoggerSetWindow);
}

void localTableWindow() { readPanelTexts("TableWindow", tableErrors, fillTableWindow); }
