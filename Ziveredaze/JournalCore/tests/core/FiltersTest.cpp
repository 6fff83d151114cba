// The filter tests through the field family and through the headless unit: both must agree.
#include "DspField.h"
#include "JournalFilters.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace journalfilters;

// A fixed moment, day 46188 plus 14.5/24, keeps the cases for Today, Now and empty date bounds
// independent of the day on which the tests run.
const double kNow = readDateTime("15.06.2026 14:30:00");

// One filter test: a field's type and stored text, the kind of comparison and the bounds as they
// are typed. Cases with a single bound leave the end empty.
struct Case {
    int32_t type;
    const char *value;
    int32_t kind;
    const char *begin;
    const char *end;
    std::optional<bool> expected; // none: a conversion error
};

// An empty bound depends on the type. For integers an empty end is 0, so -1 lies in the range from
// -5 and 3 does not; for dates an empty bound is the present moment. Floating values are compared
// in single precision, so 0,1000000001 equals 0,1.
const Case kCases[] = {
    // integer
    {8, "5", Equal, "5", "", true},
    {8, "5", Greater, "4", "", true},
    {8, "4", GreaterOrEqual, "4", "", true},
    {8, "-3", Less, "-2", "", true},
    {8, "-2", LessOrEqual, "-3", "", false},
    {8, "5", InRange, "1", "9", true},
    {8, "-1", InRange, "-5", "", true}, // empty end is 0
    {8, "3", InRange, "-5", "", false},
    {8, "", Equal, "0", "", false},
    {8, "46188", Today, "0", "", true}, // 15.06.2026 is day 46188
    {8, "5", Now, "0", "", false},
    {8, "5", Contains, "5", "", false},
    {8, "abc", Equal, "1", "", std::nullopt},
    {8, "5", Equal, "x", "", std::nullopt},
    // floating point: single precision, "," only on this path
    {10, "1,5", Equal, "1,5", "", true},
    {10, "0,1000000001", Equal, "0,1", "", true},
    {10, "0,11", Equal, "0,1", "", false},
    {10, "2,5", InRange, "2", "3", true},
    {10, "1e3", Greater, "999,5", "", true},
    {10, "46188,7", Today, "0", "", true},
    {10, "", Equal, "1", "", false},
    {10, "1.5", Equal, "1,5", "", std::nullopt},
    // dates
    {12, "15.06.2026", Equal, "15.06.2026", "", true},
    {12, "14.06.2026", Less, "", "", true}, // empty begin is now
    {12, "16.06.2026", Less, "", "", false},
    {12, "15.06.2026", Today, "", "", true},
    {12, "15.06.26", Today, "", "", true},
    {12, "01.06.2026", InRange, "31.05.2026", "02.06.2026", true},
    {12, "01.06.2026", InRange, "", "", false}, // both bounds now
    {35, "15.06.2026 14:30:00", InRange, "", "", true},
    {35, "15.06.26 14:30", Now, "", "", true},
    {35, "15.06.26 14:31", Now, "", "", false},
    {35, "15.06.26 10:00", Today, "", "", true},
    {13, "14:30", Now, "", "", false}, // a time alone is a moment of 30.12.1899
    {13, "10:30", Greater, "10:00", "", true},
    {13, "31.02.2026", Equal, "", "", std::nullopt},
    {12, "", Equal, "", "", false},
    {12, "15.06.2026", Equal, "завтра", "", std::nullopt},
    // texts
    {37, "НАСОС", Contains, "сос", "", true},
    {37, "насос", Contains, "СОС", "", true},
    {37, "Ёлка", Contains, "ёл", "", true},
    {37, "", Contains, "", "", true},
    {37, "x", Contains, "", "", false},
    {37, "", Contains, "a", "", false},
    {38, "Смена 1\r\nСмена 2", NotContains, "смена 3", "", true},
    {38, "Смена 1", NotContains, "СМЕНА", "", false},
    {38, "", NotContains, "", "", true}, // an empty begin never occurs
    {38, "x", NotContains, "", "", true},
    {100, "ICON", Contains, "co", "", true},
    {102, "12,15", Contains, "2,1", "", true},
    {130, "clRed", Equal, "CLRED", "", true},
    // no test for other types
    {261, "x", Contains, "x", "", false},
};

// Runs every case twice, through the stand-alone function and through a field object, and compares
// the two with each other as well as with the table.
TEST(JournalFilters, FieldFamilyAndHeadlessUnitAgree) {
    // The function gets the moment as an argument, but MatchFilter has no such parameter and takes
    // it from this global clock, so both must be set to the same value.
    journalcore::filterClock() = [] { return kNow; };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.value + "' kind " + std::to_string(c.kind) + " '" + c.begin +
                     "' '" + c.end + "'");
        // Both start empty and stay so when a ConversionError is thrown, which makes "both failed
        // to convert" compare as equal.
        std::optional<bool> unit, family;
        try {
            unit = matchValue(c.type, c.value, c.kind, c.begin, c.end, kNow);
        } catch (const ConversionError &) {
        }
        // The factory may give no field for a type; then only the function's result is checked.
        std::unique_ptr<TDspField> f = TDspFieldFactory(c.type);
        if (f) {
            f->Value = c.value;
            try {
                family = f->MatchFilter(c.kind, c.begin, c.end);
            } catch (const ConversionError &) {
            }
            EXPECT_EQ(family, unit);
        }
        EXPECT_EQ(unit, c.expected);
    }
    // The clock is global, so the real one is put back for the tests that run later.
    journalcore::filterClock() = [] { return currentMoment(); };
}

TEST(JournalFilters, ReadsTheTextsOfTheWindowsWorkstations) {
    struct R {
        const char *text;
        std::optional<double> value;
    };
    // Values are days since 30.12.1899 with the time as a fraction, so 06:00 is 0.25. Two-digit
    // years are placed around the year passed in, 2026: 75 is read as 2075, but 99 as 1999.
    const R cases[] = {
        {"30.12.1899", 0},
        {"30.12.99", 36524},
        {"01.01.25", 45658},
        {"01.01.1976", 27760},
        {"31.12.75", 64284}, // 2075
        {"15.06.2026 14:30", 46188 + 14.5 / 24},
        {"15.06.26 14:30:36", 46188 + (14 * 3600 + 30 * 60 + 36) / 86400.0},
        {"06:00", 0.25},
        {"29.02.2024", 45351},
        {"29.02.2025", std::nullopt},
        {"24:00", std::nullopt},
        {"15/06/2026", std::nullopt},
        {"15.06.2026 ", 46188},
        {"", std::nullopt},
    };
    for (const R &c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        const bool ok = tryReadDateTime(c.text, v, 2026);
        // Must stop the case on a mismatch, as the comparison below dereferences the expected
        // value.
        ASSERT_EQ(ok, c.value.has_value());
        if (ok)
            EXPECT_NEAR(v, *c.value, 1e-9);
    }
}

TEST(JournalFilters, ValidTextsAndKeys) {
    struct V {
        int32_t type;
        const char *text;
        bool valid;
    };
    // Validity is wider than what a filter can convert: "1.5" is a valid floating text here, while
    // the filter cases above expect a conversion error for it. The integer limit is that of 32
    // bits, so 2147483647 passes and 2147483648 does not.
    const V valid[] = {
        {8, "-12", true},       {8, "2147483647", true}, {8, "2147483648", false}, {8, "1,5", false},
        {8, "", false},         {10, "1.5", true},       {10, "1,5", true},        {10, "1.5.6", false},
        {10, "-2,5e3", true},   {10, "e", false},        {10, "", false},          {12, "15.06.2026", true},
        {12, "15.06.26", true}, {12, "14:30", false},    {12, "32.01.2026", false}, {13, "14:30", true},
        {13, "15.06.2026", false}, {35, "15.06.26 14:30", true}, {35, "15.06.2026", true}, {35, "abc", false},
        {37, "", true},         {38, "что угодно", true},
    };
    for (const V &c : valid) {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.text + "'");
        EXPECT_EQ(TDspFieldFactory(c.type)->IsValidText(c.text), c.valid);
    }
    struct K {
        int32_t type;
        char16_t key;
        bool passes;
    };
    // The codes 8 and 13 are Backspace and Enter, which must pass even in a field that takes only
    // digits and a sign.
    const K keys[] = {
        {8, u'5', true},  {8, u'-', true},  {8, u'e', false}, {8, u',', false}, {8, 8, true},    {8, 13, true},
        {10, u'e', true}, {10, u'E', true}, {10, u',', true}, {10, u'.', true}, {10, u'x', false}, {12, u'.', true},
        {12, u':', false}, {13, u':', true}, {13, u'.', false}, {35, u' ', true}, {35, u':', true}, {35, u'a', false},
        {37, u'ж', true}, {37, u'%', true}, {38, u'x', true},
    };
    for (const K &c : keys) {
        SCOPED_TRACE(std::to_string(c.type) + " key " + std::to_string(int(c.key)));
        auto f = TDspFieldFactory(c.type);
        // A key that is let through comes back unchanged, and a refused one comes back as 0.
        EXPECT_EQ(FilterFieldKey(*f, c.key), c.passes ? c.key : char16_t(0));
    }
}

} // namespace
