// Record files as plain logic: the bytes written for every kind and layout, the header
// digit, the scanning of record lines, the rows stored, n and the interval.
#include "core/recordfile.h"
#include "platform/fileio/formatio.h"
#include "records/recordio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The seven meter kinds the writer and reader tests loop over; kind 5 has no header of its own and
// is written as kind 0.
constexpr uint8_t allKinds[] = {0, 1, 2, 3, 4, 5, 6};

// Packs a date as the store keeps it: year in the high 16 bits, month in bits 8 to 15, day in the
// low 8. For example, 2024-06-15 gives 2024 * 65536 + 6 * 256 + 15 = 132646415. Month and day must
// stay below 256 for expectedFields to unpack them.
int32_t packDate(int y, int m, int d) { return y * 65536 + m * 256 + d; }
// Packs hours, minutes and seconds the same way; 08:30:10 gives 8 * 65536 + 30 * 256 + 10 =
// 531978.
int32_t packTime(int h, int m, int s) { return h * 65536 + m * 256 + s; }

// Fills elements 0..count-1 with distinct readings, ten seconds apart from 2024-06-15 08:30:00.
void fillStore(LiveRecordStore& s, int count, char unit = 'c', int8_t windUnit = 1) {
  for (int i = 0; i < count; ++i) {
    // Seconds since midnight of the first day: 30600 for 08:30:00 plus ten per element, so element
    // 3 is 30630.
    int secs = 8 * 3600 + 30 * 60 + i * 10;
    // Whole days carry into the day of month. The full store of 64,000 elements reaches 30600 +
    // 639990 = 670590 seconds, which is day 15 + 7 = 22, still a valid date.
    s.recDate[i] = packDate(2024, 6, 15 + secs / 86400);
    // Only the seconds within the day are left for the time of day.
    secs %= 86400;
    s.recTime[i] = packTime(secs / 3600, secs / 60 % 60, secs % 60);
    // Each quantity cycles with its own modulus, so values vary across the store yet stay small:
    // temperature runs from -20.0 to 69.9 in steps of 0.1.
    s.recTemperature[i] = -20.0 + (i % 900) * 0.1;
    s.recTempUnit[i] = unit;
    // Humidity runs from 0.0 to 99.9.
    s.recHumidity[i] = (i % 1000) * 0.1;
    // CO2 runs from 400 to 3399 and is always a whole number, which %6.0f prints exactly.
    s.recCo2[i] = 400 + i % 3000;
    // Wind speed runs from 0.0 to 29.9.
    s.recWindSpeed[i] = (i % 300) * 0.1;
    s.recWindUnit[i] = windUnit;
    // VOC takes whole numbers from 0 to 49.
    s.recVoc[i] = (i % 50) * 1.0;
    // HCHO runs from 0.00 to 4.99, two decimals to match kind 6's %6.2f.
    s.recHcho[i] = (i % 500) * 0.01;
    // CO takes whole numbers from 0 to 999.
    s.recCo[i] = i % 1000;
  }
}

// The record fields as printf writes them, from the formats the files have always had.
std::string expectedFields(RecordLayout layout, uint8_t kind, const LiveRecordStore& s, int i) {
  // Large enough for the widest line the tests make: an HCHO of 1e300 printed with %6.2f alone
  // takes over 300 characters.
  char b[1024];
  const int32_t d = s.recDate[i], t = s.recTime[i];
  // Unpacks the packed date and time; 132646415 gives year 2024, month 6 and day 15.
  const int y = d >> 16, mo = (d >> 8) & 255, da = d & 255, h = t >> 16, mi = (t >> 8) & 255, se = t & 255;
  // Any layout other than tab gets the comma formats; the tests pass only tab and comma.
  const bool tab = layout == RecordLayout::tab;
  // Wind unit names are indexed by recWindUnit, so unit 1 prints KMH and unit 3 prints FTM.
  const char* wind[] = {"M/S", "KMH", "M/H", "FTM", "BFT", "KNT"};
  // Kinds 1 and 3 share one format and differ only in printing CO2 or VOC. Kind 6 prints HCHO with
  // two decimals, and kind 2 prints the wind speed and its unit name. Kind 4 drops humidity for
  // CO. Every other kind, 0 and 5 among them, prints temperature and humidity only.
  switch (kind) {
    case 1:
    case 3:
      // The record number is the element plus one, right-aligned in five characters. In the comma
      // layout a tab follows its comma, and the percent sign and ppm are fields of their own.
      std::snprintf(b, sizeof b,
                    tab ? "%5d\t%4d-%02d-%02d\t%02d:%02d:%02d   \t%6.1f%c %6.1f%% %6.0fppm\t"
                        : "%5d,\t%4d-%02d-%02d , %02d:%02d:%02d , %6.1f,%c,%6.1f,%%,%6.0f,ppm,",
                    i + 1, y, mo, da, h, mi, se, s.recTemperature[i], s.recTempUnit[i], s.recHumidity[i],
                    kind == 1 ? s.recCo2[i] : s.recVoc[i]);
      break;
    case 6:
      std::snprintf(b, sizeof b,
                    tab ? "%5d\t%4d-%02d-%02d\t%02d:%02d:%02d   \t%6.1f%c %6.1f%% %6.2fppm\t"
                        : "%5d,\t%4d-%02d-%02d , %02d:%02d:%02d , %6.1f,%c,%6.1f,%%,%6.2f,ppm,",
                    i + 1, y, mo, da, h, mi, se, s.recTemperature[i], s.recTempUnit[i], s.recHumidity[i],
                    s.recHcho[i]);
      break;
    case 2:
      std::snprintf(b, sizeof b,
                    tab ? "%5d\t%4d-%02d-%02d\t%02d:%02d:%02d   \t%6.1f%c %6.1f%% %6.1f%s\t"
                        : "%5d,\t%4d-%02d-%02d , %02d:%02d:%02d , %6.1f,%c,%6.1f,%%,%6.1f,%s,",
                    i + 1, y, mo, da, h, mi, se, s.recTemperature[i], s.recTempUnit[i], s.recHumidity[i],
                    s.recWindSpeed[i], wind[s.recWindUnit[i]]);
      break;
    case 4:
      std::snprintf(b, sizeof b,
                    tab ? "%5d\t%4d-%02d-%02d\t%02d:%02d:%02d   \t%6.1f%c %6.0fppm\t"
                        : "%5d,\t%4d-%02d-%02d , %02d:%02d:%02d , %6.1f,%c,%6.0f,ppm,",
                    i + 1, y, mo, da, h, mi, se, s.recTemperature[i], s.recTempUnit[i], s.recCo[i]);
      break;
    default:
      std::snprintf(b, sizeof b,
                    tab ? "%5d\t%4d-%02d-%02d\t%02d:%02d:%02d   \t%6.1f%c %6.1f%%\t"
                        : "%5d,\t%4d-%02d-%02d , %02d:%02d:%02d , %6.1f,%c,%6.1f,%%,",
                    i + 1, y, mo, da, h, mi, se, s.recTemperature[i], s.recTempUnit[i], s.recHumidity[i]);
  }
  // Every format ends with its separator, a tab or a comma, so a caller appends a trailer directly
  // after it.
  return b;
}

// Splits written bytes into lines on CR LF. Bytes after the last CR LF fail the test and are
// dropped; for example, "a\r\nb" gives just "a" and a failure.
std::vector<std::string> splitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t e = bytes.find("\r\n", at);
    EXPECT_NE(e, std::string::npos) << "line without CR LF at byte " << at;
    // Without this break, substr would take the rest of the bytes and at would wrap round to 1,
    // scanning again from the second byte.
    if (e == std::string::npos) break;
    lines.push_back(bytes.substr(at, e - at));
    // Steps over both bytes of the CR LF.
    at = e + 2;
  }
  return lines;
}

// gtest builds a fresh fixture for each test. store holds what is written and back receives what
// is read; both are allocated with make_unique.
struct RecordFileTest : ::testing::Test {
  std::unique_ptr<LiveRecordStore> store = std::make_unique<LiveRecordStore>();
  std::unique_ptr<LiveRecordStore> back = std::make_unique<LiveRecordStore>();

  // Writes the file's bytes into a string. The braces fill RecordFileSource in the order layout,
  // kind, model, store, count, writeIndex.
  std::string save(RecordLayout layout, uint8_t kind, const char* model, uint16_t count, uint16_t writeIndex) {
    return formatRecordFile({layout, kind, model, store.get(), count, writeIndex});
  }
  // Reads bytes as the open command does, into `back`.
  RecordReader read(const std::string& bytes, RecordLayout layout, const char* name = "read.txt") {
    // Every call rewrites the same file name in the working directory, so each read sees only the
    // bytes given.
    std::ofstream(name, std::ios::binary) << bytes;
    int fh = CVI_OpenFile(name, fileMode::readOnly, fileAction::openOnly, fileType::ascii);
    EXPECT_GT(fh, 0);
    // The 80-byte line buffer is the limit the long-line tests below depend on: record lines
    // longer than it are cut.
    char lineBuf[80];
    // The header is read first and its kind handed to the reader, so the rows are scanned with
    // that kind's fields. readRecordRows then continues from the second line of the same handle.
    RecordReader r(*back, readRecordHeader(fh, lineBuf, sizeof lineBuf), layout);
    readRecordRows(fh, r, lineBuf, sizeof lineBuf);
    CVI_CloseFile(fh);
    return r;
  }
  // Reads bytes as the open command does: rows aside, and how the reading ended.
  RecordReader readAside(const std::string& bytes, RecordLayout layout, RecordRows& rows, RecordFileEnd& end,
                         const char* name = "aside.txt") {
    std::ofstream(name, std::ios::binary) << bytes;
    int fh = CVI_OpenFile(name, fileMode::readOnly, fileAction::openOnly, fileType::ascii);
    EXPECT_GT(fh, 0);
    char lineBuf[80];
    RecordReader r(rows, readRecordHeader(fh, lineBuf, sizeof lineBuf, &end), layout);
    readRecordRows(fh, r, lineBuf, sizeof lineBuf, &end);
    CVI_CloseFile(fh);
    return r;
  }
};

// ---- the writer

TEST(RecordFileNames, LayoutByTheLastThreeCharactersInAnyCase) {
  struct Case {
    const char* name;
    RecordLayout layout;
  };
  // Only the last three characters count, in any case. "txt" alone is tab, a trailing blank makes
  // "a.txt " unknown, and a null or too-short name gives none.
  const Case cases[] = {{"a.txt", RecordLayout::tab},   {"/x/DATA.TXT", RecordLayout::tab},
                        {"b.csv", RecordLayout::comma}, {"B.CsV", RecordLayout::comma},
                        {"txt", RecordLayout::tab},     {"a.xls", RecordLayout::none},
                        {"tx", RecordLayout::none},     {"", RecordLayout::none},
                        {"a.txt ", RecordLayout::none}, {nullptr, RecordLayout::none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(layoutOfFileName(c.name), c.layout);
  }
}

TEST(RecordFileNames, ModelTextKnownCodesThenFamilies) {
  struct Case {
    const char* model;
    int kind;
    const char* text;
  };
  // A known model code is returned as given, whatever the kind. Otherwise the family follows the
  // kind: 2 gives 432xx, 0 and 1 give 416xx, 3, 4 and 6 give 403xx, and 5 or 7 give none. Matching
  // is case-sensitive, so "zan40357" falls back to kind 7 and gets nothing, and "ZAN4035" is no
  // known code.
  const Case cases[] = {
      {"ZAN40357", 4, "ZAN40357"}, {"ZAN41617", 2, "ZAN41617"}, {"ZAN40384K", 9, "ZAN40384K"},
      {"ZAN43219", 0, "ZAN43219"}, {"", 2, "432xx"},            {"", 1, "416xx"},
      {"", 0, "416xx"},            {"", 4, "403xx"},            {"", 3, "403xx"},
      {"", 6, "403xx"},            {"", 5, nullptr},            {"zan40357", 7, nullptr},
      {"ZAN4035", 1, "416xx"},     {nullptr, 2, "432xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model ? c.model : "(null)") + " kind " + std::to_string(c.kind));
    const char* t = meterModelText(c.model, c.kind);
    if (c.text)
      EXPECT_STREQ(t, c.text);
    else
      EXPECT_EQ(t, nullptr);
  }
}

TEST_F(RecordFileTest, HeaderOnlyWhenNothingIsHeld) {
  // With nothing held, the file is the header line alone, still ended by CR LF.
  EXPECT_EQ(save(RecordLayout::tab, 1, "", 0, 0), "#1\tY - M - D \tH : M : S \t  Temp.    RH\t    CO2\r\n");
  EXPECT_EQ(save(RecordLayout::comma, 2, "", 0, 0),
            "#2,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),WindSpeed,(unit)\r\n");
  // The unknown layout writes no bytes at all, even with records held.
  EXPECT_EQ(save(RecordLayout::none, 1, "", 10, 10), "");
}

TEST_F(RecordFileTest, HeadersOfEveryKind) {
  struct Case {
    uint8_t kind;
    const char* tab;
    const char* comma;
  };
  // Kind 5, and an out-of-range kind such as 208, get kind 0's header, digit 0 included. The tab
  // labels are fixed text, while the comma layout gives each quantity a (unit) column.
  const Case cases[] = {
      {0, "#0\tY - M - D \tH : M : S \t  Temp.    RH", "#0,Y - M - D,H : M : S,Temp.,(unit),RH,(unit)"},
      {1, "#1\tY - M - D \tH : M : S \t  Temp.    RH\t    CO2",
       "#1,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),CO2,(unit)"},
      {2, "#2\tY - M - D \tH : M : S \t  Temp.    RH\t   WindSpeed",
       "#2,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),WindSpeed,(unit)"},
      {3, "#3\tY - M - D \tH : M : S \t  Temp.    RH\t    VOC",
       "#3,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),VOC,(unit)"},
      {4, "#4\tY - M - D \tH : M : S \t  Temp.    CO", "#4,Y - M - D,H : M : S,Temp.,(unit),CO,(unit)"},
      {5, "#0\tY - M - D \tH : M : S \t  Temp.    RH", "#0,Y - M - D,H : M : S,Temp.,(unit),RH,(unit)"},
      {6, "#6\tY - M - D \tH : M : S \t  Temp.    RH\t    HCHO",
       "#6,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),HCHO,(unit)"},
      {208, "#0\tY - M - D \tH : M : S \t  Temp.    RH", "#0,Y - M - D,H : M : S,Temp.,(unit),RH,(unit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(save(RecordLayout::tab, c.kind, "", 0, 0), std::string(c.tab) + "\r\n");
    EXPECT_EQ(save(RecordLayout::comma, c.kind, "", 0, 0), std::string(c.comma) + "\r\n");
  }
}

TEST_F(RecordFileTest, OneRecordEndsWithTheSerialTrailer) {
  fillStore(*store, 1);
  // With an empty model, the serial names the family of kind 1. It follows the first record after
  // two blanks, placed after the record's closing tab or comma.
  EXPECT_EQ(save(RecordLayout::tab, 1, "", 1, 1),
            "#1\tY - M - D \tH : M : S \t  Temp.    RH\t    CO2\r\n"
            "    1\t2024-06-15\t08:30:00   \t -20.0c    0.0%    400ppm\t  MACHINE_SERIAL = 416xx\r\n");
  // A known model code replaces the family text.
  EXPECT_EQ(save(RecordLayout::comma, 1, "ZAN41617", 1, 1),
            "#1,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),CO2,(unit)\r\n"
            "    1,\t2024-06-15 , 08:30:00 ,  -20.0,c,   0.0,%,   400,ppm,  MACHINE_SERIAL = ZAN41617\r\n");
}

TEST_F(RecordFileTest, TwoRecordsCarryTheTotal) {
  fillStore(*store, 2);
  // Two records give three lines: the header, the first record with the serial, and the second
  // with the total.
  auto lines = splitCrLf(save(RecordLayout::tab, 4, "ZAN40357", 2, 2));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], expectedFields(RecordLayout::tab, 4, *store, 0) + "  MACHINE_SERIAL = ZAN40357");
  // The total printed here is writeIndex, 2, and it sits on the second record line only.
  EXPECT_EQ(lines[2], expectedFields(RecordLayout::tab, 4, *store, 1) + "  Total_Records= 2");
}

TEST_F(RecordFileTest, KindWithoutModelTextHasABareFirstLine) {
  fillStore(*store, 3);
  // Kind 5 has no model text and "XYZ" is no known code, so the first record line has no serial.
  // Its records use kind 0's fields.
  auto lines = splitCrLf(save(RecordLayout::comma, 5, "XYZ", 3, 3));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "#0,Y - M - D,H : M : S,Temp.,(unit),RH,(unit)");
  EXPECT_EQ(lines[1], expectedFields(RecordLayout::comma, 0, *store, 0));
  EXPECT_EQ(lines[2], expectedFields(RecordLayout::comma, 0, *store, 1) + "  Total_Records= 3");
  // The third record line carries no trailer.
  EXPECT_EQ(lines[3], expectedFields(RecordLayout::comma, 0, *store, 2));
}

// Every kind, both layouts, against the printf formats, with values that round both ways.
TEST_F(RecordFileTest, RecordLinesMatchTheirPrintfFormats) {
  // With 2000 records, numbering passes four digits and several value cycles wrap, checked in
  // every kind and layout.
  const int count = 2000;
  // Fahrenheit and wind unit 3, so the letter f and FTM appear in the lines.
  fillStore(*store, count, 'f', 3);
  // The values set here test field overflow and rounding. 1234.56 prints wider than %6.1f's six
  // characters, 99999.5 with %6.0f gives 100000, and -1e-300 prints as -0.0 with its sign kept.
  store->recTemperature[5] = 1234.56;
  store->recHumidity[6] = 99.95;
  store->recHcho[7] = 0.125;
  store->recCo2[8] = 99999.5;
  store->recTemperature[9] = -0.04;
  store->recTemperature[10] = -5.25;  // exact ties round to even, as printf does
  // Worked ties: 2.5 prints as 2 and 3.5 as 4 with %6.0f, and 0.25 prints as 0.2 with %6.1f.
  store->recCo2[10] = 2.5;
  store->recCo[10] = 3.5;
  store->recHumidity[10] = 0.25;
  // 1e300 with %6.2f is a number of over 300 digits, and the writer's bytes must still equal
  // snprintf's.
  store->recHcho[10] = 1e300;
  store->recTemperature[11] = -1e-300;
  for (uint8_t kind : allKinds) {
    for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
      SCOPED_TRACE(std::to_string(kind) + (layout == RecordLayout::tab ? " tab" : " comma"));
      // writeIndex 17 appears only in the total, since a store that is not full is listed from
      // element 0.
      auto lines = splitCrLf(save(layout, kind, "", count, 17));
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(count + 1));
      // The family text for this kind, or null for kind 5, whose first line then has no serial.
      const char* model = meterModelText("", kind);
      for (int i = 0; i < count; ++i) {
        // Kind 5 records are expected in kind 0's format.
        std::string want = expectedFields(layout, kind == 5 ? 0 : kind, *store, i);
        if (i == 0 && model) want += std::string("  MACHINE_SERIAL = ") + model;
        if (i == 1) want += "  Total_Records= 17";
        ASSERT_EQ(lines[i + 1], want) << "record " << i + 1;
      }
    }
  }
}

TEST_F(RecordFileTest, WindUnitIsAFieldOfItsOwnInTheCommaLayout) {
  // Wind unit 1 names KMH.
  fillStore(*store, 1, 'c', 1);
  store->recWindSpeed[0] = 12.3;
  auto lines = splitCrLf(save(RecordLayout::comma, 2, "", 1, 1));
  // In the comma layout the unit name is its own field after the speed.
  EXPECT_EQ(lines[1], "    1,\t2024-06-15 , 08:30:00 ,  -20.0,c,   0.0,%,  12.3,KMH,  MACHINE_SERIAL = 432xx");
  // A unit outside the six names keeps metres per second.
  store->recWindUnit[0] = 7;
  // In the tab layout the unit name follows the speed with no separator.
  lines = splitCrLf(save(RecordLayout::tab, 2, "", 1, 1));
  EXPECT_EQ(lines[1], "    1\t2024-06-15\t08:30:00   \t -20.0c    0.0%   12.3M/S\t  MACHINE_SERIAL = 432xx");
}

// A full store lists its records oldest first, from the write position round to the
// element before it, numbered 1 to 64,000, and its total is the 64,000 records written.
TEST_F(RecordFileTest, WrappedStoreListsRecordsOldestFirst) {
  fillStore(*store, liveStoreSize);
  // The first element, one near the start and the last, so the listing wraps from the end of the
  // store to its start in the last two cases.
  for (int writeIndex : {0, 10, liveStoreSize - 1}) {
    for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
      SCOPED_TRACE(std::to_string(writeIndex) + (layout == RecordLayout::tab ? " tab" : " comma"));
      // A full store prints 64000 as its total whatever writeIndex is, where a store that is not
      // full prints writeIndex itself.
      auto lines = splitCrLf(save(layout, 1, "", liveStoreSize, static_cast<uint16_t>(writeIndex)));
      ASSERT_EQ(lines.size(), 64001u);
      for (int i = 0; i < liveStoreSize; ++i) {
        // The i-th record listed is element (writeIndex + i) modulo 64000. For example, with
        // writeIndex 10, i = 63990 is element 0.
        const int element = (writeIndex + i) % liveStoreSize;
        char number[8];
        std::snprintf(number, sizeof number, "%5d", i + 1);
        // expectedFields numbers by element, so its first five characters are replaced by the
        // position in the listing.
        std::string want = number + expectedFields(layout, 1, *store, element).substr(5);
        if (i == 0) want += "  MACHINE_SERIAL = 416xx";
        if (i == 1) want += "  Total_Records= 64000";
        ASSERT_EQ(lines[static_cast<std::size_t>(i) + 1], want) << "record " << i + 1;
      }
    }
  }
}

TEST_F(RecordFileTest, UnsetUnitLetterIsNoNulByte) {
  // A unit letter of zero must not reach the bytes; the test near the end shows it written as a
  // blank.
  fillStore(*store, 1, '\0');
  std::string bytes = save(RecordLayout::tab, 0, "", 1, 1);
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
}

TEST_F(RecordFileTest, StreamWriteGivesTheSameBytesAndReportsFailure) {
  // Kind 3 in the comma layout, with 5000 records and writeIndex 5000, so the stream writer and
  // the in-memory formatter can be compared byte for byte.
  fillStore(*store, 5000);
  RecordFileSource src{RecordLayout::comma, 3, "", store.get(), 5000, 5000};
  std::FILE* f = std::fopen("stream.csv", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(writeRecordFile(f, src));
  std::fclose(f);
  std::ifstream in("stream.csv", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), formatRecordFile(src));

  // On Linux every write to /dev/full fails, so writeRecordFile must return false; where the
  // device cannot be opened, this check is skipped.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full) {
    EXPECT_FALSE(writeRecordFile(full, src));
    std::fclose(full);
  }
  // A null stream is reported as a failure too.
  EXPECT_FALSE(writeRecordFile(nullptr, src));
}

// ---- the reader

TEST(RecordHeader, KindDigitFromTheSecondCharacter) {
  struct Case {
    const char* line;
    uint8_t kind;
  };
  // The kind is the second character minus '0', stored in a byte. "#A" gives 65 - 48 = 17, and
  // "\x01\x02" shows the first character is not checked. Blanks before the header are skipped, so
  // "  #4 x" gives 4. Lines with no second character give 208, which is uint8_t(0 - '0').
  const Case cases[] = {{"#1\tY - M - D", 1},
                        {"#2,Y - M - D,H : M : S,Temp.", 2},
                        {"#6", 6},
                        {"#5\t", 5},
                        {"", 208},
                        {"#", 208},
                        {"   \t", 208},
                        {"  #4 x", 4},
                        {"#A", 17},
                        {"\x01\x02", static_cast<uint8_t>(2 - '0')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(headerMeterKind(c.line), c.kind);
  }
  // A null line counts as a line without a second character.
  EXPECT_EQ(headerMeterKind(nullptr), 208);
}

TEST(RecordDates, SplitTokens) {
  struct Case {
    const char* token;
    char sep;
    bool ok;
    int a, b, c;
  };
  // A token needs two separators: "2024-06" and "" fail, while "--" succeeds with every part zero
  // because empty parts count as 0.
  const Case cases[] = {
      {"2024-06-15", '-', true, 2024, 6, 15},
      {"08:30:05", ':', true, 8, 30, 5},
      {"2024-06", '-', false, 0, 0, 0},
      {"", '-', false, 0, 0, 0},
      {"123456789012-1-1", '-', false, 0, 0, 0},  // the separators lie beyond the 12 characters
      {"--", '-', true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    DateParts p;
    EXPECT_EQ(splitDateToken(c.token, c.sep, p), c.ok);
    if (c.ok) {
      EXPECT_EQ(p.a, c.a);
      EXPECT_EQ(p.b, c.b);
      EXPECT_EQ(p.c, c.c);
    }
  }
  // After the second separator every character counts as a digit, a third '-' too.
  DateParts p;
  ASSERT_TRUE(splitDateToken("2024-6-1-2", '-', p));
  // '-' - '0' is -3, so the characters 1, '-', 2 give (1 * 10 - 3) * 10 + 2 = 72.
  EXPECT_EQ(p.c, (1 * 10 + ('-' - '0')) * 10 + 2);
  // Sixteen-bit parts wrap instead of overflowing.
  ASSERT_TRUE(splitDateToken("99999-1-1", '-', p));
  // 99999 wraps modulo 65536 to 34463, which as a signed 16-bit value is -31073.
  EXPECT_EQ(p.a, static_cast<int16_t>(99999));
}

TEST_F(RecordFileTest, TabLineLongerThanTheBufferIsCutAndTheNextLineIsTheSecondRecord) {
  // With the model code in its trailer, the first tab record line runs past what the line buffer
  // holds.
  fillStore(*store, 3);
  std::string bytes = save(RecordLayout::tab, 1, "ZAN41617", 3, 3);
  auto lines = splitCrLf(bytes);
  ASSERT_GT(lines[1].size(), 78u);
  // The part beyond the buffer must be dropped, not read as a record of its own.
  RecordReader r = read(bytes, RecordLayout::tab);
  EXPECT_EQ(r.rowsStored, 3);
  EXPECT_EQ(r.n(), 3);
  // Records land at element number minus one, so record 2 goes in element 1.
  EXPECT_EQ(back->tblRecordNo[1], 2);
  EXPECT_DOUBLE_EQ(back->recCo2[1], store->recCo2[1]);
}

TEST_F(RecordFileTest, CelsiusAndFahrenheitReadBack) {
  for (char unit : {'c', 'f'}) {
    for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
      SCOPED_TRACE(std::string(1, unit) + (layout == RecordLayout::tab ? " tab" : " comma"));
      fillStore(*store, 4, unit);
      // A letter the reader never wrote would show as 'x'.
      back->recTempUnit.fill('x');
      RecordReader r = read(save(layout, 1, "", 4, 4), layout);
      EXPECT_EQ(r.meterKind, 1);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(back->recTempUnit[i], unit);
    }
  }
}

TEST_F(RecordFileTest, WindUnitReadBackInBothLayouts) {
  for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
    fillStore(*store, 3, 'c', 1);
    // Units are cleared to 0 first, so a 1 can only come from reading KMH.
    back->recWindUnit.fill(0);
    RecordReader r = read(save(layout, 2, "", 3, 3), layout);
    EXPECT_EQ(r.rowsStored, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back->recWindUnit[i], 1) << i;
  }
}

// A wind value of six characters glues to the percent token before it in the comma layout:
// that row fills 10 targets and keeps the wind speed and unit of the row before it.
TEST_F(RecordFileTest, WideCommaWindValueKeepsThePreviousRowsWind) {
  fillStore(*store, 3, 'c', 3);
  store->recWindSpeed[0] = 900.0;
  store->recWindSpeed[1] = 1000.0;
  store->recWindSpeed[2] = 12.0;
  for (RecordLayout layout : {RecordLayout::comma, RecordLayout::tab}) {
    back->recWindSpeed.fill(-1);
    back->recWindUnit.fill(0);
    // The same bytes are read in both layouts, setting the comma layout's lost value against the
    // tab layout's.
    RecordReader r = read(save(layout, 2, "", 3, 3), layout);
    EXPECT_EQ(r.rowsStored, 3);
    EXPECT_DOUBLE_EQ(back->recWindSpeed[0], 900.0);
    // In the comma layout the second row's 1000.0 is lost and the 900.0 of the row before stays;
    // the tab layout reads it.
    EXPECT_DOUBLE_EQ(back->recWindSpeed[1], layout == RecordLayout::comma ? 900.0 : 1000.0);
    // Every row was written with unit 3, so this holds whether row 1's unit was read or kept.
    EXPECT_EQ(back->recWindUnit[1], 3);
    EXPECT_DOUBLE_EQ(back->recWindSpeed[2], 12.0);
  }
}

TEST_F(RecordFileTest, KindFourStoresCoAndLeavesHumidity) {
  fillStore(*store, 2);
  // A sentinel humidity: kind 4 writes no humidity, so the reader must leave it.
  back->recHumidity.fill(-5.0);
  RecordReader r = read(save(RecordLayout::comma, 4, "", 2, 2), RecordLayout::comma);
  EXPECT_EQ(r.meterKind, 4);
  EXPECT_EQ(r.rowsStored, 2);
  EXPECT_DOUBLE_EQ(back->recCo[1], store->recCo[1]);
  EXPECT_DOUBLE_EQ(back->recHumidity[1], -5.0);
}

TEST_F(RecordFileTest, HeaderDigitFiveReadsTemperatureAndHumidity) {
  fillStore(*store, 2);
  std::string bytes = save(RecordLayout::tab, 0, "", 2, 2);
  // Byte 1 is the kind digit after '#'. The rows stay in kind 0's fields, which kind 5 reads.
  bytes[1] = '5';
  RecordReader r = read(bytes, RecordLayout::tab);
  EXPECT_EQ(r.meterKind, 5);
  EXPECT_EQ(r.rowsStored, 2);
  EXPECT_DOUBLE_EQ(back->recHumidity[1], store->recHumidity[1]);
}

TEST_F(RecordFileTest, HeaderOnlyFileHasNoRows) {
  RecordReader r = read(save(RecordLayout::tab, 1, "", 0, 0), RecordLayout::tab);
  EXPECT_EQ(r.n(), 0);
  EXPECT_EQ(r.rowsStored, 0);
  double iv;
  // The interval needs at least two rows; with none, interval reports false and iv is left
  // unchecked.
  EXPECT_FALSE(r.interval(iv));
}

TEST_F(RecordFileTest, ThreeRowsTenSecondsApart) {
  fillStore(*store, 3);
  RecordReader r = read(save(RecordLayout::comma, 1, "", 3, 3), RecordLayout::comma);
  EXPECT_EQ(r.n(), 3);
  // The first row's instant, 2024-06-15 08:30:00, as a chart time, compared exactly rather than
  // within a tolerance.
  EXPECT_EQ(r.firstChartTime, 3927429000.0);
  double iv = 0;
  ASSERT_TRUE(r.interval(iv));
  // Ten seconds, the spacing fillStore gives.
  EXPECT_DOUBLE_EQ(iv, 10.0);
  const char* dates[] = {"2024-06-15", "2024-06-15", "2024-06-15"};
  const char* times[] = {"08:30:00", "08:30:10", "08:30:20"};
  for (int i = 0; i < 3; ++i) {
    // Date and time texts are kept as they appear in the file, and record numbers as written.
    EXPECT_STREQ(back->tblDatePtr[i], dates[i]);
    EXPECT_STREQ(back->tblTimePtr[i], times[i]);
    EXPECT_EQ(back->tblRecordNo[i], i + 1);
  }
}

TEST_F(RecordFileTest, OneRowHasNoInterval) {
  fillStore(*store, 1);
  RecordReader r = read(save(RecordLayout::tab, 0, "", 1, 1), RecordLayout::tab);
  EXPECT_EQ(r.n(), 1);
  double iv;
  // One row gives no interval; two rows are the fewest that do.
  EXPECT_FALSE(r.interval(iv));
}

TEST_F(RecordFileTest, EmptyLineEndsTheReading) {
  fillStore(*store, 10);
  auto lines = splitCrLf(save(RecordLayout::tab, 1, "", 10, 10));
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i] + "\r\n";
    // A blank line after the fifth record, before records 6 to 10.
    if (i == 5) bytes += "\r\n";
  }
  RecordReader r = read(bytes, RecordLayout::tab);
  // The records after the blank line are never read.
  EXPECT_EQ(r.rowsStored, 5);
  EXPECT_EQ(r.n(), 5);
}

TEST_F(RecordFileTest, CommaLineOfFourTargetsKeepsThePreviousValues) {
  fillStore(*store, 1);
  // A second record line that ends after the date, so the scan fills only four targets.
  std::string bytes = save(RecordLayout::comma, 1, "", 1, 1) + "    2,\t2024-06-16 ,\r\n";
  RecordReader r = read(bytes, RecordLayout::comma);
  EXPECT_EQ(r.rowsStored, 2);
  EXPECT_STREQ(back->tblDatePtr[1], "2024-06-16");
  // The unfilled fields keep what the first row left, so its time and values are stored again for
  // record 2.
  EXPECT_STREQ(back->tblTimePtr[1], "08:30:00");
  EXPECT_DOUBLE_EQ(back->recTemperature[1], store->recTemperature[0]);
  EXPECT_DOUBLE_EQ(back->recCo2[1], store->recCo2[0]);
}

TEST_F(RecordFileTest, BadRowsAreSkippedAndReadingGoesOn) {
  const std::string head = "#1\tY - M - D \tH : M : S \t  Temp.    RH\t    CO2\r\n";
  std::string bytes = head +
                      "    1\t2024-06-15\t08:30:00   \t  20.0c   40.0%    400ppm\t\r\n"
                      "    0\t2024-06-15\t08:30:10   \t  21.0c   41.0%    401ppm\t\r\n"       // number 0
                      "64001\t2024-06-15\t08:30:10   \t  21.0c   41.0%    401ppm\t\r\n"       // beyond the store
                      "-5\t2024-06-15\t08:30:10   \t  21.0c   41.0%    401ppm\t\r\n"          // negative
                      "    2\t2024-13-15\t08:30:10   \t  21.0c   41.0%    401ppm\t\r\n"       // month 13
                      "    2\t2024-00-15\t08:30:10   \t  21.0c   41.0%    401ppm\t\r\n"       // month 0
                      "    2\t2024-06-32\t08:30:10   \t  21.0c   41.0%    401ppm\t\r\n"       // day 32
                      "    2\t20240615\t08:30:10   \t  21.0c   41.0%    401ppm\t\r\n"         // no separators
                      "    2\t2024-06-15\t083010   \t  21.0c   41.0%    401ppm\t\r\n"         // time without
                      "    3\t2024-06-15\t08:30:20   \t  22.0c   42.0%    402ppm\t\r\n"
                      "64000\t2024-06-15\t08:30:30   \t  23.0c   43.0%    403ppm\t\r\n";
  // A sentinel in element 1, the element of record 2, which every line below numbered 2 fails to
  // reach.
  back->recTemperature[1] = -99;
  RecordReader r = read(bytes, RecordLayout::tab);
  // Records 1, 3 and 64000 are stored; the eight marked lines are skipped, and reading goes on
  // past them.
  EXPECT_EQ(r.rowsStored, 3);
  EXPECT_EQ(r.rowsSkipped, 8);
  // n follows the highest record number stored, 64000, not the three rows stored.
  EXPECT_EQ(r.n(), 64000);
  EXPECT_DOUBLE_EQ(back->recTemperature[1], -99);  // never written
  EXPECT_DOUBLE_EQ(back->recTemperature[2], 22.0);
  // Record 64000 lands in the last element, 63999.
  EXPECT_DOUBLE_EQ(back->recTemperature[63999], 23.0);
}

TEST_F(RecordFileTest, OutOfOrderAndRepeatedRecordsShowEveryStoredRow) {
  const std::string head = "#0\tY - M - D \tH : M : S \t  Temp.    RH\r\n";
  std::string bytes = head +
                      "    3\t2024-06-15\t08:30:20   \t  22.0c   42.0%\t\r\n"
                      "    1\t2024-06-15\t08:30:00   \t  20.0c   40.0%\t\r\n"
                      "    1\t2024-06-15\t08:30:00   \t  20.5c   40.0%\t\r\n";
  RecordReader r = read(bytes, RecordLayout::tab);
  // Every stored row is counted, the repeat of record 1 included, though only two elements hold
  // them.
  EXPECT_EQ(r.rowsStored, 3);
  EXPECT_EQ(r.n(), 3);
  // The later line for record 1 overwrites the earlier one: 20.5, not 20.0.
  EXPECT_DOUBLE_EQ(back->recTemperature[0], 20.5);
}

TEST_F(RecordFileTest, UnknownLayoutReadsNoRows) {
  fillStore(*store, 3);
  // The header is still read and gives kind 1; with no layout, no row is scanned.
  RecordReader r = read(save(RecordLayout::tab, 1, "", 3, 3), RecordLayout::none);
  EXPECT_EQ(r.meterKind, 1);
  EXPECT_EQ(r.rowsStored, 0);
}

TEST_F(RecordFileTest, BadFilesReadWithoutHarm) {
  std::string binary;
  // Twenty thousand arbitrary bytes, none of them a record line.
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL bytes in the string, where a plain literal would end at
  // the first one.
  const std::string nuls = "#1\t\r\n    1\t2024-06-15\t08:30:00 \0  \t 20.0c\r\n    2\t2024-06-15\t08:30:01\r\n"s;
  const std::string withNul = "#1\r\n    1\t2024-\0-15\t08:30:00\t20.0c 40.0% 400ppm\r\n"s;
  // A 10000-character header, a temperature of 9000 digits and a record of 5000 dashes, all far
  // beyond the 80-byte line buffer.
  const std::string huge = "#1\t" + std::string(10000, 'y') + "\r\n    1\t2024-06-15\t08:30:00\t" +
                           std::string(9000, '9') + "c 40.0% 400ppm\r\n    2\t" + std::string(5000, '-') + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"binary", binary},
      {"NUL in a date", withNul},
      {"NUL in a line", nuls},
      {"truncated mid-line", "#1\tY\r\n    1\t2024-06-15\t08:3"},
      {"thousands of characters", huge},
      {"only line feeds", std::string(1000, '\n')},
      {"long tokens", "#2\r\n    1\t" + std::string(40, '1') + "-1-1\t" + std::string(60, ':') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
      RecordReader r = read(c.bytes, layout);
      // For such files only the bounds of n are checked: it stays between 0 and the store size.
      EXPECT_LE(r.n(), liveStoreSize);
      EXPECT_GE(r.n(), 0);
    }
  }
  RecordReader r = read("", RecordLayout::tab);
  // An empty file has no header digit and gives 208.
  EXPECT_EQ(r.meterKind, 208);
}

// Samples taken before the meter's first temperature field have no unit letter (a blank
// in the file); later ones have theirs. Every value comes back in every kind and layout,
// the unit stays unset, and saving what was read gives the same bytes again.
TEST_F(RecordFileTest, RecordWithoutUnitLetterReadsBackEveryValue) {
  const int count = 6;
  for (uint8_t kind : allKinds) {
    for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
      SCOPED_TRACE(std::to_string(kind) + (layout == RecordLayout::tab ? " tab" : " comma"));
      // A fresh store for each kind and layout, so values from an earlier pass cannot make a check
      // pass.
      back = std::make_unique<LiveRecordStore>();
      fillStore(*store, count, 'c', 3);
      // The first three samples have no unit letter.
      for (int i = 0; i < 3; ++i) store->recTempUnit[i] = '\0';
      store->recTemperature[1] = -5.5;  // a sign right where the letter would be
      store->recTemperature[2] = 123.4;  // a temperature that fills its field
      const std::string first = save(layout, kind, "", count, count);
      RecordReader r = read(first, layout);
      ASSERT_EQ(r.rowsStored, count);
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // An unset unit reads back as zero, not as a blank or a letter.
        EXPECT_EQ(back->recTempUnit[i], store->recTempUnit[i]);
        EXPECT_NEAR(back->recTemperature[i], store->recTemperature[i], 0.05 + 1e-9);
        const double* values[][2] = {{back->recHumidity.data(), store->recHumidity.data()},
                                     {back->recCo2.data(), store->recCo2.data()},
                                     {back->recVoc.data(), store->recVoc.data()},
                                     {back->recHcho.data(), store->recHcho.data()},
                                     {back->recCo.data(), store->recCo.data()}};
        // Which quantities each kind writes: humidity in all but kind 4, CO2 in kind 1, VOC in 3,
        // HCHO in 6 and CO in 4.
        const bool held[] = {kind != 4, kind == 1, kind == 3, kind == 6, kind == 4};
        // Half a unit of the last printed digit: 0.05 for one decimal, 0.5 for none, 0.005 for
        // two. The added 1e-9 allows for binary error at a tie.
        const double rounding[] = {0.05, 0.5, 0.5, 0.005, 0.5};
        for (int q = 0; q < 5; ++q) {
          if (held[q]) {
            EXPECT_NEAR(values[q][0][i], values[q][1][i], rounding[q] + 1e-9) << "quantity " << q;
          }
        }
        if (kind == 2) {
          EXPECT_NEAR(back->recWindSpeed[i], store->recWindSpeed[i], 0.05 + 1e-9);
          // Unit 3 was written for every row.
          EXPECT_EQ(back->recWindUnit[i], 3);
        }
      }
      // What was read saves as it was written (the dates come from the texts).
      for (int i = 0; i < count; ++i) {
        back->recDate[i] = store->recDate[i];
        back->recTime[i] = store->recTime[i];
      }
      // Saving what was read must give the first bytes again, with blanks where the unit was
      // unset.
      EXPECT_EQ(formatRecordFile({layout, kind, "", back.get(), count, count}), first);
    }
  }
}

// Every kind and both layouts: the values read back are the values written, as the
// formats round them.
TEST_F(RecordFileTest, RoundTripEveryKindAndLayout) {
  // 500 rows ten seconds apart span 4990 seconds, all on 2024-06-15.
  const int count = 500;
  for (uint8_t kind : allKinds) {
    for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
      SCOPED_TRACE(std::to_string(kind) + (layout == RecordLayout::tab ? " tab" : " comma"));
      // Odd kinds write Fahrenheit and even kinds Celsius. The wind unit is kind modulo 6, so kind
      // 2 writes unit 2, M/H.
      fillStore(*store, count, kind % 2 ? 'f' : 'c', static_cast<int8_t>(kind % 6));
      std::string first = save(layout, kind, "", count, count);
      RecordReader r = read(first, layout);
      ASSERT_EQ(r.rowsStored, count);
      EXPECT_EQ(r.meterKind, kind == 5 ? 0 : kind);  // kind 5 is written as 0
      for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(back->recTemperature[i], store->recTemperature[i], 0.05 + 1e-9);
        EXPECT_EQ(back->recTempUnit[i], store->recTempUnit[i]);
        if (kind != 4) {
          EXPECT_NEAR(back->recHumidity[i], store->recHumidity[i], 0.05 + 1e-9);
        }
        if (kind == 1) {
          // %6.0f rounds to whole units, hence a tolerance of 0.5.
          EXPECT_NEAR(back->recCo2[i], store->recCo2[i], 0.5);
        }
        if (kind == 3) {
          EXPECT_NEAR(back->recVoc[i], store->recVoc[i], 0.5);
        }
        if (kind == 6) {
          EXPECT_NEAR(back->recHcho[i], store->recHcho[i], 0.005 + 1e-9);
        }
        if (kind == 4) {
          EXPECT_NEAR(back->recCo[i], store->recCo[i], 0.5);
        }
        if (kind == 2) {
          EXPECT_NEAR(back->recWindSpeed[i], store->recWindSpeed[i], 0.05 + 1e-9);
          EXPECT_EQ(back->recWindUnit[i], store->recWindUnit[i]);
        }
      }
      // The texts and times the reader made describe the same instants.
      EXPECT_STREQ(back->tblDatePtr[count - 1], "2024-06-15");
      double iv = 0;
      ASSERT_TRUE(r.interval(iv));
      EXPECT_DOUBLE_EQ(iv, 10.0);
    }
  }
}


// ---- how a reading ends: cut files, read errors, the total, rows read aside

// A file cut at any byte: every whole record line before the cut is read, a last line
// without its line end never is (it would store "13" for a CO2 of 1399), and the cut is told.
TEST_F(RecordFileTest, AFileCutAnywhereReadsItsWholeLinesOnly) {
  fillStore(*store, 4);
  // Every record gets the same CO2, so any element can be checked against 1399.
  for (int i = 0; i < 4; ++i) store->recCo2[i] = 1399;
  for (RecordLayout layout : {RecordLayout::tab, RecordLayout::comma}) {
    const std::string whole = save(layout, 1, "ZAN41617", 4, 4);
    int lineEnds = 0;
    // Every cut length from no bytes to the whole file, inclusive.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
      SCOPED_TRACE((layout == RecordLayout::tab ? "tab, cut at " : "comma, cut at ") + std::to_string(cut));
      // lineEnds counts the line feeds kept before the cut: the header's and those of whole record
      // lines.
      if (cut > 0 && whole[cut - 1] == '\n') ++lineEnds;
      // Cleared each pass, so a value in an element can only come from this reading.
      for (int i = 0; i < 4; ++i) back->recCo2[i] = 0;
      RecordRows rows;
      RecordFileEnd end;
      RecordReader r = readAside(whole.substr(0, cut), layout, rows, end);
      // Rows read aside reach the store only through storeInto, with the kind the header gave.
      rows.storeInto(*back, r.meterKind);
      // The header line is not a record, so one less; zero while the header itself is cut.
      const int records = std::max(lineEnds - 1, 0);
      EXPECT_EQ(r.rowsStored, records);
      EXPECT_EQ(end.lines, lineEnds);
      // The cut is reported only when the last byte kept is not the line feed of a line end.
      EXPECT_EQ(end.lastLineCut, cut > 0 && whole[cut - 1] != '\n');
      EXPECT_EQ(end.error, 0);
      // Until the header's line end is kept, no kind is read and 208 stands.
      EXPECT_EQ(r.meterKind, lineEnds > 0 ? 1 : 208);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(back->recCo2[i], i < records ? 1399 : 0) << "element " << i;
    }
  }
}

// A read that fails at any line (the header's, a record's, the one past the last) ends
// the reading with the system's error; past the end of the file nothing fails.
TEST_F(RecordFileTest, AReadErrorAtAnyLineIsTold) {
  fillStore(*store, 5);
  // A header and five records make six lines, and a seventh read then meets the end of the file.
  const std::string bytes = save(RecordLayout::tab, 1, "", 5, 5);
  for (int nth = 1; nth <= 8; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth) + " fails");
    RecordRows rows;
    RecordFileEnd end;
    // The nth line read fails with EIO; the fault is cleared right after, so later reads are not
    // affected.
    readLineFaults::inject(nth, EIO);
    RecordReader r = readAside(bytes, RecordLayout::tab, rows, end);
    readLineFaults::clear();
    EXPECT_EQ(end.error, nth <= 7 ? EIO : 0);  // header, five records, the end of the file
    // Lines counts the reads that succeeded before the failing one, at most six. With read 4
    // failing, lines is 3 and rows stored is 2, since the first read is the header.
    EXPECT_EQ(end.lines, std::min(nth - 1, 6));
    EXPECT_EQ(r.rowsStored, std::clamp(nth - 2, 0, 5));
  }
}

TEST(RecordTotals, TheTotalOfATrailer) {
  // totalRecordsOf finds Total_Records= anywhere in the line, skips blanks and tabs after it, and
  // takes a whole number of zero or more. A sign, a letter, a missing '=', another case or more
  // digits than a long holds give none.
  const struct {
    const char* line;
    std::optional<long> total;
  } cases[] = {
      {"    2\t2024-06-15\t08:30:10   \t  20.1c   40.2%    401ppm\t  Total_Records= 64000", 64000},
      {"Total_Records=7", 7},
      {"x Total_Records=\t 12", 12},
      {"  Total_Records= 0", 0},
      {"  Total_Records= -5", std::nullopt},
      {"  Total_Records= x", std::nullopt},
      {"  Total_Records=", std::nullopt},
      {"  Total_Records 5", std::nullopt},
      {"  total_records= 5", std::nullopt},
      {"  Total_Records= 123456789012345678901234567890", std::nullopt},
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "(null)");
    EXPECT_EQ(totalRecordsOf(c.line), c.total);
  }
}

// The total is read from the second record line, also where it runs past the characters
// the reader takes of a line (a comma-layout wind line), and only from that line.
TEST_F(RecordFileTest, TheTotalIsReadFromTheSecondRecordLine) {
  fillStore(*store, 3);
  const struct {
    RecordLayout layout;
    uint8_t kind;
    uint16_t count, writeIndex;
    std::optional<long> total;
  } cases[] = {
      {RecordLayout::tab, 1, 3, 3, 3},
      {RecordLayout::comma, 2, 3, 12345, 12345},  // the digits lie past the 78th character
      {RecordLayout::comma, 6, 3, 63999, 63999},
      {RecordLayout::tab, 4, 1, 1, std::nullopt},  // one record: no second record line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.writeIndex));
    // The known model code lengthens the first record line too, yet the total still comes from the
    // second.
    const std::string bytes = save(c.layout, c.kind, "ZAN41617", c.count, c.writeIndex);
    RecordRows rows;
    RecordFileEnd end;
    RecordReader r = readAside(bytes, c.layout, rows, end);
    // Without a second record line there is no total.
    EXPECT_EQ(end.total, c.total);
    EXPECT_EQ(r.rowsStored, c.count);  // the wider read of that line changes nothing else
  }
  // A total on another line is no trailer.
  RecordRows rows;
  RecordFileEnd end;
  // Records 1 to 3, with the total on the third record line; the second carries none.
  readAside(save(RecordLayout::tab, 1, "", 1, 1) + "    2\t2024-06-15\t08:30:10   \t  20.1c   40.2%    401ppm\t\r\n"
                "    3\t2024-06-15\t08:30:20   \t  20.1c   40.2%    401ppm\t  Total_Records= 9\r\n",
            RecordLayout::tab, rows, end);
  EXPECT_EQ(end.total, std::nullopt);
}

// Rows read aside and then stored leave the store as rows stored one after another do:
// out of order, repeated, with gaps, with a wind unit a repeat does not name, over a store
// that held other values (which gaps and kind-4 humidity keep).
TEST_F(RecordFileTest, RowsReadAsideStoreAsRowsReadStraightIn) {
  // Lines of kind 2's shape, read under every kind's header: record 3, record 1 twice, record 6,
  // and record 9 with the time 99:99:99.
  const std::string lines[] = {
      "    3\t2024-06-15\t08:30:20   \t  22.0c   42.0%    12.5KMH\t\r\n",
      "    1\t2024-06-15\t08:30:00   \t  20.0f   40.0%     1.5FTM\t\r\n",
      "    1\t2024-06-15\t08:30:05   \t  20.5c   40.5%     2.5XYZ\t\r\n",  // a unit of no name
      "    6\t2025-01-02\t23:59:59   \t  -1.0c    0.0%     0.0M/S\t\r\n",
      "    9\t2025-01-02\t99:99:99   \t   1.0c    1.0%     1.0KNT\t\r\n",
  };
  for (uint8_t kind : allKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    // A header of the kind digit and the date and time labels only.
    std::string bytes = "#" + std::to_string(kind) + "\tY - M - D \tH : M : S \r\n";
    for (const std::string& l : lines) bytes += l;
    auto straight = std::make_unique<LiveRecordStore>();
    auto aside = std::make_unique<LiveRecordStore>();
    for (LiveRecordStore* s : {straight.get(), aside.get()}) {
      // Both stores start alike, with 12 filled rows and the date text "earlier", so untouched
      // elements compare equal and any difference shows.
      fillStore(*s, 12, 'c', 4);
      for (int i = 0; i < 12; ++i) s->setDateText(i, "earlier");
    }
    // read fills back, so straight is swapped in for that read and swapped out again, leaving back
    // as it was.
    back.swap(straight);
    RecordReader direct = read(bytes, RecordLayout::tab);
    back.swap(straight);
    RecordRows rows;
    RecordFileEnd end;
    RecordReader r = readAside(bytes, RecordLayout::tab, rows, end);
    rows.storeInto(*aside, kind);
    // The five lines take four elements; the repeat of record 1 shares one.
    EXPECT_EQ(rows.elements(), 4u);
    EXPECT_EQ(r.rowsStored, direct.rowsStored);
    EXPECT_EQ(r.n(), direct.n());
    EXPECT_EQ(r.firstChartTime, direct.firstChartTime);
    EXPECT_EQ(r.lastChartTime, direct.lastChartTime);
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(aside->recDate[i], straight->recDate[i]);
      EXPECT_EQ(aside->recTime[i], straight->recTime[i]);
      EXPECT_EQ(aside->recTemperature[i], straight->recTemperature[i]);
      EXPECT_EQ(aside->recTempUnit[i], straight->recTempUnit[i]);
      EXPECT_EQ(aside->recHumidity[i], straight->recHumidity[i]);
      EXPECT_EQ(aside->recCo2[i], straight->recCo2[i]);
      EXPECT_EQ(aside->recWindSpeed[i], straight->recWindSpeed[i]);
      EXPECT_EQ(aside->recWindUnit[i], straight->recWindUnit[i]);
      EXPECT_EQ(aside->recVoc[i], straight->recVoc[i]);
      EXPECT_EQ(aside->recHcho[i], straight->recHcho[i]);
      EXPECT_EQ(aside->recCo[i], straight->recCo[i]);
      EXPECT_EQ(aside->tblRecordNo[i], straight->tblRecordNo[i]);
      EXPECT_EQ(aside->tblDateText[i].view(), straight->tblDateText[i].view());
      EXPECT_EQ(aside->tblTimeText[i].view(), straight->tblTimeText[i].view());
    }
    if (kind == 2) {
      // Record 1's first line names FTM, unit 3, and the repeat's XYZ names no unit, so 3 stays.
      // Record 3's KMH gives 1 in element 2.
      EXPECT_EQ(aside->recWindUnit[0], 3);  // the repeat names no unit: the first row's stays
      EXPECT_EQ(aside->recWindUnit[2], 1);
    }
  }
}

// What the open tells about records it did not read: nothing for a whole file; otherwise
// how many were read and why the rest were not.
TEST(RecordMissing, TheTextSaysHowManyWereReadAndWhy) {
  struct Case {
    const char* name;
    int stored, skipped, beyond;
    RecordFileEnd end;
    std::string text;
  };
  // Builds a RecordFileEnd from the four fields the text depends on.
  auto end = [](int lines, bool cut, int stop, std::optional<long> total) {
    RecordFileEnd e;
    e.lines = lines;
    e.lastLineCut = cut;
    e.stopLine = stop;
    e.total = total;
    return e;
  };
  const std::string path = "/data/run.txt";
  const Case cases[] = {
      {"whole", 100, 0, 0, end(101, false, 0, 100), ""},
      {"no total", 100, 0, 0, end(101, false, 0, std::nullopt), ""},
      {"total below the records (a wrapped store)", 64000, 0, 0, end(64001, false, 0, 10), ""},
      {"bad rows, total right", 99, 1, 0, end(101, false, 0, 99), ""},
      {"a copy cut at a line end", 10346, 0, 0, end(10347, false, 0, 64000),
       "Only 10346 of the 64000 records that /data/run.txt names (Total_Records) were read.\n"
       "The file ends after line 10347: the other records are not in it."},
      {"a copy cut in a line", 50, 0, 0, end(51, true, 0, 100),
       "Only 50 of the 100 records that /data/run.txt names (Total_Records) were read.\n"
       "The last line, line 52, has no line end: the file was cut short or is still being written. "
       "That line was not read."},
      {"the cut line is the last record", 99, 0, 0, end(100, true, 0, 100),
       "Only 99 of the 100 records that /data/run.txt names (Total_Records) were read.\n"
       "The last line, line 101, has no line end: the file was cut short or is still being written. "
       "That line was not read."},
      {"cut, no total", 1, 0, 0, end(2, true, 0, std::nullopt),
       "1 record of /data/run.txt was read.\n"
       "The last line, line 3, has no line end: the file was cut short or is still being written. "
       "That line was not read."},
      {"cut in the header", 0, 0, 0, end(0, true, 0, std::nullopt),
       "0 records of /data/run.txt were read.\n"
       "The last line, line 1, has no line end: the file was cut short or is still being written. "
       "That line was not read."},
      {"more than the store holds", 64000, 500, 500, end(64501, false, 0, 64500),
       "Only 64000 of the 64500 records that /data/run.txt names (Total_Records) were read.\n"
       "The 500 records numbered above 64000 were not read: the program holds 64000 records."},
      {"one beyond, no total", 64000, 1, 1, end(64002, false, 0, std::nullopt),
       "64000 records of /data/run.txt were read.\n"
       "The record numbered above 64000 was not read: the program holds 64000 records."},
      {"stopped at a line of text", 5, 0, 0, end(7, false, 7, 10),
       "Only 5 of the 10 records that /data/run.txt names (Total_Records) were read.\n"
       "Reading stopped at line 7, which is not a record line."},
      {"skipped rows and a short file", 3, 2, 0, end(6, false, 0, 9),
       "Only 3 of the 9 records that /data/run.txt names (Total_Records) were read.\n"
       "2 lines were skipped: a record number, date or time that cannot be read.\n"
       "The file ends after line 6: the other records are not in it."},
      {"one skipped explains it", 1, 1, 0, end(3, false, 0, 2),
       "Only 1 of the 2 records that /data/run.txt names (Total_Records) was read.\n"
       "1 line was skipped: a record number, date or time that cannot be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordRows rows;
    // The rows stay empty and the counts are set by hand, so the text depends only on them and on
    // the end.
    RecordReader r(rows, 1, RecordLayout::tab);
    r.rowsStored = c.stored;
    r.rowsSkipped = c.skipped;
    r.rowsBeyondStore = c.beyond;
    EXPECT_EQ(missingRecordsText(path.c_str(), r, c.end), c.text);
  }
}

}  // namespace
