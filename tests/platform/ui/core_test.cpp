/*
 * Drives the panel API end to end against a test backend: each test loads the fixture resource
 * that SetUp writes, then checks loading and its failure codes, handle lifetimes, typed control
 * values, attributes, event dispatch to the fixture's callbacks, the run loop's quit code,
 * visibility and rendering. The fixture's callbacks record into shared vectors that SetUp empties
 * through clearSeen, so each test starts with no events seen. Failures come back as uiErr codes;
 * success is zero, or a positive handle from a load. The last test checks that starting the
 * run-time engine keeps a backend and project folder already in place.
 */
#include "fixture.h"

#include "platform/ui/core.h"
#include "../../support/locales.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace uitest;

namespace {

// SetUp installs a fresh test backend, writes the resource, binds the callback table and clears
// recorded events, so a load in the test body finds both the file and its callbacks.
class UiCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &vt::installTestBackend();
    // The file is written as "Fixture.uir" while load() asks for "fixture.UIR", so every load
    // through this fixture also exercises the case-insensitive name match.
    dir = vt::writeResourceFixture(resourceJson, "Fixture.uir");
    // Binding comes before any load: a load whose resource names a callback that is not in the
    // table fails with callbackNotBound.
    RegisterExternalFunctions(functions);
    clearSeen();
  }
  // Panel id 1 is the Main panel of the resource; parent 0 is accepted, whereas a parent handle
  // that names no panel, such as 12345, is refused.
  int load(int id = 1) { return LoadPanel(0, "fixture.UIR", id); }
  // Kept so tests can script the backend's run loop through runActions and read runCount.
  vt::TestBackend* ui = nullptr;
  std::string dir;
};

// ---- loading

TEST_F(UiCore, LoadsEveryKindWithItsLayout) {
  int p = load();
  ASSERT_GT(p, 0);
  const vp::Panel* panel = vp::findPanel(p);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->title, "Main");
  EXPECT_EQ(panel->width, 400);
  EXPECT_FALSE(panel->visible);
  // Thirteen controls, ids 2 to 14; the controls on the tab pages belong to the page panels and
  // are not counted here.
  EXPECT_EQ(panel->controls.size(), 13u);
  const vp::Control* ring = vp::findControl(p, 5);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->kind, vp::CtrlKind::Ring);
  // selected is the item's position, not its value: value 3 matches the third item, which is index
  // 2.
  EXPECT_EQ(ring->selected, 2);
  EXPECT_EQ(vp::findControl(p, 9)->kind, vp::CtrlKind::Timer);
  EXPECT_EQ(vp::findControl(p, 2)->top, 20);
  // Keys in the resource's "attributes" object are stored by number, so the text key "840" is
  // found under the integer 840.
  EXPECT_EQ(vp::findControl(p, 14)->attributes.at(840), vp::Value(1));
}

TEST_F(UiCore, LoadFailuresAreNegativeAndLoadNothing) {
  // Panel 2 names a callback that is not in the table, panel 3 puts a control callback where a
  // panel callback belongs, panel 4 has a kind the loader does not know, and a null file name
  // counts as a missing file.
  struct Case {
    const char* file;
    int id;
    int expected;
  } cases[] = {
      {"missing.uir", 1, uiErr::fileNotFound},
      {"fixture.uir", 99, uiErr::resourceNotFound},
      {"fixture.uir", 2, uiErr::callbackNotBound},  // name not in the table
      {"fixture.uir", 3, uiErr::callbackNotBound},  // a control callback named as panel callback
      {"fixture.uir", 4, uiErr::badResource},
      {nullptr, 1, uiErr::fileNotFound},
  };
  // SCOPED_TRACE tags each failure with the index of its case.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(LoadPanel(0, cases[i].file, cases[i].id), cases[i].expected);
  }
  // No failed load leaves a handle behind.
  EXPECT_TRUE(vp::panelHandles().empty());
  EXPECT_EQ(LoadPanel(12345, "fixture.uir", 1), uiErr::invalidPanel);
}

// The desktop's locale sets the C library's case rules; the file's name matches on ASCII
// letters whatever they are ("fixture.UIR" names "Fixture.uir" under a dotless-i locale too).
TEST_F(UiCore, TheFileNameMatchesUnderADotlessILocale) {
  // Each locale's character rules are switched in for one pass only; turkishInForce must confirm
  // that they took hold, so a pass cannot succeed merely because the locale was unavailable.
  for (const vt::TurkishLocale& l : vt::turkishLocales) {
    vt::ScopedCType ctype(l.input, l.charmap);
    ASSERT_TRUE(vt::turkishInForce(ctype));
    SCOPED_TRACE(ctype.name());
    EXPECT_GT(load(), 0);
    // All capitals still match the file, which was written in mixed case.
    EXPECT_GT(LoadPanel(0, "FIXTURE.UIR", 1), 0);
    EXPECT_EQ(LoadPanel(0, "f\xc4\xb1xture.uir", 1), uiErr::fileNotFound) << "a dotless i is no i";
  }
}

TEST_F(UiCore, MalformedFileIsBadResource) {
  // The JSON stops in the middle of an object. The name matches apart from the case of the
  // extension, so the file is found and only its content can fail.
  vt::writeResourceFixture("{ \"panels\": [ { \"id\": 1, ", "Vetra.uir");
  EXPECT_EQ(LoadPanel(0, "Vetra.UIR", 1), uiErr::badResource);
}

TEST_F(UiCore, FileIsReadAnewOnEachLoad) {
  int first = load();
  ASSERT_GT(first, 0);
  // The file is rewritten between two loads; the second load sees the new title, so an earlier
  // parse of the file is not reused.
  vt::writeResourceFixture(R"({"panels":[{"id":1,"title":"Changed"}]})", "fixture.uir");
  int second = load();
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(vp::findPanel(second)->title, "Changed");
}

TEST_F(UiCore, HandlesAreNeverReusedAndDeadHandlesAreRefused) {
  // Discarding a panel does not free its handle for the next load, so a stale handle is refused
  // rather than reaching a newer panel.
  int a = load();
  ASSERT_EQ(DiscardPanel(a), 0);
  int b = load();
  EXPECT_NE(a, b);
  int v = 0;
  char text[8];
  EXPECT_EQ(DiscardPanel(a), uiErr::invalidPanel);
  EXPECT_EQ(DisplayPanel(a), uiErr::invalidPanel);
  EXPECT_EQ(HidePanel(-1), uiErr::invalidPanel);
  EXPECT_EQ(SetCtrlVal(a, 2, 1), uiErr::invalidPanel);
  EXPECT_EQ(GetCtrlVal(a, 2, &v), uiErr::invalidPanel);
  // Handle 0 names no panel either.
  EXPECT_EQ(GetCtrlVal(0, 2, text, sizeof text), uiErr::invalidPanel);
  EXPECT_EQ(SetCtrlAttribute(a, 2, attr::dimmed, 1), uiErr::invalidPanel);
  EXPECT_EQ(SetPanelAttribute(a, attr::panelTitle, "x"), uiErr::invalidPanel);
  EXPECT_EQ(SavePanelState(a, "Vetra.ini", 1), uiErr::invalidPanel);
  EXPECT_EQ(RecallPanelState(a, "Vetra.ini", 1), uiErr::invalidPanel);
  EXPECT_EQ(LoadMenuBar(a, "fixture.uir", 1), uiErr::invalidPanel);
  // A live panel with an unknown control id gives invalidControl, which keeps the panel lookup and
  // the control lookup apart.
  EXPECT_EQ(SetCtrlVal(b, 999, 1), uiErr::invalidControl);
  EXPECT_EQ(GetCtrlAttribute(b, 999, attr::dimmed, &v), uiErr::invalidControl);
  // Dispatching to a dead panel returns 0 and reaches no callback.
  EXPECT_EQ(vp::dispatchControlEvent(a, 7, evt::commit), 0);
  EXPECT_TRUE(controlEvents.empty());
}

TEST_F(UiCore, TabPagesArePanelsAndGoWithTheirPanel) {
  int p = load();
  int page0 = 0, page1 = 0;
  // Each page of tab control 13 is a panel with its own handle. Page index 2 is out of range for
  // two pages, and control 2 is not a tab.
  ASSERT_EQ(GetPanelHandleFromTabPage(p, 13, 0, &page0), 0);
  ASSERT_EQ(GetPanelHandleFromTabPage(p, 13, 1, &page1), 0);
  EXPECT_EQ(GetPanelHandleFromTabPage(p, 13, 2, &page1), uiErr::invalidIndex);
  EXPECT_EQ(GetPanelHandleFromTabPage(p, 2, 0, &page1), uiErr::invalidControl);
  int v = 0;
  double d = 0;
  // Control ids repeat across pages: through each page's handle, id 2 is the int 11 on page 0 and
  // the double 0.5 on page 1.
  ASSERT_EQ(GetCtrlVal(page0, 2, &v), 0);
  EXPECT_EQ(v, 11);
  ASSERT_EQ(GetCtrlVal(page1, 2, &d), 0);
  EXPECT_EQ(d, 0.5);
  // Handles are listed in the order they were made, the parent first and then its pages.
  EXPECT_EQ(vp::panelHandles(), (std::vector<int>{p, page0, page1}));
  ASSERT_EQ(DiscardPanel(p), 0);
  EXPECT_EQ(vp::findPanel(page0), nullptr);
  EXPECT_EQ(vp::findPanel(page1), nullptr);
  EXPECT_TRUE(vp::panelHandles().empty());
}

// ---- values

TEST_F(UiCore, ValuesKeepTheirControlsType) {
  int p = load();
  int i = 0;
  double d = 0;
  char s[16];
  ASSERT_EQ(SetCtrlVal(p, 2, 9.99), 0);  // into an int control: cut toward zero
  ASSERT_EQ(GetCtrlVal(p, 2, &i), 0);
  EXPECT_EQ(i, 9);
  // -2.7 becomes -2, not -3, so the conversion cuts toward zero rather than rounding down.
  ASSERT_EQ(SetCtrlVal(p, 2, -2.7), 0);
  GetCtrlVal(p, 2, &i);
  EXPECT_EQ(i, -2);
  ASSERT_EQ(SetCtrlVal(p, 2, 1e300), 0);  // saturates, no undefined behaviour
  GetCtrlVal(p, 2, &i);
  // 1e300 is far beyond the int range and clamps to the largest int.
  EXPECT_EQ(i, 2147483647);
  // An int stored into a double control is kept as a double, as the variant check below shows.
  ASSERT_EQ(SetCtrlVal(p, 3, 4), 0);  // into a double control
  ASSERT_EQ(GetCtrlVal(p, 3, &d), 0);
  EXPECT_EQ(d, 4.0);
  EXPECT_TRUE(std::holds_alternative<double>(vp::findControl(p, 3)->value));
  // A double control read into an int gives 4 from 4.0.
  ASSERT_EQ(GetCtrlVal(p, 3, &i), 0);
  EXPECT_EQ(i, 4);
  // Text into a number control, a number into a text control, and a number control read as text
  // all give typeMismatch; numbers convert only among the numeric types.
  EXPECT_EQ(SetCtrlVal(p, 2, "12"), uiErr::typeMismatch);
  EXPECT_EQ(SetCtrlVal(p, 4, 12), uiErr::typeMismatch);
  EXPECT_EQ(GetCtrlVal(p, 2, s, sizeof s), uiErr::typeMismatch);
  ASSERT_EQ(SetCtrlVal(p, 4, std::string("hello")), 0);
  ASSERT_EQ(GetCtrlVal(p, 4, s), 0);
  EXPECT_STREQ(s, "hello");
  unsigned u = 0;
  // An unsigned value is accepted by an int control and reads back unchanged.
  ASSERT_EQ(SetCtrlVal(p, 2, 42u), 0);
  ASSERT_EQ(GetCtrlVal(p, 2, &u), 0);
  EXPECT_EQ(u, 42u);
}

TEST_F(UiCore, TextIsCutToTheCallersBuffer) {
  int p = load();
  SetCtrlVal(p, 4, "a long piece of text");
  char small[5];
  // The buffer is filled with 'x' so that the check below shows a terminator was written, not one
  // left over.
  std::memset(small, 'x', sizeof small);
  ASSERT_EQ(GetCtrlVal(p, 4, small), 0);
  // Five bytes hold four characters and the terminator.
  EXPECT_STREQ(small, "a lo");
  char none[1] = {'x'};
  // A one-byte buffer receives only the terminator.
  ASSERT_EQ(GetCtrlVal(p, 4, none), 0);
  EXPECT_EQ(none[0], '\0');
  EXPECT_EQ(GetCtrlVal(p, 4, static_cast<char*>(nullptr), 8), uiErr::nullPointer);
  EXPECT_EQ(SetCtrlVal(p, 4, static_cast<const char*>(nullptr)), uiErr::nullPointer);
}

TEST_F(UiCore, RingSelectsByValueAndByIndex) {
  int p = load();
  int v = 0, index = 0, count = 0;
  // The ring's value is the selected item's value, 3, not its index, 2.
  ASSERT_EQ(GetCtrlVal(p, 5, &v), 0);
  EXPECT_EQ(v, 3);
  // Setting value 1 selects the item that has that value, which is at index 0.
  ASSERT_EQ(SetCtrlVal(p, 5, 1), 0);
  GetCtrlAttribute(p, 5, attr::ctrlIndex, &index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(SetCtrlVal(p, 5, 7), uiErr::invalidIndex);  // no such item: nothing changes
  GetCtrlVal(p, 5, &v);
  EXPECT_EQ(v, 1);
  // Setting the index selects by position: index 1 is COM2, whose value is 2.
  ASSERT_EQ(SetCtrlAttribute(p, 5, attr::ctrlIndex, 1), 0);
  GetCtrlVal(p, 5, &v);
  EXPECT_EQ(v, 2);
  // With three items the valid indexes are 0 to 2, so 3 and -1 are both refused.
  EXPECT_EQ(SetCtrlAttribute(p, 5, attr::ctrlIndex, 3), uiErr::invalidIndex);
  EXPECT_EQ(SetCtrlAttribute(p, 5, attr::ctrlIndex, -1), uiErr::invalidIndex);
  // Replacing the selected item's label and value keeps it selected, so the ring's value follows
  // it to 20.
  ASSERT_EQ(ReplaceListItem(p, 5, 1, "USB", 20), 0);
  GetCtrlVal(p, 5, &v);
  EXPECT_EQ(v, 20);  // the selected item's new value
  EXPECT_EQ(vp::findControl(p, 5)->items[1].label, "USB");
  EXPECT_EQ(ReplaceListItem(p, 5, 3, "x", 1), uiErr::invalidIndex);
  EXPECT_EQ(ReplaceListItem(p, 2, 0, "x", 1), uiErr::invalidControl);
  ASSERT_EQ(GetNumListItems(p, 5, &count), 0);
  EXPECT_EQ(count, 3);
}

// ---- attributes

TEST_F(UiCore, AttributesWithMeaningReachTheControl) {
  int p = load();
  vp::Control* c = vp::findControl(p, 7);
  ASSERT_EQ(SetCtrlAttribute(p, 7, attr::labelText, "Resume"), 0);
  EXPECT_EQ(c->label, "Resume");
  // A decoration's heading text lands in the same label field as a button's label.
  ASSERT_EQ(SetCtrlAttribute(p, 12, attr::headingText, "Heading"), 0);
  EXPECT_EQ(vp::findControl(p, 12)->label, "Heading");
  ASSERT_EQ(SetCtrlAttribute(p, 6, attr::onText, "Awake"), 0);
  ASSERT_EQ(SetCtrlAttribute(p, 6, attr::offText, "Asleep"), 0);
  EXPECT_EQ(vp::findControl(p, 6)->onText, "Awake");
  EXPECT_EQ(vp::findControl(p, 6)->offText, "Asleep");
  ASSERT_EQ(SetCtrlAttribute(p, 7, attr::dimmed, 1), 0);
  EXPECT_TRUE(c->dimmed);
  ASSERT_EQ(SetCtrlAttribute(p, 7, attr::textColor, 0xFFFF00), 0);
  ASSERT_EQ(SetCtrlAttribute(p, 7, attr::textBgColor, 0x00FF00), 0);
  EXPECT_EQ(c->textColor, 0xFFFF00);
  EXPECT_EQ(c->textBgColor, 0x00FF00);
  char text[32];
  ASSERT_EQ(GetCtrlAttribute(p, 7, attr::labelText, text, sizeof text), 0);
  EXPECT_STREQ(text, "Resume");
  // A number given for a text attribute is refused, not converted.
  EXPECT_EQ(SetCtrlAttribute(p, 7, attr::labelText, 5), uiErr::typeMismatch);
  ASSERT_EQ(SetPanelAttribute(p, attr::panelTitle, "Titled"), 0);
  ASSERT_EQ(GetPanelAttribute(p, attr::panelTitle, text, sizeof text), 0);
  EXPECT_STREQ(text, "Titled");
}

TEST_F(UiCore, OtherNumbersAreKeptAndReadBack) {
  int p = load();
  int v = -1;
  double d = 0;
  char text[16];
  ASSERT_EQ(GetCtrlAttribute(p, 14, attr::incDecArrows, &v), 0);
  EXPECT_EQ(v, 1);
  // Attribute numbers that the library does not handle itself are kept per control, in whichever
  // type they were set with (int, double or text), and read back the same way.
  ASSERT_EQ(SetCtrlAttribute(p, 2, 4242, 17), 0);
  ASSERT_EQ(GetCtrlAttribute(p, 2, 4242, &v), 0);
  EXPECT_EQ(v, 17);
  ASSERT_EQ(SetCtrlAttribute(p, 2, 4243, 0.25), 0);
  ASSERT_EQ(GetCtrlAttribute(p, 2, 4243, &d), 0);
  EXPECT_EQ(d, 0.25);
  ASSERT_EQ(SetCtrlAttribute(p, 2, 4244, "txt"), 0);
  ASSERT_EQ(GetCtrlAttribute(p, 2, 4244, text, sizeof text), 0);
  EXPECT_STREQ(text, "txt");
  ASSERT_EQ(GetCtrlAttribute(p, 2, 5555, &v), 0);  // never set: 0
  EXPECT_EQ(v, 0);
}

TEST_F(UiCore, GraphAndTableAttributesGoToTheirModels) {
  // Control 10 is a graph and control 2 a table; both are loaded with their own models, and
  // attributes those models know go to the model rather than to the control's general attribute
  // store.
  const char* json = R"({"panels":[{"id":1,"controls":[
      {"id":10,"kind":"graph","graph":{"xName":"Time"}},
      {"id":2,"kind":"table","columns":[{"title":"No.","width":60}]} ]}]})";
  vt::writeResourceFixture(json);
  int p = LoadPanel(0, "Vetra.uir", 1);
  ASSERT_GT(p, 0);
  ASSERT_NE(vp::findControl(p, 10)->graph, nullptr);
  ASSERT_NE(vp::findControl(p, 2)->table, nullptr);
  char name[16];
  ASSERT_EQ(SetCtrlAttribute(p, 10, attr::yName, "RH"), 0);
  ASSERT_EQ(GetCtrlAttribute(p, 10, attr::yName, name, sizeof name), 0);
  EXPECT_STREQ(name, "RH");
  EXPECT_TRUE(vp::findControl(p, 10)->attributes.empty());  // the model took it
  int columns = 0;
  ASSERT_EQ(SetCtrlAttribute(p, 2, attr::numColumns, 5), 0);
  ASSERT_EQ(GetCtrlAttribute(p, 2, attr::numColumns, &columns), 0);
  EXPECT_EQ(columns, 5);
  ASSERT_EQ(SetCtrlAttribute(p, 10, attr::dimmed, 1), 0);  // not the model's: the control's
  EXPECT_TRUE(vp::findControl(p, 10)->dimmed);
}

// ---- events

TEST_F(UiCore, EventsReachTheBoundCallbacks) {
  int p = load();
  // The value cCtrl returns; dispatch passes it back, as the next line checks.
  callbackResult = 1;
  // cCtrl records data1 (4) and drops data2 (5).
  EXPECT_EQ(vp::dispatchControlEvent(p, 7, evt::commit, 4, 5), 1);
  EXPECT_EQ(vp::dispatchControlEvent(p, 3, evt::commit), 0);  // nothing bound
  // A panel event goes to the panel's callback, pMain, and not to the control list.
  vp::dispatchPanelEvent(p, evt::close);
  ASSERT_EQ(controlEvents.size(), 1u);
  EXPECT_EQ(controlEvents[0].panel, p);
  EXPECT_EQ(controlEvents[0].control, 7);
  EXPECT_EQ(controlEvents[0].event, evt::commit);
  EXPECT_EQ(controlEvents[0].data1, 4);
  ASSERT_EQ(panelEvents.size(), 1u);
  EXPECT_EQ(panelEvents[0].event, evt::close);
}

TEST_F(UiCore, TimersTickWhileEnabled) {
  int p = load();
  // Control 9 is the only timer on the loaded panel, so one tick gives exactly one event.
  vp::tickTimers();
  ASSERT_EQ(controlEvents.size(), 1u);
  EXPECT_EQ(controlEvents[0].event, evt::timerTick);
  EXPECT_EQ(controlEvents[0].control, 9);
  // A disabled timer is skipped, and a discarded panel's timer does not tick at all.
  SetCtrlAttribute(p, 9, attr::timerEnabled, 0);
  vp::tickTimers();
  EXPECT_EQ(controlEvents.size(), 1u);
  DiscardPanel(p);
  vp::tickTimers();
  EXPECT_EQ(controlEvents.size(), 1u);
}

TEST_F(UiCore, MenuBarItemsCallTheirCallbacks) {
  int p = load();
  int bar = LoadMenuBar(p, "fixture.uir", 1);
  ASSERT_GT(bar, 0);
  // Menu bar 2 binds cCtrl, a control callback, to a menu item, which is refused just as a control
  // callback on a panel is.
  EXPECT_EQ(LoadMenuBar(p, "fixture.uir", 2), uiErr::callbackNotBound);
  EXPECT_EQ(LoadMenuBar(p, "fixture.uir", 9), uiErr::resourceNotFound);
  const vp::MenuBar* mb = vp::findMenuBar(bar);
  ASSERT_NE(mb, nullptr);
  EXPECT_EQ(mb->menus.at(0).items.at(0).shortcut, "Ctrl+O");
  // The separator has no id but still takes position 1 in the item list.
  EXPECT_TRUE(mb->menus.at(0).items.at(1).separator);
  // Item 5 has a callback; item 77 is no item and bar + 100 is no bar, so only the first call is
  // recorded.
  vp::dispatchMenuEvent(bar, 5);
  vp::dispatchMenuEvent(bar, 77);
  vp::dispatchMenuEvent(bar + 100, 5);
  ASSERT_EQ(menuEvents.size(), 1u);
  EXPECT_EQ(menuEvents[0].control, 5);
  // mOpen stores the panel it receives, which shows that the bar keeps the panel it was loaded
  // onto.
  EXPECT_EQ(menuEvents[0].panel, p);
  DiscardPanel(p);
  // Discarding the panel also removes its menu bar.
  EXPECT_EQ(vp::findMenuBar(bar), nullptr);
}

TEST_F(UiCore, RunUserInterfaceReturnsTheQuitCode) {
  int p = load();
  // The test backend runs these actions in order; the quit in the second one ends the loop, so the
  // third must never run.
  ui->runActions.push_back([p] { vp::dispatchControlEvent(p, 7, evt::commit); });
  ui->runActions.push_back([] { QuitUserInterface(3); });
  ui->runActions.push_back([] { ADD_FAILURE() << "ran after quit"; });
  EXPECT_EQ(RunUserInterface(), 3);
  EXPECT_EQ(controlEvents.size(), 1u);
}

TEST_F(UiCore, QuitBeforeRunEndsTheNextRunAtOnce) {
  // A quit asked for before the loop starts is held and ends the next run at once: no action runs
  // and runCount stays 0.
  QuitUserInterface(5);
  ui->runActions.push_back([] { ADD_FAILURE() << "the loop ran"; });
  EXPECT_EQ(RunUserInterface(), 5);
  EXPECT_EQ(ui->runCount, 0);
  ui->runActions.clear();
  EXPECT_EQ(RunUserInterface(), 0);  // the quit was used up
  EXPECT_EQ(ui->runCount, 1);
}

TEST_F(UiCore, DisplayAndHideSetVisibility) {
  int p = load();
  ASSERT_EQ(DisplayPanel(p), 0);
  EXPECT_TRUE(vp::findPanel(p)->visible);
  ASSERT_EQ(HidePanel(p), 0);
  EXPECT_FALSE(vp::findPanel(p)->visible);
  // The built-in item number is recorded exactly as given; an unknown control is refused.
  ASSERT_EQ(HideBuiltInCtrlMenuItem(p, 2, -4), 0);
  EXPECT_EQ(vp::findControl(p, 2)->hiddenMenuItems, std::vector<int>{-4});
  EXPECT_EQ(HideBuiltInCtrlMenuItem(p, 99, -4), uiErr::invalidControl);
}

TEST_F(UiCore, RenderGivesAnImageOfThePanelsSize) {
  int p = load();
  vp::PanelImage img;
  // The image is four bytes per pixel at the panel's 400 by 300 size from the resource, and a
  // second render of the unchanged panel matches it byte for byte.
  ASSERT_TRUE(vp::backend().renderPanel(p, img));
  EXPECT_EQ(img.width, 400);
  EXPECT_EQ(img.height, 300);
  EXPECT_EQ(img.pixels.size(), 400u * 300u * 4u);
  vp::PanelImage again;
  vp::backend().renderPanel(p, again);
  EXPECT_EQ(img.pixels, again.pixels);
}

}  // namespace

namespace {
TEST(UiStartUp, InitKeepsAnInstalledBackendAndTheTestsProjectDir) {
  vt::TestBackend& ui = vt::installTestBackend();
  vp::setProjectDir("/some/test/folder");
  char arg0[] = "/usr/bin/anything";
  char* argv[] = {arg0, nullptr};
  // argv[0] points at an unrelated folder; the start-up must still keep the backend installed
  // above and the project folder set before it, and its return must be nonzero.
  EXPECT_NE(InitRunTimeEngine(nullptr, argv, nullptr), 0);
  EXPECT_EQ(&vp::backend(), &ui);
  EXPECT_EQ(vp::projectDir(), "/some/test/folder");
}
}  // namespace
