// The table of meter kinds: each row agrees with itself, so that what the table, the
// workbook and the record files make of a kind cannot fall apart when a row is edited.
#include "core/kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

int commaFields(const char* header) {
  int n = 1;
  for (const char* p = header; *p; ++p) n += *p == ',';
  return n;
}

void expectConsistent(const MeterKindInfo& k, const std::string& name) {
  SCOPED_TRACE(name);
  // The column count matches the titled columns: four fixed ones, the fifth, maybe a sixth.
  const bool sixth = k.column6 != Channel::none;
  if (&k != &kindTable::unknown) {
    EXPECT_EQ(k.columns, sixth ? 6 : 5);
  }
  ASSERT_NE(k.column5Title, nullptr);
  EXPECT_EQ(k.column5 == Channel::humidity, k.humidity);
  // Only the wind column is titled by its unit.
  if (sixth) {
    EXPECT_EQ(k.column6Title == nullptr, k.column6 == Channel::wind);
  }
  // The own channel has a column and a display, and its display a form.
  if (k.own != Channel::none) {
    EXPECT_TRUE(k.column5 == k.own || k.column6 == k.own);
    EXPECT_NE(k.display, OwnDisplay::none);
    EXPECT_NE(k.cursorForm, nullptr);
    EXPECT_EQ(k.displayForm == nullptr, k.own == Channel::wind);
    EXPECT_EQ(k.label != nullptr, k.display == OwnDisplay::third);
  } else {
    EXPECT_EQ(k.display, OwnDisplay::none);
  }
  // The record-file headers name the kind's fields: number, date, time, temperature and unit,
  // then humidity and unit, then the own channel and unit.
  ASSERT_NE(k.tabHeader, nullptr);
  ASSERT_NE(k.commaHeader, nullptr);
  EXPECT_EQ(std::strncmp(k.tabHeader, "#%d", 3), 0);
  EXPECT_EQ(std::strncmp(k.commaHeader, "#%d", 3), 0);
  EXPECT_EQ(commaFields(k.commaHeader), 5 + (k.humidity ? 2 : 0) + (k.own != Channel::none ? 2 : 0));
}

TEST(MeterKinds, EveryRowAgreesWithItself) {
  std::set<int> seen;
  for (const MeterKindInfo& k : kindTable::rows) {
    EXPECT_TRUE(seen.insert(k.kind).second) << "kind " << int(k.kind) << " twice";
    expectConsistent(k, "kind " + std::to_string(k.kind));
    EXPECT_EQ(&kindInfo(k.kind), &k);
  }
  expectConsistent(kindTable::unknown, "unknown kind");
}

TEST(MeterKinds, NumbersNoMeterHasFallBack) {
  for (int kind : {5, 7, 9, 200, 255, -1}) EXPECT_EQ(&kindInfo(kind), &kindTable::unknown) << kind;
}

}  // namespace
