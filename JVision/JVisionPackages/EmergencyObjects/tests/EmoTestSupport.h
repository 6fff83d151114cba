#pragma once
// What the package's tests share: a fake host registered with the package's own code, host records
// behind handles, and the fills a drawing made.
#include "Emo_common.h"
#include "JVisionFakeHost.h"
#include "RecordingCanvas.h"

#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace emo_test {

bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &);

// Host records by passport number, handed out as handles and copied by the state callback.
class Records {
  public:
    TPasspHandle add(const TPasspHead &head);
    void set(const TPasspHead &head, uint8_t state, float value, uint8_t kind = 1,
             int64_t time = 133500000000000000LL);
    TCBAddPasspToGroup adder();
    TCBGetPasspState getter() const;
    static TCBGetPasspErrorString errorText();

  private:
    std::map<uint32_t, std::unique_ptr<TPassp>> records_;
    static uint32_t key(const TPasspHead &h) { return uint32_t(h.StationID) << 24 | uint32_t(h.PasspType) << 16 | h.PasspID; }
};

struct Fill {
    QPoint a, b;
    int32_t color;
};
// Every FillRect of the drawing with its brush colour.
std::vector<Fill> fills(const testing_support::RecordingCanvas &canvas);

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The information the fake picker gives for every passport; known = false: it does not answer.
    TPasspInfo info;
    bool known = true;
    testing_support::FakeHost host;
    QWidget mimic;
    Records records;
};

TPasspHead head(uint16_t number, uint8_t type = 1, uint8_t group = 1, uint8_t station = 1);

} // namespace emo_test
