// Shared set-up of the settings and language tests: a fresh UI core with the test backend,
// a project folder of its own under the working folder holding a small resource file with
// just the panels and controls that receive language texts, and helpers to read texts back.
#pragma once

#include "base/local.h"
#include "platform/ini/inifile.h"
#include "platform/ui/core.h"
#include "platform/ui/userint.h"
#include "shell/vetra.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace localtest {

// Panels 1, 3 (tab pages 0, 1, 2), 4 and 6 with the controls the language texts reach;
// every text starts as "res" plus the control number so a kept resource text is visible.
inline const char* resourceJson = R"({
 "panels": [
  {"id": 1, "title": "resMain", "controls": [
    {"id": 2, "kind": "textmsg", "label": "res2"},
    {"id": 3, "kind": "textmsg", "label": "res3"},
    {"id": 10, "kind": "graph", "label": "res10",
     "graph": {"xName": "Time", "yName": "resLeft", "yRightName": "resRight", "xTime": true}},
    {"id": 15, "kind": "decoration", "label": "res15"}]},
  {"id": 3, "title": "resLogger", "controls": [
    {"id": 2, "kind": "tab", "pages": [
      {"label": "Clock", "controls": [
        {"id": 2, "kind": "string", "label": "res2"},
        {"id": 3, "kind": "decoration", "label": "res3"},
        {"id": 4, "kind": "button", "label": "res4"},
        {"id": 5, "kind": "button", "label": "res5"},
        {"id": 6, "kind": "string", "label": "res6"},
        {"id": 8, "kind": "string", "label": "res8"},
        {"id": 11, "kind": "decoration", "label": "res11"},
        {"id": 12, "kind": "button", "label": "res12"},
        {"id": 13, "kind": "button", "label": "res13"},
        {"id": 14, "kind": "binary", "label": "res14", "dataType": "int",
         "onText": "resOn", "offText": "resOff"},
        {"id": 15, "kind": "decoration", "label": "res15"},
        {"id": 16, "kind": "button", "label": "res16"}]},
      {"label": "Alarms", "controls": []},
      {"label": "Logging", "controls": [
        {"id": 2, "kind": "numeric", "label": "res2", "dataType": "int"},
        {"id": 3, "kind": "numeric", "label": "res3", "dataType": "int"},
        {"id": 6, "kind": "string", "label": "res6"},
        {"id": 7, "kind": "ring", "label": "res7", "dataType": "int",
         "items": [{"label": "resU0", "value": 0}, {"label": "resU1", "value": 0}]},
        {"id": 8, "kind": "decoration", "label": "res8"},
        {"id": 9, "kind": "string", "label": "res9"},
        {"id": 10, "kind": "button", "label": "res10"},
        {"id": 11, "kind": "ring", "label": "res11", "dataType": "int",
         "items": [{"label": "resS0", "value": 0}, {"label": "resS1", "value": 0},
                   {"label": "resS2", "value": 0}, {"label": "resS3", "value": 0}]},
        {"id": 12, "kind": "button", "label": "res12"}]}]}]},
  {"id": 4, "title": "resCom", "controls": [
    {"id": 2, "kind": "ring", "label": "res2", "dataType": "int", "items": [{"label": "1", "value": 1}]},
    {"id": 3, "kind": "ring", "label": "res3", "dataType": "int", "items": [{"label": "None", "value": 0}]},
    {"id": 4, "kind": "ring", "label": "res4", "dataType": "int", "items": [{"label": "8", "value": 8}]},
    {"id": 5, "kind": "numeric", "label": "res5", "dataType": "int"},
    {"id": 6, "kind": "ring", "label": "res6", "dataType": "int", "items": [{"label": "19200", "value": 19200}]},
    {"id": 8, "kind": "decoration", "label": "res8"},
    {"id": 9, "kind": "button", "label": "res9"},
    {"id": 10, "kind": "button", "label": "res10"}]},
  {"id": 6, "title": "resTable", "controls": [
    {"id": 2, "kind": "table", "label": "res2"}]}
 ],
 "menubars": []
})";

// A language file with a distinct text for every key.
inline std::string fullLanguageFile() {
  // Every key gets a different text so each check shows which key reached which target; CMDStart
  // is not among the keys the tests list, and [TableWindow] comes last, which lets a test cut it
  // off by erasing to the end.
  return "[MainWindow]\n"
         "MainTitle = Main title\nMenu1 = Open it\nMenu2 = Save it\nCMDGetID = Get ID\n"
         "TXTDate = The date\nTXTTime = The time\nGraphSectionName = The chart\n"
         "TXTOnGraph1 = Temp curve\nTXTOnGraph2 = Hum curve\nTXTYAxisL1 = Axis C\n"
         "TXTYAxisL2 = Axis F\nTXTYAxisR = Right axis\nCMDStart = ignored\n"
         "[Commands]\nCMDExit = Leave\nCMDOk = Fine\nCMDCancel = Abort\nCMDGo = Run\n"
         "[Message]\n"
         "MSG1=m1\nMSG2=m2\nMSG3=m3\nMSG4=m4\nMSG5=m5\nMSG6=m6\nMSG7=m7\nMSG8=m8\nMSG9=m9\n"
         "MSG10=m10\nMSG11=m11\nMSG12=m12\nMSG13=m13\nMSG14=m14\nMSG15=m15\n"
         "WARN1=w1\nWARN2=w2\nWARN3=w3\nWARN4=w4\nWARN5=w5\nWARN6=w6\nWARN7=w7\n"
         "[Others]\nFile=oFile\nNotes=oNotes\nRecords=oRecords\nIndex=oIndex\n"
         "Version=oVersion\nDegreeC=oDegC\nDegreeF=oDegF\nUnit=oUnit\nRate=oRate\n"
         "[CommSetWindow]\nCommSetTitle = Com title\nCommSectionName = Com heading\n"
         "PortNo = Port label\nBaudRate = Baud label\nDataBits = Bits label\n"
         "Parity = Parity label\nStopBits = Stop label\n"
         "[LoggerSetWindow]\nLoggerSetTitle = Logger title\nLoggerSetSectionName = Log heading\n"
         "SamplePoints = Points\nSampleRate = Rate\nStartMode = Mode\nStartDate = SDate\n"
         "StartTime = STime\nUnit = Unit label\nStartMode1 = Mode one\nStartMode2 = Mode two\n"
         "StartMode3 = Mode three\nStartMode4 = Mode timed\nUnit2 = Imperial\nUnit1 = Metric\n"
         "ClockSetSectionName = Clock heading\nLoggerDate = LDate\nLoggerTime = LTime\n"
         "SleepSetSectionName = Sleep heading\nSleepMode1 = Awake\nSleepMode2 = Asleep\n"
         "IDSetSectionName = Id heading\nIdentifier = Id label\n"
         "[TableWindow]\nTableTitle = Table title\nTableSectionName = Table label\n";
}

// Each test gets the test backend, cleared local state, unloaded panel handles and an empty folder
// of its own; TearDown checks that the readers left no INI object behind.
class LocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Popups shown during the test are recorded in ui->popups, which the tests read and clear.
    ui = &vt::installTestBackend();
    resetLocal();
    // All handles start as 0 until loadPanels runs; the test on readers without panels relies on
    // this.
    panels = PanelHandles{};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder name is the suite and test name, such as LocalTest.LongTextsAreCutToTheirBuffers,
    // made absolute under the working folder; removing it first drops files left by an earlier
    // run.
    dir = std::filesystem::absolute(std::string(info->test_suite_name()) + "." + info->name())
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vp::setProjectDir(dir);
    // The small resource is written under the name loadPanels asks for.
    write("Vetra.uir", resourceJson);
    // The count of live INI objects before the test is the baseline TearDown compares against.
    liveObjectsBefore = Ini_LiveObjectCount();
  }
  void TearDown() override {
    // Every reader releases the INI object it made, on every path.
    EXPECT_EQ(Ini_LiveObjectCount(), liveObjectsBefore);
    // The shared INI handle must be back to 0 once the test ends.
    EXPECT_EQ(localState.iniHandle, 0);
  }

  void write(const std::string& name, const std::string& text) const {
    // Binary mode keeps the bytes as given, such as a byte-order mark, Latin-1 letters or a zero
    // byte, and trunc replaces any earlier file of the same name.
    std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string settingsPath() const { return dir + "/local.ini"; }
  // local.ini naming `lang.lng`, and that language file.
  void writeLanguage(const std::string& lng) const {
    // This local.ini holds one [TableProcess] item besides the language file name.
    write("local.ini", "[General]\nLanguage File = lang.lng\n[TableProcess]\ndefaultHumidityLow = 1\n");
    write("lang.lng", lng);
  }

  void loadPanels() {
    // Panels 1, 6, 4 and 3 of the resource: main, table, communication and logger.
    panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
    panels.tablePanel = LoadPanel(0, "Vetra.uir", 6);
    panels.comPanel = LoadPanel(0, "Vetra.uir", 4);
    panels.loggerPanel = LoadPanel(0, "Vetra.uir", 3);
    ASSERT_GT(panels.mainPanel, 0);
    ASSERT_GT(panels.tablePanel, 0);
    ASSERT_GT(panels.comPanel, 0);
    ASSERT_GT(panels.loggerPanel, 0);
    // Tab control 2 of the logger panel has three pages; their handles become the clock, alarm and
    // logger pages in page order 0, 1, 2.
    ASSERT_EQ(GetPanelHandleFromTabPage(panels.loggerPanel, 2, 0, &panels.clockPage), 0);
    ASSERT_EQ(GetPanelHandleFromTabPage(panels.loggerPanel, 2, 1, &panels.alarmPage), 0);
    ASSERT_EQ(GetPanelHandleFromTabPage(panels.loggerPanel, 2, 2, &panels.loggerPage), 0);
  }
  // Start-up as the shell runs it, then the three panel readers.
  void startUp() {
    // The three calls run in this order, the same order the communication-dialog test's SetUp
    // uses.
    localInit();
    localized();
    localMainWindow();
  }
  // The dialog readers run as comm, logger, table, the order the popup table's atOpening lists
  // expect.
  void openAllDialogs() {
    localCommSetWindow();
    localLoggerSetWindow();
    localTableWindow();
  }

  std::vector<std::string> popupTexts() const {
    std::vector<std::string> out;
    for (const auto& p : ui->popups) out.push_back(p.text);
    return out;
  }
  void expectAllTitledWithSettingsPath() const {
    for (const auto& p : ui->popups) EXPECT_EQ(p.title, settingsPath()) << p.text;
  }

  // Reads a text attribute into a 512-byte buffer; if the call fails the check reports the panel,
  // control and attribute, and the buffer's empty start is returned.
  static std::string label(int panel, int control, int attribute = attr::labelText) {
    char buf[512] = "";
    EXPECT_EQ(GetCtrlAttribute(panel, control, attribute, buf, sizeof buf), 0)
        << "panel " << panel << " control " << control << " attribute " << attribute;
    return buf;
  }
  static std::string title(int panel) {
    char buf[512] = "";
    EXPECT_EQ(GetPanelAttribute(panel, attr::panelTitle, buf, sizeof buf), 0);
    return buf;
  }
  // Saves the active y axis, switches to the right one to read its name and restores it, so later
  // reads of the active axis see what the reader left.
  static std::string rightAxisName() {
    int before = 0;
    GetCtrlAttribute(panels.mainPanel, 10, attr::activeYAxis, &before);
    SetCtrlAttribute(panels.mainPanel, 10, attr::activeYAxis, axis::right);
    std::string name = label(panels.mainPanel, 10, attr::yName);
    SetCtrlAttribute(panels.mainPanel, 10, attr::activeYAxis, before);
    return name;
  }
  struct Item {
    std::string label;
    int value;
    // The defaulted comparison checks label and value; the stream operator lets gtest print items
    // in failure messages.
    bool operator==(const Item&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Item& i) {
      return os << '{' << i.label << ", " << i.value << '}';
    }
  };
  // An absent control gives an empty list; an item value that is not an int becomes -999 so it
  // differs from the int values the tests expect.
  static std::vector<Item> ringItems(int panel, int control) {
    std::vector<Item> out;
    const vp::Control* c = vp::findControl(panel, control);
    if (!c) return out;
    for (const auto& it : c->items)
      out.push_back({it.label, std::holds_alternative<int>(it.value) ? std::get<int>(it.value) : -999});
    return out;
  }

  // ui points at the installed backend, dir is the absolute project folder, and liveObjectsBefore
  // is the INI object count at set-up.
  vt::TestBackend* ui = nullptr;
  std::string dir;
  int liveObjectsBefore = 0;
};

}  // namespace localtest
