// The test backend: a vp::Backend that shows nothing, records every popup and answers them
// from scripted queues, renders panels into deterministic images and runs the event loop as
// a scripted list of actions. Plus the few helpers tests use to start clean and to point the
// engine at a resource file.
//
// Typical use:
//   vt::TestBackend& ui = vt::installTestBackend();   // fresh backend, UI core reset
//   vt::useProjectResources();                         // resources/ of the source tree
//   RegisterExternalFunctions(table);
//   ui.confirmAnswers.push_back(1);                    // the next ConfirmPopup says yes
//   int p = LoadPanel(0, "Vetra.uir", 1);
//   ... call callbacks or vp::dispatchControlEvent(p, 5, evt::commit) ...
//   EXPECT_EQ(ui.popups.size(), 1u);
//   EXPECT_EQ(ui.popups[0].title, "Warning");
#pragma once

#include "platform/ui/backend.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vt {

enum class PopupKind { message, confirm, prompt, fileSelect };

struct PopupRecord {
  PopupKind kind = PopupKind::message;
  std::string title;
  std::string text;             // message text; empty for file selection
  vp::FileSelectRequest request;  // fileSelect only: everything the program asked for
};

struct PromptAnswer {
  int result = 1;   // 1 answered, 0 cancelled
  std::string text;
};

// One print job the core handed to the test printer.
struct PrintRecord {
  bool image = false;           // PrintPanel; else a text document
  int panel = 0;                // image: the panel printed
  int width = 0, height = 0;    // image: the picture's size
  vp::PrintSettings settings;
  std::string text;             // text document: every text added, in order
  bool ended = false;           // text document: endText was called
};

class TestBackend : public vp::Backend, public vp::Printer {
 public:
  // ---- what the program did
  std::vector<PopupRecord> popups;   // every popup, in order
  int runCount = 0;                  // how often run() was entered
  bool quitCalled = false;           // quit() was called (reset by each run())
  int quitCode = 0;                  // the code of the last quit()
  int renderCount = 0;               // renderPanel / renderControl calls

  // ---- scripted answers; each popup takes the front of its queue, else the default
  std::deque<int> confirmAnswers;            // 1 yes, 0 no
  int defaultConfirm = 0;
  std::deque<PromptAnswer> promptAnswers;
  PromptAnswer defaultPrompt{0, ""};         // cancelled
  std::deque<vp::FileSelectAnswer> fileAnswers;
  vp::FileSelectAnswer defaultFile{0, ""};   // cancelled (fileSel::noFile)
  bool renderFails = false;                  // renderPanel / renderControl give false

  // ---- messages that do not wait (ShowMessagePopup): recorded in `popups` like the others;
  // closed at once unless holdMessages is set, then open until the test closes them.
  bool holdMessages = false;
  std::vector<int> openMessages;             // ids of the messages still open
  void closeMessages() { openMessages.clear(); }

  // ---- printing: this backend is its own printer and records every job in `prints`.
  std::vector<PrintRecord> prints;
  int printStatus = 0;       // status(): printers installed; negative: nothing can print
  int printResult = 0;       // negative: printImage and beginText fail with it
  int textFailsAt = -1;      // the addText call with this index (0: the first) fails
  int textCalls = 0;         // addText calls so far
  // When set, each print call that did not fail here is also handed to it and its result
  // counts (tests: the Qt printer writing a PDF file).
  vp::Printer* printVia = nullptr;

  // ---- the event loop: run() performs these in order, stopping early once quit() was
  // called, then returns the quit code (0 when nothing quit). Actions are consumed.
  std::deque<std::function<void()>> runActions;

  // Popups of one kind, for short assertions.
  std::vector<PopupRecord> popupsOf(PopupKind kind) const;

  // vp::Backend
  int run() override;
  void quit(int code) override;
  void messagePopup(const std::string& title, const std::string& text) override;
  int showMessage(const std::string& title, const std::string& text) override;
  bool messageOpen(int id) override;
  int confirmPopup(const std::string& title, const std::string& text) override;
  int promptPopup(const std::string& title, const std::string& text, std::string& answer) override;
  vp::FileSelectAnswer fileSelectPopup(const vp::FileSelectRequest& request) override;
  // The image is the panel's client size (control: its size): background 0xF0F0F0, each
  // visible control's rectangle filled with a colour made from its number. Same panel
  // state, same bytes.
  bool renderPanel(int panel, vp::PanelImage& image) override;
  bool renderControl(int panel, int control, bool includeLabel, vp::PanelImage& image) override;
  vp::Printer* printer() override { return this; }
  // vp::Printer
  int status() override;
  int printImage(int panel, const vp::PanelImage& image, const vp::PrintSettings& settings) override;
  int beginText(const vp::PrintSettings& settings) override;
  int addText(const std::string& text) override;
  int endText() override;

 private:
  int lastMessageId_ = 0;
};

// Resets the UI core (panels, menu bars, bindings, quit state), installs a fresh test
// backend and returns it. The reference stays valid until the next install.
TestBackend& installTestBackend();

// The installed test backend (installTestBackend must have run).
TestBackend& testBackend();

// Writes `json` as <fresh temp folder>/<fileName> and points the project dir at that
// folder; returns the folder. Each call makes a new folder.
std::string writeResourceFixture(const std::string& json, const std::string& fileName = "Vetra.uir");

// A fresh empty temp folder (removed at exit is not promised; it lives under /tmp).
std::string makeTempDir();

}  // namespace vt

// Points the project dir at the source tree's resources/ (Vetra.uir, local.ini, English.lng).
// Inline because only test programs know VETRA_SOURCE_DIR.
#ifdef VETRA_SOURCE_DIR
namespace vt {
inline void useProjectResources() { vp::setProjectDir(VETRA_SOURCE_DIR "/resources"); }
}  // namespace vt
#endif
