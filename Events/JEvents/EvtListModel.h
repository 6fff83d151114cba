#pragma once
// The event list of the viewer: a table model over TListEvents (no object per row; the texts of a
// row are made when a cell is drawn), and the tree view that shows it with per-row group styles,
// multi-selection, sorting by the time columns and a hint for cut-off cells.
#include "Jevstypes.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QTreeView>
#include <unordered_map>
#include <vector>

class TParamPicker;

namespace jev {

enum EvtColumn {
    colIcon = 0,
    colClient,
    colTime,
    colText,
    colUser,
    colCipher,
    colValue,
    colType,
    colPriority,
    colAck,
    colAckTime,
    colAckUser,
    colParamTime,
    colStation,
    colZone,
    colDB,
    colGroup,
    kColumnCount
};

struct TEvtColumnInfo {
    const char *Caption;
    const char *Hint;
    int Width;
    int Position;
};
// Captions, hints, default widths and default display positions of the 17 columns.
const TEvtColumnInfo &columnInfo(int column);

class TEvtListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TEvtListModel(QObject *parent = nullptr);

    // The list shown and the icons of its groups; rows follow the list after Reset.
    void SetList(const evs::TListEvents *list, const evs::TIconList *icons);
    // The picker answering parameter codes, station and zone names (none: empty cells).
    void SetPicker(TParamPicker *picker) { picker_ = picker; }
    // Rows made anew from the list (hidden = no rows, the list stays as it is).
    void Reset(bool hidden = false);

    // Time formats: milliseconds, and whether the short format is the time alone (day mode).
    void SetFormats(bool milliseconds, bool dayMode);
    bool Milliseconds() const { return msec_; }
    // Rewrites the time columns (2, 10, 12) without reading anything.
    void TimesChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Columns 2, 10 and 12 compare by their times; the others leave the order as it is.
    void sort(int column, Qt::SortOrder order) override;

    // The event of a row (rows in display order).
    const evs::TEvsEvent &Event(int row) const;
    size_t EventIndex(int row) const { return order_[static_cast<size_t>(row)]; }
    // The text of a cell as the list shows it.
    QString CellText(int row, int column) const;
    QString CellText(const evs::TEvsEvent &e, int column) const;
    QFont RowFont(const evs::TEvsEvent &e, const QFont &base) const;

  private:
    QString timeText(double utc, double eventUtc, bool eventTime) const;
    std::string paramCode(const evs::TEvsEvent &e) const;
    std::string stationName(int station) const;
    std::string zoneName(const evs::TEvsEvent &e) const;

    const evs::TListEvents *list_ = nullptr;
    const evs::TIconList *iconList_ = nullptr;
    TParamPicker *picker_ = nullptr;
    std::vector<uint32_t> order_;
    std::vector<QIcon> icons_;
    bool msec_ = false;
    bool dayMode_ = true;
    int sortColumn_ = colTime;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
    // The picker's answers, asked once per passport.
    mutable std::unordered_map<uint64_t, std::string> codes_, zones_;
    mutable std::unordered_map<int, std::string> stations_;
};

class TEvtListView : public QTreeView {
    Q_OBJECT
  public:
    explicit TEvtListView(QWidget *parent = nullptr);
    TEvtListModel *ListModel() const { return static_cast<TEvtListModel *>(model()); }
    // The hint of a cell at a point of the viewport: its whole text when it is cut off.
    QString HintAt(const QPoint &pos) const;

  protected:
    bool viewportEvent(QEvent *event) override;
};

} // namespace jev
