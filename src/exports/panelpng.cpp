// The save-as-PNG command.
#include "exports/panelpng.h"

#include "base/local.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/ui/userint.h"

#include <array>

namespace {
// The window as the screen shows it: sRGB colours (file gamma 1/2.2, gAMA 45455), so a
// colour-managed viewer shows them unchanged, at 96 dots per inch (pHYs 3780 per metre),
// so it prints at the size it has on the screen.
constexpr double screenGamma = 0.45455;
constexpr double screenPixelsPerCentimetre = 37.8;
}  // namespace

void savePanelPng(int panel) {
  std::array<char, maxPathnameLen + 1> fileName{};
  const int chosen = FileSelectPopup("", "*.png", "Png files(*.png)", languageTexts.wSaveFile.c_str(),
                                     fileButton::select, 0, 0, 2, 2, fileName.data());
  if (chosen != fileSel::existingFile && chosen != fileSel::newFile) return;
  fileName.back() = '\0';

  Png_SetTextTitle(meterState.eId.c_str(), 0);
  Png_SetTextCreationTime(DateStr(), 0);
  Png_SetParameters(screenGamma, 0, screenPixelsPerCentimetre, 1, 0);
  // The user is told nothing of a failed write, only of a refused format (the capture's popups).
  (void)Png_SavePanelControlToFile(panel, 0, fileName.data());
}
