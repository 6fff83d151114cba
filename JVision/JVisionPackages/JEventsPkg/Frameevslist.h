#pragma once
// The event list frame: the events of the project's events databases in an 18-column list that
// refreshes on a timer, filtered by groups, zones, event types and clients, each station reading
// the databases of its entry in the station matches. Shown by the events window and, as the mimic
// object TEventsList, on mimics.
#include "JEventsModel.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <array>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QDateEdit;
class QTimer;
class QToolBar;
class QToolButton;

// A station and the events databases it reads (the databases are the model's).
struct TStMatchDB {
    evs::TJStation *Station = nullptr;
    std::vector<evs::TDBEvents *> DBs;
};

class TListStMatchDBs {
  public:
    explicit TListStMatchDBs(evs::TEvsConfig *config = nullptr) : config_(config) {}
    std::vector<std::unique_ptr<TStMatchDB>> Items;

    // One entry per station of the model, reading only the station's configured database.
    void SetDefaults();
    TStMatchDB *FindStation(int id) const;
    void Clear() { Items.clear(); }
    // Entries with the same stations and database references.
    void CopyFrom(const TListStMatchDBs &other);
    void SaveToXML(pugi::xml_node element) const;
    // Throws on a station id that is not a number or a malformed GUID.
    void LoadFromXML(pugi::xml_node element);

  private:
    evs::TEvsConfig *config_;
};

namespace jevpkg {

constexpr int kColumnCount = 18;

// The list's rows: the cell texts and the look of each row's group.
struct TEvsRow {
    std::array<QString, kColumnCount> Cells;
    int Icon = -1;
    bool Italic = false, Bold = false, Underline = false;
    int Color = evs::kDefaultColor;
    int BkColor = evs::kDefaultBkColor;
};

class TEvsRowsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TEvsRowsModel(QObject *parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void Reset(std::vector<TEvsRow> rows);
    const std::vector<TEvsRow> &Rows() const { return rows_; }
    void SetIcons(const QList<QIcon> &icons) { icons_ = icons; }
    const QList<QIcon> &Icons() const { return icons_; }

  private:
    std::vector<TEvsRow> rows_;
    QList<QIcon> icons_;
};

// Draws a cell on its row's background in its row's font and colour through the GDI canvas.
class TEvsRowDelegate : public QStyledItemDelegate {
  public:
    TEvsRowDelegate(QObject *parent, const TEvsRowsModel *rows) : QStyledItemDelegate(parent), rows_(rows) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int LineHeight = 17;
    int FontPoints = 8;

  private:
    const TEvsRowsModel *rows_;
};

// The column table: caption, hint, design width, shown at first, initial position.
struct TEvsColumn {
    const char *Caption;
    const char *Hint;
    int Width;
    bool Shown;
    int Position;
};
extern const TEvsColumn kColumns[kColumnCount];

} // namespace jevpkg

class TFrameEvsList : public TControl {
    Q_OBJECT
  public:
    explicit TFrameEvsList(QWidget *owner);
    ~TFrameEvsList() override;

    // Controls.
    QToolBar *ToolBar = nullptr;
    QToolButton *TlBtnDayBefore = nullptr;
    QDateEdit *DatePicker = nullptr;
    QToolButton *TlBtnDayAfter = nullptr;
    QTreeView *ElTrEvs = nullptr;
    QTimer *Timer = nullptr;

    // Settings.
    uint8_t TypeQuery = 0;
    int CntHours = 24;
    int CntEvs = 100;
    int RefreshT = 5;
    bool ShowMsec = false;
    bool HideHorzScrollBar = true;
    uint8_t SortDir = 1;
    std::array<int, jevpkg::kColumnCount> BaseWidths{};
    int HeaderHeight = 16;
    int BaseFontSize = 8, BaseLineHeight = 17, BaseScrollWidth = 16, BaseScrollButton = 16;
    double Scale = 1.0;
    bool DefSelDB = true;
    TListStMatchDBs StMatchDBs;
    std::vector<evs::TEvsGroup *> Groups;
    std::vector<evs::TEvsZone *> Zones;
    std::vector<int> EvtTypes;
    std::vector<evs::TEvsClntAlias *> Clients;
    bool Active = true;
    bool Scrolled = false;
    int CurrentDay = 0;
    bool AlphaBlend = false;
    uint8_t AlphaBlendValue = 0;
    // The scroll-bar button size ApplySizes set last (Qt's scroll bars size their buttons from the
    // width).
    int ScrollButtonSize = 16;

    const jevpkg::TEventsModelPtr &Model() const { return model_; }
    jevpkg::TEvsRowsModel *Rows() const { return rows_; }

    void RefreshEvents();
    void ApplySizes();
    // The settings element (see the settings format).
    void SaveSettings(pugi::xml_node node) const;
    // Throws on a malformed number or GUID; what was read before stays.
    void LoadSettings(pugi::xml_node node);

    void TimerTimer();
    void DatePickerChange();
    void TlBtnDayBeforeClick();
    void TlBtnDayAfterClick();
    // The scroll-code rule: codes 0 to 3 and 5 set Scrolled, the others clear it.
    void ElTrEvsScroll(int code);

    // Columns by fixed index.
    bool ColumnVisible(int index) const;
    void SetColumnVisible(int index, bool shown);
    int ColumnPosition(int index) const;
    void MoveColumn(int index, int position);
    // The day toolbar follows TypeQuery.
    void UpdateToolBar();
    // The databases the local station reads, as RefreshEvents selects them.
    std::vector<evs::TDBEvents *> LocalStationDBs() const;
    // Reloads the groups of those databases and merges them into the project's list.
    void ReloadLocalGroups();
    // The date picker's latest selectable date (today when the frame was made or midnight passed).
    QDate MaxDate() const;
    // Today by the injected clock, and its whole-day number.
    static QDate Today();
    static int DayNumber(const QDate &d);

  private:
    jevpkg::TEvsRow makeRow(const evs::TEvsEvent &e, const QString &timeFormat) const;
    void positionView();
    jevpkg::TEventsModelPtr model_;
    jevpkg::TEvsRowsModel *rows_ = nullptr;
    jevpkg::TEvsRowDelegate *delegate_ = nullptr;
};
