// The serial core: open ports by COM number, their input and output queues, the receive
// callback, and the error texts. Devices (device.h) move the bytes.

#include "platform/serial/rs232.h"

#include "platform/serial/device.h"

#include "platform/clock/utility.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vserial::detail {
void resetMapping();  // comports.cpp
}

namespace vserial {
namespace {

constexpr int maxPortNumber = 255;
constexpr std::size_t defaultQueueSize = 512;
// The engine always took a queue size below 30 as "the default"; callers rely on it.
constexpr int smallestQueueSize = 30;
constexpr int largestQueueSize = 1 << 20;
constexpr double defaultTimeout = 5.0;
// Bytes that arrive while the input queue is full wait behind it, as in a driver's
// buffer, up to this much; only beyond it are they dropped.
constexpr std::size_t backlogMax = std::size_t{1} << 20;
// A posted call that is due while its port's callback runs (a modal popup inside it) is
// tried again this much later.
constexpr double busyRetrySeconds = 0.01;

using Clock = std::chrono::steady_clock;

struct Port {
  bool open = false;
  unsigned generation = 0;  // changes with every close, so stale loops can tell
  std::unique_ptr<Device> device;
  std::string devicePath;
  std::size_t inCapacity = defaultQueueSize, outCapacity = defaultQueueSize;
  std::string inQueue, outQueue;  // never longer than their capacities
  // Received behind a full input queue, in order: backlog from backlogHead on (the head
  // moves as bytes go into the queue, so a long backlog is not moved for every read).
  std::string backlog;
  std::size_t backlogHead = 0;
  std::size_t backlogSize() const { return backlog.size() - backlogHead; }
  void clearBacklog() {
    backlog.clear();
    backlogHead = 0;
  }
  double timeout = defaultTimeout;
  ComCallbackPtr callback = nullptr;
  int eventMask = 0, notifyCount = 0, eventChar = 0;
  void* callbackData = nullptr;
  std::size_t pendingEventChars = 0;  // arrivals of the event character not yet called back
  bool pendingReceive = false;        // "characters received" not yet called back
  bool delivering = false;            // a callback of this port is running
  bool reading = false;               // ComRdTerm is waiting on the device
  // The call PostComCallback asked for: due at postedAt (Timer() seconds).
  ComCallbackPtr posted = nullptr;
  void* postedData = nullptr;
  double postedAt = 0.0;
};

struct SerialCore {
  std::array<Port, maxPortNumber + 1> ports;  // by COM number; element 0 unused
  DeviceFactory factory;
  int lastStatus = 0;
  int lastOpenError = 0;      // the code of the last failed open
  OpenFailure lastOpenFailure = OpenFailure::none;  // and why it failed
  std::string lastOpenText;   // its text, naming the port, the device and the reason
  std::string unknownText;
  int deviceCallDepth = 0;    // calls into a device (or from one) on the stack
  std::vector<std::unique_ptr<Device>> retired;  // closed while such a call was running
  std::function<void(double)> wakeHook;          // asks the event loop for runPostedCalls()
};
// Kept for the whole run (never destroyed), so that no device outlives what it refers to
// during the program's exit.
SerialCore& core() {
  static SerialCore* const instance = new SerialCore;
  return *instance;
}

int status(int code) {
  core().lastStatus = code;
  return code;
}

void destroyRetired() {
  std::vector<std::unique_ptr<Device>> done;
  done.swap(core().retired);
}

// Marks a call into a device, or from one. A device is never destroyed while such a call
// is on the stack: a port closed from inside its own receive callback keeps its (closed)
// device until the next call into the core from the event loop, when the device's own
// signal handler has surely returned.
class DeviceCall {
 public:
  DeviceCall() {
    if (core().deviceCallDepth == 0 && !core().retired.empty()) destroyRetired();
    ++core().deviceCallDepth;
  }
  ~DeviceCall() { --core().deviceCallDepth; }
  DeviceCall(const DeviceCall&) = delete;
  DeviceCall& operator=(const DeviceCall&) = delete;
};

bool validNumber(int portNumber) { return portNumber >= 1 && portNumber <= maxPortNumber; }

// 0 when the port is open, else the error to return.
int checkOpen(int portNumber) {
  if (!validNumber(portNumber)) return rs232Err::invalidPort;
  if (!core().ports[portNumber].open) return rs232Err::portNotOpen;
  return 0;
}

void closePort(Port& p) {
  if (!p.open) return;
  p.open = false;
  ++p.generation;
  std::unique_ptr<Device> device = std::move(p.device);
  const bool nested = core().deviceCallDepth > 0;
  if (device) {
    {
      DeviceCall call;
      device->close();
    }
    if (nested) core().retired.push_back(std::move(device));
  }
  p.devicePath.clear();
  p.inQueue.clear();
  p.clearBacklog();
  p.outQueue.clear();
  p.posted = nullptr;
  p.postedData = nullptr;
  p.callback = nullptr;
  p.eventMask = p.notifyCount = p.eventChar = 0;
  p.callbackData = nullptr;
  p.pendingEventChars = 0;
  p.pendingReceive = false;
  p.delivering = false;
  p.reading = false;
  p.timeout = defaultTimeout;
}

Port* portOf(const Device* device) {
  if (!device) return nullptr;
  for (int n = 1; n <= maxPortNumber; ++n) {
    Port& p = core().ports[n];
    if (p.open && p.device.get() == device) return &p;
  }
  return nullptr;
}

int numberOf(const Port& p) { return static_cast<int>(&p - core().ports.data()); }

// Hands what fits of the output queue to the device. False when the device cannot send.
bool sendQueued(Port& p) {
  DeviceCall call;
  const unsigned generation = p.generation;
  while (p.open && p.generation == generation && !p.outQueue.empty()) {
    const long taken = p.device->write(p.outQueue.data(), p.outQueue.size());
    if (!p.open || p.generation != generation) break;
    if (taken < 0) {
      p.outQueue.clear();
      return false;
    }
    if (taken == 0) break;
    p.outQueue.erase(0, std::min(static_cast<std::size_t>(taken), p.outQueue.size()));
  }
  return true;
}

// Moves what fits of the backlog into the input queue (after a read made room).
void refill(Port& p) {
  if (p.backlogSize() == 0) return;
  const std::size_t room = p.inCapacity - std::min(p.inCapacity, p.inQueue.size());
  const std::size_t take = std::min(room, p.backlogSize());
  p.inQueue.append(p.backlog, p.backlogHead, take);
  p.backlogHead += take;
  if (p.backlogSize() == 0) {
    p.clearBacklog();
  } else if (p.backlogHead >= p.backlog.size() / 2) {
    p.backlog.erase(0, p.backlogHead);  // moves what is left at most once per half
    p.backlogHead = 0;
  }
}

// Bytes arrived: queue what fits, keep the rest behind the queue, count the arrivals the
// callback wants to hear of.
void appendReceived(Port& p, const char* data, std::size_t count) {
  if (!data || count == 0) return;
  refill(p);
  const std::size_t room = p.backlogSize() == 0 ? p.inCapacity - std::min(p.inCapacity, p.inQueue.size()) : 0;
  const std::size_t queued = std::min(room, count);
  p.inQueue.append(data, queued);
  const std::size_t kept = std::min(count - queued, backlogMax - std::min(backlogMax, p.backlogSize()));
  p.backlog.append(data + queued, kept);
  if (!p.callback) return;
  if (p.eventMask & comEvt::eventChar) {
    const char ev = static_cast<char>(p.eventChar);
    p.pendingEventChars += static_cast<std::size_t>(std::count(data, data + count, ev));
  }
  if ((p.eventMask & comEvt::charReceived) &&
      p.inQueue.size() >= static_cast<std::size_t>(std::max(1, p.notifyCount)))
    p.pendingReceive = true;
}

// Raises the callbacks that are due, one at a time, never inside another of this port's.
void deliver(Port& p) {
  if (p.delivering || p.reading) return;
  p.delivering = true;
  const unsigned generation = p.generation;
  const int number = numberOf(p);
  while (p.open && p.generation == generation) {
    int mask = 0;
    if (p.pendingEventChars > 0) {
      --p.pendingEventChars;
      mask = comEvt::eventChar;
    } else if (p.pendingReceive) {
      p.pendingReceive = false;
      mask = comEvt::charReceived;
    } else {
      break;
    }
    if (!p.callback) break;
    p.callback(number, mask, p.callbackData);
  }
  // A port closed (and maybe reopened) inside the callback has reset this flag itself.
  if (p.generation == generation) p.delivering = false;
}

// Asks the event loop to come back when the earliest posted call is due.
void armWakeHook() {
  if (!core().wakeHook) return;
  bool any = false;
  double earliest = 0.0;
  for (const Port& p : core().ports) {
    if (!p.open || !p.posted) continue;
    if (!any || p.postedAt < earliest) earliest = p.postedAt;
    any = true;
  }
  if (any) core().wakeHook(std::max(0.0, earliest - Timer()));
}

std::string openFailureText(int portNumber, const std::string& path, const OpenResult& r) {
  const std::string head = "Cannot open COM" + std::to_string(portNumber) + " (" + path + "): ";
  auto reason = [&](const char* fallback) { return r.reason.empty() ? std::string(fallback) : r.reason; };
  switch (r.failure) {
    case OpenFailure::permission:
      return head + reason("Permission denied") +
             ". Your user needs the right to use serial devices: join the dialout group (see the README).";
    case OpenFailure::notFound:
      return head + reason("No such device") + ". Is the meter plugged in?";
    case OpenFailure::busy:
      return head + reason("Device or resource busy") + ". Another program may be using it.";
    case OpenFailure::other:
    case OpenFailure::none:
      break;
  }
  return head + reason("the device refused to open") + ".";
}

int failOpen(int code, OpenFailure why, std::string text) {
  core().lastOpenError = code;
  core().lastOpenFailure = why;
  core().lastOpenText = std::move(text);
  return status(code);
}

}  // namespace

void setDeviceFactory(DeviceFactory factory) { core().factory = std::move(factory); }

void received(Device* from, const char* data, std::size_t count) {
  Port* p = portOf(from);
  if (!p) return;
  DeviceCall call;
  appendReceived(*p, data, count);
  deliver(*p);
}

void discardReceived(Device* from) {
  if (Port* p = portOf(from)) {
    p->inQueue.clear();
    p->clearBacklog();
  }
}

void outputRoom(Device* from) {
  if (Port* p = portOf(from)) sendQueued(*p);
}

bool injectReceived(int portNumber, std::string_view bytes) {
  if (checkOpen(portNumber) != 0) return false;
  Port& p = core().ports[portNumber];
  DeviceCall call;
  appendReceived(p, bytes.data(), bytes.size());
  deliver(p);
  return true;
}

void setWakeHook(std::function<void(double)> hook) {
  core().wakeHook = std::move(hook);
  armWakeHook();
}

int runPostedCalls() {
  const double now = Timer();
  int ran = 0;
  for (int n = 1; n <= maxPortNumber; ++n) {
    Port& p = core().ports[n];
    if (!p.open || !p.posted || p.postedAt > now) continue;
    if (p.delivering || p.reading) {
      p.postedAt = now + busyRetrySeconds;
      continue;
    }
    const ComCallbackPtr call = p.posted;
    void* data = p.postedData;
    p.posted = nullptr;
    p.postedData = nullptr;
    DeviceCall guard;
    const unsigned generation = p.generation;
    p.delivering = true;
    ++ran;
    call(n, 0, data);
    if (p.generation == generation) {
      p.delivering = false;
      deliver(p);  // what arrived meanwhile
    }
  }
  armWakeHook();
  return ran;
}

bool hasPostedCall(int portNumber) {
  return checkOpen(portNumber) == 0 && core().ports[portNumber].posted != nullptr;
}

void reset() {
  for (Port& p : core().ports) closePort(p);
  if (core().deviceCallDepth == 0) destroyRetired();
  core().lastStatus = 0;
  core().lastOpenError = 0;
  core().lastOpenFailure = OpenFailure::none;
  core().lastOpenText.clear();
  detail::resetMapping();
}

bool isOpen(int portNumber) { return checkOpen(portNumber) == 0; }

bool isConnected(int portNumber) {
  return isOpen(portNumber) && core().ports[portNumber].device->connected();
}

std::string openDevicePath(int portNumber) {
  return isOpen(portNumber) ? core().ports[portNumber].devicePath : std::string();
}

Device* deviceOf(int portNumber) {
  return isOpen(portNumber) ? core().ports[portNumber].device.get() : nullptr;
}

OpenFailure lastOpenFailure() { return core().lastOpenFailure; }

}  // namespace vserial

using namespace vserial;

/// OpenComConfig: opens COM `portNumber` with the given line settings and queue sizes.
/// The device is `deviceName` when that is a path ("/dev/..."), else what the number maps
/// to (device.h). A port already open is closed and opened again. A queue size below 30
/// means 512. Returns 0, or invalidPort, invalidParameter, noDevice, cannotOpenPort; the
/// text of a failed open names the port, the device and the reason.
int OpenComConfig(int portNumber, const char* deviceName, long baudRate, int parity,
                  int dataBits, int stopBits, int inputQueueSize, int outputQueueSize) {
  if (!validNumber(portNumber)) return status(rs232Err::invalidPort);
  if (baudRate <= 0 || parity < 0 || parity > 4 || dataBits < 5 || dataBits > 8 ||
      stopBits < 1 || stopBits > 2 || inputQueueSize > largestQueueSize ||
      outputQueueSize > largestQueueSize)
    return status(rs232Err::invalidParameter);

  Port& p = core().ports[portNumber];
  closePort(p);

  const std::string path = (deviceName && deviceName[0] == '/') ? std::string(deviceName)
                                                                : devicePathFor(portNumber);
  DeviceCall call;
  std::unique_ptr<Device> device;
  if (core().factory) device = core().factory(portNumber, path);
  if (!device)
    return failOpen(rs232Err::noDevice, OpenFailure::notFound,
                    "No serial device for COM" + std::to_string(portNumber) +
                        ". Plug in the meter, or name its device in comports.ini (see the README).");

  const LineSettings settings{baudRate, parity, dataBits, stopBits};
  const OpenResult result = device->open(settings);
  if (!result.ok())
    return failOpen(rs232Err::cannotOpenPort, result.failure, openFailureText(portNumber, path, result));

  p.open = true;
  p.device = std::move(device);
  p.devicePath = path;
  p.inCapacity = inputQueueSize < smallestQueueSize ? defaultQueueSize : static_cast<std::size_t>(inputQueueSize);
  p.outCapacity = outputQueueSize < smallestQueueSize ? defaultQueueSize : static_cast<std::size_t>(outputQueueSize);
  p.timeout = defaultTimeout;
  return status(0);
}

/// CloseCom: closes the port; its queues and callback go with it.
int CloseCom(int portNumber) {
  if (const int e = checkOpen(portNumber)) return status(e);
  closePort(core().ports[portNumber]);
  return status(0);
}

/// SetComTime: the time-out of reads and writes on the port, in seconds (0: no waiting).
int SetComTime(int portNumber, double timeoutSeconds) {
  if (const int e = checkOpen(portNumber)) return status(e);
  if (!(timeoutSeconds >= 0.0) || !std::isfinite(timeoutSeconds)) return status(rs232Err::invalidParameter);
  core().ports[portNumber].timeout = timeoutSeconds;
  return status(0);
}

/// FlushInQ: drops every received byte not yet read, the device's own included.
int FlushInQ(int portNumber) {
  if (const int e = checkOpen(portNumber)) return status(e);
  Port& p = core().ports[portNumber];
  p.inQueue.clear();
  p.clearBacklog();
  DeviceCall call;
  p.device->discardInput();
  return status(0);
}

/// FlushOutQ: drops every byte not yet sent.
int FlushOutQ(int portNumber) {
  if (const int e = checkOpen(portNumber)) return status(e);
  Port& p = core().ports[portNumber];
  p.outQueue.clear();
  DeviceCall call;
  p.device->discardOutput();
  return status(0);
}

/// InstallComCallback: from now on `callback` is called for the events in `eventMask`:
/// comEvt::eventChar once per arrival of `eventCharacter`, comEvt::charReceived once per
/// arrival of bytes that leaves at least `notifyCount` (at least 1) in the input queue.
/// comEvt::txEmpty is accepted and never raised. A mask of 0 or a null callback removes it.
int InstallComCallback(int portNumber, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void* callbackData) {
  if (const int e = checkOpen(portNumber)) return status(e);
  if (notifyCount < 0 || ((eventMask & comEvt::eventChar) && (eventCharacter < 0 || eventCharacter > 255)))
    return status(rs232Err::invalidParameter);
  Port& p = core().ports[portNumber];
  const bool on = eventMask != 0 && callback != nullptr;
  p.callback = on ? callback : nullptr;
  p.eventMask = on ? eventMask : 0;
  p.notifyCount = notifyCount;
  p.eventChar = eventCharacter;
  p.callbackData = on ? callbackData : nullptr;
  p.pendingEventChars = 0;
  p.pendingReceive = false;
  return status(0);
}

/// GetInQLen: bytes waiting in the input queue.
int GetInQLen(int portNumber) {
  if (const int e = checkOpen(portNumber)) return status(e);
  status(0);
  return static_cast<int>(core().ports[portNumber].inQueue.size());
}

int GetOutQLen(int portNumber) {
  if (const int e = checkOpen(portNumber)) return status(e);
  status(0);
  return static_cast<int>(core().ports[portNumber].outQueue.size());
}

/// ComRdTerm: reads into `buffer` until the termination byte has been read (it is taken
/// from the queue and not stored), `count` bytes are stored, or the time-out has passed
/// with nothing more arriving. Returns the bytes stored (the time-out leaves
/// rs232Err::timeout for ReturnRS232Err), or a negative error.
int ComRdTerm(int portNumber, char* buffer, std::size_t count, int terminationByte) {
  if (const int e = checkOpen(portNumber)) return status(e);
  if ((count > 0 && !buffer) || terminationByte < 0 || terminationByte > 255)
    return status(rs232Err::invalidParameter);
  count = std::min<std::size_t>(count, INT_MAX);
  Port& p = core().ports[portNumber];
  const unsigned generation = p.generation;
  const char term = static_cast<char>(terminationByte);
  const auto deadline = Clock::now() + std::chrono::duration<double>(p.timeout);
  std::size_t stored = 0;
  while (stored < count) {
    if (!p.inQueue.empty()) {
      const std::size_t window = std::min(count - stored, p.inQueue.size());
      const std::size_t at = p.inQueue.find(term);
      if (at != std::string::npos && at < window) {
        p.inQueue.copy(buffer + stored, at);
        p.inQueue.erase(0, at + 1);
        refill(p);
        stored += at;
        status(0);
        return static_cast<int>(stored);
      }
      p.inQueue.copy(buffer + stored, window);
      p.inQueue.erase(0, window);
      refill(p);
      stored += window;
      continue;
    }
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0.0) break;
    bool more = false;
    {
      DeviceCall call;
      p.reading = true;
      more = p.device->waitForInput(left);
      if (p.generation == generation) p.reading = false;
    }
    if (!p.open || p.generation != generation) {
      status(rs232Err::portNotOpen);
      return static_cast<int>(stored);
    }
    if (!more && p.inQueue.empty()) break;
  }
  status(stored < count ? rs232Err::timeout : 0);
  return static_cast<int>(stored);
}

/// ComWrt: queues `count` bytes for sending and hands them to the device. Waits up to the
/// time-out for room when the output queue is full. Returns the bytes queued (fewer after a
/// time-out, with rs232Err::timeout for ReturnRS232Err), or writeFailed when the device
/// cannot send (the queue is then dropped).
int ComWrt(int portNumber, const char* buffer, std::size_t count) {
  if (const int e = checkOpen(portNumber)) return status(e);
  if ((count > 0 && !buffer) || count > static_cast<std::size_t>(INT_MAX))
    return status(rs232Err::invalidParameter);
  Port& p = core().ports[portNumber];
  const unsigned generation = p.generation;
  const auto deadline = Clock::now() + std::chrono::duration<double>(p.timeout);
  std::size_t queued = 0;
  for (;;) {
    if (!sendQueued(p)) return status(rs232Err::writeFailed);
    if (!p.open || p.generation != generation) return status(rs232Err::portNotOpen);
    const std::size_t room = p.outCapacity - std::min(p.outCapacity, p.outQueue.size());
    const std::size_t take = std::min(room, count - queued);
    p.outQueue.append(buffer + queued, take);
    queued += take;
    if (!sendQueued(p)) return status(rs232Err::writeFailed);
    if (!p.open || p.generation != generation) return status(rs232Err::portNotOpen);
    if (queued == count) break;
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    bool room2 = false;
    if (left > 0.0) {
      DeviceCall call;
      room2 = p.device->waitForOutputRoom(left);
    }
    if (!p.open || p.generation != generation) return status(rs232Err::portNotOpen);
    if (!room2) {
      if (!sendQueued(p)) return status(rs232Err::writeFailed);
      if (p.outQueue.size() >= p.outCapacity) {
        status(rs232Err::timeout);
        return static_cast<int>(queued);
      }
    }
  }
  status(0);
  return static_cast<int>(queued);
}

int ReturnRS232Err() { return core().lastStatus; }

/// PostComCallback: calls `callback` (port, event mask 0, `callbackData`) once from the
/// event loop, `delaySeconds` from now (0: as soon as the loop is free), never inside a
/// callback of the port. A port holds one posted call: posting again keeps the earlier
/// time and the newer callback. Closing the port drops it.
int PostComCallback(int portNumber, double delaySeconds, ComCallbackPtr callback, void* callbackData) {
  if (const int e = checkOpen(portNumber)) return status(e);
  if (!callback || !(delaySeconds >= 0.0) || !std::isfinite(delaySeconds))
    return status(rs232Err::invalidParameter);
  Port& p = core().ports[portNumber];
  const double at = Timer() + delaySeconds;
  if (!p.posted || at < p.postedAt) p.postedAt = at;
  p.posted = callback;
  p.postedData = callbackData;
  armWakeHook();
  return status(0);
}

/// GetRS232ErrorString: the text of an error code; for the code of the last failed open,
/// the text of that failure (port, device, the system's reason and what to do).
const char* GetRS232ErrorString(int errorCode) {
  if (errorCode != 0 && errorCode == core().lastOpenError && !core().lastOpenText.empty())
    return core().lastOpenText.c_str();
  switch (errorCode) {
    case rs232Err::noError: return "No error.";
    case rs232Err::unknownSystemError: return "Unknown system error.";
    case rs232Err::invalidPort: return "Invalid port number (1 to 255).";
    case rs232Err::portNotOpen: return "Port is not open.";
    case rs232Err::cannotOpenPort: return "Cannot open the port.";
    case rs232Err::invalidParameter: return "Invalid parameter.";
    case rs232Err::noDevice: return "No serial device for this port number.";
    case rs232Err::timeout: return "Time-out: the device did not answer in time.";
    case rs232Err::writeFailed: return "Write to the port failed: the device is not connected.";
    case rs232Err::readFailed: return "Read from the port failed.";
    default: break;
  }
  core().unknownText = "Unknown serial error " + std::to_string(errorCode) + ".";
  return core().unknownText.c_str();
}
