#include "MainForm.h"

#include "CommandLine.h"
#include "Globals.h"
#include "InitDeinit.h"
#include "JVSettings.h"
#include "Log.h"
#include "Splash.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>

namespace {
TMainForm *mainForm = nullptr;

QString placementKey() { return QString::fromLatin1(kJVisionRegistryKey) + QStringLiteral("\\MainWindow"); }
} // namespace

TMainForm *MainForm() { return mainForm; }

void RaiseRunningCopy() {
    WriteLog(QStringLiteral("Запуск второй копии: окно программы выведено на передний план"));
    if (!mainForm)
        return;
    if (mainForm->isMinimized())
        mainForm->showNormal();
    mainForm->raise();
    mainForm->activateWindow();
}

TMainForm::Hooks &TMainForm::hooks() {
    static Hooks h;
    return h;
}

TMainForm::TMainForm() {
    mainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Визуализация"));
    jv::Program().ProjectFile.clear();
    restorePlacement();

    ClockPanel = new QLabel(this);
    ClockPanel->setObjectName(QStringLiteral("ClockPanel"));
    ClockPanel->setAlignment(Qt::AlignCenter);
    ClockPanel->setMinimumWidth(ClockPanel->fontMetrics().horizontalAdvance(QStringLiteral("23:59:59")) + 15);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->addPermanentWidget(ClockPanel);
    jv::setStatusHandler([this](const QString &text) { StatusPanel->setText(text); });

    BottomDockSite = new QTabWidget(this);
    BottomDockSite->setObjectName(QStringLiteral("BottomDockSite"));
    BottomDockSite->setTabPosition(QTabWidget::North);
    BottomDockSite->setMinimumHeight(0);
    BottomDockSite->hide();

    SecondTimer.setInterval(1000);
    connect(&SecondTimer, &QTimer::timeout, this, [this] { tick(); });
    tick();
    SecondTimer.start();

    StartTimer.setInterval(1);
    StartTimer.setSingleShot(true);
    connect(&StartTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });
    StartTimer.start();
}

TMainForm::~TMainForm() {
    jv::setStatusHandler({});
    if (mainForm == this)
        mainForm = nullptr;
}

void TMainForm::tick() { ClockPanel->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); }

void TMainForm::restorePlacement() {
    platform::RegistryKey key(placementKey());
    if (!key.contains(QStringLiteral("Width"))) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const int left = static_cast<int>(key.readInteger(QStringLiteral("Left"), 0));
    const int top = static_cast<int>(key.readInteger(QStringLiteral("Top"), 0));
    const int width = static_cast<int>(key.readInteger(QStringLiteral("Width"), 800));
    const int height = static_cast<int>(key.readInteger(QStringLiteral("Height"), 600));
    setGeometry(left, top, std::max(width, 100), std::max(height, 100));
    if (key.readInteger(QStringLiteral("State"), 0) == 2)
        setWindowState(Qt::WindowMaximized);
}

void TMainForm::savePlacement() {
    platform::RegistryKey key(placementKey());
    const QRect g = normalGeometry();
    key.writeInteger(QStringLiteral("Left"), g.left());
    key.writeInteger(QStringLiteral("Top"), g.top());
    key.writeInteger(QStringLiteral("Width"), g.width());
    key.writeInteger(QStringLiteral("Height"), g.height());
    key.writeInteger(QStringLiteral("State"), isMaximized() ? 2 : 0);
    key.sync();
}

void TMainForm::StartTimerTimer() {
    StartTimer.stop();
    if (JVSettings().DockProjectTree && hooks().dockProjectTree)
        hooks().dockProjectTree();

    // The project: a valid one of the command line, else the default one.
    const QString argument = jv::commandLine().projectArgument();
    QString file;
    if (!argument.isEmpty() && CheckProjectFile(argument.toStdString()) == 0) {
        file = argument;
    } else {
        const QString def = QString::fromStdString(GetDefaultProjectFile());
        if (def.isEmpty()) {
            LogError(!argument.isEmpty()
                         ? QStringLiteral("Не задан проект по умолчанию и в командной строке передан неверный файл проекта")
                         : QStringLiteral("Не задан проект по умолчанию"));
            jv::EndProgram(jv::ecNoProject);
            return;
        }
        if (CheckProjectFile(def.toStdString()) != 0) {
            LogError(QStringLiteral("Неверный файл проекта по умолчанию - '") + def + QStringLiteral("'"));
            jv::EndProgram(jv::ecNoProject);
            return;
        }
        file = def;
    }
    if (!OpenProject(file)) {
        jv::EndProgram(jv::ecProjectOpen);
        return;
    }
    show();
    if (SplashForm)
        SplashForm->raise();
    WriteLog(QStringLiteral("Приложение запущено (проект '") + jv::Program().ProjectName + QStringLiteral("' (") +
             jv::Program().ProjectFile + QStringLiteral("))"));
    if (hooks().afterProjectOpened)
        hooks().afterProjectOpened();
    AutoMnemoChangeTimer.setInterval(JVSettings().AutoMnemoChangeIntervalSec * 1000);
    if (JVSettings().AutoMnemoChange)
        AutoMnemoChangeTimer.start();
    FreeSplashForm();
    raise();
    activateWindow();
    jv::Program().StartupComplete = true;
}

bool TMainForm::CloseQuery() {
    using platform::MessageAnswer;
    if (jv::Program().WriteInProgress.load() &&
        platform::askMessageBox(QStringLiteral(" Предупреждение"),
                                QStringLiteral("Идёт процесс записи значения в паспорт.\n\rЗавершитиь работу приложения?"),
                                platform::MessageIcon::Warning, platform::MessageButtons::YesNo, this,
                                MessageAnswer::No) != MessageAnswer::Yes)
        return false;
    if (!jv::Program().StartupComplete)
        return false;
    if (hooks().confirmUnsavedMnemo && !hooks().confirmUnsavedMnemo())
        return false;
    if (!Sh_CheckAction("CloseApplication", 0, 255))
        return false;
    if (JVSettings().CloseConfirm &&
        platform::askMessageBox(QStringLiteral("Подтвердите выход"),
                                QStringLiteral("Вы действительно желаете выйти из програмы 'JVision'?"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this,
                                MessageAnswer::Yes) != MessageAnswer::Yes)
        return false;
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event) {
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    WriteLog(QStringLiteral("Завершение работы..."));
    AutoMnemoChangeTimer.stop();
    SecondTimer.stop();
    savePlacement();
    CloseProject();
    event->accept();
    jv::EndProgram(0);
}
