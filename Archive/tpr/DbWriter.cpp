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
constexpr int64_t kHour = 3600 * kTicksPerSec;
// A stored chunk is extended until it holds this many samples or spans this long.
constexpr size_t kMaxChunkEntries = 256;
constexpr int64_t kMaxChunkSpan = 60 * kTicksPerSec;

bool isGood(const TPasspState &s) { return s.State <= 4; }
bool isOn(const TPasspState &s) {
    return s.ValueType == vtAnalog ? s.Value.AsFloat != 0.0f : s.Value.Bytes[0] != 0;
}
bool isLocalFile(const std::string &connection) {
    return !connection.empty() && (connection[0] == '/' || connection.find(':') == std::string::npos);
}
} // namespace

uint64_t passportKey(uint8_t station, uint8_t type, uint8_t group, uint16_t number) {
    if (!isControllerPassport(type))
        group = 0;
    return (uint64_t(station) << 32) | (uint64_t(type) << 24) | (uint64_t(group) << 16) | number;
}

DbWriter::DbWriter(const TJDB &db, std::string connection, std::string bufferPath, int32_t localStation,
                   WriterOptions options, WriterReport report)
    : db_(db), connection_(std::move(connection)), buffer_(std::move(bufferPath)), localStation_(localStation),
      options_(options), report_(std::move(report)) {
    auto keyOf = [&](const TPasspKey &k) {
        uint8_t st = (k.StId == localStation_) ? 0 : k.StId;
        return passportKey(st, k.Type, k.GrId, k.PsId);
    };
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
        s.cfg = &cfg;
        paramsByKey_[s.key].push_back(params_.size());
        byCfg_[&cfg].push_back(params_.size());
        params_.push_back(s);
        if (cfg.WrOnDiscr)
            addControl(cfg.DiscrPassp);
        if (cfg.WrOnEdge)
            addControl(cfg.EdgePassp);
    });
}

DbWriter::~DbWriter() { stop(false); }

std::vector<uint64_t> DbWriter::keys() const {
    std::vector<uint64_t> k;
    for (const auto &[key, list] : paramsByKey_)
        k.push_back(key);
    for (const Control &c : controls_)
        if (!paramsByKey_.count(c.key))
            k.push_back(c.key);
    return k;
}

void DbWriter::setScale(uint64_t key, double scale) {
    auto it = paramsByKey_.find(key);
    if (it != paramsByKey_.end())
        for (size_t i : it->second)
            params_[i].scale = scale;
}

void DbWriter::log(const std::string &s) const {
    if (report_.log)
        report_.log(s);
}

void DbWriter::start() {
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void DbWriter::stop(bool breakpoints) {
    {
        std::lock_guard lock(queueMutex_);
        if (!thread_.joinable())
            return;
        stopping_ = true;
        writeBreakpoints_ = breakpoints && !db_.NoBreakpoints;
    }
    queueCv_.notify_all();
    thread_.join();
}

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
    if (p.cfg->WrOnDiscr) {
        uint8_t st = p.cfg->DiscrPassp.StId == localStation_ ? 0 : p.cfg->DiscrPassp.StId;
        auto it = controlByKey_.find(passportKey(st, p.cfg->DiscrPassp.Type, p.cfg->DiscrPassp.GrId,
                                                 p.cfg->DiscrPassp.PsId));
        if (it == controlByKey_.end())
            return false;
        const Control &c = controls_[it->second];
        if (!c.has || !isGood(c.state) || isOn(c.state) != p.cfg->WrUnderOne)
            return false;
    }
    return true;
}

bool DbWriter::changed(const Param &p, double sensitivity, bool compareTime) const {
    if (!p.hasWritten)
        return true;
    const TPasspState &c = p.current;
    const TArchiveSample &w = p.lastWritten;
    if (c.Quality != w.TagQuality || c.State != w.PasspQuality || c.ValueType != w.ValueType)
        return true;
    if (compareTime && c.Time != w.TimeStamp)
        return true;
    if (c.ValueType != vtAnalog)
        return (c.Value.Bytes[0] != 0) != (w.Value.Bytes[0] != 0) || (c.ValueType == vtText && c.Value.AsInt != w.Value.AsInt);
    const double d = std::fabs(double(c.Value.AsFloat) - double(w.Value.AsFloat));
    if (std::isnan(d))
        return std::isnan(c.Value.AsFloat) != std::isnan(w.Value.AsFloat);
    const double base = p.scale > 0 ? p.scale : std::fabs(double(w.Value.AsFloat));
    return d > sensitivity / 100.0 * base || (sensitivity <= 0 && d > 0);
}

void DbWriter::record(Param &p, int64_t now, bool breakpoint) {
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
    p.pending.push_back(e);
    ++pendingCount_;
}

void DbWriter::handle(const Change &c, int64_t now) {
    auto cit = controlByKey_.find(c.key);
    if (cit != controlByKey_.end()) {
        Control &ctl = controls_[cit->second];
        const bool had = ctl.has;
        const TPasspState prev = ctl.state;
        ctl.state = c.state;
        ctl.has = true;
        if (had) {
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
        if (!cfg.WrOnChanges || db_.Type != dbkOrdinary || !allowed(p))
            continue;
        if (cfg.IgnrSmTm && p.hasWritten && p.current.Time == p.lastWritten.TimeStamp)
            continue;
        if (changed(p, cfg.ChangesSensitivity, false))
            record(p, now);
    }
}

void DbWriter::periodic(int64_t now) {
    for (Param &p : params_) {
        const TDBGroupCfg &cfg = *p.cfg;
        if (!cfg.WrOnPeriod || !p.hasCurrent)
            continue;
        const int64_t period = std::max<int64_t>(1, cfg.PeriodMsec) * kTicksPerMs;
        if (p.nextPeriod == 0)
            p.nextPeriod = now - now % period;
        if (now < p.nextPeriod)
            continue;
        p.nextPeriod = now - now % period + period;
        if (!allowed(p))
            continue;
        bool write = !cfg.WrOnlyChanges || changed(p, cfg.PeriodSensitivity, cfg.CompareTime);
        if (!write && cfg.UseMaxPeriod && now - p.lastWriteTime >= int64_t(cfg.MaxPeriodSecs) * kTicksPerSec)
            write = true;
        if (write)
            record(p, now);
    }
}

void DbWriter::schedules(int64_t now) {
    if (lastTick_ == 0 || now <= lastTick_)
        return;
    const QDateTime from = platform::qDateTimeFromFileTime(lastTick_).toLocalTime();
    const QDateTime to = platform::qDateTimeFromFileTime(now).toLocalTime();
    for (auto &[cfg, list] : byCfg_) {
        if (!cfg->WrOnSchedule || cfg->Schedule.Items.empty())
            continue;
        bool fire = false;
        for (QDate d = from.date(); d <= to.date() && !fire; d = d.addDays(1))
            for (const TScheduleItem &it : cfg->Schedule.Items) {
                if ((cfg->Schedule.Type == 1 && d.dayOfWeek() != it.Day) || (cfg->Schedule.Type == 2 && d.day() != it.Day))
                    continue;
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

bool DbWriter::connect() {
    if (db_.IBMainCfg.Password.empty() && !install::available()) {
        log("Нет связи с БД '" + db_.Name + "': " + install::missingText());
        return false;
    }
    conn_ = std::make_unique<archivedb::ArchiveConnection>(connection_, platform::toCp1251(db_.IBMainCfg.UserName),
                                                           platform::toCp1251(db_.IBMainCfg.Password));
    try {
        conn_->open();
    } catch (const std::exception &e) {
        bool created = false;
        if (db_.AutoCreate && isLocalFile(connection_) && !QFileInfo::exists(QString::fromStdString(connection_)) &&
            report_.create) {
            std::string err = report_.create(db_, connection_);
            if (err.empty()) {
                log("Создан файл БД '" + db_.Name + "'");
                try {
                    conn_->open();
                    created = true;
                } catch (const std::exception &e2) {
                    log(std::string("Нет связи с БД '") + db_.Name + "': " + e2.what());
                }
            } else {
                log("Не удалось создать файл БД '" + db_.Name + "': " + err);
            }
        }
        if (!created) {
            if (!offlineReported_) {
                log(std::string("Нет связи с БД '") + db_.Name + "': " + e.what());
                if (report_.event)
                    report_.event("Нет связи с БД '" + db_.Name + "', запись в буферный файл");
                offlineReported_ = true;
            }
            conn_.reset();
            return false;
        }
    }
    online_ = true;
    if (offlineReported_) {
        offlineReported_ = false;
        log("Связь с БД '" + db_.Name + "' восстановлена");
        if (report_.event)
            report_.event("Связь с БД '" + db_.Name + "' восстановлена");
    }
    return true;
}

void DbWriter::replay() {
    if (!buffer_.exists())
        return;
    size_t n = buffer_.replay([&](const std::vector<archivedb::Chunk> &chunks) {
        conn_->writeChunks(chunks, db_.Compressed);
        for (const auto &c : chunks)
            stored_ += c.entries.size();
    });
    buffer_.remove();
    log("В БД '" + db_.Name + "' перенесено записей буферного файла: " + std::to_string(n));
}

void DbWriter::cleanup(int64_t now) {
    lastCleanup_ = now;
    if (!db_.LimitStorage || db_.StorageDays <= 0 || !conn_)
        return;
    archivedb::Day cutoff = archivedb::dayOfFileTime(now);
    for (int i = 0; i < db_.StorageDays; ++i)
        cutoff = archivedb::previousDay(cutoff);
    try {
        for (const archivedb::Day &d : std::vector<archivedb::Day>(conn_->dayTables(true).begin(),
                                                                    conn_->dayTables().end())) {
            if (!(d < cutoff))
                break;
            conn_->dropDayTable(d);
            log("Из БД '" + db_.Name + "' удалена таблица " + archivedb::dayTableName(d));
        }
    } catch (const std::exception &e) {
        log(std::string("Не удалось удалить старые данные БД '") + db_.Name + "': " + e.what());
    }
}

std::vector<archivedb::Chunk> DbWriter::buildChunks(bool extendOpen) {
    std::vector<archivedb::Chunk> chunks;
    for (Param &p : params_) {
        if (p.pending.empty())
            continue;
        archivedb::Chunk cur{p.id, extendOpen ? p.open : std::vector<archivedb::Entry>{}};
        for (const archivedb::Entry &e : p.pending) {
            if (!cur.entries.empty()) {
                const archivedb::Entry &first = cur.entries.front();
                if (cur.entries.size() >= kMaxChunkEntries || e.recordTime - first.recordTime >= kMaxChunkSpan ||
                    archivedb::dayOfFileTime(e.recordTime) != archivedb::dayOfFileTime(first.recordTime)) {
                    chunks.push_back(std::move(cur));
                    cur = archivedb::Chunk{p.id, {}};
                }
            }
            cur.entries.push_back(e);
        }
        chunks.push_back(std::move(cur));
    }
    return chunks;
}

void DbWriter::flush(int64_t now, bool force) {
    lastFlush_ = now;
    size_t count = pendingCount_;
    if (online_ && isLocalFile(connection_) && !QFileInfo::exists(QString::fromStdString(connection_))) {
        // The file was moved away under the open attachment: what is written there is lost to readers.
        log("Файл БД '" + db_.Name + "' не найден: " + connection_);
        if (report_.event && !offlineReported_)
            report_.event("Нет связи с БД '" + db_.Name + "', запись в буферный файл");
        offlineReported_ = true;
        online_ = false;
        conn_.reset();
        lastConnectTry_ = now;
    }
    if (!online_ && (force || now - lastConnectTry_ >= int64_t(options_.reconnectMsec) * kTicksPerMs)) {
        lastConnectTry_ = now;
        if (connect()) {
            try {
                replay();
                cleanup(now);
            } catch (const std::exception &e) {
                log(std::string("Ошибка записи в БД '") + db_.Name + "': " + e.what());
                online_ = false;
                conn_.reset();
            }
        }
    }
    if (count == 0) {
        pendingAtomic_ = 0;
        return;
    }
    if (online_) {
        // The open chunk of each parameter is written again with the new samples appended, so
        // that a day of samples takes few rows.
        std::vector<archivedb::Chunk> chunks = buildChunks(true);
        try {
            conn_->writeChunks(chunks, db_.Compressed);
            stored_ += count;
            for (Param &p : params_)
                p.pending.clear();
            // The last chunk of each parameter stays open.
            std::unordered_map<int32_t, archivedb::Chunk *> last;
            for (archivedb::Chunk &c : chunks)
                last[c.paramId] = &c;
            for (Param &p : params_) {
                auto l = last.find(p.id);
                if (l != last.end())
                    p.open = l->second->entries;
            }
            pendingCount_ = 0;
            pendingAtomic_ = 0;
            return;
        } catch (const std::exception &e) {
            log(std::string("Ошибка записи в БД '") + db_.Name + "': " + e.what());
            if (report_.event && !offlineReported_)
                report_.event("Нет связи с БД '" + db_.Name + "', запись в буферный файл");
            offlineReported_ = true;
            online_ = false;
            conn_.reset();
            lastConnectTry_ = now;
        }
    }
    // Buffered chunks hold the new samples only and start chunks of their own, so that a replay
    // never replaces a stored chunk by a part of it.
    std::vector<archivedb::Chunk> chunks = buildChunks(false);
    std::string error;
    if (buffer_.append(chunks, error)) {
        buffered_ += count;
        for (Param &p : params_) {
            p.pending.clear();
            p.open.clear();
        }
        pendingCount_ = 0;
    } else {
        log("Ошибка записи буферного файла " + buffer_.path() + ": " + error);
    }
    pendingAtomic_ = pendingCount_;
}

void DbWriter::run() {
    lastTick_ = platform::fileTimeNowUtc();
    lastFlush_ = lastTick_;
    flush(lastTick_, true); // connect at once
    const int64_t flushTicks = int64_t(options_.flushMsec) * kTicksPerMs;
    for (;;) {
        std::deque<Change> batch;
        bool stop = false, flushNow = false;
        {
            std::unique_lock lock(queueMutex_);
            busy_ = false;
            idleCv_.notify_all();
            queueCv_.wait_for(lock, std::chrono::milliseconds(options_.tickMsec),
                              [&] { return stopping_ || !queue_.empty() || flushNow_; });
            batch.swap(queue_);
            stop = stopping_;
            flushNow = flushNow_;
            busy_ = true;
        }
        const int64_t now = platform::fileTimeNowUtc();
        for (const Change &c : batch)
            handle(c, now);
        periodic(now);
        schedules(now);
        lastTick_ = now;
        pendingAtomic_ = pendingCount_;
        if (stop) {
            if (writeBreakpoints_)
                for (Param &p : params_)
                    if (p.hasWritten)
                        record(p, now, true);
            flush(now, true);
            break;
        }
        const bool due = now - lastFlush_ >= flushTicks || pendingCount_ >= options_.flushSamples;
        const bool retry = !online_ && buffer_.exists() &&
                           now - lastConnectTry_ >= int64_t(options_.reconnectMsec) * kTicksPerMs;
        if (flushNow || due || retry)
            flush(now, flushNow);
        if (online_ && now - lastCleanup_ >= kHour)
            cleanup(now);
        if (flushNow) {
            std::lock_guard lock(queueMutex_);
            flushNow_ = false;
        }
    }
    std::lock_guard lock(queueMutex_);
    busy_ = false;
    flushNow_ = false;
    idleCv_.notify_all();
}

} // namespace tpr
