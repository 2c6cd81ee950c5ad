// The table control as a QTableView over the core's cells.
#include "platform/qt/table_view.h"

#include "platform/qt/graph_view.h"  // keyCodeOf
#include "platform/qt/text_qt.h"
#include "platform/ui/table.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include <memory>

namespace {

QColor toColor(int rgb) {
  if (rgb & 0x1000000) return QColor(Qt::transparent);
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString toQString(const std::string& s) { return vpqt::programText(s); }

// Reads the core's cells on demand; the core's changes arrive as Qt's row, column and data
// notifications, so the view never copies the table.
class CellModel : public QAbstractTableModel, public TableModel::Listener {
 public:
  explicit CellModel(TableModel& t) : t_(t), keep_(t.weak_from_this().lock()) { t_.addListener(this); }
  ~CellModel() override { t_.removeListener(this); }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : t_.rowCount(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : t_.columnCount(); }

  QVariant data(const QModelIndex& index, int role) const override {
    const int r = index.row(), c = index.column();
    if (!index.isValid() || r >= t_.rowCount() || c >= t_.columnCount()) return {};
    // Only the rows on screen are asked for: a number is formatted here, when shown.
    const TableModel::CellStyle cell = t_.cellStyle(r, c);
    switch (role) {
      case Qt::DisplayRole: return toQString(t_.cellText(r, c));
      case Qt::ForegroundRole: return QBrush(toColor(cell.textColour));
      case Qt::BackgroundRole:
        if (cell.bgColour == 0xFFFFFF || (cell.bgColour & 0x1000000)) return {};
        return QBrush(toColor(cell.bgColour));
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (cell.isText ? Qt::AlignLeft : Qt::AlignRight));
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    if (section < 0 || section >= t_.columnCount()) return {};
    return toQString(t_.column(section).title);
  }

  // TableModel::Listener
  void rowsAboutToBeInserted(int first, int count) override { beginInsertRows({}, first, first + count - 1); }
  void rowsInserted(int, int) override { endInsertRows(); }
  void rowsAboutToBeRemoved(int first, int count) override {
    if (first == 0 && count == t_.rowCount()) {
      beginResetModel();  // emptying the table: one reset, not 64,000 removals
      resetting_ = true;
      return;
    }
    beginRemoveRows({}, first, first + count - 1);
  }
  void rowsRemoved(int, int) override {
    if (resetting_) {
      resetting_ = false;
      endResetModel();
      return;
    }
    endRemoveRows();
  }
  void columnsAboutToChange(int oldCount, int newCount) override {
    if (newCount > oldCount) beginInsertColumns({}, oldCount, newCount - 1);
    else beginRemoveColumns({}, newCount, oldCount - 1);
  }
  void columnsChanged(int oldCount, int newCount) override {
    if (newCount > oldCount) endInsertColumns();
    else endRemoveColumns();
    if (onColumns) onColumns();
  }
  void cellsChanged(int top, int left, int bottom, int right) override {
    emit dataChanged(index(top, left), index(bottom, right));
  }
  void headerChanged(int first, int last) override { emit headerDataChanged(Qt::Horizontal, first, last); }

  std::function<void()> onColumns;

 private:
  TableModel& t_;
  std::shared_ptr<TableModel> keep_;  // the control may be discarded before its view
  bool resetting_ = false;
};

class TableView : public QTableView {
 public:
  TableView(int panel, int control, TableModel& t, QWidget* parent)
      : QTableView(parent), panel_(panel), control_(control), t_(t), cells_(new CellModel(t)) {
    cells_->setParent(this);
    setModel(cells_);
    setFocusPolicy(Qt::StrongFocus);
    setWordWrap(false);
    setAlternatingRowColors(true);  // long columns of numbers: the eye keeps its row
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Fixed row heights: sizing 64,000 rows by their contents would cost a pass over all.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);  // the tables carry their own record numbers
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    cells_->onColumns = [this] { applyWidths(); };
    applyWidths();
  }

 protected:
  // Each handler delivers its event last: the callback may discard the panel and this view.
  void keyPressEvent(QKeyEvent* e) override {
    QTableView::keyPressEvent(e);
    vpqt::deliverKeyPress(panel_, control_, vpqt::keyCodeOf(*e));
  }
  void focusInEvent(QFocusEvent* e) override {
    QTableView::focusInEvent(e);
    vp::dispatchControlEvent(panel_, control_, evt::gotFocus);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QTableView::focusOutEvent(e);
    vp::dispatchControlEvent(panel_, control_, evt::lostFocus);
  }

 private:
  void applyWidths() {
    for (int c = 0; c < t_.columnCount(); ++c) setColumnWidth(c, t_.column(c).width);
  }

  int panel_, control_;
  TableModel& t_;
  CellModel* cells_;
};

}  // namespace

namespace vpqt {
QWidget* createTableView(int panel, int control, TableModel& model, QWidget* parent) {
  return new TableView(panel, control, model, parent);
}
}  // namespace vpqt
