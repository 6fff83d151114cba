/*
 * Lets the user pick one or several records of the journal that owns a given display field. The
 * two Select functions look up that journal, run the dialog modally and hand back its result; only
 * result 1 carries a choice. The dialog sets up its embedded journals frame in the constructor,
 * selects the journal and the incoming record at the first show, and then ties the OK button to
 * the frame's selection. The frame prints and logs through a forwarding host that looks up the
 * program's host at each call. InstallRecordChoosers must run before the reference fields can
 * reach these dialogs through the core's hooks.
 */
#include "EdJRecRef.h"

#include "DataModule.h"
#include "EdJRecRefs.h"
#include "JournalsFrame.h"
#include "RecordEditors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace journalsframe {

// Returns the static pointer by reference, so the program sets its host by assigning to the call.
// The pointer is not owned here: whoever sets it must reset it to null before destroying the host.
JournalsHost *&programHost() {
    static JournalsHost *host = nullptr;
    return host;
}

} // namespace journalsframe

namespace journalsframe {

// Read anew at each call, so a host set or cleared while a dialog is open takes effect at once.
// The program's host must not itself be a ProgramBoundHost: base() would then return the same
// object and each forwarded call would call itself without end.
JournalsHost *ProgramBoundHost::base() const { return programHost(); }
platform::report::DataSet *ProgramBoundHost::ReportDataSet() { return base() ? base()->ReportDataSet() : nullptr; }
platform::report::Template *ProgramBoundHost::ReportTemplate() { return base() ? base()->ReportTemplate() : nullptr; }
platform::report::AliasManager *ProgramBoundHost::ReportAliases() { return base() ? base()->ReportAliases() : nullptr; }
platform::report::Workbook *ProgramBoundHost::ReportWorkbook() { return base() ? base()->ReportWorkbook() : nullptr; }
platform::report::PrintEngine *ProgramBoundHost::ReportPrintEngine() {
    return base() ? base()->ReportPrintEngine() : nullptr;
}
// Without a program host the base class's own version decides the result and the error text. The
// qualified name is needed, as a plain call would come back to this override.
bool ProgramBoundHost::GenerateReport(QString &error) {
    return base() ? base()->GenerateReport(error) : JournalsHost::GenerateReport(error);
}
bool ProgramBoundHost::PrintSetup() { return base() && base()->PrintSetup(); }
// Without a program host the answer is 2, the value the dialogs here also use for Cancel.
int ProgramBoundHost::ShowReportPreview() { return base() ? base()->ShowReportPreview() : 2; }
void ProgramBoundHost::AddUserEvent(int group, const std::string &text) {
    if (base())
        base()->AddUserEvent(group, text);
}

bool EmbeddedFramePrints() {
    JournalsHost *host = programHost();
    return host && host->ReportTemplate() && host->ReportWorkbook();
}

} // namespace journalsframe

TfrmEdJRecRef::TfrmEdJRecRef(int32_t journalId, int32_t displayFieldId, int32_t recordId, bool several,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      JournalId(journalId), DisplayFieldId(displayFieldId), host_(std::make_unique<journalsframe::ProgramBoundHost>()),
      several_(several) {
    setObjectName(QStringLiteral("frmEdJRecRef"));
    setWindowTitle(QStringLiteral("Выберите запись из журнала"));
    setMinimumSize(400, 400);
    resize(760, 520);
    setProperty("helpContext", kHelpContext);

    auto *layout = new QVBoxLayout(this);
    Jrnls = new TfrmJournals(this);
    Jrnls->setObjectName(QStringLiteral("Jrnls"));
    Jrnls->setHost(host_.get());
    layout->addWidget(Jrnls, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });

    // The frame as the dialog shows it: the filters on the left, no journal tree, no status bar.
    Jrnls->PnlJrnls->hide();
    Jrnls->StatusBar->hide();
    Jrnls->LockAction(Jrnls->actAddJournal, false);
    Jrnls->LockAction(Jrnls->actDirs, true);
    Jrnls->actSelectAllRecs->setVisible(false);
    Jrnls->actDeselectRecs->setVisible(false);
    Jrnls->SepSearch->setVisible(false);
    Jrnls->SaveFilterActivityFlag = false;
    // A double click confirms the record instead of editing it.
    WidgetFrameLinks links = Jrnls->WidgetFrame->Links();
    links.editAction = nullptr;
    Jrnls->WidgetFrame->SetLinks(links);
    Jrnls->WidgetFrame->SetMultiSelect(several_);

    // The tree has to be loaded before FormShow, which looks the journal up in it.
    Jrnls->LoadJournalTree();
    Jrnls->ReadJournalIniSettings();
    // With several records there is no incoming one. The 0 makes preselect() only clear the
    // selection.
    RecordId = several_ ? 0 : recordId;
    // Closing the dialog on the same journal leaves the user's last journal as it was.
    Jrnls->LastJournalId = journalId;

    // Connected after the tree and settings are loaded, so nothing emitted during that setup
    // reaches the handlers.
    connect(Jrnls->WidgetFrame, &TWidgetFrame::selectionChanged, this, [this] { VTJRecsChange(); });
    connect(Jrnls->WidgetFrame, &TWidgetFrame::rowDoubleClicked, this, [this] {
        if (BtnOk->isEnabled())
            BtnOk->click();
    });
    connect(Jrnls, &TfrmJournals::filterItemChanged, this, [this] { JrnlsElTrFiltersItemChange(); });
}

// The body runs while host_ and the child frame both still exist; host_ is released after it, and
// Qt deletes the frame later still. The reset therefore belongs here and not in a later step.
TfrmEdJRecRef::~TfrmEdJRecRef() {
    // Column widths and sort are stored; filter activity is not.
    Jrnls->ResetFrame();
}

void TfrmEdJRecRef::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Qt can deliver a show event more than once, for instance after hiding and showing again. A
    // second FormShow would append the journal's name to the title again and throw away the user's
    // selection.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmEdJRecRef::FormShow() {
    Jrnls->ApplyLookSettings();
    if (JournalItem *item = Jrnls->FindJournalItem(JournalId)) {
        Jrnls->SelectJournal(item);
        Jrnls->ElTrJrnls->scrollToItem(item);
        setWindowTitle(windowTitle() + QStringLiteral(" '%1'").arg(item->text(0)));
        preselect();
    }
    // Called directly because selecting nothing new need not emit selectionChanged. If the journal
    // is not in the tree, this still sets the OK button by the actual selection.
    VTJRecsChange();
}

void TfrmEdJRecRef::VTJRecsChange() {
    BtnOk->setEnabled(Jrnls->WidgetFrame->SelectedCount() > 0);
}

void TfrmEdJRecRef::preselect() {
    // Only the incoming record is selected, and only while it is listed.
    Jrnls->WidgetFrame->ClearSelection();
    // Ids of 0 and below mean that no record came in.
    if (RecordId > 0)
        Jrnls->WidgetFrame->SelectRecord(RecordId);
}

// A changed filter puts the selection back to the incoming record. When several records are being
// chosen there is none, so the rows selected so far are dropped.
void TfrmEdJRecRef::JrnlsElTrFiltersItemChange() {
    preselect();
    VTJRecsChange();
}

std::string TfrmEdJRecRef::displayTextOf(const RecordRow &row) const {
    const TWidgetFrame &view = *Jrnls->WidgetFrame;
    // The search starts at column 1; column 0 is never compared with the display field.
    for (int c = 1; c < view.ColumnCount(); ++c)
        if (const TDspField *f = view.FieldOfColumn(c); f && f->Id == DisplayFieldId)
            return row.text(c).toStdString();
    return {};
}

void TfrmEdJRecRef::BtnOkClick() {
    const std::vector<RecordRow *> selected = Jrnls->WidgetFrame->SelectedRows();
    if (selected.empty())
        return;
    Chosen.clear();
    for (const RecordRow *r : selected)
        Chosen.emplace_back(displayTextOf(*r), r->recordId);
    // Selected is not empty here and Chosen has one entry per selected row, so both front() calls
    // are valid and speak of the same record.
    RecordId = selected.front()->recordId;
    RecordText = Chosen.front().first;
    done(1);
}

int SelectJournalRecord(int32_t displayFieldId, int32_t &recordId, std::string &recordText, QWidget *parent) {
    const int32_t journalId = journaldb::JournalIdOfField(displayFieldId);
    if (journalId < 0)
        return 2;
    TfrmEdJRecRef dlg(journalId, displayFieldId, recordId, false, parent ? parent : QApplication::activeWindow());
    const int result = dlg.exec();
    // Closing the window or pressing Escape gives 0 and Cancel gives 2, so testing for 1 is what
    // keeps the caller's id and text unchanged in both cases.
    if (result == 1) {
        recordId = dlg.RecordId;
        recordText = dlg.RecordText;
    }
    return result;
}

int SelectJournalRecords(int32_t displayFieldId, std::vector<std::pair<std::string, int32_t>> &list, QWidget *parent) {
    // Emptied before the journal lookup, so the list is empty after every result other than 1.
    list.clear();
    const int32_t journalId = journaldb::JournalIdOfField(displayFieldId);
    if (journalId < 0)
        return 2;
    TfrmEdJRecRef dlg(journalId, displayFieldId, 0, true, parent ? parent : QApplication::activeWindow());
    const int result = dlg.exec();
    if (result == 1)
        list = dlg.Chosen;
    return result;
}

namespace journalsframe {

void InstallRecordChoosers() {
    journalcore::RecordChoosers &c = journalcore::recordChoosers();
    c.EditJRecRef = [](int32_t refFieldId, int32_t &recordId, std::string &text) {
        return SelectJournalRecord(refFieldId, recordId, text);
    };
    c.EditJRecRefs = [](TDspJRecRefField &field) { return EditJRecRefs(field); };
    // The factory makes a frame without a parent; the caller has to give it one or delete it.
    journalcore::recordRefsFrameFactory() = [] { return new TfrmEdJRecRefs; };
}

} // namespace journalsframe
