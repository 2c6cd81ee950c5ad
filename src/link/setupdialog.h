// The logger set-up dialog (panel 3): its tab pages collect the identifier and sleep mode,
// the logger's clock, the alarms and the logging set-up into loggerSetup (link/
// loggersetup.h) and raise the matching requests of the command queue; it never writes to
// the port. A yellow field holds a change not yet confirmed; confirming or cancelling turns
// it white. Confirming the logging set-up saves the dialog's values as state 2 of
// Vetra.ini and closes the dialog.
//
// Its callbacks are declared in shell/callbacks.h.
#pragma once

// Control numbers of the dialog, by tab page.
namespace setupDialog {
constexpr int panelId = 3, tabControl = 2;
constexpr int clockPageIndex = 0, alarmPageIndex = 1, loggerPageIndex = 2;
namespace loggerCtl {
constexpr int samplePoints = 2, hours = 3, minutes = 4, seconds = 5, startTime = 6, unit = 7,
              startDate = 9, cancel = 10, startMode = 11, ok = 12;
}
namespace clockCtl {
constexpr int identifier = 2, idCancel = 4, idOk = 5, time = 6, date = 8, clockCancel = 12,
              clockOk = 13, sleepMode = 14, sleepOk = 16;
}
namespace alarmCtl {
constexpr int limit3 = 4, limit1 = 5, limit4 = 6, limit2 = 7, enable3 = 8, enable1 = 9,
              enable4 = 10, enable2 = 11, option1 = 16, option0 = 17;
}
// Start modes above this one start at the date and time of the start fields.
constexpr int timedStartModes = 20;
}  // namespace setupDialog

// Shows the logger's unit (eUnit) on the unit ring: the imperial item for 'I' or 'F',
// else the metric one.
void showLoggerUnit();
