// The desktop printer over Qt PrintSupport. With no printer installed QPrinter quietly
// becomes a PDF printer without a file name, on which painting fails; so the user is asked
// for the PDF file whenever the printer chosen has none.
#include "platform/qt/print_qt.h"

#include "common/ascii.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/text_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

namespace vpqt {
namespace {

bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Bytes of the program's texts, decoded as the screen decodes them; control characters
// other than the tab show as blanks, so any bytes print as text.
QString decode(const std::string& bytes) {
  QString s = programText(bytes);
  for (QChar& c : s)
    if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F) c = QLatin1Char(' ');
  return s;
}

// Output, orientation and, for the printer, the dialog and the PDF file name when needed.
int prepare(QPrinter& printer, const vp::PrintSettings& s) {
  printer.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!s.outputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(s.outputFile));
    return 0;
  }
  if (!haveWidgets()) return uiErr::noPrinter;
  if (s.dialog) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return uiErr::printCancelled;
  }
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
    QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Print to PDF file"),
                                                QStringLiteral("print.pdf"), QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) return uiErr::printCancelled;
    if (!ascii::endsWithNoCase(path.toStdString(), ".pdf")) path += QStringLiteral(".pdf");
    printer.setOutputFileName(path);
  }
  return 0;
}

int beginFailure(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat ? uiErr::fileIo : uiErr::printFailed;
}

double screenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  return dpi > 1.0 ? dpi : 96.0;
}

// The part of the panel's picture that is on the screen; the whole picture when the window
// is hidden, off every screen, or not one of the Qt backend's.
QRect visiblePart(int panel, const QSize& picture) {
  const QRect whole(QPoint(0, 0), picture);
  QWidget* window = panelWindow(panel);
  if (!window || !window->isVisible() || !window->screen()) return whole;
  // The picture is the window's client area, below its menu bar.
  const int top = std::max(0, window->height() - picture.height());
  const QRect onScreen(window->mapToGlobal(QPoint(0, top)), picture);
  const QRect shown = onScreen.intersected(window->screen()->geometry());
  if (shown.isEmpty()) return whole;
  return shown.translated(-onScreen.topLeft());
}

class QtPrinter : public vp::Printer {
 public:
  ~QtPrinter() override {
    if (painter_.isActive()) painter_.end();
  }

  int status() override {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return uiErr::noPrinter;
    return static_cast<int>(QPrinterInfo::availablePrinterNames().size());
  }

  int printImage(int panel, const vp::PanelImage& image, const vp::PrintSettings& s) override {
    if (status() < 0) return uiErr::noPrinter;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
      return uiErr::printFailed;
    QImage picture = QImage(image.pixels.data(), image.width, image.height, image.width * 4, QImage::Format_RGB32).copy();
    if (s.visibleArea) picture = picture.copy(visiblePart(panel, picture.size()));

    QPrinter printer(QPrinter::HighResolution);
    if (int r = prepare(printer, s); r < 0) return r;
    QPainter painter;
    if (!painter.begin(&printer)) return beginFailure(printer);
    const QSizeF page(printer.width(), printer.height());
    const double natural = printer.resolution() / screenDpi();  // the size it has on the screen
    double fx = natural, fy = natural;
    if (s.scaleToPage) {
      fx = page.width() / picture.width();
      fy = page.height() / picture.height();
      if (s.keepAspect) fx = fy = std::min(fx, fy);
      if (!s.enlarge) {
        fx = std::min(fx, natural);
        fy = std::min(fy, natural);
      }
    }
    const QSizeF size(picture.width() * fx, picture.height() * fy);
    QPointF at(0, 0);
    if (s.centred) at = QPointF(std::max(0.0, (page.width() - size.width()) / 2), std::max(0.0, (page.height() - size.height()) / 2));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(at, size), picture);
    return painter.end() ? 0 : uiErr::printFailed;
  }

  int beginText(const vp::PrintSettings& s) override {
    if (printer_) endText();
    if (status() < 0) return uiErr::noPrinter;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (int r = prepare(*printer, s); r < 0) return r;
    if (!painter_.begin(printer.get())) return beginFailure(*printer);
    printer_ = std::move(printer);
    QFont font;
    const QString family = QString::fromStdString(s.fontName);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
      font = QFont(family);
    } else {
      font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      font.setStyleHint(QFont::Monospace);
      font.setFixedPitch(true);
    }
    font.setPointSize(std::clamp(s.fontSize, 1, 400));
    painter_.setFont(font);
    const QFontMetricsF metrics(painter_.font(), printer_.get());
    lineHeight_ = std::max(1.0, metrics.lineSpacing());
    ascent_ = metrics.ascent();
    tabStop_ = std::max(1.0, metrics.horizontalAdvance(QLatin1Char(' ')) * 8);
    page_ = QSizeF(printer_->width(), printer_->height());
    painter_.setClipRect(QRectF(QPointF(0, 0), page_));  // text cut at the right margin stays on the page
    wrap_ = s.wrapLines;
    y_ = 0;
    pending_.clear();
    return 0;
  }

  int addText(const std::string& text) override {
    if (!printer_ || !painter_.isActive()) return uiErr::printFailed;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
      pending_.append(text, from, nl - from);
      int r = drawLine();
      if (r < 0) return r;
    }
    pending_.append(text, from, std::string::npos);
    return 0;
  }

  int endText() override {
    if (!printer_) return uiErr::printFailed;
    int r = pending_.empty() ? 0 : drawLine();
    const bool ended = painter_.isActive() && painter_.end();
    printer_.reset();
    if (r < 0) return r;
    return ended ? 0 : uiErr::printFailed;
  }

 private:
  // Starts a new row below the last one, on a new page when this one is full.
  int newRow() {
    y_ += lineHeight_;
    return roomForRow();
  }
  int roomForRow() {
    if (y_ > 0 && y_ + lineHeight_ > page_.height()) {
      if (!printer_->newPage()) return uiErr::printFailed;
      y_ = 0;
    }
    return 0;
  }

  // Draws the pending line: runs of text between tabs, each tab moving on to the next stop;
  // what does not fit the width goes on the next row (wrapping) or is cut off.
  int drawLine() {
    std::string bytes;
    bytes.swap(pending_);
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    const QString line = decode(bytes);
    if (int r = roomForRow(); r < 0) return r;
    const QFontMetricsF metrics(painter_.font(), printer_.get());
    const double width = page_.width();
    double x = 0;
    const QStringList runs = line.split(QLatin1Char('\t'));
    for (qsizetype k = 0; k < runs.size(); ++k) {
      if (k > 0) {  // the tab before this run
        x = (std::floor(x / tabStop_ + 1e-9) + 1) * tabStop_;
        if (wrap_ && x >= width) {
          if (int r = newRow(); r < 0) return r;
          x = 0;
        }
      }
      QString rest = runs[k];
      while (!rest.isEmpty()) {
        if (!wrap_ || x + metrics.horizontalAdvance(rest) <= width) {
          if (x < width) painter_.drawText(QPointF(x, y_ + ascent_), rest);
          x += metrics.horizontalAdvance(rest);
          break;
        }
        qsizetype fit = 0;
        while (fit < rest.size() && x + metrics.horizontalAdvance(rest.left(fit + 1)) <= width) ++fit;
        if (const qsizetype blank = rest.left(fit).lastIndexOf(QLatin1Char(' ')); blank > 0 && fit < rest.size())
          fit = blank + 1;  // break after a word where there is one
        if (fit == 0 && x == 0) fit = 1;  // a character wider than the page still goes out
        if (fit > 0) painter_.drawText(QPointF(x, y_ + ascent_), rest.left(fit));
        rest = rest.mid(fit);
        if (int r = newRow(); r < 0) return r;
        x = 0;
      }
    }
    y_ += lineHeight_;
    return 0;
  }

  std::unique_ptr<QPrinter> printer_;  // the open text document's printer
  QPainter painter_;
  QSizeF page_;
  double lineHeight_ = 1, ascent_ = 0, tabStop_ = 1, y_ = 0;
  bool wrap_ = false;
  std::string pending_;  // the text after the last line end
};

}  // namespace

std::unique_ptr<vp::Printer> makeQtPrinter() { return std::make_unique<QtPrinter>(); }

}  // namespace vpqt
