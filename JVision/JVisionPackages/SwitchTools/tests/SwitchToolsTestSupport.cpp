/*
 * Test doubles for exercising switch devices without the real host. A fixture answers the project
 * folder request and registers its host object, a small device notes what each draw used, and an
 * in-memory store supplies records. Bind comes first, turning record heads into handles; Set then
 * changes a record, and Deliver lets the device read it back through its handle.
 */
#include "SwitchToolsTestSupport.h"

#include <QPainter>
#include <cstring>

namespace swtest {

void HostFixture::SetUp() {
    const QString f = folder();
    host_.handle<void(QString &)>("GetProjectFolder", [f](QString &out) { out = f; });
}

void HostFixture::TearDown() {
    ReleaseSwitchToolsHost();
    FillVoltageClassDefaults();
}

QString HostFixture::folder() const {
    return QString::fromStdString(project_.folder());
}

void HostFixture::registerHost() {
    // A failed ASSERT_TRUE returns from this method only, so ReadFile is skipped but the calling
    // test carries on.
    ASSERT_TRUE(TakeSwitchToolsHost(&host_));
    ReadFile();
}

TTestDevice::TTestDevice(QWidget *owner) : TTemplay2Signals(owner) {
    formProps_.Caption = QStringLiteral("Свойства устройства");
    formProps_.IconName = QStringLiteral("SWITCH");
}

void TTestDevice::Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) {
    ++draws;
    DrawPart(canvas, props);
    // Sampled after DrawPart and before DoLine, so tests see the pen DrawPart left behind.
    lastPen = canvas.GetPen();
    lastU = u_;
    DoLine(canvas, 0, 0, 10, 0);
    SetDrawnSize(switchtools::Round(10 * u_), switchtools::Round(6 * u_));
    if (props.Sost == 4)
        WriteError(canvas);
}

void TTestDevice::DrawGlyph(platform::gdi::Canvas &canvas, TDirection) {
    canvas.Rectangle(2, 2, 22, 22);
}

namespace {
uint64_t key(const TPasspHead &h) {
    // Each field gets its own bits, so different heads never collide: 1, 2, 3, 4 packs to
    // 0x102030004.
    return (uint64_t(h.StationID) << 32) | (uint64_t(h.PasspType) << 24) | (uint64_t(h.GroupID) << 16) | h.PasspID;
}
bool same(const TPasspHead &a, const TPasspHead &b) {
    return key(a) == key(b);
}
} // namespace

TPassp &Records::operator[](const TPasspHead &head) {
    auto &e = entries_[key(head)];
    if (!e) {
        // Separate allocation keeps the record's address fixed if the container moves its
        // elements; handles are that address.
        e = std::make_unique<Entry>();
        std::memset(&e->state, 0, sizeof(TPassp));
        e->state.Head = head;
        e->state.State = 254;
        e->state.ValueType = vtDiscrete;
    }
    return e->state;
}

void Records::Set(const TPasspHead &head, uint8_t state, bool value) {
    TPassp &r = (*this)[head];
    r.State = state;
    r.ValueType = vtDiscrete;
    // Clears what an earlier value left before byte 0 is set.
    r.Value.AsInt = 0;
    r.Value.Bytes[0] = value ? 1 : 0;
    r.Time = 133'000'000'000'000'000LL;
}

TCBAddPasspToGroup Records::AddProc() {
    return [this](const TPasspHead &head, TPasGroup) -> TPasspHandle {
        // Logged before the refusal check, so refused and repeated heads appear too.
        added.push_back(head);
        for (const TPasspHead &r : refused)
            if (same(r, head))
                return nullptr;
        return reinterpret_cast<TPasspHandle>(&(*this)[head]);
    };
}

TCBGetPasspState Records::GetState() {
    return [](TPasspHandle h, TPassp &out) {
        if (!h)
            return false;
        std::memcpy(&out, reinterpret_cast<const TPassp *>(h), sizeof(TPassp));
        return true;
    };
}

TCBGetPasspErrorString Records::GetErrorText() {
    return [](TPasspHandle h) -> QString {
        if (!h)
            return QStringLiteral("Ошибка!");
        const auto *r = reinterpret_cast<const TPassp *>(h);
        return QStringLiteral("status %1").arg(r->State);
    };
}

void Records::Bind(TTemplay2Signals &device) {
    device.AddAllPasspsToGroups(AddProc());
}

void Records::Deliver(TTemplay2Signals &device) {
    device.PasspsChanged(pgNormal, GetState(), GetErrorText());
}

TPasspHead Head(int station, int type, int group, int number) {
    // The casts wrap out-of-range input: station 256 becomes 0.
    return TPasspHead{uint8_t(station), uint8_t(type), uint8_t(group), uint16_t(number)};
}

} // namespace swtest
