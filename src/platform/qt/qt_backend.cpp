// The Qt desktop backend. Windows are built from the core's panels at absolute positions;
// the core stays the one truth: a user edit writes the value into the core first and then
// delivers the events, and every change of the core comes back through controlChanged.
// Callbacks may discard the panel whose widget raised the event, so widgets are only ever
// deleted later (deleteLater) and handlers look the control up again by its numbers.
#include "platform/qt/qt_backend.h"

#include "common/ascii.h"
#include "platform/qt/graph_view.h"
#include "platform/qt/print_qt.h"
#include "platform/qt/table_view.h"
#include "platform/qt/testhook.h"
#include "platform/qt/text_qt.h"
#include "platform/ui/core_state.h"
#include "platform/ui/userint.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace vpqt {
namespace {

QString qs(const std::string& s) { return programText(s); }

QString colourName(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF).name(); }

// The label of a control sits just above its rectangle, as the resource file lays it out.
constexpr int labelHeight = 16;

// A text message laid out taller than a line is a reading display: its text grows with it.
constexpr int readingDisplayHeight = 32;

// A decoration's heading sits on its frame's top line, so the frame starts right at the
// control's top and what the resource file places below the heading stays clear of it.
const QString decorationStyle = QStringLiteral(
    "QGroupBox { %1 border: 1px solid #a8a8a8; border-radius: 4px; margin-top: 8px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 3px; }");

// "*.txt" -> "Text files (*.txt)"; a type list entry "Name(*.ext)" keeps its own name.
QString describeFilter(const QString& entry) {
  static const QRegularExpression named(QStringLiteral("^(.*\\S)\\s*\\((.+)\\)$"));
  QRegularExpressionMatch m = named.match(entry);
  if (m.hasMatch()) return QStringLiteral("%1 (%2)").arg(m.captured(1), m.captured(2).trimmed());
  const std::string ext = ascii::lowered(entry.section('.', -1).toStdString());
  QString name = QStringLiteral("Files");
  if (ext == "txt") name = QStringLiteral("Text files");
  else if (ext == "csv") name = QStringLiteral("CSV files");
  else if (ext == "png") name = QStringLiteral("PNG images");
  else if (ext == "xlsx") name = QStringLiteral("Excel workbooks");
  return QStringLiteral("%1 (%2)").arg(name, entry);
}

// A panel's window: the close box asks the panel's callback instead of closing.
class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(int panel) : panel_(panel) {
    // Numbers in the windows read as in the program's files, whatever the desktop's
    // language (its own controls inherit this; dialogs of the desktop keep the desktop's).
    setLocale(QLocale::c());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client = new QWidget(this);
    layout->addWidget(client);
  }
  QWidget* client;
  QMenuBar* menuBar = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the program decides: it hides or discards the panel itself
    vp::dispatchPanelEvent(panel_, evt::close);
  }

 private:
  int panel_;
};

struct ControlView {
  QPointer<QWidget> widget;
  QPointer<QLabel> label;
  QPointer<QTimer> timer;
  // The core value an editable field was last set to. A change of any other attribute (a
  // colour on focus) then leaves what the user is typing alone.
  std::optional<vp::Value> shown;
};

struct PanelView {
  QPointer<QWidget> root;   // the window (top-level panel) or the page widget (tab page)
  PanelWindow* window = nullptr;  // top-level panels only
  std::map<int, ControlView> controls;
};

class QtBackend;
QtBackend* active = nullptr;

// Reading the desktop's font configuration is the longest single step of start-up, and the
// first control with a text waits for it. So it starts on a thread of its own as soon as
// the application is being made, beside the rest of start-up, and the first panel built
// waits for it to finish. Qt then finds the configuration loaded (the library's start is
// safe from several threads; at worst the work is done twice).
std::thread fontConfigLoad;
void startFontConfigLoad() {
  using Init = int (*)();
  // The font library is Qt's dependency, already loaded; without it there is nothing to do.
  if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"))) fontConfigLoad = std::thread(init);
}
void awaitFontConfigLoad() {
  if (fontConfigLoad.joinable()) fontConfigLoad.join();
}

// What was typed into an editable field goes into the core, with the events of a user edit,
// when the edit ends: before the field's lost-focus event, and before a button or a menu
// command acts on it.
void commitTypedText(int panel, int control);
void commitFocusedField();

// Left click, focus and key press of ordinary controls.
class EventFilter : public QObject {
 public:
  EventFilter(int panel, int control, QObject* parent, bool mouseOnly = false)
      : QObject(parent), panel_(panel), control_(control), mouseOnly_(mouseOnly) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (mouseOnly_ && e->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, e);
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
          QPoint p = me->position().toPoint();
          vp::dispatchControlEvent(panel_, control_, evt::leftClick, p.y(), p.x());
        }
        break;
      }
      case QEvent::FocusIn:
        vp::dispatchControlEvent(panel_, control_, evt::gotFocus);
        break;
      case QEvent::FocusOut: {
        // Not for the field's own context menu: the edit goes on behind it.
        const QWidget* popup = QApplication::activePopupWidget();
        auto* self = qobject_cast<QWidget*>(watched);
        if (!(popup && self && self->isAncestorOf(popup))) commitTypedText(panel_, control_);
        if (vp::findControl(panel_, control_)) vp::dispatchControlEvent(panel_, control_, evt::lostFocus);
        break;
      }
      case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        // A callback that answers non-zero swallows the key.
        if (vp::dispatchControlEvent(panel_, control_, evt::keyPress, keyCodeOf(*ke), 0) != 0) return true;
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  int panel_, control_;
  bool mouseOnly_;
};

class QtBackend : public vp::Backend {
 public:
  QtBackend() { active = this; }
  ~QtBackend() override {
    if (active == this) active = nullptr;
    for (auto& [h, v] : views_)
      if (v.window) delete v.window;
    views_.clear();
    for (auto& w : doomed_)
      if (w) delete w.data();
  }

  QWidget* window(int panel) {
    ensureBuilt(panel);
    auto it = views_.find(panel);
    return it == views_.end() ? nullptr : it->second.root.data();
  }
  QWidget* control(int panel, int control) {
    ensureBuilt(panel);
    auto it = views_.find(panel);
    if (it == views_.end()) return nullptr;
    auto c = it->second.controls.find(control);
    return c == it->second.controls.end() ? nullptr : c->second.widget.data();
  }

  // ---- panels
  // The widgets of a window that is not on the screen cost start-up time and memory for
  // nothing (the data-table window, a dialog loaded only for its saved state), so a panel's
  // widgets are made when it is first shown or asked for; until then its changes stay in
  // the core, which the widgets show once made. A panel with a timer is made at once: its
  // timer runs whether the panel is shown or not.
  void panelLoaded(int panel) override {
    const vp::Panel* p = vp::findPanel(panel);
    if (!p || views_.count(panel) || unbuilt_.count(panel)) return;
    const bool timed = std::any_of(p->controls.begin(), p->controls.end(),
                                   [](const auto& c) { return c.second.kind == vp::CtrlKind::Timer; });
    if (timed) build(panel);
    else unbuilt_.insert(panel);
  }

  // Makes the widgets of a panel still waiting for them (of a tab page: of its window).
  void ensureBuilt(int panel) {
    const vp::Panel* p = vp::findPanel(panel);
    for (int hops = 0; p && p->pageIndex >= 0 && p->parent != 0 && hops < 8; ++hops) p = vp::findPanel(p->parent);
    if (p && unbuilt_.erase(p->handle)) build(p->handle);
  }

  void build(int panel) {
    const vp::Panel* p = vp::findPanel(panel);
    if (!p || views_.count(panel)) return;
    awaitFontConfigLoad();
    auto* w = new PanelWindow(panel);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    PanelView& v = views_[panel];
    v.root = w;
    v.window = w;
    w->client->setFixedSize(p->width, p->height);
    // A window that fits the screen is kept on it, whatever place the resource file gives.
    QPoint at(p->left, p->top);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect a = screen->availableGeometry();
      if (p->width <= a.width()) at.setX(std::clamp(at.x(), a.left(), a.right() + 1 - p->width));
      if (p->height <= a.height()) at.setY(std::clamp(at.y(), a.top(), a.bottom() + 1 - p->height));
    }
    w->move(at);
    buildControls(panel, w->client);
    syncPanel(panel);
  }

  void panelDiscarded(int panel) override {
    unbuilt_.erase(panel);
    auto it = views_.find(panel);
    if (it == views_.end()) return;
    for (auto& [id, c] : it->second.controls)
      if (c.timer) c.timer->stop();
    // Later, never now: the callback that discards may run inside this panel's widget.
    if (it->second.window) {
      it->second.window->hide();
      it->second.window->deleteLater();
      doomed_.emplace_back(it->second.window);
    } else if (it->second.root) {
      it->second.root->deleteLater();  // a tab page: its tab goes with it
    }
    views_.erase(it);
  }

  void panelShown(int panel, bool visible) override {
    if (visible) ensureBuilt(panel);
    auto it = views_.find(panel);
    if (it == views_.end() || !it->second.window) return;
    if (visible) {
      it->second.window->show();
      it->second.window->raise();
      it->second.window->activateWindow();
    } else {
      it->second.window->hide();
    }
  }

  void panelChanged(int panel) override { syncPanel(panel); }

  void controlChanged(int panel, int control) override { sync(panel, control); }

  void timerChanged(int panel, int control) override { syncTimer(panel, control); }

  void menuBarLoaded(int menuBar) override {
    const vp::MenuBar* bar = vp::findMenuBar(menuBar);
    if (!bar) return;
    ensureBuilt(bar->panel);
    auto it = views_.find(bar->panel);
    if (it == views_.end() || !it->second.window) return;
    PanelWindow* w = it->second.window;
    if (w->menuBar) w->menuBar->deleteLater();
    auto* mb = new QMenuBar(w);
    for (const vp::Menu& m : bar->menus) {
      QMenu* menu = mb->addMenu(qs(m.label));
      for (const vp::MenuItem& item : m.items) {
        if (item.separator) {
          menu->addSeparator();
          continue;
        }
        QAction* a = menu->addAction(qs(item.label));
        if (!item.shortcut.empty()) {
          a->setShortcut(QKeySequence(qs(item.shortcut)));
          a->setShortcutContext(Qt::WindowShortcut);
        }
        a->setEnabled(!item.dimmed);
        const int barHandle = menuBar, id = item.id;
        QObject::connect(a, &QAction::triggered, a, [barHandle, id] {
          commitFocusedField();
          vp::dispatchMenuEvent(barHandle, id);
        });
      }
    }
    w->menuBar = mb;
    w->layout()->setMenuBar(mb);
  }

  // ---- event loop
  int run() override { return QApplication::exec(); }
  void quit(int code) override { QCoreApplication::exit(code); }

  // ---- popups
  void messagePopup(const std::string& title, const std::string& text) override {
    QMessageBox::information(QApplication::activeWindow(), qs(title), qs(text));
  }
  // A message box that leaves the event loop alone: it deletes itself when closed, and the
  // program asks by id whether it is still there.
  int showMessage(const std::string& title, const std::string& text) override {
    auto* box = new QMessageBox(QMessageBox::Information, qs(title), qs(text), QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    const int id = ++lastMessageId_;
    messages_[id] = box;
    doomed_.emplace_back(box);  // deleted with the backend if still open then
    box->show();
    return id;
  }
  bool messageOpen(int id) override {
    auto it = messages_.find(id);
    if (it == messages_.end()) return false;
    if (it->second && it->second->isVisible()) return true;
    messages_.erase(it);
    return false;
  }
  int confirmPopup(const std::string& title, const std::string& text) override {
    auto r = QMessageBox::question(QApplication::activeWindow(), qs(title), qs(text),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return r == QMessageBox::Yes ? 1 : 0;
  }
  int promptPopup(const std::string& title, const std::string& text, std::string& answer) override {
    bool ok = false;
    QString s = QInputDialog::getText(QApplication::activeWindow(), qs(title), qs(text), QLineEdit::Normal, {}, &ok);
    if (!ok) return 0;
    answer = s.toStdString();
    return 1;
  }
  vp::FileSelectAnswer fileSelectPopup(const vp::FileSelectRequest& r) override {
    // "ASCII files(*.txt);*.csv" -> "ASCII files (*.txt);;CSV files (*.csv);;All files (*)";
    // the default file pattern first.
    QStringList patterns, names;
    auto addType = [&](const QString& entry) {
      const QString described = describeFilter(entry);
      const QString pat = described.section('(', -1).chopped(1).trimmed();
      if (pat.isEmpty()) return;
      if (const int known = patterns.indexOf(pat); known >= 0) {
        if (entry.contains('(')) names[known] = described;  // a type's own name wins
        return;
      }
      patterns << pat;
      names << described;
    };
    QString spec = qs(r.defaultFileSpec);
    QString defaultName;
    if (spec.contains('*') || spec.contains('?')) addType(spec.trimmed());
    else defaultName = spec;
    for (const QString& t : qs(r.fileTypeList).split(';', Qt::SkipEmptyParts)) addType(t.trimmed());
    QString filter;
    for (const QString& name : names) filter += name + QStringLiteral(";;");
    if (!r.restrictExtension || patterns.isEmpty()) filter += QStringLiteral("All files (*)");
    if (filter.endsWith(";;")) filter.chop(2);
    QString start = qs(r.defaultDirectory);
    if (!defaultName.isEmpty()) start = start.isEmpty() ? defaultName : start + '/' + defaultName;
    QFileDialog::Options opts;
    if (!r.allowMakeDirectory) opts |= QFileDialog::ReadOnly;
    const bool save = r.buttonLabel == fileButton::save;
    // The popup takes an existing file or a new name alike (its answer tells which), and the
    // program asks itself before it replaces a file: so no "file not found" and no overwrite
    // question here, whatever the button says.
    QFileDialog dialog(QApplication::activeWindow(), qs(r.title), start, filter);
    dialog.setOptions(opts | QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, save                             ? QStringLiteral("&Save")
                                             : r.buttonLabel == fileButton::load ? QStringLiteral("&Load")
                                                                                 : QStringLiteral("&OK"));
    dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 480));
    // A name typed without an extension takes the one of the chosen file type.
    auto suffixOf = [](const QString& typeName) {
      const QString ext = typeName.section('(', -1).chopped(1).trimmed().section(' ', 0, 0).section('.', -1);
      return ext.contains('*') || ext.contains('?') || typeName.endsWith("(*)") ? QString() : ext;
    };
    dialog.setDefaultSuffix(names.isEmpty() ? QString() : suffixOf(names.first()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString& f) { dialog.setDefaultSuffix(suffixOf(f)); });
    QString path = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    if (path.isEmpty()) return {fileSel::noFile, ""};
    if (save && r.restrictExtension && QFileInfo(path).suffix().isEmpty() && !patterns.isEmpty()) {
      QString ext = QFileInfo(patterns.first()).suffix();
      if (!ext.isEmpty() && !ext.contains('*')) path += '.' + ext;
    }
    return {QFileInfo::exists(path) ? fileSel::existingFile : fileSel::newFile, path.toStdString()};
  }

  // ---- rendering
  bool renderPanel(int panel, vp::PanelImage& image) override {
    ensureBuilt(panel);
    auto it = views_.find(panel);
    if (it == views_.end() || !it->second.root) return false;
    QWidget* w = it->second.window ? it->second.window->client : it->second.root.data();
    return toImage(w->grab(), image);
  }
  vp::Printer* printer() override {
    if (!printer_) printer_ = makeQtPrinter();
    return printer_.get();
  }
  bool renderControl(int panel, int control, bool includeLabel, vp::PanelImage& image) override {
    ensureBuilt(panel);
    auto it = views_.find(panel);
    if (it == views_.end()) return false;
    auto c = it->second.controls.find(control);
    if (c == it->second.controls.end() || !c->second.widget) return false;
    QWidget* w = c->second.widget;
    if (includeLabel && c->second.label && c->second.label->isVisible() && w->parentWidget()) {
      QRect r = w->geometry().united(c->second.label->geometry());
      return toImage(w->parentWidget()->grab(r), image);
    }
    return toImage(w->grab(), image);
  }

  // ---- editing
  // What was typed into the field and not yet taken: a spin box reads its text (a changed
  // number arrives as valueChanged, a user edit), a line edit hands over a changed text.
  void commitTyped(int panel, int control) {
    if (updating_) return;
    QWidget* w = this->control(panel, control);
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) sb->interpretText();
    else if (auto* le = qobject_cast<QLineEdit*>(w)) commitLineEdit(panel, control, le);
  }

  // The field that has the keyboard focus, if it is one of the panels' controls.
  void commitFocused() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    for (const auto& [panel, view] : views_)
      for (const auto& [id, cv] : view.controls)
        if (cv.widget && (cv.widget == focus || cv.widget->isAncestorOf(focus))) {
          const int p = panel, c = id;  // the commit may change views_: leave the loops first
          commitTyped(p, c);
          return;
        }
  }

 private:
  // A user edit: into the core, then value changed and commit (the first callback may
  // discard the panel, which ends it), then the view shows what the callbacks left.
  void userEdit(int panel, int id, const vp::Value& v) {
    vp::Control* ctl = vp::findControl(panel, id);
    if (!ctl) return;
    ctl->value = v;
    vp::dispatchControlEvent(panel, id, evt::valueChanged);
    if (!vp::findControl(panel, id)) return;
    vp::dispatchControlEvent(panel, id, evt::commit);
    if (auto it = views_.find(panel); it != views_.end())
      if (auto cv = it->second.controls.find(id); cv != it->second.controls.end())
        cv->second.shown.reset();  // the callbacks may have set the value back to the old one
    sync(panel, id);
  }

  void commitLineEdit(int panel, int id, QLineEdit* le) {
    if (updating_) return;
    vp::Control* ctl = vp::findControl(panel, id);
    std::string text = le->text().toStdString();
    if (ctl && ctl->value != vp::Value(text)) userEdit(panel, id, text);
  }

  static bool toImage(const QPixmap& pm, vp::PanelImage& image) {
    if (pm.isNull()) return false;
    QImage img = pm.toImage().convertToFormat(QImage::Format_RGB32);
    image.width = img.width();
    image.height = img.height();
    const std::size_t row = static_cast<std::size_t>(img.width()) * 4;
    image.pixels.resize(row * img.height());
    for (int y = 0; y < img.height(); ++y)
      std::memcpy(image.pixels.data() + row * y, img.constScanLine(y), row);  // B, G, R, 0xFF
    return true;
  }

  void buildControls(int panel, QWidget* parent) {
    const vp::Panel* p = vp::findPanel(panel);
    if (!p) return;
    for (const auto& [id, c] : p->controls) buildControl(panel, c, parent);
    orderTabs(panel);
  }

  // The Tab key follows the layout, row by row from the top and left to right in a row,
  // not the order of the control numbers.
  void orderTabs(int panel) {
    const vp::Panel* p = vp::findPanel(panel);
    auto it = views_.find(panel);
    if (!p || it == views_.end()) return;
    struct Stop {
      int top, left;
      QWidget* w;
    };
    std::vector<Stop> stops;
    for (const auto& [id, cv] : it->second.controls)
      if (cv.widget && cv.widget->focusPolicy() & Qt::TabFocus)
        if (const vp::Control* c = vp::findControl(panel, id)) stops.push_back({c->top, c->left, cv.widget});
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.top < b.top; });
    // Controls whose tops lie within a few pixels of a row's first one belong to that row.
    for (std::size_t row = 0; row < stops.size();) {
      std::size_t end = row + 1;
      while (end < stops.size() && stops[end].top - stops[row].top <= 8) ++end;
      std::stable_sort(stops.begin() + row, stops.begin() + end,
                       [](const Stop& a, const Stop& b) { return a.left < b.left; });
      row = end;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].w, stops[i].w);
  }

  void buildControl(int panel, const vp::Control& c, QWidget* parent) {
    ControlView view;
    const int id = c.id;
    auto userChanged = [this, panel, id](const vp::Value& v) { userEdit(panel, id, v); };
    QWidget* w = nullptr;
    bool labelAbove = true;
    bool filtered = true;
    switch (c.kind) {
      case vp::CtrlKind::Numeric: {
        if (std::holds_alternative<double>(c.value)) {
          auto* sb = new QDoubleSpinBox(parent);
          sb->setDecimals(c.precision);
          sb->setRange(c.hasMin ? c.minValue : -1e12, c.hasMax ? c.maxValue : 1e12);
          sb->setKeyboardTracking(false);
          QObject::connect(sb, &QDoubleSpinBox::valueChanged, sb, [this, userChanged](double d) {
            if (!updating_) userChanged(d);
          });
          w = sb;
        } else {
          auto* sb = new QSpinBox(parent);
          constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
          sb->setRange(c.hasMin ? static_cast<int>(std::max(lo, c.minValue)) : std::numeric_limits<int>::min(),
                       c.hasMax ? static_cast<int>(std::min(hi, c.maxValue)) : std::numeric_limits<int>::max());
          sb->setKeyboardTracking(false);
          QObject::connect(sb, &QSpinBox::valueChanged, sb, [this, userChanged](int i) {
            if (!updating_) userChanged(i);
          });
          w = sb;
        }
        break;
      }
      case vp::CtrlKind::String: {
        auto* le = new QLineEdit(parent);
        if (const vp::Control* ctl = vp::findControl(panel, id); ctl && ctl->maxLength > 0)
          le->setMaxLength(ctl->maxLength);
        QObject::connect(le, &QLineEdit::editingFinished, le, [this, panel, id, le] { commitLineEdit(panel, id, le); });
        w = le;
        break;
      }
      case vp::CtrlKind::TextMessage: {
        auto* l = new QLabel(parent);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (c.height >= readingDisplayHeight) {
          QFont f = l->font();
          f.setPixelSize(c.height / 2);
          f.setWeight(QFont::DemiBold);
          l->setFont(f);
        }
        w = l;
        break;
      }
      case vp::CtrlKind::TextBox: {
        auto* t = new QPlainTextEdit(parent);
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::ClickFocus);  // read-only: the Tab key passes it by
        w = t;
        break;
      }
      case vp::CtrlKind::Ring: {
        auto* cb = new QComboBox(parent);
        QObject::connect(cb, &QComboBox::activated, cb, [this, panel, id](int index) {
          if (updating_) return;
          vp::Control* ctl = vp::findControl(panel, id);
          if (!ctl || index < 0 || index >= static_cast<int>(ctl->items.size()) || index == ctl->selected) return;
          ctl->selected = index;
          ctl->value = ctl->items[index].value;
          vp::dispatchControlEvent(panel, id, evt::valueChanged);
          if (!vp::findControl(panel, id)) return;
          vp::dispatchControlEvent(panel, id, evt::commit);
          sync(panel, id);
        });
        w = cb;
        break;
      }
      case vp::CtrlKind::BinarySwitch: {
        auto* b = new QPushButton(parent);
        b->setCheckable(true);
        QObject::connect(b, &QPushButton::toggled, b, [this, panel, id, userChanged](bool on) {
          if (updating_) return;
          vp::Control* ctl = vp::findControl(panel, id);
          if (!ctl) return;
          userChanged(std::holds_alternative<double>(ctl->value) ? vp::Value(on ? 1.0 : 0.0) : vp::Value(on ? 1 : 0));
        });
        w = b;
        break;
      }
      case vp::CtrlKind::CheckBox: {
        auto* b = new QCheckBox(parent);
        QObject::connect(b, &QCheckBox::toggled, b, [this, panel, id, userChanged](bool on) {
          if (updating_) return;
          vp::Control* ctl = vp::findControl(panel, id);
          if (!ctl) return;
          userChanged(std::holds_alternative<double>(ctl->value) ? vp::Value(on ? 1.0 : 0.0) : vp::Value(on ? 1 : 0));
        });
        labelAbove = false;  // the box carries its own text
        w = b;
        break;
      }
      case vp::CtrlKind::CommandButton: {
        auto* b = new QPushButton(parent);
        QObject::connect(b, &QPushButton::clicked, b, [panel, id] {
          commitFocusedField();
          if (vp::findControl(panel, id)) vp::dispatchControlEvent(panel, id, evt::commit);
        });
        labelAbove = false;
        w = b;
        break;
      }
      case vp::CtrlKind::Led: {
        auto* l = new QLabel(parent);
        w = l;
        break;
      }
      case vp::CtrlKind::Timer: {
        auto* t = new QTimer(parent);
        QObject::connect(t, &QTimer::timeout, t, [panel, id] {
          vp::Control* ctl = vp::findControl(panel, id);
          if (ctl && ctl->enabled && !ctl->dimmed) vp::dispatchControlEvent(panel, id, evt::timerTick);
        });
        view.timer = t;
        views_[panel].controls[id] = view;
        syncTimer(panel, id);
        return;
      }
      case vp::CtrlKind::Graph:
        filtered = false;  // the graph view delivers its own events
        w = c.graph ? createGraphView(panel, id, *c.graph, parent) : new QFrame(parent);
        break;
      case vp::CtrlKind::Table:
        filtered = false;
        w = c.table ? createTableView(panel, id, *c.table, parent) : new QFrame(parent);
        break;
      case vp::CtrlKind::Tab: {
        auto* tabs = new QTabWidget(parent);
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
          int pageHandle = c.pages[i];
          auto* page = new QWidget(tabs);
          PanelView& pv = views_[pageHandle];
          pv.root = page;
          buildControls(pageHandle, page);
          tabs->addTab(page, qs(i < c.pageLabels.size() ? c.pageLabels[i] : std::string()));
        }
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, panel, id](int index) {
          if (updating_) return;
          if (vp::Control* ctl = vp::findControl(panel, id)) ctl->value = index;
        });
        labelAbove = false;
        w = tabs;
        break;
      }
      case vp::CtrlKind::Decoration: {
        auto* g = new QGroupBox(parent);
        labelAbove = false;
        w = g;
        break;
      }
    }
    w->setGeometry(c.left, c.top, std::max(1, c.width), std::max(1, c.height));
    if (c.kind == vp::CtrlKind::Decoration) w->lower();  // frames stay behind what they frame
    if (labelAbove) {
      view.label = new QLabel(parent);
      view.label->setGeometry(c.left, std::max(0, c.top - labelHeight), std::max(c.width, 120), labelHeight);
    }
    if (filtered) {
      auto* f = new EventFilter(panel, id, w);
      w->installEventFilter(f);
      // The inner line edit of a spin box gets the clicks; keys and focus reach the box.
      if (auto* sb = qobject_cast<QAbstractSpinBox*>(w))
        if (auto* le = sb->findChild<QLineEdit*>()) le->installEventFilter(new EventFilter(panel, id, le, true));
    }
    view.widget = w;
    views_[panel].controls[id] = view;
    sync(panel, id);
  }

  void syncPanel(int panel) {
    const vp::Panel* p = vp::findPanel(panel);
    auto it = views_.find(panel);
    if (!p || it == views_.end() || !it->second.window) return;
    it->second.window->setWindowTitle(qs(p->title));
    it->second.window->client->setFixedSize(p->width, p->height);
  }

  void syncTimer(int panel, int control) {
    const vp::Control* c = vp::findControl(panel, control);
    auto it = views_.find(panel);
    if (!c || it == views_.end()) return;
    auto cv = it->second.controls.find(control);
    if (cv == it->second.controls.end() || !cv->second.timer) return;
    QTimer* t = cv->second.timer;
    const double second = timerSecondMs();  // 1000, unless a test speeds the clock up
    double ms = std::clamp(c->interval * second, 1.0, 2.0e9);
    t->setInterval(static_cast<int>(std::lround(ms)));
    if (c->enabled && !c->dimmed && second > 0) {
      if (!t->isActive()) t->start();
    } else {
      t->stop();
    }
  }

  // Shows the core's state of one control.
  void sync(int panel, int control) {
    const vp::Control* c = vp::findControl(panel, control);
    auto it = views_.find(panel);
    if (!c || it == views_.end()) return;
    auto cv = it->second.controls.find(control);
    if (cv == it->second.controls.end()) return;
    if (c->kind == vp::CtrlKind::Timer) {
      syncTimer(panel, control);
      return;
    }
    QWidget* w = cv->second.widget;
    if (!w) return;
    const bool wasUpdating = updating_;
    updating_ = true;
    const QString label = qs(c->label);
    QString style;
    if (c->textColor != colour::black) style += QStringLiteral("color: %1;").arg(colourName(c->textColor));
    switch (c->kind) {
      case vp::CtrlKind::Numeric:
        // Setting a spin box's value or decimals replaces the text being typed: only for a
        // new value.
        if (auto* sb = qobject_cast<QDoubleSpinBox*>(w)) {
          if (sb->decimals() != c->precision) {
            sb->setDecimals(c->precision);
            cv->second.shown.reset();
          }
          if (cv->second.shown != c->value) sb->setValue(vp::detail::toDouble(c->value));
        } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
          if (cv->second.shown != c->value) sb->setValue(std::holds_alternative<int>(c->value) ? std::get<int>(c->value) : 0);
        }
        cv->second.shown = c->value;
        if (auto a = c->attributes.find(attr::incDecArrows); a != c->attributes.end())
          static_cast<QAbstractSpinBox*>(w)->setButtonSymbols(vp::detail::toDouble(a->second) != 0 ? QAbstractSpinBox::UpDownArrows
                                                                                                     : QAbstractSpinBox::NoButtons);
        style += QStringLiteral("background-color: %1;").arg(colourName(c->textBgColor));
        break;
      case vp::CtrlKind::String:
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
          QString t = qs(vp::valueText(c->value));
          if (cv->second.shown != c->value && le->text() != t) le->setText(t);
          cv->second.shown = c->value;
        }
        style += QStringLiteral("background-color: %1;").arg(colourName(c->textBgColor));
        break;
      case vp::CtrlKind::TextMessage:
        static_cast<QLabel*>(w)->setText(qs(vp::valueText(c->value)));
        if (c->textBgColor != colour::white) style += QStringLiteral("background-color: %1;").arg(colourName(c->textBgColor));
        break;
      case vp::CtrlKind::TextBox:
        static_cast<QPlainTextEdit*>(w)->setPlainText(qs(vp::valueText(c->value)));
        break;
      case vp::CtrlKind::Ring: {
        auto* cb = static_cast<QComboBox*>(w);
        bool same = cb->count() == static_cast<int>(c->items.size());
        for (int i = 0; same && i < cb->count(); ++i) same = cb->itemText(i) == qs(c->items[i].label);
        if (!same) {
          cb->clear();
          for (const auto& item : c->items) cb->addItem(qs(item.label));
        }
        cb->setCurrentIndex(c->selected);
        style += QStringLiteral("background-color: %1;").arg(colourName(c->textBgColor));
        break;
      }
      case vp::CtrlKind::BinarySwitch: {
        auto* b = static_cast<QPushButton*>(w);
        bool on = vp::detail::toDouble(c->value) != 0;
        b->setChecked(on);
        b->setText(qs(on ? c->onText : c->offText));
        break;
      }
      case vp::CtrlKind::CheckBox: {
        auto* b = static_cast<QCheckBox*>(w);
        b->setChecked(vp::detail::toDouble(c->value) != 0);
        b->setText(label);
        break;
      }
      case vp::CtrlKind::CommandButton:
        static_cast<QPushButton*>(w)->setText(label);
        break;
      case vp::CtrlKind::Led: {
        bool on = vp::detail::toDouble(c->value) != 0;
        int d = std::min(c->width, c->height);
        style += QStringLiteral("border-radius: %1px; border: 1px solid #202020; background-color: %2;")
                     .arg(d / 2)
                     .arg(on ? QStringLiteral("#20e020") : QStringLiteral("#304030"));
        w->setFixedSize(d, d);
        break;
      }
      case vp::CtrlKind::Tab: {
        auto* tabs = static_cast<QTabWidget*>(w);
        if (std::holds_alternative<int>(c->value)) tabs->setCurrentIndex(std::get<int>(c->value));
        for (std::size_t i = 0; i < c->pages.size() && static_cast<int>(i) < tabs->count(); ++i)
          if (const vp::Panel* page = vp::findPanel(c->pages[i])) tabs->setTabText(static_cast<int>(i), qs(page->title));
        break;
      }
      case vp::CtrlKind::Decoration:
        static_cast<QGroupBox*>(w)->setTitle(label);
        style = decorationStyle.arg(style);
        break;
      default:
        break;
    }
    if (c->kind != vp::CtrlKind::Graph && c->kind != vp::CtrlKind::Table && c->kind != vp::CtrlKind::Tab)
      w->setStyleSheet(style);
    w->setEnabled(!c->dimmed);
    w->setVisible(c->visible);
    if (QLabel* l = cv->second.label) {
      l->setText(label);
      l->setVisible(c->visible && !label.isEmpty());
      l->setEnabled(!c->dimmed);
    }
    updating_ = wasUpdating;
  }

  std::unique_ptr<vp::Printer> printer_;  // print_qt.cpp
  std::map<int, PanelView> views_;
  std::set<int> unbuilt_;  // loaded panels whose widgets are not made yet
  std::vector<QPointer<QWidget>> doomed_;  // discarded windows awaiting their deletion
  std::map<int, QPointer<QMessageBox>> messages_;  // messages that do not wait, by id
  int lastMessageId_ = 0;
  bool updating_ = false;
};

void commitTypedText(int panel, int control) {
  if (active) active->commitTyped(panel, control);
}
void commitFocusedField() {
  if (active) active->commitFocused();
}

}  // namespace

namespace {
bool displayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}
}  // namespace

Application::Application(int& argc, char** argv) {
  if (QCoreApplication::instance()) return;
  // QApplication ends the process when it finds no display; refuse instead.
  if (!displayAvailable()) {
    std::fprintf(stderr, "vetra: no display to show the windows on (DISPLAY is not set)\n");
    return;
  }
  startFontConfigLoad();
  app_ = std::make_unique<QApplication>(argc, argv);
  // QApplication takes the C library's locale from the desktop; numbers are formatted and
  // read by printf and strtod (ours, and the workbook writer's), and must use a decimal
  // point whatever the desktop's language, so that the files read back everywhere.
  std::setlocale(LC_NUMERIC, "C");
}

Application::~Application() {
  if (!app_) return;
  awaitFontConfigLoad();
  // The core's backend (windows, printer) goes while the application it shows in exists.
  if (vp::backendInstalled()) vp::installBackend(nullptr);
  app_.reset();
}

std::unique_ptr<vp::Backend> makeQtBackend(int& /*argc*/, char** /*argv*/) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QApplication::setQuitOnLastWindowClosed(false);  // the program ends the loop itself
  return withTestHook(std::make_unique<QtBackend>());  // the hook only when a test asks for it
}

namespace {
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t firstSignal = 0;

// Runs on whichever thread the signal lands on: only notes it and wakes the event loop.
void onEndSignal(int signal) {
  const int saved = errno;
  if (firstSignal == 0) firstSignal = signal;
  const char byte = 0;
  (void)!::write(signalPipe[1], &byte, 1);  // a full pipe has woken the loop already
  errno = saved;
}
}  // namespace

void endLoopOnSignals() {
  if (signalPipe[0] >= 0 || !QCoreApplication::instance()) return;
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
    return;
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char drain[64];
    while (::read(signalPipe[0], drain, sizeof drain) > 0) {
    }
    // As the program's own Exit ends it: the loop returns and the program finishes its
    // ending. A modal popup open now is cancelled, and a signal that comes before the main
    // loop runs (a popup at start-up) ends that loop as soon as it starts.
    QuitUserInterface(0);
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  // A second signal of the same kind ends the program at once, should its ending hang.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    // A signal ignored from the start (nohup, a job started in the background) stays so.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

int endingSignal() { return firstSignal; }

QWidget* panelWindow(int panel) { return active ? active->window(panel) : nullptr; }
QWidget* controlWidget(int panel, int control) { return active ? active->control(panel, control) : nullptr; }

}  // namespace vpqt
