/*
 * Deletes old events, and the receipts of the same age, from both databases of a pair on a
 * detached thread. Start copies the connection settings into objects that the thread keeps for
 * itself, so the writer's connections and transactions are not touched. The thread waits,
 * connects, deletes in one transaction per database and reports through the shared CleanerState; a
 * stop is noticed between these steps, not inside a delete. A count under g_mutex tells WaitAll
 * when the last cleaner has ended.
 */
#include "Tdbclrthread.h"

#include "EventActions.h"
#include "Platform/Log.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace jec {

namespace {
std::mutex g_mutex;
std::condition_variable g_cv;
int g_running = 0;

// Both deletes share one transaction, so an error in either undoes both; it is logged and left to
// the next run.
void clean(evs::TDBObject &db, double cutOff, const char *label) {
    try {
        int32_t d;
        uint32_t t;
        evs::DateTimeToIBDateTime(cutOff, d, t);
        db.Db().start();
        db.Db().exec("DELETE FROM LIST_EVENTS WHERE EVENT_TIMESTAMP < ?", {fb::Timestamp{d, t}});
        // Receipts of clients not heard of since then go too.
        if (db.HasReceipts)
            db.Db().exec("DELETE FROM CLIENT_RECEIPTS WHERE RECEIPT_TIME < ?", {fb::Timestamp{d, t}});
        db.Db().commit();
    } catch (const fb::Error &e) {
        db.Db().rollback();
        platform::log::warning(std::string("Очистка старых событий (") + label + "): " + e.what());
    }
}
} // namespace

int TDBClrThread::waitMs() {
    if (const char *e = std::getenv("VERAN_JEVENTS_CLEANER_WAIT_MS"); e && *e)
        return std::max(0, std::atoi(e));
    return 300000;
}

void TDBClrThread::Start(const std::shared_ptr<CleanerState> &state, const evs::TDataBaseObject &pair,
                         int storageDays) {
    auto main = std::make_shared<evs::TDBObject>();
    auto reserve = std::make_shared<evs::TDBObject>();
    main->AssignSettings(*pair.MainDB);
    reserve->AssignSettings(*pair.ReserveDB);
    bool reserving = pair.Reserving;
    // Set before the thread exists, so that a caller testing idle right after Start already sees a
    // run.
    state->idle = false;
    state->stop = false;
    state->finished = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        ++g_running;
    }
    std::thread([state, main, reserve, reserving, storageDays] {
        auto stopped = [&] { return state->stop.load(); };
        // Sleeps in short pieces to notice a stop soon: a wait of 120 ms runs as 50, 50 and 20.
        for (int waited = 0; waited < waitMs() && !stopped(); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, waitMs() - waited)));
        if (!stopped()) {
            double cutOff = nowUtc() - storageDays;
            main->Connect(false);
            if (reserving && !stopped())
                reserve->Connect(false);
            if (!stopped() && main->Connected)
                clean(*main, cutOff, "основная БД");
            if (!stopped() && reserving && reserve->Connected)
                clean(*reserve, cutOff, "резервная БД");
            main->Disconnect();
            reserve->Disconnect();
        }
        state->idle = true;
        state->finished = true;
        std::lock_guard<std::mutex> lock(g_mutex);
        --g_running;
        g_cv.notify_all();
    }).detach();
}

void TDBClrThread::WaitAll(int timeoutMs) {
    std::unique_lock<std::mutex> lock(g_mutex);
    g_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_running == 0; });
}

} // namespace jec
