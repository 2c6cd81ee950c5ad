// In-memory serial devices for tests.

#include "platform/serial/memory_device.h"

#include <memory>

namespace vserial {
namespace {

// Never destroyed: devices still open at exit refer to it.
MemoryPorts& table() {
  // The table is allocated on the heap and never freed, so devices closed during static
  // destruction still find it.
  static MemoryPorts* const instance = new MemoryPorts;
  return *instance;
}

class MemoryDevice final : public Device {
 public:
  MemoryDevice(int portNumber, std::string path) : number_(portNumber), path_(std::move(path)) {}
  // Closing in the destructor clears isOpen in the table when a port's device is destroyed.
  ~MemoryDevice() override { close(); }

  OpenResult open(const LineSettings& settings) override {
    // A number outside 1 to 255 reaches the scratch entry, so its settings are lost at the next
    // such access.
    MemoryPort& m = table()[number_];
    // A scripted failure returns before any state changes, so openCount and isOpen stay as they
    // were.
    if (!m.openFailure.ok()) return m.openFailure;
    m.isOpen = true;
    ++m.openCount;
    m.settings = settings;
    m.devicePath = path_;
    open_ = true;
    return {};
  }
  void close() override {
    // Only a device that opened successfully clears the entry's isOpen.
    if (open_) table()[number_].isOpen = false;
    open_ = false;
  }
  long write(const char* data, std::size_t count) override {
    MemoryPort& m = table()[number_];
    // Unplugged is checked before stalled, so an unplugged, stalled device returns -1, not 0.
    if (!open_ || m.unplugged) return -1;
    if (m.stalled) return 0;
    m.written.append(data, count);
    return static_cast<long>(count);
  }
  bool waitForInput(double) override {
    ++table()[number_].inputWaits;
    return false;
  }
  void discardInput() override { ++table()[number_].inputDiscards; }
  void discardOutput() override { ++table()[number_].outputDiscards; }
  bool connected() const override { return !table()[number_].unplugged; }

 private:
  int number_;
  std::string path_;
  bool open_ = false;
};

}  // namespace

MemoryPort& MemoryPorts::operator[](int portNumber) {
  // The scratch entry is reset on every out-of-range access.
  if (portNumber < 1 || portNumber > 255) {
    scratch_ = MemoryPort{};
    return scratch_;
  }
  // Index 0 is never used. The size of 256 lets numbers 1 to 255 index the array directly.
  return ports_[static_cast<std::size_t>(portNumber)];
}

bool MemoryPorts::feed(int portNumber, std::string_view bytes) { return injectReceived(portNumber, bytes); }

std::string MemoryPorts::takeWritten(int portNumber) {
  std::string out;
  // Swapping leaves written empty for the next take.
  out.swap((*this)[portNumber].written);
  return out;
}

void MemoryPorts::setStalled(int portNumber, bool stalled) {
  (*this)[portNumber].stalled = stalled;
  // deviceOf is null unless the port is open. outputRoom tells the core to send the queued output
  // now.
  if (!stalled)
    if (Device* d = deviceOf(portNumber)) outputRoom(d);
}

void MemoryPorts::clear() {
  // Also returns onlyMappedNumbers to its default.
  onlyMappedNumbers = false;
  for (MemoryPort& m : ports_) m = MemoryPort{};
  scratch_ = MemoryPort{};
}

MemoryPorts& memoryPorts() { return table(); }

MemoryPorts& useMemoryPorts() {
  table().clear();
  setDeviceFactory([](int portNumber, const std::string& path) -> std::unique_ptr<Device> {
    // Returning null makes the open fail. An empty path means the number maps to nothing in
    // comports.ini or the scan.
    if (!table()[portNumber].present || (table().onlyMappedNumbers && path.empty())) return nullptr;
    return std::make_unique<MemoryDevice>(portNumber, path);
  });
  return table();
}

}  // namespace vserial
