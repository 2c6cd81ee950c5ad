// Popups (forwarded to the backend) and the error texts of the UI library.
#include "platform/ui/core_state.h"

#include <algorithm>

using namespace vp;
using namespace vp::detail;

namespace {
std::string textOf(const char* s) { return s ? s : ""; }
constexpr std::size_t maxPath = 260;
}  // namespace

// Always returns 0, whatever the backend does with the message.
int MessagePopup(const char* title, const char* message) {
  backend().messagePopup(textOf(title), textOf(message));
  return 0;
}

// The backend's handle passes through only when positive; zero or a negative result both become 0,
// which callers read as no message shown.
int ShowMessagePopup(const char* title, const char* message) {
  const int handle = backend().showMessage(textOf(title), textOf(message));
  return handle > 0 ? handle : 0;
}

// Handles of 0 or below are answered 0 without asking the backend.
int MessagePopupOpen(int messageHandle) {
  return messageHandle > 0 && backend().messageOpen(messageHandle) ? 1 : 0;
}

int ConfirmPopup(const char* title, const char* message) {
  return backend().confirmPopup(textOf(title), textOf(message)) ? 1 : 0;
}

// The response buffer is taken to hold maxResponseLength + 1 bytes, the answer plus its
// terminator; a null buffer or a negative length is refused before any popup opens.
int PromptPopup(const char* title, const char* message, char* response, int maxResponseLength) {
  if (!response || maxResponseLength < 0) return uiErr::nullPointer;
  std::string answer;
  int r = backend().promptPopup(textOf(title), textOf(message), answer);
  // Any backend result other than 1 (a cancel or a failure) leaves the response empty and reports
  // 0, not an error.
  if (r != 1) {
    response[0] = '\0';
    return 0;
  }
  copyText(answer, response, static_cast<std::size_t>(maxResponseLength) + 1);
  return 1;
}

int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec, const char* fileTypeList,
                    const char* title, int buttonLabel, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string& pathName) {
  // Cleared first so that every path that returns without a file leaves pathName empty.
  pathName.clear();
  FileSelectRequest req;
  req.defaultDirectory = textOf(defaultDirectory);
  req.defaultFileSpec = textOf(defaultFileSpec);
  req.fileTypeList = textOf(fileTypeList);
  req.title = textOf(title);
  req.buttonLabel = buttonLabel;
  req.restrictDirectory = restrictDirectory != 0;
  req.restrictExtension = restrictExtension != 0;
  req.allowCancel = allowCancel != 0;
  req.allowMakeDirectory = allowMakeDirectory != 0;
  FileSelectAnswer a = backend().fileSelectPopup(req);
  // A negative backend result is passed on as the error; 0 becomes fileSel::noFile.
  if (a.result <= 0) return a.result < 0 ? a.result : fileSel::noFile;
  pathName = std::move(a.path);
  // Any positive result other than newFile is reported as existingFile.
  return a.result == fileSel::newFile ? fileSel::newFile : fileSel::existingFile;
}

int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec, const char* fileTypeList,
                    const char* title, int buttonLabel, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, char* pathName) {
  // The buffer must hold maxPath + 1 bytes; for example, a path of 260 characters fills it exactly
  // with its terminator, while one of 261 is refused as pathTooLong.
  if (!pathName) return uiErr::nullPointer;
  std::string path;
  int r = FileSelectPopup(defaultDirectory, defaultFileSpec, fileTypeList, title, buttonLabel, restrictDirectory,
                          restrictExtension, allowCancel, allowMakeDirectory, path);
  // A path cut to the buffer would name another file: a longer one is refused.
  if (r > 0 && path.size() > maxPath) r = uiErr::pathTooLong;
  // Errors and noFile both leave the caller's buffer as the empty string.
  if (r <= 0) {
    pathName[0] = '\0';
    return r;
  }
  copyText(path, pathName, maxPath + 1);
  return r;
}

const char* GetUILErrorString(int errorCode) {
  switch (errorCode) {
    case uiErr::noError: return "No error.";
    case uiErr::outOfMemory: return "Out of memory.";
    case uiErr::resourceNotFound: return "The panel or menu bar was not found in the resource file.";
    case uiErr::fileNotFound: return "The resource file was not found or cannot be read.";
    case uiErr::badResource: return "The resource file is damaged or not a valid resource file.";
    case uiErr::callbackNotBound: return "The resource file names a callback function the program does not provide.";
    case uiErr::invalidPanel: return "The panel handle is invalid.";
    case uiErr::invalidControl: return "The control is invalid.";
    case uiErr::invalidAttribute: return "The attribute is invalid for this control.";
    case uiErr::typeMismatch: return "The value's type does not match the control or attribute.";
    case uiErr::invalidPlot: return "The plot handle is invalid.";
    case uiErr::invalidIndex: return "The index or item is out of range.";
    case uiErr::nullPointer: return "A null pointer was passed.";
    case uiErr::noState: return "The panel state file holds no such state.";
    case uiErr::fileIo: return "The file could not be read or written.";
    case uiErr::pathTooLong: return "The file name is too long.";
    case uiErr::printCancelled: return "Printing was cancelled.";
    case uiErr::printFailed: return "Printing failed.";
    case uiErr::noPrinter: return "No printer is available.";
    case uiErr::invalidBitmap: return "The bitmap is invalid.";
    case uiErr::notSupported: return "The operation is not supported.";
    // Codes not listed get a generic text when negative; zero or positive codes read as no error.
    default: return errorCode < 0 ? "Unknown user interface error." : "No error.";
  }
}
