// The settings file local.ini: the popups of each bad case, the values read, and that the
// file is never written.
#include "local_fixture.h"

#include <chrono>
#include <optional>

namespace localtest {
namespace {

// Expected popup texts, as the cases below show. 601 comes when the file cannot be read at all.
// 603 comes when no section header is found. 602 comes once for each of [General] and
// [TableProcess] that is missing or gives nothing, so a file with neither gets two.
constexpr const char* e601 = "ERROR 601: Error reading ini file !";
constexpr const char* e602 = "ERROR 602: Error reading [General] items !";
constexpr const char* e603 = "ERROR 603: Error reading ini sections !";

// One row: the file content or none, the popups expected in order, then the values expected
// afterwards; zero and empty mean the file set nothing.
struct SettingsCase {
  const char* what;
  std::optional<std::string> file;  // nullopt: no local.ini
  std::vector<std::string> popups;
  int dateFormat;
  int defaultUnit;
  std::string languageFile;
  double humidityLow;
};

// Section and key names match in any case and with blanks around them. Quotes around values are
// dropped. Only the word english, in any case, gives unit 1. A lone CR ends a line. Values read
// before a 602 are still kept, as "[General] without [TableProcess]" keeps a.lng.
const std::vector<SettingsCase> settingsCases = {
    {"no file", std::nullopt, {e601}, 0, 0, "", 0},
    {"empty file", "", {e603}, 0, 0, "", 0},
    {"comments only", "; one\n   ; two\n", {e603}, 0, 0, "", 0},
    {"items but no section", "Language File = x.lng\n", {e603}, 0, 0, "", 0},
    {"binary garbage", std::string("\x01\xff\0\x7f[\x80\r\n=\x02", 10), {e603}, 0, 0, "", 0},
    {"[TableProcess] without [General]", "[TableProcess]\ndefaultHumidityLow = 12.5\n", {e602}, 0, 0,
     "", 12.5},
    {"[General] without [TableProcess]", "[General]\nLanguage File = a.lng\n", {e602}, 0, 0, "a.lng",
     0},
    {"neither section", "[Other]\nx = 1\n", {e602, e602}, 0, 0, "", 0},
    {"[General] with no items", "[General]\n; nothing\nLanguage File =\n[TableProcess]\nx=1\n",
     {e602}, 0, 0, "", 0},
    {"english in small letters", "[General]\nDefault Unit = english\n[TableProcess]\nx=1\n", {},
     0, 1, "", 0},
    {"other unit", "[General]\nDefault Unit = METRIC\n[TableProcess]\nx=1\n", {}, 0, 0, "", 0},
    {"unit with a word after it", "[General]\nDefault Unit = ENGLISH UK\n[TableProcess]\nx=1\n",
     {}, 0, 0, "", 0},
    {"names in other case and with blanks",
     "  [ gEnErAl ]  \n  lAnGuAgE fIlE  =  Deutsch.lng  \n\tdefault UNIT\t=\t\"English\"\n"
     "[ tableprocess ]\n DEFAULTHUMIDITYLOW = 7\n",
     {}, 0, 1, "Deutsch.lng", 7},
    {"quoted values", "[General]\nLanguage File = \"My Lang.lng\"\n[TableProcess]\nx=1\n", {}, 0,
     0, "My Lang.lng", 0},
    {"no final line end", "[General]\nLanguage File = last.lng", {e602}, 0, 0, "last.lng", 0},
    {"CR line ends", "[General]\rLanguage File = cr.lng\r[TableProcess]\rx=1\r", {}, 0, 0,
     "cr.lng", 0},
    {"byte-order mark before [General]",
     "\xef\xbb\xbf[General]\r\nLanguage File = Deutsch.lng\r\n[TableProcess]\r\ndefaultHumidityLow = 3\r\n", {}, 0, 0,
     "Deutsch.lng", 3},
};

TEST_F(LocalTest, SettingsFilePopupsAndValues) {
  for (std::size_t i = 0; i < settingsCases.size(); ++i) {
    const SettingsCase& c = settingsCases[i];
    // Labels every failure with the case index and its name, since all cases run inside one test.
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.what);
    resetLocal();
    ui->popups.clear();
    std::filesystem::remove(settingsPath());
    if (c.file) write("local.ini", *c.file);
    // localInit runs before localized, as at start-up, so the settings path it sets is in place
    // when the file is read.
    localInit();
    localized();
    EXPECT_EQ(popupTexts(), c.popups);
    // Every popup, whatever its text, must carry the settings file's path as its title.
    expectAllTitledWithSettingsPath();
    EXPECT_EQ(localState.localIniPath.view(), settingsPath());
    EXPECT_EQ(sLocal.dateFormat, c.dateFormat);
    EXPECT_EQ(sLocal.defaultUnit, c.defaultUnit);
    EXPECT_EQ(localState.languageFileName.view(), c.languageFile);
    EXPECT_EQ(sLocal.defaultHumidityLow, c.humidityLow);
  }
}

// A folder where the file should be cannot be read, so it gives the same 601 as a missing file.
TEST_F(LocalTest, SettingsFolderInsteadOfFileIsUnreadable) {
  std::filesystem::create_directory(settingsPath());
  localized();
  EXPECT_EQ(popupTexts(), std::vector<std::string>{e601});
}

// Y-M-D gives 2 and D-M-Y gives 1, in any case and with or without quotes. Any other word, M-D-Y
// included, falls back to 2. An empty value or no line at all leaves 0.
TEST_F(LocalTest, DateFormatIsHonoured) {
  struct Row {
    const char* line;  // the Date Format line, or none
    int expected;
  };
  const Row rows[] = {
      {"Date Format = Y-M-D", 2}, {"Date Format = y-m-d", 2}, {"Date Format = D-M-Y", 1},
      {"Date Format = d-m-y", 1}, {"Date Format = \"D-M-Y\"", 1}, {"Date Format = M-D-Y", 2},
      {"Date Format = garbage", 2}, {"Date Format = \"\"", 0}, {"", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    resetLocal();
    // The row with an empty text writes only a blank line, so [General] has no Date Format key at
    // all.
    write("local.ini", std::string("[General]\nDefault Unit = METRIC\n") + r.line +
                           "\n[TableProcess]\nx = 1\n");
    localInit();
    localized();
    EXPECT_EQ(sLocal.dateFormat, r.expected);
  }
}

TEST_F(LocalTest, AllSettingsFieldsAndLimits) {
  write("local.ini",
        "[General]\n"
        "File Open Path = \"/data/open folder\"\n"
        "File Save Path = /data/save\n"
        "Date Format = D-M-Y\n"
        "Default Unit = ENGLISH\n"
        "Language File = English.lng\n"
        "Unknown Key = ignored\n"
        "[TableProcess]\n"
        "defaultTemperatureHigh = 40.5\n"
        "defaultTemperatureLow = -10\n"
        "defaultHumidityHigh = not a number\n"  // left as it was
        "; defaultHumidityLow missing\n");
  localInit();
  localized();
  EXPECT_TRUE(ui->popups.empty());
  EXPECT_EQ(sLocal.openPath.view(), "/data/open folder");
  EXPECT_EQ(sLocal.savePath.view(), "/data/save");
  EXPECT_EQ(sLocal.dateFormat, 1);
  EXPECT_EQ(sLocal.defaultUnit, 1);
  EXPECT_EQ(localState.languageFileName.view(), "English.lng");
  EXPECT_EQ(sLocal.defaultTemperatureHigh, 40.5);
  EXPECT_EQ(sLocal.defaultTemperatureLow, -10.0);
  // "not a number" leaves the field at its start value of 0 without a popup, and a commented-out
  // key does the same.
  EXPECT_EQ(sLocal.defaultHumidityHigh, 0.0);
  EXPECT_EQ(sLocal.defaultHumidityLow, 0.0);
}

TEST_F(LocalTest, LongValuesAreCutToTheirFields) {
  const std::string longName(60, 'n');
  // "/" plus 237 characters gives a 238-character path, which must come through whole.
  const std::string longPath = "/" + std::string(237, 'p');  // as long as a line allows
  write("local.ini", "[General]\nLanguage File = " + longName + "\nFile Open Path = " + longPath +
                         "\n[TableProcess]\nx=1\n");
  localized();
  // The language file name field holds 31 characters, so the 60-character name is cut to its first
  // 31.
  EXPECT_EQ(localState.languageFileName.view(), longName.substr(0, 31));
  EXPECT_EQ(sLocal.openPath.view(), longPath);
}

TEST_F(LocalTest, ProgramFolderTooLongForAPathGivesTheFilePopup) {
  // A folder whose joined path cannot fit 259 characters is not read (a cut path could
  // name another file).
  vp::setProjectDir("/" + std::string(270, 'd'));
  // A project folder of 271 characters cannot take "/local.ini" within 259. The file is then not
  // read and gives 601, and the popup title still fits the limit.
  localized();
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].text, e601);
  EXPECT_LE(ui->popups[0].title.size(), 259u);
}

// Start-up and the main window's localisation must leave local.ini alone: the same bytes and the
// same modification time.
TEST_F(LocalTest, SettingsFileIsNeverWritten) {
  const std::string text = "[General]\nLanguage File = English.lng\n[TableProcess]\nx = 1\n";
  write("local.ini", text);
  auto before = std::filesystem::last_write_time(settingsPath());
  localInit();
  localized();
  localMainWindow();
  std::ifstream in(settingsPath(), std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, text);
  EXPECT_EQ(std::filesystem::last_write_time(settingsPath()), before);
}

// A buffer of 6 bytes holds 5 characters and a terminator. "abcdefgh" is cut to "abcde", a null
// source empties it, and an append stops when the buffer is full.
TEST_F(LocalTest, TextCopiersStayInsideTheirBuffers) {
  char small[6] = "zzzzz";
  saveString("abcdefgh", small, sizeof small);
  EXPECT_STREQ(small, "abcde");
  saveString(nullptr, small, sizeof small);
  EXPECT_STREQ(small, "");
  saveString("ab", small, sizeof small);
  appendString(small, sizeof small, "cdefg");
  EXPECT_STREQ(small, "abcde");
  appendString(small, sizeof small, "x");  // full: unchanged
  EXPECT_STREQ(small, "abcde");
  // An unterminated buffer still gets a terminator in its last byte instead of being read past its
  // end.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  appendString(unterminated, sizeof unterminated, "e");
  EXPECT_EQ(unterminated[3], '\0');

  FixedString<15> word;
  // The phrase "a sixteen-letter" has 16 characters and FixedString<15> keeps 15, so its last
  // character is dropped.
  saveString("a sixteen-letter", word);
  EXPECT_EQ(word.view(), "a sixteen-lette");
  appendString(word, "more");
  EXPECT_EQ(word.size(), 15u);
  word = "ok";
  appendString(word, nullptr);
  appendString(word, "!");
  EXPECT_EQ(word.view(), "ok!");
}

}  // namespace
}  // namespace localtest
