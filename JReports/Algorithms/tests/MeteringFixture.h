/*
 * Keeps one list of passports as the source for both the controller's configuration and the
 * archive parameters, so a passport's number serves as its archive id everywhere. The free
 * functions let other fixtures build the same project; MeteringAlgTest adds the global access
 * objects on top. The order matters: the archive project is created first, the metering data is
 * written into it, and only then are TprAccess and the picker opened on its project file.
 */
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
#include "MeteringProject.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace alg_test {

using testing_support::MeteringPassport;

// The passports of the points: number (= archive id), point, name.
inline const std::vector<MeteringPassport> &meteringPassports() {
    // Numbers must be unique across both points because they become archive ids. The second point
    // uses the first one's numbers plus 10: A+ is 6 for point 1 and 16 for point 2.
    static const std::vector<MeteringPassport> list = {
        {1, 1, "A0+ со сброса"}, {2, 1, "R0+ со сброса"}, {3, 1, "A0+ за месяц"}, {4, 1, "R0+ за месяц"},
        {5, 1, "A0+ на начало месяца"}, {6, 1, "A+"}, {7, 1, "R+"}, {8, 1, "A-"}, {9, 1, "R-"},
        {11, 2, "A0+ со сброса"}, {16, 2, "A+"}, {17, 2, "R+"}};
    return list;
}

inline void writeMeteringProject(archivedb::ArchiveTestProject &a) {
    // Controller 5 must agree with JLAddr in the database rows below, with the archive parameters
    // and with point().
    testing_support::writeControllerConfig(a.project, 5, "УСПД", meteringPassports());
    // F5 and F4 carry the two ratios, 400 x 1100 = 440000 for the first point; the second leaves
    // them empty to cover a point without ratios.
    testing_support::writeMeteringDatabase(
        a.project,
        {{10, 1, R"(<XML_ATTRIBUTES F1="УСПД"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)"},
         {20, 2,
          R"(<XML_ATTRIBUTES F3="Ввод 1" F2="10" F5="400" F4="1100"><ASCUE_TU TypeTU="4" Addr="1"/></XML_ATTRIBUTES>)"},
         {21, 2,
          R"(<XML_ATTRIBUTES F3="Ввод 2" F2="10" F5="" F4=""><ASCUE_TU TypeTU="4" Addr="2"/></XML_ATTRIBUTES>)"}});
}

using testing_support::writeArchiveSamples;

// The archive parameters of the point passports.
inline std::vector<archivedb::TestParam> meteringArchiveParams() {
    std::vector<archivedb::TestParam> params;
    // Passport 6, for example, becomes the parameter with id 6 named "E6".
    for (const MeteringPassport &p : meteringPassports())
        params.push_back({p.number, 0, 222, 5, p.number, 1, "E" + std::to_string(p.number)});
    return params;
}

class MeteringAlgTest : public AlgTest {
  protected:
    void SetUp() override {
        AlgTest::SetUp();
        archive = std::make_unique<archivedb::ArchiveTestProject>(meteringArchiveParams());
        // Written before TPRACCESS is created, which opens the project by its file.
        writeMeteringConfiguration();
        ProjectFile = archive->project.projectFile();
        jreports::TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
        ASSERT_TRUE(jreports::TprAccess->Initialised) << jreports::TprAccess->LastError;
        jreports::ParamPicker = new TParamPicker();
        ASSERT_TRUE(jreports::ParamPicker->Loaded()) << jreports::ParamPicker->LastError;
        ASSERT_EQ(jreports::ParamPicker->SPINITIALIZE(0, 0, ProjectFile.c_str()), 1);
    }
    void TearDown() override {
        // The owned objects go while the picker and TprAccess still exist; the archive project
        // goes last, after everything opened over it.
        owned.clear();
        delete jreports::ParamPicker;
        jreports::ParamPicker = nullptr;
        delete jreports::TprAccess;
        jreports::TprAccess = nullptr;
        AlgTest::TearDown();
        archive.reset();
    }
    void writeMeteringConfiguration() { writeMeteringProject(*archive); }
    // Takes 1 or 2, the points of the fixture project. The address fields are filled before the
    // names are refreshed, as the names belong to that address.
    static TTU point(uint16_t number) {
        TTU tu;
        tu.StnId = 0;
        tu.JLgAddr = 5;
        tu.TUAddr = number;
        TAlgoritm::RefreshTUNames(tu);
        return tu;
    }
    // The id is a passport number and the sample times are in UTC; use toUtc for local ones.
    void write(int32_t id, const std::vector<std::pair<double, float>> &samples, uint8_t quality = 0) {
        writeArchiveSamples(*archive, id, samples, quality);
    }
    static TIntTmp absolute(double b, double e) { return AbsoluteInterval(b, e); }
    // Works only after SetUp has created TprAccess.
    double toUtc(double local) const { return jreports::TprAccess->LOCALTIMETOUTC(local); }
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
};

} // namespace alg_test
