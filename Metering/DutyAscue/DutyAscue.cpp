// DutyAscue: the meter-polling module of the acquisition server. It polls the metering
// controllers of the journal database through the poll queue and stores their readings,
// half-hours and meter events (the scheduler and the poll thread of DutyAscueCore).
#include "AscueThread.h"
#include "DataModule.h"
#include "InfoForm.h"
#include "RunIndicators.h"
#include "SettingsFiles.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/ProcessingModule.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>

using namespace dutyascue;

// The module's data module and status window, exported by these names.
dutyascue::TInfoForm *InfoForm = nullptr;

namespace {

constexpr const char *kModule = "DutyAscue";

struct Module {
    TInitRecord record{};
    std::string projectFile;
    std::string dspIniPath;
    std::unique_ptr<TPRACCESS> archive;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TParamPicker> picker;
    std::unique_ptr<TInfoForm> form;
    std::unique_ptr<TASCUEThread> scheduler;
    std::atomic<bool> schedulerExists{false};
    journaldb::AscueSettings settings;
    int32_t comPort = 1;
    bool portSwitch = false;
    std::atomic<int32_t> moduleGroup{-1};
    bool groupOpened = false;
    std::atomic<int32_t> meterGroup{0};
    std::string secret; // the journal database password: never logged
};

Module &mod() {
    static Module m;
    return m;
}

void report(const std::string &utf8) {
    const Module &m = mod();
    if (initRecordHas(&m.record, SrvAddToLog) && m.record.SrvAddToLog)
        m.record.SrvAddToLog(platform::toCp1251(utf8).c_str(), nullptr);
}

const TEventsTable *events() {
    const Module &m = mod();
    return initRecordHas(&m.record, Events) ? m.record.Events : nullptr;
}

} // namespace

// The module's log: the server log, the module's event group and the status window.
void DutyAscueLog(const char *text) {
    Module &m = mod();
    std::string line = text ? text : "";
    if (!m.secret.empty())
        for (size_t at; (at = line.find(m.secret)) != std::string::npos;)
            line.replace(at, m.secret.size(), "***");
    report(line);
    if (const TEventsTable *ev = events(); ev && ev->ADDEVENTTOGROUP && m.groupOpened)
        platform::guardedCall("ADDEVENTTOGROUP", kModule, int32_t(-1), [&] {
            return ev->ADDEVENTTOGROUP(m.moduleGroup.load(), platform::toCp1251(line).c_str());
        });
    if (m.form && m.schedulerExists.load()) {
        const QString q = QString::fromStdString(line);
        QPointer<TInfoForm> form(m.form.get());
        QMetaObject::invokeMethod(
            m.form.get(), [form, q] {
                if (form)
                    form->AppendLog(q);
            },
            Qt::QueuedConnection);
    }
}

namespace {

void logLine(const std::string &utf8) {
    DutyAscueLog(utf8.c_str());
}

void stopScheduler() {
    Module &m = mod();
    m.scheduler.reset();
    m.schedulerExists.store(false);
}

int32_t deinitialize() {
    Module &m = mod();
    stopScheduler(); // the server stops first; a thread never outlives the library
    InfoForm = nullptr;
    m.form.reset();
    m.picker.reset();
    m.archive.reset();
    ::DM = nullptr;
    m.dm.reset();
    m.groupOpened = false;
    m.moduleGroup.store(-1);
    m.secret.clear();
    SetJlogicOwnerHooks({});
    return 0;
}

SchedulerState schedulerState() {
    const Module &m = mod();
    SchedulerState s;
    if (const TASCUEThread *t = m.scheduler.get()) {
        s.exists = true;
        s.failed = t->Failed.load();
        s.busy = t->Busy.load();
        s.nextPollTime = t->NextPollTime.load();
    }
    return s;
}

// The server's arguments: "ascuecom" in name=value form, any case, after "-" or "/".
void readCommandLine(Module &m) {
    std::map<QString, QString> lines;
    for (QString a : QCoreApplication::arguments()) {
        a = a.toLower();
        if (a.startsWith('-') || a.startsWith('/'))
            a.remove(0, 1);
        const int eq = a.indexOf('=');
        if (eq > 0)
            lines[a.left(eq).trimmed()] = a.mid(eq + 1);
    }
    auto it = lines.find("ascuecom");
    if (it == lines.end())
        return;
    m.portSwitch = true;
    bool ok = false;
    const int port = it->second.trimmed().toInt(&ok);
    if (ok)
        m.comPort = port;
}

int32_t initialize(TInitRecord *record) {
    Module &m = mod();
    if (m.dm || m.form || m.archive)
        deinitialize();
    copyInitRecord(record, m.record);
    const std::string project = initRecordHas(&m.record, ProjectFile) && m.record.ProjectFile ? m.record.ProjectFile : "";
    const std::string folder = journaldb::projectFolderOf(project);
    if (project.empty() || !QFileInfo::exists(QString::fromStdString(folder + "Ziveredaze/ASCUE.ini"))) {
        report("Не найден файл с настройками модуля");
        return -1;
    }
    m.dspIniPath = journaldb::dspIniPathOf(project);
    if (!QFileInfo::exists(QString::fromStdString(m.dspIniPath))) {
        report("Не найден файл с настройками БД диспетчера");
        return -1;
    }
    m.projectFile = project;
    journaldb::setProjectFile(project);
    m.archive = std::make_unique<TPRACCESS>(TPRACCESSVariant::MeterPolling, project, mmSilent);
    if (!m.archive->Initialised) {
        report("Ошибка при работе с библиотекой доступа к БД ТП");
        return -1;
    }
    try {
        // The data module stands on the database client: without a usable one it cannot work.
        std::string why;
        if (!fb::clientUsable(&why))
            throw std::runtime_error(why);
        m.dm = std::make_unique<TDM>();
        ::DM = m.dm.get();
    } catch (const std::exception &) {
        report("Ошибка при создании компонентов");
        return -1;
    }
    try {
        // A settings file that is there but cannot be read must not leave the defaults in force.
        for (const std::string &file : {m.dspIniPath, journaldb::ascueIniPathOf(m.dspIniPath)})
            if (platform::IniFile ini(file); !ini.load())
                throw std::runtime_error(file);
        m.dm->ReadDBSettings();
        m.secret = m.dm->Password;
        m.settings = journaldb::readAscueSettings(journaldb::ascueIniPathOf(m.dspIniPath));
        SetJlogicEmulation(m.settings.EmulateGetData);
        m.comPort = m.settings.COMPort;
        m.portSwitch = false;
        readCommandLine(m);
    } catch (const std::exception &) {
        report("Ошибка при чтении настроек");
        return -1;
    }
    if (!initRecordHas(&m.record, StationID) || m.record.StationID == kNoStationChosen)
        report("Станция не выбрана: события счётчиков записываются с номером станции 0");
    JlogicOwnerHooks hooks;
    hooks.projectFile = project;
    hooks.text = [](const std::string &t) { logLine(t); };
    SetJlogicOwnerHooks(hooks);
    m.picker = std::make_unique<TParamPicker>();
    if (platform::guiAvailable()) {
        m.form = std::make_unique<TInfoForm>(&schedulerState, [] {
            if (TASCUEThread *t = mod().scheduler.get())
                t->PollNow();
        });
        InfoForm = m.form.get();
    }
    std::string name = "DutyAscue", description = "Диспетчер-АСКУЭ";
    if (m.portSwitch) {
        name += std::to_string(m.comPort);
        description += " (COM" + std::to_string(m.comPort) + ")";
    }
    if (const TEventsTable *ev = events()) {
        int32_t id = -1;
        if (ev->TESTEVENTSGROUP && ev->TESTEVENTSGROUP(name.c_str()) >= 0 && ev->OPENEVENTSGROUP)
            id = ev->OPENEVENTSGROUP(name.c_str(), nullptr);
        else if (ev->CREATEEVENTSGROUP)
            id = ev->CREATEEVENTSGROUP(name.c_str(), "", platform::toCp1251(description).c_str());
        m.moduleGroup.store(id);
        m.groupOpened = true;
    }
    return 0;
}

uint8_t stationByte() {
    const Module &m = mod();
    if (!initRecordHas(&m.record, StationID) || m.record.StationID == kNoStationChosen)
        return 0;
    return uint8_t(m.record.StationID & 0xFF);
}

int32_t startProcess() {
    Module &m = mod();
    stopScheduler();
    if (!m.dm)
        return -1;
    SchedulerEnvironment env;
    env.connect = [] { return mod().dm && mod().dm->CheckConnected(false); };
    env.makePoll = [] {
        Module &mm = mod();
        PollEnvironment p;
        p.dm = mm.dm.get();
        p.archive = mm.archive.get();
        p.log = [](const std::string &t) { logLine(t); };
        p.settings = mm.settings;
        p.comPort = mm.comPort;
        p.projectFolder = journaldb::projectFolderOf(mm.projectFile);
        p.events = events();
        p.station = stationByte();
        p.meterGroup = &mm.meterGroup;
        return std::make_unique<TRunIndicators>(p, mm.settings.MaskTypSignal, mm.settings.HistoryDepth);
    };
    env.log = [](const std::string &t) { logLine(t); };
    env.deinitManager = [] {
        if (TJlogicDeinitialize d = JlogicMngrDeinitialize())
            d(nullptr);
    };
    m.schedulerExists.store(true);
    m.scheduler = std::make_unique<TASCUEThread>(std::move(env));
    return 0;
}

int32_t windowInfo() {
    Module &m = mod();
    if (!m.form || !platform::guiAvailable()) {
        report(TInfoForm::StateText(schedulerState()).toStdString());
        return 0;
    }
    m.form->exec();
    return 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t INITIALIZE(void *, TInitRecord *record) {
    return platform::guardedCall("INITIALIZE", kModule, int32_t(-666), [&]() -> int32_t {
        int32_t rc = -666;
        try {
            rc = initialize(record);
        } catch (const std::exception &e) {
            report(e.what());
        }
        // The server unloads a module that failed without calling DEINITIALIZE: nothing stays behind.
        if (rc != 0)
            deinitialize();
        return rc;
    });
}

__attribute__((visibility("default"))) int32_t DEINITIALIZE(void *) {
    return platform::guardedCall("DEINITIALIZE", kModule, int32_t(-1), [] { return deinitialize(); });
}

__attribute__((visibility("default"))) int32_t STARTPROCESS(void *) {
    return platform::guardedCall("STARTPROCESS", kModule, int32_t(-1), [] { return startProcess(); });
}

__attribute__((visibility("default"))) int32_t STOPPROCESS(void *) {
    return platform::guardedCall("STOPPROCESS", kModule, int32_t(-1), [] {
        stopScheduler();
        return int32_t(0);
    });
}

__attribute__((visibility("default"))) int32_t WINDOWINFOPROCESS(void *) {
    return platform::guardedCall("WINDOWINFOPROCESS", kModule, int32_t(-1), [] { return windowInfo(); });
}

} // extern "C"
