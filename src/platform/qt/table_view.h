// The Qt view of a table control: a QTableView over a QAbstractTableModel that reads the
// core's cells (numbers shown in their format and precision, text colours, column titles and
// widths). Appends and cell writes reach it as row insertions and data changes, so 64,000
// rows scroll smoothly and a new row costs O(1). Key presses (F12 as key::savePng) and focus
// changes go to the control's callback.
#pragma once

class QWidget;
class TableModel;

namespace vpqt {
QWidget* createTableView(int panel, int control, TableModel& model, QWidget* parent);
}  // namespace vpqt
