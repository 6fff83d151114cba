#pragma once
// The record frame TWidgetFrame: the journal's records as a multi-column list (VTJRecs, a tree
// view over RecordListModel) or as one of the calendar views. The host (the journals frame, the
// record selection dialog) builds the columns, fills the rows and reacts to the selection; the
// frame shows cell texts, colours rows, sorts by one or two columns, gives hints and icons,
// searches by the sort column and drags the selected records out as their ids.
#include "RecordRows.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QIcon>
#include <QPointer>
#include <QTreeView>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QStackedWidget;
class TDspField;
struct fieldlist_t;
struct planner_view_t;
class TWidgetFrame;

// Dragged records: their ids as int32, little-endian, one after another.
inline constexpr const char *kJournalRecordIdsMime = "application/x-veran-journal-record-ids";
QByteArray encodeRecordIds(const std::vector<int32_t> &ids);
std::vector<int32_t> decodeRecordIds(const QByteArray &bytes);

// Colours of the list (0x00BBGGRR).
inline constexpr int32_t kEvenRowColour = 0xFFEEEE;
inline constexpr int32_t kSecondarySortOddColour = 0xFFF2F2;
inline constexpr int32_t kSecondarySortEvenColour = 0xFFDFDF;
inline constexpr int32_t kPrimarySortOddColour = 0xFFDFDF;
inline constexpr int32_t kPrimarySortEvenColour = 0xFFD2D2;

// What the host links to the frame once after creating it.
struct WidgetFrameLinks {
    fieldlist_t *fields = nullptr;        // column i (from 1) shows Fields[i - 1]; column 0 is hidden
    LongValueList *longValues = nullptr;  // full texts and icon indices
    QMenu *popupMenu = nullptr;           // record popup menu (PpMenuJRecords)
    QAction *undoSortItem = nullptr;      // "Отменить сортировку" (MPUndoSort), first in the header menu
    QAction *editAction = nullptr;        // "Изменить запись..." (actEditJRec), run on double click
    QLineEdit *searchEdit = nullptr;      // quick search (EdFastSearch)
    QWidget *periodButtonPanel = nullptr; // receives the diagram's period buttons (PnlJName)
    std::function<void()> listChanged;    // the selection or the focused row changed
};

// The calendar views, built by their own unit and installed into the frame; without them the
// frame shows the list only.
class TWidgetFrameCalendar {
  public:
    virtual ~TWidgetFrameCalendar() = default;
    // The view of mode 1 (month) or 2 (diagram); the frame places it.
    virtual QWidget *view(int mode) = 0;
    virtual void setPlannerView(planner_view_t *settings) = 0;
    // Leaving a calendar mode: its items go, its buttons hide.
    virtual void leaveMode(int mode) = 0;
    // Entering a calendar mode: build it and show its buttons.
    virtual void enterMode(int mode) = 0;
    // The mode the settings call for when leaving the list: 2 with the project entry, else 1
    // (settings without an end field take the start field as the end first).
    virtual int PreferredMode() = 0;
    virtual void BuildCalendar(bool show) = 0;
    virtual void UpdateCalendarItem(RecordRow *row) = 0;
    virtual void DeleteSelectedCalendarItems() = 0;
    // These rows are about to be cleared or removed: forget every item that refers to them.
    virtual void rowsGone(const std::vector<RecordRow *> &rows) = 0;
    virtual double SelectedCalendarDate() = 0;
    virtual QString SelectedProject() = 0;
    virtual QString SelectedProjectColour() = 0;
};

// The rows in their current order, and the columns.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString caption;
        QString hint;
        int width = 50;
        bool visible = true;
        bool resizable = true;
        int image = -1; // 1 or 2 on the secondary sort column
    };

    explicit RecordListModel(TWidgetFrame &frame, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    RecordRows &rows() { return rows_; }
    RecordRow *rowAt(int position) const { return order_[static_cast<size_t>(position)]; }
    // The position of a row, -1 when it is not listed.
    int positionOf(const RecordRow *row) const;
    int positionOfRecord(int32_t recordId) const;

    std::vector<Column> columns;

    // Row handling of the frame (the views are told).
    RecordRow &appendRow();
    void clearRows();
    void removeRows(const std::vector<RecordRow *> &gone);
    void rowChanged(const RecordRow *row);
    // Puts the rows into a new order (a permutation of the current one).
    void reorder(std::vector<RecordRow *> order);
    const std::vector<RecordRow *> &order() const { return order_; }
    void beginColumns();
    void endColumns();
    void appendColumn(const Column &column);
    // Suspended updates: rows added meanwhile appear at resume in one step.
    void suspend();
    void resume();
    bool suspended() const { return suspended_ > 0; }

  private:
    TWidgetFrame &frame_;
    RecordRows rows_;
    std::vector<RecordRow *> order_;
    int suspended_ = 0;
    int shownRows_ = 0;
};

class TVTJRecs : public QTreeView {
    Q_OBJECT
  public:
    explicit TVTJRecs(TWidgetFrame &frame, QWidget *parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void startDrag(Qt::DropActions supported) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

  private:
    TWidgetFrame &frame_;
};

class TWidgetFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TWidgetFrame(QWidget *parent = nullptr);
    ~TWidgetFrame() override;

    TVTJRecs *VTJRecs = nullptr;
    RecordListModel *Model = nullptr;

    void SetLinks(const WidgetFrameLinks &links);
    const WidgetFrameLinks &Links() const { return links_; }
    // The calendar views (owned by the frame from then on).
    void SetCalendar(std::unique_ptr<TWidgetFrameCalendar> calendar);
    TWidgetFrameCalendar *Calendar() const { return calendar_.get(); }

    // ---- columns ----
    void ClearColumns(); // also the icon image list
    // Column options: the hidden empty column is added with visible and resizable false.
    int AddColumn(const QString &caption, int width, const QString &hint, bool visible, bool resizable = true);
    int ColumnCount() const;
    int ColumnWidth(int column) const;
    bool ColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    // The field of a column, null for column 0 and columns beyond the field list.
    TDspField *FieldOfColumn(int column) const;
    // While columns are built, resizing them marks no field as changed.
    void SetResizeTracking(bool on) { trackResize_ = on; }

    // ---- rows ----
    RecordRow &AddRecordNode();
    // Every row goes; also the primary sort column unless keepSort.
    void ClearRows(bool keepSort = false);
    int RowCount() const;
    RecordRow *RowAt(int position) const;
    // The rows in list order.
    const std::vector<RecordRow *> &Rows() const;
    RecordRow *RowOfRecord(int32_t recordId) const;
    int SelectedCount() const;
    bool HasUnselectedRow() const;
    // Selected rows in list order.
    std::vector<RecordRow *> SelectedRows() const;
    RecordRow *FocusedRow() const;
    bool IsSelected(const RecordRow *row) const;
    // Select, focus and centre a row.
    void SelectAndShow(RecordRow *row);
    void SelectFirst();
    void ShowFirstSelected();
    // Makes exactly these rows selected (the first focused).
    void SelectRows(const std::vector<RecordRow *> &rows);
    void ClearSelection();
    // Ids > 0 only; false when no row has it.
    bool SelectRecord(int32_t recordId);
    void DeleteSelectedRows();
    void DeleteRows(const std::function<bool(const RecordRow &)> &pred);
    // Several rows may be selected (the default) or one.
    void SetMultiSelect(bool on);
    // The cells of a row changed (edited record).
    void RowChanged(const RecordRow *row);
    // Row and list updates suspended around a load.
    void BeginUpdate();
    void EndUpdate();

    // ---- sorting ----
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    int SecondaryColumn() const { return secondaryColumn_; }
    bool SecondaryDescending() const { return secondaryDirection_ == 1; }
    void SetSortColumn(int column, bool descending);
    void SetSecondarySort(int column, bool descending);
    void ClearSortColumn();
    void ClearSecondarySort();
    // Re-sorts by the header's sort column when it is a field column.
    void SortByHeader();
    // Sort column and secondary column removed, rows back in load order; the primary field's
    // column settings marked changed.
    void UndoSort();
    // A header click as a person does it (with or without Ctrl).
    void HeaderClick(int column, Qt::KeyboardModifiers modifiers);
    // The comparison of two rows by the current sort: negative, 0 or positive.
    int CompareRows(const RecordRow &a, const RecordRow &b) const;

    // ---- hints, icons, search ----
    QString HintOf(const RecordRow &row, int column) const;
    // The icon of an icon field's cell (decoded once), null when none.
    QIcon IconOf(const RecordRow &row, int column) const;
    int IconCount() const { return static_cast<int>(icons_.size()); }
    void QuickSearch(const QString &text);
    // The header menu as it opens (first item "Отменить сортировку", one check item per column).
    QMenu *HeaderMenu();

    // ---- calendar views ----
    void SetPlannerView(planner_view_t *settings);
    planner_view_t *PlannerView() const { return planner_; }
    int CalendarMode() const { return mode_; }
    // 0 list, 1 month view, 2 diagram.
    void SetCalendarMode(int mode);
    void BuildCalendar(bool show);
    void UpdateCalendarItem(RecordRow *row);
    void DeleteSelectedCalendarItems();
    double SelectedCalendarDate();
    QString SelectedProject();
    QString SelectedProjectColour();

    // Background colour of a cell by its position (0x00BBGGRR), -1 for the window colour.
    int32_t CellColour(int position, int column, const RecordRow &row) const;

  signals:
    void selectionChanged();
    void rowDoubleClicked();

  private:
    friend class RecordListModel;
    friend class TVTJRecs;
    void sortNow();
    void removeRows(const std::vector<RecordRow *> &gone);
    void onSectionResized(int column, int oldSize, int newSize);
    void markChanged(int column);
    void updateHeaderImages();
    // The header's sizes, modes and hidden sections from the columns.
    void applyColumn(int column);
    void selectionChangedInternally();

    WidgetFrameLinks links_;
    std::unique_ptr<TWidgetFrameCalendar> calendar_;
    QStackedWidget *stack_ = nullptr;
    QMenu *headerMenu_ = nullptr;
    planner_view_t *planner_ = nullptr;
    int mode_ = 0;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    int secondaryColumn_ = -1;
    int secondaryDirection_ = 1; // 0 ascending, 1 descending
    bool trackResize_ = true;
    bool building_ = false;
    int updating_ = 0;
    mutable std::vector<QIcon> icons_;
    QCollator collator_;
};
