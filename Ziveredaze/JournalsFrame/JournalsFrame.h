#pragma once
// The journals frame TfrmJournals: the tree of the journals the current user may see, the filter
// tree of the selected journal, the record list with its tool bar, print template choice, quick
// search and status bar, and the actions on journals, filters and records.
//
// The frame is a seam: a hosting window (the journals program's main window, the record selection
// dialog, the journal packages' windows) finds its actions, tool buttons, menus, trees and panels by
// their object names, hides or rebinds them, replaces the loading of records and reaches the field
// list; what only the host has (printing, the program's other windows, the setup mode, the events)
// it asks through JournalsHost.
#include "JournalTrees.h"
#include "JournalsHost.h"
#include "CalendarFrame.h"
#include "RecordEditors.h"
#include "RecordList.h"

#include "DocFilterCfg.h"
#include "DspField.h"
#include "Users.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

// The data of a journal tree item.
struct TJournal {
    int32_t JournalId = 0;
    int32_t PrintTemplateId = 0; // the template last chosen, 0 none
    int32_t SortField = 0;       // carried only (Ziveredaze.ini DocSortFields)
    int32_t SortMode = 0;        // carried only (Ziveredaze.ini DocSortModes)
    TDocFilter SearchCondition;  // the last search condition of the journal
};

// A journal item of ElTrJrnls; its TJournal lives and dies with it.
class JournalItem : public QTreeWidgetItem {
  public:
    explicit JournalItem(int32_t journalId) { Journal.JournalId = journalId; }
    TJournal Journal;
};

// A filter item of ElTrFilters: DOC_FILTERS.ID as the tag, its filter, and whether it was switched
// since its activity was last stored.
class FilterItem : public QTreeWidgetItem {
  public:
    int32_t FilterId = 0;
    TDocFilter Filter;
    bool Changed = false;
    // Ticked, or in the grey state of a filter the user cannot switch off.
    bool SwitchedOn() const { return checkState(0) != Qt::Unchecked; }
};

namespace journalsframe {
// The rows of the duplicate search: those whose value (not empty) another row holds too, letter case
// aside.
QSet<const RecordRow *> DuplicateRows(const std::vector<RecordRow *> &rows,
                                      const std::function<QString(const RecordRow &)> &valueOf);
} // namespace journalsframe

class TfrmJournals : public QWidget, public journalcore::JournalWindowLink {
    Q_OBJECT
  public:
    explicit TfrmJournals(QWidget *parent = nullptr);
    ~TfrmJournals() override;

    // ---- what the record editors print through: the template choice and printing with one ----
    std::vector<std::pair<std::string, int32_t>> PrintTemplates() const override;
    void PrintWithTemplate(int32_t templateId) override;

    // ---- the host ----
    void setHost(JournalsHost *host);
    JournalsHost *host() const { return host_; }
    // The host's setup mode (false without a host).
    bool SetupMode() const;

    // ---- the record list: columns, rows and their loading ----
    // A host that loads its rows otherwise puts its own list (a subclass) in place.
    void setRecordList(std::unique_ptr<JournalRecordList> list);
    JournalRecordList *recordList() const { return RecordList.get(); }
    // The open journal's fields (column i shows Fields().Fields[i - 1]) and long values.
    fieldlist_t &Fields() { return RecordList->Fields; }
    LongValueList &LongValues() { return RecordList->LongValues; }
    // The access marks of the open journal (fieldlist_t::AccessKind bits).
    uint8_t AccessMarks() const { return RecordList->AccessMarks(); }
    TFormFiles *FormFiles() const { return RecordList->FormFiles; }

    // ---- finding the parts by object name ----
    QAction *FindAction(const QString &objectName) const;
    QList<QAction *> Actions() const;
    // A host switches an action off for good (hidden too when asked): the frame's rules then
    // leave it disabled.
    void LockAction(QAction *action, bool hide);

    // ---- the focused journal ----
    JournalItem *CurrentJournal() const;
    int32_t CurrentJournalId() const; // -1 none
    QString CurrentJournalName() const;
    JournalItem *FindJournalItem(int32_t journalId) const;
    QList<FilterItem *> FilterItems() const;

    // ---- operations on the trees ----
    // The start-up upgrade of the journal database; 1 when USER_SETTINGS was created now.
    static int UpgradeTables();
    void LoadJournalTree();
    void OpenLastJournal();
    void ReadJournalIniSettings();
    void WriteJournalIniSettings();
    void ApplyLookSettings();
    void SaveFrameSettings();
    void ResetFrame();
    void UpdateFrameActions();
    void LoadFilterTree();
    void SaveFilterActivity();
    void SaveLastJournal();
    // The set of switched-on filters as the database's record test reads it; false when none is on.
    bool BuildFiltersXml(QByteArray &filtersXml);
    static QString FilterValueText(const TDocFilter &filter);
    // The focused journal item changed: closes the previous journal and opens this one.
    void OpenJournal();
    // Selects and focuses a journal item (which opens it).
    void SelectJournal(JournalItem *item);
    // Forgets the copied record and disables paste.
    void ForgetCopiedRecord();
    // The title bar above the record list.
    void SetJournalTitle(const QString &text);

    // ---- handlers of the trees and their actions ----
    void ElTrJrnlsItemFocused() { OpenJournal(); }
    bool ElTrJrnlsDragOver(int from, int to) const;
    void ElTrJrnlsDragDrop(int from, int to);
    bool ElTrFiltersDragOver(int from, int to) const;
    void ElTrFiltersDragDrop(int from, int to);
    void ElTrFiltersItemChecked(FilterItem *item);
    bool ElTrFiltersKeyDown(QKeyEvent *event);
    void actAddJournalExecute();
    void actEditJournalExecute();
    void actDelJournalExecute();
    void actAddFilterExecute();
    void actEditFilterExecute();
    void actDelFilterExecute();
    // The records of the open journal read again (the search ends).
    void ReloadRecords();

    // ---- record operations ----
    void RunRecordEditor(bool adding, bool pasting);
    void RefreshDirectoryLinks();
    void actCopyExecute();
    void actDelJRecExecute();
    void actClearJournalExecute();
    void actRecordInfoExecute();
    void actSearchFilterExecute();
    void actResetSearchExecute();
    void actDirsExecute();
    void actFormEditDesignExecute();
    void actIndicatorsExecute();
    void actSelectAllRecsExecute();
    void actDeselectRecsExecute();
    // The forced poll of the selected controllers.
    void MPASCUEClick();
    void PpMenuJRecordsPopup();
    // Whether the open journal is the controllers journal of the metering settings.
    bool IsControllersJournal() const;
    // The status bar panels: 1 the row count, 2 the selected count.
    void UpdateRecordCount();
    void UpdateSelectedCount();
    // The record count as the status bar shows it, for a host's own label.
    QString RecordCountText() const;

    // ---- state of the frame (one set per frame) ----
    bool SaveFilterActivityFlag = true;
    bool SchemaCreated = false;
    std::string UserName; // upper case, taken when the journal tree loads
    int32_t LastJournalId = 0;
    journaldb::users::filters_ref_t FilterGroups;
    int32_t CopiedRecordId = 0; // 0: no copied record

    // ---- widgets ----
    QSplitter *SplitterMain = nullptr;
    QWidget *PnlJrnlsAndFilters = nullptr;
    QSplitter *SplitterJrnlsFilters = nullptr;
    QWidget *PnlJrnls = nullptr;
    QToolBar *TlBarJrnls = nullptr;
    OrderTree *ElTrJrnls = nullptr;
    QWidget *PnlFilters = nullptr;
    QToolBar *TlBarFilters = nullptr;
    OrderTree *ElTrFilters = nullptr;
    QWidget *Panel3 = nullptr;
    QLabel *PnlJName = nullptr;
    QToolBar *TlBarJRecs = nullptr;
    QLabel *LblPrintTmpls = nullptr;
    QComboBox *CBoxPrintTmpls = nullptr;
    QLabel *LblFastSearch = nullptr;
    QLineEdit *EdFastSearch = nullptr;
    std::unique_ptr<JournalRecordList> RecordList;
    // The calendar views of the record list and the journal's calendar settings.
    std::unique_ptr<JournalCalendar> Calendar;
    QWidget *PnlRecords = nullptr; // the record list's panel: the record view and the files panel
    TWidgetFrame *WidgetFrame = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanels[3] = {nullptr, nullptr, nullptr};
    QMenu *PpMenuJrnls = nullptr;
    QMenu *PpMenuFilters = nullptr;
    QMenu *PpMenuJRecords = nullptr;
    QAction *MPASCUE = nullptr;    // "Опросить контроллеры АСКУЭ"
    QAction *MPUndoSort = nullptr; // "Отменить сортировку" of the header menu (the record list's)
    QAction *SepSearch = nullptr;  // the separator before the search items of the record menu
    QToolButton *TlBtnDirs = nullptr;

    QAction *actAddJournal, *actDelJournal, *actEditJournal, *actAddJRec, *actDelJRec, *actEditJRec, *actAddFilter,
        *actDelFilter, *actEditFilter, *actDirs, *actPrintTempls, *actPreview, *actPrint, *actCopy, *actPaste,
        *actFormEditDesign, *actImport, *actSelectAllRecs, *actDeselectRecs, *actClearJournal, *actSearchFilter,
        *actResetSearch, *actIndicators, *actRecordInfo, *actSaveRecToXML, *actASCUE, *actRunIndicators;
    // The record list's calendar switch and view settings actions.
    QAction *actChangeViewAction = nullptr, *actFormView = nullptr;

  protected:
    // Action hints of the frame's bars and menus go to status panel 0.
    bool event(QEvent *e) override;

  signals:
    // A filter item was switched (after the records were reloaded).
    void filterItemChanged();

  private:
    void buildActions();
    // After a failed reorder: the journal tree or the filter tree as the database holds it.
    void rereadJournalTree();
    void rereadFilterTree();
    // Writes NUMBER of the rows lo..hi of a tree (the journals' or the filters' table).
    bool writeOrder(QTreeWidget *tree, int lo, int hi, bool journals);
    // Applies a stored filter mode to an item.
    static void applyFilterMode(FilterItem *item, int mode, bool active);
    void setFilterHint(FilterItem *item, const QString &fieldName, const QString &kindCaption);
    void buildWidgets();
    void connectSignals();
    // Import, record export and printing.
    void connectImportAndPrint();
    void connectRecordActions();
    // Forgets the copied record when its row is gone.
    void forgetGoneCopy();
    // Stores the attached-files panel's pending files and empties it.
    void emptyFilesPanel();
    QAction *makeAction(const char *name, const QString &caption, const QString &hint, int helpContext);
    QStatusBar *makeStatusBar();

    void enable(QAction *action, bool enabled);
    QList<QAction *> locked_;
    JournalsHost *host_ = nullptr;
    std::unique_ptr<JournalsHost> noHost_;
    // Links the record list to the frame and places its panel.
    void attachRecordList();
};
