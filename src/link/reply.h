// The logger link's reply parser over the program's receive buffer; the wire format, the
// tokenizer and the meter state are in core/replyline.h.
#pragma once

#include "core/replyline.h"

#include <span>

// The logger handlers of the program.
const ReplyHandlers& loggerReplyHandlers();

// After each received line: parse it as replies, then hand the last keyword letter to
// linkEventHandler (which does nothing with it).
void linkProcessReply();
// The same over any line storage (the receive buffer in the program; tests and the
// benchmark pass their own).
void linkProcessLine(std::span<char> line);

// Tests: meter state and scan state back to their start.
void resetReply();
