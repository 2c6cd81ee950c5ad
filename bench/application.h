// The application object of a benchmark program. A benchmark runs no entry point of the
// program's own, so its main owns one: made by the first benchmark that needs it (those of
// the bare core make none), ended when the benchmarks are done, the core's backend (its
// windows and printer) before it, so both go while Qt's own statics still exist. Qt's
// headers come with it: it goes after the program's own headers, as Qt's do.
#pragma once

#include "platform/qt/qt_backend.h"
#include "platform/ui/backend.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace benchapp {

// Held by main for the whole run; one at a time.
class Owner {
 public:
  explicit Owner(char* programName) : arg0_(programName) { current() = this; }
  ~Owner() {
    end();
    current() = nullptr;
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  // The one running now (null outside main's run).
  static Owner*& current() {
    static Owner* owner = nullptr;
    return owner;
  }

  // A GUI application object, offscreen unless a platform is set; false when an application
  // object without windows exists already.
  bool gui() {
    if (!QCoreApplication::instance()) {
      const char* platform = std::getenv("QT_QPA_PLATFORM");
      if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      gui_ = std::make_unique<vpqt::Application>(argc_, argv_);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  }

  // Any application object: enough for the Qt serial device, which shows no windows.
  void core() {
    if (!QCoreApplication::instance()) core_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }

  void end() {
    if (!gui_ && !core_) return;
    if (vp::backendInstalled()) vp::installBackend(nullptr);
    core_.reset();  // its end closes the Qt serial ports
    gui_.reset();
  }

 private:
  // Declared before the application objects, which keep them for their whole life.
  int argc_ = 1;
  char* arg0_;
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QCoreApplication> core_;
  std::unique_ptr<vpqt::Application> gui_;
};

inline Owner& owner() {
  if (!Owner::current()) {
    std::fprintf(stderr, "bench: no owner of the application object (see bench/application.h)\n");
    std::abort();
  }
  return *Owner::current();
}

inline bool gui() { return owner().gui(); }
inline void core() { owner().core(); }

// What BENCHMARK_MAIN does, inside an owner of the application object.
inline int runBenchmarks(int argc, char** argv) {
  char fallbackName[] = "vetra-bench";
  Owner app(argc > 0 && argv[0] ? argv[0] : fallbackName);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchapp
