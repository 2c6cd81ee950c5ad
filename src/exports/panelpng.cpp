// The save-as-PNG command.
#include "exports/panelpng.h"

#include "base/local.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/ui/userint.h"

#include <array>

void savePanelPng(int panel) {
  std::array<char, maxPathnameLen + 1> fileName{};
  const int chosen = FileSelectPopup("", "*.png", "Png files(*.png)", languageTexts.wSaveFile.c_str(),
                                     fileButton::select, 0, 0, 2, 2, fileName.data());
  if (chosen != fileSel::existingFile && chosen != fileSel::newFile) return;
  fileName.back() = '\0';

  Png_SetTextTitle(meterState.eId.c_str(), 0);
  Png_SetTextCreationTime(DateStr(), 0);
  Png_SetParameters(1.0, 0, 96.0, 1, 0);
  // The user is told nothing of a failed write, only of a refused format (the capture's popups).
  (void)Png_SavePanelControlToFile(panel, 0, fileName.data());
}
