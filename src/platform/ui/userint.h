// User interface library of our run-time engine: panels and menu bars loaded from the
// resource file, control values and attributes, events delivered to callbacks bound by
// name, graphs, tables, popups, printing and panel bitmaps.
//
// Every call that takes a panel or control handle refuses one that names nothing with a
// negative result (uiErr::invalidPanel / uiErr::invalidControl); none of them crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// ---------------------------------------------------------------------------------------
// Numbers the program passes by meaning.
namespace evt {
constexpr int commit = 1;
constexpr int valueChanged = 2;
constexpr int leftClick = 3;
constexpr int keyPress = 7;  // eventData1 is the key code
constexpr int gotFocus = 8;
constexpr int lostFocus = 9;
constexpr int close = 11;
constexpr int timerTick = 15;
}  // namespace evt

namespace attr {
// control attributes
constexpr int dimmed = 500;
constexpr int headingText = 630;       // text of a decoration / section heading
constexpr int labelText = 641;         // label of a control, caption of a button
constexpr int textColor = 680;         // also a table cell's text colour
constexpr int textBgColor = 690;
constexpr int ctrlIndex = 721;         // index of a ring's current item
constexpr int cellPrecision = 735;     // table column / cell digits after the point
constexpr int cellNumericFormat = 739; // table column / cell numeric format (fmt::)
constexpr int incDecArrows = 840;      // the user can step the value with the arrow keys
constexpr int onText = 940;            // binary switch: text of the on state
constexpr int offText = 941;           // binary switch: text of the off state
constexpr int xAxisVisibleTop = 1088;  // graph: top x axis shown
constexpr int yName = 1093;            // graph: name of the active y axis
constexpr int yAxisVisibleRight = 1095;// graph: right y axis shown
constexpr int yPrecision = 1097;       // graph: digits of the active y axis labels
constexpr int xAxisGain = 1124;        // graph: point i of PlotY shows at offset + i * gain
constexpr int xAxisOffset = 1126;
constexpr int activeYAxis = 1149;      // graph: 1 left, 2 right
constexpr int activeXAxis = 1168;      // graph: 0 bottom, 3 top (as the program uses them)
constexpr int numColumns = 1522;       // table: column count
constexpr int visible = 530;           // 0 hides a control
constexpr int timerInterval = 1060;    // timer: seconds between ticks (double)
constexpr int timerEnabled = 1061;     // timer: 0 stops it
// panel attributes
constexpr int panelTitle = 573;
}  // namespace attr

// Table cell numeric formats (attribute cellNumericFormat): the program uses 1 and 3,
// both shown in fixed point with the cell's precision; 0 shows the shortest exact form.
namespace fmt {
constexpr int general = 0;
constexpr int fixed = 1;
constexpr int scientific = 2;
constexpr int fixedDecimal = 3;
}  // namespace fmt

namespace axis {
constexpr int left = 1;
constexpr int right = 2;
constexpr int bottom = 0;
constexpr int top = 3;
}  // namespace axis

namespace key {
constexpr int savePng = 0x1000;  // the key that saves a panel as PNG: F12 on the keyboard
}

namespace uiErr {
constexpr int noError = 0;
constexpr int outOfMemory = -12;
constexpr int resourceNotFound = -4;   // no such panel or menu bar in the resource file
constexpr int fileNotFound = -5;       // resource file missing or unreadable
constexpr int badResource = -6;        // resource file malformed
constexpr int callbackNotBound = -7;   // resource names a callback the program does not export
constexpr int invalidPanel = -42;
constexpr int invalidControl = -43;
constexpr int invalidAttribute = -45;
constexpr int typeMismatch = -46;
constexpr int invalidPlot = -47;
constexpr int invalidIndex = -55;
constexpr int nullPointer = -65;       // a result pointer was null
constexpr int noState = -70;           // panel state file has no such state
constexpr int fileIo = -71;
constexpr int pathTooLong = -72;       // a chosen path longer than the caller's buffer
constexpr int printCancelled = -80;
constexpr int printFailed = -81;
constexpr int noPrinter = -82;
constexpr int invalidBitmap = -90;
constexpr int notSupported = -99;
}  // namespace uiErr

// Colours: 24-bit 0xRRGGBB; transparent is the graph's see-through colour.
namespace colour {
constexpr int black = 0x000000, white = 0xFFFFFF, red = 0xFF0000, green = 0x00FF00,
              blue = 0x0000FF, yellow = 0xFFFF00, cyan = 0x00FFFF, magenta = 0xFF00FF,
              gray = 0x808080, ltGray = 0xCCCCCC, dkGray = 0x333333, transparent = 0x1000000;
}

// ---------------------------------------------------------------------------------------
// Callback forms.
using CtrlCallbackPtr = int (*)(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
using PanelCallbackPtr = int (*)(int panel, int event, void* callbackData, int eventData1,
                                 int eventData2);
using MenuCallbackPtr = void (*)(int menuBar, int menuItem, void* callbackData, int panel);

// The program's table of external functions; the engine binds resource callback names
// against it by exact name.
struct ExternalFunction {
  const char* name;
  CtrlCallbackPtr control = nullptr;
  PanelCallbackPtr panel = nullptr;
  MenuCallbackPtr menu = nullptr;
};
void RegisterExternalFunctions(std::span<const ExternalFunction> table);

// Starts the engine: picks the backend (the Qt desktop unless a test installed another)
// and remembers the program's folder. Returns 0 when the engine cannot start.
int InitRunTimeEngine(void* hInstance, char* argv[], void* reserved);

// ---------------------------------------------------------------------------------------
// Panels and menu bars.
int LoadPanel(int parentPanel, const char* resourceFile, int panelResourceId);
int LoadMenuBar(int panel, const char* resourceFile, int menuBarResourceId);
// The file LoadPanel reads for `resourceFile` (relative names beside the program, any
// letter case), or where it looks for it when there is none.
std::string ResourceFilePath(const char* resourceFile);
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel);
int RunUserInterface();
int QuitUserInterface(int returnCode);
int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int* pageHandle);
int SavePanelState(int panel, const char* stateFile, int state);
int RecallPanelState(int panel, const char* stateFile, int state);
int HideBuiltInCtrlMenuItem(int panel, int control, int menuItem);

// Control values. A string target takes its capacity; the text is cut to fit, always
// NUL-terminated.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, unsigned int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const char* value);
inline int SetCtrlVal(int panel, int control, const std::string& v) { return SetCtrlVal(panel, control, v.c_str()); }
int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, unsigned int* value);
int GetCtrlVal(int panel, int control, double* value);
int GetCtrlVal(int panel, int control, char* value, std::size_t capacity);
template <std::size_t N>
int GetCtrlVal(int panel, int control, char (&value)[N]) { return GetCtrlVal(panel, control, value, N); }

// Attributes. Numbers without a meaning of their own are kept and read back unchanged.
int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char* value);
int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, double* value);
int GetCtrlAttribute(int panel, int control, int attribute, char* value, std::size_t capacity);
int SetPanelAttribute(int panel, int attribute, int value);
int SetPanelAttribute(int panel, int attribute, const char* value);
int GetPanelAttribute(int panel, int attribute, char* value, std::size_t capacity);
int GetPanelAttribute(int panel, int attribute, int* value);

// Rings (list controls): replace the label and value of item `index`.
int ReplaceListItem(int panel, int control, int index, const char* label, int value);
int ReplaceListItem(int panel, int control, int index, const char* label, double value);
int GetNumListItems(int panel, int control, int* count);

// ---------------------------------------------------------------------------------------
// Geometry of tables and bitmaps.
struct Point {
  int x;  // column (tables), 1-based
  int y;  // row (tables), 1-based
};
struct Rect {
  int top;
  int left;
  int height;
  int width;
};
Point MakePoint(int x, int y);
Rect MakeRect(int top, int left, int height, int width);
namespace rectSize { constexpr int keepSame = -1, toEdge = -2; }

// ---------------------------------------------------------------------------------------
// Graphs. Plot handles are positive; -1 names every plot of the graph.
namespace dataType { constexpr int charT = 0, shortT = 1, intT = 2, floatT = 3, doubleT = 4, ucharT = 5, ushortT = 6, uintT = 7; }
namespace plotStyle { constexpr int thinLine = 0, scatter = 2, connectedPoints = 4, thinStep = 5; }
namespace pointStyle { constexpr int emptySquare = 0, solidSquare = 1, asterisk = 2, dottedEmptySquare = 3, dottedSolidSquare = 4, solidDiamond = 5, emptyDiamond = 6, cross = 7, smallCross = 8, simpleDot = 9, emptyCircle = 10, solidCircle = 11, bold_x = 12, x = 13 ; }
namespace lineStyle { constexpr int solid = 0, dash = 1, dot = 2, dashDot = 3, dashDotDot = 4; }
namespace plotAll { constexpr int all = -1; }
namespace refresh { constexpr int delayedDraw = 0, immediateDraw = 1; }

int PlotY(int panel, int control, const void* yArray, int numberOfPoints, int yDataType,
          int plotStyle, int pointStyle, int lineStyle, int pointFrequency, int color);
int PlotPoint(int panel, int control, double x, double y, int pointStyle, int color);
int PlotText(int panel, int control, double x, double y, const char* text, const char* font,
             int textColor, int backgroundColor);
int DeleteGraphPlot(int panel, int control, int plotHandle, int refresh);
int GetGraphCursor(int panel, int control, int cursorNumber, double* x, double* y);
int SetGraphCursor(int panel, int control, int cursorNumber, double x, double y);

// ---------------------------------------------------------------------------------------
// Tables. Rows and columns are 1-based; index -1 in InsertTableRows appends, count -1 in
// DeleteTableRows deletes to the end.
namespace cellType { constexpr int numeric = 0, string = 1; }
namespace arrayOrder { constexpr int rowMajor = 0, columnMajor = 1; }
int InsertTableRows(int panel, int control, int index, int numberOfRows, int cellType);
int DeleteTableRows(int panel, int control, int index, int numberOfRows);
int GetNumTableRows(int panel, int control, int* rows);
int SetTableCellVal(int panel, int control, Point cell, int value);
int SetTableCellVal(int panel, int control, Point cell, double value);
int SetTableCellVal(int panel, int control, Point cell, const char* value);
int GetTableCellVal(int panel, int control, Point cell, double* value);
int GetTableCellVal(int panel, int control, Point cell, char* value, std::size_t capacity);
int SetTableCellAttribute(int panel, int control, Point cell, int attribute, int value);
// `values` holds doubles (numeric cells) in the given order; count = height * width.
int SetTableCellRangeVals(int panel, int control, Rect range, const double* values, int order);
int SetTableCellRangeVals(int panel, int control, Rect range, const char* const* values, int order);
int SetTableCellRangeAttribute(int panel, int control, Rect range, int attribute, int value);
// The range's rows turn like a ring, values and attributes with them: each row moves
// `shift` rows up and the top `shift` rows come in at the bottom (0 <= shift <= height).
// A table that keeps its newest row last takes a new one this way without moving the rest.
int RotateTableCellRange(int panel, int control, Rect range, int shift);
int SetTableColumnAttribute(int panel, int control, int column, int attribute, int value);
int SetTableColumnAttribute(int panel, int control, int column, int attribute, const char* value);

// ---------------------------------------------------------------------------------------
// Popups. Each is modal; the backend shows it (a script answers it in tests).
int MessagePopup(const char* title, const char* message);
// A message that does not hold the program: shown like MessagePopup, but the call returns
// at once and timers and the serial port go on while it is open. Returns a handle (> 0)
// for MessagePopupOpen, or 0 when the message was shown and closed again already.
int ShowMessagePopup(const char* title, const char* message);
// 1 while the message of that handle is still open (the user has not closed it), else 0.
int MessagePopupOpen(int messageHandle);
int ConfirmPopup(const char* title, const char* message);  // 1 yes, 0 no
// Fills response (capacity maxResponseLength + 1); 1 when the user answered, 0 cancelled.
int PromptPopup(const char* title, const char* message, char* response, int maxResponseLength);
namespace fileSel { constexpr int noFile = 0, existingFile = 1, newFile = 2; }
namespace fileButton { constexpr int select = 0, ok = 1, save = 2, load = 3; }
// pathName has room for 260 characters + NUL; a longer path chosen is refused
// (uiErr::pathTooLong), never cut into another name.
int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec,
                    const char* fileTypeList, const char* title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char* pathName);
// The same with the path whole, whatever its length.
int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec,
                    const char* fileTypeList, const char* title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, std::string& pathName);
const char* GetUILErrorString(int errorCode);

// ---------------------------------------------------------------------------------------
// Printing. Attribute meanings are written in print.h beside the print calls.
int PrintPanel(int panel, const char* outputFile, int scaling, int area, int printDialog);
int PrintTextBuffer(const char* text, const char* outputFile);
int SetPrintAttributeEx(int attribute, int value);
int SetPrintAttributeEx(int attribute, const char* value);
int GetPrintAttribute(int attribute, int* value);

// ---------------------------------------------------------------------------------------
// Panel bitmaps: 32 bits a pixel, memory order blue, green, red, unused; rows without gaps.
namespace bitmapScope { constexpr int visibleArea = 0, fullPanel = 1; }
using BitmapAllocFn = void* (*)(std::size_t);
using BitmapFreeFn = void (*)(void*);
int GetPanelDisplayBitmap(int panel, int scope, Rect area, int* bitmapId);
int GetCtrlDisplayBitmap(int panel, int control, int includeLabel, int* bitmapId);
int AllocBitmapData_WithAlloc(int bitmapId, int** colorTable, unsigned char** bits,
                              unsigned char** mask, BitmapAllocFn alloc, BitmapFreeFn release);
int GetBitmapData(int bitmapId, int* bytesPerRow, int* pixelDepth, int* width, int* height,
                  int* colorTable, unsigned char* bits, unsigned char* mask);
int DiscardBitmap(int bitmapId);
