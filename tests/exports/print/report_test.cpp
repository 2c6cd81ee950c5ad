// The record-table report: prompt, range, header, titles, record lines and popups, printed
// through the Qt printer into a PDF file that pdftotext reads back.
#include "base/local.h"
#include "exports/prttable.h"
#include "link/logger.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/qt/print_qt.h"
#include "platform/ui/print.h"
#include "records/records.h"
#include "../../platform/print/pdf_tools.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <vector>

namespace {

class Report : public ::testing::Test {
 protected:
  // Runs before each test, and looped tests call it again per row to clear the recorded prints,
  // popups, stores and printer state.
  void SetUp() override {
    pdftest::ensureApplication();
    ui = &vt::installTestBackend();
    vp::resetPrinting();
    printer = vpqt::makeQtPrinter();
    // The test backend records each print call and also forwards it to the real Qt printer, so a
    // test can check both the recorded text and the PDF.
    ui->printVia = printer.get();
    pdf = vt::makeTempDir() + "/report.pdf";
    vp::setPrintOutputFile(pdf);

    ASSERT_TRUE(allocateLoggerStore());
    resetLogger();
    resetReply();
    resetRecordFiles();
    resetPrtTable();
    // Date format 0 puts the header's date in month-day-year order, as the header tests expect.
    sLocal.dateFormat = 0;
    languageTexts.msg12 = "Print Records";
    languageTexts.msg13 = "The records have been sent to the printer.";
    languageTexts.msg14 = "Records to print:";
    languageTexts.warn7 = "Printing Error";
    // tm_year counts from 1900 and tm_mon from 0; a manual clock makes the header's date and time
    // the same on every run.
    std::tm now{};
    now.tm_year = 2026 - 1900;
    now.tm_mon = 11;
    now.tm_mday = 16;
    now.tm_hour = 10;
    now.tm_min = 20;
    now.tm_sec = 30;
    vclock::setManual(now);
  }
  void TearDown() override {
    vp::resetPrinting();
    vclock::useRealClock();
  }

  // n records one minute apart from 2010-01-01 00:00:00: temperature 20.0 + i / 10,
  // humidity 50 + i.
  void fill(int n, int loggerClass, const char* id = "LOGGER42") {
    for (int i = 0; i < n; ++i) {
      // Times are in seconds from the first record, so record i is i minutes later.
      loggerStore.loggerTimes[i] = static_cast<uint32_t>(i * 60);
      loggerStore.loggerTemperatures[i] = 20.0 + i / 10.0;
      // Humidities are stored only below secondChannelSlots; later records have temperatures
      // alone.
      if (i < static_cast<int>(loggerLimits::secondChannelSlots)) loggerStore.loggerHumidities[i] = 50.0 + i;
    }
    loggerStore.loggerCount = n;
    meterState.eId = id;
    meterState.eSampleRate = 60;
    meterState.eUnit = 'M';
    meterState.eLength = 2 * n;
    meterState.eSampleSensor = 3;  // records of both channels
    // The class goes through int8_t; class 1 gives the four-column table, the other classes tested
    // give five.
    meterState.eDeviceId = static_cast<int8_t>(loggerClass);
  }

  // Answers the prompt, runs the report and gives the PDF's text.
  std::string report(const std::string& answer) {
    // The leading 1 accepts the prompt with this answer; 0 would cancel it, as the cancel test
    // does.
    ui->promptAnswers.push_back({1, answer});
    reportAll();
    return pdftest::text(pdf);
  }

  // Record numbers of the record lines of a PDF text.
  static std::vector<int> recordsIn(const std::string& text) {
    std::vector<int> out;
    // Matches a line made of optional blanks, the index, then a date and a time; group 2 is the
    // index. The header's Date: and Time: fields fail it because no number stands alone before
    // them.
    static const std::regex line(R"((^|\n)\s*(\d+)\s+\d\d-\d\d-\d{4}\s+\d\d:\d\d:\d\d)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
      out.push_back(std::stoi((*it)[2]));
    return out;
  }

  // Success is judged by the last message popup only, so an earlier warning would not hide it.
  bool closedWithPopup() const {
    const auto messages = ui->popupsOf(vt::PopupKind::message);
    return !messages.empty() && messages.back().title == "Print Records" &&
           messages.back().text == "The records have been sent to the printer.";
  }

  vt::TestBackend* ui = nullptr;
  std::unique_ptr<vp::Printer> printer;
  std::string pdf;
};

TEST_F(Report, RangeAnswers) {
  struct Row {
    const char* answer;
    int count;
    std::vector<int> records;
  };
  // Parsing stops at the first character that cannot continue the range: "4,6" keeps 4, "7 - 9"
  // keeps 7, and "5-" leaves last at 0. A first of 0 is raised to 1 and a last past the store is
  // lowered to the count, while a reversed or negative range prints nothing.
  const Row rows[] = {
      {"", 3, {1, 2, 3}},
      {"2-5", 3, {2, 3}},
      {"4", 10, {4}},
      {"4,6", 10, {4}},
      {"0-2", 10, {1, 2}},
      {"5-2", 10, {}},
      {"5-", 10, {}},  // 5 and a dash alone
      {"0", 3, {1, 2, 3}},
      {"abc", 3, {1, 2, 3}},
      {"7 - 9", 10, {7}},  // the blank is the separator
      {" \t3-4", 10, {3, 4}},
      {"-3", 10, {}},
      {"99999999999999999999", 5, {}},  // saturates: beyond the store
      {"1-99999999999", 3, {1, 2, 3}},
  };
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(::testing::Message() << "row " << k << " answer \"" << rows[k].answer << "\"");
    // Called again for each row, so every row starts with empty prints and popups and a freshly
    // filled store.
    SetUp();
    fill(rows[k].count, 2);
    const std::string text = report(rows[k].answer);
    if (rows[k].records.empty()) {
      // A range without records prints nothing and says so.
      EXPECT_TRUE(ui->prints.empty());
      EXPECT_FALSE(closedWithPopup());
      const auto messages = ui->popupsOf(vt::PopupKind::message);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].title, "Print Records");
      EXPECT_EQ(messages[0].text, "There are no logger records in that range to print.");
      continue;
    }
    EXPECT_NE(text.find("ID=LOGGER42"), std::string::npos) << text;
    EXPECT_NE(text.find("INDEX"), std::string::npos);
    EXPECT_NE(text.find("====="), std::string::npos);
    EXPECT_EQ(recordsIn(text), rows[k].records) << text;
    EXPECT_TRUE(closedWithPopup());
    EXPECT_EQ(ui->prints.size(), 1u);  // one document
  }
}

// No logger records: no prompt, nothing printed, the user told why.
TEST_F(Report, AnEmptyStorePrintsNothingAndSaysSo) {
  fill(0, 2);
  reportAll();
  EXPECT_TRUE(ui->prints.empty());
  EXPECT_TRUE(ui->popupsOf(vt::PopupKind::prompt).empty());
  const auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Print Records");
  EXPECT_EQ(messages[0].text, "There are no logger records to print.");
}

// Only the channels the records carry are printed, whatever the logger's class says.
TEST_F(Report, OneChannelRecordsPrintOnlyTheirChannel) {
  struct Row {
    const char* name;
    int32_t mask;
    const char* titles;
    const char* firstLine;
  };
  const Row rows[] = {
      {"temperature only", 1, " INDEX\t   DATE\t\t  TIME\t\tTEMP.\n =====\t==========\t========\t=====\n",
       "    1\t01-01-2010\t00:00:00\t 20.0\n"},
      {"humidity only", 2, " INDEX\t   DATE\t\t  TIME\t\tTEMP.\t RH%\n =====\t==========\t========\t=====\t=====\n",
       "    1\t01-01-2010\t00:00:00\t     \t 50.0\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    fill(3, 2);
    // Set after fill, which always writes mask 3, so this row's channel mask is the one the report
    // sees.
    meterState.eSampleSensor = r.mask;
    report("");
    ASSERT_EQ(ui->prints.size(), 1u);
    const std::string& doc = ui->prints[0].text;
    // With mask 2 the TEMP. column stays in the titles but its cells are five blanks; only the
    // humidity 50.0 is filled.
    EXPECT_NE(doc.find(std::string("\n\n") + r.titles + r.firstLine), std::string::npos) << doc;
    EXPECT_NE(doc.find("Total=3 Records"), std::string::npos);
    if (r.mask == 2) {
      EXPECT_EQ(doc.find("20.1"), std::string::npos) << "a temperature printed";
    }
  }
  // Past record 16,000 the temperatures lie in the humidity's room: still no humidity.
  SetUp();
  // Record 15999 is index 15998, so its temperature is 20.0 + 15998 / 10 = 1619.8.
  fill(16002, 2);
  meterState.eSampleSensor = 1;
  report("15999-16002");
  ASSERT_EQ(ui->prints.size(), 1u);
  const std::string& doc = ui->prints[0].text;
  EXPECT_NE(doc.find("\n15999\t01-12-2010\t02:38:00\t1619.8\n16000\t01-12-2010\t02:39:00\t1619.9\n"),
            std::string::npos)
      << doc;
  EXPECT_EQ(doc.find("RH%"), std::string::npos);
}

// Checks the parsed ends before clamping for emptiness: "-3" gives 1 and -3, "5-" gives 5 and 0, a
// null answer acts like an empty one, and "0-0" means the whole store.
TEST_F(Report, ParseRangeLikeTheScan) {
  struct Row {
    const char* answer;
    int32_t count, first, last;
  };
  // Overflowing numbers saturate: "-99999999999" gives INT32_MIN and "3-99999999999" is lowered to
  // the count 10; a negative count gives a last of 0.
  const Row rows[] = {
      {"", 3, 1, 3},          {nullptr, 3, 1, 3},   {"2-5", 3, 2, 3},      {"4", 10, 4, 4},
      {"4,6", 10, 4, 4},      {"5-2", 10, 5, 2},    {"5-", 10, 5, 0},      {"-3", 10, 1, -3},
      {"+2-+3", 10, 2, 3},    {"2-\n 3", 10, 2, 3}, {"-99999999999", 10, 1, INT32_MIN},
      {"3-99999999999", 10, 3, 10}, {"0-0", 4, 1, 4}, {"12", -5, 12, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer ? r.answer : "(null)");
    const RecordRange range = parseRecordRange(r.answer, r.count);
    EXPECT_EQ(range.first, r.first);
    EXPECT_EQ(range.last, r.last);
  }
}

TEST_F(Report, AnyAnswerStaysInsideTheStore) {
  const char alphabet[] = "0123456789-+, \t\nxZ\xff";
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so the 5000 answers are the same on every
  // run.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n < 5000; ++n) {
    std::string answer;
    // Lengths run from 0 to 20 characters; the shift by 8 skips the generator's low bits, and
    // sizeof minus 1 leaves out the terminating zero.
    for (uint32_t len = next() % 21; answer.size() < len;) answer += alphabet[(next() >> 8) % (sizeof alphabet - 1)];
    const int32_t count = static_cast<int32_t>((next() >> 4) % 40);
    const RecordRange r = parseRecordRange(answer.c_str(), count);
    EXPECT_GE(r.first, 1) << answer;
    // Whatever the answer, first is at least 1 and last at most the count; with a count of 0, last
    // is at most 0.
    EXPECT_LE(r.last, count) << answer;
  }
}

TEST_F(Report, HeaderNamesTheLoggerAndItsSettings) {
  fill(3, 2);
  const std::string text = report("");
  ASSERT_FALSE(ui->prints.empty());
  // rfind with position 0 finds the header only at the very start of the recorded text.
  EXPECT_EQ(ui->prints[0].text.rfind(" ID=LOGGER42 Rate=60 sec. Unit=M\tTotal=3 Records\t\tDate:12-16-2026 Time:10:20:30\n\n", 0), 0u)
      << ui->prints[0].text;
  for (const char* part : {"ID=LOGGER42", "Rate=60 sec.", "Unit=M", "Total=3 Records", "Date:12-16-2026", "Time:10:20:30"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The prompt asked with the language texts.
  const auto prompts = ui->popupsOf(vt::PopupKind::prompt);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].title, "Print Records");
  EXPECT_EQ(prompts[0].text, "Records to print:");
}

TEST_F(Report, HeaderNamesTheFileWhenNoLoggerIsIdentified) {
  // An empty ID makes the header name the record file path instead of the logger.
  fill(2, 2, "");
  recordFiles.filePath = "/home/user/records/run 1.txt";
  const std::string text = report("");
  ASSERT_FALSE(ui->prints.empty());
  EXPECT_EQ(ui->prints[0].text.rfind(" File: /home/user/records/run 1.txt;\t\tDate:12-16-2026 Time:10:20:30\n\n", 0), 0u);
  EXPECT_NE(text.find("File: /home/user/records/run 1.txt;"), std::string::npos) << text;
  EXPECT_EQ(text.find("ID="), std::string::npos);
  EXPECT_EQ(recordsIn(text), (std::vector<int>{1, 2}));
}

TEST_F(Report, TemperatureLoggersGetFourColumnsOthersFive) {
  struct Row {
    int loggerClass;
    const char* titles;
    const char* firstLine;
  };
  const Row rows[] = {
      {1, " INDEX\t   DATE\t\t  TIME\t\tTEMP.\n =====\t==========\t========\t=====\n", "    1\t01-01-2010\t00:00:00\t 20.0\n"},
      {2, " INDEX\t   DATE\t\t  TIME\t\tTEMP.\t RH%\n =====\t==========\t========\t=====\t=====\n",
       "    1\t01-01-2010\t00:00:00\t 20.0\t 50.0\n"},
      {5, " INDEX\t   DATE\t\t  TIME\t\tTEMP.\t RH%\n =====\t==========\t========\t=====\t=====\n",
       "    1\t01-01-2010\t00:00:00\t 20.0\t 50.0\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.loggerClass);
    SetUp();
    fill(2, r.loggerClass);
    const std::string text = report("");
    ASSERT_EQ(ui->prints.size(), 1u);
    const std::string& doc = ui->prints[0].text;
    EXPECT_NE(doc.find(std::string("\n\n") + r.titles + r.firstLine), std::string::npos) << doc;
    // Only class 1 drops the humidity column, both its title and its values.
    EXPECT_EQ(text.find("RH%") != std::string::npos, r.loggerClass != 1) << text;
    EXPECT_EQ(text.find("50.0") != std::string::npos, r.loggerClass != 1) << text;
    EXPECT_NE(text.find("20.1"), std::string::npos);
    EXPECT_TRUE(ui->prints[0].ended);
  }
}

TEST_F(Report, RecordsBeyondTheSecondChannelCarryTheTemperatureOnly) {
  fill(16002, 2);
  report("16000-16001");
  ASSERT_EQ(ui->prints.size(), 1u);
  const std::string& doc = ui->prints[0].text;
  // Record 16000 is index 15999, humidity 50 + 15999 = 16049.0; record 16001 lies past the
  // humidity slots, so its line ends after the temperature.
  EXPECT_NE(doc.find("16000\t01-12-2010\t02:39:00\t1619.9\t16049.0\n16001\t01-12-2010\t02:40:00\t1620.0\n"),
            std::string::npos)
      << doc.substr(doc.size() > 200 ? doc.size() - 200 : 0);
}

TEST_F(Report, EndsTheDocumentAndSaysSo) {
  fill(3, 2);
  report("");
  int eject = 0;
  GetPrintAttribute(printAttr::ejectAfter, &eject);
  // A completed report leaves the eject-after attribute at 1 and the print document closed.
  EXPECT_EQ(eject, 1);
  EXPECT_FALSE(vp::printDocumentOpen());
  ASSERT_EQ(ui->prints.size(), 1u);
  EXPECT_TRUE(ui->prints[0].ended);
  EXPECT_EQ(ui->prints[0].settings.fontName, "NISystemMetaFont");
  EXPECT_EQ(ui->prints[0].settings.fontSize, 12);
  // The report prints in a 12-point font in portrait.
  EXPECT_FALSE(ui->prints[0].settings.landscape);
  EXPECT_TRUE(closedWithPopup());
  EXPECT_EQ(pdftest::pages(pdf), 1);
}

TEST_F(Report, NoPrinterGivesTheWarningAndPrintsNothing) {
  fill(3, 2);
  ui->printStatus = uiErr::noPrinter;
  report("");
  EXPECT_TRUE(ui->prints.empty());
  const auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Printing Error");
  EXPECT_EQ(messages[0].text, GetUILErrorString(uiErr::noPrinter));
  int v = 0;
  GetPrintAttribute(printAttr::fontSize, &v);
  // Stays at the value left by resetPrinting, so a missing printer stops the report before any
  // print attribute is set.
  EXPECT_EQ(v, 10);  // no setting changed
}

TEST_F(Report, APrintFileThatCannotBeWrittenFailsAtTheHeader) {
  fill(3, 2);
  // A path in a folder that does not exist cannot be written; the failure comes when the header is
  // printed.
  vp::setPrintOutputFile("/no/such/folder/report.pdf");
  report("");
  const auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Printing Error");
  EXPECT_EQ(messages[0].text, GetUILErrorString(uiErr::fileIo));
  ASSERT_EQ(ui->prints.size(), 1u);
  // One document was started, but nothing reached its text.
  EXPECT_EQ(ui->prints[0].text, "");
}

TEST_F(Report, AFailingRecordLineStopsTheReport) {
  fill(5, 2);
  ui->textFailsAt = 4;  // header, two titles, record 1, then record 2 fails
  const std::string text = report("");
  const auto messages = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Printing Error");
  EXPECT_EQ(messages[0].text, GetUILErrorString(uiErr::printFailed));
  EXPECT_FALSE(closedWithPopup());
  EXPECT_EQ(recordsIn(text), std::vector<int>{1});  // what was printed stays printed
  int eject = 1;
  GetPrintAttribute(printAttr::ejectAfter, &eject);
  // After a failed line the eject-after attribute is set back to 0.
  EXPECT_EQ(eject, 0);
}

TEST_F(Report, CancellingPrintsNothingAndWarnsNothing) {
  fill(3, 2);
  // A cancelled prompt ends the report quietly, with no print and no message.
  ui->promptAnswers.push_back({0, ""});  // the prompt cancelled
  reportAll();
  EXPECT_TRUE(ui->prints.empty());
  EXPECT_TRUE(ui->popupsOf(vt::PopupKind::message).empty());

  // A cancel in the printer's dialog also gives no warning popup.
  ui->printResult = uiErr::printCancelled;  // the printer's dialog cancelled
  report("");
  EXPECT_TRUE(ui->popupsOf(vt::PopupKind::message).empty());
}

TEST_F(Report, AnyBytesInTheIdentityPrintAsText) {
  fill(1, 2, "\xff\x01\xc3(ID");
  // A zero unit byte prints as a blank after "Unit=", and the raw ID bytes still leave the rest of
  // the header readable.
  meterState.eUnit = '\0';
  const std::string text = report("");
  ASSERT_EQ(ui->prints.size(), 1u);
  EXPECT_NE(ui->prints[0].text.find("Unit= \tTotal=1 Records"), std::string::npos);
  EXPECT_NE(text.find("Total=1 Records"), std::string::npos) << text;
  EXPECT_EQ(recordsIn(text), std::vector<int>{1});
}

}  // namespace
