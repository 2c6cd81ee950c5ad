// The Qt backend, offscreen: windows built from the core, user actions delivered as events.
#include "platform/qt/qt_backend.h"
#include "platform/ui/core.h"
#include "../../support/qt_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// One panel holds a button, an integer numeric, a ring whose items carry the values 10 and 20, a
// text message, a string, a tab, a 0.5 s timer and a double numeric with precision 1, plus a menu
// bar with one item. The tab's first page reuses control id 2, which is addressed through that
// page's own handle.
const char* resource = R"({
  "panels": [ { "id": 1, "title": "Qt panel", "width": 320, "height": 200, "callback": "pPanel",
    "controls": [
      { "id": 2, "kind": "button", "label": "Go", "top": 10, "left": 10, "width": 80, "height": 26, "callback": "cCtrl" },
      { "id": 3, "kind": "numeric", "label": "Count", "top": 60, "left": 10, "width": 80, "height": 22, "value": 4, "callback": "cCtrl" },
      { "id": 4, "kind": "ring", "top": 100, "left": 10, "width": 80, "height": 22, "callback": "cCtrl",
        "items": [ {"label": "A", "value": 10}, {"label": "B", "value": 20} ] },
      { "id": 5, "kind": "textmsg", "top": 140, "left": 10, "width": 120, "height": 20, "value": "hello" },
      { "id": 6, "kind": "string", "top": 170, "left": 10, "width": 120, "height": 22, "callback": "cCtrl" },
      { "id": 7, "kind": "tab", "top": 10, "left": 150, "width": 160, "height": 120,
        "pages": [ { "label": "One", "controls": [ { "id": 2, "kind": "checkbox", "label": "Keep", "top": 10, "left": 10, "width": 80, "height": 20 } ] },
                   { "label": "Two" } ] },
      { "id": 8, "kind": "timer", "interval": 0.5, "callback": "cCtrl" },
      { "id": 9, "kind": "numeric", "label": "Limit", "top": 60, "left": 100, "width": 40, "height": 22, "dataType": "double", "value": 21.5, "precision": 1 }
    ] } ],
  "menubars": [ { "id": 1, "menus": [ { "id": 1, "label": "&File", "items": [
      { "id": 2, "label": "&Open", "shortcut": "Ctrl+O", "callback": "mMenu" } ] } ] } ]
})";

// One delivered event. Panel events record control 0, and menu events record the item in control
// and -1 as the event.
struct Ev {
  int panel, control, event;
};
// Shared by the three callbacks below and cleared in SetUp, so each test sees only its own events.
std::vector<Ev> events;
int cCtrl(int panel, int control, int event, void*, int, int) {
  events.push_back({panel, control, event});
  return 0;
}
int pPanel(int panel, int event, void*, int, int) {
  events.push_back({panel, 0, event});
  return 0;
}
void mMenu(int, int item, void*, int panel) { events.push_back({panel, item, -1}); }
// Maps the callback names in the resource to functions. The slot a function is in picks its kind:
// control, panel or menu.
const ExternalFunction table[] = {
    {"cCtrl", cCtrl, nullptr, nullptr}, {"pPanel", nullptr, pPanel, nullptr}, {"mMenu", nullptr, nullptr, mMenu}};

// Kept at namespace scope, so they live as long as every backend made from them, including the
// second one in the last test.
int argc = 1;
char arg0[] = "qt_backend_test";
char* argv[] = {arg0, nullptr};

class QtBackendTest : public ::testing::Test {
 protected:
  // Order matters here. The old interface goes first, and the application must exist before
  // makeQtBackend, which gives nullptr without one. The functions are registered before LoadPanel
  // so the resource's callback names resolve.
  void SetUp() override {
    vp::resetUserInterface();
    ASSERT_TRUE(vt::ensureQtApplication());
    auto b = vpqt::makeQtBackend(argc, argv);
    ASSERT_NE(b, nullptr);
    vp::installBackend(std::move(b));
    // The process's own working folder: the tests of this program run side by side.
    std::string dir = (std::filesystem::current_path() / "resources").string();
    std::filesystem::create_directories(dir);
    // The file is written as Vetra.uir but loaded below as Vetra.UIR; the asserted handle shows
    // the load still finds it.
    std::ofstream(dir + "/Vetra.uir") << resource;
    vp::setProjectDir(dir);
    RegisterExternalFunctions(table);
    events.clear();
    panel = LoadPanel(0, "Vetra.UIR", 1);
    ASSERT_GT(panel, 0);
  }
  void TearDown() override { vp::resetUserInterface(); }
  int panel = 0;
};

// Each kind of control becomes its matching Qt widget, placed with the resource's geometry.
// Controls on a tab page are found through the page's panel handle from GetPanelHandleFromTabPage,
// not through the tab.
TEST_F(QtBackendTest, PanelIsAWindowWithItsControlsInPlace) {
  QWidget* w = vpqt::panelWindow(panel);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->windowTitle(), "Qt panel");
  auto* button = qobject_cast<QPushButton*>(vpqt::controlWidget(panel, 2));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Go");
  EXPECT_EQ(button->geometry(), QRect(10, 10, 80, 26));
  auto* spin = qobject_cast<QSpinBox*>(vpqt::controlWidget(panel, 3));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->value(), 4);
  auto* ring = qobject_cast<QComboBox*>(vpqt::controlWidget(panel, 4));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->count(), 2);
  auto* tabs = qobject_cast<QTabWidget*>(vpqt::controlWidget(panel, 7));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "Two");
  int page = 0;
  ASSERT_EQ(GetPanelHandleFromTabPage(panel, 7, 0, &page), 0);
  EXPECT_NE(qobject_cast<QCheckBox*>(vpqt::controlWidget(page, 2)), nullptr);

  DisplayPanel(panel);
  EXPECT_TRUE(w->isVisible());
  HidePanel(panel);
  EXPECT_FALSE(w->isVisible());
}

// Setters in the core reach the widgets at once: the ring value 20 selects index 1, and dimmed
// disables the button.
TEST_F(QtBackendTest, CoreChangesShowInTheWidgets) {
  SetCtrlVal(panel, 3, 12);
  SetCtrlAttribute(panel, 2, attr::labelText, "Stop");
  SetCtrlAttribute(panel, 2, attr::dimmed, 1);
  SetCtrlVal(panel, 4, 20);
  SetCtrlVal(panel, 5, "changed");
  SetPanelAttribute(panel, attr::panelTitle, "Retitled");
  EXPECT_EQ(qobject_cast<QSpinBox*>(vpqt::controlWidget(panel, 3))->value(), 12);
  auto* button = qobject_cast<QPushButton*>(vpqt::controlWidget(panel, 2));
  EXPECT_EQ(button->text(), "Stop");
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(qobject_cast<QComboBox*>(vpqt::controlWidget(panel, 4))->currentIndex(), 1);
  EXPECT_EQ(qobject_cast<QLabel*>(vpqt::controlWidget(panel, 5))->text(), "changed");
  EXPECT_EQ(vpqt::panelWindow(panel)->windowTitle(), "Retitled");
  EXPECT_TRUE(events.empty());  // the program's own changes raise no events
}

// A user action writes the widget's value into the core, then sends valueChanged before commit; a
// button sends only commit. The ring stores its item value, 20, not the index 1.
TEST_F(QtBackendTest, UserActionsWriteTheCoreAndDeliverEvents) {
  DisplayPanel(panel);
  QTest::mouseClick(vpqt::controlWidget(panel, 2), Qt::LeftButton);
  auto* spin = qobject_cast<QSpinBox*>(vpqt::controlWidget(panel, 3));
  spin->setValue(9);  // as the arrows do
  auto* ring = qobject_cast<QComboBox*>(vpqt::controlWidget(panel, 4));
  emit ring->activated(1);
  auto* edit = qobject_cast<QLineEdit*>(vpqt::controlWidget(panel, 6));
  edit->setText("typed");
  emit edit->editingFinished();

  std::vector<std::pair<int, int>> seen;
  // Other events, such as focus or key events, may arrive as well, so only commit and valueChanged
  // are compared.
  for (const Ev& e : events)
    if (e.event == evt::commit || e.event == evt::valueChanged) seen.emplace_back(e.control, e.event);
  std::vector<std::pair<int, int>> expected = {{2, evt::commit},       {3, evt::valueChanged}, {3, evt::commit},
                                               {4, evt::valueChanged}, {4, evt::commit},       {6, evt::valueChanged},
                                               {6, evt::commit}};
  EXPECT_EQ(seen, expected);
  int v = 0;
  GetCtrlVal(panel, 3, &v);
  EXPECT_EQ(v, 9);
  GetCtrlVal(panel, 4, &v);
  EXPECT_EQ(v, 20);
  // Large enough for "typed" and its terminator.
  char text[16];
  GetCtrlVal(panel, 6, text);
  EXPECT_STREQ(text, "typed");
}

// Closing the window only sends evt::close to the panel callback, with control 0. pPanel returns 0
// and doesn't discard, so the window stays shown.
TEST_F(QtBackendTest, CloseBoxAsksThePanelAndKeepsTheWindow) {
  DisplayPanel(panel);
  QWidget* w = vpqt::panelWindow(panel);
  w->close();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, evt::close);
  EXPECT_EQ(events[0].control, 0);
  EXPECT_TRUE(w->isVisible());
}

// The captureless lambda converts to the control callback pointer. A button click discards its own
// panel while the core is still delivering the event.
TEST_F(QtBackendTest, DiscardInsideItsOwnCallbackIsSafe) {
  const ExternalFunction discarding[] = {{"cCtrl", [](int p, int, int e, void*, int, int) {
                                            if (e == evt::commit) DiscardPanel(p);
                                            return 0;
                                          }}};
  RegisterExternalFunctions(discarding);
  // Loaded after the new registration, so its button's cCtrl resolves to the discarding function.
  int p2 = LoadPanel(0, "Vetra.uir", 1);
  ASSERT_GT(p2, 0);
  QTest::mouseClick(vpqt::controlWidget(p2, 2), Qt::LeftButton);
  EXPECT_EQ(vp::findPanel(p2), nullptr);
  EXPECT_EQ(vpqt::panelWindow(p2), nullptr);
  // Runs the deferred deletions here, inside the test, so the widget is deleted while the
  // discarded panel's state is already gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Restores the recording callbacks for the tests that follow.
  RegisterExternalFunctions(table);
}

// The menu bar is attached to the panel's window. Its single top-level menu holds the item with
// the resource's shortcut, and triggering the item calls mMenu with item id 2 and the panel
// handle.
TEST_F(QtBackendTest, MenuBarTriggersItsCallback) {
  int bar = LoadMenuBar(panel, "Vetra.uir", 1);
  ASSERT_GT(bar, 0);
  auto* mb = vpqt::panelWindow(panel)->findChild<QMenuBar*>();
  ASSERT_NE(mb, nullptr);
  ASSERT_EQ(mb->actions().size(), 1);
  QMenu* file = mb->actions().at(0)->menu();
  ASSERT_NE(file, nullptr);
  QAction* open = file->actions().at(0);
  EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
  open->trigger();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].control, 2);
  EXPECT_EQ(events[0].panel, panel);
}

// renderPanel gives 320 × 200 × 4 bytes in BGRX order. renderControl gives the button's own 80 by
// 26 area, and an unknown handle returns false.
TEST_F(QtBackendTest, GrabGivesBgrxOfThePanelsSize) {
  DisplayPanel(panel);
  vp::PanelImage img;
  ASSERT_TRUE(vp::backend().renderPanel(panel, img));
  EXPECT_EQ(img.width, 320);
  EXPECT_EQ(img.height, 200);
  ASSERT_EQ(img.pixels.size(), 320u * 200u * 4u);
  EXPECT_EQ(img.pixels[3], 0xFF);  // the unused byte of Format_RGB32
  vp::PanelImage ctl;
  ASSERT_TRUE(vp::backend().renderControl(panel, 2, false, ctl));
  EXPECT_EQ(ctl.width, 80);
  EXPECT_EQ(ctl.height, 26);
  EXPECT_FALSE(vp::backend().renderPanel(panel + 1000, img));
}

// F12 on the numeric reaches the control callback as a single keyPress.
TEST_F(QtBackendTest, KeyPressAndTimerTickReachTheCallback) {
  DisplayPanel(panel);
  QTest::keyClick(vpqt::controlWidget(panel, 3), Qt::Key_F12);
  int keys = 0;
  for (const Ev& e : events) keys += e.control == 3 && e.event == evt::keyPress;
  EXPECT_EQ(keys, 1);
  events.clear();
  // The timer control is a running QTimer of its interval; one timeout is one tick.
  QTimer* timer = nullptr;
  // 0.5 s in the resource becomes an interval of 500 ms, which tells this timer apart from any
  // others.
  for (QTimer* t : vpqt::panelWindow(panel)->findChildren<QTimer*>())
    if (t->interval() == 500) timer = t;
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // Calling the timeout signal directly gives one tick without waiting for the interval.
  QMetaObject::invokeMethod(timer, "timeout");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].control, 8);
  EXPECT_EQ(events[0].event, evt::timerTick);
  // timerEnabled 0 stops the QTimer itself, not just the delivery of ticks.
  SetCtrlAttribute(panel, 8, attr::timerEnabled, 0);
  EXPECT_FALSE(timer->isActive());
}

// A panel without a timer gets its widgets only when first shown or asked for; what the
// program set before that shows once they are made, and discarding it unmade is harmless.
TEST_F(QtBackendTest, HiddenPanelIsMadeWhenFirstNeededWithItsState) {
  // Panel 2 has no timer, so loading it makes no widgets yet.
  const char* lazy = R"({ "panels": [ { "id": 2, "title": "Hidden", "width": 200, "height": 100,
    "controls": [ { "id": 2, "kind": "textmsg", "top": 10, "left": 10, "width": 120, "height": 20, "value": "start" },
                  { "id": 3, "kind": "numeric", "label": "Count", "top": 50, "left": 10, "width": 80, "height": 22, "value": 1 } ] } ] })";
  std::ofstream((std::filesystem::current_path() / "resources" / "Lazy.uir").string()) << lazy;
  // The first of three loads of the same panel: set while hidden, then displayed.
  const int shownLater = LoadPanel(0, "Lazy.uir", 2);
  ASSERT_GT(shownLater, 0);
  SetCtrlVal(shownLater, 2, "while hidden");
  SetCtrlVal(shownLater, 3, 7);
  SetPanelAttribute(shownLater, attr::panelTitle, "Retitled");
  DisplayPanel(shownLater);
  QWidget* w = vpqt::panelWindow(shownLater);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Retitled");
  EXPECT_EQ(qobject_cast<QLabel*>(vpqt::controlWidget(shownLater, 2))->text(), "while hidden");
  EXPECT_EQ(qobject_cast<QSpinBox*>(vpqt::controlWidget(shownLater, 3))->value(), 7);

  // The second load: asking for a control widget makes the panel's widgets without showing the
  // window.
  const int askedFor = LoadPanel(0, "Lazy.uir", 2);
  ASSERT_NE(vpqt::controlWidget(askedFor, 2), nullptr);  // made on demand, not shown
  EXPECT_FALSE(vpqt::panelWindow(askedFor)->isVisible());

  // The third load: the value set before any widget exists is held in the core only, and
  // discarding the panel leaves no window or widget behind.
  const int neverMade = LoadPanel(0, "Lazy.uir", 2);
  SetCtrlVal(neverMade, 2, "gone");
  EXPECT_EQ(DiscardPanel(neverMade), 0);
  EXPECT_EQ(vpqt::panelWindow(neverMade), nullptr);
  EXPECT_EQ(vpqt::controlWidget(neverMade, 2), nullptr);
}

// Only the making of the widgets happens under the German default.
TEST_F(QtBackendTest, NumbersHaveADecimalPointInEveryLanguage) {
  // A window made under a desktop language that writes a decimal comma.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const int german = LoadPanel(0, "Vetra.UIR", 1);
  // Asked for while the German default holds: a hidden panel's widgets are made on demand.
  auto* limit = qobject_cast<QDoubleSpinBox*>(vpqt::controlWidget(german, 9));
  // The C default is restored right after the widget is made, so it alone was made under German
  // and later tests don't inherit the locale.
  QLocale::setDefault(QLocale::c());
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->text().toStdString(), "21.5");
  SetCtrlVal(german, 9, 1234.5);
  // A value set later is shown with a point and without group separators.
  EXPECT_EQ(limit->text().toStdString(), "1234.5");
}

// A message that does not wait: the call returns at once, timers tick while it is open,
// and closing it is seen by its handle.
TEST_F(QtBackendTest, AMessageThatDoesNotWaitLeavesTheTimersRunning) {
  // ShowMessagePopup returns a positive handle at once, and the open box is found among the
  // visible top-level widgets.
  DisplayPanel(panel);
  const int handle = ShowMessagePopup("ERROR MESSAGE", "Please Check Com Port !!");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(MessagePopupOpen(handle), 1);
  QMessageBox* box = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "ERROR MESSAGE");
  EXPECT_EQ(box->text(), "Please Check Com Port !!");
  EXPECT_FALSE(box->isModal());

  events.clear();
  // 1200 ms spans two 500 ms intervals, and at least one tick is required.
  QTest::qWait(1200);  // the panel's timer ticks every 0.5 s
  int ticks = 0;
  for (const Ev& e : events) ticks += e.control == 8 && e.event == evt::timerTick;
  EXPECT_GE(ticks, 1) << "the tick goes on while the message is open";
  EXPECT_EQ(MessagePopupOpen(handle), 1);

  // The QPointer becomes null once the box is deleted. The 50 ms wait lets the click close the box
  // and its deferred deletion run.
  QPointer<QMessageBox> gone(box);
  box->button(QMessageBox::Ok)->click();
  QTest::qWait(50);
  EXPECT_EQ(MessagePopupOpen(handle), 0);
  EXPECT_TRUE(gone.isNull()) << "a closed message deletes itself";
  // Handle 0 and a handle never given both read as not open.
  EXPECT_EQ(MessagePopupOpen(0), 0);
  EXPECT_EQ(MessagePopupOpen(handle + 100), 0);
}

// Quit is called from inside the running loop by a zero-delay timer, and Run returns its code.
TEST_F(QtBackendTest, RunEndsWithTheQuitCode) {
  QTimer::singleShot(0, [] { QuitUserInterface(4); });
  EXPECT_EQ(RunUserInterface(), 4);
}

// Once endLoopOnSignals has been called, a signal raised during MessagePopup's own loop cancels
// the popup. endingSignal records it, and the program's next Run ends at once and returns 0.
TEST_F(QtBackendTest, SignalsEndTheLoopAsQuitDoes) {
  vpqt::endLoopOnSignals();
  // At start-up, while a popup runs its own loop: the popup is cancelled and the program's
  // loop ends as soon as it starts.
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  MessagePopup("Warning", "COM1 ~ COM30  no port");
  EXPECT_EQ(vpqt::endingSignal(), SIGTERM);
  EXPECT_EQ(RunUserInterface(), 0);
  // Inside the running loop; the first signal stays the one to end by.
  QTimer::singleShot(0, [] { std::raise(SIGINT); });
  EXPECT_EQ(RunUserInterface(), 0);
  EXPECT_EQ(vpqt::endingSignal(), SIGTERM);
}

// The end of a test program's run: the backend, its windows and a message still open go
// while the application object exists, then the application object. Without one no backend
// is made; a later run makes a new one.
TEST_F(QtBackendTest, EndOfTheRunTakesTheBackendDownBeforeTheApplicationObject) {
  // A window and an open message are tracked by QPointer, so their deletion can be seen after the
  // teardown.
  DisplayPanel(panel);
  QPointer<QWidget> window(vpqt::panelWindow(panel));
  ASSERT_FALSE(window.isNull());
  ASSERT_GT(ShowMessagePopup("Note", "still open at the end"), 0);
  QPointer<QMessageBox> message;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) message = b;
  ASSERT_FALSE(message.isNull());

  // Tears down the shared application environment as the end of the run would: the backend is
  // removed, its window and message are deleted, and the application object goes.
  vt::qtApplicationEnvironment().TearDown();
  EXPECT_FALSE(vp::backendInstalled());
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_TRUE(window.isNull()) << "the window is deleted, not left behind";
  EXPECT_TRUE(message.isNull()) << "the open message is deleted, not left behind";
  EXPECT_EQ(vpqt::makeQtBackend(argc, argv), nullptr) << "no application object, no backend";

  // A new application and backend are made, and a panel loaded from the same resource then shows
  // as before.
  ASSERT_TRUE(vt::ensureQtApplication());
  auto again = vpqt::makeQtBackend(argc, argv);
  ASSERT_NE(again, nullptr);
  vp::installBackend(std::move(again));
  const int fresh = LoadPanel(0, "Vetra.UIR", 1);
  ASSERT_GT(fresh, 0);
  DisplayPanel(fresh);
  ASSERT_NE(vpqt::panelWindow(fresh), nullptr);
  EXPECT_TRUE(vpqt::panelWindow(fresh)->isVisible());
}

}  // namespace
