/*
 * Builds a project with a journal database, an archive and one controller with two points, and
 * runs real poll passes over it with a scripted driver. The environment hands the pass the journal
 * data module, the archive, the log and a factory whose drivers share one script, so a test fills
 * the script first, then polls, then reads the tables and samples. The duty clock is process-wide:
 * it is replaced on construction and put back on destruction or before a server takes over the
 * project.
 */
#include "PassKit.h"

#include "DataModule.h"
#include "SettingsFiles.h"

#include "CommonUnits/HxDateTime.h"
#include "TempProject.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstring>

namespace duty_test {

JLOGIC_PARAM cell(float v, uint8_t quality, uint8_t status) {
    JLOGIC_PARAM c{quality, status, {}};
    std::memcpy(c.Value, &v, 4);
    return c;
}

PassProject::PassProject(const std::string &ascueMain, const std::string &ascueMod)
    : f(ascueMain, ascueMod, &arch.project) {
    dutyascue::setDutyClock(&clock);
    archive = std::make_unique<TPRACCESS>(TPRACCESSVariant::MeterPolling, arch.project.projectFile(), mmSilent, nullptr,
                                          testing_support::binDir());
    f.addRecord(1, 1, "<R F1=\"УСПД 1\" DB_TP=\"" + arch.guid + "\"><ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"123\"/></R>");
    f.addUspd(1, 1);
    f.addRecord(11, 2, "<R F2=\"1\" F3=\"Ввод 1\" F4=\"777\"><ASCUE_TU TypeTU=\"1\" Addr=\"5\" Password=\"424242\"/></R>");
    f.addRecord(12, 2, "<R F2=\"1\" F3=\"Ввод 2\"><ASCUE_TU TypeTU=\"3\" Addr=\"6\"/></R>");
}

PassProject::~PassProject() {
    dutyascue::setDutyClock(nullptr);
}

void PassProject::prepareServer() {
    dutyascue::setDutyClock(nullptr);
    // The server opens the journal database itself, so this process lets go of it first.
    f.dm->Disconnect();
    f.project.writeStations("LocalStationID=0\r\nMyName=Станция\r\nMyIP_address=127.0.0.1\r\nQuanStations=0");
    f.project.writeEventsConfig();
    f.project.writeText("AcqServer/MODS.ini", "[DutyAscue]\r\nFileName=DutyAscue.dll\r\nDescription=АСКУЭ\r\n");
}

dutyascue::PollEnvironment PassProject::environment() {
    dutyascue::PollEnvironment e;
    e.dm = f.dm.get();
    e.archive = archive.get();
    e.log = log.callback();
    e.settings = journaldb::readAscueSettings(f.project.path("Ziveredaze/ASCUE.ini"));
    e.comPort = 1;
    e.projectFolder = f.project.folder();
    e.meterGroup = &meterGroup;
    e.drivers = [this](const JLOGIC_USPD *, int) { return std::make_unique<ScriptedDriver>(script); };
    return e;
}

bool PassProject::pollOnce(int32_t id, uint32_t mask, int timeoutMs) {
    dutyascue::TRunIndicators poll(environment(), mask, 2);
    poll.Run();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        auto r = f.rows("SELECT POLL_STATE, POLL_RESULT FROM USPDS WHERE ID_DOC_RECORD = ?", {int64_t(id)});
        // A row is joined with "|", and a null result leaves nothing behind it: "0|" is a
        // controller not polled yet, "0|1" a finished one.
        if (!r.empty() && r[0].rfind("0|", 0) == 0 && r[0].size() > 2)
            return true;
        QThread::msleep(50);
    }
    return false;
}

std::vector<std::string> PassProject::samples(int code, int pointId) {
    TR_PasspAddr addr{0, 221, int16_t(code), pointId};
    const int32_t id = archive->R_GETPARAMID(arch.guid.c_str(), &addr);
    std::vector<std::string> out;
    // An address the archive does not know gives an empty list, the same as one without samples.
    if (id < 0)
        return out;
    struct Sink {
        std::vector<std::string> *out;
    } sink{&out};
    archive->GETDBPARAMSDATAUTC(
        arch.guid.c_str(), 1, &id, 0, 2958465.0,
        [](void *user, const TParamDataRecord *r) -> uint8_t {
            float v;
            std::memcpy(&v, &r->Value, 4);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g@%d", double(v), int(r->TagQuality));
            static_cast<Sink *>(user)->out->push_back(buf);
            return 1;
        },
        &sink);
    return out;
}

JLOGIC_VALUES PassProject::goodValues(double readTime) const {
    JLOGIC_VALUES v;
    // Zeroed cells have quality 0, so whatever is not set below counts as not good. Energy is
    // indexed by tariff, then slot: 0 since reset, 16 start of day, 20 start of month.
    std::memset(&v, 0, sizeof v);
    v.Valid = 1;
    v.ReadTime = readTime;
    v.Instant[0] = cell(5.5f);
    v.ClockDiff = cell(2.0f);
    v.Energy[0][0] = cell(12345.5f);
    v.Energy[0][16] = cell(12000.0f);
    v.Energy[0][20] = cell(11000.0f);
    v.Energy[1][0] = cell(7000.0f);
    v.Energy[1][16] = cell(6900.0f);
    v.Energy[1][20] = cell(6000.0f);
    return v;
}

} // namespace duty_test
