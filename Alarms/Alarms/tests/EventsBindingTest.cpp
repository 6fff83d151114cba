// The events-library binding for programs that write events themselves, against stand-ins.
#include "CommonUnits/EventsDll.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include <gtest/gtest.h>

namespace {

std::string fake(const std::string &variant) {
    return testing_support::binDir() + "/testmods/Alarms/AlarmsFakeEvents" + variant + ".so";
}

// Reads the record through a module handle of the test's own, since the binding does not offer
// FAKE_CALLS. An empty string means that the name was not found.
std::string calls(const platform::Module &m) {
    auto f = m.function<const char *(*)()>("FAKE_CALLS");
    return f ? platform::fromCp1251(f()) : std::string();
}

TEST(EventsBinding, WithoutTheSelectionDialog) {
    using namespace EventsDLL;
    EXPECT_EQ(OpenEventsGroup("X", "", ""), -1); // nothing bound yet
    ASSERT_TRUE(LoadEventsDLLFrom(fake("NoSelect")));
    EXPECT_TRUE(IsBound());
    EXPECT_NE(LibraryFileName().find("AlarmsFakeEventsNoSelect.so"), std::string::npos);
    std::string name = "Группа";
    // The library lacks the selection function, yet loading it succeeded: that name is optional,
    // and choosing a group just fails.
    EXPECT_FALSE(ChooseEventsGroup(name));
    EXPECT_TRUE(InitEvents("/p/Project.vpr", nullptr, 2));
    const int32_t id = OpenEventsGroup("Алармы", "", "Описание");
    EXPECT_GT(id, 0);
    EXPECT_EQ(OpenEventsGroup("Алармы", "", "Другое"), id); // exists: opened, description ignored
    TEventGuid g{};
    EXPECT_TRUE(AddEvent2(id, "ВАУ (Давление)", "", 0, etAlarmAMA, nullptr, &g, apHigh, ""));
    EXPECT_TRUE(TestEventsGroup("Алармы"));
    EXPECT_FALSE(TestEventsGroup("Нет"));
    platform::Module keep; // keeps the stand-in's record past the binding's unload
    ASSERT_TRUE(keep.load(fake("NoSelect")));
    EXPECT_TRUE(FreeEventsDLL());
    EXPECT_FALSE(IsBound());
    // Both handles refer to one loaded image with one record, so the calls made through the
    // binding are seen here, including the DEINITIALIZE of its release.
    const std::string log = calls(keep);
    EXPECT_NE(log.find("INITIALIZE2 /p/Project.vpr 2\n"), std::string::npos) << log;
    // The two lines must be adjacent: a second CREATE for the existing group would stand between
    // them. TESTEVENTSGROUP leaves no line, so probing for the group does not disturb the match.
    EXPECT_NE(log.find("CREATE Алармы Описание\nOPEN Алармы\n"), std::string::npos) << log;
    // The closing 3 and 5 are the numbers of etAlarmAMA and apHigh as the library receives them.
    EXPECT_NE(log.find("ADDEVENT2 " + std::to_string(id) + " ВАУ (Давление) 3 5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DEINITIALIZE\n"), std::string::npos) << log;
}

TEST(EventsBinding, AMissingRequiredNameRefusesAndFreeClearsTheState) {
    using namespace EventsDLL;
    EXPECT_FALSE(LoadEventsDLLFrom(fake("NoAddEvent2")));
    EXPECT_FALSE(IsBound());
    EXPECT_FALSE(AddEvent(1, "x", "", 0));
    EXPECT_TRUE(FreeEventsDLL());
    EXPECT_TRUE(LibraryFileName().empty());
    EXPECT_FALSE(LoadEventsDLLFrom(testing_support::binDir() + "/no-such-library.so"));
    // Freeing succeeds even though the load before it found no library.
    EXPECT_TRUE(FreeEventsDLL());
}

} // namespace
