// Logger reply handlers and the logger record store. The handlers fill the store and the
// meter state and draw nothing: each announces what it received through the hooks, at the
// point where it is shown (the logger view, logview/, draws it).
#include "link/logger.h"

#include "base/clock.h"
#include "base/handles.h"
#include "base/hooks.h"
#include "base/local.h"
#include "common/ascii.h"
#include "link/link.h"
#include "link/reply.h"
#include "platform/clock/utility.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>


LoggerStore loggerStore;
StateFlags stateFlags;
LoggerDownload loggerDownload;

namespace {


struct ModelClass {
  std::string_view modelNumber;
  LoggerClass loggerClass;
};
constexpr std::array<ModelClass, 5> modelClasses{{
    {"41630", 1}, {"41674", 2}, {"26405", 3}, {"25738", 4}, {"25761", 5}}};
constexpr LoggerClass unknownModelClass = 2;

int32_t addSaturating(int32_t a, int32_t b) {
  int64_t s = int64_t{a} + b;
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(s);
}

// Room for one more record in slot n: all slots for the first channel alone, only the
// second channel's slots for a record that carries it.
bool roomFor(int32_t n, bool secondChannel) {
  if (!loggerStore.allocated() || n < 0) return false;
  std::size_t limit = secondChannel ? loggerLimits::secondChannelSlots : loggerLimits::slots;
  return static_cast<std::size_t>(n) < limit;
}

template <typename... Args>
void trace(const char* format, Args... args) {
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), format, args...);
  traceMessage(text.data());
}

// A reply came: the silence starts again.
void heardLogger() { loggerDownload.silentTicks = 0; }

// The download ends, complete or stopped; the view draws the store and tells.
void endDownload(bool complete) {
  endLoggerDownload();
  if (complete) {
    callHook(moduleHooks.loggerDownloadComplete);
    stateFlags.set(stateBit::downloadDone);
    traceMessage(languageTexts.msg3.c_str());
  } else {
    callHook(moduleHooks.loggerDownloadStopped);
  }
}

// The PC's present date and time as cRtc.
uint32_t pcNowCRtc() {
  std::array<char, 12> time{};
  std::strncpy(time.data(), TimeStr(), time.size() - 1);
  rtc2CRtc(dateStr(), time.data(), &linkBuffers.scratchCRtc);
  return linkBuffers.scratchCRtc;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The store.

std::span<uint32_t> LoggerStore::times() const {
  if (!loggerTimes) return {};
  return {loggerTimes, loggerLimits::slots};
}
std::span<double> LoggerStore::channelSpace() const {
  if (!loggerTemperatures) return {};
  return {loggerTemperatures, loggerLimits::slots};
}
std::span<double> LoggerStore::firstChannel() const { return channelSpace(); }
std::span<double> LoggerStore::secondChannel() const {
  if (!loggerHumidities) return {};
  return {loggerHumidities, loggerLimits::secondChannelSlots};
}

bool allocateLoggerStore() {
  if (loggerStore.loggerBuffer) return true;
  // Taken once and never freed: it lives as long as the program.
  auto* block = static_cast<unsigned char*>(std::calloc(loggerLimits::blockBytes, 1));
  if (!block) return false;
  loggerStore.loggerBuffer = block;
  loggerStore.loggerTimes = reinterpret_cast<uint32_t*>(block);
  loggerStore.loggerTemperatures = reinterpret_cast<double*>(block + loggerLimits::timesBytes);
  loggerStore.loggerHumidities = loggerStore.loggerTemperatures + loggerLimits::secondChannelSlots;
  return true;
}

bool imperialUnit(char unit) { return unit == 'I' || unit == 'F'; }

int32_t getLoggerCount() { return loggerStore.loggerCount; }

// No-op on purpose: the unit letter is taken as the logger sends it.
void checkUnitChar(char) {}

void clearLoggerBuffer() {
  for (uint32_t& t : loggerStore.times()) t = 0;
  for (double& v : loggerStore.channelSpace()) v = 0.0;
  loggerStore.loggerReadings = 0;
  loggerStore.loggerCount = 0;
}

void resetLogger() {
  clearLoggerBuffer();
  stateFlags = StateFlags{};
  loggerDownload = LoggerDownload{};
}

int channelsOf(int32_t sensorMask) {
  return ((sensorMask & sensorBit::temperature) != 0 ? 1 : 0) + ((sensorMask & sensorBit::humidity) != 0 ? 1 : 0);
}

int32_t recordsOfLength(int32_t length, int32_t sensorMask) {
  const int channels = channelsOf(sensorMask);
  return channels > 1 ? length / channels : length;
}

int32_t announcedRecords() { return recordsOfLength(loggerDownload.announced, meterState.eSampleSensor); }

bool storeHasTemperature() { return (meterState.eSampleSensor & sensorBit::temperature) != 0; }

int32_t storedHumidityRecords() {
  if ((meterState.eSampleSensor & sensorBit::humidity) == 0 || !loggerStore.allocated()) return 0;
  return std::clamp<int32_t>(loggerStore.loggerCount, 0, static_cast<int32_t>(loggerLimits::secondChannelSlots));
}

void watchLoggerDownload() {
  LoggerDownload& d = loggerDownload;
  if (!d.receiving && !d.undrawn) return;
  if (d.silentTicks < downloadSilenceTicks) ++d.silentTicks;
  if (d.silentTicks < downloadSilenceTicks) return;
  // Records outside a download: the store is drawn, nothing was announced that is missing.
  endDownload(!d.receiving);
}

void endLoggerDownload() {
  loggerDownload.receiving = 0;
  loggerDownload.undrawn = 0;
}

// ---------------------------------------------------------------------------------------
// Classification.

int sameModelNumber(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < 5; ++i) {
    char ca = i < a.size() ? a[i] : '\0';
    char cb = i < b.size() ? b[i] : '\0';
    if (ca != cb) return 0;
  }
  return 1;
}

LoggerClass classifyLogger(std::string_view name) {
  meterState.eDeviceId = unknownModelClass;
  for (const ModelClass& m : modelClasses)
    if (sameModelNumber(name, m.modelNumber)) {
      meterState.eDeviceId = m.loggerClass;
      break;
    }
  if (name.size() > 5 && name[5] == 'V') {
    // The C library's conversion skips white space (of the C locale) before the number:
    // "41630V 3" is version 3.0.
    std::string_view number = name.substr(6);
    number.remove_prefix(std::min(number.size(), number.find_first_not_of(" \t\n\v\f\r")));
    double v = realValue(number);
    constexpr double fmax = std::numeric_limits<float>::max();
    if (v > fmax) v = fmax;  // keep the narrowing defined
    if (v < -fmax) v = -fmax;
    meterState.eVersion = static_cast<float>(v);
  } else {
    meterState.eVersion = 1.0f;
  }
  return meterState.eDeviceId;
}

// ---------------------------------------------------------------------------------------
// Handlers.

void onLoggerId() {
  heardLogger();
  stateFlags.set(stateBit::idKnown);
  callHook(moduleHooks.loggerIdReceived);
  traceMessage(languageTexts.msg1.c_str());
}

void onLoggerDevice() {
  classifyLogger(meterState.eDeviceName);
  callHook(moduleHooks.loggerDeviceReceived);
}

void onLoggerSettings() {
  // A settings reply starts a new download: its records are stamped from slot 0.
  clearLoggerBuffer();
  stateFlags.set(stateBit::settingsKnown);
  meterState.eUnit = ascii::toUpper(meterState.eUnit);
  checkUnitChar(meterState.eUnit);
  // Shown as the logger announced them; the store's room caps the length afterwards.
  callHook(moduleHooks.loggerSettingsReceived);
  LoggerDownload& d = loggerDownload;
  heardLogger();
  d.receiving = 1;
  d.announced = meterState.eLength;
  d.records = 0;
  d.undrawn = 0;
  if (meterState.eLength > static_cast<int32_t>(loggerLimits::slots))
    meterState.eLength = static_cast<int32_t>(loggerLimits::slots);
}

void onLoggerRecord() {
  LoggerStore& s = loggerStore;
  const MeterState& m = meterState;
  const int32_t n = s.loggerCount;
  const bool first = (m.eSampleSensor & sensorBit::temperature) != 0;
  const bool second = (m.eSampleSensor & sensorBit::humidity) != 0;
  const bool fits = roomFor(n, second);

  if (fits)
    s.times()[static_cast<std::size_t>(n)] =
        m.eSampleTime + static_cast<uint32_t>(n) * static_cast<uint32_t>(m.eSampleRate);
  if (first) {
    double t = m.eValue / 10.0 + 0.00001;
    if (imperialUnit(m.eUnit)) t = 1.8 * t + 32;
    if (fits) s.firstChannel()[static_cast<std::size_t>(n)] = t;
    s.loggerReadings = addSaturating(s.loggerReadings, 1);
  }
  if (second) {
    double rh = m.eValueRh / 10.0 + 0.00001;
    if (fits) s.secondChannel()[static_cast<std::size_t>(n)] = rh;
    s.loggerReadings = addSaturating(s.loggerReadings, 1);
  }
  if (fits) s.loggerCount = n + 1;
  trace(">>> %4d %s.", static_cast<int>(s.loggerReadings), languageTexts.wRecords.c_str());

  // Drawn once, when the download ends: at its last announced reading here, or by the
  // silence watch.
  LoggerDownload& d = loggerDownload;
  heardLogger();
  d.records = addSaturating(d.records, 1);
  if (fits) d.undrawn = 1;
  if (d.receiving && d.announced > 0 && s.loggerReadings >= d.announced) endDownload(true);
}

void onLoggerValue() {
  LoggerStore& s = loggerStore;
  MeterState& m = meterState;
  heardLogger();
  m.eSampleSensor = 3;
  callHook(moduleHooks.realTimeValueArrived);

  const uint32_t now = pcNowCRtc();
  const double t = m.eValue / 10.0 + 0.00001;
  const double rh = m.eValueRh / 10.0 + 0.00001;
  const int32_t n = s.loggerCount;
  const bool fits = roomFor(n, true);
  if (fits) {
    const auto slot = static_cast<std::size_t>(n);
    s.times()[slot] = now;
    s.firstChannel()[slot] = t;
    s.secondChannel()[slot] = rh;
  }
  s.loggerReadings = addSaturating(s.loggerReadings, 2);
  if (fits) {
    s.loggerCount = n + 1;
    trace("%4d (Temperature Humidity) %s.", static_cast<int>(s.loggerCount), languageTexts.wRecords.c_str());
  }
  callHook(moduleHooks.realTimeValueStored, t, rh, fits);
}

const ReplyHandlers& loggerReplyHandlers() {
  static const ReplyHandlers handlers{onLoggerId, onLoggerDevice, onLoggerSettings,
                                      onLoggerRecord, onLoggerValue};
  return handlers;
}
