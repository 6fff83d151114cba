// Ending station threads while they wait for the main thread: the main thread serves their calls
// meanwhile. Built once more under ThreadSanitizer.
#include "AlarmClientTestKit.h"

#include <gtest/gtest.h>
#include <memory>

using namespace alarmclienttest;
using testing_support::AlarmLoopbackNet;

TEST(AlarmClientThreads, UnsubscribeWhileTheStationThreadWaitsForTheMainThread) {
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    // Also sets the client's port to the one the fake station listens on, so it has to come before
    // Initialize and subscribe.
    writeStations(project, net, 0);
    FakeStation station(net.address(1), net.port());
    ASSERT_TRUE(station.ok);
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    Recorder r;
    const int32_t id = r.subscribe(0);
    // A valid subscription id is 1 or more, so zero and negative results both fail here.
    ASSERT_GE(id, 1);
    // The main thread does not serve: the connected thread waits to report it, with alarms behind.
    ASSERT_TRUE(station.accept());
    for (int i = 1; i <= 5; ++i)
        station.sendAlarm(makeAlarm(i, 1));
    // Nothing serves the main thread during this sleep, so whatever the station thread wants to
    // report is still queued when Unsubscribe starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(alarmclient::Unsubscribe(0, id), 0);
    // Unsubscribe has to end the thread itself: the count is read straight after it, with no
    // serving in between.
    EXPECT_EQ(alarmclient::ThreadCount(), 0);
    EXPECT_TRUE(r.states.empty()) << "calls for a subscriber that is gone are dropped";
    EXPECT_TRUE(r.alarms.empty());
    EXPECT_TRUE(station.waitClosed(5000));
    EXPECT_EQ(alarmclient::Deinitialize(), 0);
}

TEST(AlarmClientThreads, DeinitializeWithFourConnectedStationsAndPendingDeliveries) {
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 3);
    std::vector<std::unique_ptr<FakeStation>> stations;
    // Station s sits at address s + 1, as writeStations assigns them: station 0 at 127.0.N.1,
    // station 3 at 127.0.N.4.
    for (int s = 0; s < 4; ++s) {
        stations.push_back(std::make_unique<FakeStation>(net.address(s + 1), net.port()));
        ASSERT_TRUE(stations.back()->ok);
    }
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    Recorder r[4];
    for (int s = 0; s < 4; ++s)
        ASSERT_GE(r[s].subscribe(s), 1);
    // Served once connected, then the stations send while the main thread stays away.
    for (int s = 0; s < 4; ++s)
        ASSERT_TRUE(stations[s]->accept());
    // A recorder that has heard nothing answers 255, so this holds only once all four stations
    // have reported 1.
    ASSERT_TRUE(serveUntil([&] {
        for (auto &x : r)
            if (x.lastState() != 1)
                return false;
        return true;
    }));
    // Ids do not overlap between stations: station 2 sends 201 to 240.
    for (int s = 0; s < 4; ++s)
        for (int i = 1; i <= 40; ++i)
            stations[s]->sendAlarm(makeAlarm(s * 100 + i, 1, uint8_t(s)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(alarmclient::Deinitialize(), 0);
    EXPECT_EQ(alarmclient::ThreadCount(), 0);
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(stations[s]->waitClosed(5000)) << s;
        // How many alarms got through before the end is left open, even none; those that did must
        // belong to the subscriber's station.
        for (const auto &a : r[s].alarms)
            EXPECT_EQ(a.station, s);
        EXPECT_FALSE(r[s].offMainThread);
    }
}

TEST(AlarmClientThreads, AlarmsOfEveryStationArriveInOrderOnTheMainThread) {
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 1);
    FakeStation one(net.address(1), net.port()), two(net.address(2), net.port());
    ASSERT_TRUE(one.ok && two.ok);
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    Recorder r;
    ASSERT_GE(r.subscribe(0), 1);
    ASSERT_GE(r.subscribe(1), 1);
    ASSERT_TRUE(one.accept());
    ASSERT_TRUE(two.accept());
    for (int i = 1; i <= 100; ++i) {
        one.sendAlarm(makeAlarm(i, 1, 0));
        two.sendAlarm(makeAlarm(1000 + i, 1, 1));
    }
    ASSERT_TRUE(serveUntil([&] { return r.alarms.size() == 200; }, 20000));
    // One below each station's first id, so station 1 must begin with 1001. A lost, repeated or
    // swapped alarm breaks the step of one, while the interleaving between the two stations stays
    // free.
    int last[2] = {0, 1000};
    for (const auto &a : r.alarms) {
        EXPECT_EQ(a.id, last[a.station] + 1);
        last[a.station] = a.id;
    }
    EXPECT_FALSE(r.offMainThread);
    EXPECT_EQ(alarmclient::Deinitialize(), 0);
}
