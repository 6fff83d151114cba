// The watchdog settings dialog.
#include "ServerDialogs.h"

#include "Globalvars_new.h"
#include "CommonUnits/ScramblePassword.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

} // namespace

// Only builds and wires the widgets; the settings are read and the library is connected at the
// first showEvent.
TfrmSetupWDT::TfrmSetupWDT(const TStationServerFiles &files, const std::string &libraryFolder, QWidget *parent)
    : QDialog(parent), Files(files), LibraryFolder(libraryFolder) {
    setObjectName("frmSetupWDT");
    setWindowTitle(u("Настройки сторожевого таймера"));
    auto *top = new QVBoxLayout(this);
    cbUse = new QCheckBox(u("Использовать сторожевой таймер WDT-03"), this);
    cbUse->setObjectName("cbUse");
    top->addWidget(cbUse);
    auto *settings = new QGroupBox(u("Настройки"), this);
    settings->setObjectName("gbSettings");
    auto *sl = new QHBoxLayout(settings);
    sl->addWidget(new QLabel(u("Тайм-аут, с:"), settings));
    seTimeout = new QSpinBox(settings);
    seTimeout->setObjectName("seTimeout");
    seTimeout->setRange(1, 32767);
    seTimeout->setWrapping(false);
    sl->addWidget(seTimeout);
    sl->addStretch(1);
    btnSetup = new QPushButton(u("Настройка модуля"), settings);
    btnSetup->setObjectName("btnSetup");
    btnSetup->setAutoDefault(false);
    sl->addWidget(btnSetup);
    top->addWidget(settings);
    auto *test = new QGroupBox(u("Тест"), this);
    test->setObjectName("gbTest");
    auto *tl = new QGridLayout(test);
    tl->addWidget(new QLabel(u("Статус:"), test), 0, 0);
    lblStatus = new QLabel(u("Таймер неактивен"), test);
    lblStatus->setObjectName("lblStatus");
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    tl->addWidget(lblStatus, 0, 1, 1, 2);
    pbTest = new QProgressBar(test);
    pbTest->setObjectName("pbTest");
    pbTest->setTextVisible(false);
    pbTest->setRange(0, 10);
    pbTest->setValue(0);
    tl->addWidget(pbTest, 1, 0, 1, 3);
    btnReload = new QPushButton(u("Перезагружать таймер"), test);
    btnReload->setObjectName("btnReload");
    btnReload->setCheckable(true);
    btnReload->setChecked(true);
    btnReload->setAutoDefault(false);
    btnTest = new QPushButton(u("Начать тест"), test);
    btnTest->setObjectName("btnTest");
    btnTest->setAutoDefault(false);
    // Wide enough for the longer caption of a running test, as the dialog's size is fixed below.
    btnTest->setMinimumWidth(btnTest->fontMetrics().horizontalAdvance(u("Прервать тест")) + 24);
    tl->addWidget(btnReload, 2, 1);
    tl->addWidget(btnTest, 2, 2);
    top->addWidget(test);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(u("Ok"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u("Отмена"), this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    // One tick a second, so that the bar's value can count the seconds of the timeout.
    Timer1->setInterval(1000);

    // clicked rather than toggled: setChecked in showEvent and in CheckBoxClick itself must not
    // call CheckBoxClick again.
    connect(cbUse, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
    connect(btnSetup, &QPushButton::clicked, this, [this] { Setup(); });
    connect(btnTest, &QPushButton::clicked, this, [this] { StartStopTest(); });
    connect(btnReload, &QPushButton::toggled, this, [this](bool down) { ReloadToggled(down); });
    connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    setFixedSize(std::max(width(), 380), height());
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmSetupWDT::~TfrmSetupWDT() {
    freeLibrary();
}

void TfrmSetupWDT::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    // Loads once: a later show must not overwrite what the user has changed.
    shown_ = true;
    Settings = Files.loadWatchdog();
    seTimeout->setValue(Settings.timeout);
    cbUse->setChecked(Settings.use);
    // setChecked emits no clicked signal, so the library is connected by this direct call.
    CheckBoxClick();
}

void TfrmSetupWDT::freeLibrary() {
    if (!Wdt)
        return;
    // A running test stops the watchdog first: freeing it while it runs would let it expire.
    if (Testing && Wdt->Initialised && Wdt->STOP) {
        platform::guardedCall("STOP", "WDT", int32_t(0), [&] { return Wdt->STOP(); });
        Testing = false;
        Timer1->stop();
    }
    Wdt.reset();
}

// Ticking the box replaces Wdt with a fresh one that starts from the configuration last loaded or
// saved. If Connect fails, the box is cleared again. Unticking only disables the controls; Wdt
// stays until the next tick of the box or the end of the dialog.
void TfrmSetupWDT::CheckBoxClick() {
    if (cbUse->isChecked()) {
        freeLibrary();
        Wdt = std::make_unique<TWDT>();
        Wdt->SetLibraryFolder(LibraryFolder);
        Wdt->Config = Settings.config;
        const bool on = Wdt->Connect();
        cbUse->setChecked(on);
        if (!on)
            Wdt.reset();
    }
    const bool on = cbUse->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(seTimeout), static_cast<QWidget *>(btnSetup),
                       static_cast<QWidget *>(btnTest), static_cast<QWidget *>(pbTest),
                       static_cast<QWidget *>(lblStatus)})
        w->setEnabled(on);
    btnReload->setEnabled(false);
}

void TfrmSetupWDT::Setup() {
    if (Wdt && Wdt->SETUP)
        platform::guardedCall("SETUP", "WDT", int32_t(0), [&] { return Wdt->SETUP(); });
}

void TfrmSetupWDT::StartStopTest() {
    if (!Wdt)
        return;
    // Zero means failure. A failed call returns before a widget or Testing is changed, so the
    // dialog keeps showing the state it had; after a failed STOP the test and its reloads go on.
    auto call = [](const char *name, auto f) { return platform::guardedCall(name, "WDT", int32_t(0), f) != 0; };
    if (!Testing) {
        const int32_t timeout = seTimeout->value();
        if (!call("SETTIMEOUT", [&] { return Wdt->SETTIMEOUT(timeout); }))
            return;
        if (!call("START", [&] { return Wdt->START(); }))
            return;
        lblStatus->setText(u("Перезагрузка таймера"));
        btnTest->setText(u("Прервать тест"));
        // The bar shows the seconds left: with a timeout of 30 and reloading off it reaches 0
        // after 30 ticks.
        pbTest->setRange(0, timeout);
        pbTest->setValue(timeout);
        {
            // Each test begins with reloading on, whatever the last one left; the blocker keeps
            // this change from ReloadToggled.
            const QSignalBlocker block(btnReload);
            btnReload->setChecked(true);
        }
        Testing = true;
        // Locked during a test, since CheckBoxClick would free the library under it.
        cbUse->setEnabled(false);
        btnSetup->setEnabled(false);
        btnReload->setEnabled(true);
        Timer1->start();
    } else {
        if (!call("STOP", [&] { return Wdt->STOP(); }))
            return;
        btnTest->setText(u("Начать тест"));
        pbTest->setValue(0);
        lblStatus->setText(u("Таймер неактивен"));
        Testing = false;
        cbUse->setEnabled(true);
        btnSetup->setEnabled(true);
        btnReload->setEnabled(false);
        Timer1->stop();
    }
}

// Changes the label only; TimerTick reads the button itself at its next tick.
void TfrmSetupWDT::ReloadToggled(bool down) {
    if (Testing)
        lblStatus->setText(down ? u("Перезагрузка таймера") : u("Останов перезагрузки таймера"));
}

void TfrmSetupWDT::TimerTick() {
    if (!Testing || !Wdt)
        return;
    if (pbTest->value() > 0)
        pbTest->setValue(pbTest->value() - 1);
    // START is sent again on each tick, not just near the end, and the bar is refilled in the same
    // tick, so it looks full while reloading is on. With it off the bar runs down and stays at 0
    // until the user ends the test or reloads.
    if (btnReload->isChecked()) {
        platform::guardedCall("START", "WDT", int32_t(0), [&] { return Wdt->START(); });
        pbTest->setValue(pbTest->maximum());
    }
}

bool TfrmSetupWDT::Save() {
    // Edits a copy, so a failed write leaves Settings at the last saved state.
    WatchdogSettings s = Settings;
    s.use = cbUse->isChecked();
    s.timeout = seTimeout->value();
    // With the box cleared the stored configuration is kept as it was. When GETCONFIG yields no
    // data, an empty one replaces it; the bytes are turned into hex right after the call, while
    // the library is still loaded.
    if (s.use && Wdt && Wdt->GETCONFIG) {
        const void *data = nullptr;
        int32_t size = 0;
        platform::guardedCall("GETCONFIG", "WDT", int32_t(0), [&] { return Wdt->GETCONFIG(&data, &size); });
        s.config = data && size > 0 ? BytesToHex(data, size) : std::string();
    }
    try {
        Files.saveWatchdog(s);
    } catch (const std::exception &e) {
        platform::showMessageBox(windowTitle(), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        // Keeps the dialog open, so the user can try again or cancel.
        return false;
    }
    Settings = s;
    return true;
}

// Ok, Cancel and closing the window all end here, so a running test is stopped before the dialog
// goes. Save comes earlier, on Ok, because GETCONFIG needs the library.
void TfrmSetupWDT::done(int result) {
    freeLibrary();
    QDialog::done(result);
}

void ShowWatchdogDialog(const TStationServerFiles &files, const std::string &libraryFolder, QWidget *parent) {
    TfrmSetupWDT dialog(files, libraryFolder, parent);
    // Registered as owner window only while exec runs, and withdrawn before the dialog is
    // destroyed.
    PushOwnerWindow(&dialog);
    dialog.exec();
    PopOwnerWindow();
}
