#include "EmoTestSupport.h"

#include "Emo_main.h"

namespace emo_test {

bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

TPasspHead head(uint16_t number, uint8_t type, uint8_t group, uint8_t station) {
    TPasspHead h{};
    h.StationID = station;
    h.PasspType = type;
    h.GroupID = group;
    h.PasspID = number;
    return h;
}

TPasspHandle Records::add(const TPasspHead &h) {
    // The key leaves the group out: head(5) gives 0x01010005 whatever its group. A repeated add
    // therefore returns the same handle and keeps the first head.
    auto &r = records_[key(h)];
    if (!r) {
        r = std::make_unique<TPassp>();
        r->Head = h;
        r->State = 254;
    }
    // The handle is the record's own address. It stays valid while the map grows, because the map
    // owns the records through pointers.
    return reinterpret_cast<TPasspHandle>(r.get());
}

void Records::set(const TPasspHead &h, uint8_t state, float value, uint8_t kind, int64_t time) {
    add(h);
    TPassp &r = *records_[key(h)];
    r.State = state;
    r.ValueType = kind;
    // Clears the storage shared by the value's members, so a byte written after a float does not
    // leave the float's other bytes behind.
    r.Value.AsInt = 0;
    if (kind == 1)
        r.Value.AsFloat = value;
    else
        r.Value.AsByte = uint8_t(value);
    r.Time = time;
}

TCBAddPasspToGroup Records::adder() {
    return [this](const TPasspHead &h, TPasGroup) { return add(h); };
}

TCBGetPasspState Records::getter() const {
    return [this](TPasspHandle p, TPassp &s) {
        // Compares addresses and never dereferences the handle, so an unknown one just yields
        // false and leaves s untouched.
        for (const auto &[k, r] : records_)
            if (reinterpret_cast<TPasspHandle>(r.get()) == p) {
                s = *r;
                return true;
            }
        return false;
    };
}

TCBGetPasspErrorString Records::errorText() {
    return [](TPasspHandle) { return QStringLiteral("Нет связи с Сервером Доступа к Данным"); };
}

std::vector<Fill> fills(const testing_support::RecordingCanvas &canvas) {
    std::vector<Fill> out;
    for (const auto &c : canvas.recorded)
        if (c.kind == testing_support::RecordedCall::FillRect)
            out.push_back({c.points[0].toPoint(), c.points[1].toPoint(), c.brush.Color});
    return out;
}

void HostFixture::SetUp() {
    host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/tmp/emo project/"); });
    host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [this](const TPasspHead *, TPasspInfo *i) {
        if (!known)
            return false;
        *i = info;
        return true;
    });
    info.PasspTypeName = QStringLiteral("Аналоговый");
    info.Cipher = QStringLiteral("T_WATER");
    info.ParamName = QStringLiteral("Температура воды");
    info.UpMeasuringBorder = 100;
    info.DownMeasuringBorder = 0;
    // The handlers above have to be in place by now: registration asks for the folder and fails if
    // it is empty.
    ASSERT_TRUE(emo::RegisterAllMnemoClasses(&acceptAll, &host));
    emo::SeedDemoRandom(7);
    mimic.resize(400, 200);
    mimic.show();
}

void HostFixture::TearDown() { emo::ReleaseHost(); }

} // namespace emo_test
