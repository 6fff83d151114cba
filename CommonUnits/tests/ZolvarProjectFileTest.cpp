#include "ZolvarProjectFile.h"
#include "Projectwork.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"
#include "TempProject.h"

#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing_support::TempFolder;
using testing_support::TempProject;

// Each test gets a settings store of its own.
class ProjectFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    static std::string registryValue(const char *name) {
        return platform::RegistryKey("Software\\VERAN").readString(name).toStdString();
    }

    TempFolder config_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace

TEST_F(ProjectFileTest, FirstLineCheck) {
    TempFolder dir;
    struct Case {
        const char *name;
        std::string bytes;
        int32_t expected;
    } cases[] = {
        {"current marker", "VERAN project file\r\n[Info]\r\nProjectName=x\r\n", 0},
        {"older marker, no line end", "ZOLVAR project file", 0},
        {"LF line end, any content after", "VERAN project file\n\x01\x02\xff garbage", 0},
        {"trailing space", "VERAN project file \r\n", -2},
        {"other letter case", "veran project file\r\n", -2},
        {"byte-order mark", "\xEF\xBB\xBFVERAN project file\r\n", -2},
        {"empty file", "", -2},
        {"longer line", "VERAN project file, copy\r\n", -2},
        {"other text", "[Info]\r\nProjectName=x\r\n", -2},
    };
    int i = 0;
    for (const Case &c : cases) {
        std::string path = dir.file("p" + std::to_string(i++) + ".vpr");
        ASSERT_TRUE(platform::replaceFile(path, c.bytes));
        EXPECT_EQ(CheckProjectFile(path), c.expected) << c.name;
    }
    EXPECT_EQ(CheckProjectFile(dir.file("missing.vpr")), -1);
    EXPECT_EQ(CheckProjectFile(dir.path()), -1) << "a folder";
    EXPECT_EQ(CheckProjectFile(""), -5);

    std::string readOnly = dir.file("ro.vpr");
    ASSERT_TRUE(platform::replaceFile(readOnly, "VERAN project file\r\n"));
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_EQ(CheckProjectFile(readOnly), 0);
    auto bytes = platform::readFile(readOnly);
    EXPECT_EQ(*bytes, "VERAN project file\r\n") << "never changed";
}

TEST_F(ProjectFileTest, DefaultProject) {
    EXPECT_EQ(GetDefaultProjectFile(), "");
    EXPECT_FALSE(QFile::exists(platform::RegistryKey::settingsFile())) << "reading creates nothing";
    EXPECT_TRUE(SetDefaultProjectFile("/no/such/Проект.vpr")) << "any text is accepted";
    EXPECT_EQ(GetDefaultProjectFile(), "/no/such/Проект.vpr");
    EXPECT_EQ(registryValue("DefaultProject"), "/no/such/Проект.vpr");
}

TEST_F(ProjectFileTest, ProjectNameAndRename) {
    TempFolder dir;
    const std::string path = dir.file("veran.vpr");
    const std::string original =
        "VERAN project file\r\n[Info]\r\nProjectName=Старое имя\r\n[Options]\r\nUseEvents=1\r\n"
        "UseLogging=1\r\n[JVision]\r\nStartMnemo=Главная.xml\r\n";
    ASSERT_TRUE(platform::replaceFile(path, platform::toCp1251(original)));
    EXPECT_EQ(GetProjectName(path), "Старое имя");
    ASSERT_TRUE(SetProjectName(path, "Новое имя"));
    EXPECT_EQ(GetProjectName(path), "Новое имя");
    std::string expected = original;
    expected.replace(expected.find("Старое имя"), std::string("Старое имя").size(), "Новое имя");
    EXPECT_EQ(platform::fromCp1251(*platform::readFile(path)), expected) << "only the ProjectName line changes";
    EXPECT_EQ(CheckProjectFile(path), 0);

    const std::string noInfo = dir.file("noinfo.vpr");
    ASSERT_TRUE(platform::replaceFile(noInfo, "VERAN project file\r\n[Options]\r\nUseEvents=1\r\n"));
    EXPECT_EQ(CheckProjectFile(noInfo), 0);
    EXPECT_EQ(GetProjectName(noInfo), "");
    EXPECT_EQ(GetProjectName(dir.file("missing.vpr")), "");
    EXPECT_EQ(GetProjectName(""), "");
}

TEST_F(ProjectFileTest, ChooseProjectFile) {
    TempProject project("Выбранный");
    TempFolder other;
    const std::string foreign = other.file("foreign.vpr");
    ASSERT_TRUE(platform::replaceFile(foreign, "not a project\r\n"));

    int shown = 0;
    std::string seenDir, seenPreset;
    auto dialog = [&](std::string answer) {
        return [&, answer](const std::string &dir, const std::string &preset) {
            ++shown;
            seenDir = dir;
            seenPreset = preset;
            return answer;
        };
    };
    std::string file = "preset.vpr";
    EXPECT_FALSE(ChooseProjectFile(nullptr, file, dialog("")));
    EXPECT_EQ(file, "preset.vpr") << "cancel";
    EXPECT_EQ(seenPreset, "preset.vpr");

    EXPECT_FALSE(ChooseProjectFile(nullptr, file, dialog(foreign)));
    EXPECT_EQ(shown, 2) << "the dialog is not shown again";
    EXPECT_EQ(file, "preset.vpr");
    EXPECT_EQ(registryValue("ChooseProjectInitialDir"), "") << "folder not remembered";

    EXPECT_TRUE(ChooseProjectFile(nullptr, file, dialog(project.projectFile())));
    EXPECT_EQ(file, project.projectFile());
    EXPECT_EQ(registryValue("ChooseProjectInitialDir"), project.folder());
    EXPECT_EQ(GetDefaultProjectFile(), "") << "the default project is not changed";

    EXPECT_FALSE(ChooseProjectFile(nullptr, file, dialog("")));
    EXPECT_EQ(seenDir, project.folder()) << "opens in the remembered folder";
}

namespace {

// The class with its boxes and dialog replaced by scripted answers.
class ScriptedProject : public TZolvarProject {
  public:
    using TZolvarProject::TZolvarProject;
    std::vector<int> messages;
    std::vector<std::string> questions;
    std::vector<bool> answers;            // consumed in order; No when exhausted
    std::vector<std::string> dialogFiles; // consumed in order; cancel when exhausted
    std::vector<std::string> dialogDirs;

    void ShowProjectMessage(int code, const std::string &) override { messages.push_back(code); }

  protected:
    bool AskYesNo(const std::string &text, const std::string &) override {
        questions.push_back(text);
        if (answers.empty())
            return false;
        bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::string RunOpenDialog(const std::string &dir) override {
        dialogDirs.push_back(dir);
        if (dialogFiles.empty())
            return {};
        std::string f = dialogFiles.front();
        dialogFiles.erase(dialogFiles.begin());
        return f;
    }
};

} // namespace

TEST_F(ProjectFileTest, ProjectClassResolution) {
    TempProject valid("Станция 1");
    TempProject fallback("По умолчанию");
    TempFolder dir;
    const std::string unnamed = dir.file("plant.zpr");
    ASSERT_TRUE(platform::replaceFile(unnamed, "ZOLVAR project file\r\n[Info]\r\n"));

    // A valid first argument: taken without any box and removed from the arguments.
    {
        std::string upper = valid.folder() + "PLANT.VPR";
        ASSERT_TRUE(QFile::copy(QString::fromStdString(valid.projectFile()), QString::fromStdString(upper)));
        ScriptedProject p(std::vector<std::string>{"prog", upper, "nosplash"});
        EXPECT_EQ(p.GetProjectFile(), upper);
        EXPECT_TRUE(p.FromCommandLine);
        EXPECT_EQ(p.Args, (std::vector<std::string>{"prog", "nosplash"}));
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(CurrentProjectFile, upper);
        EXPECT_EQ(GetDefaultProjectFile(), "") << "the settings store is untouched";
        EXPECT_EQ(p.GetProjectName(), "Станция 1");
        EXPECT_EQ(p.GetProjectFile(), upper) << "resolved once";
    }
    ASSERT_TRUE(SetDefaultProjectFile(fallback.projectFile()));
    // A switch is not a project file: the default is used without a message.
    {
        ScriptedProject p(std::vector<std::string>{"prog", "nosplash"});
        EXPECT_EQ(p.GetProjectFile(), fallback.projectFile());
        EXPECT_FALSE(p.FromCommandLine);
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(p.Args.size(), 2u);
    }
    // A project argument without a name: message 3, then 11, then the default.
    {
        ScriptedProject p(std::vector<std::string>{"prog", unnamed});
        EXPECT_EQ(p.GetProjectFile(), fallback.projectFile());
        EXPECT_EQ(p.messages, (std::vector<int>{3, 11}));
    }
    // No usable default: message 2, the question, No gives an empty result.
    ASSERT_TRUE(SetDefaultProjectFile(""));
    {
        ScriptedProject p(std::vector<std::string>{"prog"});
        EXPECT_EQ(p.GetProjectFile(), "");
        EXPECT_EQ(p.messages, (std::vector<int>{2}));
        EXPECT_EQ(p.questions, (std::vector<std::string>{"Хотите открыть проект самостоятельно?"}));
    }
    // Yes: the dialog comes back at once after a refused file; the chosen one becomes the default.
    ASSERT_TRUE(SetDefaultProjectFile(unnamed));
    {
        ScriptedProject p(std::vector<std::string>{"prog"});
        p.answers = {true, true};
        p.dialogFiles = {unnamed, valid.projectFile()};
        EXPECT_EQ(p.GetProjectFile(), valid.projectFile());
        EXPECT_EQ(p.dialogDirs.size(), 2u);
        EXPECT_EQ(p.dialogDirs[0] + "/", dir.path()) << "opens in the default project's folder";
        EXPECT_EQ(p.questions.back(), "Сделать его проектом по-умолчанию?");
        EXPECT_EQ(GetDefaultProjectFile(), valid.projectFile());
        EXPECT_EQ(CurrentProjectFile, valid.projectFile());
    }
    EXPECT_EQ(TZolvarProject::ProjectMessageText(3, "/p/x.vpr"),
              "Файл \"/p/x.vpr\"\nне найден или не является файлом проекта");
}

// The journals program's form: any first argument without "=" is tried, whatever its suffix;
// its texts say "по умолчанию".
TEST_F(ProjectFileTest, JournalsVariant) {
    TempProject valid("Журналы");
    TempProject fallback("По умолчанию");
    TempFolder dir;
    const std::string other = dir.file("project.ini");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(valid.projectFile()), QString::fromStdString(other)));
    ASSERT_TRUE(SetDefaultProjectFile(fallback.projectFile()));
    {
        ScriptedProject p(std::vector<std::string>{"prog", other});
        p.UseJournalsVariant();
        EXPECT_EQ(p.GetProjectFile(), other);
        EXPECT_TRUE(p.messages.empty());
    }
    {
        ScriptedProject p(std::vector<std::string>{"prog", "DB=x"});
        p.UseJournalsVariant();
        EXPECT_EQ(p.GetProjectFile(), fallback.projectFile());
        EXPECT_TRUE(p.messages.empty());
    }
    {
        ScriptedProject p(std::vector<std::string>{"prog", dir.file("missing")});
        p.UseJournalsVariant();
        EXPECT_EQ(p.GetProjectFile(), fallback.projectFile());
        EXPECT_EQ(p.messages, (std::vector<int>{3, 11}));
        EXPECT_EQ(p.MessageText(11, ""), "Используем файл проекта по умолчанию");
    }
    {
        // The shared form keeps its own rule and texts.
        ScriptedProject p(std::vector<std::string>{"prog", other});
        EXPECT_EQ(p.GetProjectFile(), fallback.projectFile());
        EXPECT_EQ(p.MessageText(11, ""), "Используем файл проекта по-умолчанию");
    }
    ASSERT_TRUE(SetDefaultProjectFile(""));
    {
        ScriptedProject p(std::vector<std::string>{"prog"});
        p.UseJournalsVariant();
        p.answers = {true, false};
        p.dialogFiles = {valid.projectFile()};
        EXPECT_EQ(p.GetProjectFile(), valid.projectFile());
        EXPECT_EQ(p.questions.back(), "Сделать его проектом по умолчанию?");
        EXPECT_EQ(GetDefaultProjectFile(), "") << "No keeps the default as it was";
    }
}
