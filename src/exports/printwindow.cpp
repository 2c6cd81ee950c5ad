// The two print commands of the main window.
#include "exports/printwindow.h"

#include "base/handles.h"
#include "base/local.h"
#include "common/utf8.h"
#include "link/reply.h"
#include "platform/ui/print.h"
#include "platform/ui/userint.h"
#include "records/records.h"

#include <cstdio>

namespace {

// A print that failed gets the warning popup with the run time's text. A cancelled print
// dialog is the user's choice, not an error.
void reportPrintResult(int result) {
  if (result < 0 && result != uiErr::printCancelled)
    MessagePopup(languageTexts.warn7.c_str(), GetUILErrorString(result));
}

}  // namespace

int cPrintGraphCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  SetPrintAttributeEx(printAttr::orientation, 2);
  SetPrintAttributeEx(printAttr::keepAspectRatio, 1);
  SetPrintAttributeEx(printAttr::centrePicture, 1);
  SetPrintAttributeEx(printAttr::enlargeToPage, 1);
  reportPrintResult(PrintPanel(panels.mainPanel, "", 1, 1, 1));
  return 0;
}

int cPrintWindowCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  // enlargeToPage is left as an earlier graph print set it.
  SetPrintAttributeEx(printAttr::orientation, 2);
  SetPrintAttributeEx(printAttr::keepAspectRatio, 1);
  SetPrintAttributeEx(printAttr::centrePicture, 1);
  reportPrintResult(PrintPanel(panels.mainPanel, "", 0, 0, 1));
  return 0;
}

void formatPrintTitle(char* buffer, std::size_t capacity) {
  if (!buffer || capacity == 0) return;
  if (!meterState.eId.empty())
    utf8::formatCut(buffer, capacity, "%s: ID1=%s ", languageTexts.wStatistic.c_str(), meterState.eId.c_str());
  else
    utf8::formatCut(buffer, capacity, "%s: FILE= %s", languageTexts.wStatistic.c_str(), recordFiles.filePath.c_str());
}
