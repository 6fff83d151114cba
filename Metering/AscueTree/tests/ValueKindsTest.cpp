// The metering vocabulary: value kinds, tariffs, texts, the API record and GetParId.
#include "ASCUEaddonUnit.h"

#include "ArchiveTestProject.h"
#include "EmbeddedDb.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/ModuleLoader.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

struct TitleCase {
    int code;
    bool withTarif;
    const char *title;
};

TEST(ValueKinds, TitlesAndCaptions) {
    const TitleCase cases[] = {
        {212, true, "A+   Энергия за год активная прямая (тариф №1)"},
        {100, true, "A+   Энергия со сброса активная прямая (тариф суммарный)"},
        {311, false, "R-   Энергия за месяц реактивная обратная"},
        {115, false, "R-   Энергия за год реактивная обратная"},
        {927, true, "R-   Энергия на начало года реактивная обратная (тариф №8)"},
        {128, false, "A+   "},
        {80, true, ""},
        {10, true, "P    Мощность активная суммарная"},
        {70, false, "CosФ Коэффициент мощности"},
        {1100, true, "?     Неопределенный параметр"},
        {22, false, ""},
        {1101, false, ""},
    };
    for (const TitleCase &c : cases)
        EXPECT_EQ(TitleOf(c.code, c.withTarif), c.title) << c.code;

    const std::map<int, std::string> captions = {{80, ""},     {10, "P"},      {73, "cos(Ф)c"}, {100, "A+"},
                                                 {101, "R+"},  {102, "A-"},    {1099, "R-"},    {1100, "?"},
                                                 {56, ""},     {99, ""},       {74, "f"}};
    for (const auto &[code, caption] : captions)
        EXPECT_EQ(CaptionOf(code), caption) << code;

    EXPECT_EQ(TitleOfAsEnergy(92), "R+    Энергия реактивная прямая");
    for (int bad : {89, 94, 100}) {
        try {
            TitleOfAsEnergy(bad);
            ADD_FAILURE() << bad;
        } catch (const EAbort &e) {
            EXPECT_STREQ(e.what(), "Параметр не соответствует получасовому срезу мощности");
        }
    }
}

TEST(ValueKinds, EnergyCodesAndTheirInverses) {
    EXPECT_EQ(GetTabloPar(ekReactiveBack, tkBeginMonth, stTarif2), 323);
    EXPECT_EQ(GetEnergyKindDir(323), ekReactiveBack);
    EXPECT_EQ(GetTabloKind(323), tkBeginMonth);
    EXPECT_EQ(GetTarif(323), stTarif2);
    EXPECT_EQ(GetTabloKind(111), tkMonth);
    // Every energy code of every tariff round-trips.
    for (int t = 0; t <= 8; ++t)
        for (int k = 0; k <= 6; ++k)
            for (int d = 0; d < 4; ++d) {
                const int code = GetTabloPar(static_cast<TEnergyKindDir>(d), static_cast<TTabloKind>(k),
                                             static_cast<TSubTarif>(t));
                ASSERT_EQ(GetEnergyKindDir(code), d) << code;
                ASSERT_EQ(GetTabloKind(code), k) << code;
                ASSERT_EQ(GetTarif(code), t) << code;
                ASSERT_EQ(GetEnergyKind(code), d == ekReactiveDirect || d == ekReactiveBack ? ekReactive : ekActive);
            }
    EXPECT_EQ(tuVal_ERbackMonth1, 211);
    EXPECT_EQ(tuVal_ERbackBeginYear3, 427);
    EXPECT_EQ(tuVal_EAdirectBeginDay, 116);

    const std::map<int, TSubTarif> tarifs = {{99, stSumTarif}, {150, stSumTarif}, {199, stSumTarif},
                                             {200, stTarif1}, {750, stTarif6},   {999, stTarif8}};
    for (const auto &[code, t] : tarifs)
        EXPECT_EQ(GetTarif(code), t) << code;
    try {
        GetTarif(1000);
        ADD_FAILURE();
    } catch (const EAbort &) {
        ADD_FAILURE() << "a plain error, not a silent abort";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Ошибка определения тарифного плана параметра");
    }

    // Silent aborts outside the ranges.
    EXPECT_THROW(GetTabloKind(128), EAbort);
    EXPECT_THROW(GetTabloKind(99), EAbort);
    EXPECT_THROW(GetEnergyKind(89), EAbort);
    EXPECT_THROW(GetEnergyKind(1100), EAbort);
    EXPECT_THROW(GetEnergyKindDir(74), EAbort);
    EXPECT_EQ(GetEnergyKindDir(91), ekActiveBack);
    EXPECT_EQ(GetEnergyKind(93), ekReactive);
    EXPECT_EQ(GetTarifParam(116, stTarif3), 416);
    EXPECT_TRUE(IsTabloPrm(100));
    EXPECT_FALSE(IsTabloPrm(93));
}

TEST(ValueKinds, ListingOrder) {
    std::vector<int> walk;
    for (int c = 10; c <= 101; c = GetNextParam(c))
        walk.push_back(c);
    std::vector<int> want;
    for (int c = 10; c <= 21; ++c)
        want.push_back(c);
    for (int c = 50; c <= 55; ++c)
        want.push_back(c);
    for (int c = 70; c <= 74; ++c)
        want.push_back(c);
    for (int c = 90; c <= 93; ++c)
        want.push_back(c);
    want.push_back(100);
    want.push_back(101);
    EXPECT_EQ(walk, want);
}

TEST(ValueKinds, UnitsColoursStylesTariffs) {
    struct U {
        int code;
        TARdistinct mode;
        const char *units;
    };
    const U cases[] = {
        {301, ardSeparate, "кВАрч"}, // every energy code by parity
        {300, ardBoth, "кВтч(кВАрч)"},
        {70, ardBoth, ""},
        {80, ardSeparate, ""},
        {1100, ardSeparate, ""},
        {12, ardSeparate, "кВт"},
        {15, ardSeparate, "кВАр"},
        {15, ardCommon, "кВА"},
        {19, ardBoth, "кВА"},
        {51, ardBoth, "В"},
        {54, ardBoth, "A"},
        {74, ardCommon, "Гц"},
        {91, ardSeparate, "кВт"},
        {93, ardBoth, "кВт(кВАр)"},
        {227, ardCommon, "кВАч"},
        {1099, ardSeparate, "кВАрч"},
    };
    for (const U &u : cases)
        EXPECT_EQ(UnitsOf(u.code, u.mode), u.units) << u.code << " " << int(u.mode);
    EXPECT_EQ(PhaseColorOf(50), 0x0000FFFFu);
    EXPECT_EQ(PhaseColorOf(72), 0x0000FF00u);
    EXPECT_EQ(PhaseColorOf(13), 0x000000FFu);
    EXPECT_EQ(PhaseColorOf(10), 0x80000008u);
    EXPECT_EQ(PQS_Of(12), 2);
    EXPECT_EQ(PQS_Of(17), 3);
    EXPECT_EQ(PQS_Of(18), 0);
    EXPECT_EQ(TarifCaption(stSumTarif), "суммарный");
    EXPECT_EQ(TarifCaption(stTarif3), "№3");
    EXPECT_STREQ(ArrSbytTarifNames[stTarifHalfPeak], "полупик");
    EXPECT_STREQ(ArrSbytTarifCodes[stTarifPeak], "13");
}

// A scripted host: answers from a small journal.
struct Host {
    std::map<int32_t, std::string> guidOfPoint;
    std::map<int32_t, std::vector<std::tuple<std::string, std::string, int32_t>>> fields;
    int askedGuid = 0;
    int askedParam = 0;
    int askedAdd = 0;
    std::string text;
};
Host *g_host = nullptr;

const char *hostGuid(int32_t point) {
    ++g_host->askedGuid;
    auto it = g_host->guidOfPoint.find(point);
    g_host->text = it == g_host->guidOfPoint.end() ? "" : platform::toCp1251(it->second);
    return g_host->text.c_str();
}
int32_t countingParamId(const char *, const TR_PasspAddr *) {
    ++g_host->askedParam;
    return -1;
}
int32_t countingAdd(const char *, int32_t, const TR_PasspAddr *) {
    ++g_host->askedAdd;
    return -5;
}
int32_t hostFields(int32_t rec, TAscueTextList *names, TAscueTextList *values, TAscueIntList *ids) {
    names->Clear(names->Context);
    values->Clear(values->Context);
    ids->Clear(ids->Context);
    for (const auto &[n, v, id] : g_host->fields[rec]) {
        names->Append(names->Context, platform::toCp1251(n).c_str());
        values->Append(values->Context, platform::toCp1251(v).c_str());
        ids->Append(ids->Context, id);
    }
    return 0;
}

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        g_host = &host;
        DispAPI = TASCUEAddonInit{};
        DispAPI.GetDBTPGUID = hostGuid;
        DispAPI.GetDBParamID = countingParamId;
        DispAPI.TPR_AddParam = countingAdd;
        DispAPI.GetRecordFields = hostFields;
    }
    void TearDown() override {
        DispAPI = TASCUEAddonInit{};
        g_host = nullptr;
    }
    Host host;
};

TEST_F(HostFixture, GetParIdWithoutArchiveAsksNothing) {
    EXPECT_EQ(GetParId(90, 7, "", false), -1);
    EXPECT_EQ(host.askedGuid, 1);
    EXPECT_EQ(host.askedParam, 0);
    EXPECT_EQ(GetParId(90, 7, "", true), -1);
    EXPECT_EQ(host.askedAdd, 0);
    EXPECT_EQ(GetParId(1100, 7, "{X}", true), -1);
    EXPECT_EQ(host.askedParam, 0);
    // A refusal of the archive reaches the caller as its code.
    EXPECT_EQ(GetParId(90, 7, "{X}", true), -5);
    EXPECT_EQ(host.askedAdd, 1);
}

TEST_F(HostFixture, RecordFieldLookups) {
    host.fields[5] = {{"Имя", "Фидер 1", 11}, {"Номер", "42", 12}, {"Пусто", "", 13}};
    EXPECT_EQ(GetRecordFieldValue(5, std::string("Номер")), "42");
    EXPECT_EQ(GetRecordFieldValue(5, int32_t{11}), "Фидер 1");
    EXPECT_EQ(GetRecordFieldValue(5, std::string("номер")), ""); // exact names only
    EXPECT_EQ(GetRecordFieldValue(5, int32_t{99}), "");
    EXPECT_EQ(GetRecordFieldIndex(5, "Пусто"), 13);
    EXPECT_EQ(GetRecordFieldIndex(5, "Нет"), -1);
    EXPECT_EQ(GetRecordFieldIndex(6, "Имя"), -1);
}

TEST(ValueKinds, ApiRecordLayout) {
    // Offsets other modules rely on (the natural x86-64 layout of the record).
    EXPECT_EQ(offsetof(TASCUEAddonInit, TPR_AddParam), 152u);
    EXPECT_EQ(offsetof(TASCUEAddonInit, AddSamplesUTC), 136u);
    EXPECT_EQ(sizeof(TR_PasspAddr), 10u);
    EXPECT_EQ(sizeof(TParamDataRecord), 27u);
    // A zero FILETIME is 1601; an invalid one gives 0.
    platform::FILETIME bad{0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(FileTimeToDateTime(bad), 0.0);
    platform::FILETIME ft = platform::toFileTime(platform::fileTimeFromDateTime(46091.5));
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(ft), 46091.5);
}

TEST(ValueKinds, ProjectSettingsFile) {
    testing_support::TempProject proj;
    const std::string file = proj.projectFile();
    SetVeranProjectFile(file);
    EXPECT_EQ(GetVeranProjectFile(), file);
    EXPECT_EQ(GetVeranProjectIniFile(), nullptr); // no such file yet
    const std::filesystem::path ini = std::filesystem::path(file).parent_path() / "Ziveredaze" / "AscueCharts.ini";
    std::filesystem::create_directories(ini.parent_path());
    QFile f(QString::fromStdString(ini.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(platform::toCp1251("[Main]\r\nИмя=Значение\r\n").c_str());
    f.close();
    SetVeranProjectFile(file);
    ASSERT_NE(GetVeranProjectIniFile(), nullptr);
    EXPECT_EQ(GetVeranProjectIniFile()->readString("Main", "Имя"), "Значение");
    SetVeranProjectFile(""); // a second call releases the earlier object
    EXPECT_EQ(GetVeranProjectIniFile(), nullptr);
    ResetVeranProjectFile();
    EXPECT_EQ(GetVeranProjectFile(), "");
}

// GetParId against the real archive reader and an archive database.
TEST_F(HostFixture, GetParIdRegistersInGroupZeroOfTheRealArchive) {
    archivedb::ArchiveTestProject proj{std::vector<archivedb::TestParam>{}};
    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/TPR_access.so")) << m.error();
    auto init = m.function<int32_t (*)(const char *, void *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)()>("DEINITIALIZE");
    auto createGroup = m.function<int32_t (*)(const char *, int32_t, const char *, uint8_t)>("R_CREATEGROUP");
    DispAPI.GetDBParamID = m.function<TAscueGetDBParamIDFn>("R_GETPARAMID");
    DispAPI.TPR_AddParam = m.function<TAscueAddParamFn>("R_ADDPARAM");
    ASSERT_TRUE(init && deinit && createGroup && DispAPI.GetDBParamID && DispAPI.TPR_AddParam);
    ASSERT_EQ(init(proj.project.projectFile().c_str(), nullptr), 0);
    host.guidOfPoint[77] = proj.guid;
    const std::string group = platform::toCp1251("АСКУЭ");
    createGroup(proj.guid.c_str(), 0, group.c_str(), 1);

    EXPECT_EQ(GetParId(tuVal_Adirect, 77, "", false), -1); // not registered, not created
    const int32_t id = GetParId(tuVal_Adirect, 77, "", true);
    EXPECT_GT(id, 0);
    EXPECT_EQ(GetParId(tuVal_Adirect, 77, proj.guid, false), id);
    EXPECT_NE(GetParId(tuVal_Aback, 77, "", true), id);
    const std::string rows = testing_support::runIsql(
        proj.dbFile(), "SELECT GROUPID, STATIONID, PASSPTYPE, PASSPGROUP, PASSPID FROM ParamsInfo WHERE PARAMID = " +
                           std::to_string(id) + ";");
    EXPECT_NE(rows.find("221"), std::string::npos) << rows;
    EXPECT_NE(rows.find("77"), std::string::npos) << rows;
    deinit();
}

} // namespace
