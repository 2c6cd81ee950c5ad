// The logger link's reply parser over the receive buffer: the tokenizer and dispatcher
// (core/replyline.h) run with the logger's handlers, then the link hears the last keyword.
#include "link/reply.h"

#include "core/readingline.h"
#include "link/link.h"

namespace {
ReplyScan replyScan;  // the scan over the receive buffer
}  // namespace

void linkProcessLine(std::span<char> line) {
  replyScan = ReplyScan{};
  replyScan.line = line;
  eiPaser(replyScan, meterState, loggerReplyHandlers());
  linkEventHandler(meterState.eCmd);
}

void linkProcessReply() { linkProcessLine(liveReading.rxBuffer); }

void resetReply() {
  meterState = MeterState{};
  replyScan = ReplyScan{};
}
