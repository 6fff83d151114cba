// The alarm protocol against golden bytes written independently with Python's struct module,
// both ways, and the framing rules.
#include "Alrmprot.h"

#include "Platform/Cp1251.h"
#include "TempProject.h"

#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>

using namespace alrmprot;

namespace {

// Runs the script and reads its output as pairs of a name and hex digits, split on white space.
// The EXPECT does not stop the function, so a script that fails to start or prints nothing yields
// an empty map; the tests have to check for that before they call at().
std::map<std::string, std::string> goldenPackets() {
    QProcess p;
    p.start("python3",
            {QString::fromStdString(testing_support::sourceDir() + "/Alarms/Alarms/tests/golden_packets.py")});
    EXPECT_TRUE(p.waitForFinished(20000));
    std::map<std::string, std::string> out;
    std::istringstream in(p.readAllStandardOutput().toStdString());
    for (std::string name, hex; in >> name >> hex;) {
        std::string bytes;
        // Two digits make one byte, so "BB01" becomes 0xBB, 0x01. The bound i + 1 keeps substr on
        // whole pairs, and a lone last digit is dropped.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        out[name] = bytes;
    }
    return out;
}

const std::map<std::string, std::string> &golden() {
    // The static local runs the script once per process, on first use, and every later call gets
    // the same map.
    static const auto g = goldenPackets();
    return g;
}

// The texts come in as UTF-8 and are converted to CP1251, where a Cyrillic letter takes one byte.
// Field lengths therefore count letters: 31 times "Ж" is 62 bytes here and 31 in the packet.
TAlrm sampleAlarm(const std::string &value, const std::string &message) {
    TAlrm a;
    a.Id = 0x12345678;
    a.Kind = 1;
    a.State = 1;
    a.Code = 3;
    // 40000 is above 32767, so a passport id handled as a signed 16-bit number would come back
    // negative and fail the comparison in the parsing test.
    a.Passp.Head = {1, 1, 2, 40000};
    a.Passp.Time = 133000000000000000LL;
    a.Passp.Quality = 192;
    a.Passp.State = 4;
    setAnalogValue(a.Passp, 105.5f);
    a.Prior = 5;
    a.Time = 45000.5;
    setText(a.ValueText, platform::toCp1251(value));
    setText(a.Message, platform::toCp1251(message));
    return a;
}

std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// The buffer has room for the largest packet; the length put in the header then tells how much of
// it to return. The type is cast to int for the message because a uint8_t would print as a
// character.
std::string build(uint8_t type, uint16_t number = 0, const TAlrm *alarm = nullptr, const TAck *ack = nullptr) {
    uint8_t buffer[kMaxPacket];
    EXPECT_TRUE(BuildPacket(buffer, sizeof(buffer), type, ack, number, alarm)) << int(type);
    return std::string(reinterpret_cast<char *>(buffer), PacketLength(buffer));
}

// The pointer is valid only as long as the string lives. A temporary passed in the same call
// expression lasts until that call returns.
const uint8_t *bytes(const std::string &s) {
    return reinterpret_cast<const uint8_t *>(s.data());
}

TEST(AlarmProtocol, BuildsTheGoldenPackets) {
    // ASSERT ends the test here, otherwise golden().at() below would throw on a missing name.
    ASSERT_EQ(golden().size(), 11u) << "golden_packets.py did not run";
    const TAlrm alarm = sampleAlarm("", "ВАУ (Температура воды)");
    // Both texts are filled to their limits, 31 and 255 bytes, to give the longest alarm packet.
    const TAlrm longAlarm = sampleAlarm(repeat("Ж", 31), repeat("Я", 255));
    TAck ack;
    ack.Id = -5;
    setText(ack.User, platform::toCp1251("Оператор"));
    setText(ack.Comment, platform::toCp1251("принято"));
    // The keys must equal the names printed by the script. Number 65535 is the largest a 16-bit
    // field holds, so both of its bytes are exercised.
    const std::map<std::string, std::string> built = {
        {"hello", build(ptHello)},
        {"hello_answer", build(ptHelloAnswer)},
        {"alarm", build(ptAlarm, 1, &alarm)},
        {"alarm_long", build(ptAlarm, 65535, &longAlarm)},
        {"alarm_receipt", build(ptAlarmReceipt, 65535)},
        {"keep_alive", build(ptKeepAlive)},
        {"keep_alive_answer", build(ptKeepAliveAnswer)},
        {"send_all", build(ptSendAll)},
        {"send_all_answer", build(ptSendAllAnswer)},
        {"ack", build(ptAck, 7, nullptr, &ack)},
        {"ack_receipt", build(ptAckReceipt, 7)},
    };
    for (const auto &[name, data] : built) {
        SCOPED_TRACE(name);
        EXPECT_EQ(data, golden().at(name));
        // The two checks answer differently: CheckHeader gives the packet's length, CheckPacket
        // its type, which is the byte at index 1.
        EXPECT_EQ(CheckHeader(bytes(data), data.size()), int(data.size()));
        EXPECT_EQ(CheckPacket(bytes(data), data.size()), uint8_t(data[1]));
    }
    // The explicit length 4 is needed: built from the literal alone, the string would end before
    // the \x00 byte.
    EXPECT_EQ(built.at("hello"), std::string("\xBB\x01\x04\x00", 4));
    EXPECT_EQ(built.at("hello_answer"), std::string("\xBB\x02\x04\x00", 4));
    // An alarm without texts takes 48 bytes, including the two terminating NULs; 48 + 31 + 255 =
    // 334.
    EXPECT_EQ(built.at("alarm_long").size(), 334u);
    EXPECT_EQ(build(ptAlarm, 1, &longAlarm).size(), 334u);
    const TAlrm empty = sampleAlarm("", "");
    EXPECT_EQ(build(ptAlarm, 1, &empty).size(), 48u);
}

TEST(AlarmProtocol, ParsesTheGoldenPackets) {
    ASSERT_FALSE(golden().empty());
    uint16_t number = 0;
    TAlrm a;
    const std::string &al = golden().at("alarm");
    ASSERT_TRUE(ParseAlarm(bytes(al), al.size(), number, a));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(a.Id, 0x12345678);
    EXPECT_EQ(a.Kind, 1);
    EXPECT_EQ(a.State, 1);
    EXPECT_EQ(a.Code, 3);
    EXPECT_EQ(a.Passp.Head.PasspID, 40000);
    EXPECT_EQ(a.Passp.Head.GroupID, 2);
    EXPECT_EQ(a.Passp.Time, 133000000000000000LL);
    EXPECT_EQ(a.Passp.Quality, 192);
    EXPECT_EQ(a.Passp.State, 4);
    EXPECT_FLOAT_EQ(a.Passp.Value.AsFloat, 105.5f);
    EXPECT_EQ(a.Prior, 5);
    EXPECT_DOUBLE_EQ(a.Time, 45000.5);
    EXPECT_STREQ(a.ValueText, "");
    EXPECT_EQ(platform::fromCp1251(a.Message), "ВАУ (Температура воды)");

    const std::string &lg = golden().at("alarm_long");
    // The same number and alarm are used again, so the checks below also show that the earlier
    // values were overwritten.
    ASSERT_TRUE(ParseAlarm(bytes(lg), lg.size(), number, a));
    EXPECT_EQ(number, 65535);
    EXPECT_EQ(platform::fromCp1251(a.ValueText), repeat("Ж", 31));
    EXPECT_EQ(platform::fromCp1251(a.Message), repeat("Я", 255));

    TAck k;
    const std::string &ak = golden().at("ack");
    ASSERT_TRUE(ParseAck(bytes(ak), ak.size(), number, k));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(k.Id, -5);
    EXPECT_EQ(platform::fromCp1251(k.User), "Оператор");
    EXPECT_EQ(platform::fromCp1251(k.Comment), "принято");

    for (const char *name : {"alarm_receipt", "ack_receipt"}) {
        const std::string &r = golden().at(name);
        ASSERT_TRUE(ParseReceipt(bytes(r), r.size(), number));
    }
    // The loop leaves the number of the receipt read last, ack_receipt. The alarm receipt before
    // it carried 65535, so 7 shows that the second read took effect.
    EXPECT_EQ(number, 7);
    for (const char *name : {"hello", "hello_answer", "keep_alive", "keep_alive_answer", "send_all", "send_all_answer"})
        EXPECT_EQ(CheckPacket(bytes(golden().at(name)), 4), uint8_t(golden().at(name)[1])) << name;
}

TEST(AlarmProtocol, HeaderCheck) {
    // A positive result is the length of the first packet, 0 asks for more bytes and -2 means the
    // data can never become a packet. The length is little-endian in bytes 2 and 3: 4E 01 is
    // 0x014E = 334, the maximum, and 3 is refused because the header alone takes 4. A wrong first
    // byte is refused at once, even with one byte present.
    const struct {
        std::string data;
        int result;
    } cases[] = {
        {std::string("\xBB", 1), 0},
        {std::string("\xBB\x01\x04", 3), 0},
        {std::string("\xBB\x01\x04\x00", 4), 4},
        {std::string("\xBB\x01\x04\x00\xBB\x02", 6), 4}, // the rest belongs to the next packet
        {std::string("\xBA\x01\x04\x00", 4), -2},
        {std::string("\x00", 1), -2},
        {std::string("\xBB\x01\x03\x00", 4), -2},
        {std::string("\xBB\x03\x30\x00", 4), 0},  // 48 declared, 4 present
        {std::string("\xBB\x03\x4E\x01", 4), 0},  // 334: still incomplete
        {std::string("\xBB\x03\x4F\x01", 4), -2}, // 335: malformed, never completes
        {std::string("\xBB\x03\xFF\xFF", 4), -2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckHeader(bytes(c.data), c.data.size()), c.result) << testing::PrintToString(c.data);
    EXPECT_EQ(CheckHeader(nullptr, 4), -1);
    // CheckPacket: the declared length must equal the count.
    EXPECT_EQ(CheckPacket(bytes(std::string("\xBB\x05\x04\x00", 4)), 4), 5);
    EXPECT_EQ(CheckPacket(bytes(std::string("\xBB\x05\x06\x00\x00\x00", 6)), 4), 0);
    EXPECT_EQ(CheckPacket(bytes(std::string("\xBB\x05\x04\x00\x00", 5)), 5), 0);
}

TEST(AlarmProtocol, BuildRefusals) {
    uint8_t buffer[kMaxPacket];
    const TAlrm longAlarm = sampleAlarm(repeat("Ж", 31), repeat("Я", 255));
    EXPECT_FALSE(BuildPacket(nullptr, 334, ptHello, nullptr, 0, nullptr));
    // One byte less than the 4-byte header.
    EXPECT_FALSE(BuildPacket(buffer, 3, ptHello, nullptr, 0, nullptr));
    EXPECT_FALSE(BuildPacket(buffer, 334, 0, nullptr, 0, nullptr));
    EXPECT_FALSE(BuildPacket(buffer, 334, 11, nullptr, 0, nullptr));
    // An alarm packet needs its alarm and an acknowledgement its TAck; a null one is refused even
    // though the buffer is large enough.
    EXPECT_FALSE(BuildPacket(buffer, 334, ptAlarm, nullptr, 1, nullptr));
    EXPECT_FALSE(BuildPacket(buffer, 334, ptAck, nullptr, 1, nullptr));
    // The packet needs 334 bytes, so 333 is the largest size that must fail.
    EXPECT_FALSE(BuildPacket(buffer, 333, ptAlarm, nullptr, 1, &longAlarm));
    // The 4-byte header and the 16-bit number do not fit in 5 bytes.
    EXPECT_FALSE(BuildPacket(buffer, 5, ptAlarmReceipt, nullptr, 1, nullptr));
    // A buffer that fits exactly is accepted.
    EXPECT_TRUE(BuildPacket(buffer, 4, ptKeepAlive, nullptr, 0, nullptr));
}

TEST(AlarmProtocol, TextsAreReadOnlyInsideThePacketAndCutToTheirFields) {
    // An acknowledgement whose user name is 60 bytes long: cut to 31.
    std::string user(60, 'u');
    // Layout: mark, type 9, two length bytes filled in below, number 1, id 0x2A = 42, then both
    // texts with their NULs. That makes 10 + 61 + 2 = 73 bytes.
    std::string ack = std::string("\xBB\x09", 2) + std::string(2, '\0') + std::string("\x01\x00\x2A\x00\x00\x00", 6) +
                      user + '\0' + "c" + '\0';
    // Each length in this part is below 256 (73, 72 and 74), so setting the low byte is enough and
    // the high byte stays 0.
    ack[2] = static_cast<char>(ack.size());
    uint16_t number = 0;
    TAck k;
    ASSERT_TRUE(ParseAck(bytes(ack), ack.size(), number, k));
    EXPECT_EQ(std::string(k.User), std::string(31, 'u'));
    // The comment is still found after the cut: the reader goes on behind the user name's own NUL,
    // not behind the 31 bytes it kept.
    EXPECT_STREQ(k.Comment, "c");
    EXPECT_EQ(k.Id, 42);

    // The comment's NUL missing: refused.
    std::string noNul = ack.substr(0, ack.size() - 1);
    // The declared length is corrected to match, so that the refusal comes from the missing NUL
    // and not from a length mismatch.
    noNul[2] = static_cast<char>(noNul.size());
    EXPECT_FALSE(ParseAck(bytes(noNul), noNul.size(), number, k));
    // Bytes behind the second text: refused.
    std::string trailing = ack + "x";
    trailing[2] = static_cast<char>(trailing.size());
    EXPECT_FALSE(ParseAck(bytes(trailing), trailing.size(), number, k));

    // An alarm with a 100-byte value text inside a valid packet: cut to 31.
    TAlrm a = sampleAlarm("", "");
    std::string packet = build(ptAlarm, 3, &a);
    // The empty alarm is 48 bytes long and its last two are the NULs of the texts. Inserting at 46
    // puts the 100 bytes before the first NUL, which makes them the value text and the packet 148
    // bytes long.
    packet.insert(46, std::string(100, 'v'));
    packet[2] = static_cast<char>(packet.size() & 0xFF);
    packet[3] = static_cast<char>(packet.size() >> 8);
    TAlrm out;
    ASSERT_TRUE(ParseAlarm(bytes(packet), packet.size(), number, out));
    EXPECT_EQ(std::string(out.ValueText), std::string(31, 'v'));
    EXPECT_STREQ(out.Message, "");
    // Wrong type for the reader.
    EXPECT_FALSE(ParseAlarm(bytes(ack), ack.size(), number, out));
    EXPECT_FALSE(ParseReceipt(bytes(ack), ack.size(), number));
}

TEST(AlarmProtocol, NumberingAndWindow) {
    EXPECT_EQ(NextNumber(1), 2);
    // Numbers wrap from 65535 to 1; 0 is skipped.
    EXPECT_EQ(NextNumber(65535), 1);
    // A distance of 14 between the two numbers is open and 15 is shut: 65534 - 65520 = 14 passes,
    // 65534 - 65519 = 15 does not. After the wrap 65535 counts like 0, so 14 is open again and 15
    // shut.
    EXPECT_TRUE(WindowOpen(0, 0));
    EXPECT_TRUE(WindowOpen(14, 0));
    EXPECT_FALSE(WindowOpen(15, 0));
    EXPECT_FALSE(WindowOpen(65535, 65534)); // 65535 goes out only alone
    EXPECT_TRUE(WindowOpen(65535, 65535));
    EXPECT_TRUE(WindowOpen(14, 65535)); // 1..14 after the wrap
    EXPECT_FALSE(WindowOpen(15, 65535));
    EXPECT_TRUE(WindowOpen(65534, 65520));
    EXPECT_FALSE(WindowOpen(65534, 65519));
}

// Random inputs: the checks and readers stay inside the buffer and agree with each other.
TEST(AlarmProtocol, RandomInputsStayInBounds) {
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::vector<uint8_t> data(kMaxPacket + 8);
    for (int round = 0; round < 200000; ++round) {
        // n runs from 0 to kMaxPacket + 7, which includes empty input and input longer than any
        // packet.
        const size_t n = rng() % data.size();
        for (size_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(rng());
        // A random first byte equals the mark only once in 256 times. Setting it in about half the
        // rounds lets many inputs get past the first check.
        if (n > 0 && rng() % 2)
            data[0] = kMark;
        // Likewise a matching little-endian length is written in about half of the rounds that
        // have a full header; otherwise few inputs would reach the readers.
        if (n > 3 && rng() % 2) {
            data[2] = static_cast<uint8_t>(n);
            data[3] = static_cast<uint8_t>(n >> 8);
        }
        // The copy holds exactly n bytes, so a read past n leaves the vector, where a memory
        // checker can see it, instead of landing in the spare bytes of data.
        std::vector<uint8_t> exact(data.begin(), data.begin() + static_cast<long>(n));
        const int h = CheckHeader(exact.data(), exact.size());
        // The limits are cast to int so that the negative results compare as signed numbers.
        ASSERT_LE(h, int(kMaxPacket));
        ASSERT_LE(h, int(n));
        if (h > 0) {
            // Only the h bytes of the first packet are passed on, because CheckPacket wants the
            // declared length to equal the count.
            const uint8_t type = CheckPacket(exact.data(), size_t(h));
            uint16_t number;
            TAlrm a;
            TAck k;
            // Random data may well be refused; what must hold is that an accepted packet has the
            // matching type and texts within their fields.
            if (ParseAlarm(exact.data(), size_t(h), number, a)) {
                ASSERT_EQ(type, ptAlarm);
                ASSERT_LE(std::strlen(a.ValueText), kValueTextMax);
                ASSERT_LE(std::strlen(a.Message), kMessageMax);
            }
            if (ParseAck(exact.data(), size_t(h), number, k)) {
                ASSERT_EQ(type, ptAck);
            }
        }
    }
}

} // namespace
