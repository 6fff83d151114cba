#pragma once
// The filter tests of journal values: numeric, floating-point, date and text, on a value text, a
// filter kind and two bounds. Plain C++ (the C++ library only, no database, no Qt): the record
// test of the database's external functions links the same code, so the database filters records
// exactly as the field family does.
//
// Texts are UTF-8 and in the journal format: "," as the decimal separator, dates "dd.mm.yyyy" or
// "dd.mm.yy" with an optional " hh:nn" or " hh:nn:ss", times "hh:nn[:ss]". Date-time values count
// days since 30.12.1899, the time of day as the fraction.
//
// A value or bound that does not convert raises ConversionError (the journal search reports it).
#include "Platform/Format/Format.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace journalfilters {

// Filter kinds (FILTER_TYPES codes).
enum Kind : int32_t {
    Contains = 1,       // "содержит символы"
    Equal = 2,          // "равно"
    Greater = 3,        // "больше"
    GreaterOrEqual = 4, // "больше или равно"
    Less = 5,           // "меньше"
    LessOrEqual = 6,    // "меньше или равно"
    InRange = 7,        // "в диапазоне"
    Today = 8,          // "равно текущей дате"
    Now = 9,            // "равно текущему моменту времени"
    NotContains = 10,   // "не содержит символы"
};

class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The journal format settings: "," decimal separator, "dd.mm.yyyy", ":", the Russian month names.
// Passed explicitly wherever journal values are formatted or read; the process-wide settings are
// never consulted nor changed.
const platform::format::FormatSettings &journalFormat();

// Conversions of the journal format. The bool forms answer false where the others raise.
bool tryReadInt(std::string_view text, int32_t &out);
int32_t readInt(std::string_view text);
// "," as the decimal separator, an optional exponent; a "." is not accepted.
bool tryReadFloat(std::string_view text, double &out);
double readFloat(std::string_view text);
// A date, a time or both (see above), read by platform::format::parseDateTime with the journal
// format (a date of day and month alone is in the current year). Two-digit years by the 50-year window before currentYear:
// with 2026, "99" is 1999 and "25" is 2025. currentYear 0 takes the year of the system clock.
bool tryReadDateTime(std::string_view text, double &out, int currentYear = 0);
double readDateTime(std::string_view text, int currentYear = 0);

// Upper case of the letters of ASCII, Latin-1 and Cyrillic; other characters unchanged.
std::string upperCase(std::string_view text);

// The tests. 'now' is the current moment (date-time number).
bool matchNumeric(std::string_view value, int32_t kind, std::string_view begin, std::string_view end, double now);
bool matchFloat(std::string_view value, int32_t kind, std::string_view begin, std::string_view end, double now);
bool matchDate(std::string_view value, int32_t kind, std::string_view begin, std::string_view end, double now);
bool matchText(std::string_view value, int32_t kind, std::string_view begin);

// The test of a field type: 8 numeric, 10 floating-point, 12/13/35 date, 37/38/100/102/130 text;
// false for any other type.
bool matchValue(int32_t dataType, std::string_view value, int32_t kind, std::string_view begin, std::string_view end,
                double now);

// The current moment by the local clock, as a date-time number.
double currentMoment();

} // namespace journalfilters
