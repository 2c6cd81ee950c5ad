// The receive side of the reading lines: each line the serial port brings is handed to the
// reading parser (core/readingline.h) and to the logger link's reply parser.
#include "live/reading.h"

#include "base/handles.h"
#include "core/replyline.h"
#include "link/link.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/serial/device.h"
#include "platform/serial/rs232.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {
constexpr char carriageReturn = 13;
void resetReceiveLine();
}
void resetLiveReading() {
  liveReading = LiveReading{};
  resetReceiveLine();
}

void handleReceivedLine() {
  LiveReading& r = liveReading;
  const int n = std::clamp(r.rxLength, 0, static_cast<int>(rxLineMax));
  r.lineReceived = 1;
  // Decided before the reply parser splits the buffer in place. Only a line that sets a
  // reading makes the next sample; any other keeps the link alive and nothing more.
  if (!isReplyLine(std::string_view(r.rxBuffer.data(), static_cast<std::size_t>(n))) &&
      parseReadingLine(r.rxBuffer.data(), n))
    r.readingReceived = 1;
  if (pendingCommands.pendingStop == 0) linkProcessReply();
}

namespace {

// The line being received: what has come of it since the last line was handed over.
struct ReceiveLine {
  std::array<char, rxLineMax> bytes{};
  int length = 0;
  int port = 0;            // the port its characters came from
  double since = 0.0;      // Timer() when its first character was read
  bool deferred = false;   // the rest waits for a posted call from the event loop
  bool running = false;    // a receive pass is on the stack
  ReceivedLineHook hook = nullptr;
};
ReceiveLine receiveLine;

void resetReceiveLine() {
  const ReceivedLineHook hook = receiveLine.hook;
  receiveLine = ReceiveLine{};
  receiveLine.hook = hook;
}

void handOver(ReceiveLine& in) {
  LiveReading& r = liveReading;
  const int length = in.length;
  in.length = 0;
  if (length == 0) return;  // a lone carriage return
  std::copy(in.bytes.begin(), in.bytes.begin() + length, r.rxBuffer.begin());
  r.rxLength = length;
  r.rxBuffer[static_cast<std::size_t>(length)] = '\0';
  handleReceivedLine();
  if (in.hook) in.hook(in.bytes.data(), length);  // the reply parser split rxBuffer
}

void receivePass(int portNumber);
void receiveLater(int portNumber, int, void*) {
  receiveLine.deferred = false;
  receivePass(portNumber);
}

// Takes what waits in the input queue without ever waiting for more: reads are never
// longer than what is there, so ComRdTerm stops early only at a carriage return.
void receivePass(int portNumber) {
  ReceiveLine& in = receiveLine;
  if (in.deferred && in.port == portNumber) return;  // the posted call goes on from here
  if (in.running) {         // a line's handler ran the event loop (a modal popup)
    PostComCallback(portNumber, 0.0, receiveLater, nullptr);
    return;
  }
  in.running = true;
  if (in.port != portNumber) {
    in.length = 0;
    in.deferred = false;
    in.port = portNumber;
  }
  const double timeout = comConfig::timeout;
  int lines = 0;
  while (lines < receiveLinesPerTurn) {
    const int waiting = GetInQLen(portNumber);
    if (waiting < 0) break;
    if (waiting == 0) {
      // Nothing more has come: a partial line whose time-out has passed is a line, unless
      // the device went away meanwhile (a line cut by an unplug is no line).
      if (in.length == 0 || Timer() - in.since < timeout) break;
      if (!vserial::isConnected(portNumber)) in.length = 0;
      handOver(in);
      ++lines;
      continue;
    }
    const int room = static_cast<int>(rxLineMax) - in.length;
    const int want = waiting < room ? waiting : room;
    const int n = ComRdTerm(portNumber, in.bytes.data() + in.length, static_cast<std::size_t>(want), carriageReturn);
    if (n < 0 || n > want) break;
    if (in.length == 0 && n > 0) in.since = Timer();
    in.length += n;
    if (n < want || in.length == static_cast<int>(rxLineMax)) {
      handOver(in);
      ++lines;
    }
  }
  if (lines >= receiveLinesPerTurn && GetInQLen(portNumber) > 0) {
    in.deferred = PostComCallback(portNumber, 0.0, receiveLater, nullptr) == 0;
  } else if (in.length > 0) {
    const double left = in.since + timeout - Timer();
    PostComCallback(portNumber, left > 0.0 ? left : 0.0, receiveLater, nullptr);
  }
  in.running = false;
}

}  // namespace

void comReceiveCallBack(int portNumber, int /*eventMask*/, void* /*callbackData*/) { receivePass(portNumber); }

void flushReceiveLine() {
  receiveLine.length = 0;
  receiveLine.deferred = false;
}

void setReceivedLineHook(ReceivedLineHook hook) { receiveLine.hook = hook; }
