// The server's service properties: whether the server answers on its control port, start and
// stop, and its systemd unit (or its autostart entry when it runs as a program at logon).
#include "ServerDialogs.h"

#include "Globalvars_new.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

// Shows the wait cursor for the lifetime of a scope, also when the scope is left by an exception
// or an early return. Qt stacks override cursors, so nesting works: Start holds one while Apply
// and installService add and remove their own.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- probe thread

TthrdTestWork::TthrdTestWork(TSDDrc &ctl, std::string host, std::string project)
    : ctl_(ctl), host_(std::move(host)), project_(std::move(project)) {}

// A QThread must not be destroyed while it runs, so the destructor asks run() to end and then
// blocks until it has.
TthrdTestWork::~TthrdTestWork() {
    Finish();
    wait();
}

// Only requests the end; the caller has to wait() afterwards. The flag is set under the mutex that
// run() holds while it tests the flag, so the wake-up cannot fall between that test and the sleep.
void TthrdTestWork::Finish() {
    {
        std::lock_guard lock(mutex_);
        finish_ = true;
    }
    event_.notify_all();
}

// Probes at once and then again 5 seconds after each probe has finished. A Finish() that arrives
// during CONNECT takes effect when that call returns, so wait() can last as long as the call does.
void TthrdTestWork::run() {
    if (ctl_.SETPROJECT)
        ctl_.SETPROJECT(0, project_.c_str());
    for (;;) {
        const int32_t r = ctl_.CONNECT(0, host_.empty() ? nullptr : host_.c_str(), nullptr);
        // Only 0 counts as reachable. The probe closes its connection immediately and holds none
        // during the pause.
        if (r == 0)
            ctl_.DISCONNECT(0);
        Reachable = r == 0;
        ++Probes;
        std::unique_lock lock(mutex_);
        // With the predicate, wait_for returns the flag itself: true ends the thread, and a plain
        // timeout returns false and leads to the next probe. A spurious wake-up goes back to
        // sleep.
        if (event_.wait_for(lock, std::chrono::milliseconds(5000), [this] { return finish_; }))
            return;
    }
}

// ---- dialog

TfrmSvcCtrl::TfrmSvcCtrl(const Options &options, QWidget *parent)
    : QDialog(parent), Opt(options), Svc(options.Service) {
    // The constructor builds the widgets and starts the probe; the stored service settings are
    // read later, in showEvent.
    setObjectName("frmSvcCtrl");
    setWindowTitle(u("Сервер доступа к данным - свойства"));
    auto *top = new QVBoxLayout(this);

    gbState = new QGroupBox(u("Состояние"), this);
    auto *sl = new QHBoxLayout(gbState);
    auto *stateCaption = new QLabel(u("Текущее состояние сервера - "), gbState);
    lblState = new QLabel(gbState);
    lblState->setObjectName("lblState");
    QFont bold = lblState->font();
    bold.setBold(true);
    lblState->setFont(bold);
    setState(u("НЕДОСТУПНО"), Qt::blue);
    btnStart = new QPushButton(u("Пуск"), gbState);
    btnStart->setObjectName("btnStart");
    btnStop = new QPushButton(u("Стоп"), gbState);
    btnStop->setObjectName("btnStop");
    // Without this, Enter could press a focused Start or Stop button instead of Ok.
    for (QPushButton *b : {btnStart, btnStop})
        b->setAutoDefault(false);
    sl->addWidget(stateCaption);
    sl->addWidget(lblState, 1);
    sl->addWidget(btnStart);
    sl->addWidget(btnStop);
    top->addWidget(gbState);

    gbPath = new QGroupBox(u("Путь к исполняемому файлу"), this);
    auto *pl = new QHBoxLayout(gbPath);
    edtFolder = new QLineEdit(gbPath);
    edtFolder->setObjectName("edtFolder");
    btnFolder = new QPushButton("...", gbPath);
    btnFolder->setObjectName("btnFolder");
    btnFolder->setFixedWidth(28);
    btnFolder->setAutoDefault(false);
    pl->addWidget(edtFolder, 1);
    pl->addWidget(btnFolder);
    top->addWidget(gbPath);

    gbService = new QGroupBox(u("Служба (сервис)"), this);
    auto *gl = new QGridLayout(gbService);
    cbService = new QCheckBox(u("Запускать сервер как службу"), gbService);
    cbService->setObjectName("cbService");
    // Stays disabled until queryService has got an answer about the service.
    cbService->setEnabled(false);
    gl->addWidget(cbService, 0, 0, 1, 2);
    gl->addWidget(new QLabel(u("Файл проекта для учетной записи службы:"), gbService), 1, 0, 1, 2);
    edtProject = new QLineEdit(gbService);
    edtProject->setObjectName("edtProject");
    btnProject = new QPushButton("...", gbService);
    btnProject->setObjectName("btnProject");
    btnProject->setFixedWidth(28);
    btnProject->setAutoDefault(false);
    gl->addWidget(edtProject, 2, 0);
    gl->addWidget(btnProject, 2, 1);
    gl->addWidget(new QLabel(u("Зависимость от сервера БД Firebird:"), gbService), 3, 0, 1, 2);
    cbDependency = new QComboBox(gbService);
    cbDependency->setObjectName("cbDependency");
    cbDependency->setEditable(true);
    cbDependency->addItems({"firebird3.0.service", "firebird.service"});
    cbDependency->setCurrentText("firebird3.0.service");
    gl->addWidget(cbDependency, 4, 0, 1, 2);
    top->addWidget(gbService);
    cbAuto = new QCheckBox(u("Запускать автоматически при старте системы"), this);
    cbAuto->setObjectName("cbAuto");
    top->addWidget(cbAuto);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(u("Ok"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u("Отмена"), this);
    btnCancel->setObjectName("btnCancel");
    btnApply = new QPushButton(u("Применить"), this);
    btnApply->setObjectName("btnApply");
    btnApply->setEnabled(false);
    btnApply->setAutoDefault(false);
    for (QPushButton *b : {btnOk, btnCancel, btnApply})
        buttons->addWidget(b);
    top->addLayout(buttons);

    // The clicked signal fires for the user but not for setChecked, so code that sets this box has
    // to call ServiceRule itself.
    connect(cbService, &QCheckBox::clicked, this, [this] { ServiceRule(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { Start(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btnProject, &QPushButton::clicked, this, [this] { BrowseProject(); });
    connect(btnFolder, &QPushButton::clicked, this, [this] { BrowseFolder(); });
    for (QLineEdit *e : {edtFolder, edtProject})
        connect(e, &QLineEdit::textChanged, this, [this] { btnApply->setEnabled(true); });
    connect(cbDependency, &QComboBox::currentTextChanged, this, [this] { btnApply->setEnabled(true); });
    // With Apply disabled, Ok closes without applying anything. Otherwise a failed Apply keeps the
    // dialog open, so that the entries can be corrected.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (!btnApply->isEnabled() || Apply())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The control library: without it the state stays "НЕДОСТУПНО".
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { ShowServerState(); });
    Ctl.MessageMode = mmMessageBox;
    Ctl.SetLibraryFolder(Opt.ControlLibraryFolder);
    if (Ctl.Connect()) {
        Probe = std::make_unique<TthrdTestWork>(Ctl, Opt.ControlHost, Opt.ProjectFile);
        Probe->start();
        Timer1->start();
    } else {
        // Start and Stop belong to this group and are disabled with it. Timer1 does not run in
        // this case, so ShowServerState cannot enable them again, and Probe stays null.
        for (QWidget *w : gbState->findChildren<QWidget *>())
            w->setEnabled(false);
    }
    resize(460, sizeHint().height());
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmSvcCtrl::~TfrmSvcCtrl() {
    finishProbe();
}

// Called from both done() and the destructor, so it has to work twice: the second call finds Probe
// null. The thread must have ended before the dialog's members go away.
void TfrmSvcCtrl::finishProbe() {
    Timer1->stop();
    if (Probe) {
        Probe->Finish();
        Probe->wait();
        Probe.reset();
    }
}

// Accept and reject both pass through here, so probing ends as soon as the dialog closes, even if
// the object lives on.
void TfrmSvcCtrl::done(int result) {
    finishProbe();
    QDialog::done(result);
}

void TfrmSvcCtrl::setState(const QString &text, const QColor &colour) {
    lblState->setText(text);
    QPalette p = lblState->palette();
    p.setColor(QPalette::WindowText, colour);
    lblState->setPalette(p);
}

void TfrmSvcCtrl::showError(const std::exception &e) {
    platform::showMessageBox(windowTitle(), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                             platform::MessageButtons::Ok, this);
}

// Loads the settings on the first show only. Shown is set last: while it is false, ServiceRule
// does not tick the autostart box, so the loaded value survives. ServiceRule also enables Apply,
// which is why Apply is disabled after it.
void TfrmSvcCtrl::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (Shown)
        return;
    ServiceRule();
    LoadState();
    ServiceRule();
    btnApply->setEnabled(false);
    Shown = true;
}

// Project and dependency matter only to a service, so they follow its check box. Once the dialog
// is shown, choosing the service also ticks autostart.
void TfrmSvcCtrl::ServiceRule() {
    const bool on = cbService->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(edtProject), static_cast<QWidget *>(btnProject),
                       static_cast<QWidget *>(cbDependency)})
        w->setEnabled(on);
    btnApply->setEnabled(true);
    if (on && Shown)
        cbAuto->setChecked(true);
}

// Copies the state of the service into Installed and the widgets. If the query throws, Installed
// keeps its previous value, the service box is disabled and the error is logged, so the caller
// goes on with what was known before.
bool TfrmSvcCtrl::queryService() {
    try {
        platform::ServiceConfig c;
        Installed = Svc.query(&c);
        cbService->setEnabled(true);
        cbService->setChecked(Installed);
        if (Installed) {
            cbAuto->setChecked(c.autoStart);
            edtFolder->setText(c.executableFolder);
            // A unit without a dependency leaves the text in the box as it was.
            if (!c.dependency.isEmpty())
                cbDependency->setCurrentText(c.dependency);
        }
        return true;
    } catch (const std::exception &e) {
        AddLogLine(109, e.what(), platform::MessageIcon::Error, this);
        cbService->setEnabled(false);
        return false;
    }
}

void TfrmSvcCtrl::LoadState() {
    // Filling the fields must not look like an edit by the user, which would enable Apply.
    const QSignalBlocker a(edtFolder), b(edtProject), c(cbDependency);
    edtFolder->clear();
    queryService();
    // The folder comes from the first source that has one: the installed service, then the
    // autostart entry, then the program folder from the options. The field is cleared first so
    // that the empty test below is reliable.
    if (!Installed) {
        QString folder;
        cbAuto->setChecked(Svc.autostart(&folder));
        edtFolder->setText(folder);
    }
    if (edtFolder->text().isEmpty())
        edtFolder->setText(QString::fromStdString(Opt.ProgramFolder));
    const QString project = Svc.defaultProject();
    edtProject->setText(project.isEmpty() ? QString::fromStdString(Opt.ProjectFile) : project);
}

// Builds the service settings from the widgets. The folder gets one closing slash, so "/opt/acq"
// becomes "/opt/acq/", but an empty folder stays empty and does not turn into the root "/".
platform::ServiceConfig TfrmSvcCtrl::config() const {
    platform::ServiceConfig c;
    c.autoStart = cbAuto->isChecked();
    c.executableFolder = edtFolder->text().trimmed();
    if (!c.executableFolder.isEmpty() && !c.executableFolder.endsWith('/'))
        c.executableFolder += '/';
    c.project = edtProject->text().trimmed();
    c.dependency = cbDependency->currentText().trimmed();
    return c;
}

// Used when the choice of service or program has not changed. For a program, Apply has already
// removed the autostart entry, so an unticked box needs no further work; for a service, the
// install is repeated with the current settings.
void TfrmSvcCtrl::applyServiceConfig() {
    if (!Installed) {
        if (cbAuto->isChecked())
            Svc.writeAutostart(config().executableFolder);
        return;
    }
    Svc.install(config());
}

void TfrmSvcCtrl::installService(bool install) {
    WaitCursor wait;
    // The failure is kept while the state is read again, then rethrown for Apply to show, so the
    // widgets match the real state even after an error.
    std::exception_ptr failure;
    try {
        if (install)
            Svc.install(config());
        else
            Svc.remove();
    } catch (...) {
        failure = std::current_exception();
    }
    QThread::msleep(300);
    // A failed removal still re-reads the state.
    const bool autoStart = cbAuto->isChecked();
    queryService();
    cbAuto->setChecked(autoStart);
    ServiceRule();
    if (failure)
        std::rethrow_exception(failure);
    // After a successful removal the server can still start at logon: with autostart ticked, the
    // autostart entry takes over from the service.
    if (!install && !Installed && autoStart)
        Svc.writeAutostart(config().executableFolder);
}

// The autostart entry goes first, so that a service and a logon entry do not both start the
// server. If the box matches Installed, the settings are updated; if it differs, the service is
// installed or removed. On an error Apply stays enabled and false is returned.
bool TfrmSvcCtrl::Apply() {
    try {
        Svc.removeAutostart();
        if (cbService->isChecked() == Installed)
            applyServiceConfig();
        else
            installService(cbService->isChecked());
        btnApply->setEnabled(false);
        return true;
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
}

// Applies the current entries before starting, even when Apply is disabled, so the server runs
// with what the dialog shows.
void TfrmSvcCtrl::Start() {
    WaitCursor wait;
    if (!Apply())
        return;
    try {
        if (Installed) {
            Svc.start();
        } else {
            QString error;
            if (!platform::ServiceControl::startProgram(config().executableFolder, &error))
                throw platform::ServiceError(error.toStdString());
        }
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    if (lblState->isEnabled())
        setState(u("ЗАПУСК..."), Qt::blue);
    // Timer1 ticks once a second, so the starting text stays for ten ticks and the eleventh may
    // report that the server is not running. A successful probe ends the countdown early. Both
    // buttons stay disabled until then.
    Countdown = 10;
    btnStart->setEnabled(false);
    btnStop->setEnabled(false);
}

void TfrmSvcCtrl::Stop() {
    WaitCursor wait;
    btnStart->setEnabled(false);
    btnStop->setEnabled(false);
    try {
        if (!Installed)
            throw platform::ServiceError("Функция не реализована");
        Svc.stop();
    } catch (const std::exception &e) {
        showError(e);
    }
    // Reached after a failure too, so the buttons are not left disabled.
    btnStart->setEnabled(true);
    btnStop->setEnabled(true);
}

// Runs on the GUI thread and only reads what the probe thread has published, so that thread
// touches no widgets.
void TfrmSvcCtrl::ShowServerState() {
    const bool reachable = Probe && Probe->Reachable;
    if (reachable)
        Countdown = 0;
    if (Countdown > 0) {
        --Countdown;
        return;
    }
    if (reachable)
        setState(u("РАБОТАЕТ"), QColor(0, 127, 0));
    else
        setState(u("НЕ ЗАПУЩЕН"), Qt::red);
    btnStart->setEnabled(true);
    btnStop->setEnabled(true);
}

void TfrmSvcCtrl::BrowseProject() {
    QFileDialog dialog(this, u("Выберите файл проекта SCADA-системы \"ЗОЛВАР\""));
    dialog.setObjectName("ProjectDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(u("Проекты (*.vpr *.zpr)"));
    dialog.setDefaultSuffix("vpr");
    dialog.setDirectory(QFileInfo(edtProject->text()).absolutePath());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtProject->setText(dialog.selectedFiles().first());
}

// The user picks the program file, but only its folder is kept, with the closing slash that
// config() also ensures.
void TfrmSvcCtrl::BrowseFolder() {
    QFileDialog dialog(this, u("Выберите исполняемы файл сервера"));
    dialog.setObjectName("ProgramDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(u("Сервер (AcqServer)"));
    dialog.setDirectory(edtFolder->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtFolder->setText(QFileInfo(dialog.selectedFiles().first()).absolutePath() + "/");
}
