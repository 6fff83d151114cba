#include "EdExtRef.h"

#include "AddExtRef.h"
#include "BuildProfile.h"
#include "DataModule.h"
#include "EdJRecRef.h"
#include "ExtRefs.h"
#include "JournalsFrame.h"
#include "Metering.h"
#include "RecordEditors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace journalsframe {

void HideFrameActionsExcept(TfrmJournals &frame, const QList<QAction *> &kept) {
    for (QAction *a : frame.Actions())
        if (!kept.contains(a))
            frame.LockAction(a, true);
    QObject::disconnect(frame.PpMenuJRecords, &QMenu::aboutToShow, &frame, nullptr);
    frame.LockAction(frame.MPASCUE, true);
}

void DropPrintingUnlessHosted(TfrmJournals &frame) {
    if (EmbeddedFramePrints())
        return;
    for (QAction *a : frame.TlBarJRecs->actions()) {
        QWidget *w = frame.TlBarJRecs->widgetForAction(a);
        if (w == frame.LblPrintTmpls || w == frame.CBoxPrintTmpls)
            a->setVisible(false);
    }
    const QSignalBlocker block(frame.CBoxPrintTmpls);
    frame.CBoxPrintTmpls->clear();
}

} // namespace journalsframe

namespace {

// The frame's loading of records replaced by the referencing records of the window.
class ReferencingRecordList : public JournalRecordList {
  public:
    ReferencingRecordList(QWidget *parent, TfrmEdExtRef &window) : JournalRecordList(parent), window_(window) {}
    void LoadJournalRecords() override { window_.LoadReferencingRecords(); }

  private:
    TfrmEdExtRef &window_;
};

// An action's own handler replaced.
template <class F> void rebind(QAction *action, QObject *frame, QObject *context, F handler) {
    QObject::disconnect(action, &QAction::triggered, frame, nullptr);
    QObject::connect(action, &QAction::triggered, context, handler);
}

} // namespace

TfrmEdExtRef::TfrmEdExtRef(TDspExtRefField &field, bool viewOnly, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      RefFieldId(field.RefFieldId), RecordId(field.RecordId), ViewOnly(viewOnly),
      host_(std::make_unique<journalsframe::ProgramBoundHost>()) {
    // References to other journals are not edited in records opened from here.
    wasEnabled_ = JRecRefEditEnabled;
    JRecRefEditEnabled = false;

    setObjectName(QStringLiteral("frmEdExtRef"));
    setWindowTitle(QStringLiteral("Записи, ссылающиеся на данную запись"));
    setMinimumSize(300, 200);
    resize(925, 649);
    setProperty("helpContext", kHelpContext);

    auto *layout = new QVBoxLayout(this);
    Jrnls = new TfrmJournals(this);
    Jrnls->setObjectName(QStringLiteral("Jrnls"));
    Jrnls->setHost(host_.get());
    Jrnls->setRecordList(std::make_unique<ReferencingRecordList>(Jrnls, *this));
    layout->addWidget(Jrnls, 1);
    auto *bottom = new QHBoxLayout;
    LblCntRecs = new QLabel(QStringLiteral("Количество ссылок: 0"), this);
    LblCntRecs->setObjectName(QStringLiteral("LblCntRecs"));
    bottom->addWidget(LblCntRecs);
    bottom->addStretch(1);
    BtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setDefault(true);
    bottom->addWidget(BtnClose);
    layout->addLayout(bottom);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(2); });

    // The frame as the window shows it: the record list with its tool bar only.
    Jrnls->PnlJrnlsAndFilters->hide();
    Jrnls->PnlJName->hide();
    Jrnls->StatusBar->hide();
    Jrnls->SaveFilterActivityFlag = false;
    journalsframe::HideFrameActionsExcept(
        *Jrnls, {Jrnls->actAddJRec, Jrnls->actDelJRec, Jrnls->actEditJRec, Jrnls->actDirs, Jrnls->actIndicators});
    journalsframe::DropPrintingUnlessHosted(*Jrnls);

    Jrnls->actAddJRec->setText(QStringLiteral("Добавить ссылки..."));
    Jrnls->actAddJRec->setToolTip(QStringLiteral("Добавить ссылки на данную запись"));
    Jrnls->actAddJRec->setStatusTip(Jrnls->actAddJRec->toolTip());
    Jrnls->actDelJRec->setText(QStringLiteral("Удалить ссылки"));
    Jrnls->actDelJRec->setToolTip(QStringLiteral("Удалить ссылки на данную запись"));
    Jrnls->actDelJRec->setStatusTip(Jrnls->actDelJRec->toolTip());
    rebind(Jrnls->actAddJRec, Jrnls, this, [this] { JrnlsactAddJRecExecute(); });
    rebind(Jrnls->actDelJRec, Jrnls, this, [this] { JrnlsactDelJRecExecute(); });
    rebind(Jrnls->actEditJRec, Jrnls, this, [this] { OpenRecord(); });
    rebind(Jrnls->actDirs, Jrnls, this, [] {}); // the reference books are not offered here
    if (ViewOnly) {
        // A record opened for viewing changes nothing of the other journal either.
        Jrnls->LockAction(Jrnls->actAddJRec, false);
        Jrnls->LockAction(Jrnls->actDelJRec, false);
    }

    actCrtRef = new QAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Создать ссылку"), this);
    actCrtRef->setObjectName(QStringLiteral("actCrtRef"));
    actCrtRef->setToolTip(QStringLiteral("Создать ссылку"));
    actCrtRef->setStatusTip(actCrtRef->toolTip());
    actCrtRef->setEnabled(false);
    if (Jrnls->TlBtnDirs)
        Jrnls->TlBtnDirs->setDefaultAction(actCrtRef);
    connect(actCrtRef, &QAction::triggered, this, [this] { MPCrtRefClick(); });
    MPCrtRef = new QAction(QStringLiteral("Создать ссылку..."), this);
    MPCrtRef->setObjectName(QStringLiteral("MPCrtRef"));
    MPCrtRef->setToolTip(QStringLiteral("Создать ссылку"));
    MPCrtRef->setStatusTip(MPCrtRef->toolTip());
    MPCrtRef->setEnabled(false);
    Jrnls->PpMenuJRecords->insertAction(Jrnls->PpMenuJRecords->actions().value(0), MPCrtRef);
    connect(MPCrtRef, &QAction::triggered, this, [this] { MPCrtRefClick(); });

    Jrnls->LoadJournalTree();
    Jrnls->ReadJournalIniSettings();
}

TfrmEdExtRef::~TfrmEdExtRef() {
    Jrnls->ResetFrame();
    JRecRefEditEnabled = wasEnabled_;
}

void TfrmEdExtRef::reject() { done(2); }

bool TfrmEdExtRef::printing() const { return journalsframe::EmbeddedFramePrints(); }

void TfrmEdExtRef::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmEdExtRef::FormShow() {
    Jrnls->ApplyLookSettings();
    const int32_t journalId = journaldb::JournalIdOfField(RefFieldId);
    JournalItem *item = journalId >= 0 ? Jrnls->FindJournalItem(journalId) : nullptr;
    if (!item) {
        updateOwnActions();
        return; // no journal the user sees: nothing listed, nothing offered
    }
    RefJournalId = journalId;
    // Closing the window leaves the user's last journal as it was.
    Jrnls->LastJournalId = journalId;
    setWindowTitle(QStringLiteral("Записи журнала '%1', ссылающиеся на данную запись").arg(item->text(0)));
    Jrnls->SelectJournal(item);
    updateOwnActions();
}

void TfrmEdExtRef::updateOwnActions() {
    const bool offered = RefJournalId >= 0 && !ViewOnly;
    actCrtRef->setEnabled(offered);
    MPCrtRef->setEnabled(offered);
}

void TfrmEdExtRef::updateCount() {
    LblCntRecs->setText(QStringLiteral("Количество ссылок: %1").arg(Jrnls->WidgetFrame->RowCount()));
}

std::vector<int32_t> TfrmEdExtRef::ListedIds() const {
    std::vector<int32_t> ids;
    for (const RecordRow *r : Jrnls->WidgetFrame->Rows())
        ids.push_back(r->recordId);
    return ids;
}

void TfrmEdExtRef::LoadReferencingRecords() {
    JournalRecordList &list = *Jrnls->recordList();
    if (!printing()) {
        const QSignalBlocker block(Jrnls->CBoxPrintTmpls);
        Jrnls->CBoxPrintTmpls->clear();
    }
    if (RefJournalId < 0 || list.JournalId() != RefJournalId)
        return;
    Multiple = false;
    for (const TDspField *f : list.Fields.Fields)
        if (f && f->Id == RefFieldId) {
            Multiple = f->MultiRef;
            break;
        }
    if (!DM || !DM->CheckConnected(false))
        return;
    TWidgetFrame *view = list.WidgetFrame;
    std::string failure;
    {
        journaldb::BusyCursor busy;
        view->BeginUpdate();
        view->ClearRows(true);
        list.LongValues.clear();
        for (TDspField *f : list.Fields.Fields)
            if (f && f->DataType == 102)
                static_cast<TDspJRecRefField *>(f)->RefCache.clear();
        try {
            journalcore::ReadingsBatch readings;
            TDM::Work w = DM->IBTr();
            journalcore::ForEachReferencingRecord(
                w.transaction(), RefJournalId, RefFieldId, RecordId, Multiple, [&](int32_t id, const std::string &blob) {
                    RecordRow &row = view->AddRecordNode();
                    row.recordId = id;
                    list.ShowJournalRecordValues(row, QByteArray::fromRawData(blob.data(), qsizetype(blob.size())), true);
                });
            list.ResolveReferenceTexts(0);
            w.commit();
        } catch (const std::exception &e) {
            failure = e.what();
        }
        view->EndUpdate();
        view->SortByHeader();
    }
    updateCount();
    view->SelectFirst();
    Jrnls->UpdateFrameActions();
    if (!failure.empty())
        journaldb::showMessage("Ошибка при чтении записей из БД:\n" + failure, "Ошибка!", journaldb::MbError);
}

void TfrmEdExtRef::JrnlsactAddJRecExecute() {
    if (ViewOnly || RefJournalId < 0)
        return;
    std::vector<int32_t> ids = ListedIds();
    if (SelectRecordsToAdd(RefJournalId, ids, this) == 1 && !ids.empty() &&
        journalcore::AddExternalRefs(ids, RefFieldId, RecordId, Multiple) == 0)
        LoadReferencingRecords();
}

void TfrmEdExtRef::JrnlsactDelJRecExecute() {
    if (ViewOnly || RefJournalId < 0)
        return;
    const std::vector<RecordRow *> selected = Jrnls->WidgetFrame->SelectedRows();
    if (selected.empty())
        return;
    if (journaldb::showMessage("Удалить выделенные ссылки?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    std::vector<int32_t> ids;
    for (const RecordRow *r : selected)
        ids.push_back(r->recordId);
    if (journalcore::DelExternalRefs(ids, RefFieldId, RecordId, Multiple) != 0)
        return;
    Jrnls->WidgetFrame->DeleteSelectedRows();
    updateCount();
    Jrnls->UpdateFrameActions();
}

void TfrmEdExtRef::MPCrtRefClick() {
    if (ViewOnly || RefJournalId < 0)
        return;
    if (CreateReferencingRecord(RefJournalId, RefFieldId, RecordId, false) > 0)
        LoadReferencingRecords();
}

void TfrmEdExtRef::OpenRecord() {
    if (!ViewOnly) {
        Jrnls->RunRecordEditor(false, false);
        return;
    }
    const std::vector<RecordRow *> selected = Jrnls->WidgetFrame->SelectedRows();
    if (selected.empty() || RefJournalId < 0)
        return;
    ShowJournalRecordEditor(true, false, false, nullptr, RefJournalId, selected.front()->recordId,
                            printing() ? Jrnls : nullptr);
}

void ShowExternalRefs(TDspExtRefField &field, bool viewOnly) {
    TfrmEdExtRef dlg(field, viewOnly, QApplication::activeWindow());
    dlg.exec();
}

namespace journalsframe {

void InstallExternalRefsWindow() {
    journalcore::showExternalRefs() = [](TDspExtRefField &field, bool viewOnly) { ShowExternalRefs(field, viewOnly); };
}

} // namespace journalsframe
