// The Excel Report calls: objects by handle, the in-memory sheets, and the writer thread
// that keeps each workbook's file current.
//
// Locking: one mutex guards everything here. The caller's thread holds it while a call
// changes a workbook; the writer thread holds it only to take a snapshot (pointer copies)
// and to note a write's result, never while it writes a file.
#include "platform/excel/excelreport.h"

#include "common/ascii.h"
#include "common/utf8.h"
#include "platform/excel/excelmodel.h"
#include "platform/clock/utility.h"
#include "platform/fileio/tempfile.h"
#include "platform/ui/table.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace xr;

double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------
// Objects.

struct App {
  std::string folder;
  bool visible = false;
};

struct Sheet {
  int book = 0;
  std::string name;
  std::vector<std::shared_ptr<Chunk>> chunks;
  std::vector<uint8_t> shared;  // per chunk: a snapshot holds it, copy before changing
  std::map<int, double> widths;

  Row& row(int r) {
    const auto c = static_cast<std::size_t>(r / chunkRows);
    if (chunks.size() <= c) {
      chunks.resize(c + 1);
      shared.resize(c + 1, 0);
    }
    if (!chunks[c]) {
      chunks[c] = std::make_shared<Chunk>();
    } else if (shared[c]) {
      chunks[c] = std::make_shared<Chunk>(*chunks[c]);
      shared[c] = 0;
    }
    return chunks[c]->rows[static_cast<std::size_t>(r % chunkRows)];
  }
  Cell& cell(int r, int col) {
    Row& rw = row(r);
    if (rw.cells.size() <= static_cast<std::size_t>(col)) rw.cells.resize(static_cast<std::size_t>(col) + 1);
    return rw.cells[static_cast<std::size_t>(col)];
  }
};

struct Book {
  int app = 0;
  bool visible = false;
  std::string folder;
  std::string stamp;              // "YYYY-MM-DD HH-MM-SS" of the workbook's making
  std::vector<int> sheets;        // handles in the workbook's order
  int nextSheetNumber = 1;
  std::vector<Style> styles{Style{}};

  // Writing state.
  std::string path;               // fixed by the first successful write
  uint64_t changeGen = 1;         // a new workbook has something to write
  uint64_t snapGen = 0;           // changeGen of the last snapshot taken
  uint64_t writtenGen = 0;        // changeGen of the last snapshot written
  uint64_t failedGen = 0;         // changeGen of the last snapshot that failed
  uint64_t attemptedFlush = 0;    // flush request the last snapshot answered
  double firstChange = 0, lastChange = 0;
  double lastWriteEnd = -1, lastWriteDuration = 0;
  bool opened = false;
  bool swept = false;             // the folder's leftovers were looked for

  // Failure to tell: set by the first failed write since the last good one.
  bool failing = false;           // the last write failed
  bool failureUntold = false;
  uint64_t failureOrder = 0;
  std::string failurePath, failureError;

  bool dirty() const { return changeGen != writtenGen; }
};

struct RangeRef {
  int top = 0, left = 0, bottom = 0, right = 0;  // 0-based, inclusive
  long long cells() const { return static_cast<long long>(bottom - top + 1) * (right - left + 1); }
};

struct Registry {
  std::mutex mutex;
  std::condition_variable wake;  // the writer: something changed or was asked
  std::condition_variable idle;  // waiters: a write finished
  std::map<int, App> apps;
  std::map<int, Book> books;
  std::map<int, Sheet> sheets;
  int nextHandle = 1;
  std::string reportFolder;
  std::optional<std::vector<std::string>> fallbackFolders;
  std::function<void(const std::string&)> opener;
  std::set<std::string> claimedPaths;
  std::vector<ExcelFolderTry> foldersTried;
  uint64_t failureCount = 0;
  excelRpt::WriteTiming timing;

  std::thread writer;
  bool stopping = false;
  bool busy = false;
  int busyBook = 0;
  uint64_t flushSeq = 0;
  uint64_t generation = 0;  // bumps on reset, so a write of a forgotten book is dropped

  ~Registry() { stopWriter(); }

  void ensureWriter();
  void stopWriter();
  void writerLoop();

  void touch(Book& b) {
    const double now = steadyNow();
    if (b.changeGen == b.snapGen || !b.dirty()) b.firstChange = now;
    ++b.changeGen;
    b.lastChange = now;
    wake.notify_one();
  }
  void touchSheet(const Sheet& s) {
    auto it = books.find(s.book);
    if (it != books.end()) touch(it->second);
  }
};

Registry& reg() {
  static Registry r;
  return r;
}

// ---------------------------------------------------------------------------------------
// Folders and files.

bool isDir(const std::string& p) {
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The system's text for an errno value (thread-safe, unlike strerror).
std::string errorText(int e) { return std::error_code(e, std::generic_category()).message(); }

// Why a folder cannot hold files (an errno value), or 0.
int folderProblem(const std::string& folder) {
  if (folder.empty()) return ENOENT;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Whether a folder takes a workbook: a probe file of a small workbook's size is written,
// synced and removed. An empty file alone would be made on a full disk too. Gives 0 or the
// system's errno value.
int probeFolder(const std::string& folder) {
  if (int e = folderProblem(folder)) return e;
  std::string probe = folder + "/.xlsx-probe-XXXXXX";
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  static const std::array<char, 8192> bytes{};
  int err = 0;
  if (!writeAll(fd, bytes.data(), bytes.size())) err = errno;
  // Some file systems do not sync (EINVAL); their writes have been checked all the same.
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  ::unlink(name.data());
  return err;
}

// The temporary file a workbook is written to before it is renamed over the workbook.
std::string tempPathOf(const std::string& path) {
  const fs::path target(path);
  return (target.parent_path() / ("." + target.filename().string() + ".tmp")).string();
}

bool isTempName(const char* name) {
  static constexpr char tail[] = ".xlsx.tmp";
  const std::size_t size = std::strlen(name), tailSize = sizeof tail - 1;
  return size > tailSize + 1 && name[0] == '.' && std::strcmp(name + size - tailSize, tail) == 0;
}

// Removes the temporary workbook files (".<name>.xlsx.tmp") that no writer holds locked:
// what a program killed during a rewrite left. A writer of a running program holds its
// file's lock from before the first byte until the rename.
void removeLeftovers(const std::string& folder) { removeUnlockedFiles(folder, isTempName); }

// Writes the snapshot to the workbook's temporary file (locked while it is written), syncs
// it and renames it over the workbook. False, with the system's error, on any failure; no
// temporary file is left then.
bool writeWorkbookFile(const BookSnapshot& snap, const std::string& path, std::string& error) {
  const std::string temp = tempPathOf(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errorText(errno);
    return false;
  }
  ::flock(fd, LOCK_EX | LOCK_NB);  // without a lock only another program's sweep could race
  errno = 0;
  std::string writerError;
  bool ok = xr::writeXlsx(snap, temp, writerError);
  if (!ok) {
    // The writer reports its own codes; the system's error is what its file calls left.
    const int e = errno;
    error = e != 0 ? errorText(e) : writerError;
  }
  if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
    ok = false;
    error = errorText(errno);
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errorText(errno);
  }
  if (!ok) ::unlink(temp.c_str());
  ::close(fd);
  return ok;
}

std::string homeFolder() {
  const char* h = std::getenv("HOME");
  return h ? h : "";
}

// The XDG documents folder: user-dirs.dirs when it names one, else ~/Documents.
std::string documentsFolder() {
  const std::string home = homeFolder();
  std::string config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) config = x;
  else if (!home.empty()) config = home + "/.config";
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      const std::string key = "XDG_DOCUMENTS_DIR=";
      if (line.rfind(key, 0) != 0) continue;
      std::string v = line.substr(key.size());
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
      if (isDir(v) && v != home) return v;
    }
  }
  if (!home.empty() && isDir(home + "/Documents")) return home + "/Documents";
  return "";
}

std::vector<std::string> candidateFolders(const Registry& r) {
  std::vector<std::string> c;
  if (!r.reportFolder.empty()) c.push_back(r.reportFolder);
  if (r.fallbackFolders) {
    for (const auto& f : *r.fallbackFolders) c.push_back(f);
  } else {
    if (std::string d = documentsFolder(); !d.empty()) c.push_back(d);
    std::error_code ec;
    if (fs::path w = fs::current_path(ec); !ec) c.push_back(w.string());
  }
  return c;
}

// The desktop's program for the file, when there is a desktop to show it on.
void desktopOpen(const std::string& path) {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa && (std::strcmp(qpa, "offscreen") == 0 || std::strcmp(qpa, "minimal") == 0)) return;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
  // The shell starts xdg-open in the background and returns at once, so nothing is left
  // to reap; a missing xdg-open only fails quietly.
  const char* argv[] = {"/bin/sh", "-c", "command -v xdg-open >/dev/null && xdg-open \"$1\" >/dev/null 2>&1 &",
                        "sh", path.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

std::string fileStamp(const std::tm& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// ---------------------------------------------------------------------------------------
// Range texts: "B7", "A1:E1", with optional $ signs, letters in any case.

bool parseCellRef(const char*& p, int& row, int& col) {
  if (*p == '$') ++p;
  long c = 0;
  int letters = 0;
  while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
    const int v = (*p >= 'a' ? *p - 'a' : *p - 'A') + 1;
    c = c * 26 + v;
    if (++letters > 3 || c > maxColumns) return false;
    ++p;
  }
  if (letters == 0) return false;
  if (*p == '$') ++p;
  long r = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    r = r * 10 + (*p - '0');
    if (++digits > 7 || r > maxRows) return false;
    ++p;
  }
  if (digits == 0 || r < 1) return false;
  row = static_cast<int>(r - 1);
  col = static_cast<int>(c - 1);
  return true;
}

bool parseRange(const char* text, RangeRef& out) {
  if (!text) return false;
  const char* p = text;
  int r1, c1;
  if (!parseCellRef(p, r1, c1)) return false;
  int r2 = r1, c2 = c1;
  if (*p == ':') {
    ++p;
    if (!parseCellRef(p, r2, c2)) return false;
  }
  if (*p != '\0') return false;
  out.top = std::min(r1, r2);
  out.bottom = std::max(r1, r2);
  out.left = std::min(c1, c2);
  out.right = std::max(c1, c2);
  return true;
}

// ---------------------------------------------------------------------------------------
// Lookups (the registry's lock held).

template <class Map>
typename Map::mapped_type* entryOf(Map& m, int h) {
  auto it = m.find(h);
  return it == m.end() ? nullptr : &it->second;
}
App* appOf(Registry& r, int h) { return entryOf(r.apps, h); }
Book* bookOf(Registry& r, int h) { return entryOf(r.books, h); }
Sheet* sheetOf(Registry& r, int h) { return entryOf(r.sheets, h); }

// The sheet and the range a call names, or why not: 0, excelErr::invalidHandle or
// excelErr::badRange.
int sheetAndRange(Registry& r, int sheetHandle, const char* range, Sheet*& s, RangeRef& rg) {
  s = sheetOf(r, sheetHandle);
  if (!s) return excelErr::invalidHandle;
  return parseRange(range, rg) ? 0 : excelErr::badRange;
}

// What a cell-value call with a data type it cannot take gives: the handle is checked first.
int refusedDataType(int sheetHandle) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  return sheetOf(r, sheetHandle) ? excelErr::typeMismatch : excelErr::invalidHandle;
}

int utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

bool validSheetName(const std::string& name) {
  if (name.empty() || utf8Length(name) > 31) return false;
  if (name.front() == '\'' || name.back() == '\'') return false;
  for (unsigned char ch : name) {
    if (ch < 0x20 || ch == 0x7F) return false;
    if (std::strchr("[]:*?/\\", ch)) return false;
  }
  return true;
}

uint16_t styleIndex(Book& b, const Style& s) {
  for (std::size_t i = 0; i < b.styles.size(); ++i)
    if (b.styles[i] == s) return static_cast<uint16_t>(i);
  if (b.styles.size() >= 60000) return 0;  // far beyond any use; keep the default
  b.styles.push_back(s);
  return static_cast<uint16_t>(b.styles.size() - 1);
}

// Sets one style attribute on every cell of the range.
int styleRange(Registry& r, Sheet& sheet, const RangeRef& rg, int attribute, int value) {
  Book* b = bookOf(r, sheet.book);
  if (!b) return excelErr::invalidHandle;
  if (rg.cells() > maxCellsPerCall) return excelErr::rangeTooLarge;
  auto apply = [&](Style s) {
    switch (attribute) {
      case excelRangeAttr::horizontalAlignment: s.hAlign = value == excelAlign::general ? 0 : value; break;
      case excelRangeAttr::verticalAlignment: s.vAlign = value; break;
      case excelRangeAttr::fillColour: s.fill = value; break;
      case excelRangeAttr::fontColour: s.font = value; break;
      case excelRangeAttr::bold: s.bold = value != 0; break;
      default: break;
    }
    return s;
  };
  // Old style -> new style, for the few styles a range holds.
  std::vector<std::pair<uint16_t, uint16_t>> map;
  for (int row = rg.top; row <= rg.bottom; ++row) {
    for (int col = rg.left; col <= rg.right; ++col) {
      Cell& c = sheet.cell(row, col);
      auto it = std::find_if(map.begin(), map.end(), [&](const auto& m) { return m.first == c.style; });
      if (it == map.end()) {
        const Style updated = apply(b->styles[c.style]);
        map.emplace_back(c.style, styleIndex(*b, updated));
        it = map.end() - 1;
      }
      c.style = it->second;
    }
  }
  r.touch(*b);
  return 0;
}

bool alignmentOk(int attribute, int value) {
  using namespace excelAlign;
  if (attribute == excelRangeAttr::horizontalAlignment)
    return value == general || value == centre || value == left || value == right || value == justify;
  return value == centre || value == top || value == bottom || value == justify;
}

int setRangeAttribute(int sheetHandle, const char* range, int attribute, double value) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Sheet* s = nullptr;
  RangeRef rg;
  if (int e = sheetAndRange(r, sheetHandle, range, s, rg)) return e;
  if (!std::isfinite(value)) return excelErr::badValue;
  switch (attribute) {
    case excelRangeAttr::rowHeight: {
      if (value < 0 || value > 409) return excelErr::badValue;
      for (int row = rg.top; row <= rg.bottom; ++row) s->row(row).height = value;
      r.touchSheet(*s);
      return 0;
    }
    case excelRangeAttr::columnWidth: {
      if (value < 0 || value > 255) return excelErr::badValue;
      for (int col = rg.left; col <= rg.right; ++col) s->widths[col] = value;
      r.touchSheet(*s);
      return 0;
    }
    case excelRangeAttr::horizontalAlignment:
    case excelRangeAttr::verticalAlignment:
    case excelRangeAttr::fillColour:
    case excelRangeAttr::fontColour:
    case excelRangeAttr::bold: {
      if (value != std::floor(value) || std::fabs(value) > 0x7FFFFFFF) return excelErr::badValue;
      const int v = static_cast<int>(value);
      if ((attribute == excelRangeAttr::horizontalAlignment || attribute == excelRangeAttr::verticalAlignment) &&
          !alignmentOk(attribute, v))
        return excelErr::badValue;
      if ((attribute == excelRangeAttr::fillColour || attribute == excelRangeAttr::fontColour) &&
          (v < 0 || v > 0xFFFFFF))
        return excelErr::badValue;
      return styleRange(r, *s, rg, attribute, v);
    }
    default: return excelErr::badAttribute;
  }
}

void putNumber(Cell& c, double v) {
  if (std::isfinite(v)) {
    c.kind = CellKind::number;
    c.number = v;
    c.text.clear();
  } else {
    // A cell cannot hold these as numbers; keep them readable as text.
    c.kind = CellKind::text;
    c.text = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  }
}

void putText(Cell& c, std::string text) {
  if (text.empty()) {
    c.kind = CellKind::empty;
    c.text.clear();
  } else {
    c.kind = CellKind::text;
    c.text = std::move(text);
  }
}

// Every cell of the range to one value.
template <class Put>
int fillRange(int sheetHandle, const char* range, Put put) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Sheet* s = nullptr;
  RangeRef rg;
  if (int e = sheetAndRange(r, sheetHandle, range, s, rg)) return e;
  if (rg.cells() > maxCellsPerCall) return excelErr::rangeTooLarge;
  for (int row = rg.top; row <= rg.bottom; ++row)
    for (int col = rg.left; col <= rg.right; ++col) put(s->cell(row, col));
  r.touchSheet(*s);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The writer thread.

void Registry::ensureWriter() {
  if (!writer.joinable()) {
    stopping = false;
    writer = std::thread([this] { writerLoop(); });
  }
}

void Registry::stopWriter() {
  {
    std::lock_guard lock(mutex);
    if (!writer.joinable()) return;
    ++flushSeq;  // the last changes go out before the thread ends
    stopping = true;
    wake.notify_all();
  }
  writer.join();
}

void Registry::writerLoop() {
  std::unique_lock lock(mutex);
  for (;;) {
    // The book whose write is due first.
    const double now = steadyNow();
    int due = 0;
    double dueAt = 0;
    for (auto& [h, b] : books) {
      if (!b.dirty()) continue;
      double at;
      if (b.attemptedFlush < flushSeq) at = now;  // asked for now
      else if (stopping) continue;                // already tried at the end
      else if (b.failedGen == b.changeGen) at = b.lastWriteEnd + timing.maxGap;  // retry
      else at = excelRpt::nextWriteTime(timing, b.firstChange, b.lastChange, b.lastWriteEnd, b.lastWriteDuration);
      if (due == 0 || at < dueAt) {
        due = h;
        dueAt = at;
      }
    }
    if (due == 0) {
      idle.notify_all();
      if (stopping) return;
      wake.wait(lock);
      continue;
    }
    if (dueAt > now) {
      idle.notify_all();
      wake.wait_for(lock, std::chrono::duration<double>(dueAt - now));
      continue;
    }

    // Snapshot: pointer copies; the chunks it holds are copied before their next change.
    Book& b = books[due];
    BookSnapshot snap;
    snap.styles = b.styles;
    for (int sh : b.sheets) {
      Sheet& s = sheets[sh];
      SheetSnapshot ss;
      ss.name = s.name;
      ss.widths = s.widths;
      ss.chunks.assign(s.chunks.begin(), s.chunks.end());
      std::fill(s.shared.begin(), s.shared.end(), 1);
      snap.sheets.push_back(std::move(ss));
    }
    const uint64_t gen = b.changeGen;
    b.snapGen = gen;
    b.attemptedFlush = flushSeq;
    std::string path = b.path;
    const std::string folder = b.folder;
    const std::string firstSheet = snap.sheets.empty() ? "Sheet" : snap.sheets.front().name;
    const std::string stamp = b.stamp;
    const uint64_t myGeneration = generation;
    const bool sweep = !b.swept;
    b.swept = true;
    busy = true;
    busyBook = due;
    lock.unlock();

    // The file: named once, at the first write that succeeds.
    const double start = steadyNow();
    bool ok = false;
    bool first = path.empty();
    std::string error;
    if (int e = folderProblem(folder)) {
      error = errorText(e);
    } else {
      if (sweep) removeLeftovers(folder);
      if (first) {
        lock.lock();
        for (int n = 1;; ++n) {
          std::string name = firstSheet + " " + stamp + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".xlsx";
          std::string candidate = folder + "/" + name;
          std::error_code ec;
          if (!claimedPaths.count(candidate) && !fs::exists(candidate, ec)) {
            path = candidate;
            break;
          }
        }
        claimedPaths.insert(path);
        lock.unlock();
      }
      ok = writeWorkbookFile(snap, path, error);
    }
    const double end = steadyNow();
    snap = BookSnapshot{};  // release the chunks before the lock: nothing else needs them

    lock.lock();
    bool openIt = false;
    auto it = books.find(due);
    if (generation == myGeneration && it != books.end()) {
      Book& bk = it->second;
      bk.lastWriteEnd = end;
      bk.lastWriteDuration = end - start;
      if (ok) {
        bk.writtenGen = gen;
        bk.path = path;
        bk.failing = bk.failureUntold = false;  // a failure now past is not told late
        if (!bk.opened && bk.visible && !stopping) openIt = bk.opened = true;
      } else {
        bk.failedGen = gen;
        if (first && !path.empty()) claimedPaths.erase(path);
        if (!bk.failing) {
          bk.failing = bk.failureUntold = true;
          bk.failureOrder = ++failureCount;
          bk.failurePath = path.empty() ? folder : path;
          bk.failureError = error.empty() ? "unknown error" : error;
        }
      }
    }
    // Still busy while the desktop's program is handed the file: a flush returns only
    // after that, so nothing the opener does outlives a flush or a reset.
    if (openIt) {
      auto handler = this->opener;
      lock.unlock();
      if (handler) handler(path);
      else desktopOpen(path);
      lock.lock();
    }
    busy = false;
    busyBook = 0;
    idle.notify_all();
  }
}

// ---------------------------------------------------------------------------------------
// The calls.

int ExcelRpt_ApplicationNew(int makeVisible, int* applicationHandle) {
  if (!applicationHandle) return excelErr::nullPointer;
  Registry& r = reg();
  std::vector<std::string> folders;
  {
    std::lock_guard lock(r.mutex);
    folders = candidateFolders(r);
  }
  // The probes write to disk: the writer thread is not held up meanwhile.
  std::vector<ExcelFolderTry> tried;
  std::string chosen;
  for (const std::string& folder : folders) {
    const int e = probeFolder(folder);
    tried.push_back({folder, e ? errorText(e) : std::string()});
    if (e == 0) {
      chosen = folder;
      break;
    }
  }
  std::lock_guard lock(r.mutex);
  r.foldersTried = std::move(tried);
  if (chosen.empty()) return excelErr::cannotWrite;
  const int h = r.nextHandle++;
  r.apps[h] = App{chosen, makeVisible != 0};
  *applicationHandle = h;
  return 0;
}

int ExcelRpt_WorkbookNew(int applicationHandle, int* workbookHandle) {
  if (!workbookHandle) return excelErr::nullPointer;
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  App* app = appOf(r, applicationHandle);
  if (!app) return excelErr::invalidHandle;
  const int h = r.nextHandle++;
  Book& b = r.books[h];
  b.app = applicationHandle;
  b.visible = app->visible;
  b.folder = app->folder;
  b.stamp = fileStamp(vclock::now());
  b.firstChange = b.lastChange = steadyNow();
  // A new workbook brings three sheets, as a spreadsheet program's does.
  for (int i = 0; i < 3; ++i) {
    const int sh = r.nextHandle++;
    Sheet& s = r.sheets[sh];
    s.book = h;
    s.name = "Sheet" + std::to_string(b.nextSheetNumber++);
    b.sheets.push_back(sh);
  }
  *workbookHandle = h;
  r.ensureWriter();
  r.wake.notify_one();
  return 0;
}

int ExcelRpt_WorksheetNew(int workbookHandle, int position, int* worksheetHandle) {
  if (!worksheetHandle) return excelErr::nullPointer;
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Book* b = bookOf(r, workbookHandle);
  if (!b) return excelErr::invalidHandle;
  const int count = static_cast<int>(b->sheets.size());
  if (position != excelPosition::afterLast && (position < 1 || position > count + 1)) return excelErr::badIndex;
  // The next free "SheetN" name (a user may have taken one by renaming).
  std::string name;
  for (;;) {
    name = "Sheet" + std::to_string(b->nextSheetNumber++);
    bool taken = false;
    for (int sh : b->sheets) taken = taken || ascii::equalsNoCase(r.sheets[sh].name, name);
    if (!taken) break;
  }
  const int h = r.nextHandle++;
  Sheet& s = r.sheets[h];
  s.book = workbookHandle;
  s.name = name;
  const auto at = position == excelPosition::afterLast ? b->sheets.end() : b->sheets.begin() + (position - 1);
  b->sheets.insert(at, h);
  r.touch(*b);
  *worksheetHandle = h;
  return 0;
}

int ExcelRpt_SetWorksheetAttribute(int worksheetHandle, int attribute, const char* value) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Sheet* s = sheetOf(r, worksheetHandle);
  if (!s) return excelErr::invalidHandle;
  if (attribute != excelSheetAttr::name) return excelErr::badAttribute;
  if (!value) return excelErr::nullPointer;
  const std::string name = excelRpt::cellText(value);
  if (name != value || !validSheetName(name)) return excelErr::badValue;
  Book* b = bookOf(r, s->book);
  if (!b) return excelErr::invalidHandle;
  for (int sh : b->sheets)
    if (sh != worksheetHandle && ascii::equalsNoCase(r.sheets[sh].name, name)) return excelErr::nameInUse;
  s->name = name;
  r.touch(*b);
  return 0;
}

int ExcelRpt_GetWorksheetFromIndex(int workbookHandle, int index, int* worksheetHandle) {
  if (!worksheetHandle) return excelErr::nullPointer;
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Book* b = bookOf(r, workbookHandle);
  if (!b) return excelErr::invalidHandle;
  if (index < 1 || index > static_cast<int>(b->sheets.size())) return excelErr::badIndex;
  *worksheetHandle = b->sheets[static_cast<std::size_t>(index - 1)];
  return 0;
}

int ExcelRpt_WorksheetDelete(int worksheetHandle) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Sheet* s = sheetOf(r, worksheetHandle);
  if (!s) return excelErr::invalidHandle;
  Book* b = bookOf(r, s->book);
  if (!b) return excelErr::invalidHandle;
  if (b->sheets.size() <= 1) return excelErr::lastSheet;
  b->sheets.erase(std::remove(b->sheets.begin(), b->sheets.end(), worksheetHandle), b->sheets.end());
  r.sheets.erase(worksheetHandle);  // any snapshot keeps its own chunk pointers
  r.touch(*b);
  return 0;
}

int ExcelRpt_SetCellRangeAttribute(int worksheetHandle, const char* range, int attribute, int value) {
  return setRangeAttribute(worksheetHandle, range, attribute, static_cast<double>(value));
}

int ExcelRpt_SetCellRangeAttribute(int worksheetHandle, const char* range, int attribute, double value) {
  return setRangeAttribute(worksheetHandle, range, attribute, value);
}

int ExcelRpt_WriteData(int worksheetHandle, const char* range, int dataType, int rows, int columns,
                       const char* const* data) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Sheet* s = nullptr;
  RangeRef rg;
  if (int e = sheetAndRange(r, worksheetHandle, range, s, rg)) return e;
  if (dataType != excelData::cString) return excelErr::typeMismatch;
  if (rows < 0 || columns < 0) return excelErr::badValue;
  if (rows == 0 || columns == 0) return 0;
  if (!data) return excelErr::nullPointer;
  if (rows > rg.bottom - rg.top + 1 || columns > rg.right - rg.left + 1) return excelErr::badRange;
  if (static_cast<long long>(rows) * columns > maxCellsPerCall) return excelErr::rangeTooLarge;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      const char* t = data[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(j)];
      putText(s->cell(rg.top + i, rg.left + j), excelRpt::cellText(t ? t : ""));
    }
  r.touchSheet(*s);
  return 0;
}

int ExcelRpt_SetCellValue(int worksheetHandle, const char* range, int dataType, int value) {
  if (dataType == excelData::doubleT)
    return ExcelRpt_SetCellValue(worksheetHandle, range, dataType, static_cast<double>(value));
  if (dataType != excelData::intT) {
    return refusedDataType(worksheetHandle);
  }
  return fillRange(worksheetHandle, range, [value](Cell& c) { putNumber(c, value); });
}

int ExcelRpt_SetCellValue(int worksheetHandle, const char* range, int dataType, double value) {
  if (dataType != excelData::doubleT && dataType != excelData::intT) {
    return refusedDataType(worksheetHandle);
  }
  return fillRange(worksheetHandle, range, [value](Cell& c) { putNumber(c, value); });
}

int ExcelRpt_SetCellValue(int worksheetHandle, const char* range, int dataType, const char* value) {
  if (dataType != excelData::cString) {
    return refusedDataType(worksheetHandle);
  }
  const std::string text = excelRpt::cellText(value ? value : "");
  return fillRange(worksheetHandle, range, [&text](Cell& c) { putText(c, text); });
}

int ExcelRpt_WriteDataFromTableControl(int worksheetHandle, const char* range, int panel, int control) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Sheet* s = nullptr;
  RangeRef rg;
  if (int e = sheetAndRange(r, worksheetHandle, range, s, rg)) return e;
  int err = 0;
  const TableModel* table = vp::tableOf(panel, control, err);
  if (!table) return err < 0 ? err : excelErr::invalidHandle;
  const int rows = std::min(table->rowCount(), rg.bottom - rg.top + 1);
  const int cols = std::min(table->columnCount(), rg.right - rg.left + 1);
  if (static_cast<long long>(rows) * std::max(cols, 0) > maxCellsPerCall) return excelErr::rangeTooLarge;
  for (int i = 0; i < rows; ++i) {
    Row& row = s->row(rg.top + i);
    if (row.cells.size() < static_cast<std::size_t>(rg.left + cols)) row.cells.resize(static_cast<std::size_t>(rg.left + cols));
    for (int j = 0; j < cols; ++j) {
      const TableModel::Cell& tc = table->cell(i, j);
      Cell& c = row.cells[static_cast<std::size_t>(rg.left + j)];
      if (tc.isText) putText(c, excelRpt::cellText(tc.text.c_str()));
      else putNumber(c, TableModel::shownNumber(tc.number, tc.format, tc.precision));
    }
  }
  r.touchSheet(*s);
  return 0;
}

int ExcelRpt_SetReportFolder(const char* folder) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  r.reportFolder = folder ? folder : "";
  return 0;
}

int ExcelRpt_FlushAll() { return excelRpt::waitWriterIdle(true); }

std::vector<ExcelFolderTry> ExcelRpt_GetFoldersTried() {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  return r.foldersTried;
}

bool ExcelRpt_TakeWriteFailure(ExcelWriteFailure& failure) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Book* oldest = nullptr;
  int handle = 0;
  for (auto& [h, b] : r.books)
    if (b.failureUntold && (!oldest || b.failureOrder < oldest->failureOrder)) {
      oldest = &b;
      handle = h;
    }
  if (!oldest) return false;
  oldest->failureUntold = false;
  failure = ExcelWriteFailure{handle, oldest->failurePath, oldest->failureError};
  return true;
}

// ---------------------------------------------------------------------------------------
// Tests and benchmarks.

namespace excelRpt {

std::string workbookPath(int workbookHandle) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  Book* b = bookOf(r, workbookHandle);
  return b ? b->path : std::string();
}

bool writerBusy() {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  return r.busy;
}

void requestWrite() {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  ++r.flushSeq;
  r.wake.notify_all();
}

int waitWriterIdle(bool flush) {
  Registry& r = reg();
  std::unique_lock lock(r.mutex);
  if (!r.writer.joinable()) return 0;
  uint64_t seq = r.flushSeq;
  if (flush) {
    seq = ++r.flushSeq;
    r.wake.notify_all();
  }
  auto settled = [&] {
    if (r.busy) return false;
    for (auto& [h, b] : r.books) {
      if (!b.dirty()) continue;
      if (flush && b.attemptedFlush < seq) return false;
      if (!flush && b.failedGen != b.changeGen) return false;
    }
    return true;
  };
  r.idle.wait(lock, settled);
  for (auto& [h, b] : r.books)
    if (b.dirty()) return excelErr::writeFailed;
  return 0;
}

void setFallbackFolders(std::vector<std::string> folders) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  r.fallbackFolders = std::move(folders);
}

void setOpenHandler(std::function<void(const std::string&)> handler) {
  Registry& r = reg();
  std::lock_guard lock(r.mutex);
  r.opener = std::move(handler);
}

void reset() {
  Registry& r = reg();
  std::unique_lock lock(r.mutex);
  r.idle.wait(lock, [&] { return !r.busy; });
  ++r.generation;
  r.apps.clear();
  r.books.clear();
  r.sheets.clear();
  r.nextHandle = 1;
  r.reportFolder.clear();
  r.fallbackFolders.reset();
  r.opener = nullptr;
  r.claimedPaths.clear();
  r.foldersTried.clear();
  r.failureCount = 0;
  r.timing = WriteTiming{};
}

double nextWriteTime(const WriteTiming& t, double firstChange, double lastChange, double lastWriteEnd,
                     double lastWriteDuration) {
  double due = lastChange + t.quiet;
  if (lastWriteEnd >= 0) {
    const double gap = std::clamp(t.gapFactor * lastWriteDuration, t.minGap, t.maxGap);
    due = std::max(due, lastWriteEnd + gap);
  }
  return std::min(due, firstChange + t.maxDelay);
}

std::string cellText(const char* text) {
  std::string out;
  if (!text) return out;
  // Decoded as the screen and the printer decode it, then what a cell does not take is
  // dropped: control characters other than tab and line feed, C1 controls, U+FFFE, U+FFFF.
  const std::string utf = utf8::decode(text);
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf[k]); };
  int chars = 0;
  for (std::size_t i = 0; i < utf.size() && chars < 32767;) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      if ((b >= 0x20 && b != 0x7F) || b == '\t' || b == '\n') {
        out.push_back(static_cast<char>(b));
        ++chars;
      }
      ++i;
      continue;
    }
    const std::size_t len = std::max<std::size_t>(utf8::letterLength(utf, i), 1);  // valid: never 0
    const bool c1 = b == 0xC2 && byte(i + 1) < 0xA0;
    const bool nonCharacter = len == 3 && b == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE;
    if (!c1 && !nonCharacter) {
      out.append(utf, i, len);
      ++chars;
    }
    i += len;
  }
  return out;
}

}  // namespace excelRpt
