/*
 * Implements the test backend: every popup is appended to `popups` and answered from the front of
 * its scripted queue, or else its default. run() drains runActions until quit(), and rendering
 * paints flat colour rectangles into four-byte-per-pixel images. Printing records each job in
 * `prints` before optionally forwarding it to printVia. A file-scope pointer keeps the backend
 * that installTestBackend handed to the UI core, so testBackend() can return it. Text printing
 * expects beginText, then addText calls, then endText.
 */
#include "test_backend.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vt {

namespace {
// Non-owning: the UI core owns the backend after installBackend. Null until the first
// installTestBackend.
TestBackend* current = nullptr;

// A colour per control number, so images of different layouts differ.
unsigned colourOf(int control) {
  // The multiplication spreads neighbouring numbers apart; the shift drops the low 8 bits and the
  // mask keeps 24, one byte per colour channel. Control 0 gives 0, black.
  unsigned h = static_cast<unsigned>(control) * 2654435761u;
  return (h >> 8) & 0xFFFFFFu;
}

void fill(vp::PanelImage& img, int top, int left, int height, int width, unsigned rgb) {
  // Clips the rectangle to the image, so negative top or left and controls reaching past the panel
  // paint only the part inside.
  for (int y = std::max(0, top); y < std::min(img.height, top + height); ++y)
    for (int x = std::max(0, left); x < std::min(img.width, left + width); ++x) {
      // Four bytes per pixel in rows of img.width pixels; the low byte of rgb goes first, and the
      // fourth byte is made opaque.
      unsigned char* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
      p[3] = 0xFF;
    }
}

void blank(vp::PanelImage& img, int width, int height) {
  // Negative sizes become an empty image. The buffer is sized before fill, which indexes into it.
  img.width = std::max(0, width);
  img.height = std::max(0, height);
  img.pixels.assign(static_cast<std::size_t>(img.width) * img.height * 4, 0);
  fill(img, 0, 0, img.height, img.width, 0xF0F0F0);
}
}  // namespace

std::vector<PopupRecord> TestBackend::popupsOf(PopupKind kind) const {
  std::vector<PopupRecord> out;
  for (const auto& p : popups)
    if (p.kind == kind) out.push_back(p);
  return out;
}

int TestBackend::run() {
  ++runCount;
  // Reset on every entry, so a quit from an earlier run does not end this one at once.
  quitCalled = false;
  quitCode = 0;
  while (!quitCalled && !runActions.empty()) {
    // Each action is popped before it runs, so it may push further actions or call run() again
    // without meeting itself.
    auto action = std::move(runActions.front());
    runActions.pop_front();
    if (action) action();
  }
  return quitCalled ? quitCode : 0;
}

void TestBackend::quit(int code) {
  quitCalled = true;
  quitCode = code;
}

void TestBackend::messagePopup(const std::string& title, const std::string& text) {
  popups.push_back({PopupKind::message, title, text, {}});
}

int TestBackend::showMessage(const std::string& title, const std::string& text) {
  popups.push_back({PopupKind::message, title, text, {}});
  // Without holdMessages the message counts as closed at once and gets id 0; otherwise ids count
  // up from 1 and stay open until closeMessages.
  if (!holdMessages) return 0;
  openMessages.push_back(++lastMessageId_);
  return lastMessageId_;
}

bool TestBackend::messageOpen(int id) {
  return std::find(openMessages.begin(), openMessages.end(), id) != openMessages.end();
}

int TestBackend::confirmPopup(const std::string& title, const std::string& text) {
  popups.push_back({PopupKind::confirm, title, text, {}});
  if (confirmAnswers.empty()) return defaultConfirm;
  int a = confirmAnswers.front();
  confirmAnswers.pop_front();
  return a;
}

int TestBackend::promptPopup(const std::string& title, const std::string& text, std::string& answer) {
  popups.push_back({PopupKind::prompt, title, text, {}});
  PromptAnswer a = defaultPrompt;
  if (!promptAnswers.empty()) {
    a = promptAnswers.front();
    promptAnswers.pop_front();
  }
  answer = a.text;
  return a.result;
}

vp::FileSelectAnswer TestBackend::fileSelectPopup(const vp::FileSelectRequest& request) {
  popups.push_back({PopupKind::fileSelect, request.title, "", request});
  if (fileAnswers.empty()) return defaultFile;
  auto a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

bool TestBackend::renderPanel(int panel, vp::PanelImage& image) {
  ++renderCount;
  const vp::Panel* p = vp::findPanel(panel);
  // The call is counted even when it fails. Timer controls are skipped below and leave no
  // rectangle.
  if (!p || renderFails) return false;
  blank(image, p->width, p->height);
  // Painted in the iteration order of controls, so where rectangles overlap the later one covers
  // the earlier.
  for (const auto& [id, c] : p->controls)
    if (c.visible && c.kind != vp::CtrlKind::Timer) fill(image, c.top, c.left, c.height, c.width, colourOf(id));
  return true;
}

bool TestBackend::renderControl(int panel, int control, bool /*includeLabel*/, vp::PanelImage& image) {
  ++renderCount;
  const vp::Control* c = vp::findControl(panel, control);
  if (!c || renderFails) return false;
  blank(image, c->width, c->height);
  fill(image, 0, 0, c->height, c->width, colourOf(control));
  return true;
}

int TestBackend::status() {
  // A negative printStatus, or no printVia, is the answer; otherwise the forwarded printer
  // decides.
  if (printStatus < 0 || !printVia) return printStatus;
  return printVia->status();
}

int TestBackend::printImage(int panel, const vp::PanelImage& image, const vp::PrintSettings& settings) {
  PrintRecord r;
  r.image = true;
  r.panel = panel;
  r.width = image.width;
  r.height = image.height;
  r.settings = settings;
  // Recorded before any failure, so a failed print still appears in prints.
  prints.push_back(r);
  if (printResult < 0) return printResult;
  return printVia ? printVia->printImage(panel, image, settings) : 0;
}

int TestBackend::beginText(const vp::PrintSettings& settings) {
  PrintRecord r;
  r.settings = settings;
  prints.push_back(r);
  int result = printResult < 0 ? printResult : printVia ? printVia->beginText(settings) : 0;
  // Marking it ended makes the following addText and endText calls fail instead of joining a
  // document that never opened.
  if (result < 0) prints.back().ended = true;  // no document was opened
  return result;
}

int TestBackend::addText(const std::string& text) {
  // The index counts every call, failing ones included, so textFailsAt = 1 fails the second
  // addText whatever else happened.
  const int index = textCalls++;
  // Text joins only an open text document; with none, an image job last, or an ended one, the call
  // fails.
  if (prints.empty() || prints.back().image || prints.back().ended) return uiErr::printFailed;
  if (index == textFailsAt) return uiErr::printFailed;
  prints.back().text += text;
  return printVia ? printVia->addText(text) : 0;
}

int TestBackend::endText() {
  if (prints.empty() || prints.back().image || prints.back().ended) return uiErr::printFailed;
  prints.back().ended = true;
  return printVia ? printVia->endText() : 0;
}

TestBackend& installTestBackend() {
  // The core is reset first so panels and state of an earlier test do not reach the new backend.
  // `current` is taken before the move empties b.
  vp::resetUserInterface();
  auto b = std::make_unique<TestBackend>();
  current = b.get();
  vp::installBackend(std::move(b));
  return *current;
}

TestBackend& testBackend() {
  if (!current) throw std::logic_error("installTestBackend has not run");
  return *current;
}

std::string makeTempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "vetra-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the writable buffer
  // itself becomes the result.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  return templ;
}

std::string writeResourceFixture(const std::string& json, const std::string& fileName) {
  std::string dir = makeTempDir();
  std::ofstream out(std::filesystem::path(dir) / fileName, std::ios::binary);
  out << json;
  // Closing flushes the file before the project dir points at it, so a load that follows reads the
  // whole json.
  out.close();
  vp::setProjectDir(dir);
  return dir;
}

}  // namespace vt
