// The main module: the meter's serial port, and the start-up and shut-down entry points.
// Its shared state (panel handles, port settings, trace hooks) is in base/handles.h.
#pragma once

#include "base/handles.h"

#include <cstdint>

// Opens COM `port` with the fixed settings (negative error code on failure), and arms an
// opened port: time-out, empty queues, the receive callback on carriage return.
int openMeterPort(int port);
void armMeterPort(int port);
// True while the program holds an open port (comPort alone cannot tell: it keeps a number
// after a scan that opened nothing).
bool meterPortOpen();

// Discards the dialogs and leaves the event loop (close box, Exit button, Exit menu item).
void shutDown();

namespace vetra {
int main(int argc, char* argv[]);
void appInit();
void resetShell();  // tests: back to the state before start-up
}  // namespace vetra

// Main panel callbacks of this module.
int pMonitorCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
int cExitCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
