#pragma once
// The package's test bench: the fake host behind the package state, an HMI main window with a
// mimic, the log lines, and small builders of configurations.
#include "JVisionFakeHost.h"
#include "Scripts_Main.h"
#include "TovScript.h"

#include <QMainWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ScriptsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    testing_support::FakeHost host;
    std::unique_ptr<QMainWindow> mainWindow;
    QWidget *mimic = nullptr;
    QStringList logLines;
    int sink = 0;

    // A script object on the mimic with the configuration.
    TTovScript *make(const TScriptConfig &cfg);
    // Waits (running the event loop) until the condition holds or the time is over.
    static bool waitFor(const std::function<bool()> &done, int ms = 3000);
    static void spin(int ms);
    QStringList logWith(const QString &part) const;
};

void addScript(TScriptConfig &cfg, const QString &name, const QString &text,
               const QString &language = QStringLiteral("PascalScript"));
void bindEvent(TScriptConfig &cfg, int event, const QString &script);
TScriptVar makeVar(const QString &name, uint8_t type, bool bound = false, uint16_t passport = 0);
// The value of a string variable of the object.
QString stringVar(TTovScript *o, const QString &name);

// Answers a modal window that opens while work goes on: a callback gets the window when it is there.
void whenModal(std::function<void(QWidget *)> answer, int ms = 5000);
