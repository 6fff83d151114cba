/*
 * Shows one journal in a modal window built around the journals frame. OpenJournalWindow checks
 * the connection and the journal under the database lock, then runs the window; the constructor
 * loads the journal tree, and the first show restores the placement and selects the journal. While
 * the window is shown, a timer refreshes the record count. Closing goes through done(), which
 * saves the placement and the journal's settings once, and the destructor then gives back the
 * program host and resets the frame. For printing the window lends the frame its own report
 * objects.
 */
#include "DspMainPkg.h"

#include "PkgState.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "EdJRecRef.h"
#include "JournalsFrame.h"
#include "Preview.h"
#include "PrintData.h"

#include "Platform/Settings.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// Windows' show states as the placement keeps them.
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
} // namespace

QString TfrmDspMain::PlacementKey() {
    return QStringLiteral("Software\\Zolvar\\JVision\\JVMObjects\\Ziveredaze\\TDspJBtnJrnl");
}

TfrmDspMain::TfrmDspMain(int32_t journalId, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      JournalId(journalId) {
    setObjectName(QStringLiteral("frmDspMain"));
    setWindowTitle(QStringLiteral("Журнал"));
    setMinimumSize(470, 225);
    resize(800, 540);
    vgrRpTemplate.setScriptLanguage(QStringLiteral("VBScript"));
    vgrRpTemplate.setAliasManager(&vgrAliasManager);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Jrnls = new TfrmJournals(this);
    Jrnls->setObjectName(QStringLiteral("Jrnls"));
    Jrnls->setHost(this);
    layout->addWidget(Jrnls, 1);
    auto *bottom = new QHBoxLayout;
    LblCntRecs = new QLabel(QStringLiteral("Количество записей: 0"), this);
    LblCntRecs->setObjectName(QStringLiteral("LblCntRecs"));
    bottom->addWidget(LblCntRecs);
    bottom->addStretch(1);
    BtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    bottom->addWidget(BtnClose);
    layout->addLayout(bottom);
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(2); });

    // Work mode on one journal: no journal tree, the journals and filters not editable (the host
    // is never in setup mode), no record-form designer and no import (the host offers neither).
    Jrnls->PnlJrnls->hide();
    // The count goes to the window's own label.
    Jrnls->StatusBar->hide();
    Jrnls->LockAction(Jrnls->actFormEditDesign, true);
    Jrnls->LockAction(Jrnls->actImport, true);
    // The tree is hidden but still needed: FormShow finds the journal's item in it.
    Jrnls->LoadJournalTree();
    Jrnls->ReadJournalIniSettings();
    // Closing the window leaves the user's last journal of the journals program as it was.
    Jrnls->LastJournalId = journalId;

    IdleTimer = new QTimer(this);
    IdleTimer->setObjectName(QStringLiteral("ApplicationEvents"));
    IdleTimer->setInterval(200);
    connect(IdleTimer, &QTimer::timeout, this, [this] { ApplicationEventsIdle(); });

    // Frames of the record choosers opened from this window print through it.
    previousProgramHost_ = journalsframe::programHost();
    journalsframe::programHost() = this;
}

TfrmDspMain::~TfrmDspMain() {
    // Only the window's own registration is undone; a host set since then stays.
    if (journalsframe::programHost() == this)
        journalsframe::programHost() = previousProgramHost_;
    // Covers a window destroyed without being closed. It comes before ResetFrame because done()
    // still asks the frame for its current journal and settings.
    if (!closed_)
        done(2);
    // The frame releases its data; without a data module it touches the database no more.
    if (DM)
        Jrnls->ResetFrame();
}

void TfrmDspMain::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    IdleTimer->start();
    // Show events also come when a minimised window is brought back, so the placement and the
    // journal are set just the first time.
    if (!shown_) {
        shown_ = true;
        RestorePlacement();
        FormShow();
    }
}

void TfrmDspMain::hideEvent(QHideEvent *event) {
    IdleTimer->stop();
    QDialog::hideEvent(event);
}

bool TfrmDspMain::FormShow() {
    Jrnls->ApplyLookSettings();
    JournalItem *item = Jrnls->FindJournalItem(JournalId);
    // The journal can exist and yet be absent from this user's tree. The window then stays open
    // without it, as showEvent does not use the result.
    if (!item) {
        journaldb::showMessage("Журнал не найден или недоступен пользователю!", "Ошибка!", journaldb::MbError);
        return false;
    }
    Jrnls->SelectJournal(item);
    Jrnls->ElTrJrnls->scrollToItem(item);
    setWindowTitle(QStringLiteral("Журнал \"%1\"").arg(item->text(0)));
    ApplicationEventsIdle();
    return true;
}

void TfrmDspMain::ApplicationEventsIdle() { LblCntRecs->setText(Jrnls->RecordCountText()); }

// The button, Esc and the title bar's close all end here; closed_ keeps the saving to one run,
// also when the destructor calls in.
void TfrmDspMain::done(int result) {
    if (!closed_) {
        closed_ = true;
        IdleTimer->stop();
        SavePlacement();
        // The per-journal settings (sort, print template) of the journal shown.
        if (Jrnls->CurrentJournal())
            Jrnls->WriteJournalIniSettings();
    }
    QDialog::done(result);
}

void TfrmDspMain::SavePlacement() {
    platform::RegistryKey key(PlacementKey());
    // For a maximised window the normal rectangle is kept, so leaving the maximised state next
    // time gives back the former size. Both forms leave out the window frame, as setGeometry
    // expects.
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    key.writeInteger(QStringLiteral("Left"), g.x());
    key.writeInteger(QStringLiteral("Top"), g.y());
    key.writeInteger(QStringLiteral("Width"), g.width());
    key.writeInteger(QStringLiteral("Height"), g.height());
    key.writeInteger(QStringLiteral("ShowState"), isMaximized() ? kShowMaximized : kShowNormal);
    if (Jrnls->PnlJrnlsAndFilters)
        key.writeInteger(QStringLiteral("PnlJrnlsAndFilters_Width"), Jrnls->PnlJrnlsAndFilters->width());
    key.sync();
}

void TfrmDspMain::RestorePlacement() {
    platform::RegistryKey key(PlacementKey());
    if (key.contains(QStringLiteral("Width")) && key.contains(QStringLiteral("Height"))) {
        QRect g(int(key.readInteger(QStringLiteral("Left"), x())), int(key.readInteger(QStringLiteral("Top"), y())),
                int(key.readInteger(QStringLiteral("Width"), width())),
                int(key.readInteger(QStringLiteral("Height"), height())));
        // With the minimum of 470 x 225, a stored 300 x 200 becomes 470 x 225.
        g.setSize(g.size().expandedTo(minimumSize()));
        // A placement off every screen (another monitor set-up) keeps the window where it is.
        bool onScreen = false;
        for (const QScreen *s : QGuiApplication::screens())
            onScreen = onScreen || s->availableGeometry().intersects(g);
        // Any overlap with a screen's available area is enough; otherwise only the size is taken
        // over.
        if (onScreen)
            setGeometry(g);
        else
            resize(g.size());
        if (key.readInteger(QStringLiteral("ShowState"), kShowNormal) == kShowMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (Jrnls->SplitterMain && key.contains(QStringLiteral("PnlJrnlsAndFilters_Width"))) {
        const int w = int(key.readInteger(QStringLiteral("PnlJrnlsAndFilters_Width"), 0));
        QList<int> sizes = Jrnls->SplitterMain->sizes();
        if (sizes.size() >= 2 && w > 0) {
            // The two panes keep their sum: 200 and 600 with a stored width of 250 become 250 and
            // 550. A stored 900 asks for 900 and 1, since a zero would collapse the second pane.
            const int total = sizes[0] + sizes[1];
            sizes[0] = w;
            sizes[1] = std::max(1, total - w);
            Jrnls->SplitterMain->setSizes(sizes);
        }
    }
}

// Works on the window's own workbook, the same one PrintSetup counts the pages of and
// ShowReportPreview displays, so it has to run before them for current data.
bool TfrmDspMain::GenerateReport(QString &error) {
    return journalsframe::GenerateJournalReport(vgrRpTemplate, vgrWorkbook, DS, vgrAliasManager, error);
}

bool TfrmDspMain::PrintSetup() {
    return platform::report::execPrintSetup(vgrPrintEngine, platform::report::workbookPageCount(vgrWorkbook), this);
}

int TfrmDspMain::ShowReportPreview() {
    return ShowPreview(vgrWorkbook, vgrPrintEngine, TfrmPreview::Store::Hmi, this);
}

namespace dsppkg {

bool OpenJournalWindow(int32_t journalId) {
    if (!DM)
        return false; // no project started: the objects find no connection
    std::string error;
    {
        // The lock covers the connection check and the lookup. A lookup error is carried out of
        // the block as text and shown afterwards, so the lock is not held while that message or
        // the journal window is open.
        journaldb::DatabaseLock held;
        if (!DM->CheckConnected(true))
            return false;
        journaldb::BusyCursor busy;
        try {
            TDM::Work work = DM->IBTr();
            const std::vector<fb::Row> rows =
                work.query("SELECT ID FROM DOC_TYPES WHERE ID = ?", {fb::Value(int64_t(journalId))});
            if (rows.empty())
                throw std::runtime_error("Журнал не найден!");
            work.commit();
        } catch (const std::exception &e) {
            error = e.what();
        }
    }
    if (!error.empty()) {
        journaldb::showError("Ошибка при чтении данных из БД:\n" + error);
        return false;
    }
    TfrmDspMain window(journalId, hmiWindow());
    state().journalWindow = &window;
    window.exec();
    // The window lives on this stack frame, so the shared pointer is cleared before it goes. The
    // result is true even when FormShow did not find the journal.
    state().journalWindow = nullptr;
    return true;
}

} // namespace dsppkg
