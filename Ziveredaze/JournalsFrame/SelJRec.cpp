/*
 * Lets the user pick one journal record in a dialog built around the complete journals frame, with
 * its changing actions locked. SelectRecordDialog passes in a starting id, the first show selects
 * that record, and each selection change updates the OK button and the id label. The chosen id is
 * not stored in the dialog: it is read from the frame's selection whenever it is needed, so the
 * dialog must still exist when the result is fetched.
 */
#include "SelJRec.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "EdJRecRef.h"
#include "FormFiles.h"
#include "JournalsFrame.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

TfrmSelJRec::TfrmSelJRec(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      host_(std::make_unique<journalsframe::ProgramBoundHost>()) {
    setObjectName(QStringLiteral("frmSelJRec"));
    setWindowTitle(QStringLiteral("Выберите запись оперативного журнала"));
    setMinimumSize(400, 400);
    resize(760, 520);

    auto *layout = new QVBoxLayout(this);
    Jrnls = new TfrmJournals(this);
    Jrnls->setObjectName(QStringLiteral("Jrnls"));
    // The host is given to the frame before the journal tree and settings are loaded below.
    Jrnls->setHost(host_.get());
    layout->addWidget(Jrnls, 1);
    auto *bottom = new QHBoxLayout;
    LblIdJRec = new QLabel(this);
    LblIdJRec->setObjectName(QStringLiteral("LblIdJRec"));
    bottom->addWidget(LblIdJRec, 1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    layout->addLayout(bottom);
    // The dialog ends with 1 for a confirmed record and 2 for Cancel. The selection is tested
    // again at the click, so 1 is not returned without a record.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (SelectedRecordId() > 0)
            done(1);
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });

    // The frame in work mode with nothing that changes journals, filters or records.
    for (QAction *a : {Jrnls->actAddJournal, Jrnls->actDelJournal, Jrnls->actEditJournal, Jrnls->actAddJRec,
                       Jrnls->actDelJRec, Jrnls->actEditJRec, Jrnls->actAddFilter, Jrnls->actDelFilter,
                       Jrnls->actEditFilter, Jrnls->actDirs, Jrnls->actCopy, Jrnls->actPaste,
                       Jrnls->actFormEditDesign, Jrnls->actImport, Jrnls->actClearJournal, Jrnls->actIndicators,
                       Jrnls->actRunIndicators, Jrnls->actASCUE, Jrnls->MPASCUE})
        Jrnls->LockAction(a, true);
    // Printing only where the program's print components are open.
    if (!journalsframe::EmbeddedFramePrints())
        for (QAction *a : {Jrnls->actPrintTempls, Jrnls->actPreview, Jrnls->actPrint})
            Jrnls->LockAction(a, true);
    Jrnls->TlBarJRecs->hide();
    Jrnls->StatusBar->hide();
    Jrnls->SaveFilterActivityFlag = false;
    // A double click confirms the record instead of opening it.
    WidgetFrameLinks links = Jrnls->WidgetFrame->Links();
    links.editAction = nullptr;
    Jrnls->WidgetFrame->SetLinks(links);
    // The dialog returns a single id, so one selected row is all it can use.
    Jrnls->WidgetFrame->SetMultiSelect(false);

    Jrnls->LoadJournalTree();
    Jrnls->ReadJournalIniSettings();

    // Connected after the tree and settings are loaded, so selection changes during loading do not
    // reach the dialog; FormShow sets the button and label itself.
    connect(Jrnls->WidgetFrame, &TWidgetFrame::selectionChanged, this, [this] { VTJRecsChange(); });
    // Goes through the OK button, so a double click obeys the same conditions as a press on it.
    connect(Jrnls->WidgetFrame, &TWidgetFrame::rowDoubleClicked, this, [this] {
        if (BtnOk->isEnabled())
            BtnOk->click();
    });
}

TfrmSelJRec::~TfrmSelJRec() {
    // Choosing a record leaves the user's last journal of the journals program as it was.
    Jrnls->LastJournalId = Jrnls->CurrentJournalId();
    // The host still exists in this body. It is destroyed right after it, before the base class
    // deletes the child frame, so work that needs the host belongs here.
    Jrnls->ResetFrame();
}

int32_t TfrmSelJRec::SelectedRecordId() const {
    const std::vector<RecordRow *> selected = Jrnls->WidgetFrame->SelectedRows();
    return selected.empty() ? 0 : selected.front()->recordId;
}

void TfrmSelJRec::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A dialog can be shown more than once; the starting record is selected only the first time,
    // so a later choice by the user is kept.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmSelJRec::FormShow() {
    Jrnls->ApplyLookSettings();
    preselect();
    // Called directly because preselect may return without selecting anything, and then no
    // selection signal would set the button and label.
    VTJRecsChange();
}

void TfrmSelJRec::preselect() {
    if (InitialRecordId == 0 || !DM || !DM->CheckConnected(true))
        return;
    int32_t journalId = -1;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT ID_DOC_TYPE FROM DOC_RECORDS WHERE ID = ?;", {int64_t(InitialRecordId)});
        if (!rows.empty())
            journalId = static_cast<int32_t>(fb::asInt(rows[0][0]));
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError("Ошибка при поиске записи с идентификатором " + std::to_string(InitialRecordId) +
                             ":\n" + e.what());
        return;
    }
    // journalId is still -1 when the record was not found, and then the tree is not searched.
    JournalItem *item = journalId >= 0 ? Jrnls->FindJournalItem(journalId) : nullptr;
    if (!item)
        return; // gone, or in a journal this user does not see
    // The journal is selected first, because the record is looked for among the rows of the
    // journal on show.
    Jrnls->SelectJournal(item);
    Jrnls->ElTrJrnls->scrollToItem(item);
    Jrnls->WidgetFrame->ClearSelection();
    Jrnls->WidgetFrame->SelectRecord(InitialRecordId);
}

void TfrmSelJRec::VTJRecsChange() {
    // The files of the records are shown, never changed, from here.
    if (TFormFiles *files = Jrnls->FormFiles())
        files->SetFilesReadOnly(true);
    const int32_t id = SelectedRecordId();
    BtnOk->setEnabled(id > 0);
    LblIdJRec->setText(id > 0 ? QStringLiteral("Идентификатор записи журнала: %1").arg(id) : QString());
}

int SelectRecordDialog(int32_t *recordId, QWidget *parent) {
    if (!recordId)
        return 2;
    // Without a given parent the active window is used, so the dialog stays in front of the window
    // the user works in.
    TfrmSelJRec dlg(parent ? parent : QApplication::activeWindow());
    dlg.InitialRecordId = *recordId;
    const int result = dlg.exec();
    // The caller's id changes only on 1. Closing the window or pressing Escape gives QDialog's own
    // 0 rather than 2, so callers should test for 1.
    if (result == 1)
        if (const int32_t chosen = dlg.SelectedRecordId(); chosen > 0)
            *recordId = chosen;
    return result;
}
