// The test hook (see testhook.h): a Unix-domain socket served from the Qt event loop, and
// a backend around the desktop one that answers popups from a script.
#include "platform/qt/testhook.h"

#include "platform/qt/qt_backend.h"
#include "platform/qt/serial_qt.h"
#include "platform/ui/core_state.h"
#include "platform/ui/graph.h"
#include "platform/ui/print.h"
#include "platform/ui/table.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QSpinBox>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace vpqt {
namespace {

// A backslash is doubled before tab, newline and carriage return become backslash letters, so a
// reply stays on one line and its fields can be split on raw tabs. Text that already holds a
// backslash followed by t comes out as three characters and cannot be read back as an escaped tab.
std::string escaped(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Fields are escaped and then joined with raw tabs, so a tab inside a field never splits it. For
// example, {"a", "b<tab>c"} becomes a, a tab, then b\tc as literal text.
std::string joined(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '\t';
    out += escaped(fields[i]);
  }
  return out;
}

// One popup the program raised. kind is "message", "confirm", "prompt" or "file". answer holds
// what the script supplied: empty for messages and "<cancel>" for a cancelled prompt or file
// choice.
struct PopupRecord {
  std::string kind, title, text, answer;
};

// Wraps the desktop backend. Windows, the event loop, rendering and printing pass straight to
// inner_. Popups are never shown: they are answered from queues the client fills with answer-*
// commands and logged in popups_ for the popups command. If the socket cannot be set up, listen_
// stays -1 and the program runs with no hook.
class HookBackend : public vp::Backend {
 public:
  HookBackend(std::unique_ptr<vp::Backend> inner, const std::string& path)
      : inner_(std::move(inner)), path_(path) {
    listen();
  }
  // The notifiers are deleted before their descriptors are closed. The socket file is removed only
  // when bind and listen succeeded.
  ~HookBackend() override {
    delete clientNotifier_;
    delete listenNotifier_;
    if (client_ >= 0) ::close(client_);
    if (listen_ >= 0) {
      ::close(listen_);
      ::unlink(path_.c_str());
    }
  }

  // ---- everything the user sees goes to the desktop backend
  void panelLoaded(int p) override { inner_->panelLoaded(p); }
  void panelDiscarded(int p) override { inner_->panelDiscarded(p); }
  void panelShown(int p, bool v) override { inner_->panelShown(p, v); }
  void panelChanged(int p) override { inner_->panelChanged(p); }
  void controlChanged(int p, int c) override { inner_->controlChanged(p, c); }
  void menuBarLoaded(int m) override { inner_->menuBarLoaded(m); }
  void timerChanged(int p, int c) override { inner_->timerChanged(p, c); }
  int run() override { return inner_->run(); }
  void quit(int code) override { inner_->quit(code); }
  bool renderPanel(int p, vp::PanelImage& i) override { return inner_->renderPanel(p, i); }
  bool renderControl(int p, int c, bool l, vp::PanelImage& i) override { return inner_->renderControl(p, c, l, i); }
  vp::Printer* printer() override { return inner_->printer(); }

  // ---- popups: answered from the script and recorded, never shown
  void messagePopup(const std::string& title, const std::string& text) override {
    // Only logged, with an empty answer, so the program never waits on it.
    popups_.push_back({"message", title, text, ""});
  }
  // A message that does not wait: recorded like the others; while messages are held it
  // stays open until close-messages.
  int showMessage(const std::string& title, const std::string& text) override {
    // When messages are not held, the 0 returned names no open message. When they are held, each
    // message gets the next id counting from 1, and messageOpen reports that id until
    // close-messages.
    popups_.push_back({"message", title, text, ""});
    if (!holdMessages_) return 0;
    openMessages_.push_back(++lastMessageId_);
    return lastMessageId_;
  }
  bool messageOpen(int id) override {
    return std::find(openMessages_.begin(), openMessages_.end(), id) != openMessages_.end();
  }
  // Each confirm takes the oldest queued answer. With nothing queued, the answer is 0, and that 0
  // is what gets logged.
  int confirmPopup(const std::string& title, const std::string& text) override {
    int answer = 0;
    if (!confirms_.empty()) {
      answer = confirms_.front();
      confirms_.pop_front();
    }
    popups_.push_back({"confirm", title, text, std::to_string(answer)});
    return answer;
  }
  int promptPopup(const std::string& title, const std::string& text, std::string& answer) override {
    // A queued (true, text) gives text and 1. A queued cancel sets answer to "" and returns 0. An
    // empty queue leaves answer untouched and returns 0. Both of the last two are logged as
    // "<cancel>".
    bool given = !prompts_.empty() && prompts_.front().first;
    if (!prompts_.empty()) {
      answer = prompts_.front().second;
      prompts_.pop_front();
    }
    popups_.push_back({"prompt", title, text, given ? answer : std::string("<cancel>")});
    return given ? 1 : 0;
  }
  vp::FileSelectAnswer fileSelectPopup(const vp::FileSelectRequest& r) override {
    // An empty queue or a queued empty path (answer-file-cancel) gives noFile. Otherwise stat
    // decides the result: a path that does not exist yet comes back as newFile, as when saving
    // under a new name.
    vp::FileSelectAnswer a{fileSel::noFile, ""};
    if (!files_.empty()) {
      a.path = files_.front();
      files_.pop_front();
      if (!a.path.empty()) {
        struct stat st{};
        a.result = ::stat(a.path.c_str(), &st) == 0 ? fileSel::existingFile : fileSel::newFile;
      }
    }
    popups_.push_back({"file", r.title, r.defaultFileSpec, a.result == fileSel::noFile ? "<cancel>" : a.path});
    return a;
  }

 private:
  // ---- the socket
  void listen() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy below includes the terminating zero byte, so the path must be strictly shorter than
    // sun_path.
    if (path_.size() >= sizeof addr.sun_path) return;  // too long for a socket address: off
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_ < 0) return;
    ::unlink(path_.c_str());
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 1) != 0) {
      ::close(listen_);
      listen_ = -1;
      return;
    }
    // The event loop calls accept() whenever a connection is waiting. The backlog of 1 above
    // allows one pending connection.
    listenNotifier_ = new QSocketNotifier(listen_, QSocketNotifier::Read);
    QObject::connect(listenNotifier_, &QSocketNotifier::activated, listenNotifier_, [this] { accept(); });
  }

  void accept() {
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // A new connection replaces the old one, and any partial command left from the old client is
    // discarded.
    dropClient();  // one client at a time: the newest wins
    client_ = fd;
    input_.clear();
    clientNotifier_ = new QSocketNotifier(client_, QSocketNotifier::Read);
    QObject::connect(clientNotifier_, &QSocketNotifier::activated, clientNotifier_, [this] { readClient(); });
  }

  // dropClient can run inside readClient, which is the notifier's own signal, so the notifier is
  // disabled and deleted later rather than at once.
  void dropClient() {
    if (clientNotifier_) {
      clientNotifier_->setEnabled(false);
      clientNotifier_->deleteLater();
      clientNotifier_ = nullptr;
    }
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

  void readClient() {
    char buf[4096];
    for (;;) {
      // The socket is non-blocking, so reading continues until EAGAIN empties it. End of file, any
      // other error, or more than 1 MiB buffered without being consumed drops the client.
      ssize_t n = ::read(client_, buf, sizeof buf);
      if (n > 0) {
        input_.append(buf, static_cast<std::size_t>(n));
        if (input_.size() > (1u << 20)) return dropClient();  // no line is that long
        continue;
      }
      if (n == 0) return dropClient();
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return dropClient();
    }
    // A command may run callbacks that spin the event loop; no second command meanwhile.
    clientNotifier_->setEnabled(false);
    // Checking client_ here matters because a command or a failed reply can drop the client
    // mid-batch. A trailing partial line stays in input_ until the rest arrives.
    for (std::size_t eol; client_ >= 0 && (eol = input_.find('\n')) != std::string::npos;) {
      std::string line = input_.substr(0, eol);
      input_.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      reply(handle(line));
    }
    // The notifier is null here if the client was dropped during the batch.
    if (clientNotifier_) clientNotifier_->setEnabled(true);
  }

  // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE. When the send
  // buffer is full, the reply waits up to 5 seconds for room and then gives up on the client.
  void reply(const std::string& text) {
    if (client_ < 0) return;
    std::string out = text + "\n";
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::send(client_, out.data() + done, out.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        pollfd p{client_, POLLOUT, 0};
        if (::poll(&p, 1, 5000) <= 0) return dropClient();
      } else {
        return dropClient();
      }
    }
  }

  // ---- the commands
  static std::vector<std::string> split(const std::string& line, std::size_t maxWords, std::string& rest) {
    // Takes up to maxWords space-separated words, skipping runs of spaces, then drops exactly one
    // space and keeps the remainder verbatim. For example, "answer-prompt  x" with maxWords 1
    // gives ["answer-prompt"] and rest " x", so leading spaces in an answer survive.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (words.size() < maxWords) {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i >= line.size()) break;
      std::size_t j = line.find(' ', i);
      if (j == std::string::npos) j = line.size();
      words.push_back(line.substr(i, j - i));
      i = j;
    }
    if (i < line.size() && line[i] == ' ') ++i;
    rest = i < line.size() ? line.substr(i) : std::string();
    return words;
  }

  static bool toInt(const std::string& s, int& out) {
    // The whole string must be a base-10 number within these bounds. "12x", "" and out-of-range
    // values are refused, and so is -2147483648.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || errno || v < -2147483647L || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
  }

  // A panel by resource number (newest loaded) or "#handle"; 0 when none.
  static int panelOf(const std::string& name) {
    int n = 0;
    if (!name.empty() && name[0] == '#') return toInt(name.substr(1), n) && vp::findPanel(n) ? n : 0;
    if (!toInt(name, n)) return 0;
    int found = 0;
    // When several loaded panels share the resource number, the highest handle wins.
    for (int h : vp::panelHandles())
      if (const vp::Panel* p = vp::findPanel(h); p && p->resourceId == n && h > found) found = h;
    return found;
  }

  // The first word is the command, and the rest is its argument text. Every reply starts with "ok"
  // or "err".
  std::string handle(const std::string& line) {
    std::string rest;
    std::vector<std::string> w = split(line, 1, rest);
    if (w.empty()) return "err empty command";
    const std::string& cmd = w[0];
    const std::string args = rest;

    if (cmd == "ping") return "ok";
    if (cmd == "panels") {
      std::vector<std::string> items;
      for (int h : vp::panelHandles()) {
        const vp::Panel* p = vp::findPanel(h);
        if (!p) continue;
        items.push_back(std::to_string(h) + " " + std::to_string(p->resourceId) + " " + (p->visible ? "1 " : "0 ") + p->title);
      }
      return "ok " + joined(items);
    }
    if (cmd == "tick") {
      int n = 1;
      // With no count, one tick runs. A count of 0 does nothing, and counts above 100000 are
      // refused.
      if (!args.empty() && (!toInt(args, n) || n < 0 || n > 100000)) return "err bad count";
      // Timers on command only: a vanished serial device is looked for with each tick, as
      // it would be once a timer second.
      for (int i = 0; i < n; ++i) {
        if (timerSecondMs() <= 0) probeLostSerialDevices();
        vp::tickTimers();
      }
      return "ok";
    }
    if (cmd == "popups") {
      int from = 0;
      if (!args.empty() && (!toInt(args, from) || from < 0)) return "err bad index";
      // The total number of popups comes first, so a script can ask next time from where it
      // stopped. It is followed by four fields per popup from index from onward. An index past the
      // end returns only the total.
      std::vector<std::string> fields{std::to_string(popups_.size())};
      for (std::size_t i = static_cast<std::size_t>(from); i < popups_.size(); ++i) {
        const PopupRecord& r = popups_[i];
        fields.insert(fields.end(), {r.kind, r.title, r.text, r.answer});
      }
      return "ok " + joined(fields);
    }
    if (cmd == "hold-messages") {
      int v = 0;
      if (!toInt(args, v)) return "err bad answer";
      // Any nonzero number turns holding on, and 0 turns it off.
      holdMessages_ = v != 0;
      return "ok";
    }
    if (cmd == "close-messages") {
      // Ids keep counting after this, so an old id never names a new message.
      openMessages_.clear();
      return "ok";
    }
    if (cmd == "open-messages") return "ok " + std::to_string(openMessages_.size());
    if (cmd == "answer-file") {
      if (args.empty()) return "err no path";
      files_.push_back(args);
      return "ok";
    }
    if (cmd == "answer-file-cancel") {
      files_.push_back("");
      return "ok";
    }
    if (cmd == "answer-confirm") {
      int v = 0;
      if (!toInt(args, v)) return "err bad answer";
      // Any nonzero answer is stored as 1.
      confirms_.push_back(v ? 1 : 0);
      return "ok";
    }
    if (cmd == "answer-prompt") {
      // The rest is kept verbatim and may be empty, which gives an empty answer rather than a
      // cancel.
      prompts_.emplace_back(true, args);
      return "ok";
    }
    if (cmd == "answer-prompt-cancel") {
      prompts_.emplace_back(false, "");
      return "ok";
    }
    if (cmd == "answer-print") {
      vp::setPrintOutputFile(args);
      return "ok";
    }
    if (cmd == "menu") {
      int item = 0;
      if (!toInt(args, item)) return "err bad item";
      // The search stops at the first non-separator item with this id across every menu bar, in
      // the map's order. The event goes to the bar where that item was found.
      for (const auto& [handle, bar] : vp::detail::ui.menuBars)
        for (const vp::Menu& m : bar.menus)
          for (const vp::MenuItem& it : m.items)
            if (!it.separator && it.id == item) {
              if (it.dimmed) return "err dimmed";
              const int barHandle = handle;
              vp::dispatchMenuEvent(barHandle, item);
              return "ok";
            }
      return "err no such menu item";
    }
    if (cmd == "geometry") {
      int p = panelOf(args);
      // The position and size come from the core's record of the panel.
      const vp::Panel* panel = p ? vp::findPanel(p) : nullptr;
      if (!panel) return "err no such panel";
      return "ok " + std::to_string(panel->left) + " " + std::to_string(panel->top) + " " + std::to_string(panel->width) +
             " " + std::to_string(panel->height);
    }
    if (cmd == "shown") {
      int p = panelOf(args);
      const vp::Panel* panel = p ? vp::findPanel(p) : nullptr;
      // A missing panel reads as not shown instead of an error.
      return std::string("ok ") + (panel && panel->visible ? "1" : "0");
    }

    // The rest name a control: <panel> <control> [...]
    std::vector<std::string> a = split(args, 2, rest);
    if (a.size() < 2) return "err expected <panel> <control>";
    const int panel = panelOf(a[0]);
    int control = 0;
    if (!panel) return "err no such panel";
    if (!toInt(a[1], control) || !vp::findControl(panel, control)) return "err no such control";
    const vp::Control& c = *vp::findControl(panel, control);

    // value and dump give the same reply, formatted with the control's precision.
    if (cmd == "value" || cmd == "dump") return "ok " + escaped(vp::valueText(c.value, c.precision));
    if (cmd == "label") return "ok " + escaped(c.label);
    if (cmd == "dimmed") return std::string("ok ") + (c.dimmed ? "1" : "0");
    if (cmd == "press") return press(panel, control);
    if (cmd == "set") return set(panel, control, rest);
    if (cmd == "table" || cmd == "row" || cmd == "titles") {
      int err = 0;
      TableModel* t = vp::tableOf(panel, control, err);
      if (!t) return "err not a table";
      if (cmd == "table") return "ok " + std::to_string(t->rowCount()) + " " + std::to_string(t->columnCount());
      std::vector<std::string> cells;
      if (cmd == "titles") {
        for (int col = 0; col < t->columnCount(); ++col) cells.push_back(t->column(col).title);
        return "ok " + joined(cells);
      }
      int row = 0;
      // The script counts rows from 1, so row 1 reads the model's row 0.
      if (!toInt(rest, row) || row < 1 || row > t->rowCount()) return "err no such row";
      for (int col = 0; col < t->columnCount(); ++col) cells.push_back(t->cellText(row - 1, col));
      return "ok " + joined(cells);
    }
    if (cmd == "graph") {
      int err = 0;
      GraphModel* g = vp::graphOf(panel, control, err);
      if (!g) return "err not a graph";
      // The reply gives the number of series, then the graph model's point count.
      return "ok " + std::to_string(g->series().size()) + " " + std::to_string(g->pointCount());
    }
    return "err unknown command " + cmd;
  }

  static std::string press(int panel, int control) {
    const vp::Control* c = vp::findControl(panel, control);
    // The control exists: handle checked it before dispatching here. A dimmed control is refused,
    // as a user could not press it.
    if (c->dimmed) return "err dimmed";
    if (auto* b = qobject_cast<QAbstractButton*>(controlWidget(panel, control))) {
      b->click();  // what a user's click does, through the backend's own wiring
      return "ok";
    }
    vp::dispatchControlEvent(panel, control, evt::commit);
    return "ok";
  }

  std::string set(int panel, int control, const std::string& text) {
    vp::Control* c = vp::findControl(panel, control);
    if (c->dimmed) return "err dimmed";
    QWidget* w = controlWidget(panel, control);
    // Spin boxes and line edits: through the widget, as typing would.
    if (auto* sb = qobject_cast<QSpinBox*>(w)) {
      int v = 0;
      if (!toInt(text, v)) return "err not a whole number";
      if (v < sb->minimum() || v > sb->maximum()) return "err out of range";
      // An unchanged value returns without touching the widget.
      if (sb->value() == v) return "ok";
      sb->setValue(v);
      return "ok";
    }
    if (auto* sb = qobject_cast<QDoubleSpinBox*>(w)) {
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      if (text.empty() || *end) return "err not a number";
      if (v < sb->minimum() || v > sb->maximum()) return "err out of range";
      sb->setValue(v);
      return "ok";
    }
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
      le->setText(QString::fromStdString(text));
      // setText does not emit editingFinished, so it is emitted by hand to finish the edit as a
      // user would.
      emit le->editingFinished();
      return "ok";
    }
    // Everything else: straight into the core, then the events a user edit raises.
    vp::Value v;
    // The text may match an item's value text or its label. The first item that matches is chosen.
    if (c->kind == vp::CtrlKind::Ring) {
      int index = -1;
      for (std::size_t i = 0; i < c->items.size() && index < 0; ++i)
        if (vp::valueText(c->items[i].value) == text || c->items[i].label == text) index = static_cast<int>(i);
      if (index < 0) return "err no such item";
      c->selected = index;
      v = c->items[index].value;
    } else if (!vp::detail::convertLike(c->value, vp::Value(text), v)) {
      return "err bad value";
    }
    c->value = v;
    // The desktop widget is updated before the callbacks run, so they see the new value on screen.
    inner_->controlChanged(panel, control);
    vp::dispatchControlEvent(panel, control, evt::valueChanged);
    // The valueChanged callback may discard the panel, so the control is looked up again before
    // commit.
    if (vp::findControl(panel, control)) vp::dispatchControlEvent(panel, control, evt::commit);
    return "ok";
  }

  std::unique_ptr<vp::Backend> inner_;
  std::string path_;
  int listen_ = -1, client_ = -1;
  QSocketNotifier* listenNotifier_ = nullptr;
  QSocketNotifier* clientNotifier_ = nullptr;
  std::string input_;
  std::vector<PopupRecord> popups_;
  std::deque<int> confirms_;
  std::deque<std::pair<bool, std::string>> prompts_;
  std::deque<std::string> files_;
  bool holdMessages_ = false;
  std::vector<int> openMessages_;
  int lastMessageId_ = 0;
};

}  // namespace

std::unique_ptr<vp::Backend> withTestHook(std::unique_ptr<vp::Backend> inner) {
  // A null inner backend, or an unset or empty variable, returns the inner backend unchanged, with
  // no socket.
  const char* path = std::getenv("VETRA_TEST_HOOK");
  if (!inner || !path || !*path) return inner;
  return std::make_unique<HookBackend>(std::move(inner), path);
}

double timerSecondMs() {
  // Read once and cached for the process. If the variable is unset, empty, not fully numeric,
  // negative, NaN or above 1e6, the value is 1000. For example, "250" gives 250 ms, and "0" means
  // timers tick only on command.
  static const double ms = [] {
    const char* v = std::getenv("VETRA_TICK_MS");
    if (!v || !*v) return 1000.0;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    return *end || !(d >= 0) || d > 1.0e6 ? 1000.0 : d;
  }();
  return ms;
}

}  // namespace vpqt
