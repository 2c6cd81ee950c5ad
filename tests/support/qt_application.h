// The desktop's application object of a Qt test program. Such a program runs no entry
// point of ours, so a test environment owns it: made when a test first asks for it, kept
// for the tests after it, and after the last test the core's backend (its windows and
// printer) goes, then the application object, both while Qt's own statics still exist.
// Including this header registers that environment, so only the programs that show Qt
// windows or print through Qt have it. Qt's headers come with it: it goes after the
// program's own headers, as Qt's do.
//
//   ASSERT_TRUE(vt::ensureQtApplication());
//   vp::installBackend(vpqt::makeQtBackend(argc, argv));
#pragma once

#include "platform/qt/qt_backend.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace vt {

class QtApplicationEnvironment final : public ::testing::Environment {
 public:
  QtApplicationEnvironment() = default;
  QtApplicationEnvironment(const QtApplicationEnvironment&) = delete;
  QtApplicationEnvironment& operator=(const QtApplicationEnvironment&) = delete;
  ~QtApplicationEnvironment() override { app_.reset(); }

  // True when a GUI application object exists: this environment's, made now when there is
  // none (offscreen unless the test run names a platform).
  bool ensure() {
    if (!QCoreApplication::instance()) {
      const char* platform = std::getenv("QT_QPA_PLATFORM");
      if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      app_ = std::make_unique<vpqt::Application>(argc_, argv_);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  }

  // The backend first, then the application object (see vpqt::Application). A repeated
  // run makes a new one when its first test asks.
  void TearDown() override { app_.reset(); }

 private:
  // Declared before the application object, which keeps them for its whole life.
  int argc_ = 1;
  char arg0_[8] = "vtest";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<vpqt::Application> app_;
};

// The program's one environment; GoogleTest owns it.
inline QtApplicationEnvironment& qtApplicationEnvironment() {
  static QtApplicationEnvironment* const env = static_cast<QtApplicationEnvironment*>(
      ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment));
  return *env;
}

// Registered while the program starts, before any test runs, so its TearDown follows the
// last test even when no test asked for the application object early.
inline QtApplicationEnvironment& registeredQtApplicationEnvironment = qtApplicationEnvironment();

inline bool ensureQtApplication() { return qtApplicationEnvironment().ensure(); }

}  // namespace vt
