// The poll thread's plan, configuration image, emulation and lifecycle, against the real runtime.
#include "PollKit.h"

#include "ImageBuilder.h"

#include <QDateTime>
#include <cmath>

using namespace polltest;

namespace {

// Drives TJlogicCntrl through its whole path: AddTU copies points into a plan grouped by protocol,
// Build turns the plan into the configuration image, InitController hands the image to the
// runtime, and Run or RunWithHistory polls until finished, after which ReadValuesTU and
// HalfHourList give the results. One object at a time may hold the runtime, so a test that needs
// several controllers destroys one before it initialises the next. The emulation switch is set by
// a free function and outlives any controller, so the fixture turns it off before and after each
// test; tests that need emulation turn it on themselves.
class JlogicCore : public ::testing::Test {
  protected:
    void SetUp() override {
        useBinFolder();
        SetJlogicEmulation(false);
    }
    void TearDown() override { SetJlogicEmulation(false); }
};

// The rows run from 0 to 6 so that both ends are crossed by one. The two numberings are separate:
// 5 is a valid point type but not a valid device type, and 4 means "УМ-31" as a device but "ТУ
// УСПД ВЕРАН" as a point. Numbers outside a range give an empty name and code 0.
TEST_F(JlogicCore, NamesAndKinds) {
    struct Row {
        int type;
        const char *uspd, *tu;
        int code;
    } rows[] = {{0, "", "", 0},
                {1, "GSM-модем", "Меркурий 230", 120},
                {2, "GSM-шлюз Меркурий 228", "Меркурий PLC", 180},
                {3, "УСПД ВЕРАН", "СЭТ4-ТМ", 110},
                {4, "УМ-31", "ТУ УСПД ВЕРАН", 4},
                {5, "", "ТУ УМ-31", 5},
                {6, "", "", 0}};
    for (auto &r : rows) {
        EXPECT_EQ(UspdTypeName(r.type), r.uspd) << r.type;
        EXPECT_EQ(TuTypeName(r.type), r.tu) << r.type;
        EXPECT_EQ(ProtocolCodeOfTu(r.type), r.code) << r.type;
        EXPECT_EQ(IsValidUspdType(r.type), r.type >= 1 && r.type <= 4);
        EXPECT_EQ(IsValidTuType(r.type), r.type >= 1 && r.type <= 5);
    }
}

TEST_F(JlogicCore, EnergyNamesCellTextsAndHalfHourOffsets) {
    // The tariff number replaces the digit after the letter, so tariff 2 turns A0+ into A2+. With
    // the last argument true, a tariff caption and the name again follow.
    EXPECT_EQ(EnergyValueName("A0+ со сброса", 0, true), "A0+ со сброса|Тариф общий\\A0+ со сброса");
    EXPECT_EQ(EnergyValueName("A0+ со сброса", 2, true), "A2+ со сброса|Тариф 2\\A2+ со сброса|T2");
    // The match on "со сброса" ignores case, Cyrillic included, while the result keeps the
    // caller's spelling. Only this kind of value gets the short T1 or T2 ending; "за сутки" below
    // goes without it.
    EXPECT_EQ(EnergyValueName("a0+ СО СБРОСА", 1, true), "a1+ СО СБРОСА|Тариф 1\\a1+ СО СБРОСА|T1");
    EXPECT_EQ(EnergyValueName("A0- за сутки", 2, true), "A2- за сутки|Тариф 2\\A2- за сутки");
    EXPECT_EQ(EnergyValueName("R0+ на начало года", 3, false), "R3+ на начало года");
    // A tariff number out of range gives an empty name, not the name of the total.
    EXPECT_EQ(EnergyValueName("A0+ со сброса", 5, true), "");

    // The value kind sits in the top three bits of the flags byte, so kind 1 is stored as 0x20.
    // The raw bits are copied unchanged, which lets one helper make float, unsigned and signed
    // cells.
    auto cell = [](uint8_t q, uint8_t kind, uint32_t raw) {
        JLOGIC_PARAM c{q, uint8_t(kind << 5), {}};
        std::memcpy(c.Value, &raw, 4);
        return c;
    };
    auto fl = [&](float f) {
        uint32_t r;
        std::memcpy(&r, &f, 4);
        return cell(0xC0, 0, r);
    };
    // Quality is looked at before kind: 0 and 0x18 give a dash whatever the value holds. With
    // quality 0xC0, kind 0 prints as a float with three decimals, 1 as unsigned and 2 as signed,
    // so the same 0xFFFFFFFF reads 4294967295 or -1. Kinds 3 and 6 give UNKN.
    struct Row {
        JLOGIC_PARAM c;
        const char *text;
    } rows[] = {{cell(0, 0, 0), "-"},
                {cell(0x18, 1, 5), "-"},
                {fl(1488.0f), "1488.000"},
                {fl(std::nanf("")), "NaN"},
                {fl(-0.5f), "-0.500"},
                {cell(0xC0, 1, 0xFFFFFFFFu), "4294967295"},
                {cell(0xC0, 2, 0xFFFFFFFFu), "-1"},
                {cell(0xC0, 3, 7), "UNKN"},
                {cell(0xC0, 6, 7), "UNKN"}};
    for (auto &r : rows)
        EXPECT_EQ(ParamCellText(r.c), r.text);

    // The offset starts at 3, grows by 12 for mask bit 0x1 and by 11 more when 0x2 to 0x10 are set
    // too, then by one for each half-hour bit (0x20 to 0x100) set below the one asked for. So 0x3F
    // asked for 0x40 gives 3 + 12 + 11 + 1 = 27. The bit asked for need not be in the mask: 0x0
    // with 0x20 still gives 3. Bits that are not half-hour bits give -1.
    struct Off {
        uint32_t mask, bit;
        int offset;
    } offs[] = {{0x0, 0x20, 3},    {0x1, 0x20, 15},        {0x1F, 0x20, 26},  {0x1F | 0x20, 0x40, 27},
                {0x1F, 0x40, 26},  {0x20 | 0x40, 0x80, 5}, {0x1E0, 0x100, 6}, {0x140, 0x40, 3},
                {0x140, 0x100, 4}, {0x1E0, 0x800, -1},     {0x1E0, 0x10, -1}};
    for (auto &o : offs)
        EXPECT_EQ(HalfHourParamOffset(o.mask, o.bit), o.offset) << std::hex << o.mask << " " << o.bit;
}

// A missing descriptor and types just outside 1 to 4 leave an object that can be called but does
// nothing. The -2 of AddTU is about the object and comes even for a point that is good in itself.
TEST_F(JlogicCore, UnusableObjectsRefuseEverything) {
    JLOGIC_USPD zero = uspd(0), five = uspd(5);
    const JLOGIC_USPD *descriptors[] = {nullptr, &zero, &five};
    for (const JLOGIC_USPD *u : descriptors) {
        TJlogicCntrl c(u, 1);
        JLOGIC_TU t = tu(1, 1, 0x1);
        EXPECT_EQ(c.TypeUSPD(), -1);
        EXPECT_EQ(c.AddTU(&t, 1, nullptr), -2);
        EXPECT_FALSE(c.Build());
        EXPECT_FALSE(c.InitController());
        // Run on such an object must leave it finished at once, since a caller waiting for the end
        // would otherwise wait forever.
        c.Run();
        EXPECT_TRUE(c.Finished());
        JLOGIC_VALUES v{};
        EXPECT_FALSE(c.ReadValuesTU(&t, &v, 0, 0));
    }
}

TEST_F(JlogicCore, AddTuResultsGroupingPasswordsAndMasks) {
    JLOGIC_USPD u = uspd(1, "+7 900", "");
    TJlogicCntrl c(&u, 3);
    ASSERT_EQ(c.TypeUSPD(), 1);
    EXPECT_EQ(c.ConcentratorCount(), 0);
    JLOGIC_TU bad0 = tu(0, 1, 0), bad6 = tu(6, 1, 0), plc = tu(2, 1, 0);
    // The codes tell the causes apart: -1 for no record, -3 for a point type outside 1 to 5, -4
    // for a PLC meter on a device without concentrators. A refused point leaves no trace in the
    // plan, as the count of two protocols below shows.
    EXPECT_EQ(c.AddTU(nullptr, 1, nullptr), -1);
    EXPECT_EQ(c.AddTU(&bad0, 1, nullptr), -3);
    EXPECT_EQ(c.AddTU(&bad6, 1, nullptr), -3);
    EXPECT_EQ(c.AddTU(&plc, 1, nullptr), -4);

    JLOGIC_TU m1 = tu(1, 5, 0x80080801), s1 = tu(3, 6, 0x200801, 0, "ABCDEF"), m2 = tu(1, 7, 0x600, 0, "123456");
    m2.Const = 2500;
    EXPECT_EQ(c.AddTU(&m1, 11, "Первая"), 0);
    EXPECT_EQ(c.AddTU(&s1, 12, nullptr), 0);
    EXPECT_EQ(c.AddTU(&m2, 13, "x"), 0);
    const auto &pl = c.Protocols();
    // Points are grouped by protocol code, not by order of adding: m2 joins m1 under 120 although
    // s1 was added between them. The groups themselves stand in the order in which their codes
    // first came up.
    ASSERT_EQ(pl.size(), 2u);
    EXPECT_EQ(pl[0].Code, 120);
    ASSERT_EQ(pl[0].Points.size(), 2u);
    EXPECT_EQ(pl[1].Code, 110);
    ASSERT_EQ(pl[1].Points.size(), 1u);
    const JLOGIC_TU &a = pl[0].Points[0].Tu;
    // The plan keeps the address of the caller's record next to its own copy, so the record must
    // stay where it is as long as the plan uses it.
    EXPECT_EQ(pl[0].Points[0].Caller, &m1);
    EXPECT_EQ(a.TypeTU, 120);
    EXPECT_EQ(a.Id, 11);
    EXPECT_STREQ(a.Name, "Первая");
    EXPECT_EQ(a.Const, 5000);
    // The factory password of the first access level, as digit values.
    EXPECT_EQ(std::vector<int>(a.Password, a.Password + 7), (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(a.ValueMask, 0x80080801u | 0x2000u); // start of day adds the energy during the day
    const JLOGIC_TU &b = pl[0].Points[1].Tu;
    EXPECT_EQ(std::vector<int>(b.Password, b.Password + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(b.Const, 2500);
    EXPECT_STREQ(b.Name, "x");
    const JLOGIC_TU &s = pl[1].Points[0].Tu;
    // Here 0x200801 gains 0x8000, another implied bit than the one m1 gets, and becomes 0x208801.
    EXPECT_EQ(s.ValueMask, 0x200801u | 0x8000u);
    EXPECT_EQ(std::string(s.Password, 6), "ABCDEF");
    EXPECT_EQ(s.Name[0], 0);
    // The caller's records stay as they were.
    EXPECT_EQ(m1.TypeTU, 1);
    EXPECT_EQ(m1.Password[0], 0);
    EXPECT_EQ(m1.ValueMask, 0x80080801u);
}

TEST_F(JlogicCore, ConcentratorAddresses) {
    struct Row {
        const char *text;
        std::vector<uint32_t> want;
    } rows[] = {{"", {}},
                {"x1", {}},
                {"1A", {0x1A}},
                {"1A,2b", {0x1A, 0x2B}},
                {"10,20,30,40", {0x10, 0x20, 0x30}},
                {"10, 20", {0x10}},
                {"FF,,3", {0xFF}},
                {"12 ,34", {0x12, 0x34}}};
    for (auto &r : rows) {
        JLOGIC_USPD u = uspd(1, "", r.text);
        TJlogicCntrl c(&u, 1);
        std::vector<uint32_t> got;
        for (int i = 0; i < c.ConcentratorCount(); ++i)
            got.push_back(c.Concentrator(i));
        EXPECT_EQ(got, r.want) << r.text;
    }
    JLOGIC_USPD u = uspd(1, "", "");
    TJlogicCntrl c(&u, 1);
    JLOGIC_TU plc = tu(2, 1, 0x1);
    EXPECT_EQ(c.AddTU(&plc, 1, nullptr), -4);
}

// ---- the configuration image ----

using jltest::Bytes;

struct MeterSpec {
    int type;
    int addr;
    uint32_t mask;
    // One bit per tariff, lowest first: 3 means tariffs 1 and 2, 5 means tariffs 1 and 3.
    uint8_t tariffs;
};

struct ImageCase {
    const char *name;
    int uspdType;
    const char *conc;
    std::vector<MeterSpec> meters;
    // Expected: per task (code, N, D).
    std::vector<std::tuple<int, int, int>> tasks;
};

// Builds the 22-byte entry of a directly read meter. The mask is passed apart from the record
// because the image leaves out bits that the plan keeps.
std::vector<uint8_t> meterEntry(uint16_t first, uint16_t count, const JLOGIC_TU &t, uint8_t tariff, uint32_t mask) {
    Bytes b;
    b.u16(first).u16(count).u8(uint8_t(t.Addr));
    for (int i = 0; i < 6; ++i)
        b.u8(uint8_t(t.Password[i]));
    b.u16(t.Word1).u16(t.Word2).u16(uint16_t(t.Const)).u8(tariff).u32(mask);
    return b.v;
}

std::vector<uint8_t> plcEntry(uint16_t first, uint16_t count, const char *name, std::vector<uint8_t> tail) {
    Bytes b;
    b.u16(first).u16(count).text(name, 10).u8(0).u8(0);
    // The head takes 16 bytes (two words, ten of name, two zeros); zeros fill up to byte 35, then
    // come the five tail bytes and a zero word, 44 in all.
    for (int i = 16; i < 35; ++i)
        b.u8(0);
    b.raw(tail).u32(0);
    return b.v;
}

TEST_F(JlogicCore, ImageGoldenBytesAcceptedByTheRuntime) {
    // Expected images are written here independently of the object, field by field.
    struct Case {
        const char *name;
        int type;
        const char *conc;
        std::vector<MeterSpec> meters;
        // The counts follow from the masks: 0x1 | 0x800 without tariffs takes 3 + 12 + 2 = 17
        // parameters, and each tariff block adds 2. Mask 5 gives 19 and not 21 because blocks are
        // counted from tariff 1 up to the first gap.
        std::vector<int> n; // parameter count per task
    } cases[] = {
        {"one Mercury 230, power and energy", 1, "", {{1, 9, 0x1 | 0x800, 0}}, {17}},
        {"two tariffs", 1, "", {{1, 9, 0x1 | 0x800, 3}}, {21}},
        {"tariffs 1 and 3: one block", 1, "", {{1, 9, 0x1 | 0x800, 5}}, {19}},
        {"SET-4TM then Mercury 230", 1, "", {{3, 4, 0x2 | 0x1000, 0}, {1, 9, 0x1 | 0x800, 0}}, {8, 17}},
        {"gateway, start of day and 0x600", 2, "", {{1, 9, 0x80000 | 0x600 | 0x20, 1}}, {12}},
        {"Mercury PLC, two concentrators", 1, "1A,2B", {{2, 300, 0x80200800, 0}}, {24}},
    };
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        JLOGIC_USPD u = uspd(cs.type, "1", cs.conc);
        TJlogicCntrl c(&u, 7);
        std::vector<JLOGIC_TU> tus;
        tus.reserve(cs.meters.size());
        for (auto &m : cs.meters)
            tus.push_back(tu(m.type, m.addr, m.mask, m.tariffs));
        // Points are added only after the vector is complete, because the plan holds their
        // addresses and a growing vector could move them.
        for (auto &t : tus)
            ASSERT_EQ(c.AddTU(&t, 1, nullptr), 0);
        ASSERT_TRUE(c.Build());
        ASSERT_EQ(c.Protocols().size(), cs.n.size());

        jltest::ImageBuilder ib(10000);
        // Each cell starts out empty, so the image differs from that state only in the cells set
        // below.
        for (auto &e : ib.glob)
            e = TCtrlValue{};
        ib.linkMode = cs.type == 2 ? 228 : 0;
        int global = 0;
        for (size_t i = 0; i < c.Protocols().size(); ++i) {
            const JLOGIC_PROTOCOL &pr = c.Protocols()[i];
            const int N = cs.n[i];
            EXPECT_EQ(pr.ParamCount, N);
            std::vector<jltest::MapEntry> map;
            for (int k = 0; k < N; ++k)
                map.push_back({uint16_t(global + k), 1});
            Bytes dev;
            int D = 0;
            if (pr.Code == 180) {
                // Each concentrator takes four parameters ahead of the meters, so with two of them
                // the meter begins at 8. The meter itself takes two entries, 6 parameters at 8 and
                // 10 at 14, which makes 8 + 6 + 10 = 24 parameters and four entries.
                for (int k = 0; k < 2; ++k, ++D)
                    dev.raw(plcEntry(uint16_t(4 * k), 4, "MPLC225.1", {1, 1, 1, 1, 1}));
                dev.raw(plcEntry(8, 6, "MPLC-1TAR", {1, 3, 1, 1, 1}));
                dev.raw(plcEntry(14, 10, "MPLC-2TAR", {1, 7, 1, 1, 1}));
                D += 2;
                auto preset = [&](int g, float f) {
                    ib.glob[size_t(g)] = jltest::element(0, 0, 0xC0);
                    std::memcpy(ib.glob[size_t(g)].value, &f, 4);
                };
                // Addresses travel as float presets: 0x1A goes in as 26.0 and 0x2B as 43.0, each
                // in the second cell of its concentrator. The meter's 300 is set once for each of
                // its two entries, in cells 11 and 21. These are positions in the whole image,
                // which fit because this task is the only one in its case.
                preset(1, float(0x1A));
                preset(5, float(0x2B));
                preset(8 + 3, 300.0f);
                preset(8 + 13, 300.0f);
                ib.glob[12].typeFlags = 1 << 5;
                ib.glob[22].typeFlags = 1 << 5;
                EXPECT_EQ(pr.Points[0].FirstParam, 8);
            } else {
                int first = 0;
                for (auto &p : pr.Points) {
                    const JLOGIC_TU &t = p.Tu;
                    // Length of the unbroken run of tariffs from the first. Two bits are enough
                    // for the masks used here (0, 1, 3 and 5).
                    const uint8_t run = (t.TariffMask & 1) ? ((t.TariffMask & 2) ? 3 : 1) : 0;
                    // The first parameter counts from the start of the task, while the cells of
                    // the image count across all tasks, hence the added global on the next line.
                    // The bits 0x600 stay in the plan's mask but must not reach the image.
                    dev.raw(meterEntry(uint16_t(first), uint16_t(p.ParamCount), t, run, t.ValueMask & ~0x600u));
                    ib.glob[size_t(global + first + 1)].typeFlags = 1 << 5; // the link state: unsigned
                    EXPECT_EQ(p.FirstParam, first);
                    first += p.ParamCount;
                    ++D;
                }
            }
            ib.tasks.push_back(jltest::taskRecord(
                uint16_t(i + 1), 1, map, jltest::serialBody(7, 6, 8, 0, 0, uint16_t(pr.Code), uint16_t(D), dev.v)));
            global += N;
        }
        const std::vector<uint8_t> want = ib.build();
        ASSERT_EQ(c.ImageLength(), int(want.size()));
        EXPECT_EQ(std::vector<uint8_t>(c.Image(), c.Image() + c.ImageLength()), want);
        EXPECT_TRUE(c.InitController()) << "the runtime refused the image";
    }
}

TEST_F(JlogicCore, PointsTheRuntimeDoesNotReadGetNoTask) {
    JLOGIC_USPD u = uspd(1, "1");
    TJlogicCntrl c(&u, 7);
    LogLines log;
    c.SetLogCallback(log.callback());
    JLOGIC_TU a = tu(4, 1, 0x801), m = tu(1, 9, 0x801), um = tu(5, 2, 0x801);
    ASSERT_EQ(c.AddTU(&a, 1, nullptr), 0);
    ASSERT_EQ(c.AddTU(&m, 2, nullptr), 0);
    ASSERT_EQ(c.AddTU(&um, 3, nullptr), 0);
    ASSERT_TRUE(c.Build());
    const auto &pl = c.Protocols();
    ASSERT_EQ(pl.size(), 3u);
    // Such points stay in the plan with task index -1, and only real tasks are numbered. The
    // Mercury meter is second in the plan yet has index 0, and its number in the image, which
    // counts from 1, is 1.
    EXPECT_EQ(pl[0].TaskIndex, -1);
    EXPECT_EQ(pl[1].TaskIndex, 0);
    EXPECT_EQ(pl[2].TaskIndex, -1);
    uint16_t tasks;
    std::memcpy(&tasks, c.Image() + 60046, 2);
    EXPECT_EQ(tasks, 1);
    uint16_t number;
    std::memcpy(&number, c.Image() + kJlogicFirstTask + 4, 2);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(log.count("не опрашиваются контроллером"), 2);
    EXPECT_TRUE(c.InitController());
    JLOGIC_VALUES v{};
    // Reading a point without a task succeeds; only Valid tells that there are no values.
    EXPECT_TRUE(c.ReadValuesTU(&a, &v, 0, 0));
    EXPECT_EQ(v.Valid, 0);
}

TEST_F(JlogicCore, PlansBeyondTheImageAreRefused) {
    struct Row {
        const char *name;
        int points;
        uint32_t mask;
        uint8_t tariffs;
        const char *log;
    } rows[] = {{"parameters", 59, 0x1FFFFFF, 0xF, "требуется параметров 10030"},
                {"bytes", 3300, 0, 0, "требуется байт"}};
    for (auto &r : rows) {
        SCOPED_TRACE(r.name);
        JLOGIC_USPD u = uspd(1, "1");
        TJlogicCntrl c(&u, 7);
        LogLines log;
        c.SetLogCallback(log.callback());
        std::vector<JLOGIC_TU> tus(size_t(r.points), tu(1, 1, r.mask, r.tariffs));
        for (auto &t : tus)
            ASSERT_EQ(c.AddTU(&t, 1, nullptr), 0);
        EXPECT_FALSE(c.Build());
        EXPECT_TRUE(log.has(r.log)) << log.all();
        EXPECT_FALSE(c.InitController());
    }
    // Just inside: 58 full points.
    JLOGIC_USPD u = uspd(1, "1");
    TJlogicCntrl c(&u, 7);
    std::vector<JLOGIC_TU> tus(58, tu(1, 1, 0x1FFFFFF, 0xF));
    for (auto &t : tus)
        ASSERT_EQ(c.AddTU(&t, 1, nullptr), 0);
    EXPECT_TRUE(c.Build());
    EXPECT_LE(c.ImageLength(), kJlogicImageSize);
}

TEST_F(JlogicCore, OneObjectHoldsTheRuntime) {
    JLOGIC_USPD u = uspd(1, "1");
    JLOGIC_TU t1 = tu(1, 1, 0x801), t2 = tu(1, 2, 0x801);
    auto first = std::make_unique<TJlogicCntrl>(&u, 7);
    TJlogicCntrl second(&u, 8);
    LogLines log;
    second.SetLogCallback(log.callback());
    ASSERT_EQ(first->AddTU(&t1, 1, nullptr), 0);
    ASSERT_EQ(second.AddTU(&t2, 2, nullptr), 0);
    ASSERT_TRUE(first->Build());
    // Build works on the object's own image and needs no hold on the runtime; the claim is made in
    // InitController. A refused object keeps its image and can try again later without a new
    // Build.
    ASSERT_TRUE(second.Build());
    ASSERT_TRUE(first->InitController());
    EXPECT_FALSE(second.InitController());
    EXPECT_TRUE(log.has("Библиотека контроллера занята другим опросом"));
    EXPECT_TRUE(first->InitController()); // the holder may hand its image again
    first.reset();                        // StopController(0) lets the runtime go
    EXPECT_TRUE(second.InitController());
}

// ---- emulation ----

TEST_F(JlogicCore, EmulatedGsmControllersSucceedWithoutAPort) {
    SetJlogicEmulation(true);
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        SeedJlogicEmulation(42);
        JLOGIC_USPD u = uspd(type, "123");
        TJlogicCntrl c(&u, 12); // no device stands behind it
        c.SetTiming(shortTiming());
        LogLines log;
        c.SetLogCallback(log.callback());
        JLOGIC_TU t = tu(1, 1, 0x1F | 0x800 | 0x80000 | 0x1E0);
        t.HhBegin = platform::dateTimeFromQDateTime(QDateTime::currentDateTime().addSecs(-3 * 3600));
        t.HhEnd = platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
        ASSERT_EQ(c.AddTU(&t, 1, nullptr), 0);
        ASSERT_TRUE(c.Build());
        ASSERT_TRUE(c.InitController());
        c.RunWithHistory();
        ASSERT_TRUE(waitFinished(c));
        EXPECT_TRUE(c.Success());
        EXPECT_EQ(c.LastStatus(), "Опрос завершен");
        EXPECT_FALSE(log.has("Ошибка при открытии COM-порта"));
        EXPECT_FALSE(log.has("Получены данные со счетчиков")); // no serial task ran
        EXPECT_TRUE(c.HalfHourList().empty());                 // no point counted: no half-hour read
        JLOGIC_VALUES v{};
        ASSERT_TRUE(c.ReadValuesTU(&t, &v, 100, 0));
        EXPECT_EQ(v.Valid, 1);
        EXPECT_FLOAT_EQ(cellFloat(v.Instant[22]), 50.0f);
        EXPECT_FLOAT_EQ(cellFloat(v.ClockDiff), 10.0f);
        for (int n = 12; n < 15; ++n) {
            EXPECT_GE(cellFloat(v.Instant[n]), 210.0f);
            EXPECT_LT(cellFloat(v.Instant[n]), 230.0f);
        }
        // The emulated values must agree with each other: cell 0 is the sum of cells 1 to 3, and
        // cell 15 is cell 1 divided by cell 12.
        EXPECT_NEAR(cellFloat(v.Instant[0]),
                    cellFloat(v.Instant[1]) + cellFloat(v.Instant[2]) + cellFloat(v.Instant[3]), 1e-3);
        EXPECT_NEAR(cellFloat(v.Instant[15]), cellFloat(v.Instant[1]) / cellFloat(v.Instant[12]), 1e-4);
        const double now = platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
        // Emulated energy follows the clock as 100 plus the current date in days, and cell 16 uses
        // the whole day only. The clock is read again after the values were made, so the bound is
        // wide.
        EXPECT_NEAR(cellFloat(v.Energy[0][0]), 100 + now, 1.0);
        EXPECT_NEAR(cellFloat(v.Energy[0][1]), 0.2 * cellFloat(v.Energy[0][0]), 1.0);
        EXPECT_NEAR(cellFloat(v.Energy[0][16]), 100 + std::floor(now), 1.0);
        EXPECT_FLOAT_EQ(cellFloat(v.Energy[0][2]), 0.0f);
        // The same seed gives the same values.
        SeedJlogicEmulation(42);
        JLOGIC_VALUES w{};
        ASSERT_TRUE(c.ReadValuesTU(&t, &w, 100, 0));
        // Only the instant values are compared, since the energy moves on with the clock between
        // the two readings.
        EXPECT_EQ(std::memcmp(v.Instant, w.Instant, sizeof v.Instant), 0);
    }
}

TEST_F(JlogicCore, EmulatedMakersControllerSlicesAndStatus) {
    SetJlogicEmulation(true);
    JLOGIC_USPD u = uspd(3, "", "", 1, 5);
    const QDateTime now = QDateTime::currentDateTime();
    // Two days back, so that at least 48 half-hours lie before now at any hour of the run.
    const QDateTime begin(now.date().addDays(-2), QTime(10, 17));
    {
        TJlogicCntrl c(&u, 1);
        ASSERT_EQ(c.TypeUSPD(), 3);
        c.SetTiming(shortTiming());
        JLOGIC_TU t = tu(4, 1, 0x801);
        ASSERT_EQ(c.AddTU(&t, 1, nullptr), 0);
        ASSERT_TRUE(c.Build());
        ASSERT_TRUE(c.InitController());
        c.Run();
        ASSERT_TRUE(waitFinished(c));
        // Unlike types 1, 2 and 4, this controller does not succeed in emulation on a plain run
        // without half-hours. The second part adds bit 0x20, a time range and the history run, and
        // succeeds.
        EXPECT_FALSE(c.Success());
        EXPECT_EQ(c.LastStatus(), "Опрос завершен неудачно");
    }
    TJlogicCntrl c(&u, 1);
    c.SetTiming(shortTiming());
    JLOGIC_TU t = tu(4, 1, 0x801 | 0x20);
    t.HhBegin = platform::dateTimeFromQDateTime(begin);
    t.HhEnd = platform::dateTimeFromQDateTime(now);
    ASSERT_EQ(c.AddTU(&t, 77, "ТУ"), 0);
    ASSERT_TRUE(c.Build());
    ASSERT_TRUE(c.InitController());
    c.RunWithHistory();
    ASSERT_TRUE(waitFinished(c));
    EXPECT_TRUE(c.Success());
    EXPECT_EQ(c.LastStatus(), "Опрос завершен");
    const auto &hh = c.HalfHourList();
    ASSERT_GE(hh.size(), 48u);
    const QDateTime first = platform::qDateTimeFromDateTime(hh.front()->Time);
    // The start is rounded down to its half-hour, so 10:17 gives 10:00. Slice times are compared
    // in UTC, where each step is exactly 1800 seconds even if the local clock changes.
    EXPECT_EQ(first, QDateTime(begin.date(), QTime(10, 0), Qt::UTC));
    for (size_t i = 0; i < hh.size(); ++i) {
        const QDateTime q = platform::qDateTimeFromDateTime(hh[i]->Time);
        EXPECT_EQ(q, first.addSecs(qint64(i) * 1800));
        EXPECT_EQ(hh[i]->Point, &t);
        EXPECT_EQ(hh[i]->Id, 77);
        EXPECT_STREQ(hh[i]->Name, "ТУ");
        EXPECT_EQ(hh[i]->APlus.Quality, 0xC0);
        EXPECT_GE(cellFloat(hh[i]->APlus), 31.6f);
        EXPECT_LT(cellFloat(hh[i]->APlus), 51.7f);
        EXPECT_GE(cellFloat(hh[i]->RPlus), 6.3f);
        // Only bit 0x20 was asked for, yet A- is present as a cell with quality 0 and kind 3,
        // which must not be read as a measured zero.
        EXPECT_EQ(hh[i]->AMinus.Quality, 0);
        EXPECT_EQ(hh[i]->AMinus.KindFlags >> 5, 3);
    }
    EXPECT_LE(hh.back()->Time, platform::dateTimeFromQDateTime(QDateTime::currentDateTime()));
    // Times are in days, so 1/48 is half an hour: the last slice must reach past the end of the
    // range, and the check above keeps it from starting in the future.
    EXPECT_GT(hh.back()->Time + 1.0 / 48, t.HhEnd);
}

} // namespace

namespace {

TEST_F(JlogicCore, EventReaderHookGetsThePlanAndTheBinding) {
    SetJlogicEmulation(true);
    JLOGIC_USPD u = uspd(1, "1");
    JLOGIC_TU m = tu(1, 3, 0x1 | 0x20 | 0x800), s = tu(3, 4, 0x800);
    int calls = 0;
    {
        TJlogicCntrl c(&u, 7);
        c.SetTiming(shortTiming());
        c.SetUspdName("УСПД 1");
        LogLines log;
        c.SetLogCallback(log.callback());
        ASSERT_EQ(c.AddTU(&m, 1, "m"), 0);
        ASSERT_EQ(c.AddTU(&s, 2, "s"), 0);
        ASSERT_TRUE(c.Build());
        ASSERT_TRUE(c.InitController());
        std::vector<std::string> seen;
        c.SetEventReader([&](const JlogicEventContext &ctx) {
            ++calls;
            ctx.Log("reader here");
            EXPECT_EQ(ctx.UspdName, "УСПД 1");
            EXPECT_NE(ctx.GetHistoryST, nullptr);
            EXPECT_FALSE(ctx.StopRequested());
            // Each point is noted as task index, first parameter, half-hour offset and name. For m
            // that is 3 + 12 = 15. For s the offset is 3 although its mask lacks 0x20, so a reader
            // must test the mask itself before using the offset.
            for (auto &pr : ctx.Protocols)
                for (auto &p : pr.Points)
                    seen.push_back(std::to_string(pr.TaskIndex) + ":" + std::to_string(p.FirstParam) + ":" +
                                   std::to_string(HalfHourParamOffset(p.Tu.ValueMask, 0x20)) + ":" + p.Tu.Name);
            return 0;
        });
        c.Run();
        ASSERT_TRUE(waitFinished(c));
        EXPECT_TRUE(log.has("reader here"));
        EXPECT_EQ(seen, (std::vector<std::string>{"0:0:15:m", "1:0:3:s"}));
    }
    EXPECT_EQ(calls, 1);
    // Without a reader nothing happens and the poll ends as before.
    TJlogicCntrl c(&u, 7);
    c.SetTiming(shortTiming());
    ASSERT_EQ(c.AddTU(&m, 1, nullptr), 0);
    ASSERT_TRUE(c.Build());
    ASSERT_TRUE(c.InitController());
    c.Run();
    ASSERT_TRUE(waitFinished(c));
    EXPECT_TRUE(c.Success());
}

TEST_F(JlogicCore, AutoExitEndsTheThreadAndIdleThreadsEndOnDestruction) {
    SetJlogicEmulation(true);
    JLOGIC_USPD u = uspd(4, "1");
    JLOGIC_TU t = tu(5, 1, 0x800);
    {
        TJlogicCntrl c(&u, 7);
        c.SetTiming(shortTiming());
        c.SetAutoExit(true);
        ASSERT_EQ(c.AddTU(&t, 1, nullptr), 0);
        ASSERT_TRUE(c.Build());
        ASSERT_TRUE(c.InitController());
        c.Run();
        EXPECT_TRUE(c.WaitFor(60000));
        EXPECT_TRUE(c.Finished());
        EXPECT_TRUE(c.Success());
    }
    TJlogicCntrl c(&u, 7);
    c.SetTiming(shortTiming());
    ASSERT_EQ(c.AddTU(&t, 1, nullptr), 0);
    // Run is called here without Build or InitController; the thread still starts, reports the end
    // and then idles.
    c.Run();
    ASSERT_TRUE(waitFinished(c));
    EXPECT_FALSE(c.WaitFor(50)); // idles until destroyed
    // The flag also works on a thread that is already idling, so it can be set after the poll has
    // ended.
    c.SetAutoExit(true);
    EXPECT_TRUE(c.WaitFor(60000));
}

} // namespace
