#include "Platform/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondCopyHandsOverAMessage) {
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
    while (received.isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(received, "restart");
}
