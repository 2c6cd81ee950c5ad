// The logger side of the link: the handlers of the logger's replies, the logger record
// store, the logger's class from its model number, and the state bits other modules test.
// The handlers draw nothing; what they received is shown through the hooks (base/hooks.h)
// by the logger view (logview/loggerview.h).
//
// The store is one block of 384,000 bytes, allocated once at start-up and never freed:
//   bytes 0 .. 127,999        loggerTimes: 32,000 record times (cRtc)
//   bytes 128,000 .. 383,999  the channel space: 32,000 doubles. The first channel of
//                             slot k is double k (so from slot 16,000 on it uses the
//                             second channel's room); the second channel of slot k
//                             (k < 16,000) is double 16,000 + k, named loggerHumidities.
// A record that finds no room (slot 32,000; slot 16,000 for one with the second channel)
// is not stored; its readings still count, so a download still completes.
//
// A download: a settings reply announces its length in channel values and empties the
// store; it ends when that many have come (complete), or when no reply has come for 5 s
// while it is short (stopped; also the end of one whose length was not said). The store is
// drawn once, when it ends: records past the store's room cost only the reading of their
// line. Records that come outside a download (none announced, or past its end) are drawn
// once the replies have been silent for 5 s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace loggerLimits {
constexpr std::size_t blockBytes = 384000;
constexpr std::size_t slots = 32000;          // records in all
constexpr std::size_t secondChannelSlots = 16000;
constexpr std::size_t timesBytes = slots * sizeof(uint32_t);  // 128,000
}  // namespace loggerLimits

struct LoggerStore {
  unsigned char* loggerBuffer = nullptr;  // the block
  uint32_t* loggerTimes = nullptr;        // block + 0
  double* loggerTemperatures = nullptr;   // block + 128,000
  double* loggerHumidities = nullptr;     // block + 256,000
  int32_t loggerCount = 0;                // records held; the next goes into this slot
  int32_t loggerReadings = 0;             // channel values received

  bool allocated() const { return loggerBuffer != nullptr; }
  // Bounded views of the block (empty while it is not allocated).
  std::span<uint32_t> times() const;
  std::span<double> channelSpace() const;      // 32,000 doubles, both channels
  std::span<double> firstChannel() const;      // = channelSpace()
  std::span<double> secondChannel() const;     // 16,000 doubles
};
extern LoggerStore loggerStore;

// Allocates the block once and sets the three array pointers. Returns false when the
// allocation fails (nothing is set then); a second call keeps the block it has.
bool allocateLoggerStore();

// One byte of bits.
namespace stateBit {
constexpr uint8_t idKnown = 0x01;
constexpr uint8_t settingsKnown = 0x02;
constexpr uint8_t downloadDone = 0x04;
constexpr uint8_t clockFollowsPc = 0x10;
}  // namespace stateBit

struct StateFlags {
  uint8_t bits = 0;
  bool has(uint8_t b) const { return (bits & b) != 0; }
  void set(uint8_t b) { bits = static_cast<uint8_t>(bits | b); }
  void clear(uint8_t b) { bits = static_cast<uint8_t>(bits & ~b); }
};
extern StateFlags stateFlags;

// LoggerClass 1..5 from the model number (first five characters of the device name).
using LoggerClass = int8_t;

// Handlers, called by the reply dispatcher after it decoded a reply into the meter state.
void onLoggerId();
void onLoggerDevice();
void onLoggerSettings();
void onLoggerRecord();
void onLoggerValue();

// Sets eDeviceId and eVersion from a device name; returns the class.
LoggerClass classifyLogger(std::string_view name);
// 1 when the first five positions are equal (a position beyond the text reads as NUL).
int sameModelNumber(std::string_view a, std::string_view b);
int32_t getLoggerCount();
// The logger's unit letter for degrees Fahrenheit (upper case, as the settings handler
// leaves it).
bool imperialUnit(char unit);
// No-op on purpose: the unit letter is taken as the logger sends it; the calls stand where
// the unit is used.
void checkUnitChar(char unit);
// Zeroes the times and the whole channel space, then both counters.
void clearLoggerBuffer();

// Tests: counters and state bits to 0, the block (when allocated) zeroed, no download.
void resetLogger();

struct LoggerDownload {
  uint8_t receiving = 0;     // 1 from a settings reply until its download ends
  int32_t announced = 0;     // channel values the settings reply announced, uncapped (<= 0: not said)
  int32_t records = 0;       // record replies since the settings reply, stored or not
  uint8_t undrawn = 0;       // records stored since the store was last drawn
  int32_t silentTicks = 0;   // ticks since the last reply
};
extern LoggerDownload loggerDownload;

// The tick that finds the replies silent for 5 s: the first tick after a reply may come at
// once, so the sixth is the first that is surely 5 s later.
constexpr int32_t downloadSilenceTicks = 6;

// Channels of a sensor mask (bit value 1 temperature, 2 humidity; other bits name none).
int channelsOf(int32_t sensorMask);
// A length in channel values as records: divided by the channels of the sensor mask (as
// it stands when the mask names none).
int32_t recordsOfLength(int32_t length, int32_t sensorMask);
// Records the logger said it holds: the announced length as records (<= 0: not said).
int32_t announcedRecords();

// Each tick: counts the silence of the replies; at the 5 s mark it ends a download short
// of its length (hook loggerDownloadStopped) and draws records that came outside one
// (hook loggerDownloadComplete).
void watchLoggerDownload();
// The user stopped the download (End): it ends here, without a word, and draws nothing
// itself (End draws the store).
void endLoggerDownload();

// What the store holds values of: the channels of the sensor mask of its records (a
// real-time value carries both). The second channel has room for 16,000 records only.
bool storeHasTemperature();
int32_t storedHumidityRecords();
