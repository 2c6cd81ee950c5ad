// The first frame of a window just shown, drawn once: the events its showing queued (layout,
// expose, paint), and a paint of its own only when those did not paint it. Shared by the
// program's measuring child and the bare window, so both are measured to the same point.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

inline void drawFirstFrame(QWidget* window) {
  struct PaintSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) seen = true;
      return false;
    }
  } paint;
  window->installEventFilter(&paint);
  QApplication::processEvents();
  if (!paint.seen) window->repaint();
  window->removeEventFilter(&paint);
}
