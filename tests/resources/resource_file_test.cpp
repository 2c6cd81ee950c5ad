// The resource file: valid JSON, every panel and menu bar the program loads, unique
// control numbers, the controls the program addresses by number, and every callback name
// bound exactly where the program expects it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using nlohmann::json;

namespace {

// Reads the file under the source tree named by the VETRA_SOURCE_DIR build macro. Parsing with
// exceptions off turns a malformed or unreadable file into a discarded value instead of a throw,
// and the fixture's SetUp rejects that. EXPECT is used rather than ASSERT because a fatal
// assertion can only return from a void function.
json loadResourceFile() {
  std::ifstream in(std::string(VETRA_SOURCE_DIR) + "/resources/Vetra.uir");
  EXPECT_TRUE(in.good()) << "resources/Vetra.uir missing";
  return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Scans the array and returns the first element whose "id" equals id, or null when none matches.
// Elements without an "id" are skipped, so callers that dereference the result depend on the
// element being present.
const json* findById(const json& array, int id) {
  for (const auto& e : array)
    if (e.contains("id") && e["id"] == id) return &e;
  return nullptr;
}

// A place of a callback or a control: panel, tab page (-1 none), control (0 the panel
// itself). Menu items are (-1, menu bar, item id).
using Place = std::tuple<int, int, int>;
// menuPlace fills the panel slot of a menu item's Place, and noPage fills the page slot of
// anything not on a tab page, so menu places and panel places never collide.
constexpr int menuPlace = -1, noPage = -1;

// One callback binding: the name and where it sits. The lexicographic operator< over (name, place)
// lets Bound key a std::set and a std::multiset, so one name may appear at several places, as the
// alarm-limit entries do.
struct Bound {
  std::string name;
  Place place;
  bool operator<(const Bound& o) const { return std::tie(name, place) < std::tie(o.name, o.place); }
  bool operator==(const Bound& o) const { return name == o.name && place == o.place; }
};

// The 61 callback names of the program, each where it belongs. Only the alarm-limit
// callback serves several controls (each of the four limit fields colours itself).
const std::set<Bound>& expectedCallbacks() {
  // Built once, on the first call, as a function-local static. It holds 64 entries but only 61
  // distinct names, because sAlarmLimitCallBack sits at four places.
  static const std::set<Bound> table = {
      // main panel
      {"pMonitorCallBack", {1, noPage, 0}},
      {"cStartCallBack", {1, noPage, 21}},
      {"cEndCallBack", {1, noPage, 22}},
      {"mDataChartCallBack", {1, noPage, 10}},
      {"sChartOffsetCallBack", {1, noPage, 11}},
      {"sChartGainCallBack", {1, noPage, 12}},
      {"call_back_initial_chart", {1, noPage, 13}},
      {"tTitle1CallBack", {1, noPage, 17}},
      {"cSaveFileCallBack", {1, noPage, 24}},
      {"cOpenFileCallBack", {1, noPage, 25}},
      {"cPrintGraphCallBack", {1, noPage, 26}},
      {"cPrintWindowCallBack", {1, noPage, 27}},
      {"cDataTableExcelCallBack", {1, noPage, 29}},
      {"cDataTableCallBack", {1, noPage, 31}},
      {"cSetLoggerCallBack", {1, noPage, 37}},
      {"cSettingCallBack", {1, noPage, 38}},
      {"cExitCallBack", {1, noPage, 39}},
      {"timeTickCallBack", {1, noPage, 40}},
      // logger set-up: the panel, clock page 0, alarm page 1, logging page 2
      {"pSetLoggerCallBack", {3, noPage, 0}},
      {"sIdCallBack", {3, 0, 2}},
      {"cCancelIdCallBack", {3, 0, 4}},
      {"cOkIdCallBack", {3, 0, 5}},
      {"sRealTimeCallBack", {3, 0, 6}},
      {"sRealDateCallBack", {3, 0, 8}},
      {"cCancelClockCallBack", {3, 0, 12}},
      {"cOkClockCallBack", {3, 0, 13}},
      {"cSleepModeCallBack", {3, 0, 16}},
      {"sAlarmLimitCallBack", {3, 1, 4}},
      {"sAlarmLimitCallBack", {3, 1, 5}},
      {"sAlarmLimitCallBack", {3, 1, 6}},
      {"sAlarmLimitCallBack", {3, 1, 7}},
      {"sSamplePointsCallBack", {3, 2, 2}},
      {"sSampleRateCallBack", {3, 2, 3}},
      {"sStartTimeCallBack", {3, 2, 6}},
      {"sUnitCallBack", {3, 2, 7}},
      {"sStartDateCallBack", {3, 2, 9}},
      {"cCancelLogCallBack", {3, 2, 10}},
      {"sStartModeCallBack", {3, 2, 11}},
      {"cOkLogCallBack", {3, 2, 12}},
      // communication settings
      {"pSettingCallBack", {4, noPage, 0}},
      {"sStopBitsCallBack", {4, noPage, 2}},
      {"sParityCallBack", {4, noPage, 3}},
      {"sDataBitsCallBack", {4, noPage, 4}},
      {"sPortNoCallBack", {4, noPage, 5}},
      {"sBaudRateCallBack", {4, noPage, 6}},
      {"cOkCallBack", {4, noPage, 9}},
      {"cCancelCallBack", {4, noPage, 10}},
      // data table
      {"pTableCallBack", {6, noPage, 0}},
      {"cTablePrintCallBack", {6, noPage, 3}},
      {"cTableExitCallBack", {6, noPage, 4}},
      {"cTableProcessCallBack", {6, noPage, 5}},
      // menu bar 1
      {"MMenuOpenCallBack", {menuPlace, 1, 3}},
      {"MMenuSaveCallBack", {menuPlace, 1, 4}},
      {"MMenuDataTableExcelCallBack", {menuPlace, 1, 5}},
      {"MMenuPrintPngCallBack", {menuPlace, 1, 6}},
      {"MMenuPrintGraphCallBack", {menuPlace, 1, 7}},
      {"MMenuPrintWindowCallBack", {menuPlace, 1, 8}},
      {"MMenuPrintTableCallBack", {menuPlace, 1, 9}},
      {"MMenuExitCallBack", {menuPlace, 1, 10}},
      {"MMenuDownloadCallBack", {menuPlace, 1, 12}},
      {"MMenuLogCallBack", {menuPlace, 1, 13}},
      {"MMenuCommPortCallBack", {menuPlace, 1, 14}},
      {"MMenuDataTableCallBack", {menuPlace, 1, 16}},
      {"aboutcb", {menuPlace, 1, 18}},
  };
  return table;
}

// Walks a controls array and records each control that names a callback at (panel, page, control
// id). A control with "pages" is a tab. The controls of each page are walked with the page's
// position in the array as its page number, starting at 0, so page numbers follow file order.
void collectControls(const json& controls, int panel, int page, std::multiset<Bound>& out) {
  for (const auto& c : controls) {
    if (c.contains("callback")) out.insert({c["callback"].get<std::string>(), {panel, page, c["id"].get<int>()}});
    // For a tab, the panel stays the same and only the page slot changes. A tab nested inside a
    // page would start its own numbering again at 0.
    if (c.contains("pages")) {
      int index = 0;
      for (const auto& p : c["pages"]) collectControls(p["controls"], panel, index++, out);
    }
  }
}

// Gathers every binding in the document into a multiset. A name bound twice at the same place
// therefore shows up with a count of 2 instead of being merged.
std::multiset<Bound> callbacksInFile(const json& doc) {
  std::multiset<Bound> out;
  for (const auto& p : doc["panels"]) {
    const int id = p["id"];
    // The panel's own callback goes in control slot 0. No real control can use that slot, because
    // ControlNumbersAreUniqueAndKindsKnown requires control ids to be positive.
    if (p.contains("callback")) out.insert({p["callback"].get<std::string>(), {id, noPage, 0}});
    collectControls(p["controls"], id, noPage, out);
  }
  // Menu items are keyed by menu bar id and item id only; the enclosing menu is not part of the
  // place. Item ids must therefore be unique across the whole bar, which the uniqueness test
  // checks.
  for (const auto& bar : doc["menubars"])
    for (const auto& menu : bar["menus"])
      for (const auto& item : menu["items"])
        if (item.contains("callback"))
          out.insert({item["callback"].get<std::string>(), {menuPlace, bar["id"].get<int>(), item["id"].get<int>()}});
  return out;
}

// The controls of a panel (page -1) or of one page of panel 3's tab control 2.
const json* controlsOf(const json& doc, int panel, int page) {
  // An unknown panel gives null.
  const json* p = findById(doc["panels"], panel);
  if (!p) return nullptr;
  if (page == noPage) return &(*p)["controls"];
  // Pages are looked up only under control 2 of the panel, which is the tab of panel 3. Asking for
  // a page on a panel without such a control gives null.
  const json* tab = findById((*p)["controls"], 2);
  // A page index at or past the page count gives null, so asking for page 3 of a three-page tab
  // returns null.
  if (!tab || !tab->contains("pages") || page >= static_cast<int>((*tab)["pages"].size())) return nullptr;
  return &(*tab)["pages"][page]["controls"];
}

class ResourceFile : public ::testing::Test {
 protected:
  // Each test gets a fresh copy of the document. The asserts stop a test before it uses
  // doc["panels"] or doc["menubars"] on a document that lacks them or holds a non-array there.
  void SetUp() override {
    doc = loadResourceFile();
    ASSERT_FALSE(doc.is_discarded()) << "resources/Vetra.uir is not valid JSON";
    ASSERT_TRUE(doc.contains("panels") && doc["panels"].is_array());
    ASSERT_TRUE(doc.contains("menubars") && doc["menubars"].is_array());
  }
  json doc;
};

TEST_F(ResourceFile, HoldsEveryPanelAndMenuBarTheProgramLoads) {
  for (int id : {1, 3, 4, 6}) EXPECT_NE(findById(doc["panels"], id), nullptr) << "panel " << id;
  EXPECT_NE(findById(doc["menubars"], 1), nullptr) << "menu bar 1";
  for (int page : {0, 1, 2}) EXPECT_NE(controlsOf(doc, 3, page), nullptr) << "panel 3 tab page " << page;
  // Pages 0 to 2 were found above, so a null result at index 3 proves the tab has exactly three
  // pages.
  EXPECT_EQ(controlsOf(doc, 3, 3), nullptr) << "panel 3's tab has exactly three pages";
}

TEST_F(ResourceFile, ControlNumbersAreUniqueAndKindsKnown) {
  static const std::set<std::string> kinds = {"numeric", "string", "textmsg", "textbox", "ring",
                                              "binary", "checkbox", "button", "led", "timer",
                                              "graph", "table", "tab", "decoration"};
  // Checks one controls array. Every control needs a positive integer id, unique within that
  // array, and a kind from the list; a control with no kind reads as the empty string and fails.
  // The ASSERT on a missing id ends only this call of the lambda, so the remaining arrays are
  // still checked.
  auto check = [&](const json& controls, const std::string& where) {
    std::set<int> seen;
    for (const auto& c : controls) {
      ASSERT_TRUE(c.contains("id") && c["id"].is_number_integer()) << where;
      const int id = c["id"];
      EXPECT_GT(id, 0) << where;
      EXPECT_TRUE(seen.insert(id).second) << where << ": control " << id << " twice";
      EXPECT_TRUE(kinds.count(c.value("kind", ""))) << where << ": control " << id << " kind";
    }
  };
  // Ids are checked per panel and, separately, per tab page. The same number may therefore appear
  // on a panel and on one of its pages.
  for (const auto& p : doc["panels"]) {
    const std::string where = "panel " + std::to_string(p["id"].get<int>());
    check(p["controls"], where);
    for (const auto& c : p["controls"])
      if (c.contains("pages"))
        for (std::size_t i = 0; i < c["pages"].size(); ++i)
          check(c["pages"][i]["controls"], where + " page " + std::to_string(i));
  }
  for (const auto& bar : doc["menubars"]) {
    // Within one menu bar, menu ids and item ids share a single set, so a menu and an item may not
    // carry the same number. Separators are skipped and need no unique id.
    std::set<int> seen;
    for (const auto& menu : bar["menus"]) {
      EXPECT_TRUE(seen.insert(menu["id"].get<int>()).second) << "menu id " << menu["id"];
      for (const auto& item : menu["items"])
        if (!item.value("separator", false)) {
          EXPECT_TRUE(seen.insert(item["id"].get<int>()).second) << "menu item id " << item["id"];
        }
    }
  }
}

TEST_F(ResourceFile, EveryCallbackNameIsBoundWhereItBelongs) {
  const std::multiset<Bound> found = callbacksInFile(doc);
  const std::set<Bound>& expected = expectedCallbacks();
  // Requiring exactly one binding per expected entry catches both a missing callback and a
  // duplicate binding at the same place.
  for (const auto& b : expected)
    EXPECT_EQ(found.count(b), 1u) << b.name << " at panel " << std::get<0>(b.place) << " page "
                                  << std::get<1>(b.place) << " control " << std::get<2>(b.place);
  // The reverse check catches any binding the table does not list, including a known name bound at
  // a wrong place. Every surplus element of the multiset is reported.
  for (const auto& b : found)
    EXPECT_TRUE(expected.count(b)) << "unexpected " << b.name << " at " << std::get<0>(b.place) << "/"
                                   << std::get<1>(b.place) << "/" << std::get<2>(b.place);
  std::set<std::string> names;
  for (const auto& b : expected) names.insert(b.name);
  // Guards the table itself: a change that adds or drops a name changes this count of distinct
  // names.
  EXPECT_EQ(names.size(), 61u);
}

// The controls the program addresses by number, with the kind it relies on.
TEST_F(ResourceFile, ControlsAddressedByTheProgramExist) {
  // Each row gives the panel, the page (noPage for the panel itself), the control number and the
  // kind the program relies on.
  struct Row { int panel, page, control; const char* kind; };
  static const Row rows[] = {
      {1, noPage, 2, "textmsg"},  {1, noPage, 3, "textmsg"},  {1, noPage, 10, "graph"},
      {1, noPage, 15, "decoration"}, {1, noPage, 16, "textmsg"}, {1, noPage, 18, "textmsg"},
      {1, noPage, 20, "textmsg"}, {1, noPage, 21, "button"},   {1, noPage, 23, "led"},
      {1, noPage, 28, "decoration"}, {1, noPage, 30, "textmsg"}, {1, noPage, 32, "textmsg"},
      {1, noPage, 33, "textmsg"}, {1, noPage, 34, "textmsg"},  {1, noPage, 35, "textmsg"},
      {1, noPage, 36, "textmsg"}, {1, noPage, 40, "timer"},
      {3, noPage, 2, "tab"},
      {3, 0, 2, "string"}, {3, 0, 3, "decoration"}, {3, 0, 6, "string"}, {3, 0, 8, "string"},
      {3, 0, 11, "decoration"}, {3, 0, 14, "binary"}, {3, 0, 15, "decoration"},
      {3, 1, 4, "numeric"}, {3, 1, 5, "numeric"}, {3, 1, 6, "numeric"}, {3, 1, 7, "numeric"},
      {3, 1, 8, "checkbox"}, {3, 1, 9, "checkbox"}, {3, 1, 10, "checkbox"}, {3, 1, 11, "checkbox"},
      {3, 1, 16, "checkbox"}, {3, 1, 17, "checkbox"},
      {3, 2, 2, "numeric"}, {3, 2, 3, "numeric"}, {3, 2, 4, "numeric"}, {3, 2, 5, "numeric"},
      {3, 2, 6, "string"}, {3, 2, 7, "ring"}, {3, 2, 8, "decoration"}, {3, 2, 9, "string"},
      {3, 2, 11, "ring"},
      {4, noPage, 2, "ring"}, {4, noPage, 3, "ring"}, {4, noPage, 4, "ring"}, {4, noPage, 5, "numeric"},
      {4, noPage, 6, "ring"}, {4, noPage, 8, "decoration"},
      {6, noPage, 2, "table"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const json* controls = controlsOf(doc, r.panel, r.page);
    // A missing panel or page stops the test at the first failing row, whose index is printed.
    ASSERT_NE(controls, nullptr) << "row " << i;
    const json* c = findById(*controls, r.control);
    ASSERT_NE(c, nullptr) << "row " << i << ": panel " << r.panel << " page " << r.page << " control " << r.control;
    EXPECT_EQ((*c)["kind"], r.kind) << "row " << i;
  }
}

TEST_F(ResourceFile, ValuesTheProgramReliesOn) {
  // value(key, default) reads a missing key as the default. An absent interval therefore reads 0.0
  // and fails, an absent enabled flag reads false and fails, and an absent dimmed flag counts as
  // undimmed.
  const json& main = *controlsOf(doc, 1, noPage);
  const json& timer = *findById(main, 40);
  EXPECT_DOUBLE_EQ(timer.value("interval", 0.0), 1.0);  // one tick per second
  EXPECT_TRUE(timer.value("enabled", false));
  EXPECT_EQ((*findById(main, 21))["label"], "Pause");
  // No meter kind undims the humidity display, so it starts undimmed.
  EXPECT_FALSE(findById(main, 34)->value("dimmed", false));

  EXPECT_EQ((*findById(*controlsOf(doc, 4, noPage), 5))["value"], 1);  // initial port COM1

  // Lists a ring's item values in file order, so both the values and their order are compared.
  auto ringValues = [](const json& ring) {
    std::vector<int> v;
    for (const auto& item : ring["items"]) v.push_back(item["value"].get<int>());
    return v;
  };
  const json& loggerPage = *controlsOf(doc, 3, 2);
  EXPECT_EQ(ringValues(*findById(loggerPage, 11)), (std::vector<int>{1, 2, 3, 21}));
  // The unit ring's two items must carry the character codes of 'M' and 'I', in that order,
  // compared as ints.
  EXPECT_EQ(ringValues(*findById(loggerPage, 7)), (std::vector<int>{'M', 'I'}));
  // A missing maxLength reads as 0 and fails. Text fields 6 and 9 of the logging page and 6 and 8
  // of the clock page take 11 characters; field 2 of the clock page takes 23.
  for (int text : {6, 9}) EXPECT_EQ(findById(loggerPage, text)->value("maxLength", 0), 11);
  const json& clockPage = *controlsOf(doc, 3, 0);
  for (int text : {6, 8}) EXPECT_EQ(findById(clockPage, text)->value("maxLength", 0), 11);
  EXPECT_EQ(findById(clockPage, 2)->value("maxLength", 0), 23);
}

TEST_F(ResourceFile, MenuShortcuts) {
  struct Row { const char* callback; const char* shortcut; };
  static const Row rows[] = {{"MMenuOpenCallBack", "Ctrl+O"}, {"MMenuSaveCallBack", "Ctrl+S"},
                             {"MMenuPrintGraphCallBack", "Ctrl+P"}, {"MMenuExitCallBack", "Ctrl+Q"},
                             {"aboutcb", "F1"}, {"MMenuPrintPngCallBack", "F12"}};
  // Every non-empty shortcut across all menus of bar 1 must be distinct. Items with no shortcut
  // read as the empty string and are left out of this check.
  std::set<std::string> shortcuts;
  for (const auto& menu : (*findById(doc["menubars"], 1))["menus"])
    for (const auto& item : menu["items"]) {
      const std::string s = item.value("shortcut", "");
      if (!s.empty()) {
        EXPECT_TRUE(shortcuts.insert(s).second) << "shortcut " << s << " twice";
      }
      // For an item whose callback is listed in rows, the shortcut must match exactly, so an empty
      // shortcut on such an item fails.
      for (const Row& r : rows)
        if (item.value("callback", "") == r.callback) {
          EXPECT_EQ(s, r.shortcut) << r.callback;
        }
    }
}

}  // namespace
