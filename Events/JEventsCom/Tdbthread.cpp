#include "Tdbthread.h"

#include "JLoggerDBCall.h"
#include "Platform/Log.h"

#include <QDateTime>
#include <chrono>
#include <cstdlib>

namespace jec {

namespace {
long long nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}
const char *dbLabel(const evs::TDBEvents &c, const evs::TDBObject *db) {
    return db == c.DBPair.MainDB.get() ? "основная" : "резервная";
}
} // namespace

int TDBThread::reconnectPeriodMs() {
    if (const char *e = std::getenv("VERAN_JEVENTS_RECONNECT_MS"); e && *e)
        return std::max(50, std::atoi(e));
    return 30000;
}

TDBThread::TDBThread(const std::string &projectFile, int localStation) : Config(projectFile, localStation) {
    Config.DBPair.MainDB->RetrySecondAddress = false;
    Config.DBPair.ReserveDB->RetrySecondAddress = false;
}

TDBThread::~TDBThread() {
    TerminateAndWait();
}

void TDBThread::Start() {
    reserve_.SetPath(ReserveFilePath, Config.DBPair.ReserveFileMaxSize);
    thread_ = std::thread([this] {
        try {
            Execute();
        } catch (const std::exception &e) {
            platform::log::error(std::string("Поток записи событий: ") + e.what());
        } catch (...) {
            platform::log::error("Поток записи событий: неизвестное исключение");
        }
        // Whatever happened, nobody waits for ever.
        ready_ = true;
        readyCv_.notify_all();
        std::lock_guard<std::mutex> lock(mutex_);
        for (TEventObject *a : queue_) {
            a->GroupId = a->ErrCode = -4;
            if (a->Waiting)
                a->Waiting = 0;
            else
                delete a;
        }
        queue_.clear();
        doneCv_.notify_all();
    });
}

void TDBThread::WaitReady() {
    std::unique_lock<std::mutex> lock(readyMutex_);
    readyCv_.wait(lock, [this] { return ready_.load(); });
}

void TDBThread::TerminateAndWait() {
    terminate_ = true;
    queueCv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int TDBThread::Push(TEventObject *a) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (static_cast<int>(queue_.size()) < Config.DBPair.MaxBufferEvents && !terminate_) {
            queue_.push_back(a);
            queueCv_.notify_one();
            return 0;
        }
    }
    a->GroupId = a->ErrCode = -4;
    if (a->Waiting)
        HandBack(a);
    else
        delete a;
    return -1;
}

void TDBThread::HandBack(TEventObject *a) {
    std::lock_guard<std::mutex> lock(mutex_);
    a->Waiting = 0;
    doneCv_.notify_all();
}

void TDBThread::WaitHandedBack(TEventObject *a) {
    std::unique_lock<std::mutex> lock(mutex_);
    doneCv_.wait(lock, [a] { return a->Waiting == 0; });
}

void TDBThread::ForEachQueued(const std::function<void(const TEventObject &)> &f) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (TEventObject *a : queue_)
        f(*a);
}

void TDBThread::ConnectAtStart(evs::TDBObject &db) {
    db.Connect(false);
    if (!db.Connected && Config.AutoCreate) {
        std::string error;
        if (evs::createEventsDatabase(db.ConnectionString(), db.UserName, db.Password, true, error)) {
            if (!error.empty())
                platform::log::error("Не удалось создать БД событий " + db.FullFileName() + ": " + error);
            else
                platform::log::info("Создана БД событий " + db.FullFileName());
        } else {
            platform::log::error(error);
        }
        if (terminate_)
            return;
        db.Connect(false);
    }
    if (!db.Connected)
        platform::log::warning(db.LastError);
}

void TDBThread::Execute() {
    lastAttemptMs_ = nowMs();
    ConnectAtStart(*Config.DBPair.MainDB);
    if (terminate_)
        return;
    if (Config.DBPair.Reserving)
        ConnectAtStart(*Config.DBPair.ReserveDB);
    if (terminate_)
        return;
    connected_ = MainOn() || ReserveOn();
    {
        std::lock_guard<std::mutex> lock(readyMutex_);
        ready_ = true;
    }
    readyCv_.notify_all();
    if (!connected_)
        return; // the owner frees the writer
    ReplayReserve();

    for (;;) {
        bool wasMain = MainOn(), wasReserve = ReserveOn();
        ReconnectCheck();
        if ((!wasMain && MainOn()) || (!wasReserve && ReserveOn()))
            ReplayReserve();
        if (MainOn() || ReserveOn()) {
            for (;;) {
                TEventObject *a = nullptr;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (queue_.empty())
                        break;
                    a = queue_.front();
                }
                RunAction(a);
                bool waiting;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    queue_.pop_front();
                    waiting = a->Waiting != 0;
                }
                if (waiting)
                    HandBack(a);
                else
                    delete a;
                if (!MainOn() && !ReserveOn())
                    break;
            }
        } else {
            DrainWithoutDatabase();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (terminate_ && queue_.empty())
            break;
        queueCv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return !queue_.empty() || terminate_; });
        if (terminate_ && queue_.empty())
            break;
    }
    Config.DBPair.MainDB->Disconnect();
    Config.DBPair.ReserveDB->Disconnect();
}

void TDBThread::ReconnectCheck() {
    evs::TDataBaseObject &pair = Config.DBPair;
    for (evs::TDBObject *db : {pair.MainDB.get(), pair.Reserving ? pair.ReserveDB.get() : nullptr}) {
        if (db && db->Connected && !db->Ping()) {
            platform::log::error(std::string("Потеряно подключение к БД событий (") + dbLabel(Config, db) +
                                 "): " + db->FullFileName());
            db->Disconnect();
        }
    }
    bool missing = !pair.MainDB->Connected || (pair.Reserving && !pair.ReserveDB->Connected);
    if (missing && nowMs() - lastAttemptMs_ >= reconnectPeriodMs()) {
        lastAttemptMs_ = nowMs();
        for (evs::TDBObject *db : {pair.MainDB.get(), pair.Reserving ? pair.ReserveDB.get() : nullptr}) {
            if (db && !db->Connected && db->Connect(false))
                platform::log::info(std::string("Восстановлено подключение к БД событий (") + dbLabel(Config, db) +
                                    "): " + db->FullFileName());
        }
    }
}

void TDBThread::ReplayReserve() {
    if (!MainOn() && !ReserveOn())
        return;
    size_t n = reserve_.Replay({Config.DBPair.MainDB.get(), 'M'},
                               {Config.DBPair.Reserving ? Config.DBPair.ReserveDB.get() : nullptr, 'R'});
    if (n)
        platform::log::info("Из резервного файла записано строк: " + std::to_string(n));
}

void TDBThread::RunAction(TEventObject *a) {
    evs::TDataBaseObject &pair = Config.DBPair;
    std::vector<evs::TDBObject *> dbs;
    if (MainOn())
        dbs.push_back(pair.MainDB.get());
    if (ReserveOn())
        dbs.push_back(pair.ReserveDB.get());
    auto lose = [&](evs::TDBObject *db, const std::string &why) {
        platform::log::error(std::string("Потеряно подключение к БД событий (") + dbLabel(Config, db) + "): " + why);
        db->Disconnect();
    };
    std::vector<evs::TDBObject *> ran;
    bool once = a->Kind == akOpenGroup || a->Kind == akCtgGrpsList;
    std::string statementError;
    for (evs::TDBObject *db : dbs) {
        if (once && !ran.empty())
            break;
        a->Target = db;
        try {
            db->Db().start();
            a->Run();
            ran.push_back(db);
        } catch (const fb::Error &e) {
            if (e.connectionLost()) {
                lose(db, e.what());
                continue;
            }
            statementError = e.what();
            break;
        } catch (const std::exception &e) {
            statementError = e.what();
            break;
        }
    }
    auto rollbackAll = [&] {
        for (evs::TDBObject *db : dbs)
            if (db->Connected)
                db->Db().rollback();
    };
    if (!statementError.empty()) {
        rollbackAll();
        a->GroupId = a->ErrCode = -5;
        if (!a->Waiting)
            platform::log::error("Событие не записано (вид " + std::to_string(a->Kind) + "): " + statementError);
        return;
    }
    if (ran.empty()) {
        // No database took it: a data-changing action without a waiter goes to the reserve file.
        rollbackAll();
        if (a->Waiting) {
            a->GroupId = a->ErrCode = -4;
            return;
        }
    }
    bool missMain = std::find(ran.begin(), ran.end(), pair.MainDB.get()) == ran.end();
    bool missReserve = pair.Reserving && std::find(ran.begin(), ran.end(), pair.ReserveDB.get()) == ran.end();
    if (a->Reservable && (missMain || missReserve)) {
        if (reserve_.AppendAction(*a, missMain, missReserve) != 0) {
            if (!ran.empty()) {
                rollbackAll();
                a->GroupId = a->ErrCode = -5;
                platform::log::error("Ошибка записи в резервный файл: " + reserve_.Path());
                return;
            }
            ++lost_;
            platform::log::error("Событие потеряно: нет ни БД, ни резервного файла " + reserve_.Path());
            return;
        }
    }
    for (evs::TDBObject *db : ran) {
        try {
            db->Db().commit();
        } catch (const fb::Error &e) {
            db->Db().rollback();
            if (e.connectionLost())
                lose(db, e.what());
            if (a->Reservable)
                reserve_.AppendAction(*a, db == pair.MainDB.get(), db != pair.MainDB.get());
        }
    }
    if (!a->Waiting)
        a->ErrCode = 0;
}

void TDBThread::DrainWithoutDatabase() {
    std::deque<TEventObject *> items;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items.swap(queue_);
    }
    for (TEventObject *a : items) {
        if (a->Waiting) {
            a->GroupId = a->ErrCode = -4;
            HandBack(a);
            continue;
        }
        if (a->Reservable && reserve_.AppendAction(*a, true, Config.DBPair.Reserving) != 0) {
            ++lost_;
            platform::log::error("Событие потеряно: нет ни БД, ни резервного файла " + reserve_.Path());
        }
        delete a;
    }
}

} // namespace jec
