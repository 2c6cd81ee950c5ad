// Command queue and logger commands: user-interface callbacks raise request flags, the
// timer tick hands them here one at a time, and each is written to the port in one write.
#include "link/link.h"

#include "base/clock.h"
#include "base/handles.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "platform/serial/rs232.h"

#include <array>
#include <cstdio>
#include <cstring>


PendingCommands pendingCommands;
LinkBuffers linkBuffers;

namespace {

// Requests in their service order: the flag and the letter it is served with.
struct Request {
  uint8_t PendingCommands::*flag;
  char letter;
};
constexpr std::array<Request, 6> serviceOrder{{
    {&PendingCommands::pendingStart, 'D'},
    {&PendingCommands::pendingStop, 'Q'},
    {&PendingCommands::pendingId, 'J'},
    {&PendingCommands::pendingClock, 'C'},
    {&PendingCommands::pendingAlarm, 'A'},
    {&PendingCommands::pendingSetup, 'S'},
}};

void formatInto(FixedString<512>& out, const char* format, auto... args) {
  std::array<char, 513> text{};
  std::snprintf(text.data(), text.size(), format, args...);
  out = text.data();
}

}  // namespace

uint32_t pc2Log(uint32_t t) { return t > 99999999u ? t - 100000000u : t; }
uint32_t log2Pc(uint32_t t) { return t < 63158400u ? t + 100000000u : t; }

bool formatCommand(int letter, const LoggerSetup& setup, uint32_t clockCRtc, FixedString<512>& out) {
  switch (letter) {
    case 'D': out = "D\r"; return true;
    case 'Q': out = "Q\r"; return true;
    case 'I': out = "I\r"; return true;
    case 'M': out = "M\r"; return true;
    case 'F': out = "F\r"; return true;
    case 'J':
      formatInto(out, "J %s %d\r", setup.setId.c_str(), static_cast<int>(static_cast<int8_t>(setup.setSleepMode & 0xFF)));
      return true;
    case 'C':
      formatInto(out, "C %08u\r", static_cast<unsigned>(pc2Log(clockCRtc)));
      return true;
    case 'A':
      formatInto(out, "A %d %d %d %d %d %d\r", static_cast<int>(setup.setAlarmEnable),
                 static_cast<int>(setup.setAlarmLimit[0]), static_cast<int>(setup.setAlarmLimit[1]),
                 static_cast<int>(setup.setAlarmLimit[2]), static_cast<int>(setup.setAlarmLimit[3]),
                 static_cast<int>(setup.setOptionBits));
      return true;
    case 'S': return false;
    default: out = "A\r"; return true;
  }
}

void txCommand(const char* text) {
  ComWrt(com.comPort, text, std::strlen(text));
}

void sendCommand(int letter) {
  if (letter == 'S') {
    meterState.eSampleRate = loggerSetup.setSampleRate;
    return;
  }
  if (letter == 'C') {
    // The conversion splits its texts in place: give it copies, so the confirmed clock
    // fields stay as the user left them.
    std::array<char, 12> date{}, time{};
    std::strncpy(date.data(), loggerSetup.setClockDate.c_str(), date.size() - 1);
    std::strncpy(time.data(), loggerSetup.setClockTime.c_str(), time.size() - 1);
    rtc2CRtc(date.data(), time.data(), &linkBuffers.scratchCRtc);
  }
  formatCommand(letter, loggerSetup, linkBuffers.scratchCRtc, linkBuffers.cmdBuffer);
  txCommand(linkBuffers.cmdBuffer.c_str());
}

void linkEventHandler(LinkEvent event) {
  switch (event) {
    case 'k':
      for (const Request& r : serviceOrder) {
        if (pendingCommands.*r.flag) {
          sendCommand(r.letter);
          pendingCommands.*r.flag = 0;
          return;
        }
      }
      return;
    case 'n': sendCommand('I'); return;
    case 's': sendCommand('M'); return;
    default: return;  // No-op on purpose: the reply letters and any other ask for no command
  }
}

void linkInit() {
  meterState.eUnit = 'M';
  meterState.eSampleSensor = 3;
}

void resetLink() {
  pendingCommands = PendingCommands{};
  linkBuffers = LinkBuffers{};
}
