// QSerialPort devices for the serial core.

#include "platform/qt/serial_qt.h"

#include "platform/qt/testhook.h"
#include "platform/serial/device.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vpqt {
namespace {

class QtSerialDevice;
std::vector<QtSerialDevice*> lostDevices;  // vanished, waiting to be taken up again

void forget(QtSerialDevice* d) { lostDevices.erase(std::remove(lostDevices.begin(), lostDevices.end(), d), lostDevices.end()); }

QSerialPort::DataBits dataBitsOf(int bits) {
  switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
  }
}

QSerialPort::Parity parityOf(int parity) {
  switch (parity) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
  }
}

class QtSerialDevice final : public vserial::Device {
 public:
  explicit QtSerialDevice(std::string path) : path_(std::move(path)) {}
  ~QtSerialDevice() override {
    close();
    delete port_;  // the core never destroys a device inside one of its signals
  }

  vserial::OpenResult open(const vserial::LineSettings& settings) override {
    if (!port_) {
      port_ = new QSerialPort;
      QObject::connect(port_, &QSerialPort::readyRead, port_, [this] { onReadyRead(); });
      QObject::connect(port_, &QSerialPort::errorOccurred, port_,
                       [this](QSerialPort::SerialPortError e) { onError(e); });
    }
    port_->setPortName(QString::fromStdString(path_));
    port_->setBaudRate(static_cast<qint32>(settings.baudRate));
    port_->setDataBits(dataBitsOf(settings.dataBits));
    port_->setParity(parityOf(settings.parity));
    port_->setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    opening_ = true;
    const bool opened = port_->open(QIODevice::ReadWrite);
    opening_ = false;
    if (!opened) return failureOf(port_->error(), port_->errorString());
    settle();
    return {};
  }

  void close() override {
    reconnect_.reset();
    forget(this);
    lost_ = false;
    if (port_ && port_->isOpen()) port_->close();
  }

  long write(const char* data, std::size_t count) override {
    if (!connected()) return -1;
    const qint64 n = port_->write(data, static_cast<qint64>(count));
    return n < 0 ? -1 : static_cast<long>(n);
  }

  bool waitForInput(double seconds) override {
    if (!connected()) return false;
    return port_->waitForReadyRead(static_cast<int>(seconds * 1000.0 + 0.5));
  }

  void discardInput() override {
    if (connected()) port_->clear(QSerialPort::Input);
  }
  void discardOutput() override {
    if (connected()) port_->clear(QSerialPort::Output);
  }
  bool connected() const override { return port_ && port_->isOpen() && !lost_; }

  void tryReconnect() {
    if (!lost_ || !port_) return;
    opening_ = true;
    const bool opened = port_->open(QIODevice::ReadWrite);
    opening_ = false;
    if (!opened) {
      port_->clearError();
      return;
    }
    settle();
    lost_ = false;
    forget(this);
    vserial::discardReceived(this);  // a line cut by the unplug must not join the next
    if (reconnect_) reconnect_->stop();  // not deleted: this may run inside its signal
  }

 private:
  // A pseudo-terminal refuses DTR and RTS; a real adapter wants them up. Either way the
  // line is usable, so the answer is not looked at. What waited from before is dropped.
  void settle() {
    opening_ = true;
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(true);
    port_->clear();
    port_->clearError();
    opening_ = false;
  }

  vserial::OpenResult failureOf(QSerialPort::SerialPortError e, const QString& text) {
    vserial::OpenResult r;
    r.reason = text.toStdString();
    switch (e) {
      case QSerialPort::DeviceNotFoundError:
        r.failure = vserial::OpenFailure::notFound;
        r.reason = std::strerror(ENOENT);
        break;
      case QSerialPort::PermissionError:
        // Qt says "permission" both for a refused device and for another program's lock.
        if (::access(path_.c_str(), R_OK | W_OK) == 0) {
          r.failure = vserial::OpenFailure::busy;
          r.reason = std::strerror(EBUSY);
        } else {
          r.failure = vserial::OpenFailure::permission;
          r.reason = std::strerror(EACCES);
        }
        break;
      case QSerialPort::OpenError:
        r.failure = vserial::OpenFailure::busy;
        break;
      default:
        r.failure = vserial::OpenFailure::other;
        break;
    }
    port_->clearError();
    return r;
  }

  void onReadyRead() {
    if (!port_->isOpen()) return;
    const QByteArray bytes = port_->readAll();
    if (!bytes.isEmpty()) vserial::received(this, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }

  // The first read or resource error means the device has gone: close it now (Qt would
  // otherwise repeat the error as fast as it can) and look for it once a program second,
  // on the timers' own base, so the wait does not depend on the machine's load.
  void onError(QSerialPort::SerialPortError e) {
    if (opening_) return;
    if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError) {
      if (e != QSerialPort::NoError) port_->clearError();
      return;
    }
    if (lost_) return;
    lost_ = true;
    port_->close();
    port_->clearError();
    lostDevices.push_back(this);
    const double second = timerSecondMs();
    if (second <= 0) return;  // timers tick on command: probeLostSerialDevices
    reconnect_ = std::make_unique<QTimer>();
    reconnect_->setInterval(static_cast<int>(std::clamp(second, 1.0, 1.0e6)));
    QObject::connect(reconnect_.get(), &QTimer::timeout, reconnect_.get(), [this] { tryReconnect(); });
    reconnect_->start();
  }

  std::string path_;
  QSerialPort* port_ = nullptr;
  std::unique_ptr<QTimer> reconnect_;
  bool lost_ = false;
  bool opening_ = false;
};

}  // namespace

void probeLostSerialDevices() {
  const std::vector<QtSerialDevice*> lost = lostDevices;  // a reconnect changes the list
  for (QtSerialDevice* d : lost)
    if (std::find(lostDevices.begin(), lostDevices.end(), d) != lostDevices.end()) d->tryReconnect();
}

void installQtSerial() {
  // Posted calls of the serial core run from the event loop on one single-shot timer,
  // re-armed for the earliest call that is due.
  static QTimer* wake = nullptr;
  if (!wake) {
    wake = new QTimer;
    wake->setSingleShot(true);
    wake->setTimerType(Qt::PreciseTimer);
    QObject::connect(wake, &QTimer::timeout, wake, [] { vserial::runPostedCalls(); });
  }
  vserial::setWakeHook([](double seconds) {
    if (!wake) return;
    const double ms = std::ceil(seconds * 1000.0);
    wake->start(ms > 3.6e6 ? 3600000 : static_cast<int>(ms));
  });
  vserial::setDeviceFactory([](int, const std::string& path) -> std::unique_ptr<vserial::Device> {
    if (path.empty()) return nullptr;
    return std::make_unique<QtSerialDevice>(path);
  });
  static bool cleanupAdded = false;
  if (!cleanupAdded) {
    cleanupAdded = true;
    // Ports must close while Qt still runs; the application's end is the last chance.
    qAddPostRoutine([] {
      vserial::setWakeHook(nullptr);
      delete wake;
      wake = nullptr;
      vserial::reset();
      cleanupAdded = false;
    });
  }
}

}  // namespace vpqt
