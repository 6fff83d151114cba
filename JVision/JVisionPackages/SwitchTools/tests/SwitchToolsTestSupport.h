#pragma once
// What the package's tests share: a fake host with a project folder, the registration run in
// process, a small switching device of its own (the base class is abstract) and scripted passport
// records behind the host callbacks.
#include "JVisionFakeHost.h"
#include "SwitchToolsRegisterAllClasses.h"
#include "TempProject.h"
#include "Templay2Signals.h"

#include <QPen>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace swtest {

// A fake host whose project lies in a temporary folder; registered with the package in process.
class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The project folder with its trailing separator.
    QString folder() const;
    QString extensions() const { return folder() + "JVision/Extensions"; }
    void registerHost();

    testing_support::TempProject project_;
    testing_support::FakeHost host_;
};

// A device that draws a rectangle 10u x 6u and records its calls.
class TTestDevice : public TTemplay2Signals {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TTestDevice(QWidget *owner);
    void Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) override;

    int draws = 0;
    // Exposed for the tests.
    using TTemplay2Signals::CalcMessBoxPosition;
    using TTemplay2Signals::DoLine;
    using TTemplay2Signals::DrawPart;
    using TTemplay2Signals::InsTimer;
    using TTemplay2Signals::listControlSet_;
    using TTemplay2Signals::listDefaultSost_;
    using TTemplay2Signals::truckCell_;
    platform::gdi::Pen lastPen;
    double lastU = 0;
};

// Passport records as the host keeps them: one handle per head.
class Records {
  public:
    TCBAddPasspToGroup AddProc();
    TCBGetPasspState GetState();
    TCBGetPasspErrorString GetErrorText();
    // The record of a head (made on first use, status 254).
    TPassp &operator[](const TPasspHead &head);
    void Set(const TPasspHead &head, uint8_t state, bool value);
    // Heads the add callback refuses.
    std::vector<TPasspHead> refused;
    std::vector<TPasspHead> added;
    void Bind(TTemplay2Signals &device);
    void Deliver(TTemplay2Signals &device);

  private:
    struct Entry {
        TPassp state;
    };
    std::map<uint64_t, std::unique_ptr<Entry>> entries_;
};

TPasspHead Head(int station, int type, int group, int number);

} // namespace swtest
