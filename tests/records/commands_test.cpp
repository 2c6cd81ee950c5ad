// The Save and Open commands through the engine's core and the test backend: dialogs,
// popups, status texts, the store and its counters, the chart and the data table.
#include "records/records.h"

#include "base/local.h"
#include "link/logger.h"
#include "link/reply.h"
#include "live/display.h"
#include "live/reading.h"
#include "live/tick.h"
#include "platform/clock/utility.h"
#include "platform/fileio/formatio.h"
#include "platform/fileio/savefile.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"
#include "shell/vetra.h"
#include "../support/program_state.h"
#include "../support/test_backend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int32_t packDate(int y, int m, int d) { return y * 65536 + m * 256 + d; }
int32_t packTime(int h, int m, int s) { return h * 65536 + m * 256 + s; }

class RecordCommands : public ::testing::Test {
 protected:
  vt::TestBackend* ui = nullptr;
  std::string dir;

  void SetUp() override {
    ui = &vt::installTestBackend();
    vt::writeResourceFixture(vtest::mainPanelsWithoutCallbacks());  // nothing here binds them
    panels = PanelHandles{};
    panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
    panels.tablePanel = LoadPanel(0, "Vetra.uir", 6);
    ASSERT_GT(panels.mainPanel, 0);
    ASSERT_GT(panels.tablePanel, 0);
    resetLiveStore();
    resetLiveTick();
    resetLiveReading();
    resetRecordFiles();
    resetLiveDisplay();
    stateFlags.bits = 0;
    meterState.eId = "LOGGER-7";
    languageTexts.wSaveFile = "Save File";
    dir = vt::makeTempDir();
  }
  void TearDown() override { resetFormatIo(); }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Samples as the tick stores them: ten seconds apart from 2024-06-15 08:30:00.
  void sample(int count, uint8_t kind, char unit = 'c', int8_t windUnit = 0) {
    liveReading.meterKind = kind;
    for (int i = 0; i < count; ++i) {
      int e = liveStore.recWriteIndex;
      int secs = 30 * 60 + i * 10;
      liveStore.recDate[e] = packDate(2024, 6, 15);
      liveStore.recTime[e] = packTime(8 + secs / 3600, secs / 60 % 60, secs % 60);
      liveStore.recTemperature[e] = 20.0 + i * 0.1;
      liveStore.recTempUnit[e] = unit;
      liveStore.recHumidity[e] = 40.0 + i * 0.2;
      liveStore.recCo2[e] = 400 + i;
      liveStore.recWindSpeed[e] = 1.5 + i;
      liveStore.recWindUnit[e] = windUnit;
      liveStore.recVoc[e] = i % 50;
      liveStore.recHcho[e] = 0.01 * i;
      liveStore.recCo[e] = 3 + i;
      liveStore.recWriteIndex = static_cast<uint16_t>((e + 1) % liveStoreSize);
      if (liveStore.recCount < liveStoreSize) ++liveStore.recCount;
    }
  }

  void answerFile(int result, const std::string& p) { ui->fileAnswers.push_back({result, p}); }
  int save(const std::string& p, int result = fileSel::newFile) {
    answerFile(result, p);
    return cSaveFileCallBack(panels.mainPanel, 5, evt::commit, nullptr, 0, 0);
  }
  int open(const std::string& p) {
    answerFile(fileSel::existingFile, p);
    return cOpenFileCallBack(panels.mainPanel, 6, evt::commit, nullptr, 0, 0);
  }

  std::string statusText() {
    char b[128] = "";
    GetCtrlVal(panels.mainPanel, mainCtrl::statusLine, b);
    return b;
  }
  std::string label(int panel, int control) {
    char b[128] = "";
    GetCtrlAttribute(panel, control, attr::labelText, b, sizeof b);
    return b;
  }
  bool dimmed(int control) {
    int v = 0;
    GetCtrlAttribute(panels.mainPanel, control, attr::dimmed, &v);
    return v != 0;
  }
  GraphModel& graph() {
    int err = 0;
    return *vp::graphOf(panels.mainPanel, mainCtrl::chart, err);
  }
  TableModel& table() {
    int err = 0;
    return *vp::tableOf(panels.tablePanel, tableCtrl::table, err);
  }
};

// ---- Save

TEST_F(RecordCommands, SaveAsksForTheFileAndWritesIt) {
  sample(2, 1);
  liveReading.meterModel = {'Z', 'A', 'N', '4', '1', '6', '1', '7'};
  stateFlags.set(stateBit::downloadDone | stateBit::idKnown);
  EXPECT_EQ(save(path("a.txt")), 0);
  auto files = ui->popupsOf(vt::PopupKind::fileSelect);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].request.defaultDirectory, "");
  EXPECT_EQ(files[0].request.defaultFileSpec, "*.txt");
  EXPECT_EQ(files[0].request.fileTypeList, "ASCII files(*.txt);*.csv");
  EXPECT_EQ(files[0].request.title, "Save File");
  EXPECT_EQ(statusText(), "Save file completed.");
  EXPECT_FALSE(stateFlags.has(stateBit::downloadDone));
  EXPECT_TRUE(stateFlags.has(stateBit::idKnown));
  std::string bytes = slurp(path("a.txt"));
  EXPECT_EQ(bytes, formatRecordFile({RecordLayout::tab, 1, "ZAN41617", &liveStore, 2, 2}));
  EXPECT_NE(bytes.find("  MACHINE_SERIAL = ZAN41617\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("  Total_Records= 2\r\n"), std::string::npos);
}

TEST_F(RecordCommands, SaveIgnoresOtherEventsAndCancelledDialogs) {
  sample(1, 0);
  EXPECT_EQ(cSaveFileCallBack(panels.mainPanel, 5, evt::valueChanged, nullptr, 0, 0), 0);
  EXPECT_TRUE(ui->popups.empty());
  for (int result : {fileSel::noFile, -1}) {
    answerFile(result, path("x.txt"));
    cSaveFileCallBack(panels.mainPanel, 5, evt::commit, nullptr, 0, 0);
  }
  EXPECT_FALSE(fs::exists(path("x.txt")));
  EXPECT_EQ(statusText(), "");
}

TEST_F(RecordCommands, OverwriteIsConfirmedFirst) {
  sample(1, 0);
  std::ofstream(path("old.csv")) << "old";
  ui->confirmAnswers.push_back(0);
  save(path("old.csv"), fileSel::existingFile);
  auto confirms = ui->popupsOf(vt::PopupKind::confirm);
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(confirms[0].title, "Warning");
  EXPECT_EQ(confirms[0].text, "File existing! Do you want to recover it\xA1\x48");
  EXPECT_EQ(slurp(path("old.csv")), "old");
  ui->confirmAnswers.push_back(1);
  save(path("old.csv"), fileSel::existingFile);
  EXPECT_EQ(slurp(path("old.csv")).substr(0, 3), "#0,");
}

TEST_F(RecordCommands, UpperCaseExtensionsWriteTheirLayout) {
  sample(3, 2, 'c', 1);
  save(path("DATA.CSV"));
  EXPECT_EQ(slurp(path("DATA.CSV")), formatRecordFile({RecordLayout::comma, 2, "", &liveStore, 3, 3}));
  save(path("DATA.TXT"));
  EXPECT_EQ(slurp(path("DATA.TXT")).substr(0, 3), "#2\t");
}

TEST_F(RecordCommands, OtherExtensionsWriteNothing) {
  sample(1, 0);
  stateFlags.set(stateBit::downloadDone);
  save(path("data.xls"));
  EXPECT_FALSE(fs::exists(path("data.xls")));
  auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find(".txt"), std::string::npos);
  EXPECT_TRUE(stateFlags.has(stateBit::downloadDone));
  EXPECT_NE(statusText(), "Save file completed.");
}

TEST_F(RecordCommands, FailedOpenOrWriteIsReportedNeverCompleted) {
  sample(500, 1);
  // A folder that does not exist.
  save(path("missing/a.txt"));
  auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("missing/a.txt"), std::string::npos);
  EXPECT_NE(messages[0].text.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(statusText(), "Save file failed.");
  // A link to a device: a save replaces regular files only.
  if (fs::exists("/dev/full")) {
    fs::create_symlink("/dev/full", path("full.txt"));
    save(path("full.txt"), fileSel::existingFile);  // confirm: default answer 0 declines
    EXPECT_EQ(ui->popupsOf(vt::PopupKind::message).size(), 1u);
    ui->confirmAnswers.push_back(1);
    save(path("full.txt"), fileSel::existingFile);
    messages = ui->popupsOf(vt::PopupKind::message);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].text.find("full.txt"), std::string::npos);
    EXPECT_NE(messages[1].text.find("not a regular file"), std::string::npos);
    EXPECT_EQ(statusText(), "Save file failed.");
    EXPECT_TRUE(fs::is_symlink(path("full.txt")));
  }
}

// Every step of a save that can fail (the temporary file, a write at the start or 8 KB
// in as on a full disk, the sync, the close, the rename), over an earlier file and to a
// new name: the earlier file stays byte for byte, no file is left under any name, the
// popup names the file and the system's error, and the status says it failed.
TEST_F(RecordCommands, AFailedSaveLeavesTheEarlierFileAndNoPartialFile) {
  using saveFileFaults::Step;
  sample(2000, 1);
  const std::string earlier = "#1 the user's earlier file\r\n";
  const struct {
    const char* name;
    Step step;
    int err;
    std::size_t after;
  } faults[] = {
      {"open", Step::open, EACCES, 0},        {"first write", Step::write, ENOSPC, 0},
      {"write 8 KB in", Step::write, ENOSPC, 8192}, {"write error", Step::write, EIO, 70000},
      {"sync", Step::sync, EIO, 0},           {"close", Step::close, EDQUOT, 0},
      {"rename", Step::rename, EXDEV, 0},
  };
  for (const auto& f : faults) {
    for (bool over : {true, false}) {
      SCOPED_TRACE(std::string(f.name) + (over ? ", over a file" : ", new file"));
      fs::remove_all(dir);
      fs::create_directory(dir);
      if (over) std::ofstream(path("keep.txt"), std::ios::binary) << earlier;
      ui->popups.clear();
      stateFlags.set(stateBit::downloadDone);
      saveFileFaults::inject(f.step, f.err, f.after);
      ui->confirmAnswers.push_back(1);
      save(path("keep.txt"), over ? fileSel::existingFile : fileSel::newFile);
      saveFileFaults::clear();
      if (over) {
        EXPECT_EQ(slurp(path("keep.txt")), earlier);
      } else {
        EXPECT_FALSE(fs::exists(path("keep.txt")));
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), over ? 1 : 0);
      auto messages = ui->popupsOf(vt::PopupKind::message);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].text.find(path("keep.txt")), std::string::npos);
      EXPECT_NE(messages[0].text.find(std::strerror(f.err)), std::string::npos) << messages[0].text;
      EXPECT_EQ(statusText(), "Save file failed.");
    }
  }
  // Then the same save without a fault replaces the file whole.
  std::ofstream(path("keep.txt"), std::ios::binary) << earlier;
  fs::permissions(path("keep.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ui->confirmAnswers.push_back(1);
  save(path("keep.txt"), fileSel::existingFile);
  EXPECT_EQ(statusText(), "Save file completed.");
  EXPECT_EQ(slurp(path("keep.txt")), formatRecordFile({RecordLayout::tab, 1, "", &liveStore, 2000, 2000}));
  EXPECT_EQ(fs::status(path("keep.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Names of every kind on Save: a folder, a link (the file it names is replaced, the link
// stays), blanks and letters beyond ASCII, a folder that does not exist.
TEST_F(RecordCommands, SaveNamesOfEveryKind) {
  sample(3, 0);
  const std::string want = formatRecordFile({RecordLayout::tab, 0, "", &liveStore, 3, 3});
  fs::create_directory(path("folder.txt"));
  save(path("folder.txt"), fileSel::existingFile);
  EXPECT_EQ(statusText(), "");  // the overwrite question said no
  ui->confirmAnswers.push_back(1);
  save(path("folder.txt"), fileSel::existingFile);
  EXPECT_EQ(statusText(), "Save file failed.");
  EXPECT_TRUE(fs::is_directory(path("folder.txt")));

  std::ofstream(path("real.txt")) << "old";
  fs::create_symlink(path("real.txt"), path("link.txt"));
  ui->confirmAnswers.push_back(1);
  save(path("link.txt"), fileSel::existingFile);
  EXPECT_EQ(statusText(), "Save file completed.");
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_EQ(slurp(path("real.txt")), want);

  save(path("Messwerte März 2024 ü.txt"));
  EXPECT_EQ(statusText(), "Save file completed.");
  EXPECT_EQ(slurp(path("Messwerte März 2024 ü.txt")), want);

  auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("folder.txt: Is a directory"), std::string::npos) << messages[0].text;
}

// A path longer than the dialog's old 260 characters is used whole, never cut into the
// name of another file; a name longer than the system takes, or a path longer than any it
// takes, is refused with a popup that says so.
TEST_F(RecordCommands, LongPathsAreUsedWholeOrRefused) {
  sample(2, 1);
  // A 269-byte path of short folder names.
  std::string folder = dir;
  while (folder.size() < 240) {
    folder += "/abcdefghij";
    fs::create_directory(folder);
  }
  std::string longPath = folder + "/";
  longPath += std::string(269 - longPath.size() - 4, 'n') + ".txt";
  ASSERT_EQ(longPath.size(), 269u);
  const std::string cut = longPath.substr(0, 260);
  std::ofstream(cut) << "another file";
  save(longPath);
  EXPECT_EQ(statusText(), "Save file completed.");
  EXPECT_EQ(slurp(longPath), formatRecordFile({RecordLayout::tab, 1, "", &liveStore, 2, 2}));
  EXPECT_EQ(slurp(cut), "another file");
  EXPECT_EQ(recordFiles.filePath, longPath);
  open(longPath);
  EXPECT_EQ(statusText(), "Open file completed.");
  EXPECT_EQ(recordFiles.loadedCount, 2);

  // One name of 269 bytes: the system refuses it.
  const std::string longName = dir + "/" + std::string(265, 'x') + ".txt";
  save(longName);
  EXPECT_EQ(statusText(), "Save file failed.");
  auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find(longName), std::string::npos);
  EXPECT_NE(messages[0].text.find(std::strerror(ENAMETOOLONG)), std::string::npos);

  // Longer than any path: refused before anything is touched, on Save and on Open.
  std::string huge = dir;
  while (huge.size() < 5000) huge += "/abcdefghij";
  huge += ".txt";
  save(huge);
  open(huge);
  messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 3u);
  for (int i : {1, 2}) {
    EXPECT_NE(messages[i].text.find("the file name is too long"), std::string::npos);
    EXPECT_NE(messages[i].text.find(huge), std::string::npos);
  }
  EXPECT_EQ(statusText(), "Save file failed.");  // as the save before left it
  EXPECT_EQ(recordFiles.filePath, longName);
  EXPECT_EQ(liveTick.acquiring, 0);
}

// ---- Open

TEST_F(RecordCommands, OpenPausesResetsAndShowsTheRows) {
  sample(3, 1);
  save(path("three.csv"));
  liveStore.plotIndex = 3;
  liveStore.tableGrows = 0;
  liveTick.tickCount = 4;
  liveReading.meterKind = 0;
  resetLiveStore();  // the rows come from the file alone
  liveStore.recWriteIndex = 3;
  liveStore.recCount = 3;
  InsertTableRows(panels.tablePanel, 2, -1, 7, -1);
  PlotPoint(panels.mainPanel, 10, 1, 1, 0, 0);

  EXPECT_EQ(open(path("three.csv")), 0);
  auto files = ui->popupsOf(vt::PopupKind::fileSelect);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].request.title, "Open File");
  EXPECT_EQ(files[1].request.defaultFileSpec, "*.txt");

  EXPECT_EQ(liveTick.acquiring, 0);
  EXPECT_EQ(liveTick.firstSample, 1);
  EXPECT_EQ(liveTick.tickCount, 0);
  EXPECT_EQ(liveStore.plotIndex, -1);
  EXPECT_EQ(liveStore.recWriteIndex, 0);
  EXPECT_EQ(liveStore.recCount, 0);
  EXPECT_EQ(liveStore.pausedRowCount, 3);
  EXPECT_EQ(liveReading.meterKind, 1);
  EXPECT_TRUE(meterState.eId.empty());
  EXPECT_EQ(label(panels.mainPanel, mainCtrl::startButton), "Resume");
  EXPECT_EQ(statusText(), "Open file completed.");
  EXPECT_EQ(recordFiles.loadedCount, 3);
  ASSERT_TRUE(recordFiles.loadedInterval.has_value());
  EXPECT_DOUBLE_EQ(*recordFiles.loadedInterval, 10.0);

  // Chart: temperature green on the bottom/left axes placed in time, humidity yellow on
  // the top axis, CO2 blue on the right.
  GraphModel& g = graph();
  ASSERT_EQ(g.series().size(), 3u);
  EXPECT_EQ(g.series()[0].colour, colour::green);
  EXPECT_EQ(g.series()[0].xAxis, GraphModel::bottom);
  EXPECT_EQ(g.series()[0].yAxis, GraphModel::left);
  EXPECT_EQ(g.series()[0].ys, (std::vector<double>{20.0, 20.1, 20.2}));
  EXPECT_EQ(g.series()[1].colour, colour::yellow);
  EXPECT_EQ(g.series()[1].xAxis, GraphModel::top);
  EXPECT_EQ(g.series()[2].colour, colour::blue);
  EXPECT_EQ(g.series()[2].yAxis, GraphModel::right);
  EXPECT_EQ(g.series()[2].ys, (std::vector<double>{400, 401, 402}));
  EXPECT_EQ(g.xAxis(GraphModel::bottom).offset, 3927429000.0);
  EXPECT_EQ(g.xAxis(GraphModel::bottom).gain, 10.0);
  EXPECT_EQ(g.yAxis(GraphModel::left).name, "Temperature(oC) Humidity(%)");
  EXPECT_EQ(g.yAxis(GraphModel::right).name, "ppm");
  EXPECT_EQ(g.activeY(), GraphModel::left);

  // Table: three rows numbered 1 to 3, the texts, the values, the titles and formats.
  TableModel& t = table();
  ASSERT_EQ(t.rowCount(), 3);
  EXPECT_EQ(t.columnCount(), 6);
  EXPECT_EQ(t.cell(2, 0).number, 3);
  EXPECT_EQ(t.cell(1, 1).text, "2024-06-15");
  EXPECT_EQ(t.cell(1, 2).text, "08:30:10");
  EXPECT_DOUBLE_EQ(t.cell(2, 3).number, 20.2);
  EXPECT_DOUBLE_EQ(t.cell(2, 4).number, 40.4);
  EXPECT_DOUBLE_EQ(t.cell(2, 5).number, 402);
  EXPECT_EQ(t.column(3).title, "Temp.(oC)");
  EXPECT_EQ(t.column(5).title, "CO2(ppm)");
  EXPECT_EQ(t.cell(0, 5).precision, 0);
  EXPECT_EQ(t.cell(0, 5).format, fmt::fixed);
  EXPECT_EQ(label(panels.mainPanel, mainCtrl::thirdDisplay), "CO2");
  EXPECT_FALSE(dimmed(mainCtrl::thirdDisplay));
  EXPECT_TRUE(dimmed(mainCtrl::windDisplay));
}

struct KindView {
  uint8_t kind;
  char unit;
  int8_t windUnit;
  int columns;
  std::size_t plots;
  const char* leftName;
  const char* rightName;
  int thirdColumn;  // 1-based, 0 none
  const char* thirdTitle;
  int precision, format;
  const char* thirdLabel;  // control 32 after the open
  bool thirdDimmed, windDimmed, humidityDimmed;
};

TEST_F(RecordCommands, EveryKindsTitlesAxesAndColumns) {
  const KindView views[] = {
      {0, 'c', 0, 5, 2, "Temperature(oC) Humidity(%)", "", 0, "", 0, 0, "CO2", true, true, false},
      {1, 'f', 0, 6, 3, "Temperature(oF) Humidity(%)", "ppm", 6, "CO2(ppm)", 0, fmt::fixed, "CO2", false, true, false},
      {2, 'c', 1, 6, 3, "Temperature(oC) Humidity(%)", "WindSpeed", 6, "WindSpeed(KMH)", 1, fmt::fixedDecimal, "CO2",
       true, false, false},
      {3, 'c', 0, 6, 3, "Temperature(oC) Humidity(%)", "ppm", 6, "VOC(ppm)", 0, fmt::fixed, "VOC", false, true, false},
      {4, 'c', 0, 5, 2, "Temperature(oC)", "ppm", 5, "CO(ppm)", 0, fmt::fixed, "CO", false, true, true},
      {4, 'f', 0, 5, 2, "Temperature(oF)", "ppm", 5, "CO(ppm)", 0, fmt::fixed, "CO", false, true, true},
      {5, 'c', 0, 6, 2, "Temperature(oC) Humidity(%)", "", 0, "", 0, 0, "CO2", true, true, false},
      {6, 'c', 0, 6, 3, "Temperature(oC) Humidity(%)", "ppm", 6, "HCHO(ppm)", 2, fmt::fixed, "HCHO", false, true,
       false},
  };
  for (const KindView& v : views) {
    for (const char* ext : {".txt", ".csv"}) {
      SCOPED_TRACE(std::to_string(v.kind) + v.unit + ext);
      SetUp();
      sample(4, v.kind, v.unit, v.windUnit);
      std::string name = path(std::string("k") + ext);
      save(name);
      if (v.kind == 5) {  // a header digit 5 comes only from elsewhere
        std::string bytes = slurp(name);
        bytes[1] = '5';
        std::ofstream(name, std::ios::binary) << bytes;
      }
      open(name);
      EXPECT_EQ(liveReading.meterKind, v.kind);
      TableModel& t = table();
      EXPECT_EQ(t.columnCount(), v.columns);
      EXPECT_EQ(t.rowCount(), 4);
      EXPECT_EQ(t.column(3).title, v.unit == 'c' ? "Temp.(oC)" : "Temp.(oF)");
      if (v.thirdColumn) {
        const int c = v.thirdColumn - 1;
        EXPECT_EQ(t.column(c).title, v.thirdTitle);
        EXPECT_EQ(t.cell(3, c).precision, v.precision);
        EXPECT_EQ(t.cell(3, c).format, v.format);
        const double want = v.kind == 1 ? 403 : v.kind == 2 ? 4.5 : v.kind == 3 ? 3 : v.kind == 4 ? 6 : 0.03;
        EXPECT_DOUBLE_EQ(t.cell(3, c).number, want);
      }
      if (v.kind == 5) {
        EXPECT_EQ(t.column(5).title, "CO2(ppm)");  // left as the resource has it
        EXPECT_EQ(t.cell(0, 5).number, 0.0);
      }
      GraphModel& g = graph();
      EXPECT_EQ(g.series().size(), v.plots);
      EXPECT_EQ(g.yAxis(GraphModel::left).name, v.leftName);
      EXPECT_EQ(g.yAxis(GraphModel::right).name, v.rightName);
      EXPECT_STREQ(liveDisplay.yAxisLeftName, v.leftName);
      EXPECT_STREQ(liveDisplay.yAxisRightName, v.rightName);
      if (v.kind == 4) {
        ASSERT_EQ(g.series().size(), 2u);
        EXPECT_EQ(g.series()[1].colour, colour::blue);
        EXPECT_EQ(g.series()[1].yAxis, GraphModel::right);
      }
      EXPECT_EQ(label(panels.mainPanel, mainCtrl::thirdDisplay), v.thirdLabel);
      EXPECT_EQ(dimmed(mainCtrl::thirdDisplay), v.thirdDimmed);
      EXPECT_EQ(dimmed(mainCtrl::windDisplay), v.windDimmed);
      EXPECT_EQ(dimmed(mainCtrl::humidityDisplay), v.humidityDimmed);
      TearDown();
    }
  }
}

TEST_F(RecordCommands, OneRowKeepsTheChartsGain) {
  SetCtrlAttribute(panels.mainPanel, 10, attr::activeXAxis, 0);
  SetCtrlAttribute(panels.mainPanel, 10, attr::xAxisGain, 5.0);
  sample(1, 0);
  save(path("one.txt"));
  open(path("one.txt"));
  EXPECT_EQ(graph().xAxis(GraphModel::bottom).gain, 5.0);
  EXPECT_EQ(graph().xAxis(GraphModel::bottom).offset, 3927429000.0);
  EXPECT_EQ(graph().series()[0].ys.size(), 1u);
  EXPECT_EQ(table().rowCount(), 1);
  EXPECT_FALSE(recordFiles.loadedInterval.has_value());
}

TEST_F(RecordCommands, HeaderOnlyFileShowsNothingButTheTitles) {
  save(path("empty.csv"));
  open(path("empty.csv"));
  EXPECT_EQ(table().rowCount(), 0);
  EXPECT_EQ(graph().pointCount(), 0u);
  EXPECT_EQ(liveStore.pausedRowCount, 0);
  EXPECT_EQ(statusText(), "Open file completed.");
}

TEST_F(RecordCommands, NothingChangesWhenTheDialogIsCancelledOrTheFileIsMissing) {
  sample(2, 1);
  meterState.eId = "KEEP";
  answerFile(fileSel::noFile, "");
  cOpenFileCallBack(panels.mainPanel, 6, evt::commit, nullptr, 0, 0);
  EXPECT_EQ(cOpenFileCallBack(panels.mainPanel, 6, evt::leftClick, nullptr, 0, 0), 0);
  open(path("nowhere.txt"));
  auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("nowhere.txt"), std::string::npos);
  EXPECT_EQ(liveTick.acquiring, 1);
  EXPECT_EQ(liveStore.recCount, 2);
  EXPECT_EQ(liveStore.recWriteIndex, 2);
  EXPECT_EQ(meterState.eId, "KEEP");
  EXPECT_EQ(statusText(), "");
  // The path of the last chosen file stays for the record-table report.
  EXPECT_EQ(recordFiles.filePath, path("nowhere.txt"));
  answerFile(fileSel::noFile, "");
  cOpenFileCallBack(panels.mainPanel, 6, evt::commit, nullptr, 0, 0);
  EXPECT_EQ(recordFiles.filePath, path("nowhere.txt"));
}

// Open takes regular files only: a link to an endless device, a FIFO without a writer
// and a folder are refused at once with a popup naming the file, and the store is kept.
TEST_F(RecordCommands, OpenRefusesWhatIsNotARegularFile) {
  sample(4, 1);
  fs::create_symlink("/dev/zero", path("zero.txt"));
  ASSERT_EQ(::mkfifo(path("fifo.csv").c_str(), 0600), 0);
  fs::create_directory(path("folder.txt"));
  const struct {
    std::string name, reason;
  } cases[] = {
      {"zero.txt", "not a regular file"},
      {"fifo.csv", "not a regular file"},
      {"folder.txt", std::strerror(EISDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui->popups.clear();
    open(path(c.name));
    auto messages = ui->popupsOf(vt::PopupKind::message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot open " + path(c.name) + ": " + c.reason);
    EXPECT_EQ(liveTick.acquiring, 1);
    EXPECT_EQ(liveStore.recCount, 4);
    EXPECT_EQ(liveStore.recWriteIndex, 4);
    EXPECT_EQ(statusText(), "");
  }
  // A name with blanks and letters beyond ASCII opens as any other.
  save(path("Messwerte März ü.csv"));
  open(path("Messwerte März ü.csv"));
  EXPECT_EQ(statusText(), "Open file completed.");
  EXPECT_EQ(recordFiles.loadedCount, 4);
}

// A file opened and saved again keeps every record, in either layout and under any name,
// until a live sample is taken: then the live records are saved again.
TEST_F(RecordCommands, OpenThenSaveWritesEveryRecordOfTheFile) {
  sample(liveStoreSize, 2, 'f', 3);
  for (int i = 0; i < liveStoreSize; ++i) {  // values within their fields' widths
    liveStore.recTemperature[i] = 20.0 + (i % 100) * 0.1;
    liveStore.recHumidity[i] = 40.0 + (i % 300) * 0.1;
    liveStore.recWindSpeed[i] = 1.5 + i % 50;
  }
  save(path("full.txt"));
  const std::string original = slurp(path("full.txt"));
  open(path("full.txt"));
  ASSERT_EQ(recordFiles.loadedCount, liveStoreSize);
  ASSERT_EQ(liveStore.recCount, 0);
  save(path("converted.csv"));
  save(path("again.txt"));
  EXPECT_EQ(statusText(), "Save file completed.");
  const std::string csv = slurp(path("converted.csv")), txt = slurp(path("again.txt"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), liveStoreSize + 1);
  EXPECT_EQ(csv.substr(0, 3), "#2,");
  // The same bytes as the file opened: 64,000 records written, numbered 1 to 64,000.
  ASSERT_NE(original.find("  Total_Records= 64000\r\n"), std::string::npos);
  EXPECT_TRUE(txt == original) << "the saved copy differs from the file opened";
  open(path("converted.csv"));
  EXPECT_EQ(recordFiles.loadedCount, liveStoreSize);
  EXPECT_EQ(liveStore.recTempUnit[liveStoreSize - 1], 'f');
  EXPECT_EQ(liveStore.recWindUnit[liveStoreSize - 1], 3);

  // Sampling again: the live records are what a save writes.
  liveTick.acquiring = 1;
  sample(1, 2, 'c', 0);
  save(path("live.txt"));
  EXPECT_EQ(slurp(path("live.txt")), formatRecordFile({RecordLayout::tab, 2, "", &liveStore, 1, 1}));
}

// After a file of CO readings, a file of another kind titles column 5 "RH(%)" again and
// brightens the humidity display.
TEST_F(RecordCommands, AFileAfterACoFileRestoresTheHumidityColumnAndDisplay) {
  sample(3, 4);
  save(path("co.txt"));
  resetLiveStore();
  sample(3, 1);
  save(path("co2.txt"));
  for (const char* second : {"co2.txt", "co.txt", "co2.txt"}) {
    SCOPED_TRACE(second);
    open(path("co.txt"));
    EXPECT_EQ(table().column(4).title, "CO(ppm)");
    EXPECT_TRUE(dimmed(mainCtrl::humidityDisplay));
    open(path(second));
    const bool co = std::string(second) == "co.txt";
    EXPECT_EQ(table().column(4).title, co ? "CO(ppm)" : "RH(%)");
    EXPECT_EQ(dimmed(mainCtrl::humidityDisplay), co);
  }
}

TEST_F(RecordCommands, UnknownExtensionReadsNoRowsButStillPauses) {
  sample(2, 1);
  save(path("rows.txt"));
  fs::copy_file(path("rows.txt"), path("rows.dat"));
  open(path("rows.dat"));
  EXPECT_EQ(liveTick.acquiring, 0);
  EXPECT_EQ(table().rowCount(), 0);
  EXPECT_EQ(liveReading.meterKind, 1);
  EXPECT_EQ(statusText(), "Open file completed.");
}

// Saving right after an open writes the file's rows; samples after Resume start at
// element 0 and are what the next save writes.
TEST_F(RecordCommands, SaveAfterOpenAndResume) {
  sample(5, 3);
  save(path("five.txt"));
  open(path("five.txt"));
  liveReading.meterKind = 1;  // a meter's line since: the rows are still the file's
  save(path("after-open.txt"));
  EXPECT_EQ(slurp(path("after-open.txt")), slurp(path("five.txt")));
  liveTick.acquiring = 1;
  sample(2, 3);
  save(path("after-resume.txt"));
  std::string bytes = slurp(path("after-resume.txt"));
  EXPECT_EQ(bytes, formatRecordFile({RecordLayout::tab, 3, "", &liveStore, 2, 2}));
  EXPECT_NE(bytes.find("    2\t2024-06-15\t08:30:10"), std::string::npos);
}

TEST_F(RecordCommands, RoundTripEveryKindAndLayoutThroughTheCommands) {
  for (uint8_t kind : {0, 1, 2, 3, 4, 6}) {
    for (const char* ext : {".txt", ".csv"}) {
      SCOPED_TRACE(std::to_string(kind) + ext);
      SetUp();
      sample(50, kind, kind % 2 ? 'f' : 'c', static_cast<int8_t>(kind % 6));
      const std::string name = path(std::string("rt") + ext);
      save(name);
      const std::string first = slurp(name);
      // Remember what was sampled, then let the file alone fill the store.
      std::vector<double> temps(liveStore.recTemperature.begin(), liveStore.recTemperature.begin() + 50);
      resetLiveStore();
      open(name);
      for (int i = 0; i < 50; ++i) ASSERT_NEAR(liveStore.recTemperature[i], temps[i], 0.05 + 1e-9);
      // The store now holds the file's values: the same packed dates written again give
      // the same bytes.
      for (int i = 0; i < 50; ++i) {
        int secs = 30 * 60 + i * 10;
        liveStore.recDate[i] = packDate(2024, 6, 15);
        liveStore.recTime[i] = packTime(8 + secs / 3600, secs / 60 % 60, secs % 60);
      }
      liveStore.recCount = 50;
      liveStore.recWriteIndex = 50;
      save(path(std::string("rt2") + ext));
      EXPECT_EQ(slurp(path(std::string("rt2") + ext)), first);
      TearDown();
    }
  }
}

// ---- checked-in files of both layouts, written by the program

struct FixtureFile {
  const char* name;
  uint8_t kind;
  char unit;
  int8_t windUnit;
  const char* model;
};
constexpr FixtureFile fixtureFiles[] = {
    {"kind1_zan41617_celsius.txt", 1, 'c', 0, "ZAN41617"},
    {"kind2_wind_kmh_fahrenheit.csv", 2, 'f', 1, ""},
};

// Twelve samples across midnight into a leap day, with negative and wide values.
void fixtureSamples(const FixtureFile& f) {
  liveReading.meterKind = f.kind;
  std::array<char, 24> model{};
  for (std::size_t i = 0; f.model[i] && i < 10; ++i) model[i] = f.model[i];
  liveReading.meterModel = model;
  for (int i = 0; i < 12; ++i) {
    int secs = 23 * 3600 + 59 * 60 + 20 + i * 15;
    liveStore.recDate[i] = packDate(2024, 2, 28 + secs / 86400);
    secs %= 86400;
    liveStore.recTime[i] = packTime(secs / 3600, secs / 60 % 60, secs % 60);
    liveStore.recTemperature[i] = -5.25 + i * 1.37;
    liveStore.recTempUnit[i] = f.unit;
    liveStore.recHumidity[i] = 12.3 + i * 7.77;
    liveStore.recCo2[i] = 380 + i * 111;
    liveStore.recWindSpeed[i] = i == 11 ? 1234.5 : i * 3.3;  // the last glues to its neighbour
    liveStore.recWindUnit[i] = f.windUnit;
  }
  liveStore.recCount = 12;
  liveStore.recWriteIndex = 12;
}

TEST_F(RecordCommands, FixtureFilesMatchAFreshSaveAndReadBack) {
  for (const FixtureFile& f : fixtureFiles) {
    SCOPED_TRACE(f.name);
    SetUp();
    const std::string fixture = std::string(VETRA_SOURCE_DIR "/tests/records/data/") + f.name;
    fixtureSamples(f);
    const std::string fresh = path(f.name);
    save(fresh);
    if (std::getenv("VETRA_WRITE_FIXTURES")) fs::copy_file(fresh, fixture, fs::copy_options::overwrite_existing);
    const std::string bytes = slurp(fixture);
    ASSERT_FALSE(bytes.empty()) << "missing " << fixture;
    EXPECT_EQ(slurp(fresh), bytes);
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);  // CR LF line ends

    resetLiveStore();
    liveReading.meterKind = 0;
    open(fixture);
    EXPECT_EQ(liveReading.meterKind, f.kind);
    EXPECT_EQ(recordFiles.loadedCount, 12);
    EXPECT_EQ(liveStore.pausedRowCount, 12);
    EXPECT_STREQ(liveStore.tblDatePtr[0], "2024-02-28");
    EXPECT_STREQ(liveStore.tblTimePtr[0], "23:59:20");
    EXPECT_STREQ(liveStore.tblDatePtr[11], "2024-02-29");
    EXPECT_STREQ(liveStore.tblTimePtr[11], "00:02:05");
    ASSERT_TRUE(recordFiles.loadedInterval.has_value());
    EXPECT_DOUBLE_EQ(*recordFiles.loadedInterval, 15.0);
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(liveStore.recTemperature[i], -5.25 + i * 1.37, 0.05 + 1e-9);
      EXPECT_EQ(liveStore.recTempUnit[i], f.unit);
      EXPECT_NEAR(liveStore.recHumidity[i], 12.3 + i * 7.77, 0.05 + 1e-9);
      if (f.kind == 1) {
        EXPECT_NEAR(liveStore.recCo2[i], 380 + i * 111, 0.5);
      }
      if (f.kind == 2 && i < 11) {
        EXPECT_NEAR(liveStore.recWindSpeed[i], i * 3.3, 0.05 + 1e-9);
        EXPECT_EQ(liveStore.recWindUnit[i], f.windUnit);
      }
    }
    if (f.kind == 2) {
      // 1234.5 glues to the percent token: the row keeps the wind of the row before.
      EXPECT_NEAR(liveStore.recWindSpeed[11], 10 * 3.3, 0.05 + 1e-9);
      EXPECT_EQ(table().column(5).title, "WindSpeed(KMH)");
    }
    TearDown();
  }
}

// ---- live samples, saved and opened again

struct LiveValues {
  double t, h, co2, windMs, voc, hcho, co;
};

void setReading(uint8_t kind, char unit, int8_t windUnit, const LiveValues& v) {
  liveReading.meterKind = kind;
  liveReading.liveTempUnit = unit;
  liveReading.liveTemperature = v.t;
  liveReading.liveHumidity = v.h;
  liveReading.liveCo2 = v.co2;
  liveReading.liveWindSpeed = v.windMs;
  liveReading.liveWindUnit = windUnit;
  liveReading.liveVoc = v.voc;
  liveReading.liveHcho = v.hcho;
  liveReading.liveCo = v.co;
  liveReading.readingReceived = 1;
}

TEST_F(RecordCommands, LiveSamplesSavedAndOpenedGiveTheSameValues) {
  for (uint8_t kind : {0, 1, 2, 3, 4, 6}) {
    for (const char* ext : {".txt", ".csv"}) {
      SCOPED_TRACE(std::to_string(kind) + ext);
      SetUp();
      resetLiveSample();
      std::tm start{};
      start.tm_year = 2024 - 1900;
      start.tm_mon = 5;
      start.tm_mday = 15;
      start.tm_hour = 23;
      start.tm_min = 59;
      start.tm_sec = 30;
      start.tm_isdst = -1;
      vclock::setManual(start);
      const char unit = kind % 2 ? 'f' : 'c';
      const int8_t windUnit = static_cast<int8_t>(kind == 2 ? 1 : 0);
      const int count = 20;
      for (int i = 0; i < count; ++i) {
        setReading(kind, unit, windUnit,
                   {-3.4 + i * 1.1, 35.5 + i, 420.0 + i * 7, 2.0 + i * 0.5, double(i % 50), 0.01 * i, 5.0 + i});
        takeSample();
        vclock::advanceManual(10);
      }
      ASSERT_EQ(liveStore.recCount, count);
      struct Row { double t, h, third; char unit; int8_t wind; };
      std::vector<Row> sampled;
      for (int i = 0; i < count; ++i) {
        const double third = kind == 1 ? liveStore.recCo2[i] : kind == 2 ? liveStore.recWindSpeed[i]
                           : kind == 3 ? liveStore.recVoc[i] : kind == 4 ? liveStore.recCo[i]
                           : kind == 6 ? liveStore.recHcho[i] : 0.0;
        sampled.push_back({liveStore.recTemperature[i], liveStore.recHumidity[i], third,
                           liveStore.recTempUnit[i], liveStore.recWindUnit[i]});
      }
      const std::string name = path(std::string("live") + ext);
      save(name);
      // Forget the values, so that what is seen next comes from the file.
      for (auto* a : {&liveStore.recTemperature, &liveStore.recHumidity, &liveStore.recCo2, &liveStore.recWindSpeed,
                      &liveStore.recVoc, &liveStore.recHcho, &liveStore.recCo})
        a->fill(-999);
      liveStore.recTempUnit.fill('x');
      liveStore.recWindUnit.fill(-1);
      open(name);
      ASSERT_EQ(recordFiles.loadedCount, count);
      const double tol3 = kind == 6 ? 0.005 : kind == 2 ? 0.05 : 0.5;
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(liveStore.recTemperature[i], sampled[i].t, 0.05 + 1e-9);
        EXPECT_EQ(liveStore.recTempUnit[i], sampled[i].unit);
        if (kind != 4) {
          EXPECT_NEAR(liveStore.recHumidity[i], sampled[i].h, 0.05 + 1e-9);
        }
        const double third = kind == 1 ? liveStore.recCo2[i] : kind == 2 ? liveStore.recWindSpeed[i]
                           : kind == 3 ? liveStore.recVoc[i] : kind == 4 ? liveStore.recCo[i]
                           : kind == 6 ? liveStore.recHcho[i] : 0.0;
        EXPECT_NEAR(third, sampled[i].third, tol3 + 1e-9);
        if (kind == 2) {
          EXPECT_EQ(liveStore.recWindUnit[i], sampled[i].wind);
        }
      }
      // The live table showed day first; the file's rows read back year first.
      EXPECT_STREQ(liveStore.tblDatePtr[0], "2024-06-15");
      EXPECT_STREQ(liveStore.tblTimePtr[0], "23:59:30");
      EXPECT_STREQ(liveStore.tblDatePtr[19], "2024-06-16");
      EXPECT_STREQ(liveStore.tblTimePtr[19], "00:02:40");
      EXPECT_DOUBLE_EQ(*recordFiles.loadedInterval, 10.0);

      // Saved right after the open: the file's rows. After Resume the next samples start
      // at element 0 and the next save lists just them.
      save(path(std::string("after-open") + ext));
      EXPECT_EQ(slurp(path(std::string("after-open") + ext)),
                formatRecordFile({layoutOfFileName(ext), kind, "", &liveStore, 20, 20}));
      liveTick.acquiring = 1;
      setReading(kind, unit, windUnit, {25.0, 50.0, 500, 3.0, 7, 0.5, 9});
      takeSample();
      EXPECT_EQ(table().rowCount(), 1);  // the file's rows were cleared by the new series
      save(path(std::string("resumed") + ext));
      const std::string resumed = slurp(path(std::string("resumed") + ext));
      EXPECT_EQ(resumed, formatRecordFile({layoutOfFileName(ext), kind, "", &liveStore, 1, 1}));
      EXPECT_NE(resumed.find(layoutOfFileName(ext) == RecordLayout::tab ? "    1\t2024-06-16" : "    1,\t2024-06-16"),
                std::string::npos);
      TearDown();
    }
  }
  vclock::useRealClock();
}


// ---- Open: a read that fails, a file cut short, more records than the store holds

// What the user sees and what a save would write: the store's records and counters, the
// chart, the data table, the acquisition state and the file the store holds.
std::string shownState(GraphModel& g, TableModel& t) {
  std::ostringstream o;
  o << "count " << liveStore.recCount << " write " << liveStore.recWriteIndex << " paused " << liveStore.pausedRowCount
    << " plot " << liveStore.plotIndex << " acquiring " << int(liveTick.acquiring) << " first "
    << int(liveTick.firstSample) << " kind " << int(liveReading.meterKind) << " eId " << meterState.eId.c_str()
    << " file " << recordFiles.holdsFile << " " << recordFiles.loadedCount << "\n";
  for (int i = 0; i < 40; ++i)
    o << liveStore.recTemperature[i] << " " << liveStore.recCo2[i] << " " << liveStore.tblDateText[i].c_str() << " "
      << liveStore.tblTimeText[i].c_str() << " " << liveStore.tblRecordNo[i] << "\n";
  o << "chart";
  for (const auto& series : g.series()) {
    o << " [";
    for (double y : series.ys) o << y << " ";
    o << "]";
  }
  o << "\ntable " << t.rowCount() << "x" << t.columnCount();
  for (int c = 0; c < t.columnCount(); ++c) o << " " << t.column(c).title;
  for (int r = 0; r < t.rowCount(); ++r) o << "\n" << t.cell(r, 0).number << " " << t.cell(r, 1).text << " " << t.cell(r, 3).number;
  o << "\naxes " << liveDisplay.yAxisLeftName << " / " << liveDisplay.yAxisRightName;
  return o.str();
}

// A read that fails part way through an open (the header, any record line, the read that
// would find the end) tells the file and the system's error, says the open failed, and
// leaves the live samples shown before, and what a save writes, as they were.
TEST_F(RecordCommands, AReadErrorDuringOpenKeepsWhatWasShown) {
  sample(1000, 4);
  save(path("earlier.txt"));
  resetLiveStore();
  resetLiveSample();
  resetLiveTick();
  for (int i = 0; i < 25; ++i) {
    setReading(1, 'c', 0, {20.0 + i * 0.1, 40.0 + i, 400.0 + i, 0, 0, 0, 0});
    takeSample();
  }
  ASSERT_EQ(liveStore.recCount, 25);
  ASSERT_EQ(table().rowCount(), 25);
  const std::string before = shownState(graph(), table());
  const std::string button = label(panels.mainPanel, mainCtrl::startButton);
  const std::string live = formatRecordFile({RecordLayout::tab, 1, "", &liveStore, 25, 25});
  for (int nth : {1, 2, 3, 500, 1001, 1002}) {
    SCOPED_TRACE("read " + std::to_string(nth) + " fails");
    ui->popups.clear();
    readLineFaults::inject(nth, EIO);
    open(path("earlier.txt"));
    readLineFaults::clear();
    auto messages = ui->popupsOf(vt::PopupKind::message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot read " + path("earlier.txt") +
                                    ": Input/output error. The file was not opened; the records shown before are kept.");
    EXPECT_EQ(statusText(), "Open file failed.");
    EXPECT_EQ(shownState(graph(), table()), before);
    EXPECT_EQ(label(panels.mainPanel, mainCtrl::startButton), button);
    save(path("after.txt"));
    EXPECT_EQ(slurp(path("after.txt")), live);
  }
  // An opened file stays the store's after another file fails to open.
  open(path("earlier.txt"));
  ASSERT_EQ(statusText(), "Open file completed.");
  const std::string opened = shownState(graph(), table());
  readLineFaults::inject(40, EIO);
  open(path("earlier.txt"));
  EXPECT_EQ(statusText(), "Open file failed.");
  EXPECT_EQ(shownState(graph(), table()), opened);
  save(path("again.txt"));
  EXPECT_EQ(slurp(path("again.txt")), slurp(path("earlier.txt")));
}

// A copy cut short in a line, a file of more records than the store holds and a file
// whose total names more records than it has: the records read are shown, the status says
// the open completed, and a popup says how many were read and why the rest were not. A
// whole file opens without one.
TEST_F(RecordCommands, FilesWithRecordsNotReadTellTheirCounts) {
  sample(100, 1);
  for (int i = 0; i < 100; ++i) liveStore.recCo2[i] = 1399;
  save(path("whole.txt"));
  const std::string whole = slurp(path("whole.txt"));
  ui->popups.clear();
  open(path("whole.txt"));
  EXPECT_TRUE(ui->popupsOf(vt::PopupKind::message).empty());
  EXPECT_EQ(table().rowCount(), 100);

  // Cut inside the CO2 of record 52: "... 13" is not read as a CO2 of 13.
  std::size_t at = 0;
  for (int line = 0; line < 52; ++line) at = whole.find('\n', at) + 1;
  const std::size_t cut = whole.find("1399ppm", at) + 2;
  std::ofstream(path("cut.txt"), std::ios::binary) << whole.substr(0, cut);
  ui->popups.clear();
  open(path("cut.txt"));
  EXPECT_EQ(statusText(), "Open file completed.");
  EXPECT_EQ(table().rowCount(), 51);
  EXPECT_EQ(recordFiles.loadedCount, 51);
  EXPECT_EQ(liveStore.recCo2[50], 1399);
  auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Warning");
  EXPECT_EQ(messages[0].text, "Only 51 of the 100 records that " + path("cut.txt") +
                                  " names (Total_Records) were read.\nThe last line, line 53, has no line end: the "
                                  "file was cut short or is still being written. That line was not read.");

  // Cut at a line end: the file just ends.
  std::ofstream(path("short.txt"), std::ios::binary) << whole.substr(0, at);
  ui->popups.clear();
  open(path("short.txt"));
  EXPECT_EQ(table().rowCount(), 51);
  messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Only 51 of the 100 records that " + path("short.txt") +
                                  " names (Total_Records) were read.\nThe file ends after line 52: the other "
                                  "records are not in it.");

  // 64,500 records: the first 64,000 are shown.
  resetLiveStore();
  sample(liveStoreSize, 1);
  std::string big = formatRecordFile({RecordLayout::tab, 1, "", &liveStore, liveStoreSize, 64500});
  // A full store is written with the records it holds as its total: this file names 64,500.
  const auto total = big.find("Total_Records= 64000");
  ASSERT_NE(total, std::string::npos);
  big.replace(total, std::strlen("Total_Records= 64000"), "Total_Records= 64500");
  for (int r = liveStoreSize + 1; r <= 64500; ++r) {
    char line[100];
    std::snprintf(line, sizeof line, "%5d\t2024-06-23\t10:00:00   \t  21.0c   45.0%%    500ppm\t\r\n", r);
    big += line;
  }
  std::ofstream(path("big.txt"), std::ios::binary) << big;
  resetLiveStore();
  ui->popups.clear();
  open(path("big.txt"));
  EXPECT_EQ(statusText(), "Open file completed.");
  EXPECT_EQ(table().rowCount(), liveStoreSize);
  EXPECT_EQ(recordFiles.loadedCount, liveStoreSize);
  messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Only 64000 of the 64500 records that " + path("big.txt") +
                                  " names (Total_Records) were read.\nThe 500 records numbered above 64000 were not "
                                  "read: the program holds 64000 records.");
}

}  // namespace
