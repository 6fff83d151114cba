// The project locator: the command line, the default project, the open dialog and the question
// whether to make a chosen project the default.
#include "AlarmSetupFixture.h"

#include "CommonUnits/ZolvarProjectFile.h"

#include <deque>

namespace alarmsetup_test {
namespace {

using platform::MessageAnswer;

class Locator : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::clearMessageAnswers();
        Projwork::Reset();
        write("good.vpr", "VERAN project file\r\n[Info]\r\nProjectName=Хороший\r\n");
        write("other.txt", "[Info]\r\nProjectName=Другой\r\n"); // any INI file with the name
        write("empty.vpr", "VERAN project file\r\n[Info]\r\nProjectName=EmptyProject\r\n");
        write("bad.vpr", "VERAN project file\r\n[Main]\r\nX=1\r\n");
        write("def.vpr", "VERAN project file\r\n[Info]\r\nProjectName=По умолчанию\r\n");
        Projwork::SetOpenDialog([this](const QString &folder) {
            folders.push_back(folder.toStdString());
            if (dialog.empty())
                return QString();
            const std::string f = dialog.front();
            dialog.pop_front();
            return QString::fromStdString(f);
        });
    }
    void TearDown() override {
        Projwork::SetOpenDialog({});
        Projwork::Reset();
        platform::clearMessageAnswers();
    }
    void write(const std::string &name, const std::string &text) { dir.writeText(name, text); }
    std::string file(const std::string &name) { return dir.path(name); }
    // The message lines (caption: text) of the last run; answers are those of every box in turn.
    std::vector<std::string> run(const QStringList &args, std::vector<MessageAnswer> answers = {}) {
        for (MessageAnswer a : answers)
            platform::queueMessageAnswer(a);
        LogCapture lines;
        Projwork::Reset();
        Projwork::GetProjectFile(args);
        return lines.lines();
    }

    PrivateSettings settings;
    testing_support::TempProject dir;
    std::deque<std::string> dialog;
    std::vector<std::string> folders;
};

const std::string kNoFile = "Открытие проекта: Не задан файл проекта";
const std::string kAsk = "Открытие проекта: Хотите открыть проект самостоятельно?";
const std::string kDefault = "Открытие проекта: Используем файл проекта по умолчанию";
std::string unusable(const std::string &f) {
    return "Открытие проекта: Файл \"" + f + "\"\nне найден или не является файлом проекта";
}

TEST_F(Locator, TheFirstArgumentThenTheDefault) {
    SetDefaultProjectFile(file("def.vpr"));
    struct Case {
        QString arg;
        std::string result;
        std::vector<std::string> messages;
    } cases[] = {
        {"/Automation", file("def.vpr"), {}},
        {"Mode=1", file("def.vpr"), {}},
        {"", file("def.vpr"), {}},
        {QString::fromStdString(file("good.vpr")), file("good.vpr"), {}},
        {QString::fromStdString(file("other.txt")), file("other.txt"), {}}, // whatever its extension
        {QString::fromStdString(file("bad.vpr")), file("def.vpr"), {unusable(file("bad.vpr")), kDefault}},
        {QString::fromStdString(file("empty.vpr")), file("def.vpr"), {unusable(file("empty.vpr")), kDefault}},
        {QString::fromStdString(file("missing.vpr")), file("def.vpr"), {unusable(file("missing.vpr")), kDefault}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg.toStdString());
        EXPECT_EQ(run({c.arg}), c.messages);
        EXPECT_EQ(Projwork::ProjectFile, c.result);
    }
    // A project from the command line never becomes the default.
    EXPECT_EQ(GetDefaultProjectFile(), file("def.vpr"));
    Projwork::ProjectFile = file("def.vpr");
    EXPECT_EQ(Projwork::GetProjectName(), "По умолчанию");
    Projwork::ProjectFile = file("bad.vpr");
    EXPECT_EQ(Projwork::GetProjectName(), "EmptyProject");
}

TEST_F(Locator, WithoutAUsableProjectTheUserIsAskedUntilNo) {
    // No default: the message and the question; No gives up.
    EXPECT_EQ(run({}, {MessageAnswer::Ok, MessageAnswer::No}), (std::vector<std::string>{kNoFile, kAsk}));
    EXPECT_TRUE(Projwork::ProjectFile.empty());
    // The dialog cancelled twice: the message and the question again each time.
    EXPECT_EQ(run({}, {MessageAnswer::Ok, MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::Yes, MessageAnswer::Ok,
                      MessageAnswer::No}),
              (std::vector<std::string>{kNoFile, kAsk, kNoFile, kAsk, kNoFile, kAsk}));
    EXPECT_EQ(folders.size(), 2u);
    EXPECT_TRUE(Projwork::ProjectFile.empty());
    // An unusable default is named.
    SetDefaultProjectFile(file("empty.vpr"));
    EXPECT_EQ(run({}, {MessageAnswer::Ok, MessageAnswer::No}), (std::vector<std::string>{unusable(file("empty.vpr")), kAsk}));
}

TEST_F(Locator, AChosenProjectBecomesTheDefaultOnlyWhenTheUserAgrees) {
    SetDefaultProjectFile(file("bad.vpr"));
    // An unusable choice opens the dialog again; then the question with the project's name.
    dialog = {file("empty.vpr"), file("good.vpr")};
    const std::vector<std::string> lines =
        run({}, {MessageAnswer::Ok, MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});
    EXPECT_EQ(lines, (std::vector<std::string>{unusable(file("bad.vpr")), kAsk, unusable(file("empty.vpr")),
                                               "Проект \"Хороший\": Сделать его проектом по умолчанию?"}));
    EXPECT_EQ(Projwork::ProjectFile, file("good.vpr"));
    EXPECT_EQ(GetDefaultProjectFile(), file("bad.vpr")); // No: not written
    // The dialog starts in the default project's folder.
    EXPECT_EQ(folders.front() + "/", dir.folder());

    dialog = {file("good.vpr")};
    run({}, {MessageAnswer::Ok, MessageAnswer::Yes, MessageAnswer::Yes});
    EXPECT_EQ(Projwork::ProjectFile, file("good.vpr"));
    EXPECT_EQ(GetDefaultProjectFile(), file("good.vpr"));
    // Now the default serves without a question.
    EXPECT_EQ(run({}), std::vector<std::string>{});
    EXPECT_EQ(Projwork::ProjectFile, file("good.vpr"));
}

} // namespace
} // namespace alarmsetup_test
