/*
 * Ties one project's events writer to its clients: it picks the database pair from the project's
 * configuration, starts the writer thread and turns client requests into actions on the writer's
 * queue. Requests whose result the caller needs are pushed, waited for, read and deleted here. The
 * data-changing ones go through Queue, belong to the writer from then on and are answered later
 * through AnswerSessions. Start has to come before the requests, because it creates the writer
 * they use. A timer and the shared cleaner state keep the removal of old events to one run a day.
 */
#include "Tdbprojobject.h"

#include "EvsStations.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"

#include <QFileInfo>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace jec {

// Station 0 reads the section Main itself. Others are searched by ID from Station_1 to the count
// in QuanStations, and a section without an ID counts by its own number, so Station_3 then answers
// for station 3. No match gives an empty text, which makes Start look for the default database.
std::string wantedDatabaseGuid(const std::string &projectFile, int station) {
    if (station < 0)
        return {};
    platform::IniFile ini(evs::projectFolder(projectFile) + "Configurator/Stations.ini");
    ini.load();
    if (station == 0)
        return ini.readString("Main", "DBEvents", "");
    int64_t count = ini.readInteger("Main", "QuanStations", 0);
    for (int64_t i = 1; i <= count; ++i) {
        std::string sec = "Station_" + std::to_string(i);
        if (ini.hasSection(sec) && ini.readInteger(sec, "ID", i) == station)
            return ini.readString(sec, "DBEvents", "");
    }
    return {};
}

TDBProjObject::TDBProjObject(const std::string &projectFile, const std::string &clientIdentity, QObject *parent)
    : QObject(parent), projectFile_(projectFile), clientIdentity_(clientIdentity),
      cleaner_(std::make_shared<CleanerState>()) {
    timer_.setInterval(60000);
    connect(&timer_, &QTimer::timeout, this, [this] { DailyCheck(QDateTime::currentDateTime()); });
}

TDBProjObject::~TDBProjObject() {
    timer_.stop();
    if (!cleaner_->idle) {
        cleaner_->stop = true;
        // At most 20 waits of 50 ms, one second in all. The cleaner holds its own reference to the
        // state, so it may outlive this object.
        for (int i = 0; i < 20 && !cleaner_->finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A cleaner still deleting keeps its own connections and ends on its own.
    }
    // Joined while this object still exists, because the writer's callbacks post calls to it.
    // Posted calls that have not run yet are dropped with the object.
    if (writer_)
        writer_->TerminateAndWait();
}

// Gives 0 with a running writer, -2 without any configuration file, -3 when the configuration
// cannot be read and -4 when no database could be connected. JEvents.xml wins over Events.ini when
// both exist.
int TDBProjObject::Start() {
    int station = evs::localStationId(projectFile_);
    writer_ = std::make_unique<TDBThread>(projectFile_, station);
    evs::TDBEvents &cfg = writer_->Config;
    std::string folder = evs::projectFolder(projectFile_);
    std::string xmlPath = folder + "JEvents/JEvents.xml";
    if (QFileInfo::exists(QString::fromStdString(xmlPath))) {
        std::string wanted;
        try {
            wanted = wantedDatabaseGuid(projectFile_, station);
        } catch (const std::exception &) {
            return -3;
        }
        try {
            pugi::xml_document doc;
            if (!doc.load_file(xmlPath.c_str()))
                return -3;
            QUuid wantedGuid = wanted.empty() ? QUuid() : evs::guidFromText(wanted);
            pugi::xml_node chosen;
            for (pugi::xml_node db : doc.document_element().child("DBs").children("DB")) {
                if (!wanted.empty()) {
                    if (evs::guidFromText(evs::xmlv::readText(db, "GUID", {})) == wantedGuid) {
                        chosen = db;
                        break;
                    }
                } else if (evs::xmlv::readBool(db, "DefaultDB", false)) {
                    chosen = db;
                    break;
                }
            }
            if (chosen)
                cfg.ReadXML(chosen, nullptr);
        } catch (const std::exception &) {
            return -3;
        }
    } else if (QFileInfo::exists(QString::fromStdString(folder + "Configurator/Events.ini"))) {
        if (!cfg.DBPair.LoadFromEventsIni(false))
            return -3;
    } else {
        return -2;
    }
    // The writer's constructor sets these too. They are set again after the configuration was
    // read, so that the reading does not decide them.
    cfg.DBPair.MainDB->RetrySecondAddress = false;
    cfg.DBPair.ReserveDB->RetrySecondAddress = false;

    std::string reserve = cfg.DBPair.ReserveFile;
    if (evs::isAbsolutePath(reserve)) {
        writer_->ReserveFilePath = reserve;
    } else {
        std::string rel = evs::safeRelativePath(reserve);
        if (rel.empty() && !reserve.empty())
            platform::log::error("Резервный файл выходит за папку проекта: " + reserve);
        // A refused relative path leaves ReserveFilePath empty; among other things the writer then
        // gives no answers before the commit (see AheadPossible).
        writer_->ReserveFilePath = rel.empty() && !reserve.empty() ? std::string() : folder + rel;
    }
    // The events servers of the project's other accounts append to the same reserve file.
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        writer_->ReserveFileGroup = st.st_gid;

    // Answers come from the writer thread and are handed to the sessions on this object's thread.
    writer_->OnStored = [this](std::vector<StoredAnswer> answers) {
        // Queued, so the writer thread does not wait for the sessions, and AnswerSessions is read
        // only on this object's thread.
        QMetaObject::invokeMethod(
            this,
            [this, answers = std::move(answers)] {
                if (AnswerSessions)
                    AnswerSessions(answers);
            },
            Qt::QueuedConnection);
    };
    // The administrator reading the journal learns what the quarantine still holds.
    writer_->OnQuarantineRetried = [this, file = writer_->ReserveFilePath + ".quarantine"](size_t stored, size_t left) {
        // RecordOwnEvent waits for the writer to hand back its group action. Called directly on
        // the writer thread it would wait for itself, hence the queued call.
        QMetaObject::invokeMethod(
            this,
            [this, file, stored, left] {
                RecordOwnEvent("Карантин резервного файла " + file + ": записано в БД строк " + std::to_string(stored) +
                               ", осталось строк " + std::to_string(left));
            },
            Qt::QueuedConnection);
    };
    // The callbacks, path and group must be set by now: the writer thread uses them without a
    // lock.
    writer_->Start();
    writer_->WaitReady();
    if (!writer_->IsConnected())
        return -4;
    started_ = true;
    if (cfg.DBPair.LimitStorage) {
        // Also marks today as cleaned, so the timer's next run is due tomorrow from 01:00 on.
        StartCleaner(QDate::currentDate());
        timer_.start();
    }
    return 0;
}

// The group is made only when opening it answers -5. Another negative code, such as -4 from a full
// queue, sends the text to the log instead. It must not run on the writer thread, for which it
// waits.
void TDBProjObject::RecordOwnEvent(const std::string &text) {
    int id = OpenGroup(kOwnGroup);
    if (id == -5)
        id = CreateGroup(kOwnGroup, "", kOwnGroupDescription);
    EventValues v;
    v.GroupId = id;
    v.EventText = text;
    v.EventTime = nowUtc();
    if (id < 0 || QueueEvent(v) != 0)
        platform::log::error("Событие сервера не записано (группа " + std::string(kOwnGroup) + ", код " +
                             std::to_string(id) + "): " + text);
}

// While a cleaner still runs, the date is left as it was, so DailyCheck tries again every minute
// until that run has ended.
void TDBProjObject::StartCleaner(const QDate &day) {
    if (!writer_ || !writer_->Config.DBPair.LimitStorage || !cleaner_->idle)
        return;
    lastCleanerDate_ = day;
    TDBClrThread::Start(cleaner_, writer_->Config.DBPair, writer_->Config.DBPair.StorageDays);
}

// With a last run yesterday, 00:59 does nothing, 01:00 starts a cleaner and 01:01 does nothing,
// because the date kept is then today's.
void TDBProjObject::DailyCheck(const QDateTime &localNow) {
    // From 01:00 on, once a day: a timer that skips a minute still cleans that day.
    if (localNow.time().hour() >= 1 && (!lastCleanerDate_.isValid() || lastCleanerDate_ < localNow.date()))
        StartCleaner(localNow.date());
}

int TDBProjObject::CreateGroup(const std::string &name, const std::string &password, const std::string &description) {
    auto *a = new TEvsObj_CreateGroup;
    // Upper case here and in OpenGroup, so that both use the same spelling of a name.
    a->Name = QString::fromStdString(name).toUpper().toStdString();
    a->Password = evs::ScramblePassword(password);
    a->Description = description;
    a->Created = nowUtc();
    writer_->Push(a);
    // The result of Push needs no test: a refused action is handed back with -4 before Push
    // returns, and this wait ends at once.
    writer_->WaitHandedBack(a);
    int id = a->GroupId;
    delete a;
    return id;
}

int TDBProjObject::OpenGroup(const std::string &name) {
    auto *a = new TEvsObj_OpenGroup;
    a->Name = QString::fromStdString(name).toUpper().toStdString();
    writer_->Push(a);
    writer_->WaitHandedBack(a);
    int id = a->Done ? a->GroupId : (a->GroupId < 0 ? a->GroupId : -5);
    delete a;
    return id;
}

// The writer owns the action from Push on and may have deleted it before Push returns, so nothing
// may read it afterwards. An invalid client key is dropped together with its number.
int TDBProjObject::Queue(TEventObject *a, const Requester &r) {
    a->Session = r.Session;
    a->ClientKey = validClientKey(r.ClientKey) ? r.ClientKey : std::string();
    a->Seq = a->ClientKey.empty() ? 0 : r.Seq;
    return writer_->Push(a) == 0 ? 0 : -4;
}

int TDBProjObject::ClearGroup(int groupId, const Requester &r) {
    auto *a = new TEvsObj_ClearGroup;
    a->GroupId = groupId;
    return Queue(a, r);
}

int TDBProjObject::SetDescription(int groupId, const std::string &description, const Requester &r) {
    auto *a = new TEvsObj_SetGrpDescr;
    a->GroupId = groupId;
    a->Description = description;
    return Queue(a, r);
}

int TDBProjObject::LastEventTime(int groupId, uint8_t station, uint8_t type, uint8_t group, uint16_t number,
                                 double &time) {
    // The queue is searched before the query is pushed. An event that leaves the queue in between
    // is stored ahead of the query, which then finds it; the other order could miss it.
    double queued = 0;
    bool found = false;
    writer_->ForEachQueued([&](const TEventObject &o) {
        if (o.Kind != akAddEvent || o.GroupId != groupId)
            return;
        const auto &e = static_cast<const TEvsObj_AddEvent &>(o);
        // 255 for station, type or group and 0xFFFF for the number match any value.
        if ((station == 255 || e.Station == station) && (type == 255 || e.PasspType == type) &&
            (group == 255 || e.Group == group) && (number == 0xFFFF || e.PasspId == number)) {
            if (!found || e.EventTime > queued)
                queued = e.EventTime;
            found = true;
        }
    });
    auto *a = new TEvsObj_GetLastEvent;
    a->GroupId = groupId;
    a->Station = station;
    a->PasspType = type;
    a->Group = group;
    a->PasspId = number;
    writer_->Push(a);
    writer_->WaitHandedBack(a);
    int code = a->ErrCode;
    double stored = a->Time;
    delete a;
    if (code == 0) {
        // The later time wins: queued 10:05 and stored 10:03 give 10:05.
        time = found && queued > stored ? queued : stored;
        return 0;
    }
    // A failed query answers with its code unless a matching queued event gives the answer.
    if (found) {
        time = queued;
        return 0;
    }
    return code;
}

int TDBProjObject::QueueEvent(const EventValues &v, const Requester &r) {
    auto *a = new TEvsObj_AddEvent;
    a->GroupId = v.GroupId;
    a->EventText = v.EventText;
    a->UserName = v.UserName;
    a->EventType = v.EventType;
    a->Station = v.Station;
    a->PasspType = v.PasspType;
    a->Group = v.Group;
    a->PasspId = v.PasspId;
    a->PasspTime = v.PasspTime;
    a->Value = v.Value;
    a->Quality = v.Quality;
    a->AlarmGuid = v.AlarmGuid;
    a->Priority = v.Priority;
    a->EventTime = v.EventTime;
    a->ClientId = clientIdentity_;
    if (!v.ClientId.empty()) {
        // For the types 14 and 15 the caller's ClientId travels as the cipher and the event keeps
        // the server's identity; for other types it replaces that identity.
        if (v.EventType == 14 || v.EventType == 15)
            a->Cipher = v.ClientId;
        else
            a->ClientId = v.ClientId;
    }
    return Queue(a, r);
}

int TDBProjObject::QueueAck(const std::string &guid, const std::string &user, double time, const Requester &r) {
    auto *a = new TEvsObj_AckAlarm;
    a->AlarmGuid = guid;
    a->User = user;
    a->Time = time;
    return Queue(a, r);
}

int TDBProjObject::CategoryListXml(std::string &xml) {
    auto *a = new TEvsObj_GetCtgGrpsList(&writer_->Config);
    writer_->Push(a);
    writer_->WaitHandedBack(a);
    // xml is changed only on success. A failure without a negative code of its own becomes -5.
    int code = a->Done ? 0 : (a->ErrCode < 0 ? a->ErrCode : -5);
    if (code == 0)
        xml = a->Xml;
    delete a;
    return code;
}

} // namespace jec
