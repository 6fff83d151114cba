#pragma once
// The metering-point algorithms over a fixture project: controller 5 of station 0 with two
// metering points in the journal database (ratios 400 and 1100 for the first, none for the
// second), their register and power passports in the controller's configuration, archived in an
// embedded archive database; the real picker and the real archive reader.
#include "AlgFixture.h"
#include "ArchiveAlgFixture.h"
#include "ReportEventsLog.h"

#include "Rpglobals.h"

#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace alg_test {

// The passports of the points: number (= archive id), point, name.
struct MeteringPassport {
    int number;
    int point;
    const char *name;
};
inline const std::vector<MeteringPassport> &meteringPassports() {
    static const std::vector<MeteringPassport> list = {
        {1, 1, "A0+ со сброса"}, {2, 1, "R0+ со сброса"}, {3, 1, "A0+ за месяц"}, {4, 1, "R0+ за месяц"},
        {5, 1, "A0+ на начало месяца"}, {6, 1, "A+"}, {7, 1, "R+"}, {8, 1, "A-"}, {9, 1, "R-"},
        {11, 2, "A0+ со сброса"}, {16, 2, "A+"}, {17, 2, "R+"}};
    return list;
}

inline void writeMeteringProject(archivedb::ArchiveTestProject &a) {
    std::string params;
    for (const MeteringPassport &p : meteringPassports())
        params += "<Param><PasspID>" + std::to_string(p.number) + "</PasspID><Address>" + std::to_string(p.number) +
                  "</Address><Name>" + p.name + "</Name><TUAddr>" + std::to_string(p.point) + "</TUAddr></Param>";
    a.project.writeText("VrLogic/Cfg/cfg.xml",
                        "<Config><Controller><Settings><KntrlrNumber>5</KntrlrNumber><Name>УСПД</Name>"
                        "<StaticGUID>{11111111-2222-3333-4444-555555555505}</StaticGUID></Settings><Params>" +
                            params + "</Params></Controller></Config>");
    a.project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\n"
                                                     "UserName=SYSDBA\r\nPassword=" +
                                                         ScramblePassword("masterkey") + "\r\n");
    a.project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=1\r\nIDFieldUSPD=1\r\nIDJrnlTU=2\r\n"
                                                "IDFieldTU=3\r\nIDFieldRefUSPD=2\r\nIDFieldKTT=5\r\nIDFieldKTN=4\r\n");
    const std::string file = a.project.path("Base/Ziveredaze.fdb");
    QDir().mkpath(QString::fromStdString(a.project.path("Base")));
    fb::Attachment db;
    db.create({file, "SYSDBA", {}, "NONE", {}}, 4096, "WIN1251");
    db.execImmediate("CREATE TABLE DOC_RECORDS (ID INTEGER NOT NULL PRIMARY KEY, ID_DOC_TYPE INTEGER, "
                     "XML_ATTRIBUTES BLOB SUB_TYPE 0)");
    const struct {
        int id, journal;
        const char *xml;
    } records[] = {
        {10, 1, R"(<XML_ATTRIBUTES F1="УСПД"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)"},
        {20, 2, R"(<XML_ATTRIBUTES F3="Ввод 1" F2="10" F5="400" F4="1100"><ASCUE_TU TypeTU="4" Addr="1"/></XML_ATTRIBUTES>)"},
        {21, 2, R"(<XML_ATTRIBUTES F3="Ввод 2" F2="10" F5="" F4=""><ASCUE_TU TypeTU="4" Addr="2"/></XML_ATTRIBUTES>)"},
    };
    for (const auto &r : records)
        db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
                {int64_t(r.id), int64_t(r.journal),
                 platform::toCp1251(std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") + r.xml)});
    db.detach();
}

// Samples of one passport (archive id) at UTC times.
inline void writeArchiveSamples(archivedb::ArchiveTestProject &archive, int32_t id,
                                const std::vector<std::pair<double, float>> &samples, uint8_t quality = 0,
                                uint8_t valueType = vtAnalog) {
    std::vector<archivedb::Entry> entries;
    for (const auto &[t, v] : samples) {
        archivedb::Entry e = analogAt(t, v, quality);
        if (valueType != vtAnalog) {
            e.sample.ValueType = valueType;
            e.sample.Value.AsInt = 0;
            e.sample.Value.AsByte = static_cast<uint8_t>(v);
        }
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(), [](auto &x, auto &y) { return x.recordTime < y.recordTime; });
    constexpr int64_t day = 864000000000LL;
    std::vector<archivedb::Chunk> chunks;
    for (const archivedb::Entry &e : entries) {
        if (chunks.empty() || chunks.back().entries.front().recordTime / day != e.recordTime / day)
            chunks.push_back(archivedb::Chunk{id, {}});
        chunks.back().entries.push_back(e);
    }
    archivedb::ArchiveConnection c(archive.dbFile(0), "SYSDBA", "");
    c.open();
    c.writeChunks(chunks, true);
}

// The archive parameters of the point passports.
inline std::vector<archivedb::TestParam> meteringArchiveParams() {
    std::vector<archivedb::TestParam> params;
    for (const MeteringPassport &p : meteringPassports())
        params.push_back({p.number, 0, 222, 5, p.number, 1, "E" + std::to_string(p.number)});
    return params;
}

class MeteringAlgTest : public AlgTest {
  protected:
    void SetUp() override {
        AlgTest::SetUp();
        archive = std::make_unique<archivedb::ArchiveTestProject>(meteringArchiveParams());
        writeMeteringConfiguration();
        ProjectFile = archive->project.projectFile();
        jreports::TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
        ASSERT_TRUE(jreports::TprAccess->Initialised) << jreports::TprAccess->LastError;
        jreports::ParamPicker = new TParamPicker();
        ASSERT_TRUE(jreports::ParamPicker->Loaded()) << jreports::ParamPicker->LastError;
        ASSERT_EQ(jreports::ParamPicker->SPINITIALIZE(0, 0, ProjectFile.c_str()), 1);
    }
    void TearDown() override {
        owned.clear();
        delete jreports::ParamPicker;
        jreports::ParamPicker = nullptr;
        delete jreports::TprAccess;
        jreports::TprAccess = nullptr;
        AlgTest::TearDown();
        archive.reset();
    }
    void writeMeteringConfiguration() { writeMeteringProject(*archive); }
    static TTU point(uint16_t number) {
        TTU tu;
        tu.StnId = 0;
        tu.JLgAddr = 5;
        tu.TUAddr = number;
        TAlgoritm::RefreshTUNames(tu);
        return tu;
    }
    void write(int32_t id, const std::vector<std::pair<double, float>> &samples, uint8_t quality = 0) {
        writeArchiveSamples(*archive, id, samples, quality);
    }
    static TIntTmp absolute(double b, double e) {
        TIntTmp t;
        InitIntervalSetting(t);
        t.Beg.TypeBorder = 0;
        t.Beg.AbsDate = std::floor(b);
        t.Beg.Time = b - std::floor(b);
        t.End.TypeBorder = 0;
        t.End.AbsDate = std::floor(e);
        t.End.Time = e - std::floor(e);
        t.End.CurTime = false;
        return t;
    }
    double toUtc(double local) const { return jreports::TprAccess->LOCALTIMETOUTC(local); }
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
};

} // namespace alg_test
