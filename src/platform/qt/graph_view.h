// The Qt view of a graph control: a QCustomPlot that follows its GraphModel incrementally
// (a new point is appended to its series, never a rebuild per point), with date-and-time
// labels for chart times, the four axes, the texts and cursor 1. Clicking or dragging moves
// the cursor and delivers value-changed events while dragging and a commit on release; key
// presses (F12 as key::savePng) and focus changes go to the control's callback.
#pragma once

class QKeyEvent;
class QWidget;
class GraphModel;

namespace vpqt {
// The engine's key code of a key press: key::savePng for F12, the character for a printable
// ASCII key, Qt's key number otherwise.
int keyCodeOf(const QKeyEvent& e);
// A key press on a control: its callback first; unless that returns non-zero (keeps the
// key), the panel's callback too, so a window-wide key such as F12 works on any control.
void deliverKeyPress(int panel, int control, int keyCode);

QWidget* createGraphView(int panel, int control, GraphModel& model, QWidget* parent);
}  // namespace vpqt
