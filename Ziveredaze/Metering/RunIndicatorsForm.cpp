// The readings collection form.
#include "RunIndicatorsForm.h"

#include "ConfigASCUE.h"

#include "DataModule.h"
#include "Jlogic.h"
#include "SettingsFiles.h"

#include "Metering/DutyAscue/RunIndicators.h"
#include "Platform/MainThread.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

// Set by CreateRunIndicators and cleared by the form's destructor. The free functions below test
// it, because log lines can arrive when no form exists.
TFormRunIndicators *theForm = nullptr;

// Touches the log widget, so it must run on the main thread; RunIndicatorsLog sees to that.
void logNow(const std::string &text) {
    if (theForm)
        theForm->append(QString::fromStdString(text));
}

} // namespace

TFormRunIndicators::TFormRunIndicators(RunIndicatorsHost host, QWidget *parent)
    : QDialog(parent), host_(std::move(host)) {
    setObjectName("FormRunIndicators");
    setWindowTitle(QStringLiteral(" Сбор показаний"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(760, 520);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(6, 6, 748, 430);
    TabSettings = new QWidget;
    TabSettings->setObjectName("TabSettings");
    TabLog = new QWidget;
    TabLog->setObjectName("TabLog");
    PageControl1->addTab(TabSettings, QStringLiteral("Настройки"));
    PageControl1->addTab(TabLog, QStringLiteral("Лог работы"));

    auto *readings = new QGroupBox(QStringLiteral(" Показания "), TabSettings);
    readings->setGeometry(6, 6, 430, 384);
    int y = 20;
    for (const ascuecfg::MaskBit &b : ascuecfg::kReadings) {
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), readings);
        box->setObjectName(b.name);
        box->setGeometry(8, y, 414, 20);
        y += 23;
        // These boxes stay checked because the user cannot change them and ButtonDefaultClick
        // skips them, so their bits enter the mask of every run.
        if (b.bit & ascuecfg::kFixedBits) {
            box->setChecked(true);
            box->setEnabled(false);
        }
        MaskBoxes.emplace_back(box, b.bit);
    }
    HalfHourGroup = new QGroupBox(QStringLiteral(" Получасовые срезы мощности "), TabSettings);
    HalfHourGroup->setObjectName("HalfHourGroup");
    HalfHourGroup->setGeometry(442, 6, 294, 170);
    // Positions are relative to the group box, so the count starts again.
    y = 20;
    for (const ascuecfg::MaskBit &b : ascuecfg::kHalfHours) {
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), HalfHourGroup);
        box->setObjectName(b.name);
        box->setGeometry(8, y, 278, 20);
        y += 23;
        MaskBoxes.emplace_back(box, b.bit);
        // Qt emits clicked for user actions but not for setChecked, so code that sets these boxes
        // has to call halfHourClicked itself.
        connect(box, &QCheckBox::clicked, this, [this] { halfHourClicked(); });
    }
    DepthLabel = new QLabel(QStringLiteral("Глубина вычитки, суток"), HalfHourGroup);
    DepthLabel->setObjectName("DepthLabel");
    DepthLabel->setGeometry(8, y + 8, 190, 20);
    DepthSpinEdit = new QSpinBox(HalfHourGroup);
    DepthSpinEdit->setObjectName("DepthSpinEdit");
    DepthSpinEdit->setGeometry(200, y + 6, 80, 24);
    DepthSpinEdit->setRange(1, 999);
    DepthSpinEdit->setValue(2);
    ButtonDefault = new QPushButton(QStringLiteral("Из настроек"), TabSettings);
    ButtonDefault->setObjectName("ButtonDefault");
    ButtonDefault->setGeometry(442, 184, 120, 28);

    Memo = new QPlainTextEdit(TabLog);
    Memo->setObjectName("Memo");
    Memo->setGeometry(6, 6, 730, 384);
    Memo->setReadOnly(true);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(6, 444, 748, 22);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ButtonRunAll = new QPushButton(QStringLiteral("Опросить ВСЕ объекты"), this);
    ButtonRunAll->setObjectName("ButtonRunAll");
    ButtonRunAll->setGeometry(6, 480, 190, 28);
    ButtonRunSelected = new QPushButton(QStringLiteral("Опросить выделенные объекты"), this);
    ButtonRunSelected->setObjectName("ButtonRunSelected");
    ButtonRunSelected->setGeometry(202, 480, 240, 28);
    ButtonRunSelected->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Прервать опрос"), this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(448, 480, 150, 28);
    CancelButton->hide();
    ButtonClose = new QPushButton(QStringLiteral("Закрыть"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setGeometry(670, 480, 84, 28);
    Timer1 = new QTimer(this);
    // Only the interval is set here; ButtonRunClick starts the timer once a collection is running.
    Timer1->setInterval(500);

    connect(ButtonDefault, &QPushButton::clicked, this, [this] { ButtonDefaultClick(); });
    connect(ButtonRunAll, &QPushButton::clicked, this, [this] { ButtonRunClick(1); });
    connect(ButtonRunSelected, &QPushButton::clicked, this, [this] { ButtonRunClick(2); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    // Closing only hides the form, so a running collection goes on and its log is kept.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { hide(); });
    connect(Timer1, &QTimer::timeout, this, [this] { ProgressTimer(); });
    halfHourClicked();
}

TFormRunIndicators::~TFormRunIndicators() {
    // The pointer is cleared before the thread is joined, so log lines delivered from then on are
    // dropped instead of reaching a form being destroyed.
    if (theForm == this)
        theForm = nullptr;
    // The thread is joined here, before the libraries it calls go away.
    thread_.reset();
}

void TFormRunIndicators::append(const QString &line) {
    Memo->appendPlainText(line);
}

void TFormRunIndicators::showEvent(QShowEvent *event) {
    // ButtonRunAll is disabled for the length of a collection, so reopening the form during one
    // leaves the current page, normally the log, in place.
    if (ButtonRunAll->isEnabled())
        PageControl1->setCurrentWidget(TabSettings);
    // The settings are loaded on the first showing only; later showings keep what the user has
    // changed.
    if (!settingsLoaded_) {
        settingsLoaded_ = true;
        ButtonDefaultClick();
    }
    QDialog::showEvent(event);
}

void TFormRunIndicators::halfHourClicked() {
    bool any = false;
    // MaskBoxes holds the readings as well, so the half-hour boxes are picked out by bit: 0x20,
    // 0x40, 0x80 and 0x100 are in range, while 0x800 is not. A half-hour kind given a bit outside
    // this range would not enable the depth.
    for (const auto &[box, bit] : MaskBoxes)
        if (bit >= 0x20 && bit <= 0x100 && box->isChecked())
            any = true;
    DepthSpinEdit->setEnabled(any);
    DepthLabel->setEnabled(any);
}

void TFormRunIndicators::ButtonDefaultClick() {
    const journaldb::AscueSettings &s = journaldb::ascueSettings();
    // The fixed boxes are skipped so that a stored mask lacking their bits cannot uncheck them.
    for (const auto &[box, bit] : MaskBoxes)
        if (!(bit & ascuecfg::kFixedBits))
            box->setChecked((s.MaskTypSignal & bit) != 0);
    halfHourClicked();
    // The spin box limits the value to its range of 1 to 999, so a stored depth of 0 would show as
    // 1.
    DepthSpinEdit->setValue(s.HistoryDepth);
}

// Puts the form into its running state, builds the collection thread from the boxes and settings,
// adds the controllers and starts it. The method returns at once; ProgressTimer follows the run
// and restores the form at its end.
void TFormRunIndicators::ButtonRunClick(int tag) {
    // Both buttons are disabled before any other work, so a second run cannot replace the thread
    // of this one. They come back in the branch without a connection or in ProgressTimer.
    ButtonRunAll->setEnabled(false);
    ButtonRunSelected->setEnabled(false);
    CancelButton->show();
    // The host's callbacks are optional, and calling an empty std::function throws, so each is
    // tested first.
    if (host_.animation)
        host_.animation(true, false);
    PageControl1->setCurrentWidget(TabLog);
    Memo->clear();
    append(QStringLiteral("Подготовка к запросу..."));
    if (host_.animation)
        host_.animation(true, true);

    // Releases the thread object of the previous run. With it gone, JournalSelected in the branch
    // below finds the form idle.
    thread_.reset();
    // The collection reads its controllers and stores its readings through the program's
    // connection.
    if (!DM || !DM->CheckConnected(true)) {
        // The timer has not been started yet, so this branch must undo the running state itself.
        append(QStringLiteral("Нет соединения с БД диспетчера, опрос не начат"));
        CancelButton->hide();
        if (host_.animation)
            host_.animation(false, false);
        ButtonRunAll->setEnabled(true);
        JournalSelected(host_.selectedJournal ? host_.selectedJournal() : -1);
        return;
    }
    const journaldb::AscueSettings &s = journaldb::ascueSettings();
    // The top bit is set whatever the boxes say. With the boxes for 0x20 and 0x800 checked, for
    // example, the mask becomes 0x80000820.
    uint32_t mask = 0x80000000u;
    for (const auto &[box, bit] : MaskBoxes)
        if (box->isChecked())
            mask |= bit;
    SetJlogicEmulation(s.EmulateGetData);
    dutyascue::PollEnvironment env;
    env.dm = DM;
    env.archive = host_.archive;
    env.log = &RunIndicatorsLog;
    env.settings = s;
    env.comPort = s.COMPort;
    env.projectFolder = journaldb::projectFolder();
    // The mask and depth are taken here, so changing the boxes during a run affects only the next
    // one. The depth is passed even when its spin box is disabled.
    thread_ = std::make_unique<dutyascue::TRunIndicators>(std::move(env), mask, DepthSpinEdit->value());
    if (tag == 1) {
        // One call with -1 adds every controller, and its result becomes the length of the
        // progress bar.
        routing_ = 0;
        ProgressBar1->setMaximum(thread_->AddControllers(-1));
    } else {
        routing_ = 1;
        // Here the bar's length is the number of selected records, whatever the AddControllers
        // calls return. Without a callback the list is empty.
        const std::vector<int32_t> ids = host_.selectedRecords ? host_.selectedRecords() : std::vector<int32_t>{};
        for (int32_t id : ids)
            thread_->AddControllers(id);
        ProgressBar1->setMaximum(int(ids.size()));
    }
    ProgressBar1->setValue(0);
    CancelButton->setEnabled(true);
    // The controllers are added before the thread starts, and the timer starts after it, so the
    // first tick does not take a thread not yet run for a finished one.
    thread_->Run();
    Timer1->start();
}

void TFormRunIndicators::ProgressTimer() {
    if (!thread_)
        return;
    // While the thread runs, this only moves the bar. The first tick that finds it stopped,
    // whether finished or cancelled, restores the buttons, stops the timer and empties the bar.
    int done = thread_->ControllersDone();
    if (!thread_->Running()) {
        CancelButton->hide();
        Timer1->stop();
        done = 0;
        if (host_.animation)
            host_.animation(false, false);
        ButtonRunAll->setEnabled(true);
        JournalSelected(host_.selectedJournal ? host_.selectedJournal() : -1);
    }
    // QProgressBar ignores a value above its maximum, so the count is capped: 4 done with a
    // maximum of 3 shows 3.
    ProgressBar1->setValue(std::min(done, ProgressBar1->maximum()));
}

void TFormRunIndicators::CancelButtonClick() {
    if (!thread_ || !CancelButton->isEnabled())
        return;
    // The disabled button marks the request as made, so it is sent once per run. The form stays in
    // its running state until ProgressTimer sees that the thread has stopped.
    CancelButton->setEnabled(false);
    thread_->Terminate();
    append(QStringLiteral("Команда на прерывание процесса вычитывания..."));
}

// Also called at the end of a run to work out the button again. The test for a non-negative id
// keeps "no journal" (-1) from matching a setting that is itself -1.
void TFormRunIndicators::JournalSelected(int32_t journalId) {
    const bool idle = !thread_ || !thread_->Running();
    ButtonRunSelected->setEnabled(idle && journalId >= 0 && journalId == journaldb::ascueSettings().IDJrnlUSPD);
}

TFormRunIndicators *CreateRunIndicators(RunIndicatorsHost host, QWidget *parent) {
    // The old form goes first: its destructor clears theForm and ends its thread before the new
    // one is made. Deleting null does nothing.
    delete theForm;
    theForm = new TFormRunIndicators(std::move(host), parent);
    return theForm;
}

TFormRunIndicators *RunIndicatorsForm() { return theForm; }

void ShowRunIndicators() {
    if (!theForm)
        return;
    theForm->show();
    theForm->raise();
}

void ToggleRunIndicators() {
    if (!theForm)
        return;
    if (theForm->isVisible())
        theForm->hide();
    else
        ShowRunIndicators();
}

void RunIndicatorsLog(const std::string &text) {
    if (platform::isMainThread()) {
        logNow(text);
        return;
    }
    // The text is captured by copy because the caller's string may be gone when the line is shown.
    // Waiting here could deadlock with the form's destructor, which joins the collection thread on
    // the main thread.
    platform::runOnMainThread([text] { logNow(text); }, false);
}

// The routing value changes only when a run starts, so this stays true after a run over selected
// records has ended, until all objects are polled.
bool RunIndicatorsRoutesMessages() { return theForm && theForm->Routing() == 1; }
