// The real windows through the Qt backend, offscreen: a number or a text typed into a field
// is kept however the edit ends (Return, Tab, a click on another control, a click on a
// dialog's OK), and a language file in UTF-8 or in Latin-1 reads the same on the screen and
// on paper.
#include "base/local.h"
#include "link/logger.h"
#include "link/setupdialog.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/backend.h"
#include "platform/ui/print.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"
#include "../../platform/print/pdf_tools.h"
#include "../../support/program_state.h"
#include "../../support/qt_application.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace sd = setupDialog;
constexpr int chartOffset = 11, chartGain = 12, settingsText = 20;

// The events the chart offset's callback receives, on their way to the program's own.
std::vector<int> offsetEvents;
int recordOffset(int panel, int control, int event, void* data, int e1, int e2) {
  offsetEvents.push_back(event);
  return sChartOffsetCallBack(panel, control, event, data, e1, e2);
}

class QtFields : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VETRA_TICK_MS", "0", 1);  // no timer ticks: the tests drive every event
  }
  void SetUp() override {
    vtest::resetModules();
    vp::resetUserInterface();
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    ASSERT_TRUE(vt::ensureQtApplication());
    auto backend = vpqt::makeQtBackend(argc, argv);
    ASSERT_NE(backend, nullptr);
    vp::installBackend(std::move(backend));
    useProject(VETRA_SOURCE_DIR "/resources");
    callbacks.assign(vetraCallbacks().begin(), vetraCallbacks().end());
    for (ExternalFunction& f : callbacks)
      if (std::string(f.name) == "sChartOffsetCallBack") f.control = recordOffset;
    RegisterExternalFunctions(callbacks);
    offsetEvents.clear();
    // A popup would wait for the user: any that comes is noted and closed.
    popups.clear();
    closer = std::make_unique<QTimer>();
    QObject::connect(closer.get(), &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        popups.push_back((dialog->windowTitle() + ": " + (box ? box->text() : QString())).toStdString());
        dialog->reject();
      }
    });
    closer->start(20);
    // The shipped settings and language files, as start-up reads them.
    localInit();
    localized();
    localMainWindow();
  }
  void TearDown() override {
    closer.reset();
    EXPECT_TRUE(popups.empty()) << popups.front();
    vp::resetPrinting();
    vp::resetUserInterface();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void useProject(const std::string& dir) { vp::setProjectDir(dir); }

  // Shows a panel as the active window, so that focus moves as it does for a user.
  static QWidget* show(int panel) {
    EXPECT_GE(DisplayPanel(panel), 0);
    QWidget* w = vpqt::panelWindow(panel);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return w;
  }
  // A click into the field, all its text selected, then the keys typed.
  static void typeInto(QWidget* field, const char* text) {
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(field)) sb->selectAll();
    if (auto* le = qobject_cast<QLineEdit*>(field)) le->selectAll();
    QTest::keyClicks(field, text);
  }
  static double realValue(int panel, int control) {
    double v = -1;
    GetCtrlVal(panel, control, &v);
    return v;
  }

  std::vector<ExternalFunction> callbacks;
  std::vector<std::string> popups;
  std::unique_ptr<QTimer> closer;
};

TEST_F(QtFields, ChartOffsetKeepsWhatWasTypedHoweverTheEditEnds) {
  panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
  ASSERT_GT(panels.mainPanel, 0);
  show(panels.mainPanel);
  auto* offset = qobject_cast<QDoubleSpinBox*>(vpqt::controlWidget(panels.mainPanel, chartOffset));
  auto* gain = vpqt::controlWidget(panels.mainPanel, chartGain);
  ASSERT_NE(offset, nullptr);
  ASSERT_NE(gain, nullptr);

  struct Case {
    const char* how;
    const char* typed;
    double kept;
  };
  const Case cases[] = {{"Return", "6", 6}, {"Tab", "7", 7}, {"a click on another control", "8", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    offsetEvents.clear();
    typeInto(offset, c.typed);
    const std::string how = c.how;
    if (how == "Return") QTest::keyClick(offset, Qt::Key_Return);
    if (how == "Tab") QTest::keyClick(offset, Qt::Key_Tab);
    if (how == "a click on another control") QTest::mouseClick(gain, Qt::LeftButton);
    if (how != "Return") {
      EXPECT_FALSE(offset->hasFocus());
    }
    EXPECT_EQ(realValue(panels.mainPanel, chartOffset), c.kept);
    EXPECT_EQ(offset->value(), c.kept);
    // The user edit's events came, value changed before commit, and before the field let go
    // of the focus.
    std::vector<int> edit;
    for (int e : offsetEvents)
      if (e == evt::valueChanged || e == evt::commit || e == evt::lostFocus) edit.push_back(e);
    std::vector<int> expected = {evt::valueChanged, evt::commit};
    if (how != "Return") expected.push_back(evt::lostFocus);
    EXPECT_EQ(edit, expected);
    if (how == "Return") QTest::mouseClick(gain, Qt::LeftButton);  // let go of it for the next case
  }
  // Losing the focus turned it black again, and that left the value alone.
  int colour = -1;
  GetCtrlAttribute(panels.mainPanel, chartOffset, attr::textColor, &colour);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(offset->text(), "8");
}

TEST_F(QtFields, SetUpDialogKeepsTypedNumbersAndTextsConfirmedWithAClickOnOk) {
  cSetLoggerCallBack(0, 0, evt::commit, nullptr, 0, 0);
  ASSERT_GT(panels.loggerPanel, 0);
  show(panels.loggerPanel);
  auto* tabs = qobject_cast<QTabWidget*>(vpqt::controlWidget(panels.loggerPanel, sd::tabControl));
  ASSERT_NE(tabs, nullptr);

  // The identifier, a text, then its own OK.
  tabs->setCurrentIndex(sd::clockPageIndex);
  typeInto(vpqt::controlWidget(panels.clockPage, sd::clockCtl::identifier), "ROOM-12");
  QTest::mouseClick(vpqt::controlWidget(panels.clockPage, sd::clockCtl::idOk), Qt::LeftButton);
  EXPECT_EQ(loggerSetup.setId.view(), "ROOM-12");

  // Sample points left by Tab, the seconds by the click on OK.
  tabs->setCurrentIndex(sd::loggerPageIndex);
  typeInto(vpqt::controlWidget(panels.loggerPage, sd::loggerCtl::samplePoints), "250");
  QTest::keyClick(vpqt::controlWidget(panels.loggerPage, sd::loggerCtl::samplePoints), Qt::Key_Tab);
  typeInto(vpqt::controlWidget(panels.loggerPage, sd::loggerCtl::seconds), "20");
  QTest::mouseClick(vpqt::controlWidget(panels.loggerPage, sd::loggerCtl::ok), Qt::LeftButton);
  EXPECT_EQ(loggerSetup.setSamplePoints, 250);
  EXPECT_EQ(loggerSetup.setSampleRate, 20);
  EXPECT_EQ(pendingCommands.pendingSetup, 1);
}

// A German language file as it is saved in UTF-8 (with a byte-order mark) or in Latin-1.
class QtGermanTexts : public QtFields, public ::testing::WithParamInterface<bool> {};

TEST_P(QtGermanTexts, ReadTheSameOnTheScreenAndOnPaper) {
  const bool latin1 = GetParam();
  const std::string dir = std::filesystem::absolute(latin1 ? "german-latin1" : "german-utf8").string();
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(VETRA_SOURCE_DIR "/resources/Vetra.uir", dir + "/Vetra.uir",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string bom = latin1 ? "" : "\xef\xbb\xbf";
  const std::string ok = latin1 ? "\xdc" "bernehmen" : "\xc3\x9c" "bernehmen";
  const std::string reset = latin1 ? "Zur\xfc" "cksetzen" : "Zur\xc3\xbc" "cksetzen";
  const std::string records = latin1 ? "Datens\xe4tze" : "Datens\xc3\xa4tze";
  std::ofstream(dir + "/local.ini", std::ios::binary) << bom << "[General]\r\nLanguage File = Deutsch.lng\r\n"
                                                      << "[TableProcess]\r\ndefaultHumidityLow = 0\r\n";
  std::ofstream(dir + "/Deutsch.lng", std::ios::binary)
      << bom << "[MainWindow]\nMainTitle = Messger" << (latin1 ? "\xe4" : "\xc3\xa4") << "t\n"
      << "[Commands]\nCMDOk = " << ok << "\nCMDCancel = " << reset << "\n[Message]\nMSG1 = x\n"
      << "[Others]\nRecords = " << records << "\nRate = Rate\nUnit = Einheit\n"
      << "[CommSetWindow]\nPortNo = Anschluss\n";
  useProject(dir);

  panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
  panels.comPanel = LoadPanel(0, "Vetra.uir", 4);
  ASSERT_GT(panels.mainPanel, 0);
  ASSERT_GT(panels.comPanel, 0);
  localInit();
  localized();
  localMainWindow();
  localCommSetWindow();
  meterState.eLength = 120;
  meterState.eSampleRate = 10;
  meterState.eUnit = 'M';
  onLoggerSettings();

  const QString okText = QString::fromUtf8("\xc3\x9c" "bernehmen");
  const QString resetText = QString::fromUtf8("Zur\xc3\xbc" "cksetzen");
  const QString recordsText = QString::fromUtf8("Datens\xc3\xa4tze");
  EXPECT_EQ(vpqt::panelWindow(panels.mainPanel)->windowTitle(), QString::fromUtf8("Messger\xc3\xa4t"));
  EXPECT_EQ(qobject_cast<QPushButton*>(vpqt::controlWidget(panels.comPanel, 9))->text(), okText);
  EXPECT_EQ(qobject_cast<QPushButton*>(vpqt::controlWidget(panels.comPanel, 10))->text(), resetText);
  auto* line = qobject_cast<QLabel*>(vpqt::controlWidget(panels.mainPanel, settingsText));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->text().contains(recordsText)) << line->text().toStdString();

  // On paper, through the printer of the desktop backend.
  const std::string pdf = dir + "/words.pdf";
  std::filesystem::remove(pdf);
  vp::setPrintOutputFile(pdf);
  SetPrintAttributeEx(printAttr::ejectAfter, 0);
  const std::string words = std::string(languageTexts.cmdOk.view()) + "\t" + std::string(languageTexts.cmdCancel.view()) +
                            "\t" + std::string(languageTexts.wRecords.view()) + "\n";
  ASSERT_EQ(PrintTextBuffer(words.c_str(), ""), 0);
  ASSERT_EQ(SetPrintAttributeEx(printAttr::ejectAfter, 1), 0);
  const std::string printed = pdftest::text(pdf);
  for (const QString& word : {okText, resetText, recordsText})
    EXPECT_NE(printed.find(word.toStdString()), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(Encodings, QtGermanTexts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Latin1" : "Utf8WithByteOrderMark"; });

}  // namespace
