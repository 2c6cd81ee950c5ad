// Serial ports of our run-time engine. A port is named by its COM number; the number maps
// to a device (comports.ini in the working folder, section [Ports], keys COM1..COM30; else
// the n-th serial device present). Each open port has 512-byte input and output queues in
// the core; the receive callback is raised on the engine's thread when the event
// character arrives. Errors are negative numbers with texts from GetRS232ErrorString.
// The devices behind the ports, the COM-number mapping and the test hooks: device.h;
// in-memory devices for tests: memory_device.h.
#pragma once

#include <cstddef>

using ComCallbackPtr = void (*)(int portNumber, int eventMask, void* callbackData);

namespace comEvt { constexpr int charReceived = 1, eventChar = 2, txEmpty = 4; }

namespace rs232Err {
constexpr int noError = 0;
constexpr int unknownSystemError = -1;
constexpr int invalidPort = -2;       // number outside 1..255
constexpr int portNotOpen = -3;
constexpr int cannotOpenPort = -6;    // device missing, busy or refused (see the text)
constexpr int invalidParameter = -7;
constexpr int noDevice = -8;          // the number names no device on this machine
constexpr int timeout = -99;
constexpr int writeFailed = -10;
constexpr int readFailed = -11;
}  // namespace rs232Err

int OpenComConfig(int portNumber, const char* deviceName, long baudRate, int parity,
                  int dataBits, int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int portNumber);
int SetComTime(int portNumber, double timeoutSeconds);
int FlushInQ(int portNumber);
int FlushOutQ(int portNumber);
int InstallComCallback(int portNumber, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void* callbackData);
int GetInQLen(int portNumber);
// Reads up to `count` bytes, stopping after the termination byte (which is not stored).
// Returns the number of bytes stored, or a negative error.
int ComRdTerm(int portNumber, char* buffer, std::size_t count, int terminationByte);
int ComWrt(int portNumber, const char* buffer, std::size_t count);
// Text for an error code; for the last failed open it names the device and the
// system's reason.
const char* GetRS232ErrorString(int errorCode);

// Bytes waiting in the output queue (not yet taken by the device), or a negative error.
int GetOutQLen(int portNumber);
// The status of the last serial call: 0, or the negative error it ended with (a read or
// write that ran into the time-out returns its byte count and leaves rs232Err::timeout here).
int ReturnRS232Err();
// Calls `callback` (port, event mask 0, callbackData) once from the event loop after
// `delaySeconds` (0: as soon as the loop is free), never inside a callback of the port. One
// posted call per port: posting again keeps the earlier time and the newer callback;
// closing the port drops it. Returns 0 or a negative error.
int PostComCallback(int portNumber, double delaySeconds, ComCallbackPtr callback, void* callbackData);
