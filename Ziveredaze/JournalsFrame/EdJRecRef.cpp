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

JournalsHost *&programHost() {
    static JournalsHost *host = nullptr;
    return host;
}

} // namespace journalsframe

namespace {

// The embedded frame's host: the program's printing and events, never its setup mode or windows.
class SelectionHost : public JournalsHost {
  public:
    JournalsHost *base() const { return journalsframe::programHost(); }
    platform::report::DataSet *ReportDataSet() override { return base() ? base()->ReportDataSet() : nullptr; }
    platform::report::Template *ReportTemplate() override { return base() ? base()->ReportTemplate() : nullptr; }
    platform::report::AliasManager *ReportAliases() override { return base() ? base()->ReportAliases() : nullptr; }
    platform::report::Workbook *ReportWorkbook() override { return base() ? base()->ReportWorkbook() : nullptr; }
    platform::report::PrintEngine *ReportPrintEngine() override {
        return base() ? base()->ReportPrintEngine() : nullptr;
    }
    bool GenerateReport(QString &error) override {
        return base() ? base()->GenerateReport(error) : JournalsHost::GenerateReport(error);
    }
    bool PrintSetup() override { return base() && base()->PrintSetup(); }
    int ShowReportPreview() override { return base() ? base()->ShowReportPreview() : 2; }
    void AddUserEvent(int group, const std::string &text) override {
        if (base())
            base()->AddUserEvent(group, text);
    }
};

} // namespace

namespace journalsframe {

std::unique_ptr<JournalsHost> MakeEmbeddedFrameHost() { return std::make_unique<SelectionHost>(); }

bool EmbeddedFramePrints() {
    JournalsHost *host = programHost();
    return host && host->ReportTemplate() && host->ReportWorkbook();
}

} // namespace journalsframe

TfrmEdJRecRef::TfrmEdJRecRef(int32_t journalId, int32_t displayFieldId, int32_t recordId, bool several,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      JournalId(journalId), DisplayFieldId(displayFieldId), host_(journalsframe::MakeEmbeddedFrameHost()),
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

    Jrnls->LoadJournalTree();
    Jrnls->ReadJournalIniSettings();
    RecordId = several_ ? 0 : recordId;
    // Closing the dialog on the same journal leaves the user's last journal as it was.
    Jrnls->LastJournalId = journalId;

    connect(Jrnls->WidgetFrame, &TWidgetFrame::selectionChanged, this, [this] { VTJRecsChange(); });
    connect(Jrnls->WidgetFrame, &TWidgetFrame::rowDoubleClicked, this, [this] {
        if (BtnOk->isEnabled())
            BtnOk->click();
    });
    connect(Jrnls, &TfrmJournals::filterItemChanged, this, [this] { JrnlsElTrFiltersItemChange(); });
}

TfrmEdJRecRef::~TfrmEdJRecRef() {
    // Column widths and sort are stored; filter activity is not.
    Jrnls->ResetFrame();
}

void TfrmEdJRecRef::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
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
    VTJRecsChange();
}

void TfrmEdJRecRef::VTJRecsChange() {
    BtnOk->setEnabled(Jrnls->WidgetFrame->SelectedCount() > 0);
}

void TfrmEdJRecRef::preselect() {
    // Only the incoming record is selected, and only while it is listed.
    Jrnls->WidgetFrame->ClearSelection();
    if (RecordId > 0)
        Jrnls->WidgetFrame->SelectRecord(RecordId);
}

void TfrmEdJRecRef::JrnlsElTrFiltersItemChange() {
    preselect();
    VTJRecsChange();
}

std::string TfrmEdJRecRef::displayTextOf(const RecordRow &row) const {
    const TWidgetFrame &view = *Jrnls->WidgetFrame;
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
    if (result == 1) {
        recordId = dlg.RecordId;
        recordText = dlg.RecordText;
    }
    return result;
}

int SelectJournalRecords(int32_t displayFieldId, std::vector<std::pair<std::string, int32_t>> &list, QWidget *parent) {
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
    journalcore::recordRefsFrameFactory() = [] { return new TfrmEdJRecRefs; };
}

} // namespace journalsframe
