// The named numbers of base/uir.h against resources/Vetra.uir: each named control stands on
// its panel (or tab page) with the kind and label the program relies on, no control has two
// names, and the named panels, menu bar and files are the ones shipped.
#include "base/uir.h"
#include "common/ascii.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

using nlohmann::json;

namespace {

constexpr int panelItself = -1;  // a row of a panel's own controls, on no tab page

struct NamedControl {
  const char* name;
  int panel;
  int page;  // tab page of the set-up panel's tab control, or panelItself
  int control;
  const char* kind;
  const char* label;  // as the file has it, before the language file renames it
};

// Each macro uses the one token n both as the name in messages, via #n, and as the number looked
// up, so a row cannot report one constant while checking another. For example, MAIN(chart, ...)
// names "mainCtrl::chart" and looks for mainCtrl::chart on uir::mainPanel.
#define MAIN(n, kind, label) {"mainCtrl::" #n, uir::mainPanel, panelItself, mainCtrl::n, kind, label}
#define COM(n, kind, label) {"comCtrl::" #n, uir::comPanel, panelItself, comCtrl::n, kind, label}
#define PAGE(ns, page, n, kind, label) \
  {#ns "::" #n, uir::setupPanel, setupDialog::page, setupDialog::ns::n, kind, label}

// One row per named number. The row order carries no meaning except that the row index shows up in
// failure traces. An empty label passes both when the file's label is empty and when the control
// has no label at all.
const NamedControl namedControls[] = {
    MAIN(timeDisplay, "textmsg", "Time"),
    MAIN(dateDisplay, "textmsg", "Date"),
    MAIN(chart, "graph", "Chart"),
    MAIN(idHeading, "decoration", "Logger"),
    MAIN(idText, "textmsg", ""),
    MAIN(statusLine, "textmsg", ""),
    MAIN(settingsText, "textmsg", ""),
    MAIN(startButton, "button", "Pause"),
    MAIN(realTimeLed, "led", "Real time"),
    MAIN(thirdDimmer, "decoration", "Gas / wind"),
    MAIN(windDisplay, "textmsg", "Wind speed"),
    MAIN(thirdDisplay, "textmsg", "CO2"),
    MAIN(sampleDate, "textmsg", "Sample date"),
    MAIN(humidityDisplay, "textmsg", "Humidity"),
    MAIN(sampleTime, "textmsg", "Sample time"),
    MAIN(temperatureDisplay, "textmsg", "Temperature"),
    {"tableCtrl::table", uir::tablePanel, panelItself, tableCtrl::table, "table", "Data"},
    COM(stopBits, "ring", "Stop bits"),
    COM(parity, "ring", "Parity"),
    COM(dataBits, "ring", "Data bits"),
    COM(portNo, "numeric", "Port (COM)"),
    COM(baud, "ring", "Baud rate"),
    COM(heading, "decoration", "Serial port"),
    COM(ok, "button", "OK"),
    COM(cancel, "button", "Cancel"),
    COM(portList, "textbox", "Ports on this machine"),
    {"setupDialog::tabControl", uir::setupPanel, panelItself, setupDialog::tabControl, "tab", ""},
    PAGE(clockCtl, clockPageIndex, identifier, "string", "Identifier"),
    PAGE(clockCtl, clockPageIndex, idHeading, "decoration", "Identifier"),
    PAGE(clockCtl, clockPageIndex, idCancel, "button", "Cancel"),
    PAGE(clockCtl, clockPageIndex, idOk, "button", "OK"),
    PAGE(clockCtl, clockPageIndex, time, "string", "Logger time"),
    PAGE(clockCtl, clockPageIndex, date, "string", "Logger date"),
    PAGE(clockCtl, clockPageIndex, clockHeading, "decoration", "Logger clock"),
    PAGE(clockCtl, clockPageIndex, clockCancel, "button", "Cancel"),
    PAGE(clockCtl, clockPageIndex, clockOk, "button", "OK"),
    PAGE(clockCtl, clockPageIndex, sleepMode, "binary", ""),
    PAGE(clockCtl, clockPageIndex, sleepHeading, "decoration", "Sleep mode"),
    PAGE(clockCtl, clockPageIndex, sleepOk, "button", "OK"),
    PAGE(alarmCtl, alarmPageIndex, limit1, "numeric", "Limit 1"),
    PAGE(alarmCtl, alarmPageIndex, limit2, "numeric", "Limit 2"),
    PAGE(alarmCtl, alarmPageIndex, limit3, "numeric", "Limit 3"),
    PAGE(alarmCtl, alarmPageIndex, limit4, "numeric", "Limit 4"),
    PAGE(alarmCtl, alarmPageIndex, enable1, "checkbox", "Alarm 1"),
    PAGE(alarmCtl, alarmPageIndex, enable2, "checkbox", "Alarm 2"),
    PAGE(alarmCtl, alarmPageIndex, enable3, "checkbox", "Alarm 3"),
    PAGE(alarmCtl, alarmPageIndex, enable4, "checkbox", "Alarm 4"),
    PAGE(alarmCtl, alarmPageIndex, option0, "checkbox", "Option 1"),
    PAGE(alarmCtl, alarmPageIndex, option1, "checkbox", "Option 2"),
    PAGE(loggerCtl, loggerPageIndex, samplePoints, "numeric", "Sample points"),
    PAGE(loggerCtl, loggerPageIndex, hours, "numeric", "Hours"),
    PAGE(loggerCtl, loggerPageIndex, minutes, "numeric", "Minutes"),
    PAGE(loggerCtl, loggerPageIndex, seconds, "numeric", "Seconds"),
    PAGE(loggerCtl, loggerPageIndex, startTime, "string", "Start time"),
    PAGE(loggerCtl, loggerPageIndex, unit, "ring", "Unit"),
    PAGE(loggerCtl, loggerPageIndex, heading, "decoration", "Logging set-up"),
    PAGE(loggerCtl, loggerPageIndex, startDate, "string", "Start date"),
    PAGE(loggerCtl, loggerPageIndex, cancel, "button", "Cancel"),
    PAGE(loggerCtl, loggerPageIndex, startMode, "ring", "Start mode"),
    PAGE(loggerCtl, loggerPageIndex, ok, "button", "OK"),
};

#undef MAIN
#undef COM
#undef PAGE

// Finds the first element of list whose "id" equals id, by a linear search. An element with no
// "id" counts as 0. The returned pointer points into doc and lives as long as doc does.
const json* withId(const json& list, int id) {
  for (const auto& e : list)
    if (e.value("id", 0) == id) return &e;
  return nullptr;
}

// The controls of a panel, or of one page of the set-up panel's tab control.
const json* controlList(const json& doc, int panel, int page) {
  // SetUp has already asserted that "panels" exists, so this lookup has a key to find.
  const json* p = withId(doc["panels"], panel);
  if (p == nullptr) return nullptr;
  if (page == panelItself) return &(*p)["controls"];
  // A page is always reached through the control numbered setupDialog::tabControl, whatever panel
  // is passed. Only the set-up panel's pages are meant here.
  const json* tab = withId((*p)["controls"], setupDialog::tabControl);
  if (tab == nullptr || !tab->contains("pages")) return nullptr;
  const json& pages = (*tab)["pages"];
  // This rejects any page outside the file's list rather than indexing past it. For example, with
  // three pages, page 3 gives nullptr, and so does a negative page other than panelItself.
  if (page < 0 || page >= static_cast<int>(pages.size())) return nullptr;
  return &pages[page]["controls"];
}

class ControlNames : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body. Parsing with exceptions turned off yields a
  // discarded value, so bad JSON gives the message below instead of a throw.
  void SetUp() override {
    std::ifstream in(std::string(VETRA_SOURCE_DIR) + "/resources/Vetra.uir");
    ASSERT_TRUE(in.good()) << "resources/Vetra.uir missing";
    doc = json::parse(in, nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(doc.is_discarded()) << "resources/Vetra.uir is not valid JSON";
    // The tests index "panels" and "menubars" directly, so both are required before any test runs.
    ASSERT_TRUE(doc.contains("panels") && doc.contains("menubars"));
  }
  json doc;
};

TEST_F(ControlNames, EachNamedControlStandsOnItsPanelWithItsKind) {
  // The loop runs by index so that the row number can appear in the trace.
  for (std::size_t i = 0; i < std::size(namedControls); ++i) {
    const NamedControl& r = namedControls[i];
    // Every failure in this iteration carries this row's name and its panel, page and control
    // numbers.
    SCOPED_TRACE(::testing::Message() << "row " << i << ": " << r.name << " (panel " << r.panel
                                      << ", page " << r.page << ", control " << r.control << ")");
    const json* controls = controlList(doc, r.panel, r.page);
    // ASSERT ends the whole test at the first row whose panel or page is missing, so the rows
    // after it go unchecked.
    ASSERT_NE(controls, nullptr) << "no such panel or tab page";
    const json* c = withId(*controls, r.control);
    ASSERT_NE(c, nullptr) << "no such control";
    // A control with no "kind" compares as an empty string, which no row expects, so that row
    // fails.
    EXPECT_EQ(c->value("kind", ""), r.kind);
    EXPECT_EQ(c->value("label", ""), r.label);
  }
}

// Two names for one control are the duplication the header is there to end.
TEST_F(ControlNames, NoControlHasTwoNames) {
  // The key includes the page, so a panel-level control and a page control with the same number
  // are not counted as duplicates.
  std::map<std::tuple<int, int, int>, const char*> seen;
  for (const NamedControl& r : namedControls) {
    // emplace leaves the first entry in place, and at points to it, so the message names both
    // rows. For example, if comCtrl::ok and comCtrl::cancel shared a number, the failure would
    // read "comCtrl::cancel and comCtrl::ok name one control".
    const auto [at, fresh] = seen.emplace(std::tuple{r.panel, r.page, r.control}, r.name);
    EXPECT_TRUE(fresh) << r.name << " and " << at->second << " name one control";
  }
}

TEST_F(ControlNames, NamedPanelsMenuBarAndPagesExist) {
  // Only existence is checked here; the controls on these panels are checked by the first test.
  for (int panel : {uir::mainPanel, uir::setupPanel, uir::comPanel, uir::tablePanel})
    EXPECT_NE(withId(doc["panels"], panel), nullptr) << "panel " << panel;
  EXPECT_NE(withId(doc["menubars"], uir::mainMenuBar), nullptr) << "menu bar " << uir::mainMenuBar;
  // A non-null result means the tab control has a "pages" list long enough for this index.
  for (int page : {setupDialog::clockPageIndex, setupDialog::alarmPageIndex, setupDialog::loggerPageIndex})
    EXPECT_NE(controlList(doc, uir::setupPanel, page), nullptr) << "set-up tab page " << page;
}

// The loader finds the resource file whatever the case of its name; the state file is
// written in the working folder, so it must not be one of the shipped resources.
TEST_F(ControlNames, FileNames) {
  bool shipped = false;
  for (const auto& e : std::filesystem::directory_iterator(std::string(VETRA_SOURCE_DIR) + "/resources")) {
    // Both sides are lowered, so "VETRA.UIR" and "Vetra.uir" compare equal, matching a loader that
    // ignores case.
    const std::string name = ascii::lowered(e.path().filename().string());
    if (name == ascii::lowered(uir::resourceFile)) shipped = true;
    // Every entry in resources/ is checked against the state file name, not just the first one.
    EXPECT_NE(name, ascii::lowered(uir::stateFile)) << "the state file is not shipped";
  }
  EXPECT_TRUE(shipped) << uir::resourceFile << " is not in resources/";
  // Only the two constants are compared here; nothing in the file itself is checked.
  EXPECT_NE(uir::comState, uir::setupState) << "the two dialogs keep apart states";
}

}  // namespace
