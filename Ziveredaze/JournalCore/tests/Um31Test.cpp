// The UM-31 text protocol: commands, checksums (against python3-crcmod) and the answer parser.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <stdexcept>

#include "Um31.h"

namespace {

// The CRC-16/MODBUS of 0x00 + text as python3-crcmod computes it, in transmission order.
std::vector<std::string> crcmodDigits(const std::vector<std::string> &texts) {
    QProcess p;
    // The script reads all of its input and splits it at byte 0x01, so one process serves all
    // texts, none of which may hold that byte. It prints the low byte first: a CRC of 0xB338 comes
    // out as "38B3".
    p.start("/usr/bin/python3", {"-c", "import sys, crcmod.predefined\n"
                                       "f = crcmod.predefined.mkCrcFun('modbus')\n"
                                       "for line in sys.stdin.buffer.read().split(b'\\x01'):\n"
                                       "    c = f(b'\\x00' + line)\n"
                                       "    print('%02X%02X' % (c & 0xFF, c >> 8))\n"});
    std::string in;
    // The separator goes between texts and not after the last, so an empty text still yields a
    // part, and a digit line, of its own.
    for (size_t i = 0; i < texts.size(); ++i)
        in += (i ? "\x01" : "") + texts[i];
    // The length is passed explicitly because one of the texts contains a zero byte.
    p.write(in.data(), qint64(in.size()));
    // The script reads up to the end of its input, so it would not answer until this channel is
    // closed.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    std::vector<std::string> r;
    // The output ends with a line feed, which leaves an empty last piece to be skipped. If the
    // script cannot run, the list comes back short and the size check in the test catches it.
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
        if (!l.isEmpty())
            r.push_back(l.toStdString());
    return r;
}

std::string withChecksum(const std::string &body) {
    // The checksum covers the body alone; the two closing line feeds come after its digits.
    return body + Um31ChecksumText(body) + "\n\n";
}

// An answer of the device: the header with its time, then one block per meter.
std::string answer(const std::vector<std::string> &blocks, const std::string &dt = "31.12.2009 23:59:58") {
    // The pieces return as parsed fields: "UM31" as HeaderName, "v1.2" as HeaderValue, dt as
    // DateTime and the 1 after it as DtFlag.
    std::string a = "<UM31<\n;v1.2<DT\n" + dt + " 1<\n";
    for (auto &b : blocks)
        a += b;
    return a;
}

std::string block(const std::string &serial, const std::string &tags) {
    return "<ID\n1;2;3;4;5;<\n<SNUM\n" + serial + "<\n" + tags;
}

TEST(JlogicUm31, ChecksumsAgreeWithCrcmod) {
    const std::vector<std::string> texts = {"abc",
                                            "",
                                            "36925814,READCURR",
                                            "pw,READMONTH=03",
                                            std::string("\xff\x00\x7f", 3),
                                            "12345678,SETDATETIME=01.02.03 04:05:06"};
    const auto want = crcmodDigits(texts);
    ASSERT_EQ(want.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Um31ChecksumText(texts[i]), want[i]) << i;
    // One value is fixed in the source, independent of both the script and the byte order it
    // prints.
    EXPECT_EQ(Um31ChecksumText("abc"), "38B3");
}

TEST(JlogicUm31, CommandTexts) {
    struct Row {
        std::string password;
        int kind;
        std::string body; // empty: no command at all
    } rows[] = {{"36925814", 0, "36925814,READCURR"},
                {"pw", 3, "pw,READMONTH=03"},
                {"pw", 12, "pw,READMONTH=12"},
                {"123456789", 1, "12345678,READMONTH=01"},
                {"pw", 13, ""},
                {"pw", -1, ""}};
    for (auto &r : rows) {
        // The old text must be replaced and not added to; for the kinds 13 and -1, outside 0 to
        // 12, it must end up empty. The nine-character password is cut to its first eight.
        std::string text = "old";
        Um31Command(r.password, r.kind, text);
        EXPECT_EQ(text, r.body.empty() ? std::string() : withChecksum(r.body)) << r.kind;
    }
    const QDateTime t(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC);
    std::string text;
    Um31Synchro("pw", text, platform::dateTimeFromQDateTime(t));
    EXPECT_EQ(text, withChecksum("pw,SETDATETIME=03.02.26 04:05:06"));
    Um31Synchro("pw", text, 0);
    // rfind with position 0 tests for a beginning. For a time of 0 just the command name is
    // compared.
    EXPECT_EQ(text.rfind("pw,SETDATETIME=", 0), 0u);
}

TEST(JlogicUm31, AnswersAndRecords) {
    // The digit in a tag is the index in the record: R-4 goes to RMinus[4], and MA+1 fills
    // APlus[1] because there is no plain A+1.
    const std::string b12 = block("0000312", "<A+0\n1500500<\n<R+0\n200<\n<MA+1\n777<\n<A-0\n5<\n<R-4\n9<\n");
    const std::string b312 = block("312", "<A+0\n1<\n");
    // The wanted serial occurs twice behind a foreign one, so the test also fixes which block
    // wins.
    const std::string two = answer({block("555", "<A+0\n2<\n"), b12, b312});
    TUm31Data r;
    ASSERT_TRUE(Um31Data(withChecksum(two), 312, r));
    EXPECT_EQ(r.Valid, 1);
    EXPECT_EQ(r.APlus[0], "1500500"); // "0000312" is the number 312: the first matching block
    EXPECT_EQ(r.RPlus[0], "200");
    EXPECT_EQ(r.APlus[1], "777"); // the "M" form serves when the plain tag is missing
    EXPECT_EQ(r.AMinus[0], "5");
    EXPECT_EQ(r.RMinus[4], "9");
    EXPECT_EQ(r.APlus[2], "");
    EXPECT_EQ(r.SerialText, "0000312");
    EXPECT_EQ(r.Id1, "1");
    EXPECT_EQ(r.Id2, "2");
    EXPECT_EQ(r.Id3, "3");
    EXPECT_EQ(r.Id4, "4");
    EXPECT_EQ(r.HeaderName, "UM31");
    EXPECT_EQ(r.HeaderValue, "v1.2");
    EXPECT_EQ(r.DtFlag, "1");
    EXPECT_EQ(platform::qDateTimeFromDateTime(r.DateTime), QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58), Qt::UTC));

    struct Row {
        const char *name;
        std::string text;
        uint32_t serial;
        // Two separate results: recognised is the return value, valid the flag in the record. A
        // readable answer with a wrong checksum returns true and fills the record, but with Valid
        // 0.
        bool recognised;
        uint8_t valid;
        std::string aPlus0;
    } rows[] = {
        {"12 does not match 312", withChecksum(answer({b312})), 12, false, 0, ""},
        {"12 does not match 0000312", withChecksum(answer({b12})), 12, false, 0, ""},
        {"312 in the second block", withChecksum(answer({block("99", "<A+0\n3<\n"), b312})), 312, true, 1, "1"},
        {"serial inside other text", withChecksum(answer({block("SN:312;", "<A+0\n4<\n")})), 312, true, 1, "4"},
        {"wrong checksum", answer({b312}) + "0000\n\n", 312, true, 0, "1"},
        {"no final line feeds", withChecksum(answer({b312})).substr(0, withChecksum(answer({b312})).size() - 1), 312,
         false, 0, ""},
        {"six characters", "AB12\n\n", 312, false, 0, ""},
        {"no block", withChecksum("<UM31<\n;x<DT\n31.12.2009 23:59:58 1<\n"), 312, false, 0, ""},
        {"date not numeric", withChecksum(answer({b312}, "31.12.2009 2x:59:58")), 312, false, 0, ""},
        {"date too short", withChecksum("<H<\n;v<DT\n31.12.2009<ID\n1;2;3;4;<\n<SNUM\n312<\n"), 312, false, 0, ""},
    };
    for (auto &row : rows) {
        TUm31Data d;
        // The marker shows whether the record was written: an answer that is not recognised has to
        // leave it alone.
        d.APlus[0] = "untouched";
        EXPECT_EQ(Um31Data(row.text, row.serial, d), row.recognised) << row.name;
        if (row.recognised) {
            EXPECT_EQ(d.Valid, row.valid) << row.name;
            EXPECT_EQ(d.APlus[0], row.aPlus0) << row.name;
        } else {
            EXPECT_EQ(d.APlus[0], "untouched") << row.name;
        }
    }
    TUm31Data d;
    // Checksum characters that are no hexadecimal digits raise an exception, whereas the
    // well-formed but wrong "0000" in the table merely gives Valid 0.
    EXPECT_THROW(Um31Data(answer({b312}) + "00ZZ\n\n", 312, d), std::invalid_argument);
}

} // namespace
