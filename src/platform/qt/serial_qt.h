// The serial ports of the Qt backend: each COM port a QSerialPort on the device its number
// maps to. Received bytes go into the serial core from readyRead, so the receive callback
// runs on the main thread inside the Qt event loop.
//
// A device that vanishes (a meter unplugged: ReadError or ResourceError) is closed at
// once, so no error loop spins; the port stays open for the program, its writes fail,
// and the device is tried again once a program second (the timers' second: VETRA_TICK_MS
// when set, see testhook.h); when it is back its queues are cleared and lines flow again.
#pragma once

namespace vpqt {

// Makes QSerialPort devices the devices of every later OpenComConfig. Needs a
// QCoreApplication (or QApplication); at its end every port is closed.
void installQtSerial();

// Tries every vanished device once now. The test hook's "tick" calls it when the timers
// only tick on command (VETRA_TICK_MS=0), so a probe comes with every program second.
void probeLostSerialDevices();

}  // namespace vpqt
