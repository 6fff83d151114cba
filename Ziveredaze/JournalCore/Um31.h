#pragma once
// The UM-31 monitoring device's text protocol: the commands the poll sends (current values, the
// values of a month, the clock) and the parser of an answer into one record per meter. No input
// or output happens here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/FileTime.h"

// The device password: a text of at most 8 characters.
using TUm31Psw = std::string;

struct TUm31Data {
    uint8_t Valid = 0; // the answer's checksum was right
    platform::TDateTime DateTime = 0;
    std::string SerialText;
    // t = 0 the total, 1..4 the tariffs.
    std::string APlus[5], RPlus[5], AMinus[5], RMinus[5];
    std::string Id1, Id2, Id4, Id3;
    std::string DtFlag;
    std::string HeaderName;
    std::string HeaderValue;
};

using TLog = std::function<void(const std::string &)>;

// kind 0 current values, 1..12 the values of that month; any other kind gives an empty text.
void Um31Command(const TUm31Psw &password, int kind, std::string &text);
// The set-clock command; a time of 0 means now (local time).
void Um31Synchro(const TUm31Psw &password, std::string &text, platform::TDateTime time);
// True when the answer was recognised for the meter (record filled, Valid from the checksum).
// A checksum field that is not hexadecimal throws std::invalid_argument.
bool Um31Data(const std::string &answer, uint32_t serial, TUm31Data &record);
void SetLog(TLog log);

// CRC-16/MODBUS over one 0x00 byte and the bytes; the register's high byte is the CRC's low byte.
uint16_t Um31Crc(const uint8_t *bytes, size_t length);
uint16_t Um31CrcUpdate(uint8_t byte, uint16_t reg);
// The four hex digits of a text's checksum ("abc" -> "38B3").
std::string Um31ChecksumText(const std::string &text);
