#include "ModuleShell.h"

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

using namespace bindings_test;

namespace {

// A binding of the rights stand-in whose initialisation can fail with a text of its own.
class TTestShell : public TModuleShell {
  public:
    TTestShell() : TModuleShell("Zuzudaz.dll", "/p/x.zpr", "Заголовок", nullptr, "App") {}
    int32_t (*DEINITIALIZE)(intptr_t) = nullptr;
    void (*NOSUCHNAME)() = nullptr;
    bool requireMissing = false;
    const char *throwText = nullptr;

  protected:
    bool BindFunctions() override {
        return BindTable(
            {Export("DEINITIALIZE", true, DEINITIALIZE), Export("NOSUCHNAME", requireMissing, NOSUCHNAME)});
    }
    void InitModule() override {
        if (throwText)
            throw std::runtime_error(throwText);
        TModuleShell::InitModule();
    }
};

} // namespace

TEST(ModuleShell, LibraryPathAndOptionalNames) {
    TTestShell s;
    EXPECT_EQ(s.LibraryPath, platform::programFolder() + "Zuzudaz.so");
    EXPECT_EQ(s.AppTitle, "Заголовок");
    s.SetLibraryFolder(stubFolder("zuzudaz_full"));
    EXPECT_EQ(s.LibraryPath, stubFolder("zuzudaz_full") + "Zuzudaz.so");
    s.MessageMode = mmErrorList;
    EXPECT_TRUE(s.Connect());
    EXPECT_NE(s.DEINITIALIZE, nullptr);
    EXPECT_EQ(s.NOSUCHNAME, nullptr); // optional and absent
    EXPECT_TRUE(s.MissingNames().empty());
}

TEST(ModuleShell, MissingRequiredNameAndOwnExceptionText) {
    TTestShell s;
    s.SetLibraryFolder(stubFolder("zuzudaz_full"));
    s.MessageMode = mmErrorList;
    s.requireMissing = true;
    EXPECT_FALSE(s.Connect());
    EXPECT_EQ(s.MissingNames(), std::vector<std::string>{"NOSUCHNAME"});
    EXPECT_TRUE(s.Library.isLoaded()); // kept loaded; the next connect binds again
    s.requireMissing = false;
    s.throwText = "Ошибка библиотеки";
    EXPECT_FALSE(s.Connect());
    EXPECT_FALSE(s.Initialised);
    EXPECT_EQ(s.ErrorList, (std::vector<std::string>{"Отсутствуют необходимые функции.", "Ошибка библиотеки"}));
    s.throwText = nullptr;
    EXPECT_TRUE(s.Connect());
    EXPECT_TRUE(s.Connected);
    EXPECT_TRUE(s.LastError.empty());
}
