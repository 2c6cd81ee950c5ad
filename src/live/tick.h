// The sampling tick: every timer tick counts itself; when a line has arrived, the sample
// interval has passed and acquisition is on, the latest readings become one record of the
// live store, shown in the displays, the chart, the data table and the Excel sheet.
#pragma once

#include "common/fixedstring.h"
#include "core/sample.h"

#include <cstdint>
#include <string>

struct LiveSampleState {
  uint16_t noReplyCount = 0;   // ticks without a line since the last sample
  int noReplyPopup = 0;        // the "Please Check Com Port !!" message while it is open
  uint8_t tickEventCount = 0;  // every call of the tick callback
  FixedString<80> msgBuf;      // shared scratch: the status line
};
extern LiveSampleState liveSample;
void resetLiveSample();

enum class TickOutcome { nothing, noReplyWarning, sample };

// The tick decision on plain data: updates the two counters and says what happens.
// readingReceived: a reading line since the last sample (a sample needs one). lineReceived:
// a line of any kind since the last tick; logger replies alone keep the no-reply count at
// 0 without giving a sample. The decision clears lineReceived.
TickOutcome tickDecision(uint8_t readingReceived, uint8_t& lineReceived, uint32_t& tickCount,
                         uint16_t& noReplyCount, int32_t sampleRate, uint8_t acquiring);

// The packed forms of a sample's stamp (its texts: makeLiveSample).
int32_t packedDate(int year, int month, int day);
int32_t packedTime(int hour, int minute, int second);

// Writes the sample into element recWriteIndex and advances the counters by the wrap rules.
void storeLiveRecord(const LiveSample& sample);

// "Every %d Seconds Save Completed ! Total %d Records !"
std::string statusText(int sampleRate, int recCount);

// One sample: the latest reading converted and stamped as one value, handed to the
// displays, the chart, the data table, the workbook row and the store, in that order.
void takeSample();

int timeTickCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
