/*
 * Checks saving and recalling a panel's control values in a sectioned text state file, and the
 * popup functions answered from the test backend's scripted queues. The PanelState fixture loads
 * the main panel and the first page of its tab control. Tests then set values, save a numbered
 * [StateN] section and recall it into a fresh panel, or write files by hand to show that comments,
 * other sections and a byte order mark survive a save and that bad lines are skipped on recall.
 * The Popups tests check that each call is recorded with its arguments and that answers are cut to
 * the caller's limits.
 */
#include "fixture.h"

#include "../../support/test_backend.h"
#include "platform/ui/core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <set>
#include <sstream>

using namespace uitest;

namespace {

// Reads the whole file as raw bytes, so the tests can compare line endings and marks exactly.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Binary mode writes "\r\n" and the mark bytes exactly as given.
void spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class PanelState : public ::testing::Test {
 protected:
  // The state file lives in a fresh temporary folder, so no run sees another run's file; page0
  // gives access to the nested control 2 on the first tab page.
  void SetUp() override {
    vt::installTestBackend();
    vt::writeResourceFixture(resourceJson);
    RegisterExternalFunctions(functions);
    clearSeen();
    file = vt::makeTempDir() + "/Vetra.ini";
    p = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(p, 0);
    GetPanelHandleFromTabPage(p, 13, 0, &page0);
  }
  std::string file;
  int p = 0, page0 = 0;
};

TEST_F(PanelState, SaveThenRecallRestoresValuesOfEveryKind) {
  SetCtrlVal(p, 2, 42);
  SetCtrlVal(p, 3, 0.1);
  // Quotes, a newline and an equals sign must survive the round trip, so the saved form cannot
  // simply be the raw text after "=".
  SetCtrlVal(p, 4, "two \"words\"\nand = more");
  SetCtrlVal(p, 5, 2);
  SetCtrlVal(p, 6, 1);
  SetCtrlVal(page0, 2, 77);
  ASSERT_EQ(SavePanelState(p, file.c_str(), 1), 0);
  std::string text = slurp(file);
  // The values are written as "controlN = value" lines under [StateN], and a page's controls carry
  // a page prefix.
  EXPECT_NE(text.find("[State1]\n"), std::string::npos);
  EXPECT_NE(text.find("control2 = 42\n"), std::string::npos);
  // 0.1 is written as 0.1, not as its long binary expansion, yet it reads back exactly equal.
  EXPECT_NE(text.find("control3 = 0.1\n"), std::string::npos);
  EXPECT_NE(text.find("page0.control2 = 77\n"), std::string::npos);
  EXPECT_EQ(text.find("control7 ="), std::string::npos);  // buttons hold no state

  // Recall goes into a panel loaded fresh, so the values can only come from the file.
  int fresh = LoadPanel(0, "Vetra.uir", 1);
  ASSERT_EQ(RecallPanelState(fresh, file.c_str(), 1), 0);
  int i = 0;
  double d = 0;
  char s[64];
  GetCtrlVal(fresh, 2, &i);
  EXPECT_EQ(i, 42);
  GetCtrlVal(fresh, 3, &d);
  EXPECT_EQ(d, 0.1);
  GetCtrlVal(fresh, 4, s);
  EXPECT_STREQ(s, "two \"words\"\nand = more");
  GetCtrlVal(fresh, 5, &i);
  EXPECT_EQ(i, 2);
  GetCtrlVal(fresh, 6, &i);
  EXPECT_EQ(i, 1);
  int freshPage = 0;
  GetPanelHandleFromTabPage(fresh, 13, 0, &freshPage);
  GetCtrlVal(freshPage, 2, &i);
  EXPECT_EQ(i, 77);
}

TEST_F(PanelState, SavingOneStateKeepsTheOthers) {
  // A comment, two states and an unrelated section: saving state 2 rewrites only that section's
  // lines, so everything before it stays byte for byte and the old value 6 is gone.
  spit(file, "; kept comment\n[State1]\ncontrol2 = 5\n\n[State2]\ncontrol2 = 6\n[Other]\nx = y\n");
  SetCtrlVal(p, 2, 9);
  ASSERT_EQ(SavePanelState(p, file.c_str(), 2), 0);
  std::string text = slurp(file);
  EXPECT_EQ(text.rfind("; kept comment\n[State1]\ncontrol2 = 5\n\n[State2]\ncontrol2 = 9\n", 0), 0u) << text;
  EXPECT_NE(text.find("[Other]\nx = y\n"), std::string::npos);
  EXPECT_EQ(text.find("control2 = 6"), std::string::npos);
  ASSERT_EQ(SavePanelState(p, file.c_str(), 3), 0);  // a new state is appended
  EXPECT_NE(slurp(file).find("[State3]\ncontrol2 = 9\n"), std::string::npos);
}

TEST_F(PanelState, ByteOrderMarkBeforeTheFirstStateIsNoText) {
  // CRLF line endings and a byte order mark: recall reads through both, and the save that follows
  // keeps the mark once at the start and writes its lines with "\n".
  spit(file, "\xef\xbb\xbf[State1]\r\ncontrol2 = 5\r\n");
  ASSERT_EQ(RecallPanelState(p, file.c_str(), 1), 0);
  int i = 0;
  GetCtrlVal(p, 2, &i);
  EXPECT_EQ(i, 5);
  SetCtrlVal(p, 2, 9);
  ASSERT_EQ(SavePanelState(p, file.c_str(), 1), 0);  // the file keeps its mark, once
  EXPECT_EQ(slurp(file).rfind("\xef\xbb\xbf[State1]\ncontrol2 = 9\n", 0), 0u) << slurp(file);
}

TEST_F(PanelState, MissingStateChangesNothing) {
  int before = 0, after = 0;
  GetCtrlVal(p, 2, &before);
  EXPECT_EQ(RecallPanelState(p, file.c_str(), 1), uiErr::noState);  // no file
  spit(file, "[State2]\ncontrol2 = 5\n");
  EXPECT_EQ(RecallPanelState(p, file.c_str(), 1), uiErr::noState);  // no section
  GetCtrlVal(p, 2, &after);
  EXPECT_EQ(before, after);
}

TEST_F(PanelState, BadLinesAndUnknownControlsAreSkipped) {
  // The section holds a non-number, an unknown control, a ring value with no matching item, a line
  // with no "=" and a repeated key; recall still returns 0 and applies only the lines that fit.
  spit(file,
       "garbage line\n[State1]\r\ncontrol2 = notanumber\r\ncontrol3 = 1.5\r\ncontrol99 = 4\r\n"
       "control5 = 42\r\ncontrol4\r\ncontrol6 = 1\r\ncontrol6 = 0\r\n");
  ASSERT_EQ(RecallPanelState(p, file.c_str(), 1), 0);
  int i = 0;
  double d = 0;
  GetCtrlVal(p, 2, &i);
  EXPECT_EQ(i, 7);  // unchanged
  GetCtrlVal(p, 3, &d);
  EXPECT_EQ(d, 1.5);
  GetCtrlVal(p, 5, &i);
  EXPECT_EQ(i, 3);  // no item 42: the ring keeps its item
  GetCtrlVal(p, 6, &i);
  EXPECT_EQ(i, 1);  // the first of two equal keys counts
}

TEST_F(PanelState, WorkingFolderIsTheDefault) {
  const std::string name = "ui-state-test.ini";
  // A bare file name is resolved in the current working folder; it is removed before and after so
  // the folder is left as it was found.
  std::filesystem::remove(name);
  ASSERT_EQ(SavePanelState(p, name.c_str(), 1), 0);
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(RecallPanelState(p, name.c_str(), 1), 0);
  std::filesystem::remove(name);
  // A folder that does not exist gives fileIo.
  EXPECT_EQ(SavePanelState(p, "/nonexistent-folder/x.ini", 1), uiErr::fileIo);
}

// ---- popups

class Popups : public ::testing::Test {
 protected:
  // Each test gets a new backend with empty answer queues and no recorded popups.
  void SetUp() override { ui = &vt::installTestBackend(); }
  vt::TestBackend* ui = nullptr;
};

TEST_F(Popups, AreRecordedAndAnsweredFromTheScript) {
  MessagePopup("Title", "Text");
  // Each ConfirmPopup takes the next scripted answer, so the second call finds the queue empty.
  ui->confirmAnswers = {1};
  EXPECT_EQ(ConfirmPopup("Q", "Sure?"), 1);
  EXPECT_EQ(ConfirmPopup("Q", "Again?"), 0);  // queue empty: the default
  ASSERT_EQ(ui->popups.size(), 3u);
  EXPECT_EQ(ui->popups[0].kind, vt::PopupKind::message);
  EXPECT_EQ(ui->popups[0].title, "Title");
  EXPECT_EQ(ui->popups[0].text, "Text");
  EXPECT_EQ(ui->popupsOf(vt::PopupKind::confirm).size(), 2u);
  // Null title and text are recorded as empty strings.
  MessagePopup(nullptr, nullptr);
  EXPECT_EQ(ui->popups.back().title, "");
}

TEST_F(Popups, PromptAnswerIsCutToTheMaximumLength) {
  // Each answer pairs a return code with text; a maximum length of 4 keeps four characters, which
  // fits the five-byte buffer.
  ui->promptAnswers = {{1, "1-2345"}, {0, "ignored"}};
  char answer[5] = "xxxx";
  EXPECT_EQ(PromptPopup("Print", "Records?", answer, 4), 1);
  EXPECT_STREQ(answer, "1-23");
  // A 0 answer empties the buffer even though text was scripted for it.
  EXPECT_EQ(PromptPopup("Print", "Records?", answer, 4), 0);
  EXPECT_STREQ(answer, "");
  ui->promptAnswers = {{1, "12\xc3\xa4"}};  // "12ä": the letter does not fit whole
  // With a limit of 3 a letter of more than one byte would be split, so the cut stops before it.
  EXPECT_EQ(PromptPopup("Print", "Records?", answer, 3), 1);
  EXPECT_STREQ(answer, "12");
}

// A path longer than the caller's buffer is refused, never cut into another name; the
// form with a string takes it whole.
TEST_F(Popups, FileSelectPassesTheRequestAndNeverCutsThePath) {
  // Answers are taken in order; the first is a 400-character path, longer than the 261-byte
  // buffer.
  ui->fileAnswers = {{fileSel::newFile, std::string(400, 'a')}, {fileSel::existingFile, "/tmp/x.txt"}};
  char path[261] = "old";
  EXPECT_EQ(FileSelectPopup("/tmp", "*.txt", "*.txt;*.csv", "Save", fileButton::save, 0, 1, 1, 1, path),
            uiErr::pathTooLong);
  // A refused path leaves an empty string, not the first 260 characters of the path.
  EXPECT_STREQ(path, "");
  // The long answer is queued again at the front, for the form that fills a std::string.
  ui->fileAnswers.push_front({fileSel::newFile, std::string(400, 'a')});
  std::string whole;
  EXPECT_EQ(FileSelectPopup("/tmp", "*.txt", "*.txt;*.csv", "Save", fileButton::save, 0, 1, 1, 1, whole),
            fileSel::newFile);
  EXPECT_EQ(whole, std::string(400, 'a'));
  // popups[0] is the first, refused call; its record still holds the request's arguments.
  const vt::PopupRecord& r = ui->popups.at(0);
  EXPECT_EQ(r.kind, vt::PopupKind::fileSelect);
  EXPECT_EQ(r.title, "Save");
  EXPECT_EQ(r.request.fileTypeList, "*.txt;*.csv");
  EXPECT_EQ(r.request.defaultFileSpec, "*.txt");
  EXPECT_TRUE(r.request.restrictExtension);
  EXPECT_EQ(FileSelectPopup("", "", "", "Open", fileButton::load, 0, 0, 1, 0, path), fileSel::existingFile);
  EXPECT_STREQ(path, "/tmp/x.txt");
  // The queue is now empty, which gives noFile and an empty path.
  EXPECT_EQ(FileSelectPopup("", "", "", "Open", fileButton::load, 0, 0, 1, 0, path), fileSel::noFile);
  EXPECT_STREQ(path, "");
}

TEST(UiErrorStrings, EveryCodeHasItsOwnText) {
  const int codes[] = {uiErr::outOfMemory, uiErr::resourceNotFound, uiErr::fileNotFound, uiErr::badResource,
                       uiErr::callbackNotBound, uiErr::invalidPanel, uiErr::invalidControl,
                       uiErr::invalidAttribute, uiErr::typeMismatch, uiErr::invalidPlot, uiErr::invalidIndex,
                       uiErr::nullPointer, uiErr::noState, uiErr::fileIo, uiErr::pathTooLong, uiErr::printCancelled,
                       uiErr::printFailed, uiErr::noPrinter, uiErr::invalidBitmap, uiErr::notSupported};
  std::set<std::string> texts;
  // A set keeps one copy of each text, so two codes sharing a text would leave it smaller than the
  // count of codes.
  for (int c : codes) texts.insert(GetUILErrorString(c));
  EXPECT_EQ(texts.size(), std::size(codes));
  // A code outside the list still gets some text.
  EXPECT_STRNE(GetUILErrorString(-12345), "");
}

}  // namespace
