/*
 * Checks how Windows-style module names map to Linux files, how a library is loaded and its
 * functions bound, and how exceptions from a module are contained. TestBinding plays the part of a
 * binder: load, bind all names, and unload again if a required one is missing. The tests use small
 * libraries from the testmods folder beside the programs, and /proc/self/maps to see what is
 * really mapped.
 */
#include "Platform/ModuleLoader.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

// Library extensions become .so in any letter case, .exe is dropped, and other names stay as they
// are; platformPath also turns backslashes into slashes.
TEST(ModuleLoader, FileNameRule) {
    EXPECT_EQ(platformFileName("Events.dll"), "Events.so");
    EXPECT_EQ(platformFileName("JVisionPkg.BPL"), "JVisionPkg.so");
    EXPECT_EQ(platformFileName("AcqServer.exe"), "AcqServer");
    EXPECT_EQ(platformFileName("Stations.ini"), "Stations.ini");
    EXPECT_EQ(platformPath("MODS\\Demo\\Demo.dll"), "MODS/Demo/Demo.so");
}

namespace {
using InitFn = int32_t (*)(intptr_t, void *);
using DeinitFn = int32_t (*)(intptr_t);
using OptFn = int32_t (*)();

// The binding rule every binder follows: all required names or the library is refused.
struct TestBinding {
    Module module;
    InitFn init = nullptr;
    DeinitFn deinit = nullptr;
    // Stays null when the library lacks the name, which is no error; a caller has to test it
    // before the call.
    OptFn optional = nullptr;
    std::string error;
    bool connect(const std::string &file) {
        if (!module.load("testmods/" + file)) {
            error = "Не удалось загрузить модуль.";
            return false;
        }
        // bindAll fills the slots and returns the required names it did not find. A missing
        // optional name is not reported, so an empty result means the library is usable.
        auto missing = bindAll(module, {{"INITIALIZE", true, slotOf(init)},
                                        {"DEINITIALIZE", true, slotOf(deinit)},
                                        {"OPTIONALNAME", false, slotOf(optional)}});
        if (!missing.empty()) {
            error = "Не все функции найдены в библиотеке " + file;
            // Function pointers taken from the library must not be called after this.
            module.unload();
            return false;
        }
        return true;
    }
};
} // namespace

TEST(ModuleLoader, CompleteLibraryConnects) {
    TestBinding b;
    ASSERT_TRUE(b.connect("PlatformTestComplete.dll")) << b.error;
    ASSERT_NE(b.optional, nullptr);
    EXPECT_EQ(b.optional(), 7);
    EXPECT_EQ(b.init(0, nullptr), 0);
}

TEST(ModuleLoader, LibraryMissingARequiredNameIsRefused) {
    TestBinding b;
    EXPECT_FALSE(b.connect("PlatformTestPartial.dll"));
    EXPECT_EQ(b.error, "Не все функции найдены в библиотеке PlatformTestPartial.dll");
    EXPECT_EQ(b.deinit, nullptr);
}

TEST(ModuleLoader, MissingFileIsRefused) {
    TestBinding b;
    EXPECT_FALSE(b.connect("NoSuchLibrary.dll"));
    EXPECT_FALSE(b.module.isLoaded());
    EXPECT_FALSE(b.module.error().empty());
}

TEST(ModuleLoader, ExceptionsNeverCross) {
    Module m;
    ASSERT_TRUE(m.load("testmods/PlatformTestComplete.so"));
    auto throws = m.function<OptFn>("THROWS");
    ASSERT_NE(throws, nullptr);
    std::vector<std::string> lines;
    int id = log::addSink([&](log::Level, const std::string &l) { lines.push_back(l); });
    // THROWS raises something that is not a std::exception, so the log can only call it unknown;
    // the call below has a what() text to log. Both return the fallback -666.
    int32_t r = guardedCall("THROWS", "PlatformTestComplete.so", int32_t(-666), [&] { return throws(); });
    // The return type is written out because a lambda that only throws would otherwise deduce
    // void.
    int32_t r2 = guardedCall("F", "M", int32_t(-666), []() -> int32_t { throw std::runtime_error("boom"); });
    log::removeSink(id);
    EXPECT_EQ(r, -666);
    EXPECT_EQ(r2, -666);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Неизвестное исключение в функции THROWS модуля PlatformTestComplete.so");
    EXPECT_EQ(lines[1], "Исключение в функции F модуля M: boom");
}

TEST(ModuleLoader, NoDeleteKeepsTheLibraryMapped) {
    auto mapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/PlatformTestPartial.so");
    };
    platform::Module m;
    const std::string path = std::string(VERAN_BIN_DIR) + "/testmods/PlatformTestPartial.so";
    // The starting point has to be unmapped, or the last check would prove nothing. The test of
    // the refused library loads the same file, so its unload() must really have released it.
    ASSERT_FALSE(mapped());
    ASSERT_TRUE(m.load(path, platform::Module::NoDelete)) << m.error();
    m.unload();
    EXPECT_FALSE(m.isLoaded());
    // With NoDelete, unload() drops the module's handle while the code stays in memory, so
    // isLoaded() is false although the mapping remains.
    EXPECT_TRUE(mapped());
}
