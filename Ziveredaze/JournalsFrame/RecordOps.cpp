// The journals frame's operations on records: add, view, edit and paste through the record
// editors, delete, clear, the record information box, the search over the loaded rows, the field
// links after the reference books, the readings analysis and the forced poll of controllers.
#include "JournalsFrame.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "FormFiles.h"
#include "JournalFilters.h"
#include "Metering.h"
#include "MeteringReadings.h"
#include "RecordEditors.h"
#include "SettingsFiles.h"

#include "Platform/Format/Format.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <pugixml.hpp>

using journaldb::bytesOf;
using journaldb::dbText;
using journaldb::textOf;

namespace {

// A missing data module counts as not connected, so once this returns true the callers can use DM
// without a null test of their own.
bool connected() { return DM && DM->CheckConnected(false); }

// The column of a field in the record list, -1 when it has none.
int columnOfField(const TWidgetFrame &view, int32_t fieldId) {
    // Counting starts at 1 because index 0 belongs to the hidden column.
    for (int c = 1; c < view.ColumnCount(); ++c)
        if (const TDspField *f = view.FieldOfColumn(c); f && f->Id == fieldId)
            return c;
    return -1;
}

} // namespace

// Works in two passes, because the first row of a group cannot be known as a duplicate until the
// later rows are counted. All members of a group are kept, not just the repeats: for "Pump",
// "pump", "Valve" and an empty text the counts are 2 and 1, so the first two rows are returned.
// Empty values are skipped in both passes and never form a group.
QSet<const RecordRow *> journalsframe::DuplicateRows(const std::vector<RecordRow *> &rows,
                                                     const std::function<QString(const RecordRow &)> &valueOf) {
    // Counting the case-folded values marks exactly the rows a pairwise comparison would.
    QHash<QString, int> count;
    count.reserve(static_cast<qsizetype>(rows.size()));
    for (const RecordRow *r : rows)
        if (const QString v = valueOf(*r); !v.isEmpty())
            ++count[v.toCaseFolded()];
    QSet<const RecordRow *> keep;
    for (const RecordRow *r : rows)
        if (const QString v = valueOf(*r); !v.isEmpty() && count.value(v.toCaseFolded()) > 1)
            keep.insert(r);
    return keep;
}

bool TfrmJournals::IsControllersJournal() const {
    const int32_t id = CurrentJournalId();
    // The test for id >= 0 keeps a negative id from matching an equally negative setting, which
    // would make the absence of a journal look like the controllers journal.
    return id >= 0 && id == journaldb::ascueSettings().IDJrnlUSPD;
}

void TfrmJournals::connectRecordActions() {
    // Add, edit and paste share one method and differ only in its flags: (true, false) adds,
    // (false, false) edits or views, (true, true) pastes. A change to RunRecordEditor therefore
    // touches all three.
    connect(actAddJRec, &QAction::triggered, this, [this] { RunRecordEditor(true, false); });
    connect(actEditJRec, &QAction::triggered, this, [this] { RunRecordEditor(false, false); });
    connect(actPaste, &QAction::triggered, this, [this] { RunRecordEditor(true, true); });
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    connect(actDelJRec, &QAction::triggered, this, [this] { actDelJRecExecute(); });
    connect(actClearJournal, &QAction::triggered, this, [this] { actClearJournalExecute(); });
    connect(actRecordInfo, &QAction::triggered, this, [this] { actRecordInfoExecute(); });
    connect(actSearchFilter, &QAction::triggered, this, [this] { actSearchFilterExecute(); });
    connect(actResetSearch, &QAction::triggered, this, [this] { actResetSearchExecute(); });
    connect(actDirs, &QAction::triggered, this, [this] { actDirsExecute(); });
    connect(actFormEditDesign, &QAction::triggered, this, [this] { actFormEditDesignExecute(); });
    connect(actIndicators, &QAction::triggered, this, [this] { actIndicatorsExecute(); });
    connect(actSelectAllRecs, &QAction::triggered, this, [this] { actSelectAllRecsExecute(); });
    connect(actDeselectRecs, &QAction::triggered, this, [this] { actDeselectRecsExecute(); });
    // host_ is read when the action fires, not when it is connected, so the host may be set after
    // this method has run.
    connect(actASCUE, &QAction::triggered, this, [this] { host_->OpenAscueAddon(); });
    connect(actRunIndicators, &QAction::triggered, this, [this] { host_->ToggleRunIndicators(); });
    connect(MPASCUE, &QAction::triggered, this, [this] { MPASCUEClick(); });
    connect(PpMenuJRecords, &QMenu::aboutToShow, this, [this] { PpMenuJRecordsPopup(); });
}

// To be called after rows have left the list. Paste looks for its source among the rows, so the
// copy ends with its row even if the record is still in the database, for example after a search.
// An id of 0 means nothing is copied.
void TfrmJournals::forgetGoneCopy() {
    if (CopiedRecordId != 0 && !WidgetFrame->RowOfRecord(CopiedRecordId))
        ForgetCopiedRecord();
}

void TfrmJournals::emptyFilesPanel() {
    // Changes are saved first, while RecordId still names the record the files belong to; only
    // then is the panel detached with -1 and emptied. Without a files panel nothing happens.
    if (TFormFiles *files = FormFiles()) {
        files->SaveFilesIfModified();
        files->RecordId = -1;
        files->ClearFileList();
    }
}

// ---- add, view, edit, paste ----

void TfrmJournals::RunRecordEditor(bool adding, bool pasting) {
    // The path is: choose the row, open the editor, which fills the stream, test the stream
    // against the active filters, store it, then bring the list up to date. Nothing is written to
    // the database before the filter test and the user's answer to it.
    JournalItem *journal = CurrentJournal();
    if (!journal)
        return;
    const int32_t journalId = journal->Journal.JournalId;
    RecordRow *row = nullptr;
    if (pasting) {
        // The source of a paste is the copied record, whatever is selected now. Its id goes to the
        // editor, and the record saved later gets a new id of its own.
        row = WidgetFrame->RowOfRecord(CopiedRecordId);
        if (!row) { // the copied row is gone
            ForgetCopiedRecord();
            return;
        }
    } else if (!adding) {
        // With several rows selected, the first one is opened.
        const std::vector<RecordRow *> selected = WidgetFrame->SelectedRows();
        if (selected.empty())
            return;
        row = selected.front();
    }
    // row is null only for a plain add, and that case takes the 0 branch, so the pointer is not
    // read then.
    const int32_t recordId = adding && !pasting ? 0 : row->recordId;
    // Without the edit mark the editor still opens, but for viewing: the result is dropped below
    // even if the dialog was confirmed.
    const bool readOnly = !(AccessMarks() & fieldlist_t::AccessEdit);

    // A record deleted meanwhile by another dispatcher is not opened.
    if (!adding && connected()) {
        bool exists = true;
        try {
            TDM::Work w = DM->IBTr();
            exists = !w.query("SELECT ID FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId)}).empty();
            w.commit();
        } catch (const std::exception &) {
            exists = true; // the editor reports what it finds
        }
        if (!exists) {
            journaldb::showError("Запись не найдена!", true);
            // The reload replaces the rows, so the row pointer must not be used after it; the
            // method returns at once.
            ReloadRecords();
            return;
        }
    }

    // A record added while a calendar is shown takes its day and project.
    if (adding && !pasting && Calendar)
        Calendar->FillPlannerInfo(PlannerInfo);
    else
        PlannerInfo.Active = false;
    // Receives the record's values as one block. It is tested against the filters, stored in
    // XML_ATTRIBUTES and shown in the row; an empty block is passed to the database as NULL.
    QByteArray stream;
    const int32_t result =
        ShowJournalRecordEditor(readOnly, adding, pasting, &stream, journalId, recordId, this);
    // Every return from here on must run this first. The field objects are shared by the whole
    // frame, so values left in them would still be there at the next operation, and an active
    // PlannerInfo would outlive the record it was filled for.
    auto cleanup = [&] {
        UpdateRecordCount();
        Fields().ClearValues();
        PlannerInfo.Active = false;
    };
    if (result != 1 || readOnly) {
        cleanup();
        return;
    }

    // The switched-on filters decide whether the saved record stays in the list.
    bool passes = true;
    QByteArray filters;
    // When no filter XML is built, the test is skipped and passes stays true.
    if (BuildFiltersXml(filters)) {
        if (!connected()) {
            cleanup();
            return;
        }
        try {
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT UDF_RES FROM CHECK_DOC_REC_PROC(?, ?);",
                                      {stream.isEmpty() ? fb::Value(fb::Null{}) : fb::Value(stream.toStdString()),
                                       filters.toStdString()});
            // A result of 1 means the record fits the filters, and 0 that it does not. A negative
            // result, or no row at all (read as -1), is thrown as an error to the handler below,
            // which ends the operation without saving.
            const int64_t res = rows.empty() ? -1 : fb::asInt(rows[0][0], -1);
            if (res < 0)
                throw std::runtime_error("Ошибка в udf");
            passes = res == 1;
            w.commit();
        } catch (const std::exception &e) {
            journaldb::showError(
                std::string("Ошибка при проверке значений записи\nна соответствие условиям фильтрации:\n") + e.what(), true);
            cleanup();
            return;
        }
    }
    // Asked before anything is stored, so an answer other than Yes simply drops the edit and
    // leaves both database and list as they were.
    if (!passes &&
        journaldb::showMessage("Запись не будет отображена, так как значения записи не соответствуют заданным условиям "
                               "фильтрации.\n\nСохранить измененную запись?",
                               "Вниминие!", 3 | journaldb::MbInformation) != journaldb::IdYes) {
        cleanup();
        return;
    }

    // Tested again because the editor and the question may have stayed open for a long time since
    // the last check.
    if (!connected()) {
        cleanup();
        return;
    }
    int32_t savedId = recordId;
    bool gone = false;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        // A new record is first inserted with just its id and journal, then filled by the same
        // UPDATE that serves an edit. Both run in one transaction, so a failure between them
        // leaves no empty record behind. RDB$DATABASE holds exactly one row, so the generator
        // query returns one id.
        if (adding) {
            savedId = static_cast<int32_t>(
                fb::asInt(w.query("SELECT GEN_ID(GEN_DOC_RECORDS_ID,1) FROM RDB$DATABASE;")[0][0]));
            w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, ?);", {int64_t(savedId), int64_t(journalId)});
        }
        const long n = w.exec("UPDATE DOC_RECORDS SET USER_NAME = ?, XML_ATTRIBUTES = ? WHERE ID = ?;",
                              {dbText(UserName),
                               stream.isEmpty() ? fb::Value(fb::Null{}) : fb::Value(stream.toStdString()),
                               int64_t(savedId)});
        if (n == 0) {
            // Deleted by another dispatcher while it was edited: nothing is saved.
            w.rollback();
            gone = true;
        } else {
            w.commit();
        }
    } catch (const std::exception &e) {
        journaldb::showMessage(e.what(), "Ошибка!", journaldb::MbError);
        cleanup();
        return;
    }
    // The flag carries the outcome out of the block above, so the message opens after the
    // transaction has ended and the busy cursor object is gone.
    if (gone) {
        journaldb::showError("Запись не найдена!", true);
        ReloadRecords();
        cleanup();
        return;
    }
    // The record is already committed here. A failure to write the polling row is therefore only
    // reported, and the list is still updated with the saved record.
    if (IsControllersJournal() && !CreateUSPDSRow(savedId, stream))
        journaldb::showError("Ошибка при записи строки опроса контроллера в БД:\nзапись сохранена, строка опроса "
                             "не записана (ID = " +
                                 std::to_string(savedId) + ")",
                             true);

    // Runs after the commit and with savedId, since for an added or pasted record the final id did
    // not exist while the editor was open. It also has to come before cleanup, which clears the
    // field values.
    for (TDspField *f : Fields().Fields)
        f->AfterRecordStored(savedId);

    if (passes) {
        WidgetFrame->BeginUpdate();
        // For a paste, row still points to the copied source until here. It must be replaced by
        // the new node, or the source row would be overwritten with the new record's values.
        if (adding) {
            WidgetFrame->ClearSelection();
            row = &WidgetFrame->AddRecordNode();
            row->recordId = savedId;
        }
        RecordList->ShowJournalRecordValues(*row, stream, adding);
        WidgetFrame->EndUpdate();
        RecordList->ResolveRowReferenceTexts(*row);
        WidgetFrame->RowChanged(row);
        // Sorting waits until the cell texts, reference texts included, are final. The row is
        // selected after the sort, so that the list scrolls to the place where it ended up.
        WidgetFrame->SortByHeader();
        WidgetFrame->SelectAndShow(row);
        if (WidgetFrame->CalendarMode() != 0)
            WidgetFrame->UpdateCalendarItem(row);
    } else if (!adding) {
        // An edited record that no longer fits the filters leaves the list but stays in the
        // database. The row is picked by address, so exactly this one goes, and row is not used
        // afterwards. An added record that does not fit never had a row, so there is nothing to
        // remove.
        RecordRow *edited = row;
        WidgetFrame->DeleteRows([edited](const RecordRow &r) { return &r == edited; });
        forgetGoneCopy();
    }
    cleanup();
    RecordList->VTJRecsChange();
}

// ---- copy, delete, clear ----

void TfrmJournals::actCopyExecute() {
    // Only the id is remembered, not the values; paste looks up the row again by that id. Copying
    // needs exactly one selected row and otherwise keeps the earlier copy.
    const std::vector<RecordRow *> selected = WidgetFrame->SelectedRows();
    if (selected.size() != 1)
        return;
    CopiedRecordId = selected.front()->recordId;
    actPaste->setEnabled(AccessMarks() & fieldlist_t::AccessEdit);
}

void TfrmJournals::actDelJRecExecute() {
    // The action's enabled state is tested here too, so a direct call obeys the same lock as the
    // menu.
    if (!actDelJRec->isEnabled() || WidgetFrame->SelectedCount() == 0)
        return;
    if (journaldb::showMessage("Удалить выделенные записи из журнала?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    // Pending file changes are saved and the panel is detached while the records still exist, so
    // that no later save is made for a deleted record.
    emptyFilesPanel();
    if (!connected())
        return;
    const std::vector<RecordRow *> selected = WidgetFrame->SelectedRows();
    try {
        journaldb::BusyCursor busy;
        // One transaction covers the whole selection: if one delete fails, none is kept, and the
        // list is left alone because its rows are removed only after the commit.
        TDM::Work w = DM->IBTr();
        for (const RecordRow *r : selected)
            w.exec("DELETE FROM DOC_RECORDS WHERE ID = ?;", {int64_t(r->recordId)});
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при удалении записей из журнала:\n") + e.what(), true);
        return;
    }
    // Calendar items go first, while the selection that identifies them still exists; the next
    // call removes the selected rows.
    if (WidgetFrame->CalendarMode() != 0)
        WidgetFrame->DeleteSelectedCalendarItems();
    WidgetFrame->DeleteSelectedRows();
    forgetGoneCopy();
    UpdateRecordCount();
    UpdateFrameActions();
}

void TfrmJournals::actClearJournalExecute() {
    JournalItem *j = CurrentJournal();
    if (!SetupMode() || !j)
        return;
    if (journaldb::showMessage("Удалить все записи из выделенного журнала?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    if (!connected())
        return;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        // Deletes by journal, not by the rows on screen, so records hidden by a filter or removed
        // from the list by a search go as well.
        w.exec("DELETE FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?;", {int64_t(j->Journal.JournalId)});
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при очистке журнала:\n") + e.what(), true);
        // The list shows what the database still holds.
        ReloadRecords();
        UpdateFrameActions();
        return;
    }
    emptyFilesPanel();
    WidgetFrame->ClearRows(true);
    ForgetCopiedRecord();
    UpdateRecordCount();
    UpdateFrameActions();
}

// ---- information, selection ----

void TfrmJournals::actRecordInfoExecute() {
    const std::vector<RecordRow *> selected = WidgetFrame->SelectedRows();
    if (selected.size() != 1 || !connected())
        return;
    const int32_t id = selected.front()->recordId;
    std::string text;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows =
            w.query("SELECT TIME_CREATE, TIME_UPDATE, USER_NAME FROM DOC_RECORDS WHERE ID = ?;", {int64_t(id)});
        // A null time becomes an empty text, a timestamp is formatted with the journal's own
        // format settings, and a value of another type is shown as plain text.
        auto moment = [](const fb::Value &v) -> std::string {
            if (fb::isNull(v))
                return {};
            if (const auto *ts = std::get_if<fb::Timestamp>(&v))
                return platform::format::formatDateTime("c", fb::dateTimeOfTimestamp(*ts), journalcore::journalFormat());
            return fb::asText(v);
        };
        if (rows.empty())
            text = "Ошибка! Запись не найдена.";
        else
            text = "Время создания: " + moment(rows[0][0]) + "\nВремя изменения: " + moment(rows[0][1]) +
                   "\nАвтор: " + textOf(rows[0][2]) + "\nID = " + std::to_string(id);
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при получении информации о записи:\n") + e.what(), true);
        return;
    }
    // Shown after the commit and outside the try block, so the transaction does not stay open
    // while the user reads.
    journaldb::showMessage(text, "Информация о записи", journaldb::MbInformation);
}

void TfrmJournals::actSelectAllRecsExecute() {
    if (WidgetFrame->CalendarMode() == 0)
        WidgetFrame->SelectRows(WidgetFrame->Rows());
}

void TfrmJournals::actDeselectRecsExecute() {
    if (WidgetFrame->CalendarMode() == 0)
        WidgetFrame->ClearSelection();
}

// ---- search ----

void TfrmJournals::actSearchFilterExecute() {
    JournalItem *journal = CurrentJournal();
    if (!journal || !actSearchFilter->isEnabled())
        return;
    // The dialog works on the journal's own condition through a pointer, and the code below reads
    // the chosen field, kind and bounds back from it.
    TDocFilter &condition = journal->Journal.SearchCondition;
    TfrmDocFilterCfg dlg(this);
    dlg.SearchMode = true;
    dlg.JournalId = journal->Journal.JournalId;
    dlg.Filter = &condition;
    for (TDspField *f : Fields().Fields)
        if (f->Filterable || f->OwnFilter)
            dlg.AddField(QString::fromStdString(f->Name), f);
    if (dlg.exec() != 1)
        return;
    TDspField *field = nullptr;
    for (TDspField *f : Fields().Fields)
        if (f->Id == condition.FieldId)
            field = f;
    // The search reads cell texts, so a field without a column cannot be searched and the method
    // ends with the list unchanged.
    const int column = columnOfField(*WidgetFrame, condition.FieldId);
    if (!field || column < 0)
        return;
    const bool memo = field->DataType == 38;
    auto valueOf = [&](const RecordRow &r) -> QString {
        // A memo cell may hold a shortened text, so the full text is taken from the long values
        // when there is one; otherwise the cell text is already what is compared.
        if (memo)
            if (const QString *full = LongValues().find(r.recordId, field->Id))
                return *full;
        return r.text(column);
    };

    const std::vector<RecordRow *> rows = WidgetFrame->Rows();
    QSet<const RecordRow *> keep;
    QString suffix;
    // This kind asks for duplicates and needs no bounds; other kinds go through the field's own
    // filter test.
    if (condition.Kind == -2) {
        keep = journalsframe::DuplicateRows(rows, valueOf);
        suffix = QStringLiteral(" (результаты поиска дубликатов)");
    } else {
        // Both bounds stay empty when the condition has no XML or it does not load; a missing
        // attribute also reads as an empty text.
        std::string beg, end;
        {
            pugi::xml_document doc;
            std::string why;
            if (!condition.FILTER_XML.isEmpty() && journalcore::LoadRecordBlob(condition.FILTER_XML.toStdString(), doc, why)) {
                beg = doc.document_element().attribute("Beg").value();
                end = doc.document_element().attribute("End").value();
            }
        }
        // MatchFilter tests the field's own Value, so each row's text is put there in turn. The
        // field object is shared, so its earlier value is put back on success and on failure
        // alike.
        const std::string saved = field->Value;
        try {
            for (const RecordRow *r : rows) {
                field->Value = valueOf(*r).toStdString();
                if (field->MatchFilter(condition.Kind, beg, end))
                    keep.insert(r);
            }
        } catch (const std::exception &e) {
            // A bound that does not convert: the list stays as it was.
            field->Value = saved;
            journaldb::showMessage(e.what(), "Ошибка!", journaldb::MbError);
            return;
        }
        field->Value = saved;
        suffix = QStringLiteral(" (результаты поиска)");
    }
    WidgetFrame->BeginUpdate();
    // Each row gets a fresh mark, so marks from an earlier search cannot leak in. Unmarked rows
    // are then dropped from the list, not from the database: with 5 rows and 2 matches, 3 go, and
    // a second search looks only at the remaining 2.
    for (RecordRow *r : rows)
        r->mark = keep.contains(r) ? 1 : 0;
    WidgetFrame->DeleteRows([](const RecordRow &r) { return r.mark == 0; });
    WidgetFrame->EndUpdate();
    SetJournalTitle(QStringLiteral("Журнал '%1'").arg(journal->text(0)) + suffix);
    forgetGoneCopy();
    UpdateRecordCount();
    actResetSearch->setEnabled(true);
    UpdateFrameActions();
    emptyFilesPanel();
}

void TfrmJournals::actResetSearchExecute() {
    if (!CurrentJournal())
        return;
    emptyFilesPanel();
    // The rows dropped by a search are not kept anywhere, so a reset empties the list and loads
    // the records again.
    WidgetFrame->ClearRows(true);
    UpdateRecordCount();
    SetJournalTitle(QStringLiteral("Журнал '%1'").arg(CurrentJournalName()));
    // Draws the empty list and the new title at once, before the reload keeps the thread busy.
    repaint();
    ReloadRecords();
    actSearchFilter->setEnabled(true);
    actResetSearch->setEnabled(false);
    UpdateFrameActions();
}

// ---- reference books, designer, metering ----

void TfrmJournals::actDirsExecute() {
    if (!host_->OffersReferenceBooks())
        return;
    host_->OpenReferenceBooks(SetupMode());
    if (SetupMode() && CurrentJournal())
        RefreshDirectoryLinks();
}

void TfrmJournals::RefreshDirectoryLinks() {
    if (!connected())
        return;
    try {
        TDM::Work w = DM->IBTr();
        for (TDspField *f : Fields().Fields) {
            // Only fields linked to a reference book when they were loaded are read again. A field
            // whose row is not found keeps its old link.
            if (f->AutoComplete != 1)
                continue;
            const auto rows = w.query("SELECT AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD FROM DOC_FIELDS WHERE ID = ?;",
                                      {int64_t(f->Id)});
            if (rows.empty())
                continue;
            f->AutoComplete = static_cast<int16_t>(fb::asInt(rows[0][0]));
            f->DirFolderId = static_cast<int32_t>(fb::asInt(rows[0][1]));
            f->DirFieldId = static_cast<int32_t>(fb::asInt(rows[0][2]));
        }
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при обновлении полей журнала:\n") + e.what(), true);
    }
}

void TfrmJournals::actFormEditDesignExecute() {
    if (SetupMode() && CurrentJournal() && host_->OffersFormDesigner())
        host_->OpenFormDesigner(CurrentJournalId());
}

void TfrmJournals::actIndicatorsExecute() {
    TFormProcessIndicators dlg(this);
    if (dlg.exec() == QDialog::Accepted && CurrentJournal()) {
        // The readings columns follow the chosen display mode.
        RecordList->CloseJournalColumns();
        // Records are loaded only when the columns loaded with result 0. Both loads must stay
        // ahead of the reset of IndProcessMode below, or the readings cells would be left empty.
        if (RecordList->LoadJournalColumns() == 0)
            RecordList->LoadJournalRecords();
        UpdateFrameActions();
    }
    // Later reloads of the same columns leave the readings cells empty.
    journalcore::IndProcessMode = 0;
}

// Decided each time the menu opens, because the current journal may have changed since the last
// time.
void TfrmJournals::PpMenuJRecordsPopup() { MPASCUE->setVisible(IsControllersJournal()); }

void TfrmJournals::MPASCUEClick() {
    const std::vector<RecordRow *> selected = WidgetFrame->SelectedRows();
    if (!IsControllersJournal() || selected.empty() || !connected())
        return;
    std::vector<int32_t> missing;
    try {
        TDM::Work w = DM->IBTr();
        // One moment is taken for the whole selection, so all requests of one click carry the same
        // time.
        const fb::Value now = fb::timestampOfDateTime(journalfilters::currentMoment());
        // This only stores a request in the table; no controller is contacted here. An update that
        // touches 0 rows means the record has no polling row: its id is collected for the message,
        // and the requests for the other records are still committed.
        for (const RecordRow *r : selected)
            if (w.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = ?",
                       {now, int64_t(r->recordId)}) == 0)
                missing.push_back(r->recordId);
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при записи запроса опроса контроллеров:\n") + e.what(), true);
        return;
    }
    if (missing.empty())
        return;
    std::string ids;
    // The separator goes before each id except the first: 12 and 40 give "12, 40".
    for (int32_t id : missing)
        ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    journaldb::showMessage("Для записей без строки состояния опроса запрос не записан:\nID = " + ids, "Информация!",
                           journaldb::MbInformation);
}
