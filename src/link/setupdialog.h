// The logger set-up dialog (panel 3): its tab pages collect the identifier and sleep mode,
// the logger's clock, the alarms and the logging set-up into loggerSetup (link/
// loggersetup.h) and raise the matching requests of the command queue; it never writes to
// the port. A yellow field holds a change not yet confirmed; confirming or cancelling turns
// it white. Confirming the logging set-up saves the dialog's values as state 2 of
// Vetra.ini and closes the dialog.
//
// Its callbacks are declared in shell/callbacks.h.
#pragma once

#include "base/uir.h"  // the dialog's control numbers, by tab page

namespace setupDialog {
// Start modes above this one start at the date and time of the start fields.
constexpr int timedStartModes = 20;
}  // namespace setupDialog

// Shows the logger's unit (eUnit) on the unit ring: the imperial item for 'I' or 'F',
// else the metric one.
void showLoggerUnit();
