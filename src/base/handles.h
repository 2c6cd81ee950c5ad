// What every module reads of the main module: the panel handles, the port settings, and the
// two trace hooks.
#pragma once

#include <cstdint>

struct PanelHandles {
  int32_t mainPanel = 0;    // panel 1, the main window
  int32_t tablePanel = 0;   // panel 6, the data-table window (table control 2)
  int32_t mainMenuBar = 0;  // menu bar 1 on the main panel
  int32_t comPanel = 0;     // panel 4, communication settings (per opening)
  int32_t loggerPanel = 0;  // panel 3, logger set-up (per opening)
  int32_t clockPage = 0, alarmPage = 0, loggerPage = 0;  // tab pages 0, 1, 2 of panel 3
};
extern PanelHandles panels;

struct ComSettings {
  int32_t comPort = 0;
  int32_t comParity = 0;
  int32_t comDataBits = 8;
  int32_t comStopBits = 1;
  int32_t comBaud = 0;
};
extern ComSettings com;

// Fixed settings of every port open.
namespace comConfig {
constexpr long baud = 19200;
constexpr int parity = 0, dataBits = 8, stopBits = 1, queueSize = 512;
constexpr double timeout = 1.0;
constexpr int firstScanPort = 1, lastScanPort = 30;
}  // namespace comConfig

// No-op on purpose: the hooks for progress and warning texts, and the program keeps no log.
void traceMessage(const char* text);
void traceWarning(const char* text);
