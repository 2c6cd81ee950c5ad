// The numbers of the resource file the program addresses, and the names of the resource and
// state files: one place for them, checked against resources/Vetra.uir by a test. Plain
// constants, so any module may include it.
#pragma once

namespace uir {
// The resource file (panels and menus) and the state file (saved panel values).
inline constexpr const char* resourceFile = "Vetra.UIR";
inline constexpr const char* stateFile = "Vetra.ini";

inline constexpr int mainPanel = 1, setupPanel = 3, comPanel = 4, tablePanel = 6;
inline constexpr int mainMenuBar = 1;
// Panel states of the state file: the communication settings and the logger set-up.
inline constexpr int comState = 1, setupState = 2;
}  // namespace uir

// Main panel.
namespace mainCtrl {
inline constexpr int timeDisplay = 2, dateDisplay = 3, chart = 10, idHeading = 15, idText = 16,
                     statusLine = 18, settingsText = 20, startButton = 21, realTimeLed = 23,
                     thirdDimmer = 28, windDisplay = 30, thirdDisplay = 32, sampleDate = 33,
                     humidityDisplay = 34, sampleTime = 35, temperatureDisplay = 36;
}

// Data-table panel.
namespace tableCtrl {
inline constexpr int table = 2;
// The table's built-in context-menu item that start-up hides (the engine's own number).
inline constexpr int hiddenMenuItem = -4;
}

// Communication-settings panel.
namespace comCtrl {
inline constexpr int stopBits = 2, parity = 3, dataBits = 4, portNo = 5, baud = 6, heading = 8,
                     ok = 9, cancel = 10, portList = 11;
}

// Logger set-up panel: its tab control and, by tab page, the controls of each page.
namespace setupDialog {
inline constexpr int panelId = uir::setupPanel, tabControl = 2;
inline constexpr int clockPageIndex = 0, alarmPageIndex = 1, loggerPageIndex = 2;
namespace clockCtl {
inline constexpr int identifier = 2, idHeading = 3, idCancel = 4, idOk = 5, time = 6, date = 8,
                     clockHeading = 11, clockCancel = 12, clockOk = 13, sleepMode = 14,
                     sleepHeading = 15, sleepOk = 16;
}
namespace alarmCtl {
inline constexpr int limit3 = 4, limit1 = 5, limit4 = 6, limit2 = 7, enable3 = 8, enable1 = 9,
                     enable4 = 10, enable2 = 11, option1 = 16, option0 = 17;
}
namespace loggerCtl {
inline constexpr int samplePoints = 2, hours = 3, minutes = 4, seconds = 5, startTime = 6,
                     unit = 7, heading = 8, startDate = 9, cancel = 10, startMode = 11, ok = 12;
}
}  // namespace setupDialog
