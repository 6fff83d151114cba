// The profile algorithm reading back, through the real archive reader, samples written under the
// metering address.
#include "Profile.h"

#include "ArchiveTestProject.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/ModuleLoader.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveChain, HalfHoursWrittenUnderTheMeteringAddressFillTheProfile) {
    // The project starts with no parameters; the two used here are created through R_ADDPARAM.
    archivedb::ArchiveTestProject proj{std::vector<archivedb::TestParam>{}};
    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/TPR_access.so")) << m.error();
    auto init = m.function<int32_t (*)(const char *, void *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)()>("DEINITIALIZE");
    auto createGroup = m.function<int32_t (*)(const char *, int32_t, const char *, uint8_t)>("R_CREATEGROUP");
    auto addParam = m.function<TAscueAddParamFn>("R_ADDPARAM");
    auto addSamples = m.function<TAscueAddSamplesUTCFn>("R_ADDSAMPLESUTC");
    auto read = m.function<TAscueGetDBParamsDataUTCFn>("GETDBPARAMSDATAUTC");
    auto toUtc = m.function<TAscueDateFn>("LOCALTIMETOUTC");
    auto toLocal = m.function<TAscueDateFn>("UTCTOLOCALTIME");
    // A name that is not exported gives a null pointer, so all eight are checked before the first
    // call.
    ASSERT_TRUE(init && deinit && createGroup && addParam && addSamples && read && toUtc && toLocal);
    ASSERT_EQ(init(proj.project.projectFile().c_str(), nullptr), 0);
    const char *alias = proj.guid.c_str();
    const std::string group = platform::toCp1251("АСКУЭ");
    createGroup(alias, 0, group.c_str(), 1);
    const int32_t point = 4711;
    const TR_PasspAddr forward{0, ASCUE_PASSP_TYPE, tuVal_Adirect, point};
    // Same point as forward; only the group differs, which makes two separate parameters.
    const TR_PasspAddr reverse{0, ASCUE_PASSP_TYPE, tuVal_Aback, point};
    const int32_t id1 = addParam(alias, 0, &forward), id2 = addParam(alias, 0, &reverse);
    ASSERT_GT(id1, 0);
    ASSERT_GT(id2, 0);

    // Half-hour powers of 5 March, stamped at the end of each half-hour (local time).
    const double day = platform::format::encodeDateTime(2026, 3, 5);
    for (int i = 0; i < 48; ++i) {
        // i = 0 is stamped 00:30 on 5 March and i = 47 is stamped 00:00 on 6 March, so the last
        // sample lies on the next date.
        const double utc = toUtc(PeriodInc(ap30MIN, day, i + 1));
        TArchiveSample s[2]{};
        for (int k = 0; k < 2; ++k) {
            s[k].TimeStamp = platform::fileTimeFromDateTime(utc);
            s[k].TagQuality = 192;
            s[k].PasspQuality = i == 20 && k == 0 ? 43 : 0; // one value of bad quality
            s[k].ValueType = 1;
            s[k].Value.AsFloat = static_cast<float>(k == 0 ? i : 100 + i);
        }
        const int32_t ids[2] = {id1, id2};
        ASSERT_EQ(addSamples(alias, utc, 2, ids, s), 0) << i;
    }

    {
        int n = 0;
        auto cb = [](void *u, const TParamDataRecord *) -> uint8_t { ++*static_cast<int *>(u); return 1; };
        const int32_t ids[2] = {id1, id2};
        // Two parameters of 48 samples give 96. Reading up to day + 2 takes in the last sample,
        // stamped at the midnight that ends the day.
        const int32_t got = read(alias, 2, ids, toUtc(day), toUtc(day + 2), cb, &n);
        EXPECT_EQ(got, 96);
        EXPECT_EQ(n, 96);
    }
    TInterval iv;
    iv.SetKind(pkAbsolute);
    iv.SetDate1(day);
    // Equal dates mean one whole day, hence the 48 points below.
    iv.SetDate2(day);
    // Must agree with the stamping above: the value stamped 00:30 belongs to the first half-hour,
    // so value i lands at index i.
    TProfilsAlg alg(nullptr, iv, ap30MIN, TIMESTAMP_IN_TAIL);
    alg.GetDBParamsDataUTC = read;
    alg.LocalTimeToUTC = toUtc;
    alg.UTCToLocalTime = toLocal;
    auto *p = new TProfil(id1, id2, "Точка", pkPwrHhr, 2, platform::fromCp1251(alias), point);
    alg.AddToSet1(p);
    ASSERT_TRUE(alg.RefreshData());
    EXPECT_FALSE(alg.NoData());
    ASSERT_EQ(p->Data1().size(), 48u);
    for (int i = 0; i < 48; ++i) {
        // Sample 20 was written with bad quality for the forward parameter, so it reads as
        // NULL_POINT, while the reverse series keeps 120 at the same index.
        EXPECT_EQ(p->Data1()[static_cast<size_t>(i)].Y, i == 20 ? NULL_POINT : i) << i;
        EXPECT_EQ(p->Data2()[static_cast<size_t>(i)].Y, 100 + i) << i;
    }
    deinit();
}

} // namespace
