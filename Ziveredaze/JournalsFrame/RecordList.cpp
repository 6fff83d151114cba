/*
 * Builds and keeps the record list of one journal: its columns, rows, sort order, per-user
 * settings and the attached files panel. LoadJournalColumns creates the columns from Fields, and
 * LoadJournalRecords then fills rows that match them, so the columns must come first. Column 0 is
 * blank and the field at index i belongs to column i + 1, a shift the methods here rely on. Fields
 * and LongValues are shared with WidgetFrame by pointer. The surrounding window is reached through
 * the callbacks in links_, which are tested before use because they may be unset.
 */
#include "RecordList.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "FormFiles.h"
#include "Metering.h"
#include "SettingsFiles.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Color.h"
#include "Platform/Firebird/Firebird.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "Platform/Format/Format.h"

namespace {

using journaldb::showError;

QString qs(const std::string &s) { return QString::fromStdString(s); }

QString dateText(double d) {
    return qs(platform::format::formatDateTime("dd.mm.yyyy", d, journalcore::journalFormat()));
}

// "Отменить сортировку" as the header menu's first item: bold white on the active caption colour;
// a click runs the action and closes the menu.
class UndoSortLabel : public QLabel {
  public:
    UndoSortLabel(QAction *action, QWidget *parent) : QLabel(QStringLiteral("  Отменить сортировку"), parent), action_(action) {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPointSize(8);
        f.setBold(true);
        setFont(f);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window,
                   platform::color::toQColor(platform::color::systemColor(platform::color::ActiveCaption)));
        p.setColor(QPalette::WindowText, Qt::white);
        setPalette(p);
        setContentsMargins(2, 3, 8, 3);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // The label sits somewhere below the menu, so the parents are climbed until one is found.
        // The menu is closed before the action runs, so the action's work does not happen under an
        // open popup.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                menu->close();
                break;
            }
        action_->trigger();
    }

  private:
    QAction *action_;
};

// A menu item that shows a widget instead of plain text. Qt calls createWidget for a menu that
// shows the action, and the label made there points back to this action to trigger it.
class UndoSortAction : public QWidgetAction {
  public:
    explicit UndoSortAction(QObject *parent) : QWidgetAction(parent) {
        setObjectName("MPUndoSort");
        setText(QStringLiteral("Отменить сортировку"));
    }

  protected:
    QWidget *createWidget(QWidget *parent) override { return new UndoSortLabel(this, parent); }
};

} // namespace

JournalRecordList::JournalRecordList(QWidget *parent) : QObject(parent), nav_(std::make_unique<TVTDXML>()) {
    journaldb::users::InitSortInfo(sortInfo_);
    RecordPanel = new QWidget(parent);
    RecordPanel->setObjectName("PnlRecords");
    auto *layout = new QVBoxLayout(RecordPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    RecordSplitter = new QSplitter(Qt::Vertical, RecordPanel);
    RecordSplitter->setObjectName("SplitterFiles");
    RecordSplitter->setHandleWidth(5);
    RecordSplitter->setChildrenCollapsible(false);
    layout->addWidget(RecordSplitter);
    WidgetFrame = new TWidgetFrame(RecordSplitter);
    RecordSplitter->addWidget(WidgetFrame);

    MPUndoSort = new UndoSortAction(this);
    connect(MPUndoSort, &QAction::triggered, this, [this] { MPUndoSortClick(); });
    actChangeViewAction = new QAction(QStringLiteral("Календарь"), this);
    actChangeViewAction->setObjectName("actChangeViewAction");
    actChangeViewAction->setToolTip(QStringLiteral("Изменить форму представления журнала"));
    actChangeViewAction->setStatusTip(actChangeViewAction->toolTip());
    // Stays disabled until LoadJournalColumns finds a planner view for the journal.
    actChangeViewAction->setEnabled(false);
    connect(actChangeViewAction, &QAction::triggered, this, [this] { actChangeViewActionExecute(); });
    actFormView = new QAction(QStringLiteral("Форма представления..."), this);
    actFormView->setObjectName("actFormView");
    connect(actFormView, &QAction::triggered, this, [this] { actFormViewExecute(); });

    WidgetFrameLinks links;
    // The frame gets addresses, not copies: it sees the changes made here to Fields and
    // LongValues, and both must live as long as the frame uses them.
    links.fields = &Fields;
    links.longValues = &LongValues;
    links.undoSortItem = MPUndoSort;
    links.listChanged = [this] { VTJRecsChange(); };
    WidgetFrame->SetLinks(links);
}

// Defined here because deleting nav_ needs the complete type TVTDXML.
JournalRecordList::~JournalRecordList() = default;

void JournalRecordList::SetLinks(const RecordListLinks &links) { links_ = links; }

// Changes only the id and the name. SaveColumnSettings stores the sort under the journalId_ of
// that moment, so the columns of an open journal are to be closed before another id is set.
void JournalRecordList::SetJournal(int32_t journalId, const QString &name) {
    journalId_ = journalId;
    journalName_ = name;
}

// ---- columns ----

QString JournalRecordList::columnHint(const TDspField &field, bool &visible) const {
    visible = true;
    // Types 150 and 152 follow the global IndProcessMode. Mode 4 shows both, 150 for IndDate1 and
    // 152 for IndDate2; in modes 1, 2, 3 and 5 just 150 is visible, and in other modes neither is.
    // The other types get a hint with the field's name and type.
    switch (field.DataType) {
    case 150:
        switch (journalcore::IndProcessMode) {
        case 1: return QStringLiteral("Дата последнего ввода показаний");
        case 2:
        case 4: return QStringLiteral("Показания за ") + dateText(journalcore::IndDate1);
        case 3:
            return QStringLiteral("Потребление с ") + dateText(journalcore::IndDate1) + QStringLiteral(" по ") +
                   dateText(journalcore::IndDate2);
        case 5: return QStringLiteral("Общее количество введенных показаний");
        default: visible = false; return {};
        }
    case 152:
        if (journalcore::IndProcessMode == 4)
            return QStringLiteral("Показания за ") + dateText(journalcore::IndDate2);
        visible = false;
        return {};
    default:
        return QStringLiteral("Поле: ") + qs(field.Name) + QStringLiteral("\nТип данных: ") + qs(field.TypeName);
    }
}

// Creates the panel when a journal with a files column is first opened. Later journals reuse it,
// and CloseJournalColumns merely hides it.
void JournalRecordList::ensureFilesPanel() {
    if (FormFiles)
        return;
    FormFiles = new TFormFiles(nullptr, false);
    FormFiles->SetFilesDialogMode(false);
    FormFiles->setWindowFlags(Qt::Widget);
    FormFiles->setMinimumHeight(50);
    RecordSplitter->addWidget(FormFiles);
    RecordSplitter->setStretchFactor(0, 1);
    RecordSplitter->setStretchFactor(1, 0);
    // Before the first layout the splitter may have hardly any height, so at least 300 is assumed:
    // a height of 100 gives 150 and 150, a height of 800 gives 650 and 150.
    const int total = std::max(RecordSplitter->height(), 300);
    RecordSplitter->setSizes({total - 150, 150});
}

// Returns 0 when the columns stand, else -1. A negative journal id, or a result of 1 from
// Fields.Load, gives -1 silently; a result of 2 shows the error text first.
int JournalRecordList::LoadJournalColumns() {
    if (links_.hideAnalysisButtons)
        links_.hideAnalysisButtons();
    int result = 0;
    {
        journaldb::BusyCursor busy;
        WidgetFrame->ClearSecondarySort();
        CloseJournalColumns();
        WidgetFrame->ClearSortColumn();
        WidgetFrame->ClearRows();
        // Widths set by the code are not the user's resizing, so tracking is off during the
        // rebuild. The error return, the catch block and the normal end each switch it on again.
        WidgetFrame->SetResizeTracking(false);

        Fields.Clear();
        Fields.AccessKinds = 0; // the marks of the previous journal do not carry over
        accessMarks_ = 0;
        Fields.UseUserSettings = true;
        const int r = journalId_ < 0 ? 1 : Fields.Load(journalId_);
        if (r == 1) {
            Fields.Clear();
            result = -1;
        } else if (r == 2) {
            // Copied before Clear, so the message survives whatever Clear resets.
            const std::string text = Fields.ErrorText;
            Fields.Clear();
            WidgetFrame->SetResizeTracking(true);
            showError(text, true);
            return -1;
        }
        if (result == 0) {
            accessMarks_ = Fields.AccessKinds;
            journaldb::users::ReadSortInfo(sortInfo_, journalId_, journaldb::users::GetCurrentUserName());
            // Notes which journal sortInfo_ belongs to; SaveColumnSettings compares it with
            // journalId_ before it treats the sort as stored.
            sortJournal_ = journalId_;

            WidgetFrame->BeginUpdate();
            try {
                // Takes position 0, which is why field numbers and column numbers differ by one
                // from here on.
                WidgetFrame->AddColumn(QStringLiteral("Пустая колонка"), 0, QString(), false, false);
                bool readings = false;
                // A column is added for each entry, even a null one or a hidden one. Leaving one
                // out would shift the later columns away from their fields.
                for (size_t i = 0; i < Fields.Fields.size(); ++i) {
                    const TDspField *f = Fields.Fields[i];
                    const int column = static_cast<int>(i) + 1;
                    bool visible = true;
                    const QString hint = f ? columnHint(*f, visible) : QString();
                    const QString caption = f ? qs(f->Name) : QString();
                    const int width = f ? f->Width : 50;
                    // The files field has an invisible column, and its content appears in the
                    // panel below the list. The column number is kept because VTJRecsChange looks
                    // up the field's access through it.
                    if (f && f->DataType == 111) {
                        WidgetFrame->AddColumn(caption, width, hint, false, false);
                        filesColumn_ = column;
                        ensureFilesPanel();
                        FormFiles->show();
                        continue;
                    }
                    if (f && f->DataType == 103)
                        visible = false;
                    if (f && f->DataType == 150)
                        readings = true;
                    WidgetFrame->AddColumn(caption, width, hint, visible, true);
                }
                if (readings && links_.showReadingsAnalysisButton)
                    links_.showReadingsAnalysisButton();
            } catch (...) {
                // Balances BeginUpdate before the exception goes on, otherwise the list would stay
                // locked against repainting.
                WidgetFrame->EndUpdate();
                WidgetFrame->SetResizeTracking(true);
                throw;
            }
            WidgetFrame->EndUpdate();
        }
        WidgetFrame->SetResizeTracking(true);
    }
    if (result != 0)
        return result;

    // The test for a negative id keeps "no journal" from matching a setting that is itself
    // negative.
    if (links_.updateRunIndicators)
        links_.updateRunIndicators(journalId_ >= 0 && journalId_ == journaldb::ascueSettings().IDJrnlUSPD);

    // The stored sort.
    auto columnOfField = [this](int32_t fieldId) {
        for (size_t i = 0; i < Fields.Fields.size(); ++i)
            if (Fields.Fields[i] && Fields.Fields[i]->Id == fieldId)
                return static_cast<int>(i) + 1;
        return -1;
    };
    // A stored sort may name a field the journal no longer has. The lookup then gives -1 and the
    // list opens without that sort.
    const int primary = sortInfo_.field > 0 ? columnOfField(sortInfo_.field) : -1;
    // Direction 1 is ascending. SaveColumnSettings writes 2 for descending, so a stored 2 passes
    // true here.
    if (primary > 0)
        WidgetFrame->SetSortColumn(primary, sortInfo_.direct != 1);
    const int secondary = sortInfo_.secondField > 0 ? columnOfField(sortInfo_.secondField) : -1;
    if (secondary > 0)
        WidgetFrame->SetSecondarySort(secondary, sortInfo_.secondDirect != 1);

    const bool planner = links_.hasPlannerView && links_.hasPlannerView(journalId_);
    actChangeViewAction->setEnabled(planner);
    if (planner) {
        if (links_.reloadPlannerView)
            links_.reloadPlannerView(journalId_);
        actChangeViewAction->setEnabled(true);
    } else if (WidgetFrame->CalendarMode() != 0) {
        // The calendar was left on by the previous journal. With a nonzero mode this call switches
        // back to the table.
        actChangeViewActionExecute();
    }
    return 0;
}

// The settings are saved first, because saving reads the fields, widths and sort that the next
// lines discard. A second call in a row writes no settings, since Fields is then empty.
void JournalRecordList::CloseJournalColumns() {
    SaveColumnSettings();
    WidgetFrame->ClearColumns();
    Fields.Clear();
    accessMarks_ = 0;
    filesColumn_ = -1;
    if (FormFiles) {
        // Edits in the files panel are saved before the list is emptied, as the panel still knows
        // its record at this point.
        FormFiles->SaveFilesAndClear();
        FormFiles->hide();
    }
}

// ---- rows ----

void JournalRecordList::ShowJournalRecordValues(RecordRow &row, const QByteArray &xml, bool newRow) {
    // One text per field plus the blank column: 4 fields give 5 texts. A row of another size is
    // rebuilt, so the writes by column number below stay in range.
    const int columns = static_cast<int>(Fields.Fields.size()) + 1;
    if (newRow || row.texts.size() != columns) {
        row.texts.clear();
        row.texts.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.texts.push_back(QString());
    }
    try {
        nav_->ParseMS_(xml);
    } catch (const std::exception &e) {
        recordBox(std::string(e.what()) + "\nRecId=" + std::to_string(row.recordId), "ParseMS_(XMLAttributes)");
    }
    // The multiplier is global. Without this reset, a record that has no ratio field would be
    // calculated with the ratio of the record before it.
    journalcore::KtProduct = 1;
    row.colour = -1;
    // In the consumption mode the readings column is read last: the ratio fields read before it
    // make the multiplier it uses.
    const bool consumption = journalcore::IndProcessMode == 3;
    int readingsColumn = -1;
    auto fill = [&](int column, TDspField &f) {
        // The field object is shared by all rows and holds the values of the record read last, so
        // its text is copied into the row at once.
        f.LoadFromNav(row.recordId, *nav_);
        QString text = qs(f.Value);
        if (f.DataType == 130 && !f.ExtraText.empty()) {
            // A text that names no colour gives -1, the same as no colour at all.
            const auto c = platform::color::stringToColor(qs(f.ExtraText));
            row.colour = c ? *c : -1;
        }
        if (f.HasExtraText) {
            // LoadJournalRecords has emptied LongValues before new rows arrive, so an empty text
            // needs no entry. A row shown again may have an older entry, which setOrRemove drops
            // when the text is now empty.
            if (newRow) {
                if (!f.ExtraText.empty())
                    LongValues.set(row.recordId, f.Id, qs(f.ExtraText));
            } else {
                LongValues.setOrRemove(row.recordId, f.Id, qs(f.ExtraText));
            }
        }
        row.texts[column] = std::move(text);
    };
    row.texts[0].clear();
    for (int column = 1; column < columns; ++column) {
        TDspField *f = Fields.Fields[static_cast<size_t>(column - 1)];
        row.texts[column].clear();
        if (!f)
            continue;
        // Just the first column of type 150 is put off until after the loop; a further one is read
        // in its turn.
        if (consumption && f->DataType == 150 && readingsColumn < 0) {
            readingsColumn = column;
            continue;
        }
        fill(column, *f);
    }
    if (readingsColumn > 0)
        fill(readingsColumn, *Fields.Fields[static_cast<size_t>(readingsColumn - 1)]);
}

void JournalRecordList::recordBox(const std::string &text, const std::string &caption) {
    // During a load a box would stop the reading in the middle of an open transaction. The text is
    // queued, and LoadJournalRecords shows it after the transaction has ended.
    if (loading_)
        pendingBoxes_.emplace_back(text, caption);
    else
        journaldb::showMessage(text, caption, journaldb::MbError);
}

void JournalRecordList::resolveRow(RecordRow &row, bool ownTransaction) {
    // Handles the fields of type 102. The cell's text is placed in the shared field object,
    // ResolveList works on it there, and the result goes back to the cell, with the long text
    // going to LongValues.
    for (size_t i = 0; i < Fields.Fields.size(); ++i) {
        TDspField *f = Fields.Fields[i];
        if (!f || f->DataType != 102)
            continue;
        auto *ref = static_cast<TDspJRecRefField *>(f);
        const int column = static_cast<int>(i) + 1;
        if (column >= row.texts.size())
            continue;
        ref->Value = row.texts[column].toStdString();
        // Cleared so that the long text of the row resolved before cannot end up under this
        // record.
        ref->ExtraText.clear();
        ref->ResolveList(ownTransaction);
        row.texts[column] = qs(ref->Value);
        LongValues.setOrRemove(row.recordId, ref->Id, qs(ref->ExtraText));
    }
}

// Mode 0 is the call made inside LoadJournalRecords, which has already emptied the caches and has
// its own transaction open. Other modes empty the caches here and ask for own transactions.
void JournalRecordList::ResolveReferenceTexts(int mode) {
    bool any = false;
    for (TDspField *f : Fields.Fields)
        if (f && f->DataType == 102) {
            any = true;
            if (mode != 0)
                static_cast<TDspJRecRefField *>(f)->RefCache.clear();
        }
    if (!any)
        return;
    for (RecordRow *row : WidgetFrame->Rows())
        resolveRow(*row, mode != 0);
}

void JournalRecordList::ResolveRowReferenceTexts(RecordRow &row) { resolveRow(row, true); }

void JournalRecordList::LoadJournalRecords() {
    QElapsedTimer timer;
    timer.start();
    if (links_.setTitle)
        links_.setTitle(QStringLiteral("Журнал '") + journalName_ + QStringLiteral("'"));
    // Entries are kept by record and field, so those of the former rows must not mix with the new
    // ones.
    LongValues.clear();
    QByteArray filters;
    const bool filtered = links_.buildFiltersXml && links_.buildFiltersXml(filters);

    std::string failure;
    {
        journaldb::BusyCursor busy;
        if (links_.setFrameEnabled)
            links_.setFrameEnabled(false);
        WidgetFrame->BeginUpdate();
        if (!DM || !DM->CheckConnected(false)) {
            // This early return has to undo BeginUpdate and the disabled frame itself, as the code
            // that normally does so is further down.
            WidgetFrame->EndUpdate();
            if (links_.setFrameEnabled)
                links_.setFrameEnabled(true);
            return;
        }
        if (links_.forgetCopiedRecord)
            links_.forgetCopiedRecord();
        WidgetFrame->ClearRows(true);
        // The references read their texts in the same transaction; a fresh load reads them anew.
        for (TDspField *f : Fields.Fields)
            if (f && f->DataType == 102)
                static_cast<TDspJRecRefField *>(f)->RefCache.clear();
        // From here until it is reset, recordBox collects messages instead of showing them.
        loading_ = true;
        pendingBoxes_.clear();
        {
            try {
                // The readings columns of the whole list share one read-only transaction.
                journalcore::ReadingsBatch readings;
                TDM::Work w = DM->IBTr();
                {
                    // The inner block ends the statement before the references are resolved and
                    // the transaction is committed.
                    fb::Statement st(w.transaction(), "SELECT * FROM GET_DOC_RECORDS(?, ?);");
                    st.setInt(0, journalId_);
                    if (filtered)
                        st.setBlob(1, std::string_view(filters.constData(), static_cast<size_t>(filters.size())));
                    else
                        st.setNull(1);
                    st.execute();
                    while (st.fetch()) {
                        // A negative third column is the procedure's error mark. It ends the whole
                        // load; rows added so far stay in the list and the reason is shown at the
                        // end.
                        if (st.getInt(2) < 0)
                            throw std::runtime_error("Ошибка в udf");
                        RecordRow &row = WidgetFrame->AddRecordNode();
                        // Set before the values are read, since LongValues stores the long texts
                        // under this id.
                        row.recordId = static_cast<int32_t>(st.getInt(0));
                        try {
                            if (!st.isNull(1)) {
                                const std::string blob = st.getBlob(1);
                                // fromRawData wraps the memory of blob without copying it, so blob
                                // must outlive this call.
                                ShowJournalRecordValues(row, QByteArray::fromRawData(blob.data(), qsizetype(blob.size())),
                                                        true);
                            } else {
                                row.texts.clear();
                                // The bound is inclusive to cover the blank column: 4 fields give
                                // 5 empty texts, the size ShowJournalRecordValues expects.
                                for (size_t i = 0; i <= Fields.Fields.size(); ++i)
                                    row.texts.push_back(QString());
                            }
                        } catch (const fb::Error &) {
                            // A database error ends the load, since the fetch cannot go on.
                            // Another exception costs just this record: it is noted and the loop
                            // continues.
                            throw;
                        } catch (const std::exception &e) {
                            recordBox(e.what(), "journal_add_parse_rec");
                        }
                    }
                }
                // Runs when all rows are there and while the transaction is still open, so the
                // references are read together with the records.
                ResolveReferenceTexts(0);
                w.commit();
            } catch (const std::exception &e) {
                failure = e.what();
            }
        }
        loading_ = false;
        for (const auto &[text, caption] : pendingBoxes_)
            journaldb::showMessage(text, caption, journaldb::MbError);
        pendingBoxes_.clear();
        WidgetFrame->EndUpdate();
        try {
            // Sorting comes after the references are resolved, so it works on the final texts. A
            // failure here is shown and not passed on, so that the frame is still enabled and the
            // count updated.
            WidgetFrame->SortByHeader();
        } catch (const std::exception &e) {
            journaldb::showMessage(e.what(), "WidgetFrame->sort_jrnl_recs()", journaldb::MbError);
        }
        if (links_.setFrameEnabled)
            links_.setFrameEnabled(true);
        nav_->Clear();
        UpdateRecordCount();
    }
    // Shown after the block above, when the busy cursor is gone and the frame is enabled again.
    if (!failure.empty())
        showError("Ошибка при чтении записей журнала из БД:\n" + failure, true);
    lastLoadMs_ = timer.elapsed();
    // The first row focused before the time is shown, so that the selection's count does not
    // replace it at once.
    WidgetFrame->SelectFirst();
    if (links_.setStatus)
        links_.setStatus(2, QStringLiteral("Открыто за: ") + QString::number(lastLoadMs_) + QStringLiteral(" мс"));
    WidgetFrame->BuildCalendar(true);
}

// ---- settings per user ----

void JournalRecordList::SaveColumnSettings() {
    if (Fields.Fields.empty() || !DM)
        return;
    using namespace journaldb::users;
    const std::string user = GetCurrentUserName();
    // Gives 0 for no column, the blank column or a column without a field; 0 means "no sort" in
    // the comparison and the writing below.
    auto fieldOfColumn = [this](int column) -> int32_t {
        const TDspField *f = WidgetFrame->FieldOfColumn(column);
        return column >= 1 && f ? f->Id : 0;
    };
    sort_info_t now;
    now.field = fieldOfColumn(WidgetFrame->SortColumn());
    now.direct = WidgetFrame->SortDescending() ? 2 : 1;
    now.secondField = fieldOfColumn(WidgetFrame->SecondaryColumn());
    now.secondDirect = WidgetFrame->SecondaryDescending() ? 2 : 1;
    // Decides whether there is anything to compare. If field 12 was stored and the user has undone
    // the sort, now.field is 0, the sort counts as changed and its row is deleted. With nothing
    // stored and no sort set, nothing is written, although 0 differs from the -1 in sortInfo_.
    const bool sortStored = sortJournal_ == journalId_ && sortInfo_.field != -1;
    const bool sortSet = WidgetFrame->SortColumn() >= 0;
    const bool sortChanged = (sortStored || sortSet) &&
                             (now.field != sortInfo_.field || now.direct != sortInfo_.direct ||
                              now.secondField != sortInfo_.secondField || now.secondDirect != sortInfo_.secondDirect);
    bool anyField = false;
    // Fields with Access 0 are left out here and in the loop below, so their changed mark alone
    // causes no write.
    for (const TDspField *f : Fields.Fields)
        if (f && f->SettingsChanged && f->Access != 0)
            anyField = true;
    if (!anyField && !sortChanged)
        return;
    std::string failure;
    {
        journaldb::BusyCursor busy;
        journaldb::DatabaseLock lock;
        if (!DM->CheckConnected(false))
            return;
        try {
            // Widths and sort go into one transaction: either all of them are stored or none.
            TDM::Work w = DM->IBTr();
            for (size_t i = 0; i < Fields.Fields.size(); ++i) {
                TDspField *f = Fields.Fields[i];
                if (!f || !f->SettingsChanged || f->Access == 0)
                    continue;
                // The column is i + 1 because of the blank one. Field rows are stored with a null
                // DOC_ID and found by FIELD_ID, while the sort row below carries the journal's id.
                const std::string xml = FieldAccessXml(f->Access, WidgetFrame->ColumnWidth(static_cast<int>(i) + 1));
                long changed = 0;
                if (f->SettingsStored)
                    changed = w.exec("UPDATE USER_SETTINGS SET DATA_XML = ? WHERE (FIELD_ID = ? AND NAME = ? AND "
                                     "DATA_TYPE = ?);",
                                     {xml, int64_t(f->Id), journaldb::dbText(user), int64_t(KindFieldAccess)});
                // A row removed meanwhile is written anew rather than lost.
                if (!f->SettingsStored || changed == 0)
                    w.exec("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, ?, "
                           "?, ?);",
                           {fb::Value(fb::Null{}), int64_t(f->Id), journaldb::dbText(user), int64_t(KindFieldAccess),
                            xml});
            }
            if (sortChanged) {
                // The old row is deleted before the new one is inserted, so a user has one sort
                // per journal. Without a sort field the deletion is all that happens.
                w.exec("DELETE FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ? AND DOC_ID = ?;",
                       {journaldb::dbText(user), int64_t(KindSort), int64_t(journalId_)});
                if (now.field != 0)
                    w.exec("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, ?, "
                           "?, ?);",
                           {int64_t(journalId_), int64_t(now.field), journaldb::dbText(user), int64_t(KindSort),
                            SortInfoXml(now)});
            }
            w.commit();
        } catch (const std::exception &e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        showError("Ошибка при записи настроек пользователя:\n" + failure, true);
        return;
    }
    // The marks change after the commit. Set earlier, a failed write would leave fields claiming a
    // stored row that does not exist, and their changes would no longer count as unsaved.
    for (TDspField *f : Fields.Fields)
        if (f) {
            if (f->SettingsChanged && f->Access != 0)
                f->SettingsStored = true;
            f->SettingsChanged = false;
        }
    // sortInfo_ now matches the database, so the next save compares with what is really stored.
    if (sortChanged) {
        if (now.field != 0) {
            sortInfo_ = now;
        } else {
            InitSortInfo(sortInfo_);
        }
        sortJournal_ = journalId_;
    }
}

// ---- status and handlers ----

void JournalRecordList::UpdateRecordCount() {
    if (links_.setStatus)
        links_.setStatus(1, QStringLiteral("Записей: ") + QString::number(WidgetFrame->RowCount()));
}

// Uses the same status place as the load time, so the next change of selection replaces that time.
void JournalRecordList::UpdateSelectedCount() {
    if (links_.setStatus)
        links_.setStatus(2, QStringLiteral("Выделено: ") + QString::number(WidgetFrame->SelectedCount()));
}

void JournalRecordList::VTJRecsChange() {
    if (links_.updateFrameActions)
        links_.updateFrameActions();
    UpdateSelectedCount();
    RecordRow *row = WidgetFrame->FocusedRow();
    if (FormFiles) {
        // Must run before RecordId changes below, while the panel still belongs to the record
        // whose files were edited.
        FormFiles->SaveFilesIfModified();
        const TDspField *files = filesColumn_ > 0 ? WidgetFrame->FieldOfColumn(filesColumn_) : nullptr;
        if (row && files) {
            FormFiles->RecordId = row->recordId;
            // Access 2 is the value that permits changes; with another value the files can just be
            // viewed.
            FormFiles->SetFilesReadOnly(files->Access != 2);
            FormFiles->RefreshFiles();
        } else {
            // With no focused row or no files column the panel belongs to no record, which -1
            // marks.
            FormFiles->RecordId = -1;
            FormFiles->ClearFileList();
        }
    }
    if (row && links_.ascueRecordSelected)
        links_.ascueRecordSelected(row->recordId);
}

void JournalRecordList::EdFastSearchChange(const QString &text) { WidgetFrame->QuickSearch(text); }

void JournalRecordList::MPUndoSortClick() {
    if (journalId_ >= 0)
        WidgetFrame->UndoSort();
}

// Switches between table and calendar; the caption names the view the next click leads to. In a
// nonzero mode it goes back to the table, which LoadJournalColumns and actFormViewExecute rely on.
void JournalRecordList::actChangeViewActionExecute() {
    if (WidgetFrame->CalendarMode() != 0) {
        WidgetFrame->SetCalendarMode(0);
        actChangeViewAction->setText(QStringLiteral("Календарь"));
        WidgetFrame->VTJRecs->setFocus();
        return;
    }
    TWidgetFrameCalendar *calendar = WidgetFrame->Calendar();
    if (!calendar)
        return;
    WidgetFrame->SetCalendarMode(calendar->PreferredMode());
    // The mode is read back because PreferredMode may give 0; the table then stays and so does the
    // caption.
    if (WidgetFrame->CalendarMode() != 0)
        actChangeViewAction->setText(QStringLiteral("Таблица"));
}

// Goes on only when the editor returns 1. The planner view is then reloaded and the calendar
// action enabled or disabled anew, since the edit may have added or removed the view.
void JournalRecordList::actFormViewExecute() {
    if (!links_.editPlannerView || links_.editPlannerView(journalId_) != 1)
        return;
    if (links_.reloadPlannerView)
        links_.reloadPlannerView(journalId_);
    if (links_.hasPlannerView)
        actChangeViewAction->setEnabled(journalId_ >= 0 && links_.hasPlannerView(journalId_));
    if (WidgetFrame->CalendarMode() != 0) {
        // Rebuilt with the new settings.
        actChangeViewActionExecute();
        // The first call has left the calendar for the table; this one enters it again in the mode
        // now preferred.
        actChangeViewActionExecute();
    }
}

void JournalRecordList::RunIndicatorsRxGIFAnimatorClick() {
    if (links_.toggleRunIndicators)
        links_.toggleRunIndicators();
}
