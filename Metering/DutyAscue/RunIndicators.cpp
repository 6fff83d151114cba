/*
 * Runs the poll of metering controllers on a thread of its own and stores what it yields. Execute
 * takes controller ids either from the shared queue, claiming them under a database lock, or from
 * a fixed list, and hands each to PollController. That reads the configuration, builds the driver,
 * registers the points, runs the poll and saves values and half-hours. The outcome travels in
 * result_: -1 until something better is known, 0 when there is no point to ask, 1 once the current
 * values are saved; Finish writes it back for queue passes. A FatalError ends the thread, while
 * other exceptions cost only the current pass.
 */
#include "RunIndicators.h"

#include "DataModule.h"

#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/FileTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace dutyascue {

namespace {
// An error that ends the poll thread; its text is the whole log line.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs f and turns a std::exception into a FatalError whose text starts with prefix. A FatalError
// from inside passes through unchanged, so nested steps do not pile up prefixes. The value of f is
// handed back, which is why multi-step lambdas below return a dummy 0 on every path.
template <class F> auto fatalOn(const std::string &prefix, F &&f) {
    try {
        return f();
    } catch (const FatalError &) {
        throw;
    } catch (const std::exception &e) {
        throw FatalError(prefix + e.what());
    }
}
} // namespace

// Sets bits 0 to quanTarif: 2 tariffs give 7, binary 111. A count outside 1 to 3 gives an empty
// mask.
uint8_t TariffMaskOf(int32_t quanTarif) {
    switch (quanTarif) {
    case 1:
        return 3;
    case 2:
        return 7;
    case 3:
        return 15;
    default:
        return 0;
    }
}

// The three added bits are requested whatever the setting says, so a mask of 0 still asks for
// these kinds.
uint32_t ValueMaskOf(uint32_t maskTypSignal) {
    return maskTypSignal | 0x800u | 0x80000u | 0x200000u;
}

std::string ConfigImageName(double localDateTime) {
    std::string s = DateTimeText(localDateTime);
    for (char &c : s)
        if (c == '.' || c == ':' || c == ' ')
            c = '_';
    return s + ".bin";
}

namespace {

std::string timeText(double localDateTime) {
    return platform::qDateTimeFromDateTime(localDateTime).toString("hh:mm:ss").toStdString();
}

} // namespace

// Falls back to MakeJlogicDriver when the caller gave no driver factory, and copies the queue's
// settings out of env_. No thread starts here; that is left to Run.
TRunIndicators::TRunIndicators(PollEnvironment env, uint32_t maskTypSignal, int32_t historyDepth)
    : env_(std::move(env)), mask_(maskTypSignal), historyDepth_(historyDepth) {
    std::memset(&values_, 0, sizeof values_);
    if (!env_.drivers)
        env_.drivers = &MakeJlogicDriver;
    QueueSettings q;
    q.port = env_.comPort;
    q.maxPollTimeMin = env_.settings.MaxPollTimeMin;
    q.minPollRetryMin = env_.settings.MinPollRetryMin;
    q.mode = env_.settings.Mode;
    queue_ = std::make_unique<TPollQueue>(*env_.dm, q);
}

// The thread works on this object's members, so it has to be joined before they are destroyed. A
// poll already under way is waited out, which can make destruction slow.
TRunIndicators::~TRunIndicators() {
    stop_.request();
    if (thread_.joinable())
        thread_.join();
}

// Ids already in the list are not added again. The list replaces the queue from this call on, even
// if no usable record was found. Call it before Run: the thread reads list_ and useList_ without a
// lock.
int TRunIndicators::AddControllers(int32_t id) {
    ControllerList c;
    PointList p;
    ReadControllerConfig(*env_.dm, env_.settings, id, std::floor(dutyClock().Now()), c, p);
    for (const auto &u : c)
        if (std::find(list_.begin(), list_.end(), u->Id) == list_.end())
            list_.push_back(u->Id);
    useList_ = true;
    return int(list_.size());
}

// An object runs once: a finished thread stays joinable until the destructor joins it, so a second
// call does nothing. running_ is set before the thread starts, so a caller that checks Running()
// straight away does not take it for finished.
void TRunIndicators::Run() {
    if (thread_.joinable())
        return;
    running_.store(true);
    thread_ = std::thread([this] { Execute(); });
}

// Keeps the line as the status text too. Driver output goes to env_.log directly and leaves the
// status text alone.
void TRunIndicators::Log(const std::string &text) {
    statusText_ = text;
    if (env_.log)
        env_.log(text);
}

// The outer loop repeats only after a non-fatal exception in queue mode, which starts the work
// afresh while running_ stays true. List mode makes one pass over the list, logging such an
// exception and going on to the next id.
void TRunIndicators::Execute() {
    for (;;) {
        Log("Начало процесса вычитывания в " + timeText(dutyClock().Now()));
        if (env_.settings.EmulateGetData)
            Log("ВНИМАНИЕ: работа в режиме эмуляции");
        lockName_ = LockNameOf(env_.dm->DBPath);
        bool restart = false, fatal = false;
        if (useList_) {
            for (int32_t id : list_) {
                if (stop_.requested()) {
                    Log("Вычитывание прервано");
                    break;
                }
                result_ = -1;
                try {
                    PollController(id, false);
                } catch (const FatalError &e) {
                    Log(e.what());
                    fatal = true;
                } catch (const std::exception &e) {
                    Log(std::string("ИСКЛЮЧЕНИЕ в TRunIndicators::Execute: ") + e.what());
                }
                try {
                    // List mode does not call Finish, so the driver is released here, after failed
                    // polls as well. The controller then counts as done whatever its result.
                    fatalOn("ИСКЛЮЧЕНИЕ при удалении объекта JlogicCntrl: ", [&] { driver_.reset(); });
                } catch (const FatalError &e) {
                    Log(e.what());
                    fatal = true;
                }
                done_.fetch_add(1);
                if (fatal)
                    break;
            }
        } else {
            bool pause = false;
            while (!stop_.requested()) {
                // Sleeps only after the queue had nothing to offer; while there is work,
                // controllers follow one another without a pause.
                if (pause) {
                    stop_.sleep(dutyClock().IdlePauseMs);
                    pause = false;
                }
                // The claim, under the lock.
                const std::string owner = NewOwnerId();
                bool interrupted = false;
                // Tries for the lock with the same owner id until it is obtained (0), looking at
                // the stop flag before each attempt.
                for (;;) {
                    if (stop_.requested()) {
                        Log("Вычитывание прервано");
                        interrupted = true;
                        break;
                    }
                    if (queue_->WaitForSyncObject(lockName_, owner, dutyClock().LockLifetimeSec,
                                                  dutyClock().LockWaitMs) == 0)
                        break;
                }
                if (interrupted)
                    break;
                const int32_t id = queue_->SelectNextController(-1);
                // The lock covers the choice of a controller, not the poll, so other pollers can
                // make their own claims during a long poll.
                queue_->ReleaseSyncObject(lockName_, owner, dutyClock().ReleaseWaitSec);
                if (id <= 0) {
                    pause = true;
                    continue;
                }
                result_ = -1;
                bool other = false;
                try {
                    PollController(id, true);
                } catch (const FatalError &e) {
                    Log(e.what());
                    fatal = true;
                } catch (const std::exception &e) {
                    Log(std::string("ИСКЛЮЧЕНИЕ в TRunIndicators::Execute: ") + e.what());
                    other = true;
                }
                // Finish runs after a failed poll as well, so the claimed controller gets its
                // outcome recorded; after an exception before the values were saved that is
                // normally -1.
                try {
                    Finish(id, result_, interrupted);
                } catch (const FatalError &e) {
                    Log(e.what());
                    fatal = true;
                }
                if (fatal)
                    break;
                if (other) {
                    restart = true;
                    break;
                }
                if (interrupted)
                    break;
            }
        }
        if (restart && !stop_.requested())
            continue;
        if (!fatal)
            Log("Вычитывание завершено в " + timeText(dutyClock().Now()));
        running_.store(false);
        return;
    }
}

// Records the outcome of a claimed controller and then releases its driver. A stop request ends
// only the wait for the lock: the result is still written, and interrupted tells Execute to leave
// its loop. The driver goes last, so an error while deleting it cannot lose the recorded result.
void TRunIndicators::Finish(int32_t id, int result, bool &interrupted) {
    const std::string owner = NewOwnerId();
    for (;;) {
        if (stop_.requested()) {
            Log("Вычитывание прервано");
            interrupted = true;
            break;
        }
        if (queue_->WaitForSyncObject(lockName_, owner, dutyClock().LockLifetimeSec, dutyClock().LockWaitMs) == 0)
            break;
    }
    queue_->FinishPoll(id, result);
    queue_->ReleaseSyncObject(lockName_, owner, dutyClock().ReleaseWaitSec);
    fatalOn("ИСКЛЮЧЕНИЕ при удалении объекта JlogicCntrl: ", [&] { driver_.reset(); });
}

// path is filled in even when saving fails. NewOnly refuses an existing file, so a second image
// within the same second returns false instead of overwriting the first. A short write also counts
// as failure.
bool TRunIndicators::SaveConfigImage(const std::string &image, std::string &path) {
    const QString folder = QString::fromStdString(env_.projectFolder + "Ziveredaze");
    path = (folder + "/" + QString::fromStdString(ConfigImageName(dutyClock().Now()))).toStdString();
    QDir().mkpath(folder);
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return f.write(image.data(), qint64(image.size())) == qint64(image.size());
}

// Leaves result_ at -1 on the early returns for unusable configuration, failed initialisation or
// failed poll. controllers_ and points_ stay filled until the next call, and the references taken
// below point into them.
void TRunIndicators::PollController(int32_t id, bool fromQueue) {
    controllers_.clear();
    points_.clear();
    driver_.reset();
    const double today = std::floor(dutyClock().Now());
    std::string error;
    const int read = ReadControllerConfig(*env_.dm, env_.settings, id, today, controllers_, points_, &error);
    // A database error leaves the USPDS row as it is, unlike an unusable record below, whose
    // priority is set to -1.
    if (read == kConfigDatabaseError) {
        Log("Ошибка при чтении настроек УСПД из БД диспетчера: " + error);
        return;
    }
    if (read <= 0 || controllers_.empty()) {
        if (fromQueue) {
            try {
                TDM::Work w = env_.dm->IBTr();
                w.exec("UPDATE USPDS SET POLL_PRIORITY = -1 WHERE ID_DOC_RECORD = ?", {int64_t(id)});
                w.commit();
            } catch (const std::exception &) {
            }
        }
        return;
    }
    USPD_REC &uspd = *controllers_.front();
    const std::string &name = uspd.Name;
    driver_ = fatalOn("ИСКЛЮЧЕНИЕ при создании объекта JlogicCntrl: ",
                      [&] { return env_.drivers(uspd.Cfg.get(), env_.comPort); });
    {
        // The driver may log from its own threads, hence the lock around the list. The callback
        // below replaces each listed password in a line with "***" before passing it on; an empty
        // entry would match at every position, so it is skipped.
        std::lock_guard l(secretsLock_);
        secrets_.clear();
        for (const auto &p : points_)
            if (p->Cfg && p->Cfg->Password[0])
                secrets_.push_back(JlogicFieldText(p->Cfg->Password, sizeof p->Cfg->Password));
    }
    driver_->SetLogCallback([this](const std::string &line) {
        std::string text = line;
        {
            std::lock_guard l(secretsLock_);
            for (const std::string &s : secrets_)
                for (size_t at; !s.empty() && (at = text.find(s)) != std::string::npos;)
                    text.replace(at, s.size(), "***");
        }
        if (env_.log)
            env_.log(text);
    });
    // Half-hours. The driver copies a point's record when it is added, so each point's window is
    // set before AddTU.
    bool halfHours = false;
    fatalOn("ИСКЛЮЧЕНИЕ при поиске последней записи получасовок: ", [&] {
        double begin = 0, end = 0;
        const bool pending = fromQueue && queue_->ReadForcedPollWindow(id, begin, end);
        // A forced poll whose window is 0 to 0 asks for no half-hours. Otherwise one of the bits
        // 0x20 to 0x100 must be set, and further down the controller needs an archive name (DbTp).
        const bool wanted = !(pending && begin == 0 && end == 0) && (mask_ & 0x1E0u) != 0;
        halfHours = wanted && !uspd.DbTp.empty();
        if (!halfHours)
            return 0;
        const double now = dutyClock().Now();
        for (const auto &p : points_) {
            if (p->UspdId != uspd.Id)
                continue;
            // A forced window applies to all points of the controller as given, without looking at
            // what the archive already holds.
            if (pending) {
                p->Cfg->HhBegin = begin;
                p->Cfg->HhEnd = end;
                continue;
            }
            // The window opens historyDepth_ days back, or one second after the newest archived
            // sample of kinds 90 to 93 if that is later. With a depth of 2 at noon on 10 June it
            // starts at noon on 8 June; a last sample at 23:30:00 on 9 June moves it to 23:30:01
            // that day.
            double b = now - historyDepth_;
            p->Cfg->HhEnd = now;
            if (env_.archive && env_.archive->R_GETPARAMID && env_.archive->GETDBPARAMSLASTSAMPLEUTC) {
                int32_t ids[4];
                int n = 0;
                for (int16_t kind : {90, 91, 92, 93}) {
                    TR_PasspAddr addr{0, 221, kind, p->Id};
                    const int32_t pid = env_.archive->R_GETPARAMID(uspd.DbTp.c_str(), &addr);
                    if (pid >= 0)
                        ids[n++] = pid;
                }
                TParamDataRecord last{};
                if (n > 0 && env_.archive->GETDBPARAMSLASTSAMPLEUTC(uspd.DbTp.c_str(), n, ids,
                                                                    HxDateTime::LocalTimeToUTC(b), &last) == 0) {
                    const double local = HxDateTime::UTCToLocalTime(last.RecordTime);
                    if (local > b)
                        b = local + 1.0 / 86400.0;
                }
            }
            p->Cfg->HhBegin = b;
        }
        return 0;
    });
    pointCount_ = 0;
    std::vector<TU_REC *> mine;
    for (const auto &p : points_) {
        if (p->UspdId != uspd.Id)
            continue;
        // The masks must be in the record before AddTU copies it. A refused point is logged and
        // left out, and the others are still polled; mine keeps the accepted ones for the event
        // lookup.
        p->Cfg->TariffMask = TariffMaskOf(env_.settings.QuanTarif);
        p->Cfg->ValueMask = ValueMaskOf(mask_);
        const int r = fatalOn("ИСКЛЮЧЕНИЕ при вызове JlogicCntrl->AddTU(): ",
                              [&] { return driver_->AddTU(p->Cfg.get(), p->Id, p->Cfg->Name); });
        if (r == 0) {
            ++pointCount_;
            mine.push_back(p.get());
        } else if (r == -4) {
            Log("ТУ '" + p->Name + "' - не задан адрес концентратора Меркурий PLC, пропускаем");
        } else {
            Log("pJlogicCntrl->AddTU() вернула " + std::to_string(r) + " (ТУ '" + p->Name + "')");
        }
    }
    if (pointCount_ == 0) {
        Log("Объект: " + name + ", нет точек учета для запроса, пропускаем");
        result_ = 0;
        return;
    }
    // Emulation skips both Build and InitController but still goes through the run and the saving
    // below.
    if (!env_.settings.EmulateGetData) {
        fatalOn("ИСКЛЮЧЕНИЕ при вызове JlogicCntrl->Build(): ", [&] { return driver_->Build(); });
        bool init = false;
        try {
            init = driver_->InitController();
        } catch (const std::exception &e) {
            throw FatalError(std::string("ИСКЛЮЧЕНИЕ при вызове JlogicCntrl->InitController(): ") + e.what() +
                             " [Объект: " + name + "]");
        }
        if (!init) {
            Log("ОШИБКА при вызове JlogicCntrl->InitController() [Объект: " + name + "]");
            std::string path;
            SaveConfigImage(driver_->Image(), path);
            Log("Конфигурация сохранена в файл " + path);
            return;
        }
    }
    std::string status = "Объект: " + name + ", ТУ для запроса: " + std::to_string(pointCount_);
    // Meter events.
    if (env_.events) {
        try {
            // 0 means the group has not been opened yet; the id is then kept by the caller for
            // later passes. An exception in this block is only logged, and the poll goes on.
            if (env_.meterGroup && env_.meterGroup->load() == 0)
                env_.meterGroup->store(OpenMeterEventGroup(*env_.events));
            MeterEventTarget target{env_.events, env_.meterGroup ? env_.meterGroup->load() : 0, env_.station};
            for (TU_REC *p : mine) {
                p->Cfg->EventsSince = 0;
                p->Cfg->EventsSince = LastMeterEventTime(target, p->Id);
            }
            driver_->SetEventReader(MakeMeterEventReader(
                [target](int32_t pointId, const std::string &pointName, int kind, double t) {
                    return FileMeterEvent(target, pointId, pointName, kind, t);
                },
                [] { return dutyClock().Now(); }));
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ при поиске последней записи в БД событий: ") + e.what());
        }
    }
    // The poll.
    fatalOn("ИСКЛЮЧЕНИЕ при запуске процесса опроса: ", [&] {
        stop_.sleep(dutyClock().DriverStartMs);
        driver_->SetAutoExit(true);
        if (halfHours) {
            status += ", получасовки";
            const char *names[4] = {" A+", " A-", " R+", " R-"};
            // Bit 0x20 shifted by i matches names[i], so a mask of 0x60 adds " A+ A-" to the
            // status line.
            for (int i = 0; i < 4; ++i)
                if (mask_ & (0x20u << i))
                    status += names[i];
        }
        Log(status);
        if (halfHours)
            driver_->RunWithHalfHours();
        else
            driver_->Run();
        // The stop flag is not checked here: a stop request takes effect after the current
        // controller's poll has ended.
        if (!driver_->Finished())
            while (!driver_->WaitFor(500)) {
            }
        return 0;
    });
    // From here on the counter holds the number of readings stored, no longer the points being
    // asked.
    pointCount_ = 0;
    if (!driver_->Success())
        return;
    // Current values.
    SaverContext saver{*env_.dm, env_.archive, [this](const std::string &t) { Log(t); }, today};
    fatalOn("ИСКЛЮЧЕНИЕ при сохранении текущих параметров: ", [&] {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Indications");
        int i = -1;
        for (const auto &p : points_) {
            ++i;
            if (p->UspdId != uspd.Id)
                continue;
            // The element is added before reading, so a point that gives no values still appears
            // in the document, as an empty element. values_ is shared by all points and is cleared
            // to keep one point's values out of the next.
            pugi::xml_node el = root.append_child(("TU_" + std::to_string(p->Id)).c_str());
            std::memset(&values_, 0, sizeof values_);
            bool got = false;
            try {
                got = driver_->ReadValuesTU(p->Cfg.get(), &values_, p->Id, p->UspdId) &&
                      (values_.Valid || values_.Valid2);
            } catch (const std::exception &e) {
                Log(std::string("ИСКЛЮЧЕНИЕ при вызове pJlogicCntrl->ReadValuesTU(): ") + e.what());
                continue;
            }
            if (!got) {
                Log("Не удалось получить показания по ТУ " + std::to_string(i));
                continue;
            }
            // Fills Energy[0][k] with the sum of entries 1 and 2, such as 120.5 + 80.25 = 200.75,
            // and only if both have quality 192. It also sets Valid, because the values may have
            // arrived with Valid2 alone.
            auto total = [&](int k) {
                JLOGIC_PARAM &a = values_.Energy[1][k], &b = values_.Energy[2][k];
                if (a.Quality != 192 || b.Quality != 192)
                    return;
                const float sum = SlotValue(a) + SlotValue(b);
                JLOGIC_PARAM &t = values_.Energy[0][k];
                std::memcpy(t.Value, &sum, 4);
                t.Quality = 192;
                t.KindFlags = 0;
                values_.Valid = 1;
            };
            // The readings are saved before the totals are derived, so a computed sum reaches the
            // archive samples and the document but not the day readings. A point already read
            // today stores no readings, skips the start values and gets only total 0.
            if (p->NoReadingToday) {
                const int n = SavePointReadings(saver, *p, values_);
                if (n > 0)
                    pointCount_ += n;
                if (values_.Valid2) {
                    total(0);
                    total(20);
                }
                BuildPointParams(saver, uspd, *p, values_, false);
            } else {
                if (values_.Valid2)
                    total(0);
                BuildPointParams(saver, uspd, *p, values_, true);
            }
            MapPointValueCodes(el, values_);
        }
        SavePollResultsXml(saver, doc, uspd.Id);
        return 0;
    });
    // Set before the half-hours are stored: a failure there is logged, or ends the thread, but the
    // controller still counts as polled successfully.
    result_ = 1;
    if (halfHours && !driver_->HalfHourList().empty()) {
        fatalOn("ИСКЛЮЧЕНИЕ при сохранении получасовок: ", [&] {
            bool failed = false;
            const int n = SaveHalfHours(saver, uspd, driver_->HalfHourList(), points_, mask_, &failed);
            if (n < 0 || failed)
                Log("--- ОШИБКА при сохранении получасовок! ---");
            if (n >= 0)
                Log("Сохранено получасовок в БД: " + std::to_string(n));
            return 0;
        });
    }
}

} // namespace dutyascue
