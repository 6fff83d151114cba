/*
 * Checks that a second SingleInstance of the same name fails to acquire and can hand messages to
 * the first, within one process. The sender runs in a thread while the main thread spins the event
 * loop that receives.
 */
#include "Platform/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondCopyHandsOverAMessage) {
    // The process id keeps test runs going on at the same time apart.
    const QString name = "test-" + QString::number(QCoreApplication::applicationPid());
    platform::SingleInstance first(name);
    ASSERT_TRUE(first.acquire());
    QByteArray received;
    QObject::connect(&first, &platform::SingleInstance::messageReceived, [&](const QByteArray &m) { received = m; });

    platform::SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
    // The sender blocks, so the running copy's event loop must spin meanwhile: use a thread.
    std::atomic<bool> sent{false};
    std::thread t([&] { sent = second.sendToRunning("restart"); });
    QElapsedTimer timer;
    timer.start();
    // The five-second limit turns a lost message into a failure instead of a hang.
    while (received.isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, "restart");
}

TEST(SingleInstance, OversizedMessageIsDropped) {
    const QString name = "test-big-" + QString::number(QCoreApplication::applicationPid());
    platform::SingleInstance first(name);
    ASSERT_TRUE(first.acquire());
    std::vector<QByteArray> received;
    QObject::connect(&first, &platform::SingleInstance::messageReceived,
                     [&](const QByteArray &m) { received.push_back(m); });
    platform::SingleInstance second(name);
    std::thread t([&] {
        // 70000 bytes is over the 65536 allowed below. The short message sent next shows that the
        // receiver still works afterwards.
        second.sendToRunning(QByteArray(70000, 'x'));
        second.sendToRunning("restart");
    });
    QElapsedTimer timer;
    timer.start();
    while ((received.empty() || received.back() != "restart") && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Joined before the checks, since the thread uses second, a local of this test.
    t.join();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "restart");
    for (const QByteArray &m : received)
        EXPECT_LE(m.size(), 65536);
}
