// Excel Report library of our run-time engine: applications, workbooks and worksheets
// held in memory, each workbook written as a real .xlsx file.
//
// A workbook is written by a writer thread inside this library, never on the caller's
// thread: each call only changes the in-memory workbook, and the writer takes a snapshot
// of it (copy-on-write, so taking one costs microseconds) and rewrites the file, coalescing
// changes so the file is at most about ten seconds behind. Each write goes to a temporary
// file in the same folder that is then renamed over the old one, so the file on disk is
// always whole. A workbook whose application was made visible is opened with the desktop's
// program for .xlsx files after its first write.
//
// Where the files go: the folder given by ExcelRpt_SetReportFolder when it takes a file,
// else the user's documents folder, else the working folder. A folder takes a file when a
// probe file of a small workbook's size can be written, synced and removed there (a full,
// read-only or missing folder does not). A workbook's file is named by its first sheet and
// the time the workbook was made: "<sheet> YYYY-MM-DD HH-MM-SS.xlsx".
//
// A write that fails keeps every change in memory and is tried again; the first failure of
// a workbook since it was made or last written well waits, with the file and the system's
// error, until ExcelRpt_TakeWriteFailure hands it to the caller's thread. The temporary
// file of a write is locked while it is written, and the first write of a workbook removes
// the unlocked temporary files that a killed program left in its folder.
//
// Handles are small positive integers, one numbering for applications, workbooks and
// sheets. A handle that names nothing (or an object of another kind) gives
// excelErr::invalidHandle. All calls are made from one thread (the user-interface thread).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace excelErr {
constexpr int noError = 0;
constexpr int invalidHandle = -2001;
constexpr int badRange = -2002;       // not "A1" or "A1:B2", or outside the sheet
constexpr int badValue = -2003;       // a value the attribute does not take
constexpr int badAttribute = -2004;   // an attribute number this library does not know
constexpr int typeMismatch = -2005;   // data type number and value disagree
constexpr int cannotWrite = -2006;    // no folder where a workbook can be written
constexpr int rangeTooLarge = -2007;  // more cells than one call may touch
constexpr int lastSheet = -2008;      // a workbook keeps at least one sheet
constexpr int nameInUse = -2009;      // another sheet of the workbook has the name
constexpr int badIndex = -2010;
constexpr int nullPointer = -2011;
constexpr int writeFailed = -2012;    // ExcelRpt_FlushAll: a file could not be written
}  // namespace excelErr

// Worksheet attributes (ExcelRpt_SetWorksheetAttribute).
namespace excelSheetAttr {
constexpr int name = 4;
}

// Cell-range attributes (ExcelRpt_SetCellRangeAttribute).
namespace excelRangeAttr {
constexpr int horizontalAlignment = 10;
constexpr int verticalAlignment = 11;
constexpr int fillColour = 12;  // 0xRRGGBB
constexpr int fontColour = 14;  // 0xRRGGBB
constexpr int bold = 16;        // 0 or 1
constexpr int rowHeight = 24;   // points, 0 to 409
constexpr int columnWidth = 25; // characters, 0 to 255
}  // namespace excelRangeAttr

// Alignment values (the spreadsheet program's constants).
namespace excelAlign {
constexpr int general = 1;
constexpr int centre = -4108;
constexpr int left = -4131;
constexpr int right = -4152;
constexpr int top = -4160;
constexpr int bottom = -4107;
constexpr int justify = -4130;
}  // namespace excelAlign

// Data types of ExcelRpt_WriteData and ExcelRpt_SetCellValue.
namespace excelData {
constexpr int intT = 3;
constexpr int doubleT = 5;
constexpr int cString = 115;
}  // namespace excelData

// Where new sheets go in ExcelRpt_WorksheetNew.
namespace excelPosition {
constexpr int afterLast = -1;
}

// Starts an "application": picks the folder its workbooks are written to (see above) and
// checks that a file can be made there. Fails with excelErr::cannotWrite when no folder
// can take one. makeVisible 1 opens each of its workbooks on the desktop after the first
// write (a missing desktop program is not an error).
int ExcelRpt_ApplicationNew(int makeVisible, int* applicationHandle);
// A new workbook of the application with three sheets "Sheet1" to "Sheet3".
int ExcelRpt_WorkbookNew(int applicationHandle, int* workbookHandle);
// A new sheet at position 1 to count + 1 (1 = first), or excelPosition::afterLast.
int ExcelRpt_WorksheetNew(int workbookHandle, int position, int* worksheetHandle);
// attribute excelSheetAttr::name: 1 to 31 characters, none of []:*?/\ and no control
// character, not beginning or ending with an apostrophe, unique in the workbook (any case).
int ExcelRpt_SetWorksheetAttribute(int worksheetHandle, int attribute, const char* value);
// The sheet at 1-based `index` in the workbook's order.
int ExcelRpt_GetWorksheetFromIndex(int workbookHandle, int index, int* worksheetHandle);
// Removes a sheet (not the workbook's last); its handle names nothing afterwards.
int ExcelRpt_WorksheetDelete(int worksheetHandle);
// Sets an attribute on every cell (row, column) of a range such as "A1:E1".
int ExcelRpt_SetCellRangeAttribute(int worksheetHandle, const char* range, int attribute, int value);
int ExcelRpt_SetCellRangeAttribute(int worksheetHandle, const char* range, int attribute, double value);
// Writes rows x columns texts (dataType excelData::cString), row by row, from the range's
// top-left cell; the range must hold them. An empty text empties its cell.
int ExcelRpt_WriteData(int worksheetHandle, const char* range, int dataType, int rows, int columns,
                       const char* const* data);
// Sets every cell of the range to the value.
int ExcelRpt_SetCellValue(int worksheetHandle, const char* range, int dataType, int value);
int ExcelRpt_SetCellValue(int worksheetHandle, const char* range, int dataType, double value);
int ExcelRpt_SetCellValue(int worksheetHandle, const char* range, int dataType, const char* value);
// Copies the table control's cells into the range from its top-left cell: as many rows and
// columns as both have; numeric cells as the numbers they show (at their precision), text
// cells as texts.
int ExcelRpt_WriteDataFromTableControl(int worksheetHandle, const char* range, int panel, int control);

// The folder the next application prefers for its workbooks (empty or null: none).
int ExcelRpt_SetReportFolder(const char* folder);
// Writes every workbook with changes not yet on disk, now, and waits for it (and for the
// desktop's program to have been handed a first-written file). Called at program end. 0,
// or excelErr::writeFailed when some file could not be written.
int ExcelRpt_FlushAll();

// The folders the last ExcelRpt_ApplicationNew tried, in order, each with the reason it
// could not take a workbook; the reason is empty for the folder it took.
struct ExcelFolderTry {
  std::string folder;
  std::string reason;
};
std::vector<ExcelFolderTry> ExcelRpt_GetFoldersTried();

// A failed write not yet told: the workbook, its file and the system's error.
struct ExcelWriteFailure {
  int workbook = 0;
  std::string path;
  std::string error;
};
// Takes the oldest failure not yet taken; false when there is none. A workbook gives one
// failure, then none until a write of it has succeeded again.
bool ExcelRpt_TakeWriteFailure(ExcelWriteFailure& failure);

// ---------------------------------------------------------------------------------------
// For tests and benchmarks.
namespace excelRpt {
// The file of a workbook (empty before its first write or for a bad handle).
std::string workbookPath(int workbookHandle);
// True while the writer thread is writing a file.
bool writerBusy();
// Asks the writer to write every workbook with pending changes now, without waiting.
void requestWrite();
// Waits until the writer has nothing to do. With `flush`, pending changes are written now
// first (as ExcelRpt_FlushAll); without, the writer keeps its coalescing delays.
int waitWriterIdle(bool flush = true);
// Replaces the documents and working folders the applications fall back on (tests point
// them at folders of their own, or at none).
void setFallbackFolders(std::vector<std::string> folders);
// Replaces what opens a workbook on the desktop (null: the desktop's own program).
void setOpenHandler(std::function<void(const std::string& path)> handler);
// Back to the start: waits for the writer, forgets every object without writing it,
// handles numbered from 1 again, default folders and opener.
void reset();

// How long the writer waits before writing changes, as a pure decision (times in seconds
// on one steady clock; a negative lastWriteEnd means never written).
struct WriteTiming {
  double quiet = 0.3;        // wait for this long a pause in the changes ...
  double maxDelay = 6.0;     // ... but no longer than this after the first unwritten change
  double minGap = 1.0;       // between the end of one write and the start of the next,
  double gapFactor = 3.0;    // gapFactor times the last write's duration,
  double maxGap = 6.0;       // but at least minGap and at most maxGap
};
double nextWriteTime(const WriteTiming& t, double firstChange, double lastChange,
                     double lastWriteEnd, double lastWriteDuration);
// A text made fit for a cell: valid UTF-8 (a text that is not UTF-8 taken as Latin-1),
// control characters other than tab and line feed dropped, at most 32,767 characters.
std::string cellText(const char* text);
}  // namespace excelRpt
