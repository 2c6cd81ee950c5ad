// The device side of the serial core, and the hooks tests use.
//
// The core (rs232.h) keeps each open port's queues and raises its receive callback; a
// Device moves the bytes. The program gets its devices from the installed factory: the Qt
// backend installs QSerialPort devices (vpqt::installQtSerial), tests install in-memory
// ones (memory_device.h) or a factory of their own.
//
// Threading: everything here runs on the engine's one thread. A device hands received
// bytes to the core with vserial::received() from that thread (the Qt device does it from
// readyRead), and the core raises the receive callback before received() returns: one
// call for each arrival of the event character (bytes beyond the input queue's room are
// kept behind it, in order, and move in as reads make room; only beyond a megabyte are they
// dropped). A callback never runs inside another callback of its port: arrivals meanwhile
// are delivered, in order, once it returns.
//
// Posted calls (PostComCallback) need the event loop: a backend installs a wake hook,
// which the core calls with the seconds until the earliest posted call is due; the backend
// then calls runPostedCalls() from its event loop about that much later (a later hook call
// replaces the earlier request). Without a hook (tests) posted calls wait until the test
// calls runPostedCalls(); they are due by Timer() (platform/clock/utility.h), which tests
// can drive by hand.
//
// Test hooks:
//   vserial::setDeviceFactory(f)        every later open asks f for its device
//   vserial::injectReceived(n, bytes)   bytes arrive on open port COM n as if from its device
//   vserial::setScanRoots(dev, sys)     where the device scan looks instead of /dev and
//                                       /sys/class/tty (a fake folder in tests)
//   vserial::setConfigFile(path)        where comports.ini is read (default: working folder)
//   vserial::reset()                    closes every port, forgets errors and the roots above
//                                       (the factory stays as installed)
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vserial {

struct LineSettings {
  long baudRate = 19200;
  int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int dataBits = 8;  // 5 to 8
  int stopBits = 1;  // 1 or 2
};

enum class OpenFailure { none, notFound, permission, busy, other };

struct OpenResult {
  OpenFailure failure = OpenFailure::none;
  std::string reason;  // the system's words for a failure ("Permission denied")
  bool ok() const { return failure == OpenFailure::none; }
};

class Device {
 public:
  virtual ~Device() = default;
  virtual OpenResult open(const LineSettings& settings) = 0;
  virtual void close() = 0;
  // Takes up to `count` bytes for sending. Returns how many it took (0 when it has no room
  // now), negative when the device cannot send at all (unplugged).
  virtual long write(const char* data, std::size_t count) = 0;
  // Waits at most `seconds` for more received bytes, handing any that come to received().
  // Returns false when nothing came (a device that cannot receive while the engine waits,
  // as the in-memory one, returns false at once).
  virtual bool waitForInput(double seconds) { (void)seconds; return false; }
  // Waits at most `seconds` until write() can take more. False when it cannot.
  virtual bool waitForOutputRoom(double seconds) { (void)seconds; return false; }
  // Drop what the device itself still holds, received or not yet sent.
  virtual void discardInput() {}
  virtual void discardOutput() {}
  // False while the device is gone (unplugged) and its port waits for it to come back.
  virtual bool connected() const { return true; }
};

// devicePath is what the port number maps to (empty when it maps to nothing). A factory
// returns null when it has no device for the number; the open then fails with noDevice.
using DeviceFactory = std::function<std::unique_ptr<Device>(int portNumber, const std::string& devicePath)>;
void setDeviceFactory(DeviceFactory factory);

// Calls from a device; a device whose port has been closed is ignored.
void received(Device* from, const char* data, std::size_t count);
void discardReceived(Device* from);  // empties its port's input queue (after a reconnect)
void outputRoom(Device* from);       // it can take bytes again: the output queue is sent on

// The event loop's side of posted calls (see the top of this file).
void setWakeHook(std::function<void(double seconds)> hook);
int runPostedCalls();                  // runs every posted call that is due; how many ran
bool hasPostedCall(int portNumber);

// Test hooks (see the top of this file). injectReceived returns false when the port is
// not open.
bool injectReceived(int portNumber, std::string_view bytes);
void setScanRoots(std::string devDir, std::string sysTtyDir);
void setConfigFile(std::string path);
void reset();

// State a caller may look at.
bool isOpen(int portNumber);
bool isConnected(int portNumber);            // open and its device present
std::string openDevicePath(int portNumber);  // the device an open port uses
Device* deviceOf(int portNumber);            // null when the port is not open
// Why the last failed OpenComConfig failed (none before any failure); a number that names
// no device counts as notFound.
OpenFailure lastOpenFailure();

// COM numbers and devices. comports.ini in the working folder, section [Ports]: keys COM1
// to COM255 name a device path each; "ScanDevices = 0" in that section keeps the numbers
// without an entry empty. Otherwise the numbers without an entry take, in ascending
// order, the serial devices present that the file does not name: ttyUSB*, then ttyACM*,
// then the others (ttyS*, ttyAMA*, rfcomm* ...), each group in natural name order
// (ttyS2 before ttyS10). The kernel's console and ttyS ports without a UART are left out.
struct PortEntry {
  int number = 0;
  std::string device;
};
std::string devicePathFor(int portNumber);  // empty when the number names no device
std::vector<PortEntry> listPorts();         // every number that names a device, ascending
std::vector<std::string> scanDevices();     // the serial devices present, in scan order

}  // namespace vserial
