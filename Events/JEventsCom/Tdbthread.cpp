/*
 * Runs the events writer of one project: a thread that takes actions from a bounded queue in
 * batches and stores them in the connected databases. RunBatch puts what a database misses into
 * the reserve file, commits and then answers. RunAhead flushes the whole batch to the reserve
 * file, answers, and leaves the transactions open for Settle to commit. An open transaction must
 * therefore be settled or dropped before a RunBatch or a replay. Finish ends the actions: those a
 * caller waits for are handed back, the others are answered through OnStored and deleted.
 */
#include "Tdbthread.h"

#include "JLoggerDBCall.h"
#include "Platform/Log.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <future>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace jec {

namespace {
long long nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}
const char *dbLabel(const evs::TDBEvents &c, const evs::TDBObject *db) {
    return db == c.DBPair.MainDB.get() ? "основная" : "резервная";
}
bool fileExists(const std::string &path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).exists();
}
} // namespace

int TDBThread::reconnectPeriodMs() {
    // Never below 50 ms; text that is not a number counts as 0 and so gives 50.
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
    reserve_.SetShareGroup(ReserveFileGroup);
    thread_ = std::thread([this] {
        try {
            Execute();
        } catch (const std::exception &e) {
            platform::log::error(std::string("Поток записи событий: ") + e.what());
        } catch (...) {
            platform::log::error("Поток записи событий: неизвестное исключение");
        }
        // Whatever happened, nobody waits for ever.
        {
            // Needed after Execute too: it may have returned before it reported ready, for
            // instance when terminate_ was set during the first connection, and WaitReady would
            // still be waiting.
            std::lock_guard<std::mutex> lock(readyMutex_);
            ready_ = true;
        }
        readyCv_.notify_all();
        std::vector<TEventObject *> left;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Moved out under the lock but finished without it, because HandBack locks the same
            // mutex.
            left.assign(queue_.begin(), queue_.end());
            queue_.clear();
        }
        for (TEventObject *a : left)
            a->GroupId = a->ErrCode = -4;
        Finish(left, std::vector<int>(left.size(), -4));
    });
}

void TDBThread::WaitReady() {
    std::unique_lock<std::mutex> lock(readyMutex_);
    readyCv_.wait(lock, [this] { return ready_.load(); });
}

// May be called again, since a joined thread is no longer joinable. The flag is set without the
// mutex, so a wake-up can be missed; the waits in Execute have time limits and notice it then.
void TDBThread::TerminateAndWait() {
    terminate_ = true;
    queueCv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// Takes over the action. 0 means queued; -1 means refused because the queue holds MaxBufferEvents
// or the writer is ending. A refused action has already been answered with -4, and is deleted
// unless a caller waits for it.
int TDBThread::Push(TEventObject *a) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (static_cast<int>(queue_.size()) < Config.DBPair.MaxBufferEvents && !terminate_) {
            // Numbered in the order of the queue, which is the order they are stored in.
            if (a->Reservable && !a->HasUid()) {
                // Numbered under the lock that also covers push_back. With two separate steps
                // number 8 could be queued before number 7, and the receipts take a client's
                // numbers in order.
                a->ClientKey = ownKey_;
                a->Seq = ++ownSeq_;
            }
            queue_.push_back(a);
            queueCv_.notify_one();
            return 0;
        }
    }
    a->GroupId = a->ErrCode = -4;
    // Called after the lock is released, because HandBack takes mutex_ again.
    Finish({a}, {-4});
    return -1;
}

// Waiting is cleared under the mutex that WaitHandedBack holds while testing it, so the wake-up is
// not lost. Once the mutex is free the caller may delete the action, so nothing may touch it after
// this.
void TDBThread::HandBack(TEventObject *a) {
    std::lock_guard<std::mutex> lock(mutex_);
    a->Waiting = 0;
    // Callers share one condition variable, so all are woken and each tests its own action.
    doneCv_.notify_all();
}

void TDBThread::WaitHandedBack(TEventObject *a) {
    std::unique_lock<std::mutex> lock(mutex_);
    doneCv_.wait(lock, [a] { return a->Waiting == 0; });
}

// f runs with the queue locked: it must be short and must not call Push or anything else that
// takes mutex_. A batch that was already taken is not seen.
void TDBThread::ForEachQueued(const std::function<void(const TEventObject &)> &f) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (TEventObject *a : queue_)
        f(*a);
}

// Tells whether the new connection may be used. A database whose schema could not be read is
// disconnected again and left to ReconnectCheck. One that merely has no receipts table is used,
// with a warning.
bool TDBThread::OnConnected(evs::TDBObject *db) {
    // What an earlier connection read of the receipts is read again; an older database gets them.
    receipts_[db].Reset();
    if (db->EnsureReceipts())
        return true;
    if (db->ProbeFailed) {
        // Taken for a database without receipts, it would have stored again what it holds.
        platform::log::error(std::string("БД событий (") + dbLabel(Config, db) +
                             "): не прочитана её схема, подключение будет повторено: " + db->FullFileName() + ": " +
                             db->ProbeError);
        db->Disconnect();
        return false;
    }
    platform::log::warning("БД событий без таблицы квитанций: повторно переданные события могут записаться дважды: " +
                           db->FullFileName());
    return true;
}

// The noted receipts are rolled back with the transaction; otherwise requests whose rows are gone
// would later pass for stored.
void TDBThread::Lose(evs::TDBObject *db, const std::string &why) {
    platform::log::error(std::string("Потеряно подключение к БД событий (") + dbLabel(Config, db) + "): " + why);
    db->Db().rollback();
    receipts_[db].RolledBack();
    db->Disconnect();
}

// With AutoCreate a failed connection is followed by one try to create the database, and then by a
// second connection whether or not the creation succeeded. ReconnectCheck does not create
// databases.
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
    if (db.Connected)
        OnConnected(&db);
    else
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
    // Set before ready_, because the owner asks for it as soon as WaitReady returns.
    connected_ = MainOn() || ReserveOn();
    {
        std::lock_guard<std::mutex> lock(readyMutex_);
        ready_ = true;
    }
    readyCv_.notify_all();
    if (!connected_)
        return; // the owner frees the writer
    // Older lines go in before the first queued request is stored. The quarantine is tried here
    // only, once per start.
    ReplayReserve();
    RetryQuarantine();
    // True when no reserve file is left. Whatever RunAhead then writes is the file's whole
    // content, and Settle may delete it after the commit; with older lines in it, deleting would
    // lose them.
    fileOurs_ = !fileExists(reserve_.Path());

    for (;;) {
        // Remembered before the check, so that a database which returns in this very turn is
        // noticed and gets its missed lines first.
        bool wasMain = MainOn(), wasReserve = ReserveOn();
        ReconnectCheck();
        if ((!wasMain && MainOn()) || (!wasReserve && ReserveOn()) || replayDue_) {
            // Before anything later is stored there: the receipts take a client's numbers in order.
            replayDue_ = false;
            // The replay commits its own batches on the same connections, so the open transactions
            // have to be finished first.
            Settle();
            ReplayReserve();
            fileOurs_ = !fileExists(reserve_.Path());
        }
        // Limits how long answered rows stay uncommitted under steady load, when the idle wait
        // further down does not run out.
        if (ahead_ && std::chrono::steady_clock::now() - aheadSince_ >= kSettleSpan)
            Settle();
        std::vector<TEventObject *> batch = TakeBatch();
        const size_t taken = batch.size();
        // When RunAhead returns false it has answered nothing of the batch, so the same actions go
        // through an ordinary turn.
        if (!batch.empty() && !(AheadPossible(batch) && RunAhead(batch))) {
            Settle();
            if (MainOn() || ReserveOn())
                RunBatch(batch);
            else
                DrainWithoutDatabase(batch);
            fileOurs_ = !fileExists(reserve_.Path());
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Leaves only with an empty queue: what was queued before the end is still worked off,
        // while Push already refuses new actions.
        if (terminate_ && queue_.empty())
            break;
        // Under load the callers just answered send again within a moment: a short wait lets
        // their requests join those that queued meanwhile, so that one commit takes them all.
        if (taken >= 2)
            queueCv_.wait_for(lock, kGatherWindow, [&] { return queue_.size() >= 2 * taken || terminate_; });
        // No new request for kSettleIdle: the rows answered ahead are committed now. The lock is
        // released for that, or each Push would block until the commit is done.
        if (ahead_ && !queueCv_.wait_for(lock, kSettleIdle, [this] { return !queue_.empty() || terminate_; })) {
            lock.unlock();
            Settle();
            lock.lock();
        }
        // Short even without requests, so that ReconnectCheck keeps running on an idle server.
        queueCv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return !queue_.empty() || terminate_; });
        if (terminate_ && queue_.empty())
            break;
    }
    Settle();
    Config.DBPair.MainDB->Disconnect();
    Config.DBPair.ReserveDB->Disconnect();
}

// Takes from the front, so actions are stored in the order they were queued. Once taken they no
// longer count towards MaxBufferEvents.
std::vector<TEventObject *> TDBThread::TakeBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t n = std::min(queue_.size(), kMaxBatch);
    std::vector<TEventObject *> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    return batch;
}

void TDBThread::ReconnectCheck() {
    evs::TDataBaseObject &pair = Config.DBPair;
    for (evs::TDBObject *db : {pair.MainDB.get(), pair.Reserving ? pair.ReserveDB.get() : nullptr}) {
        if (db && db->Connected && !db->Ping()) {
            platform::log::error(std::string("Потеряно подключение к БД событий (") + dbLabel(Config, db) +
                                 "): " + db->FullFileName());
            // Rows answered ahead that it held are kept by the reserve file for its return.
            if (ahead_) {
                // Without fileOurs_ the next Settle leaves the file alone, and replayDue_ makes
                // Execute settle the remaining database and replay in the same turn.
                fileOurs_ = false;
                replayDue_ = true;
            }
            receipts_[db].RolledBack();
            db->Disconnect();
        }
    }
    bool missing = !pair.MainDB->Connected || (pair.Reserving && !pair.ReserveDB->Connected);
    if (missing && nowMs() - lastAttemptMs_ >= reconnectPeriodMs()) {
        lastAttemptMs_ = nowMs();
        for (evs::TDBObject *db : {pair.MainDB.get(), pair.Reserving ? pair.ReserveDB.get() : nullptr}) {
            if (db && !db->Connected && db->Connect(false) && OnConnected(db))
                platform::log::info(std::string("Восстановлено подключение к БД событий (") + dbLabel(Config, db) +
                                    "): " + db->FullFileName());
        }
    }
}

void TDBThread::ReplayReserve() {
    if (!MainOn() && !ReserveOn())
        return;
    evs::TDataBaseObject &pair = Config.DBPair;
    evs::TDBObject *reserve = pair.Reserving ? pair.ReserveDB.get() : nullptr;
    // VERAN_JEVENTS_REPLAY_PAUSE_MS holds each committed batch a while (tests stop the server there).
    std::function<void(size_t)> pause;
    if (const char *e = std::getenv("VERAN_JEVENTS_REPLAY_PAUSE_MS"); e && std::atoi(e) > 0) {
        const int ms = std::atoi(e);
        pause = [ms](size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    }
    // The replay works on the writer's own receipt sets, so that both share one view of what each
    // database holds.
    size_t n = reserve_.Replay({pair.MainDB.get(), 'M', &receipts_[pair.MainDB.get()]},
                               {reserve, 'R', reserve ? &receipts_[reserve] : nullptr}, pause);
    if (n)
        platform::log::info("Из резервного файла записано строк: " + std::to_string(n));
}

void TDBThread::RetryQuarantine() {
    evs::TDataBaseObject &pair = Config.DBPair;
    evs::TDBObject *reserve = pair.Reserving ? pair.ReserveDB.get() : nullptr;
    const ReserveFile::QuarantineOutcome o = reserve_.RetryQuarantine(
        {pair.MainDB.get(), 'M', &receipts_[pair.MainDB.get()]}, {reserve, 'R', reserve ? &receipts_[reserve] : nullptr});
    // A quarantine from which no line could be stored is reported as well.
    if (o.present && OnQuarantineRetried)
        OnQuarantineRetried(o.stored, o.left);
}

namespace {
// These are answered from one database. Creating a group is not among them, because both databases
// need the group.
bool runsOnce(const TEventObject &a) {
    return a.Kind == akOpenGroup || a.Kind == akCtgGrpsList;
}

// One database's part of a turn.
struct DbPass {
    evs::TDBObject *db = nullptr;
    ClientReceipts *receipts = nullptr;
    uint8_t bit = 0;
    bool open = false;        // its transaction holds the batch
    std::string lost;         // the connection went (its text)
    std::vector<bool> applied; // stored there (now, or before: a request sent again)
    std::vector<bool> refused; // refused by the database
    std::vector<std::string> why;
};

// Runs the batch in a new transaction of the pass's database; actions refused before and those
// that run once elsewhere are left out.
// Ahead: in the transaction that is open (or a new one), whose receipts are written when it is settled.
void runPass(DbPass &p, const std::vector<TEventObject *> &batch, const std::vector<bool> &leaveOut,
             bool ahead = false) {
    const size_t n = batch.size();
    // Everything is reset, because RunBatch sends the same pass through here again when it repeats
    // a turn.
    p.open = false;
    p.lost.clear();
    p.applied.assign(n, false);
    p.refused.assign(n, false);
    p.why.assign(n, {});
    try {
        if (!ahead || !p.db->Db().inTransaction())
            p.db->Db().start();
        p.open = true;
        for (size_t i = 0; i < n; ++i) {
            if (leaveOut[i])
                continue;
            TEventObject *a = batch[i];
            // A request that was sent again counts as applied without being run, so its client
            // gets the answer 0 and no second row is made.
            if (a->HasUid() && p.receipts->Stored(*p.db, a->ClientKey, a->Seq)) {
                p.applied[i] = true;
                continue;
            }
            try {
                a->Run(*p.db);
                p.applied[i] = true;
                // Noted before the commit, so that a repeat within the same transaction is
                // recognised too. RolledBack takes the note back.
                if (a->HasUid())
                    p.receipts->Note(a->ClientKey, a->Seq);
            } catch (const fb::Error &e) {
                // Only a lost connection ends the pass. Any other error refuses this one action,
                // and the rest go on in the same transaction.
                if (e.connectionLost())
                    throw;
                p.refused[i] = true;
                p.why[i] = e.what();
            } catch (const std::exception &e) {
                p.refused[i] = true;
                p.why[i] = e.what();
            }
        }
        if (!ahead)
            p.receipts->Write(*p.db);
    } catch (const fb::Error &e) {
        // Also reached when starting the transaction or writing the receipts fails. It is only
        // recorded here, as the pass may be on a helper thread; the writer thread calls Lose
        // afterwards.
        p.lost = e.what();
        p.applied.assign(n, false);
    }
}

// Runs f for every pass, the passes at once on their own threads when parallel is set.
template <class F> void forPasses(std::vector<DbPass> &passes, bool parallel, F &&f) {
    if (!parallel || passes.size() < 2) {
        for (DbPass &p : passes)
            f(p);
        return;
    }
    // A pair has two databases, so there are at most two passes. f runs on two threads at once and
    // must change nothing that both passes share; get waits for the helper and passes on its
    // exception.
    auto other = std::async(std::launch::async, [&] { f(passes[1]); });
    f(passes[0]);
    other.get();
}
} // namespace

// One ordinary turn: run the batch in each connected database, repeat it without what was refused,
// write the missed lines to the reserve file, commit and answer. The file comes before the commit:
// after a crash between the two, the replay can use the receipts to tell what is stored, whereas a
// commit without the line would leave the other database short of rows that nothing records.
void TDBThread::RunBatch(const std::vector<TEventObject *> &batch) {
    evs::TDataBaseObject &pair = Config.DBPair;
    const size_t n = batch.size();
    std::vector<DbPass> passes;
    for (evs::TDBObject *db : {MainOn() ? pair.MainDB.get() : nullptr, ReserveOn() ? pair.ReserveDB.get() : nullptr}) {
        if (!db)
            continue;
        DbPass p;
        p.db = db;
        p.receipts = &receipts_[db];
        // Bit 1 stands for the main database and bit 2 for the reserve one, as linesFor and stored
        // expect.
        p.bit = db == pair.MainDB.get() ? 1 : 2;
        passes.push_back(std::move(p));
    }
    // The databases work at once on a batch of data-changing actions (which change nothing in
    // the action); groups, whose new ids come from the main database, and queries go one by one.
    bool parallel = true;
    for (const TEventObject *a : batch)
        parallel = parallel && (a->Kind == akAddEvent || a->Kind == akClearGroup || a->Kind == akSetDescr ||
                                a->Kind == akAckAlarm);
    auto endPass = [&](DbPass &p) {
        if (!p.lost.empty()) {
            Lose(p.db, p.lost);
            p.open = false;
        }
    };
    std::vector<bool> refused(n, false);
    std::vector<std::string> why(n);
    for (;;) {
        // Actions that run once go to the first database, the others to every one.
        std::vector<std::vector<bool>> leaveOut(passes.size(), refused);
        for (size_t k = 1; k < passes.size(); ++k)
            for (size_t i = 0; i < n; ++i)
                if (runsOnce(*batch[i]))
                    leaveOut[k][i] = true;
        if (parallel) {
            forPasses(passes, true,
                      [&](DbPass &p) { runPass(p, batch, leaveOut[static_cast<size_t>(&p - passes.data())]); });
        } else {
            for (size_t k = 0; k < passes.size(); ++k)
                runPass(passes[k], batch, leaveOut[k]);
        }
        for (DbPass &p : passes)
            endPass(p);
        // A run-once action whose database went runs on the other one, in its open transaction.
        if (passes.size() == 2 && !passes[0].lost.empty() && passes[1].open) {
            for (size_t i = 0; i < n; ++i) {
                if (!runsOnce(*batch[i]) || refused[i])
                    continue;
                try {
                    batch[i]->Run(*passes[1].db);
                    passes[1].applied[i] = true;
                } catch (const std::exception &e) {
                    passes[1].refused[i] = true;
                    passes[1].why[i] = e.what();
                }
            }
        }
        // Refused in one database but stored in another: the batch runs anew without it, so
        // that both databases keep the same.
        bool again = false;
        // Example: the main database refuses an action that the reserve one stored. Both roll back
        // and the next round leaves it out of both. If each database refuses it, or only one is
        // connected, it is stored nowhere and no repeat is needed. The loop ends, because each
        // repeat leaves out at least one more action.
        for (size_t i = 0; i < n; ++i) {
            bool refusedNow = false, storedSomewhere = false;
            for (const DbPass &p : passes) {
                refusedNow = refusedNow || p.refused[i];
                storedSomewhere = storedSomewhere || (p.open && p.applied[i]);
            }
            if (!refusedNow)
                continue;
            refused[i] = true;
            for (const DbPass &p : passes)
                if (p.refused[i])
                    why[i] = p.why[i];
            again = again || storedSomewhere;
        }
        if (!again)
            break;
        for (DbPass &p : passes) {
            if (p.open) {
                p.db->Db().rollback();
                p.receipts->RolledBack();
                p.open = false;
            }
        }
        // A database lost in this round was disconnected by endPass and takes no part in the next
        // one.
        std::vector<DbPass> still;
        for (DbPass &p : passes)
            if (p.db->Connected)
                still.push_back(std::move(p));
        passes = std::move(still);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!refused[i])
            continue;
        batch[i]->GroupId = batch[i]->ErrCode = -5;
        if (!batch[i]->Waiting)
            platform::log::error("Событие не записано (вид " + std::to_string(batch[i]->Kind) + "): " + why[i]);
    }
    // Both tests are needed: a rollback or a failed commit clears open but leaves applied as it
    // was.
    auto stored = [&](size_t i, uint8_t bit) {
        for (const DbPass &p : passes)
            if (p.bit == bit && p.open && p.applied[i])
                return true;
        return false;
    };

    // What a database misses goes to the reserve file, flushed before anything is committed.
    auto linesFor = [&](uint8_t missing) {
        std::vector<std::string> lines;
        for (size_t i = 0; i < n; ++i) {
            const TEventObject *a = batch[i];
            if (!a->Reservable || refused[i])
                continue;
            const bool missMain = (missing & 1) && !stored(i, 1);
            const bool missReserve = (missing & 2) && pair.Reserving && !stored(i, 2);
            if (missMain || missReserve)
                lines.push_back(ReserveFile::LineOf(*a, missMain, missReserve));
        }
        return lines;
    };
    std::vector<bool> kept(n, false);
    std::vector<std::string> lines = linesFor(3);
    if (!lines.empty()) {
        if (reserve_.AppendLines(lines) == lines.size()) {
            // Set for actions that needed no line as well. That does no harm, as the codes look at
            // kept only for actions that are in no database.
            for (size_t i = 0; i < n; ++i)
                kept[i] = batch[i]->Reservable && !refused[i];
        } else if (std::any_of(passes.begin(), passes.end(), [](const DbPass &p) { return p.open; })) {
            // As for one action: the append failed inside the transaction, so nothing is stored.
            platform::log::error("Ошибка записи в резервный файл: " + reserve_.Path());
            // Committing now would leave the absent database without these rows and without a line
            // to make up for them. When no transaction is open this branch is passed over, and the
            // actions end below with -4.
            for (DbPass &p : passes) {
                if (p.open) {
                    p.db->Db().rollback();
                    p.receipts->RolledBack();
                    p.open = false;
                }
            }
            for (size_t i = 0; i < n; ++i) {
                refused[i] = true;
                batch[i]->GroupId = batch[i]->ErrCode = -5;
            }
        }
    }
    // The commits run at once, so AfterCommit may be called on two threads at the same time.
    forPasses(passes, true, [&](DbPass &p) {
        if (!p.open)
            return;
        try {
            p.db->Db().commit();
            if (AfterCommit)
                AfterCommit(*p.db);
            p.receipts->Committed();
        } catch (const fb::Error &e) {
            p.lost = e.what();
        }
    });
    for (DbPass &p : passes) {
        if (!p.open || p.lost.empty())
            continue;
        // Not committed: that database misses the batch, from now on until it is back.
        Lose(p.db, p.lost);
        // Cleared before linesFor, which then sees the batch as missing there and makes lines with
        // this database's flag only. If the commit did reach the database before the connection
        // failed, the receipts keep the replay from adding the rows twice.
        p.open = false;
        std::vector<std::string> more = linesFor(p.bit);
        if (!more.empty() && reserve_.AppendLines(more) == more.size()) {
            for (size_t i = 0; i < n; ++i)
                kept[i] = kept[i] || (batch[i]->Reservable && !refused[i]);
        }
    }
    // 0 means stored in a database or kept in the reserve file, -5 refused, -4 neither.
    std::vector<int> codes(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const bool inDb = stored(i, 1) || stored(i, 2);
        if (refused[i])
            codes[i] = -5;
        else if (!inDb && !kept[i])
            codes[i] = -4;
        if (codes[i] == -4) {
            batch[i]->GroupId = batch[i]->ErrCode = -4;
            if (batch[i]->Reservable) {
                ++lost_;
                platform::log::error("Событие потеряно: нет ни БД, ни резервного файла " + reserve_.Path());
            }
        } else if (codes[i] == 0 && !batch[i]->Waiting) {
            batch[i]->ErrCode = 0;
        }
    }
    Finish(batch, codes);
}

bool TDBThread::AheadPossible(const std::vector<TEventObject *> &batch) const {
    const evs::TDataBaseObject &pair = Config.DBPair;
    // The replay after a crash leaves out what was committed only by the receipts of every database.
    if (!fileOurs_ || reserve_.Path().empty() || !MainOn() || !pair.MainDB->HasReceipts)
        return false;
    if (pair.Reserving && (!ReserveOn() || !pair.ReserveDB->HasReceipts))
        return false;
    // An action that a caller waits for needs its result from a database, and without a valid key
    // and number a replay could not tell a stored line from a missing one. One such action sends
    // the whole batch to RunBatch.
    for (const TEventObject *a : batch) {
        const bool data = a->Kind == akAddEvent || a->Kind == akClearGroup || a->Kind == akSetDescr ||
                          a->Kind == akAckAlarm;
        if (!data || a->Waiting || !a->Reservable || a->Seq <= 0 || !validClientKey(a->ClientKey))
            return false;
    }
    return true;
}

// Answers the batch as soon as its lines are flushed to the reserve file; the rows stay in
// transactions that later batches join, so one flush stands in for a commit in each database.
// After a crash the lines are still there, and the receipts leave out what had been committed.
// False means that nothing was answered and the actions still belong to the caller.
bool TDBThread::RunAhead(const std::vector<TEventObject *> &batch) {
    evs::TDataBaseObject &pair = Config.DBPair;
    const size_t n = batch.size();
    std::vector<DbPass> passes;
    for (evs::TDBObject *db : {pair.MainDB.get(), pair.Reserving ? pair.ReserveDB.get() : nullptr}) {
        if (!db)
            continue;
        DbPass p;
        p.db = db;
        p.receipts = &receipts_[db];
        passes.push_back(std::move(p));
    }
    // The lines go to the reserve file while the databases take the rows.
    std::vector<std::string> lines;
    lines.reserve(n);
    // The lines name each database in use, since none has committed yet.
    for (const TEventObject *a : batch)
        lines.push_back(ReserveFile::LineOf(*a, true, pair.Reserving));
    // Read before the append starts. If the file grows from 4000 to 4600 bytes and the batch
    // fails, CutTo brings it back to 4000.
    const long long before = reserve_.Size();
    const std::vector<bool> none(n, false);
    auto flushed = std::async(std::launch::async, [&] { return reserve_.AppendLines(lines) == lines.size(); });
    forPasses(passes, true, [&](DbPass &p) { runPass(p, batch, none, true); });
    // The append has to end here: its result decides the answer, and the lines are moved out
    // further down.
    bool kept = flushed.get();
    // A database lost, or an action refused by one database only: the batch runs as a turn of its own.
    bool own = !kept;
    std::vector<bool> refused(n, false);
    size_t refusedCount = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t refusing = 0;
        for (const DbPass &p : passes)
            refusing += p.refused[i] ? 1 : 0;
        // With two databases, an action refused by both is just left out and the batch can stay
        // ahead. Refused by one only, it sets own, because the other database holds a row that
        // must go.
        refused[i] = refusing == passes.size();
        refusedCount += refused[i] ? 1 : 0;
        own = own || (refusing > 0 && !refused[i]);
    }
    for (const DbPass &p : passes)
        own = own || !p.lost.empty();
    if (kept && (own || refusedCount > 0)) {
        // Lines of actions that are not stored leave the file again (a crash before that leaves
        // them to the replay, which puts them into the quarantine when they are refused again).
        kept = reserve_.CutTo(before);
        if (!kept)
            platform::log::error("Резервный файл не обрезан: " + reserve_.Path());
        own = own || !kept;
        if (!own) {
            std::vector<std::string> stored;
            for (size_t i = 0; i < n; ++i)
                if (!refused[i])
                    stored.push_back(std::move(lines[i]));
            // Only the lines of stored actions are written back after the cut. If each action was
            // refused there is nothing to write, which is no failure.
            own = !stored.empty() && reserve_.AppendLines(stored) != stored.size();
        }
    }
    if (own) {
        for (DbPass &p : passes) {
            if (!p.lost.empty()) {
                Lose(p.db, p.lost);
            } else if (p.db->Connected) {
                // This also undoes earlier batches that were answered ahead in the same
                // transaction; DropAhead brings them back from the reserve file.
                p.db->Db().rollback();
                p.receipts->RolledBack();
            }
        }
        DropAhead();
        return false;
    }
    if (!ahead_) {
        ahead_ = true;
        // The time of the first batch in the open transaction, not of the latest, so that steady
        // load cannot put off the commit in Execute.
        aheadSince_ = std::chrono::steady_clock::now();
    }
    std::vector<int> codes(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (refused[i]) {
            codes[i] = -5;
            batch[i]->GroupId = batch[i]->ErrCode = -5;
            platform::log::error("Событие не записано (вид " + std::to_string(batch[i]->Kind) +
                                 "): " + passes.front().why[i]);
        } else {
            batch[i]->ErrCode = 0;
        }
    }
    Finish(batch, codes);
    return true;
}

// Commits what was answered ahead and then deletes the reserve file, whose lines are stored by
// then. With nothing ahead it returns at once, so callers need not test.
void TDBThread::Settle() {
    if (!ahead_)
        return;
    ahead_ = false;
    evs::TDataBaseObject &pair = Config.DBPair;
    std::vector<DbPass> passes;
    for (evs::TDBObject *db : {pair.MainDB.get(), pair.Reserving ? pair.ReserveDB.get() : nullptr}) {
        if (!db || !db->Connected || !db->Db().inTransaction())
            continue;
        DbPass p;
        p.db = db;
        p.receipts = &receipts_[db];
        passes.push_back(std::move(p));
    }
    forPasses(passes, true, [&](DbPass &p) {
        try {
            // The receipts noted by the batches since the last commit are written here in one go.
            p.receipts->Write(*p.db);
            p.db->Db().commit();
            if (AfterCommit)
                AfterCommit(*p.db);
            p.receipts->Committed();
        } catch (const fb::Error &e) {
            p.lost = e.what();
        }
    });
    bool all = true;
    for (DbPass &p : passes) {
        if (p.lost.empty())
            continue;
        // Its rows stay in the reserve file until it is back.
        Lose(p.db, p.lost);
        all = false;
    }
    // The file goes only after each commit succeeded and when it holds nothing but these rows; one
    // that is already missing is fine. A crash before the deletion is harmless, as the replay
    // finds the receipts. Otherwise fileOurs_ stays false and ends answering ahead until Execute
    // finds the file gone.
    if (!all || !fileOurs_ || (::unlink(reserve_.Path().c_str()) != 0 && errno != ENOENT))
        fileOurs_ = false;
}

void TDBThread::DropAhead() {
    if (!ahead_)
        return;
    ahead_ = false;
    // The replay below may leave lines for a database that is away, so the file no longer counts
    // as the writer's to delete.
    fileOurs_ = false;
    // The rollbacks come before the replay, which needs connections without an open transaction.
    // RunAhead has usually done them already.
    for (evs::TDBObject *db : {Config.DBPair.MainDB.get(), Config.DBPair.ReserveDB.get()}) {
        if (db->Connected && db->Db().inTransaction()) {
            db->Db().rollback();
            receipts_[db].RolledBack();
        }
    }
    // What was answered ahead is in the reserve file: stored from there, once.
    ReplayReserve();
}

// With no database connected, data-changing actions are answered 0 once their lines are flushed;
// queries and waited-for actions get -4. The lines are written together or not at all, so one flag
// serves the batch.
void TDBThread::DrainWithoutDatabase(const std::vector<TEventObject *> &batch) {
    std::vector<std::string> lines;
    for (TEventObject *a : batch)
        if (!a->Waiting && a->Reservable)
            lines.push_back(ReserveFile::LineOf(*a, true, Config.DBPair.Reserving));
    const bool kept = !lines.empty() && reserve_.AppendLines(lines) == lines.size();
    std::vector<int> codes(batch.size(), -4);
    for (size_t i = 0; i < batch.size(); ++i) {
        TEventObject *a = batch[i];
        if (a->Waiting || !a->Reservable) {
            a->GroupId = a->ErrCode = -4;
        } else if (kept) {
            codes[i] = 0;
        } else {
            ++lost_;
            platform::log::error("Событие потеряно: нет ни БД, ни резервного файла " + reserve_.Path());
        }
    }
    Finish(batch, codes);
}

// codes runs parallel to batch. Afterwards no pointer in the batch may be used: the action is
// either deleted or back with its caller, who reads the result from the action's own fields
// instead of codes.
void TDBThread::Finish(const std::vector<TEventObject *> &batch, const std::vector<int> &codes) {
    std::vector<StoredAnswer> answers;
    for (size_t i = 0; i < batch.size(); ++i) {
        TEventObject *a = batch[i];
        if (a->Waiting) {
            HandBack(a);
            continue;
        }
        // A request numbered here came without a number of its client's.
        if (a->Session != 0)
            answers.push_back({a->Session, a->ClientKey == ownKey_ ? 0 : a->Seq, codes[i]});
        delete a;
    }
    if (!answers.empty() && OnStored)
        OnStored(std::move(answers));
}

} // namespace jec
