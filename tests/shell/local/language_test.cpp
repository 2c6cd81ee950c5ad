// The language file: the shared text buffers, the texts put on the main panel and the three
// dialogs, and the popups of each reader.
#include "local_fixture.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace localtest {
namespace {

TEST_F(LocalTest, FullLanguageFileFillsBuffersAndMainPanel) {
  loadPanels();
  writeLanguage(fullLanguageFile());
  startUp();
  // On failure the first popup text is printed; the emptiness check keeps the message from
  // indexing an empty list.
  EXPECT_TRUE(ui->popups.empty()) << (ui->popups.empty() ? "" : ui->popups[0].text);

  const LanguageTexts& t = languageTexts;
  EXPECT_EQ(t.wOpenFile.view(), "Open it");
  EXPECT_EQ(t.wSaveFile.view(), "Save it");
  EXPECT_EQ(t.wDate.view(), "The date");
  EXPECT_EQ(t.wTemperature.view(), "Temp curve");
  EXPECT_EQ(t.wHumidity.view(), "Hum curve");
  EXPECT_EQ(t.wTempC.view(), "Axis C");
  EXPECT_EQ(t.wTempF.view(), "Axis F");
  EXPECT_EQ(t.cmdExit.view(), "Leave");
  EXPECT_EQ(t.cmdOk.view(), "Fine");
  EXPECT_EQ(t.cmdCancel.view(), "Abort");
  EXPECT_EQ(t.cmdGo.view(), "Run");
  // The fifteen message buffers are walked through pointers so one loop can compare each with its
  // key's text: i = 0 reads msg1 and expects "m1", i = 14 reads msg15 and expects "m15".
  const FixedString<79>* msgs[] = {&t.msg1,  &t.msg2,  &t.msg3,  &t.msg4,  &t.msg5,
                                   &t.msg6,  &t.msg7,  &t.msg8,  &t.msg9,  &t.msg10,
                                   &t.msg11, &t.msg12, &t.msg13, &t.msg14, &t.msg15};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(msgs[i]->view(), "m" + std::to_string(i + 1));
  // The seven warnings follow the same pattern, from "w1" to "w7".
  const FixedString<79>* warns[] = {&t.warn1, &t.warn2, &t.warn3, &t.warn4,
                                    &t.warn5, &t.warn6, &t.warn7};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(warns[i]->view(), "w" + std::to_string(i + 1));
  EXPECT_EQ(t.wFile.view(), "oFile");
  EXPECT_EQ(t.wNotes.view(), "oNotes");
  EXPECT_EQ(t.wRecords.view(), "oRecords");
  EXPECT_EQ(t.wIndex.view(), "oIndex");
  EXPECT_EQ(t.wVersion.view(), "oVersion");
  EXPECT_EQ(t.wDegreeC.view(), "oDegC");
  EXPECT_EQ(t.wDegreeF.view(), "oDegF");
  EXPECT_EQ(t.wUnit.view(), "oUnit");  // [Others] Unit, not [LoggerSetWindow] Unit
  EXPECT_EQ(t.wRate.view(), "oRate");
  EXPECT_TRUE(t.wStatistic.empty());  // no key fills it

  const int p = panels.mainPanel;
  EXPECT_EQ(title(p), "Main title");
  EXPECT_EQ(label(p, 15, attr::headingText), "Get ID");
  // Label 3 takes TXTDate, the same text the wDate buffer holds, while label 2 takes TXTTime,
  // which has no buffer of its own.
  EXPECT_EQ(label(p, 3), "The date");
  EXPECT_EQ(label(p, 2), "The time");
  EXPECT_EQ(label(p, 10), "The chart");
  // rightAxisName switches the graph to its right axis to read the name and switches back, so the
  // next two checks still see the axis the reader left active.
  EXPECT_EQ(rightAxisName(), "Right axis");
  EXPECT_EQ(label(p, 10, attr::yName), "resLeft");  // the left axis is active again
  int active = 0;
  GetCtrlAttribute(p, 10, attr::activeYAxis, &active);
  EXPECT_EQ(active, axis::left);
  // The language path is the project folder joined with the file name given in local.ini.
  EXPECT_EQ(localState.languageIniPath.view(), dir + "/lang.lng");
}

TEST_F(LocalTest, DialogTextsRingsAndSwitch) {
  loadPanels();
  writeLanguage(fullLanguageFile());
  startUp();
  openAllDialogs();
  EXPECT_TRUE(ui->popups.empty());

  const int c = panels.comPanel;
  // Each dialog reader puts the texts of its own section on its panel; buttons 9 and 10 take
  // "Fine" and "Abort" from the [Commands] buffers filled at start-up.
  EXPECT_EQ(title(c), "Com title");
  EXPECT_EQ(label(c, 8, attr::headingText), "Com heading");
  EXPECT_EQ(label(c, 5), "Port label");
  EXPECT_EQ(label(c, 6), "Baud label");
  EXPECT_EQ(label(c, 4), "Bits label");
  EXPECT_EQ(label(c, 3), "Parity label");
  EXPECT_EQ(label(c, 2), "Stop label");
  EXPECT_EQ(label(c, 9), "Fine");
  EXPECT_EQ(label(c, 10), "Abort");

  const int lp = panels.loggerPage, cp = panels.clockPage;
  EXPECT_EQ(title(panels.loggerPanel), "Logger title");
  EXPECT_EQ(label(lp, 8, attr::headingText), "Log heading");
  EXPECT_EQ(label(lp, 2), "Points");
  EXPECT_EQ(label(lp, 3), "Rate");
  EXPECT_EQ(label(lp, 11), "Mode");
  EXPECT_EQ(label(lp, 9), "SDate");
  EXPECT_EQ(label(lp, 6), "STime");
  EXPECT_EQ(label(lp, 7), "Unit label");
  // In the resource every item of both rings has value 0, so these values are set by the reader
  // along with the texts; the unit ring lists Metric first though Unit2 precedes Unit1 in the
  // file.
  EXPECT_EQ(ringItems(lp, 11), (std::vector<Item>{{"Mode one", 1}, {"Mode two", 2},
                                                  {"Mode three", 3}, {"Mode timed", 21}}));
  EXPECT_EQ(ringItems(lp, 7), (std::vector<Item>{{"Metric", 77}, {"Imperial", 73}}));
  EXPECT_EQ(label(lp, 12), "Fine");
  EXPECT_EQ(label(lp, 10), "Abort");
  EXPECT_EQ(label(cp, 11, attr::headingText), "Clock heading");
  EXPECT_EQ(label(cp, 8), "LDate");
  EXPECT_EQ(label(cp, 6), "LTime");
  EXPECT_EQ(label(cp, 13), "Fine");
  EXPECT_EQ(label(cp, 12), "Abort");
  EXPECT_EQ(label(cp, 15, attr::headingText), "Sleep heading");
  // The binary switch gets its off text from SleepMode1 and its on text from SleepMode2.
  EXPECT_EQ(label(cp, 14, attr::offText), "Awake");
  EXPECT_EQ(label(cp, 14, attr::onText), "Asleep");
  EXPECT_EQ(label(cp, 16), "Fine");
  EXPECT_EQ(label(cp, 3, attr::headingText), "Id heading");
  EXPECT_EQ(label(cp, 2), "Id label");
  EXPECT_EQ(label(cp, 5), "Fine");
  EXPECT_EQ(label(cp, 4), "Abort");

  // The table panel is not a tab page: its title and control 2 come from [TableWindow].
  EXPECT_EQ(title(panels.tablePanel), "Table title");
  EXPECT_EQ(label(panels.tablePanel, 2), "Table label");
}

TEST_F(LocalTest, RingValuesDoNotDependOnTheResourceItems) {
  // Whatever values the resource gave the items, the language texts bring the right ones.
  loadPanels();
  // Only CMDOk and the ring keys are given, with texts unlike those of the full file.
  writeLanguage("[Commands]\nCMDOk=OK\n[LoggerSetWindow]\nUnit1 = M\nUnit2 = I\n"
                "StartMode1=a\nStartMode2=b\nStartMode3=c\nStartMode4=d\n");
  startUp();
  ui->popups.clear();
  localLoggerSetWindow();
  EXPECT_TRUE(ui->popups.empty());
  EXPECT_EQ(ringItems(panels.loggerPage, 7), (std::vector<Item>{{"M", 'M'}, {"I", 'I'}}));
  // The start-mode values 1, 2, 3 and 21 are the same as with the full file though the texts
  // differ, so the reader does not take them from the texts.
  EXPECT_EQ(ringItems(panels.loggerPage, 11),
            (std::vector<Item>{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 21}}));
}

// Each reader has its own three codes: a file that cannot be read, a needed section missing or
// without items, and a file with no sections. Start-up language reader 610 to 612, communication
// dialog 616 to 618, table dialog 619 to 621, logger dialog 628 to 630.
constexpr const char* e610 = "ERROR 610: Error reading ini file !";
constexpr const char* e611 = "ERROR 611: Error reading [General] items !";
constexpr const char* e612 = "ERROR 612: Error reading ini sections !";
constexpr const char* e616 = "ERROR 616: Error reading ini file !";
constexpr const char* e617 = "ERROR 617: Error reading [General] items !";
constexpr const char* e618 = "ERROR 618: Error reading ini sections !";
constexpr const char* e619 = "ERROR 619: Error reading ini file !";
constexpr const char* e620 = "ERROR 620: Error reading [TableWindows] items !";
constexpr const char* e621 = "ERROR 621: Error reading ini sections !";
constexpr const char* e628 = "ERROR 628: Error reading ini file !";
constexpr const char* e629 = "ERROR 629: Error reading [General] items !";
constexpr const char* e630 = "ERROR 630: Error reading ini sections !";

// One row of the popup table: what each reader is expected to report for one pair of files.
struct LanguageCase {
  const char* what;
  std::string settings;            // local.ini
  std::optional<std::string> lng;  // lang.lng; nullopt: no such file
  // atStartUp also holds the settings reader's own popups, such as ERROR 601 when local.ini is
  // absent.
  std::vector<std::string> atStartUp;
  std::vector<std::string> atOpening;  // comm, logger, table readers in that order
};

// A local.ini that names lang.lng; most rows share it and differ only in what lang.lng holds.
const std::string namesLang =
    "[General]\nLanguage File = lang.lng\n[TableProcess]\nx = 1\n";

// Worked row: in the last case [Commands] is present, so start-up reports 611 once for each of its
// three other sections; at opening, [CommSetWindow] holding only a comment gives 617,
// [LoggerSetWindow] with just x= gives 629, and [TableWindow] with a key gives nothing. Binary
// bytes and comment-only files end up like an empty file, with the no-sections codes.
const std::vector<LanguageCase> languageCases = {
    {"no local.ini", "", std::nullopt,
     {"ERROR 601: Error reading ini file !", e610}, {e616, e628, e619}},
    {"empty language file name", "[General]\nLanguage File = \"\"\n[TableProcess]\nx=1\n",
     std::nullopt, {e610}, {e616, e628, e619}},
    {"language file missing", namesLang, std::nullopt, {e610}, {e616, e628, e619}},
    {"empty language file", namesLang, "", {e612}, {e618, e630, e621}},
    {"comments only", namesLang, "; nothing\n;here\n", {e612}, {e618, e630, e621}},
    {"binary garbage", namesLang, std::string("\0\xff\x01\n\x80\x81", 6), {e612},
     {e618, e630, e621}},
    {"only the start-up sections", namesLang,
     "[MainWindow]\nMainTitle=t\n[Commands]\nCMDOk=o\n[Message]\nMSG1=m\n[Others]\nFile=f\n", {},
     {e617, e629, e620}},
    {"only the dialog sections", namesLang,
     "[CommSetWindow]\nPortNo=p\n[LoggerSetWindow]\nUnit1=u\n[TableWindow]\nTableTitle=t\n",
     {e611, e611, e611, e611}, {}},
    {"a dialog section without items", namesLang,
     "[Commands]\nCMDOk=o\n[CommSetWindow]\n; none\n[LoggerSetWindow]\nx=\n[TableWindow]\nTableTitle=t\n",
     {e611, e611, e611}, {e617, e629}},
};

TEST_F(LocalTest, LanguageFilePopups) {
  loadPanels();
  // resetLocal, clearing the popups and removing both files make each row start from nothing, so
  // no text or file carries over from the previous row.
  for (std::size_t i = 0; i < languageCases.size(); ++i) {
    const LanguageCase& c = languageCases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.what);
    resetLocal();
    ui->popups.clear();
    std::filesystem::remove(settingsPath());
    std::filesystem::remove(dir + "/lang.lng");
    // An empty settings string writes no local.ini at all, and a nullopt language file writes no
    // lang.lng.
    if (!c.settings.empty()) write("local.ini", c.settings);
    if (c.lng) write("lang.lng", *c.lng);
    startUp();
    // Popups of the settings file come first; look at the language reader's.
    std::vector<std::string> got = popupTexts();
    std::vector<std::string> expected = c.atStartUp;
    EXPECT_EQ(got, expected);
    // Each popup, even one about the language file, carries the settings file's path as its title.
    expectAllTitledWithSettingsPath();
    ui->popups.clear();
    openAllDialogs();
    // The dialog readers report in the order comm, logger, table, the order openAllDialogs calls
    // them.
    EXPECT_EQ(popupTexts(), c.atOpening);
    expectAllTitledWithSettingsPath();
  }
}

// Here the name after Language File is blank rather than a quoted empty string: the settings
// reader adds ERROR 602, which the quoted form in the popup table does not give.
TEST_F(LocalTest, WithoutLanguageFileEverythingKeepsResourceTexts) {
  loadPanels();
  write("local.ini", "[General]\nLanguage File = \n[TableProcess]\nx = 1\n");
  startUp();
  openAllDialogs();
  EXPECT_EQ(popupTexts(), (std::vector<std::string>{"ERROR 602: Error reading [General] items !",
                                                    e610, e616, e628, e619}));
  EXPECT_TRUE(languageTexts.cmdOk.empty());
  EXPECT_TRUE(languageTexts.warn1.empty());
  EXPECT_EQ(title(panels.mainPanel), "resMain");
  EXPECT_EQ(label(panels.comPanel, 9), "res9");
  EXPECT_EQ(title(panels.tablePanel), "resTable");
  // Opening the dialogs again reads the file again and shows the popups again.
  ui->popups.clear();
  // Two openings of the communication dialog read the file twice and report twice.
  localCommSetWindow();
  localCommSetWindow();
  EXPECT_EQ(popupTexts(), (std::vector<std::string>{e616, e616}));
}

TEST_F(LocalTest, MissingCommandsSectionStillReadsTheOthers) {
  loadPanels();
  std::string lng = fullLanguageFile();
  // Renaming the header leaves [Commands] absent while every other section stays, so start-up
  // reports one 611.
  lng.replace(lng.find("[Commands]"), std::string("[Commands]").size(), "[NotCommands]");
  writeLanguage(lng);
  startUp();
  EXPECT_EQ(popupTexts(), std::vector<std::string>{e611});
  EXPECT_TRUE(languageTexts.cmdOk.empty());
  EXPECT_TRUE(languageTexts.cmdCancel.empty());
  EXPECT_EQ(languageTexts.msg1.view(), "m1");   // Message still read
  EXPECT_EQ(languageTexts.wRate.view(), "oRate");  // Others still read
  ui->popups.clear();
  // The dialog sections are all present, so opening gives no popups even though the button words
  // are missing.
  openAllDialogs();
  EXPECT_TRUE(ui->popups.empty());
  // Without button words the buttons keep their resource captions instead of going blank.
  EXPECT_EQ(label(panels.comPanel, 9), "res9");
  EXPECT_EQ(label(panels.comPanel, 10), "res10");
  EXPECT_EQ(label(panels.loggerPage, 12), "res12");
  EXPECT_EQ(label(panels.clockPage, 16), "res16");
  EXPECT_EQ(label(panels.comPanel, 5), "Port label");  // the section's own texts are set
}

TEST_F(LocalTest, MissingTableWindowPopupsAtEveryOpening) {
  loadPanels();
  std::string lng = fullLanguageFile();
  // Erasing from the header to the end drops only [TableWindow], since it is the last section the
  // full file writes.
  lng.erase(lng.find("[TableWindow]"));
  writeLanguage(lng);
  // Start-up does not read [TableWindow], so no popup appears yet.
  startUp();
  EXPECT_TRUE(ui->popups.empty());
  for (int opening = 0; opening < 3; ++opening) localTableWindow();
  EXPECT_EQ(popupTexts(), (std::vector<std::string>{e620, e620, e620}));
  expectAllTitledWithSettingsPath();
  EXPECT_EQ(title(panels.tablePanel), "resTable");
}

TEST_F(LocalTest, MissingOrEmptyKeysKeepWhatTheTargetHad) {
  loadPanels();
  // A quoted empty string and a bare empty value both count as missing: MainTitle and TXTDate keep
  // their resource texts, CMDOk leaves its buffer empty and button 9 keeps res9, while CMDCancel =
  // No reaches button 10.
  writeLanguage("[MainWindow]\nMainTitle = \"\"\nTXTDate =\nTXTTime = Only time\n"
                "[Commands]\nCMDOk = \"\"\nCMDCancel = No\n[Message]\nWARN1 = w\n"
                "[Others]\nRate = r\n[CommSetWindow]\nPortNo = \"\"\n"
                "[LoggerSetWindow]\nStartMode2 = two\nUnit2 = \"\"\n");
  startUp();
  EXPECT_TRUE(ui->popups.empty());
  openAllDialogs();
  EXPECT_EQ(popupTexts(), std::vector<std::string>{e620});  // no [TableWindow]
  EXPECT_EQ(title(panels.mainPanel), "resMain");
  EXPECT_EQ(label(panels.mainPanel, 3), "res3");
  EXPECT_EQ(label(panels.mainPanel, 2), "Only time");
  EXPECT_EQ(rightAxisName(), "resRight");
  EXPECT_TRUE(languageTexts.cmdOk.empty());
  EXPECT_TRUE(languageTexts.wDate.empty());
  EXPECT_EQ(label(panels.comPanel, 5), "res5");
  EXPECT_EQ(label(panels.comPanel, 9), "res9");
  EXPECT_EQ(label(panels.comPanel, 10), "No");
  // Only StartMode2 is given, so item 1 alone gets a text and its value 2; the other items keep
  // their resource labels and value 0, and Unit2 = "" changes neither unit item.
  EXPECT_EQ(ringItems(panels.loggerPage, 11),
            (std::vector<Item>{{"resS0", 0}, {"two", 2}, {"resS2", 0}, {"resS3", 0}}));
  EXPECT_EQ(ringItems(panels.loggerPage, 7), (std::vector<Item>{{"resU0", 0}, {"resU1", 0}}));
  // No SleepMode2 key, so the on text stays as in the resource.
  EXPECT_EQ(label(panels.clockPage, 14, attr::onText), "resOn");
}

TEST_F(LocalTest, LanguageNamesMatchWithoutCaseAndBlanks) {
  loadPanels();
  // Section and key names differ in case and carry blanks and a tab, yet all match; the quotes
  // keep the two blanks on each side of Spaced.
  writeLanguage("  [ mainwindow ]\n  maintitle\t=  \"  Spaced  \"\n[COMMANDS]\ncmdok=Yes\n"
                "[message]\nmsg12 = Print\n[OTHERS]\nrecords = Recs\n"
                "[ tablewindow ]\nTABLETITLE = T\n");
  startUp();
  // The table reader runs too, so the spaced, lower-case [ tablewindow ] header is checked as
  // well.
  localTableWindow();
  EXPECT_TRUE(ui->popups.empty());
  EXPECT_EQ(title(panels.mainPanel), "  Spaced  ");
  EXPECT_EQ(languageTexts.cmdOk.view(), "Yes");
  EXPECT_EQ(languageTexts.msg12.view(), "Print");
  EXPECT_EQ(languageTexts.wRecords.view(), "Recs");
  EXPECT_EQ(title(panels.tablePanel), "T");
}

TEST_F(LocalTest, LongTextsAreCutToTheirBuffers) {
  loadPanels();
  // Each limit comes from its buffer: a 200-letter text keeps 31 letters for Menu2 and for Unit of
  // [Others], 15 for CMDOk, and 79 for MSG14 and WARN7.
  const std::string longText(200, 'L');
  writeLanguage("[MainWindow]\nMenu2 = " + longText + "\nMainTitle = " + longText +
                "\n[Commands]\nCMDOk = " + longText + "\n[Message]\nMSG14 = " + longText +
                "\nWARN7 = " + longText + "\n[Others]\nUnit = " + longText +
                "\n[CommSetWindow]\nPortNo = x\n");
  startUp();
  EXPECT_EQ(languageTexts.wSaveFile.view(), longText.substr(0, 31));
  EXPECT_EQ(languageTexts.cmdOk.view(), longText.substr(0, 15));
  EXPECT_EQ(languageTexts.msg14.view(), longText.substr(0, 79));
  EXPECT_EQ(languageTexts.warn7.view(), longText.substr(0, 79));
  EXPECT_EQ(languageTexts.wUnit.view(), longText.substr(0, 31));
  EXPECT_EQ(title(panels.mainPanel), longText);  // a panel title has no fixed buffer
  localCommSetWindow();
  // The button caption is taken from the cut cmdOk buffer, so it also has 15 letters.
  EXPECT_EQ(label(panels.comPanel, 9), longText.substr(0, 15));
}

// Texts are kept as the file's bytes, in UTF-8 or in Latin-1 (the screen, the printer and
// the workbook decode them); a cut text ends before a UTF-8 letter that does not fit.
TEST_F(LocalTest, LanguageFileInUtf8OrLatin1WithOrWithoutByteOrderMark) {
  struct Case {
    const char* what;
    // bom is put before both files; longWord is written to CMDGo, whose 15-byte buffer should end
    // as longWordKept.
    std::string bom, ok, cancel, records, longWord, longWordKept;
  };
  // In Latin-1 each letter is one byte: "Zurücksetzen ööö" is 16 bytes, so the cut keeps 15,
  // ending in two ö.
  const Case cases[] = {
      // "Zurücksetzen ö" is 16 bytes in UTF-8: the 15-byte buffer keeps "Zurücksetzen ".
      {"UTF-8", "", "\xc3\x9c" "bernehmen", "Zur\xc3\xbc" "cksetzen", "Datens\xc3\xa4tze",
       "Zur\xc3\xbc" "cksetzen \xc3\xb6", "Zur\xc3\xbc" "cksetzen "},
      {"UTF-8 with a byte-order mark", "\xef\xbb\xbf", "\xc3\x9c" "bernehmen", "Zur\xc3\xbc" "cksetzen",
       "Datens\xc3\xa4tze", "Zur\xc3\xbc" "cksetzen \xc3\xb6", "Zur\xc3\xbc" "cksetzen "},
      {"Latin-1", "", "\xdc" "bernehmen", "Zur\xfc" "cksetzen", "Datens\xe4tze", "Zur\xfc" "cksetzen \xf6\xf6\xf6",
       "Zur\xfc" "cksetzen \xf6\xf6"},
  };
  loadPanels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetLocal();
    ui->popups.clear();
    // local.ini gets the byte-order mark too, so the settings reader must read past it as well.
    write("local.ini", c.bom + "[General]\nLanguage File = lang.lng\n[TableProcess]\nx = 1\n");
    write("lang.lng", c.bom + "[MainWindow]\nMainTitle = x\n[Commands]\nCMDOk = " + c.ok + "\nCMDCancel = " +
                          c.cancel + "\nCMDGo = " + c.longWord + "\n[Message]\nMSG1 = x\n[Others]\nRecords = " +
                          c.records + "\n[CommSetWindow]\nPortNo = x\n");
    startUp();
    // Opening the communication dialog puts the texts on buttons 9 and 10, which are compared byte
    // for byte below.
    localCommSetWindow();
    EXPECT_TRUE(ui->popups.empty()) << (ui->popups.empty() ? "" : ui->popups[0].text);
    EXPECT_EQ(languageTexts.cmdOk.view(), c.ok);
    EXPECT_EQ(languageTexts.cmdCancel.view(), c.cancel);
    EXPECT_EQ(languageTexts.wRecords.view(), c.records);
    EXPECT_EQ(languageTexts.cmdGo.view(), c.longWordKept);
    EXPECT_EQ(label(panels.comPanel, 9), c.ok);
    EXPECT_EQ(label(panels.comPanel, 10), c.cancel);
  }
}

TEST_F(LocalTest, ReadersOnPanelsNotLoadedDoNotCrash) {
  // Handles 0: no panel loaded yet. The texts go nowhere, the buffers still fill.
  writeLanguage(fullLanguageFile());
  startUp();
  openAllDialogs();
  EXPECT_TRUE(ui->popups.empty());
  EXPECT_EQ(languageTexts.cmdOk.view(), "Fine");
}

// ---- the shipped files ------------------------------------------------------------------

std::string sourceFile(const char* relative) { return std::string(VETRA_SOURCE_DIR) + "/" + relative; }

// Every key of every section the program reads, with the capacity of its buffer (0: a
// panel text, which has no fixed buffer).
const std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> languageKeys = {
    {"MainWindow", {{"MainTitle", 0}, {"Menu1", 31}, {"Menu2", 31}, {"CMDGetID", 0},
                    {"TXTDate", 31}, {"TXTTime", 0}, {"GraphSectionName", 0},
                    {"TXTOnGraph1", 31}, {"TXTOnGraph2", 31}, {"TXTYAxisL1", 31},
                    {"TXTYAxisL2", 31}, {"TXTYAxisR", 0}}},
    {"Commands", {{"CMDExit", 15}, {"CMDOk", 15}, {"CMDCancel", 15}, {"CMDGo", 15}}},
    {"Message", {{"MSG1", 79}, {"MSG2", 79}, {"MSG3", 79}, {"MSG4", 79}, {"MSG5", 79},
                 {"MSG6", 79}, {"MSG7", 79}, {"MSG8", 79}, {"MSG9", 79}, {"MSG10", 79},
                 {"MSG11", 79}, {"MSG12", 79}, {"MSG13", 79}, {"MSG14", 79}, {"MSG15", 79},
                 {"WARN1", 79}, {"WARN2", 79}, {"WARN3", 79}, {"WARN4", 79}, {"WARN5", 79},
                 {"WARN6", 79}, {"WARN7", 79}}},
    {"Others", {{"File", 31}, {"Notes", 31}, {"Records", 31}, {"Index", 31}, {"Version", 31},
                {"DegreeC", 31}, {"DegreeF", 31}, {"Unit", 31}, {"Rate", 31}}},
    {"CommSetWindow", {{"CommSetTitle", 0}, {"CommSectionName", 0}, {"PortNo", 0},
                       {"BaudRate", 0}, {"DataBits", 0}, {"Parity", 0}, {"StopBits", 0}}},
    {"LoggerSetWindow",
     {{"LoggerSetTitle", 0}, {"LoggerSetSectionName", 0}, {"SamplePoints", 0}, {"SampleRate", 0},
      {"StartMode", 0}, {"StartDate", 0}, {"StartTime", 0}, {"Unit", 0}, {"StartMode1", 0},
      {"StartMode2", 0}, {"StartMode3", 0}, {"StartMode4", 0}, {"Unit2", 0}, {"Unit1", 0},
      {"ClockSetSectionName", 0}, {"LoggerDate", 0}, {"LoggerTime", 0},
      {"SleepSetSectionName", 0}, {"SleepMode1", 0}, {"SleepMode2", 0},
      {"IDSetSectionName", 0}, {"Identifier", 0}}},
    {"TableWindow", {{"TableTitle", 0}, {"TableSectionName", 0}}},
};

// Reads the shipped English.lng and checks, section by section, that it has exactly the keys the
// program reads, each with a text that fits its buffer.
TEST(ShippedLanguageFile, HasEveryKeyAndEachTextFitsItsBuffer) {
  IniText h = Ini_New(1);
  ASSERT_EQ(Ini_ReadFromFile(h, sourceFile("resources/English.lng").c_str()), 0);
  for (const auto& [section, keys] : languageKeys) {
    // Comparing the item count with the list catches extra keys as well as missing ones.
    EXPECT_EQ(Ini_NumberOfItems(h, section.c_str()), static_cast<int>(keys.size())) << section;
    for (const auto& [key, capacity] : keys) {
      const char* v = nullptr;
      // The test takes a result of 1 as the key being present.
      ASSERT_EQ(Ini_GetPointerToRawString(h, section.c_str(), key.c_str(), &v), 1)
          << section << "/" << key;
      std::string text = v;
      EXPECT_FALSE(text.empty()) << section << "/" << key;
      // Capacity 0 marks a panel text, which has no length limit.
      if (capacity) {
        EXPECT_LE(text.size(), capacity) << section << "/" << key << ": " << text;
      }
      // Only printable ASCII, 0x20 to 0x7E, is allowed in the shipped file.
      for (unsigned char ch : text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << section << "/" << key;
    }
  }
  Ini_Dispose(h);
}

// The shipped local.ini and English.lng replace the fixture's files; the panels stay those of the
// small test resource.
TEST_F(LocalTest, ShippedSettingsAndLanguageFilesReadWithoutPopups) {
  loadPanels();
  for (const char* name : {"local.ini", "English.lng"})
    std::filesystem::copy_file(sourceFile((std::string("resources/") + name).c_str()),
                               std::filesystem::path(dir) / name,
                               std::filesystem::copy_options::overwrite_existing);
  startUp();
  openAllDialogs();
  EXPECT_TRUE(ui->popups.empty()) << (ui->popups.empty() ? "" : ui->popups[0].text);
  // The language file name is the one the shipped local.ini gives.
  EXPECT_EQ(localState.languageFileName.view(), "English.lng");
  EXPECT_EQ(sLocal.defaultUnit, 0);
  EXPECT_FALSE(languageTexts.warn1.empty());
  EXPECT_FALSE(languageTexts.warn7.empty());
  EXPECT_FALSE(languageTexts.msg12.empty());
  EXPECT_FALSE(languageTexts.msg14.empty());
  EXPECT_EQ(languageTexts.cmdOk.view(), "OK");
  // The ring values the reader sets are the same with the shipped file as with the test file: 77
  // for the first unit item, 21 for the fourth start mode.
  EXPECT_EQ(ringItems(panels.loggerPage, 7)[0].value, 77);
  EXPECT_EQ(ringItems(panels.loggerPage, 11)[3].value, 21);
}

// The shipped resource file has, on each panel, every control the language texts reach,
// of a kind that shows them, and the rings carry the items whose texts are replaced.
TEST(ShippedResourceFile, HasTheControlsTheLanguageTextsReach) {
  std::ifstream in(sourceFile("resources/Vetra.uir"));
  ASSERT_TRUE(in) << "resources/Vetra.uir";
  // With exceptions off, bad JSON gives a discarded value instead of throwing, which the next line
  // checks.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  // Returns the first panel with the id, or nullptr; an entry without an id reads as -1 and
  // matches none.
  auto panel = [&](int id) -> const nlohmann::json* {
    for (const auto& p : j["panels"])
      if (p.value("id", -1) == id) return &p;
    return nullptr;
  };
  // An absent control gives an empty kind, so the comparison fails and names the control.
  auto kindOf = [](const nlohmann::json& controls, int id) -> std::string {
    for (const auto& c : controls)
      if (c.value("id", -1) == id) return c.value("kind", "");
    return "";
  };
  // Collects the item values of the ring with that id; an item without a value reads as -1.
  auto ringValues = [](const nlohmann::json& controls, int id) {
    std::vector<int> v;
    for (const auto& c : controls)
      if (c.value("id", -1) == id && c.contains("items"))
        for (const auto& it : c["items"]) v.push_back(it.value("value", -1));
    return v;
  };
  struct Want {
    int id;
    const char* kind;
  };
  const nlohmann::json* main = panel(1);
  ASSERT_TRUE(main);
  // These ids and kinds are the controls the fixture's small resource holds on panel 1.
  for (Want w : {Want{2, "textmsg"}, {3, "textmsg"}, {10, "graph"}, {15, "decoration"}})
    EXPECT_EQ(kindOf((*main)["controls"], w.id), w.kind) << "main " << w.id;
  const nlohmann::json* com = panel(4);
  ASSERT_TRUE(com);
  for (Want w : {Want{2, "ring"}, {3, "ring"}, {4, "ring"}, {5, "numeric"}, {6, "ring"},
                 {8, "decoration"}, {9, "button"}, {10, "button"}})
    EXPECT_EQ(kindOf((*com)["controls"], w.id), w.kind) << "com " << w.id;
  const nlohmann::json* table = panel(6);
  ASSERT_TRUE(table);
  EXPECT_EQ(kindOf((*table)["controls"], 2), "table");
  const nlohmann::json* logger = panel(3);
  ASSERT_TRUE(logger);
  const nlohmann::json* tab = nullptr;
  // The loop does not stop at the first match, so the last control with id 2 is taken.
  for (const auto& c : (*logger)["controls"])
    if (c.value("id", -1) == 2) tab = &c;
  ASSERT_TRUE(tab && tab->value("kind", "") == "tab");
  const auto& pages = (*tab)["pages"];
  // Three pages are required; page 0 holds the clock controls and page 2 the logging controls, and
  // page 1 is not checked.
  ASSERT_EQ(pages.size(), 3u);
  const auto& clock = pages[0]["controls"];
  for (Want w : {Want{2, "string"}, {3, "decoration"}, {4, "button"}, {5, "button"},
                 {6, "string"}, {8, "string"}, {11, "decoration"}, {12, "button"},
                 {13, "button"}, {14, "binary"}, {15, "decoration"}, {16, "button"}})
    EXPECT_EQ(kindOf(clock, w.id), w.kind) << "clock page " << w.id;
  const auto& logging = pages[2]["controls"];
  for (Want w : {Want{2, "numeric"}, {3, "numeric"}, {6, "string"}, {7, "ring"},
                 {8, "decoration"}, {9, "string"}, {10, "button"}, {11, "ring"},
                 {12, "button"}})
    EXPECT_EQ(kindOf(logging, w.id), w.kind) << "logging page " << w.id;
  // The shipped rings must carry item values 77, 73 and 1, 2, 3, 21, the values the reader is
  // expected to set.
  EXPECT_EQ(ringValues(logging, 7), (std::vector<int>{77, 73}));
  EXPECT_EQ(ringValues(logging, 11), (std::vector<int>{1, 2, 3, 21}));
}

}  // namespace
}  // namespace localtest
