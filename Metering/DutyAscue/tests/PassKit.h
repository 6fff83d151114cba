#pragma once
// A scripted controller driver and a pass environment over a journal database and a real archive
// (TPR_access.so on an archive made by the archive's creation path).
#include "AscueThread.h"
#include "DutyFixture.h"
#include "PollDriver.h"
#include "RunIndicators.h"

#include "ArchiveTestProject.h"
#include "JournalDbFixture.h"
#include "CommonUnits/Tpracs.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace duty_test {

JLOGIC_PARAM cell(float v, uint8_t quality = 192, uint8_t status = 0);

// What the scripted driver does; shared by every driver the factory makes.
struct DriverScript {
    std::map<int, int> addResult;           // point id -> AddTU result (0 when absent)
    bool init = true;
    std::string image = "IMAGE";
    int pollMs = 0;                         // how long the poll takes
    bool success = true;
    std::map<int, JLOGIC_VALUES> values;    // point id -> values
    std::vector<JLOGIC_HALFHOUR> halfHours; // Point is matched by the point id (Id)
    std::string logLine;                    // logged by the driver's thread
    // Seen.
    std::mutex m;
    std::vector<std::string> calls;
    std::map<int, JLOGIC_TU> added; // point id -> its record as AddTU copied it
    void call(const std::string &c) {
        std::lock_guard l(m);
        calls.push_back(c);
    }
    bool called(const std::string &c) {
        std::lock_guard l(m);
        return std::find(calls.begin(), calls.end(), c) != calls.end();
    }
};

class ScriptedDriver : public dutyascue::IPollDriver {
  public:
    explicit ScriptedDriver(DriverScript &s) : s_(s) {}
    ~ScriptedDriver() override {
        if (t_.joinable())
            t_.join();
    }
    void SetLogCallback(std::function<void(const std::string &)> log) override { log_ = std::move(log); }
    void SetEventReader(TJlogicEventReader r) override { reader_ = std::move(r); }
    int AddTU(JLOGIC_TU *tu, int id, const char *) override {
        s_.call("AddTU " + std::to_string(id));
        auto it = s_.addResult.find(id);
        const int r = it == s_.addResult.end() ? 0 : it->second;
        if (r == 0) {
            std::lock_guard l(s_.m);
            s_.added[id] = *tu;
            tus_.push_back(tu);
        }
        return r;
    }
    bool Build() override {
        s_.call("Build");
        return true;
    }
    bool InitController() override {
        s_.call("InitController");
        return s_.init;
    }
    std::string Image() const override { return s_.image; }
    void SetAutoExit(bool) override {}
    void Run() override { start(false); }
    void RunWithHalfHours() override { start(true); }
    bool Finished() const override { return finished_.load(); }
    bool Success() const override { return s_.success; }
    bool WaitFor(int ms) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!finished_.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return finished_.load();
    }
    bool ReadValuesTU(JLOGIC_TU *, JLOGIC_VALUES *v, int pointId, int) override {
        auto it = s_.values.find(pointId);
        if (it == s_.values.end())
            return false;
        *v = it->second;
        return true;
    }
    const std::vector<JLOGIC_HALFHOUR *> &HalfHourList() const override { return hh_; }

  private:
    void start(bool halfHours) {
        // Like the real driver, the poll works with the records as they were added: what the pass
        // changes in them afterwards does not reach it.
        s_.call(halfHours ? "RunWithHalfHours" : "Run");
        for (JLOGIC_HALFHOUR &h : s_.halfHours) {
            for (JLOGIC_TU *tu : tus_)
                if (tu->Id == h.Id) {
                    auto *copy = new JLOGIC_HALFHOUR(h);
                    copy->Point = tu;
                    own_.emplace_back(copy);
                    hh_.push_back(copy);
                }
        }
        t_ = std::thread([this] {
            if (!s_.logLine.empty() && log_)
                log_(s_.logLine);
            std::this_thread::sleep_for(std::chrono::milliseconds(s_.pollMs));
            finished_.store(true);
        });
    }
    DriverScript &s_;
    std::function<void(const std::string &)> log_;
    TJlogicEventReader reader_;
    std::vector<JLOGIC_TU *> tus_;
    std::vector<std::unique_ptr<JLOGIC_HALFHOUR>> own_;
    std::vector<JLOGIC_HALFHOUR *> hh_;
    std::atomic<bool> finished_{false};
    std::thread t_;
};

// Lines logged, thread-safe.
struct LogLines {
    std::mutex m;
    std::vector<std::string> lines;
    std::function<void(const std::string &)> callback() {
        return [this](const std::string &t) {
            std::lock_guard l(m);
            lines.push_back(t);
        };
    }
    std::string all() {
        std::lock_guard l(m);
        std::string s;
        for (auto &x : lines)
            s += x + "\n";
        return s;
    }
    int count(const std::string &prefix) {
        std::lock_guard l(m);
        int n = 0;
        for (auto &x : lines)
            n += x.rfind(prefix, 0) == 0;
        return n;
    }
};

// A project with a journal database and an archive; controller 1 (УСПД 1, archive) with points
// 11 ("Ввод 1") and 12 ("Ввод 2").
class PassProject {
  public:
    explicit PassProject(const std::string &ascueMain = {}, const std::string &ascueMod = {});
    ~PassProject();
    TestClock clock; // real time, short waits
    // The engine's lock folder is settled before the archive's first attachment, so that gfix and
    // isql share it with this process.
    bool runtime_ = (jdb_test::runtimeFolder(), true);
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    JournalFixture f;
    std::unique_ptr<TPRACCESS> archive;
    DriverScript script;
    LogLines log;
    std::atomic<int32_t> meterGroup{0};

    dutyascue::PollEnvironment environment();
    // The project for the acquisition server: real time, the journal database left to the
    // server, the station list, the events configuration and the module in MODS.ini.
    void prepareServer();
    // Runs the poll thread until controller id has been finished (POLL_STATE back to 0 with a
    // result) or the time is up; false then.
    bool pollOnce(int32_t id, uint32_t mask = 0x80280800u, int timeoutMs = 30000);
    // Samples of an archive address: "value@quality" lines.
    std::vector<std::string> samples(int code, int pointId);
    JLOGIC_VALUES goodValues(double readTime) const;
};

} // namespace duty_test
