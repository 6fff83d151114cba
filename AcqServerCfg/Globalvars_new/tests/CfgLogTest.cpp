// The configurator's log writer, its tags and the log store.
#include "DriverTestSupport.h"

#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace cfgtest;

namespace {

// Matches two-digit date and time fields and a blank: 8 + 1 + 8 + 1 = 18 characters, the length
// undated() cuts off. It is anchored at the start, so a leading colour tag has to be taken off
// first.
const QRegularExpression kDate("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d ");

// The log list, the two switches, the event handler and the message counter are process-wide, so
// each test starts from a known state and puts it back afterwards.
class Log : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateLogList();
        // Throws away lines an earlier test may have left in the list.
        TakeLogList();
        LogFoldHighCodes = false;
        LogWriteToFile = false;
        platform::clearMessageAnswers();
    }
    void TearDown() override {
        DestroyLogList();
        LogFoldHighCodes = false;
        LogWriteToFile = false;
        // A test's handler may capture its locals by reference, so it must be gone before another
        // test writes a line.
        SetLogEventHandler({});
    }
    // The line without its date.
    static std::string undated(const std::string &line, size_t tagLength = 0) {
        // The first tagLength bytes are set aside, the date is checked and removed, and the tag is
        // put back. For a red line tagLength is 9, the length of "^clr_255|".
        std::string l = line;
        const std::string tag = l.substr(0, tagLength);
        l.erase(0, tagLength);
        EXPECT_TRUE(kDate.match(QString::fromStdString(l)).hasMatch()) << line;
        return tag + l.substr(18);
    }
};

TEST_F(Log, CodesGiveTheirPrefixColourOrBox) {
    LogLines log;
    std::vector<std::string> events;
    SetLogEventHandler([&](const std::string &l) { events.push_back(l); });
    struct Case {
        uint16_t code;
        std::string text;
        std::string line; // "" none in the list
        bool red;
    } cases[] = {
        {10, "устройство \"A\"", "Успешно добавлено  устройство \"A\"", false},
        {26, "сбой", " сбой", true},
        {30, "X", "Неизвестная ошибка в устройстве X", true},
        {9, "Ошибка^clr_255|", " Ошибка^clr_255|", false},
        {11, "a", "             Загрузка -  a", false},
        {6, "Устройство1", "Некорректная конфигурация.  Устройство1", true},
        {0, "", "", false}, // exactly one blank: dropped
        {70, "z", "Неизвестная ошибка в устройстве z", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        AddLogLine(c.code, c.text);
        const std::vector<std::string> lines = TakeLogList();
        // Taking the list also empties it, so each case sees only its own line.
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        if (c.red) {
            EXPECT_EQ(lines[0].rfind("^clr_255|", 0), 0u);
            EXPECT_EQ(undated(lines[0], 9), "^clr_255|" + c.line);
        } else {
            EXPECT_EQ(undated(lines[0]), c.line);
        }
    }
    // Eight cases less the dropped blank one give 7 events. Index 3 is the case with code 9, whose
    // tag stays in the list line but is missing from the event.
    EXPECT_EQ(events.size(), 7u);
    EXPECT_EQ(events[3], " Ошибка") << "the event carries the line without its tags";
    // Codes of 100 and above: a box captioned "Сервер", no line.
    AddLogLine(126, "текст");
    EXPECT_TRUE(TakeLogList().empty());
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
    EXPECT_EQ(log.lines().back(), "Сервер:  текст");
    // Without a log list lines below 100 become boxes too.
    DestroyLogList();
    AddLogLine(10, "без списка");
    // The count is cumulative: one box from code 126 and one from code 10, which became a box only
    // because the list is gone.
    EXPECT_EQ(platform::messageBoxesAsked(), 2);
}

TEST_F(Log, TheServersTwoSwitches) {
    testing_support::TempFolder dir;
    // AcqServer.log is written to the program folder, so this keeps it inside the temporary one.
    CfgGlobals().ProgramFolder = dir.path();
    LogFoldHighCodes = true;
    AddLogLine(126, "свёрнут");
    std::vector<std::string> lines = TakeLogList();
    ASSERT_EQ(lines.size(), 1u) << "folded: code 126 is a red line of the list";
    EXPECT_EQ(undated(lines[0], 9), "^clr_255| свёрнут");
    LogFoldHighCodes = false;
    LogWriteToFile = true;
    // Without a list these lines would become boxes; with LogWriteToFile set they go to the file
    // instead, which the zero count below confirms.
    DestroyLogList();
    // Codes from 100 up take the prefix of the code less 100: 118 gives the text of 18, as 126
    // gave the red line of 26 above.
    AddLogLine(118, "в файл");
    AddLogLine(10, "и это");
    EXPECT_EQ(platform::messageBoxesAsked(), 0);
    const std::string file = *platform::readFile(dir.file("AcqServer.log"));
    // The file's date has no year and ends in a colon, unlike the list's, so kDate does not fit
    // here.
    const QRegularExpression line("^\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d: Ошибка при вызове функции  в файл\r\n"
                                  "\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d: Успешно добавлено  и это\r\n$");
    EXPECT_TRUE(line.match(QString::fromStdString(file)).hasMatch()) << file;
    // Kind 0 writes nothing and kind 1 writes the text without a date, so the file holds only the
    // second line.
    WriteFileLogLine(dir.file("kinds.log"), 0, "нет");
    WriteFileLogLine(dir.file("kinds.log"), 1, "как есть");
    EXPECT_EQ(*platform::readFile(dir.file("kinds.log")), "как есть\r\n");
}

TEST_F(Log, TagsOfALine) {
    struct Case {
        std::string line;
        std::string tag;
        std::string value;
        std::string rest;
    } cases[] = {
        {"^clr_255|текст", "^clr_", "255", "текст"},
        {"a^bkc_0x80000005|b", "^bkc_", "0x80000005", "ab"},
        {"^clr_1|x^clr_2|y", "^clr_", "1", "x^clr_2|y"}, // only the first of its kind
        {"^clr_" + std::string(16, '1') + "|x", "^clr_", std::string(16, '1'), "x"}, // "|" at the 21st
        {"^clr_" + std::string(17, '1') + "|x", "^clr_", "", "^clr_" + std::string(17, '1') + "|x"},
        {"^clr_255", "^clr_", "", "^clr_255"},
        {"без тегов", "^stl_", "", "без тегов"},
    };
    for (const Case &c : cases) {
        // A copy, because ExtractLogTag cuts the tag out of the string it is given. When there is
        // no closing "|" within reach it returns "" and leaves the line whole: "^clr_" with 16
        // digits still counts, with 17 it does not.
        std::string line = c.line;
        EXPECT_EQ(ExtractLogTag(line, c.tag), c.value) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    // Into the store: colours and style from the tags, defaults otherwise.
    TLog &log = TLog::Instance();
    // The store is a single instance shared by the tests, so items of earlier ones have to go
    // before indexes are used.
    log.Clear();
    std::vector<std::string> lines{"^clr_255|^bkc_65535|x", "^stl_3|жирный курсив", "^clr_abc|не число",
                                   "^clr_" + std::string(20, '2') + "|далеко", "^clr_$FF|^clr_1|два"};
    log.AddLines(lines);
    EXPECT_TRUE(lines.empty()) << "AddLines empties the list";
    const std::vector<TLog::TLogItem> items = log.Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].Color, 255);
    EXPECT_EQ(items[0].BkColor, 65535);
    EXPECT_EQ(items[0].Text, "x");
    EXPECT_EQ(items[1].Style, 3);
    // The default exceeds the range of a signed 32-bit number, so it is stored as a negative value
    // and the expectation needs the cast.
    EXPECT_EQ(items[1].BkColor, static_cast<int32_t>(0x80000005u));
    // A tag whose value is no number is still removed from the text, and the colour stays at its
    // default 0. A tag closed too far away, as in the next item, remains as text.
    EXPECT_EQ(items[2].Color, 0);
    EXPECT_EQ(items[2].Text, "не число");
    EXPECT_EQ(items[3].Color, 0);
    EXPECT_EQ(items[3].Text, "^clr_" + std::string(20, '2') + "|далеко");
    // "$FF" is read as hexadecimal, 255. Only the first tag of a kind is taken, so the second one
    // stays in the text.
    EXPECT_EQ(items[4].Color, 255);
    EXPECT_EQ(items[4].Text, "^clr_1|два");
}

TEST_F(Log, TheStoreLosesItsOlderHalf) {
    TLog &log = TLog::Instance();
    log.Clear();
    std::vector<std::string> lines(4990, "строка");
    log.AddLines(lines);
    EXPECT_EQ(log.Count(), 4990u);
    lines.assign(20, "ещё");
    log.AddLines(lines);
    // 4990 + 20 = 5010 lines pass the limit and the older half goes: 2505 remain, 2485 old ones
    // and the 20 new ones at the end.
    EXPECT_EQ(log.Count(), 2505u);
    EXPECT_EQ(log.Items().back().Text, "ещё");
    // A driver's line through its log callback: red, with the driver's file.
    MODULE m;
    // The callback takes the driver's file name from the current module. The module is a local
    // object, so the pointer is reset before the test ends.
    SetCurrentModule(&m);
    m.LibraryFile = "SimDriver.so";
    ConfiguratorHost().AddToLog(platform::toCp1251("от драйвера").c_str(), 0);
    const TLog::TLogItem item = log.Items().back();
    EXPECT_EQ(item.Text, "от драйвера");
    EXPECT_EQ(item.Color, 255);
    EXPECT_EQ(item.LibraryFile, "SimDriver.so");
    SetCurrentModule(nullptr);
}

TEST_F(Log, ErrorsAndTheRetryBox) {
    try {
        RaiseDriverError(18, "GetConfigLib");
        FAIL();
    } catch (const EDriverError &e) {
        EXPECT_STREQ(e.what(), "Ошибка при вызове функции  GetConfigLib");
        // Help context -1 marks an error that already names its call, and GuardedCall passes it on
        // unchanged. The system error below has 0, so the guard would wrap it.
        EXPECT_EQ(e.HelpContext, -1);
    }
    try {
        RaiseSystemError(ENOENT);
        FAIL();
    } catch (const EDriverError &e) {
        EXPECT_STREQ(e.what(), std::strerror(ENOENT));
        EXPECT_EQ(e.HelpContext, 0);
    }
    EXPECT_EQ(SystemErrorText(0x7FFF1234), "Error Code - 0x7FFF1234");
    LogLines log;
    // One queued answer serves one box; the second call finds none and gets Cancel.
    platform::queueMessageAnswer(platform::MessageAnswer::Retry);
    EXPECT_EQ(ErrorRetryBox("Файл x:\n", "первая строка\nвторая\nтретья"), platform::MessageAnswer::Retry);
    // The first line of an error with several lines is left out of the box, while an error of a
    // single line is shown whole.
    EXPECT_EQ(log.lines().back(), "Ошибка: Файл x:\nвторая\nтретья");
    EXPECT_EQ(ErrorRetryBox("Файл x:\n", "одна строка"), platform::MessageAnswer::Cancel)
        << "without a person to answer: Cancel";
    EXPECT_EQ(log.lines().back(), "Ошибка: Файл x:\nодна строка");
}

} // namespace
