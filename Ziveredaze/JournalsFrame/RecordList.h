#pragma once
// The record list of the journals frame: the open journal's columns (the fields the current user
// may see, their widths and the user's sort), its rows loaded through GET_DOC_RECORDS with the
// switched-on filters and filled through the field family, the reference texts, the status
// texts, the saving of widths and sort per user, the calendar switch and the attached-files
// panel. The frame owns one JournalRecordList and calls it; what the list needs of the frame
// comes through RecordListLinks.
#include "RecordListView.h"
#include "RecordRows.h"

#include "DspField.h"
#include "Users.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QSplitter;
class QWidgetAction;
class TFormFiles;
class TVTDXML;

// What the list asks of the journals frame. Every entry may stay empty.
struct RecordListLinks {
    // The title bar (PnlJName).
    std::function<void(const QString &text)> setTitle;
    // Status bar panels 0 to 2.
    std::function<void(int panel, const QString &text)> setStatus;
    // The switched-on filters as one FILTERS_XML text; false when none is switched on.
    std::function<bool(QByteArray &filters)> buildFiltersXml;
    // The copied record is forgotten and "Вставить" disabled.
    std::function<void()> forgetCopiedRecord;
    // The frame is disabled while records load.
    std::function<void(bool enabled)> setFrameEnabled;
    // The frame's action rules.
    std::function<void()> updateFrameActions;
    // The toolbar buttons of the two metering analysis actions: hidden when the columns are
    // rebuilt; the readings one shown for a readings column.
    std::function<void()> hideAnalysisButtons;
    std::function<void()> showReadingsAnalysisButton;
    // The readings collection window: its "Опросить выделенные объекты" follows "Опросить ВСЕ
    // объекты" when the open journal is the controllers journal; shown or hidden by the animation.
    std::function<void(bool controllersJournal)> updateRunIndicators;
    std::function<void()> toggleRunIndicators;
    // The metering add-on when it is loaded: EventAscueChartsAddon(1, record id, 0).
    std::function<void(int32_t recordId)> ascueRecordSelected;
    // The calendar settings of a journal: whether DOC_TYPES.PLANNER is not null; reread into the
    // frame's settings (-1: cleared); the settings dialog (1 on OK).
    std::function<bool(int32_t journalId)> hasPlannerView;
    std::function<void(int32_t journalId)> reloadPlannerView;
    std::function<int(int32_t journalId)> editPlannerView;
};

class JournalRecordList : public QObject {
    Q_OBJECT
  public:
    // Builds the record panel (the record frame and, on need, the attached-files panel).
    explicit JournalRecordList(QWidget *parent);
    ~JournalRecordList() override;

    void SetLinks(const RecordListLinks &links);

    // The record panel to place in the frame, the record frame inside it.
    QWidget *RecordPanel = nullptr;
    QSplitter *RecordSplitter = nullptr;
    TWidgetFrame *WidgetFrame = nullptr;
    // The attached-files panel, made on first need; null before.
    TFormFiles *FormFiles = nullptr;
    // "Отменить сортировку", the first item of the header menu.
    QWidgetAction *MPUndoSort = nullptr;
    // "Календарь" and "Форма представления...".
    QAction *actChangeViewAction = nullptr;
    QAction *actFormView = nullptr;

    // The open journal's fields (element 0 empty) and the long value list.
    fieldlist_t Fields;
    LongValueList LongValues;

    // The focused journal: id (-1 none) and name.
    void SetJournal(int32_t journalId, const QString &name);
    int32_t JournalId() const { return journalId_; }
    const QString &JournalName() const { return journalName_; }
    // The access marks of the loaded fields (fieldlist_t's bits).
    uint8_t AccessMarks() const { return accessMarks_; }
    // The attached-files column, -1 when the journal has none.
    int FilesColumn() const { return filesColumn_; }
    // The time of the last load in milliseconds.
    qint64 LastLoadMs() const { return lastLoadMs_; }
    // The stored sort of the open journal.
    const journaldb::users::sort_info_t &StoredSort() const { return sortInfo_; }

    // The loading steps; a host that loads its rows otherwise overrides them.
    // 0 loaded, -1 when loading the fields failed.
    virtual int LoadJournalColumns();
    virtual void LoadJournalRecords();
    // Fills a row's cells from a record's XML_ATTRIBUTES (the row's record id set).
    virtual void ShowJournalRecordValues(RecordRow &row, const QByteArray &xml, bool newRow);
    // The reference columns of every row: mode 0 inside the load's transaction (right after the
    // rows were filled), 1 in transactions of their own with the fields' caches emptied first.
    virtual void ResolveReferenceTexts(int mode);
    // The reference columns of one row just filled (an edited or added record), outside any
    // transaction.
    virtual void ResolveRowReferenceTexts(RecordRow &row);
    virtual void SaveColumnSettings();
    virtual void CloseJournalColumns();
    void UpdateRecordCount();
    void UpdateSelectedCount();

    // Handlers.
    void VTJRecsChange();
    void EdFastSearchChange(const QString &text);
    void MPUndoSortClick();
    void actChangeViewActionExecute();
    void actFormViewExecute();
    void RunIndicatorsRxGIFAnimatorClick();

  private:
    void ensureFilesPanel();
    // The column hint of a field; visible false for a column that is not shown.
    QString columnHint(const TDspField &field, bool &visible) const;
    void resolveRow(RecordRow &row, bool ownTransaction);

    RecordListLinks links_;
    int32_t journalId_ = -1;
    QString journalName_;
    uint8_t accessMarks_ = 0;
    int filesColumn_ = -1;
    qint64 lastLoadMs_ = 0;
    journaldb::users::sort_info_t sortInfo_;
    int32_t sortJournal_ = -1;
    std::unique_ptr<TVTDXML> nav_;
    // While records load, the boxes of single records wait until the transaction has ended (the
    // database lock is free then); text and caption.
    bool loading_ = false;
    std::vector<std::pair<std::string, std::string>> pendingBoxes_;
    void recordBox(const std::string &text, const std::string &caption);
};
