/*
 * Runs a dialog that embeds a journals frame, shows one journal in it and returns the ids of the
 * records the user selects. The constructor cuts the frame down and puts the dialog's own handlers
 * in place of some of the frame's; the first show then selects the journal. A search, a reset or a
 * filter switch is followed by Exclude, which takes the unwanted rows out again and refreshes the
 * count and the OK button. Ids is both input and output: the exclusion list while the dialog is
 * open, the selection once OK has ended it.
 */
#include "AddExtRef.h"

#include "EdJRecRef.h"
#include "JournalsFrame.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

TfrmAddExtRef::TfrmAddExtRef(int32_t journalId, const std::vector<int32_t> &excluded, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      JournalId(journalId), Ids(excluded), host_(std::make_unique<journalsframe::ProgramBoundHost>()) {
    setObjectName(QStringLiteral("frmAddExtRef"));
    setWindowTitle(QStringLiteral("Добавить ссылки"));
    setMinimumSize(300, 200);
    resize(858, 503);

    auto *layout = new QVBoxLayout(this);
    Jrnls = new TfrmJournals(this);
    Jrnls->setObjectName(QStringLiteral("Jrnls"));
    Jrnls->setHost(host_.get());
    layout->addWidget(Jrnls, 1);
    auto *bottom = new QHBoxLayout;
    LblCntRecs = new QLabel(QStringLiteral("Количество записей: 0"), this);
    LblCntRecs->setObjectName(QStringLiteral("LblCntRecs"));
    bottom->addWidget(LblCntRecs);
    bottom->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->setEnabled(false);
    BtnCancl = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancl->setObjectName(QStringLiteral("BtnCancl"));
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancl);
    layout->addLayout(bottom);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancl, &QPushButton::clicked, this, [this] { done(2); });

    // The frame as the window shows it: the filters on the left, no journal tree, no status bar.
    Jrnls->PnlJrnls->hide();
    Jrnls->StatusBar->hide();
    Jrnls->SaveFilterActivityFlag = false;
    journalsframe::HideFrameActionsExcept(*Jrnls, {Jrnls->actSearchFilter, Jrnls->actResetSearch});
    journalsframe::DropPrintingUnlessHosted(*Jrnls);
    // The frame's own handler is cut off first, because the replacement calls the same frame
    // method itself and then excludes; with both connected the search would run twice.
    QObject::disconnect(Jrnls->actSearchFilter, &QAction::triggered, Jrnls, nullptr);
    QObject::disconnect(Jrnls->actResetSearch, &QAction::triggered, Jrnls, nullptr);
    connect(Jrnls->actSearchFilter, &QAction::triggered, this, [this] { JrnlsactSearchFilterExecute(); });
    connect(Jrnls->actResetSearch, &QAction::triggered, this, [this] { JrnlsactResetSearchExecute(); });
    // A double click on a filter edits nothing here; switching one (click or space) reloads and
    // the exclusion follows.
    QObject::disconnect(Jrnls->ElTrFilters, &QTreeWidget::itemDoubleClicked, Jrnls, nullptr);
    connect(Jrnls, &TfrmJournals::filterItemChanged, this, [this] { Exclude(); });
    // A double click on a record confirms the choice instead of opening it.
    WidgetFrameLinks links = Jrnls->WidgetFrame->Links();
    // The links are a copy, so the change takes effect through SetLinks.
    links.editAction = nullptr;
    Jrnls->WidgetFrame->SetLinks(links);
    Jrnls->WidgetFrame->SetMultiSelect(true);
    connect(Jrnls->WidgetFrame, &TWidgetFrame::selectionChanged, this, [this] { JrnlsVTJRecsChange(); });
    connect(Jrnls->WidgetFrame, &TWidgetFrame::rowDoubleClicked, this, [this] {
        if (BtnOk->isEnabled())
            BtnOk->click();
    });

    Jrnls->LoadJournalTree();
    Jrnls->ReadJournalIniSettings();
    // Set after the settings have been read, so that the requested journal stands whatever they
    // contain.
    Jrnls->LastJournalId = journalId;
}

// Jrnls is a child widget, deleted by the base class after host_ has already been destroyed. The
// frame is therefore reset here, while its host still exists.
TfrmAddExtRef::~TfrmAddExtRef() { Jrnls->ResetFrame(); }

// Escape and the close box arrive here, so they end with 2 just like the cancel button, not with
// Qt's usual 0.
void TfrmAddExtRef::reject() { done(2); }

void TfrmAddExtRef::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A show event comes again whenever the window is shown anew; the flag keeps the journal from
    // being selected a second time.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmAddExtRef::FormShow() {
    Jrnls->ApplyLookSettings();
    // With an unknown journal id nothing is selected, and Exclude still sets the count and the
    // button.
    if (JournalItem *item = Jrnls->FindJournalItem(JournalId))
        Jrnls->SelectJournal(item);
    Exclude();
}

void TfrmAddExtRef::Exclude() {
    const std::unordered_set<int32_t> excluded(Ids.begin(), Ids.end());
    TWidgetFrame *view = Jrnls->WidgetFrame;
    view->BeginUpdate();
    // Has to be repeated after a reload, which brings the excluded rows back. With records 5, 6, 7
    // loaded and Ids holding 6, two rows remain and the label shows 2.
    view->DeleteRows([&](const RecordRow &r) { return excluded.count(r.recordId) != 0; });
    view->EndUpdate();
    LblCntRecs->setText(QStringLiteral("Количество записей: %1").arg(view->RowCount()));
    // Removing rows can take selected ones with it, so the button is brought up to date
    // explicitly.
    JrnlsVTJRecsChange();
}

void TfrmAddExtRef::JrnlsVTJRecsChange() { BtnOk->setEnabled(Jrnls->WidgetFrame->SelectedCount() > 0); }

void TfrmAddExtRef::JrnlsactSearchFilterExecute() {
    Jrnls->actSearchFilterExecute();
    Exclude();
}

void TfrmAddExtRef::JrnlsactResetSearchExecute() {
    Jrnls->actResetSearchExecute();
    Exclude();
}

void TfrmAddExtRef::BtnOkClick() {
    const std::vector<RecordRow *> selected = Jrnls->WidgetFrame->SelectedRows();
    if (selected.empty())
        return;
    // From here on Ids holds the choice. Running Exclude now would remove the chosen rows, so the
    // dialog ends right after the list is filled.
    Ids.clear();
    for (const RecordRow *r : selected)
        Ids.push_back(r->recordId);
    done(1);
}

// Returns 1 for OK and 2 for cancelling; in the second case ids keeps the caller's exclusion list.
// Without a parent the active window is used.
int SelectRecordsToAdd(int32_t journalId, std::vector<int32_t> &ids, QWidget *parent) {
    TfrmAddExtRef dlg(journalId, ids, parent ? parent : QApplication::activeWindow());
    const int result = dlg.exec();
    if (result == 1)
        ids = dlg.Ids;
    return result;
}
