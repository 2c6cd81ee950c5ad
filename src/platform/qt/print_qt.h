// The desktop printer: QPrinter, QPrintDialog and QPainter behind the core's printer
// interface. Pictures go on one page; text documents are laid out line by line in the
// chosen font (a fixed-width one when it is missing), tab stops every eight characters,
// new pages as they fill.
#pragma once

#include "platform/ui/backend.h"

#include <memory>

namespace vpqt {

// A printer for the running QApplication (status() fails with noPrinter when there is none
// at the time of the call). Usable without the Qt backend, e.g. by tests that print to PDF.
std::unique_ptr<vp::Printer> makeQtPrinter();

}  // namespace vpqt
