// In-memory serial devices, for tests: every COM number opens a device that keeps what
// the program wrote and lets the test feed received bytes.
//
//   auto& ports = vserial::useMemoryPorts();   // install them (all numbers cleared)
//   ports[5].present = false;                  // COM5 names no device: open gives noDevice
//   ports[6].openFailure = {vserial::OpenFailure::permission, "Permission denied"};
//   OpenComConfig(3, "", 19200, 0, 8, 1, 512, 512);
//   ports.feed(3, "T 23.5c\r");                // arrives on COM3; callbacks run now
//   ports[3].written                           // every byte the program wrote to COM3
//
// A device that is "stalled" takes no output, so the port's output queue fills; one that
// is unplugged refuses to write and reports itself not connected.
#pragma once

#include "platform/serial/device.h"

#include <array>
#include <string>
#include <string_view>

namespace vserial {

struct MemoryPort {
  // Set by the test.
  bool present = true;      // false: the number names no device
  OpenResult openFailure;   // failure != none: every open fails with it
  bool stalled = false;     // takes no output bytes
  bool unplugged = false;   // writes fail, connected() is false
  // Seen by the test.
  bool isOpen = false;
  int openCount = 0;
  LineSettings settings;    // of the last open
  std::string devicePath;   // what the number mapped to at the last open
  std::string written;      // every byte the device took, in order
  int inputDiscards = 0;    // FlushInQ calls that reached the device
  int inputWaits = 0;       // reads that waited for more input (they return at once here)
  int outputDiscards = 0;
};

class MemoryPorts {
 public:
  // false (the default): every number has a device, whatever it maps to; true: only the
  // numbers that name a device (comports.ini or the scan) have one.
  bool onlyMappedNumbers = false;

  MemoryPort& operator[](int portNumber);  // 1 to 255; any other number gives a scratch entry
  // Bytes arrive on open port COM n; false when it is not open.
  bool feed(int portNumber, std::string_view bytes);
  // What was written since the last take.
  std::string takeWritten(int portNumber);
  // A stalled device that is released takes the waiting output at once.
  void setStalled(int portNumber, bool stalled);
  void clear();

 private:
  std::array<MemoryPort, 256> ports_{};
  MemoryPort scratch_{};
};

// Installs the in-memory factory, clears every entry and returns them.
MemoryPorts& useMemoryPorts();
MemoryPorts& memoryPorts();

}  // namespace vserial
