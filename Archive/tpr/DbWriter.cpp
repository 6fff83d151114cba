/*
 * Decides which incoming states become archive samples and stores them in one or more copies of a
 * database. post queues changes under queueMutex_; the thread made by start executes run, which
 * drains the queue, applies the edge, change, period and schedule rules and collects entries in
 * pending_. flush then offers these to each copy separately: store writes to the database or else
 * to the copy's buffer file, and what neither takes waits in the copy's backlog. Parameter,
 * control and copy state has no lock and belongs to the writer thread while it runs.
 */
#include "DbWriter.h"

#include "Platform/Cp1251.h"
#include "Platform/InstallSettings.h"
#include "Platform/FileTime.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace tpr {

namespace {
constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kTicksPerSec = 10000000;
// Interval between two cleanups of a copy that stays online.
constexpr int64_t kHour = 3600 * kTicksPerSec;
// A stored chunk is extended until it holds this many samples or spans this long.
constexpr size_t kMaxChunkEntries = 256;
constexpr int64_t kMaxChunkSpan = 60 * kTicksPerSec;

// States 0 to 4 are good; anything above counts as an error for the edge rules and blocks groups
// that write under a control.
bool isGood(const TPasspState &s) { return s.State <= 4; }
bool isOn(const TPasspState &s) {
    // An analog value is on when it is not zero; for the other types the first byte decides.
    return s.ValueType == vtAnalog ? s.Value.AsFloat != 0.0f : s.Value.Bytes[0] != 0;
}
bool isLocalFile(const std::string &connection) {
    // "/data/a.fdb" and "a.fdb" are local, "host:/data/a.fdb" is not. A leading slash wins even if
    // a colon follows. Only local files are checked for existence or created.
    return !connection.empty() && (connection[0] == '/' || connection.find(':') == std::string::npos);
}
} // namespace

// Packs the address into one number: station from bit 32, type from bit 24, group from bit 16,
// number in the low 16 bits. Station 1, controller type 2, group 3, number 4 gives 0x102030004.
// For other types the group is cleared, so keys that differ only in group are the same.
uint64_t passportKey(uint8_t station, uint8_t type, uint8_t group, uint16_t number) {
    if (!isControllerPassport(type))
        group = 0;
    return (uint64_t(station) << 32) | (uint64_t(type) << 24) | (uint64_t(group) << 16) | number;
}

DbWriter::DbWriter(const TJDB &db, std::vector<WriterCopy> copies, int32_t localStation, WriterOptions options,
                   WriterReport report, bool live)
    : db_(db), localStation_(localStation), options_(options), report_(std::move(report)), live_(live) {
    // At least 1 MB, so a setting of 0 or less does not switch the limit off, as a limit of 0
    // would in BufferFile.
    const uint64_t limit = uint64_t(std::max<int32_t>(1, db.BufferLimitMB)) << 20;
    for (WriterCopy &c : copies)
        copies_.push_back(std::make_unique<Copy>(std::move(c), limit));
    if (!live_)
        return; // no parameters of its own: it keeps the storage time only
    // The local station is stored as 0. Changes given to post must carry keys built the same way,
    // or they match nothing.
    auto keyOf = [&](const TPasspKey &k) {
        uint8_t st = (k.StId == localStation_) ? 0 : k.StId;
        return passportKey(st, k.Type, k.GrId, k.PsId);
    };
    // Groups that share a control share one entry. The map holds indexes, not pointers, because
    // controls_ may move while it grows.
    auto addControl = [&](const TPasspKey &k) {
        uint64_t key = keyOf(k);
        if (!controlByKey_.count(key)) {
            controlByKey_[key] = controls_.size();
            controls_.push_back(Control{key, false, {}});
        }
    };
    db.ForEachParam([&](const TDBParam &p, const TDBGroupCfg &cfg) {
        if (p.ParID <= 0)
            return;
        Param s;
        s.id = p.ParID;
        s.key = keyOf(p.Key);
        // The address is kept here and as the key of byCfg_, so the group's settings must not move
        // or go away while the writer exists.
        s.cfg = &cfg;
        // Several parameters may have the same key. The index stored here also selects the
        // parameter's list in pending_, in a batch and in a copy's open chunks and backlog, so
        // params_ must not be reordered.
        paramsByKey_[s.key].push_back(params_.size());
        byCfg_[&cfg].push_back(params_.size());
        params_.push_back(s);
        if (cfg.WrOnDiscr)
            addControl(cfg.DiscrPassp);
        if (cfg.WrOnEdge)
            addControl(cfg.EdgePassp);
    });
    pending_.resize(params_.size());
}

// Joins the thread without writing breakpoints; destroying a std::thread that is still joinable
// would end the program.
DbWriter::~DbWriter() { stop(false); }

// True only when all copies are connected, and also when there are none.
bool DbWriter::online() const {
    for (const auto &c : copies_)
        if (!c->online)
            return false;
    return true;
}

// Keys whose changes matter to this writer: those of its parameters, then those of controls that
// are not parameters as well, so no key appears twice.
std::vector<uint64_t> DbWriter::keys() const {
    std::vector<uint64_t> k;
    for (const auto &[key, list] : paramsByKey_)
        k.push_back(key);
    for (const Control &c : controls_)
        if (!paramsByKey_.count(c.key))
            k.push_back(c.key);
    return k;
}

// changed takes its percentage of this scale instead of the last written value. An unknown key is
// ignored.
void DbWriter::setScale(uint64_t key, double scale) {
    auto it = paramsByKey_.find(key);
    if (it != paramsByKey_.end())
        for (size_t i : it->second)
            params_[i].scale = scale;
}

void DbWriter::log(const std::string &s) const {
    // The callback may be absent. Logging happens along the path of run, so the callback executes
    // on the writer thread and holds up storing while it works.
    if (report_.log)
        report_.log(s);
}

void DbWriter::event(const std::string &s) const {
    if (report_.event)
        report_.event(s);
}

// Does nothing while a thread exists. Clearing stopping_ lets the writer start again after a stop.
void DbWriter::start() {
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

// The writer still handles the queued changes and does a last forced flush before it ends. A
// second call returns early, as the thread is no longer joinable.
void DbWriter::stop(bool breakpoints) {
    {
        std::lock_guard lock(queueMutex_);
        if (!thread_.joinable())
            return;
        stopping_ = true;
        writeBreakpoints_ = breakpoints && !db_.NoBreakpoints;
    }
    // Outside the lock: run needs queueMutex_ to finish, so joining while holding it would never
    // return.
    queueCv_.notify_all();
    thread_.join();
}

// Never waits for the database. When the queue is full the new change is dropped and counted, not
// the oldest one.
void DbWriter::post(const TPasspState &state, uint64_t key) {
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.size() >= options_.queueLimit) {
            ++dropped_;
            return;
        }
        queue_.push_back(Change{state, key});
        if (queue_.size() > 1)
            return; // the writer is already awake for the first one
    }
    queueCv_.notify_one();
}

// Asks for a forced flush and waits until the queue, the current pass, the pending entries and the
// backlogs are all finished. Samples in a buffer file count as done. False means the time ran out.
bool DbWriter::waitIdle(int timeoutMs) {
    std::unique_lock lock(queueMutex_);
    flushNow_ = true;
    queueCv_.notify_all();
    return idleCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return queue_.empty() && !busy_ && !flushNow_ && pendingAtomic_ == 0; });
}

// ---- rules ----

bool DbWriter::allowed(const Param &p) const {
    if (p.cfg->NotWrite)
        return false;
    // The group may be written only while its control has the wanted value. A control that is
    // unknown, has not reported yet or is in error blocks writing.
    if (p.cfg->WrOnDiscr) {
        uint8_t st = p.cfg->DiscrPassp.StId == localStation_ ? 0 : p.cfg->DiscrPassp.StId;
        auto it = controlByKey_.find(passportKey(st, p.cfg->DiscrPassp.Type, p.cfg->DiscrPassp.GrId,
                                                 p.cfg->DiscrPassp.PsId));
        if (it == controlByKey_.end())
            return false;
        const Control &c = controls_[it->second];
        // WrUnderOne selects which side permits: true needs the control on, false needs it off.
        if (!c.has || !isGood(c.state) || isOn(c.state) != p.cfg->WrUnderOne)
            return false;
    }
    return true;
}

// Compares the current state with the last recorded sample, not with the previous state, so a slow
// drift is noticed once it adds up to the threshold.
bool DbWriter::changed(const Param &p, double sensitivity, bool compareTime) const {
    if (!p.hasWritten)
        return true;
    const TPasspState &c = p.current;
    const TArchiveSample &w = p.lastWritten;
    // A different quality, state or type counts as a change whatever the value.
    if (c.Quality != w.TagQuality || c.State != w.PasspQuality || c.ValueType != w.ValueType)
        return true;
    if (compareTime && c.Time != w.TimeStamp)
        return true;
    // Non-analog values are compared as on or off by their first byte; for text the integer value
    // is compared too.
    if (c.ValueType != vtAnalog)
        return (c.Value.Bytes[0] != 0) != (w.Value.Bytes[0] != 0) || (c.ValueType == vtText && c.Value.AsInt != w.Value.AsInt);
    const double d = std::fabs(double(c.Value.AsFloat) - double(w.Value.AsFloat));
    // d is NaN if either value is: going to or from NaN is a change, staying NaN is not.
    if (std::isnan(d))
        return std::isnan(c.Value.AsFloat) != std::isnan(w.Value.AsFloat);
    // Sensitivity is a percentage of the scale, or of the last written value if no scale is set.
    // With scale 200 and sensitivity 0.5 the difference must exceed 1.0. Sensitivity 0 accepts any
    // difference.
    const double base = p.scale > 0 ? p.scale : std::fabs(double(w.Value.AsFloat));
    return d > sensitivity / 100.0 * base || (sensitivity <= 0 && d > 0);
}

// Adds one entry to the parameter's pending list. A breakpoint entry carries value 0 and state 255
// and leaves lastWritten as it was, so it is no basis for later comparisons.
void DbWriter::record(Param &p, int64_t now, bool breakpoint) {
    // Rounds down to the unit of record time, then moves on by one unit if that is not later than
    // the previous record. Several samples of one parameter in the same pass thus get distinct,
    // rising times, on which the chunks and the backlog rely.
    int64_t t = now - now % archivedb::kTicksPerFbUnit;
    if (t <= p.lastRecordTime)
        t = p.lastRecordTime + archivedb::kTicksPerFbUnit;
    archivedb::Entry e;
    e.recordTime = t;
    if (breakpoint) {
        e.sample.TimeStamp = now;
        e.sample.TagQuality = 0;
        e.sample.PasspQuality = 255;
        e.sample.ValueType = p.hasCurrent ? p.current.ValueType : uint8_t(vtAnalog);
        e.sample.Value.AsInt = 0;
    } else {
        e.sample.TimeStamp = p.current.Time;
        e.sample.TagQuality = p.current.Quality;
        e.sample.PasspQuality = p.current.State;
        e.sample.ValueType = p.current.ValueType;
        e.sample.Value.AsInt = p.current.Value.AsInt;
        p.lastWritten = e.sample;
        p.hasWritten = true;
        p.lastWriteTime = now;
    }
    p.lastRecordTime = t;
    // The index comes from the address, so p must be an element of params_ and never a copy.
    pending_[size_t(&p - params_.data())].push_back(e);
    ++pendingCount_;
}

// One change can act twice: as a control it may trigger groups that write on an edge, and as a
// parameter value it may be recorded itself.
void DbWriter::handle(const Change &c, int64_t now) {
    auto cit = controlByKey_.find(c.key);
    if (cit != controlByKey_.end()) {
        Control &ctl = controls_[cit->second];
        const bool had = ctl.has;
        const TPasspState prev = ctl.state;
        // Stored before the edge rules run, so that allowed already judges by the new state if the
        // same control also permits writing.
        ctl.state = c.state;
        ctl.has = true;
        // The first state seen has nothing to compare with and is no edge.
        if (had) {
            // On and off edges need good states on both sides; moving into or out of error is
            // judged by state alone.
            const bool leading = isGood(prev) && isGood(c.state) && !isOn(prev) && isOn(c.state);
            const bool falling = isGood(prev) && isGood(c.state) && isOn(prev) && !isOn(c.state);
            const bool toError = isGood(prev) && !isGood(c.state);
            const bool fromError = !isGood(prev) && isGood(c.state);
            for (auto &[cfg, list] : byCfg_) {
                if (!cfg->WrOnEdge)
                    continue;
                const TPasspKey &k = cfg->EdgePassp;
                if (passportKey(k.StId == localStation_ ? 0 : k.StId, k.Type, k.GrId, k.PsId) != c.key)
                    continue;
                if (!((leading && cfg->OnLeadingEdge) || (falling && cfg->OnFallingEdge) ||
                      (toError && cfg->OnToError) || (fromError && cfg->OnFromError)))
                    continue;
                // Records the values the parameters hold at this moment, whether or not they
                // changed; parameters without a value yet are skipped.
                for (size_t i : list)
                    if (params_[i].hasCurrent && allowed(params_[i]))
                        record(params_[i], now);
            }
        }
    }
    auto it = paramsByKey_.find(c.key);
    if (it == paramsByKey_.end())
        return;
    for (size_t i : it->second) {
        Param &p = params_[i];
        p.current = c.state;
        p.hasCurrent = true;
        const TDBGroupCfg &cfg = *p.cfg;
        // The current state was updated above even if nothing is recorded here, because the
        // period, schedule and edge rules use it later.
        if (!cfg.WrOnChanges || db_.Type != dbkOrdinary || !allowed(p))
            continue;
        // A repeat with the time stamp of the last written sample is skipped even if its value
        // differs.
        if (cfg.IgnrSmTm && p.hasWritten && p.current.Time == p.lastWritten.TimeStamp)
            continue;
        if (changed(p, cfg.ChangesSensitivity, false))
            record(p, now);
    }
}

// Called at each pass of run, so a period shorter than the pass interval cannot be met.
void DbWriter::periodic(int64_t now) {
    for (Param &p : params_) {
        const TDBGroupCfg &cfg = *p.cfg;
        if (!cfg.WrOnPeriod || !p.hasCurrent)
            continue;
        const int64_t period = std::max<int64_t>(1, cfg.PeriodMsec) * kTicksPerMs;
        // The first pass with a value is due at once. After that, moments lie on multiples of the
        // period: with 1000 ms, or 10,000,000 ticks, and now = 25,000,000, the next is 30,000,000.
        // Missed periods are not made up.
        if (p.nextPeriod == 0)
            p.nextPeriod = now - now % period;
        if (now < p.nextPeriod)
            continue;
        p.nextPeriod = now - now % period + period;
        if (!allowed(p))
            continue;
        bool write = !cfg.WrOnlyChanges || changed(p, cfg.PeriodSensitivity, cfg.CompareTime);
        // Writes an unchanged value again once the last write is MaxPeriodSecs old.
        if (!write && cfg.UseMaxPeriod && now - p.lastWriteTime >= int64_t(cfg.MaxPeriodSecs) * kTicksPerSec)
            write = true;
        if (write)
            record(p, now);
    }
}

// Fires for moments after the previous pass and up to this one, so adjoining intervals neither
// miss nor repeat a moment. A group records once per pass even if several of its items fall in the
// interval.
void DbWriter::schedules(int64_t now) {
    if (lastTick_ == 0 || now <= lastTick_)
        return;
    // Schedules are in local time, while the ticks are UTC.
    const QDateTime from = platform::qDateTimeFromFileTime(lastTick_).toLocalTime();
    const QDateTime to = platform::qDateTimeFromFileTime(now).toLocalTime();
    for (auto &[cfg, list] : byCfg_) {
        if (!cfg->WrOnSchedule || cfg->Schedule.Items.empty())
            continue;
        bool fire = false;
        // Walks all dates touched, since a pass can span midnight or several days.
        for (QDate d = from.date(); d <= to.date() && !fire; d = d.addDays(1))
            for (const TScheduleItem &it : cfg->Schedule.Items) {
                // Type 1 matches the day of the week, Monday being 1 in Qt, and type 2 the day of
                // the month, so an item for day 31 does not fire in shorter months. Other types
                // fire daily.
                if ((cfg->Schedule.Type == 1 && d.dayOfWeek() != it.Day) || (cfg->Schedule.Type == 2 && d.day() != it.Day))
                    continue;
                // Time is a fraction of a day: 0.25 gives 21,600,000 ms, which is 06:00. The
                // modulo keeps a value that rounds up to a full day within QTime's range.
                QDateTime moment(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(it.Time * 86400000.0)) % 86400000));
                if (from < moment && moment <= to) {
                    fire = true;
                    break;
                }
            }
        if (fire)
            for (size_t i : list)
                if (params_[i].hasCurrent && allowed(params_[i]))
                    record(params_[i], now);
    }
}

// ---- storing ----

bool DbWriter::connect(Copy &c) {
    const TDBIBCfg &cfg = *c.settings.cfg;
    if (cfg.Password.empty() && !install::available()) {
        log("Нет связи с " + c.name(db_.Name) + ": " + install::missingText());
        return false;
    }
    const std::string &connection = c.settings.connection;
    c.conn = std::make_unique<archivedb::ArchiveConnection>(connection, platform::toCp1251(cfg.UserName),
                                                            platform::toCp1251(cfg.Password));
    try {
        c.conn->open();
    } catch (const std::exception &e) {
        bool created = false;
        // A missing local file is created only if the settings allow it and a create callback
        // exists. An empty string from the callback means success, and the open is then tried
        // again.
        if (db_.AutoCreate && isLocalFile(connection) && !QFileInfo::exists(QString::fromStdString(connection)) &&
            report_.create) {
            std::string err = report_.create(db_, connection);
            if (err.empty()) {
                log("Создан файл " + c.name(db_.Name));
                try {
                    c.conn->open();
                    created = true;
                } catch (const std::exception &e2) {
                    log("Нет связи с " + c.name(db_.Name) + ": " + e2.what());
                }
            } else {
                log("Не удалось создать файл " + c.name(db_.Name) + ": " + err);
            }
        }
        if (!created) {
            // Reported once per outage, not at every retry; offlineReported is cleared when the
            // connection returns.
            if (!c.offlineReported) {
                log("Нет связи с " + c.name(db_.Name) + ": " + e.what());
                event("Нет связи с " + c.name(db_.Name) + ", запись в буферный файл");
                c.offlineReported = true;
            }
            c.conn.reset();
            return false;
        }
    }
    c.online = true;
    if (c.offlineReported) {
        c.offlineReported = false;
        log("Связь с " + c.name(db_.Name) + " восстановлена");
        event("Связь с " + c.name(db_.Name) + " восстановлена");
    }
    return true;
}

// Moves the buffered batches into the database. An exception from writeChunks leaves before
// remove, so the file stays and is replayed from its start at the next connection.
void DbWriter::replay(Copy &c) {
    if (!c.buffer.exists())
        return;
    size_t n = c.buffer.replay([&](const std::vector<archivedb::Chunk> &chunks) {
        c.conn->writeChunks(chunks, db_.Compressed);
        for (const auto &ch : chunks)
            stored_ += ch.entries.size();
    });
    c.buffer.remove();
    // The file is empty again, so reaching its limit later deserves a new message.
    c.fullReported = false;
    log("В " + c.name(db_.Name) + " перенесено записей буферного файла: " + std::to_string(n));
}

// Drops day tables past the storage time. With StorageDays 2 on the 10th the cutoff is the 8th:
// tables before it go, and the 8th, 9th and 10th stay.
void DbWriter::cleanup(Copy &c, int64_t now) {
    // Set before the work, so a failed cleanup also waits an hour before the next try from run.
    c.lastCleanup = now;
    if (!db_.LimitStorage || db_.StorageDays <= 0 || !c.conn)
        return;
    archivedb::Day cutoff = archivedb::dayOfFileTime(now);
    for (int i = 0; i < db_.StorageDays; ++i)
        cutoff = archivedb::previousDay(cutoff);
    try {
        for (const archivedb::Day &d : std::vector<archivedb::Day>(c.conn->dayTables(true).begin(),
                                                                    c.conn->dayTables().end())) {
            // Stopping here relies on the tables being listed oldest first.
            if (!(d < cutoff))
                break;
            c.conn->dropDayTable(d);
            log("Из " + c.name(db_.Name) + " удалена таблица " + archivedb::dayTableName(d));
        }
    } catch (const std::exception &e) {
        log("Не удалось удалить старые данные " + c.name(db_.Name) + ": " + e.what());
    }
}

// Groups each parameter's entries into chunks. With extend, the first chunk begins with the copy's
// open entries, so it holds samples already stored as well as new ones.
std::vector<archivedb::Chunk> DbWriter::buildChunks(const std::vector<std::vector<archivedb::Entry>> &batch,
                                                    const Copy *extend) const {
    std::vector<archivedb::Chunk> chunks;
    for (size_t i = 0; i < params_.size() && i < batch.size(); ++i) {
        if (batch[i].empty())
            continue;
        const int32_t id = params_[i].id;
        archivedb::Chunk cur{id, extend && i < extend->open.size() ? extend->open[i] : std::vector<archivedb::Entry>{}};
        for (const archivedb::Entry &e : batch[i]) {
            if (!cur.entries.empty()) {
                const archivedb::Entry &first = cur.entries.front();
                // A chunk that starts at 10:00:00 takes a sample of 10:00:59, while one of
                // 10:01:00 starts the next chunk; so does the 257th entry. A chunk never crosses a
                // day, because the tables are kept by day.
                if (cur.entries.size() >= kMaxChunkEntries || e.recordTime - first.recordTime >= kMaxChunkSpan ||
                    archivedb::dayOfFileTime(e.recordTime) != archivedb::dayOfFileTime(first.recordTime)) {
                    chunks.push_back(std::move(cur));
                    cur = archivedb::Chunk{id, {}};
                }
            }
            cur.entries.push_back(e);
        }
        chunks.push_back(std::move(cur));
    }
    return chunks;
}

// Setting lastConnectTry makes the next try wait for reconnectMsec unless a flush is forced.
void DbWriter::goOffline(Copy &c, int64_t now) {
    if (!c.offlineReported)
        event("Нет связи с " + c.name(db_.Name) + ", запись в буферный файл");
    c.offlineReported = true;
    c.online = false;
    c.conn.reset();
    c.lastConnectTry = now;
}

// True means this copy is finished with the batch, in the database or in its buffer file. On false
// the caller must keep the samples.
bool DbWriter::store(Copy &c, int64_t now, bool force, const std::vector<std::vector<archivedb::Entry>> &batch,
                     size_t count) {
    const std::string &connection = c.settings.connection;
    if (c.online && isLocalFile(connection) && !QFileInfo::exists(QString::fromStdString(connection))) {
        // The file was moved away under the open attachment: what is written there is lost to readers.
        log("Файл " + c.name(db_.Name) + " не найден: " + connection);
        goOffline(c, now);
    }
    if (!c.online && (force || now - c.lastConnectTry >= int64_t(options_.reconnectMsec) * kTicksPerMs)) {
        c.lastConnectTry = now;
        if (connect(c)) {
            try {
                // The replay comes before the new batch, so older samples are stored first and the
                // buffer file is gone before new data arrives.
                replay(c);
                cleanup(c, now);
            } catch (const std::exception &e) {
                log("Ошибка записи в " + c.name(db_.Name) + ": " + e.what());
                goOffline(c, now);
            }
        }
    }
    // A flush without samples still serves to reconnect and empty the buffer file.
    if (count == 0)
        return true;
    c.open.resize(params_.size());
    if (c.online) {
        // The open chunk of each parameter is written again with the new samples appended, so
        // that a day of samples takes few rows.
        std::vector<archivedb::Chunk> chunks = buildChunks(batch, &c);
        try {
            c.conn->writeChunks(chunks, db_.Compressed);
            // Counts the new samples only, not the open ones written a second time.
            stored_ += count;
            // The last chunk of each parameter stays open.
            std::unordered_map<int32_t, const archivedb::Chunk *> last;
            // Chunks of one parameter follow in time order, so the last assignment leaves the
            // newest. The pointers refer into chunks, which must not change until the copy below.
            for (const archivedb::Chunk &ch : chunks)
                last[ch.paramId] = &ch;
            for (size_t i = 0; i < params_.size(); ++i) {
                auto l = last.find(params_[i].id);
                if (l != last.end())
                    c.open[i] = l->second->entries;
            }
            return true;
        } catch (const std::exception &e) {
            // The batch is not lost: control goes on to the buffer file below.
            log("Ошибка записи в " + c.name(db_.Name) + ": " + e.what());
            goOffline(c, now);
        }
    }
    // Buffered chunks hold the new samples only and start chunks of their own, so that a replay
    // never replaces a stored chunk by a part of it.
    std::vector<archivedb::Chunk> chunks = buildChunks(batch, nullptr);
    std::string error;
    uint64_t lost = 0;
    const bool ok = c.buffer.append(chunks, error, &lost);
    if (lost > 0) {
        dropped_ += lost;
        if (!c.fullReported) {
            c.fullReported = true;
            const std::string text = "Буферный файл " + c.name(db_.Name) + " достиг предела " +
                                     std::to_string(c.buffer.limit() >> 20) +
                                     " МБ: старые значения удаляются, новые сохраняются";
            log(text);
            event(text);
        }
    }
    if (!ok) {
        log("Ошибка записи буферного файла " + c.buffer.path() + ": " + error);
        return false;
    }
    // lost can include samples of older records and so exceed count; the check keeps the unsigned
    // subtraction from wrapping. 100 samples with 30 lost add 70.
    buffered_ += count > lost ? count - lost : 0;
    // The buffered samples come after the open chunks, so those are closed and the next online
    // write starts new ones.
    for (auto &o : c.open)
        o.clear();
    return true;
}

// Copies are served independently: one that fails keeps its own backlog, and pending_ can be
// cleared for all of them afterwards.
void DbWriter::flush(int64_t now, bool force) {
    lastFlush_ = now;
    pending_.resize(params_.size());
    for (auto &cp : copies_) {
        Copy &c = *cp;
        if (c.backlogCount == 0) {
            if (store(c, now, force, pending_, pendingCount_))
                continue;
            c.backlog = pending_;
            c.backlogCount = pendingCount_;
        } else {
            // What its buffer file could not take before, then the new samples.
            c.backlog.resize(params_.size());
            // Appending keeps each list in time order, so its front is its oldest sample.
            for (size_t i = 0; i < params_.size(); ++i)
                c.backlog[i].insert(c.backlog[i].end(), pending_[i].begin(), pending_[i].end());
            c.backlogCount += pendingCount_;
            if (store(c, now, force, c.backlog, c.backlogCount)) {
                c.backlog.clear();
                c.backlogCount = 0;
                continue;
            }
        }
        // Kept in memory for the next try, within the change queue's bound: beyond it the
        // oldest samples go.
        while (c.backlogCount > options_.queueLimit) {
            // Finds the parameter whose front entry is the oldest of all; params_.size() stands
            // for none found.
            size_t oldest = params_.size();
            for (size_t i = 0; i < c.backlog.size(); ++i)
                if (!c.backlog[i].empty() && (oldest == params_.size() ||
                                              c.backlog[i].front().recordTime < c.backlog[oldest].front().recordTime))
                    oldest = i;
            if (oldest == params_.size())
                break;
            c.backlog[oldest].erase(c.backlog[oldest].begin());
            --c.backlogCount;
            ++dropped_;
        }
    }
    for (auto &p : pending_)
        p.clear();
    pendingCount_ = 0;
    size_t waiting = 0;
    for (const auto &c : copies_)
        waiting += c->backlogCount;
    // Lets waitIdle see under its lock whether samples are still waiting in memory.
    pendingAtomic_ = waiting;
}

// Body of the writer thread. Each pass takes the queue, applies the rules, flushes if needed and
// cleans up; the database is used without holding queueMutex_, so post is not held up by a slow
// connection.
void DbWriter::run() {
    lastTick_ = platform::fileTimeNowUtc();
    lastFlush_ = lastTick_;
    flush(lastTick_, true); // connect at once
    const int64_t flushTicks = int64_t(options_.flushMsec) * kTicksPerMs;
    for (;;) {
        std::deque<Change> batch;
        bool stop = false, flushNow = false;
        {
            // busy_ is cleared and set again under the same lock that takes the queue, so waitIdle
            // cannot see an empty queue while its changes are still being handled.
            std::unique_lock lock(queueMutex_);
            busy_ = false;
            idleCv_.notify_all();
            queueCv_.wait_for(lock, std::chrono::milliseconds(options_.tickMsec),
                              [&] { return stopping_ || !queue_.empty() || flushNow_; });
            // Swapping leaves an empty queue, so the next post wakes the thread again.
            batch.swap(queue_);
            stop = stopping_;
            flushNow = flushNow_;
            busy_ = true;
        }
        // One time for the whole pass: all rules judge by the same moment.
        const int64_t now = platform::fileTimeNowUtc();
        for (const Change &c : batch)
            handle(c, now);
        periodic(now);
        schedules(now);
        lastTick_ = now;
        size_t waiting = pendingCount_;
        for (const auto &c : copies_)
            waiting += c->backlogCount;
        pendingAtomic_ = waiting;
        if (stop) {
            // Marks the end of recording for parameters that have a written sample; the queue has
            // been handled by then, so the mark follows their last value.
            if (writeBreakpoints_)
                for (Param &p : params_)
                    if (p.hasWritten)
                        record(p, now, true);
            flush(now, true);
            break;
        }
        // Flushes by time or by amount, whichever comes first.
        const bool due = now - lastFlush_ >= flushTicks || pendingCount_ >= options_.flushSamples;
        bool retry = false;
        // Wakes a flush early for an offline copy that has a buffer file to replay, or for a
        // writer that only keeps the storage time and must connect to clean up.
        for (const auto &c : copies_)
            retry = retry || (!c->online && (c->buffer.exists() || !live_) &&
                              now - c->lastConnectTry >= int64_t(options_.reconnectMsec) * kTicksPerMs);
        if (flushNow || due || retry)
            flush(now, flushNow);
        for (auto &c : copies_)
            if (c->online && now - c->lastCleanup >= kHour)
                cleanup(*c, now);
        if (flushNow) {
            std::lock_guard lock(queueMutex_);
            // Cleared only after the flush, as waitIdle takes the cleared flag as a sign that its
            // request was carried out.
            flushNow_ = false;
        }
    }
    std::lock_guard lock(queueMutex_);
    // Releases a caller still in waitIdle when the thread ends.
    busy_ = false;
    flushNow_ = false;
    idleCv_.notify_all();
}

} // namespace tpr
