/*
 * Builds the scripted host that the tests run against and the small table of metering points
 * behind its answers. The constructor installs handlers that capture the object and read `points`
 * and `chosenPoints` at call time, so a test can change both after construction. Some answers are
 * pointers into members of the object, so they last no longer than it does. Registration comes
 * last, once the handlers are in place, and the destructor releases the host again.
 */
#include "TlmTestSupport.h"

namespace tlmtest {

Host::Host(std::vector<MeteringPoint> pts, bool scriptArchive)
    : points(std::move(pts)), host_(std::make_unique<testing_support::FakeHost>()) {
    testing_support::FakeHost &h = *host_;
    // The returned list and the heads it points at live in members that the next call rebuilds. An
    // unknown path gives an empty list, not null.
    h.handle<TPasspHeadPtrList *(const QString &)>("GetPassportsInGroup", [this](const QString &path) {
        list_.clear();
        heads_.clear();
        for (const MeteringPoint &p : points)
            if (p.path == path)
                for (const PointPassport &pp : p.passports)
                    heads_.push_back(pp.head);
        // Addresses are taken after the last push_back, because growth of heads_ could move its
        // elements and leave list_ dangling.
        for (TPasspHead &hd : heads_)
            list_.push_back(&hd);
        return &list_;
    });
    h.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [this](const TPasspHead *head, TPasspInfo *info) {
        for (const MeteringPoint &p : points)
            for (const PointPassport &pp : p.passports)
                if (head && std::memcmp(&pp.head, head, sizeof(TPasspHead)) == 0) {
                    // The code comes back padded, so "Ia" arrives as " Ia " and a reader that
                    // compares without trimming finds no match.
                    info->Cipher = QStringLiteral(" ") + pp.code + QStringLiteral(" ");
                    return true;
                }
        return false;
    });
    h.handle<void(int32_t, uint8_t, uint16_t, uint8_t, QString &)>(
        "GetJLogicTUName", [this](int32_t st, uint8_t jl, uint16_t tu, uint8_t, QString &name) {
            // Cleared first, so an address outside the table yields an empty name instead of the
            // caller's old text.
            name.clear();
            for (const MeteringPoint &p : points)
                if (p.addr.StationID == st && p.addr.JLogicAddr == jl && p.addr.TUAddr == tu)
                    name = p.path;
        });
    h.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [this](const QString &path, TPasspHead *head) {
        for (const MeteringPoint &p : points)
            if (p.path + QStringLiteral("\\Связь") == path) {
                *head = TPasspHead{p.addr.StationID, 223, p.addr.JLogicAddr, p.addr.TUAddr};
                return 1;
            }
        return 0;
    });
    // The arguments are addresses passed as integers; st and jl are written as one byte and tu as
    // two, so the caller's variables need these widths. Each successful call uses up the front
    // entry.
    h.handle<int32_t(intptr_t, intptr_t, intptr_t)>("SelectTU", [this](intptr_t st, intptr_t jl, intptr_t tu) {
        if (chosenPoints.empty())
            return 0;
        // Copied, because the erase that follows destroys the front element.
        const TTlmPointAddr a = chosenPoints.front();
        chosenPoints.erase(chosenPoints.begin());
        *reinterpret_cast<uint8_t *>(st) = a.StationID;
        *reinterpret_cast<uint8_t *>(jl) = a.JLogicAddr;
        *reinterpret_cast<uint16_t *>(tu) = a.TUAddr;
        return 1;
    });
    if (scriptArchive) {
        // Gives 0 on success and -33 when nothing matches or the matching passport has no positive
        // paramId; ref then stays as it was.
        h.handle<int32_t(const TPasspHead *, TDBParamRef &)>("GetDBParamByPasspEx", [this](const TPasspHead *head,
                                                                                           TDBParamRef &ref) {
            for (const MeteringPoint &p : points)
                for (const PointPassport &pp : p.passports)
                    if (head && pp.paramId > 0 && std::memcmp(&pp.head, head, sizeof(TPasspHead)) == 0) {
                        // Kept in a member because ref.DBName merely points at the text; the next
                        // successful look-up replaces it.
                        dbText_ = pp.db.toStdString();
                        ref.DBName = dbText_.c_str();
                        ref.ParamID = pp.paramId;
                        return 0;
                    }
            return -33;
        });
        // Both conversions are the identity, so results do not depend on the time zone of the
        // machine.
        h.handle<TDateTime(TDateTime)>("LocalTimeToUTC", [](TDateTime t) { return t; });
        h.handle<TDateTime(TDateTime)>("UTCToLocalTime", [](TDateTime t) { return t; });
    }
    RegisterTlmClass([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                        const QString &) { return true; },
                     &h);
}

// The body runs before the members are destroyed, so host_ is still alive during the release.
Host::~Host() { ReleaseTlmHost(); }

std::vector<MeteringPoint> fixturePoints() {
    std::vector<MeteringPoint> out;
    MeteringPoint a;
    a.addr = {0, 5, 1};
    a.path = QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции\\Ввод 1");
    const char *codesA[] = {"Ia", "Ib", "Ic", "Ua", "Ub", "Uc", "Pa", "Pb", "Pc", "P", "Qa", "Qc", "S", "Cosb", "f"};
    // Runs on into the second point, so numbers never repeat: "Ia" here gets 1 and parameter 101,
    // "f" 15 and 115, and the next point's "Ia" 16 and 116.
    uint16_t n = 1;
    for (const char *c : codesA) {
        a.passports.push_back({TPasspHead{0, 222, 5, n}, QString::fromLatin1(c), 100 + n, kDb});
        ++n;
    }
    out.push_back(a);
    MeteringPoint b;
    b.addr = {0, 5, 2};
    b.path = QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции\\Ввод 2");
    const char *codesB[] = {"Ia", "Ib", "Ic"};
    for (const char *c : codesB) {
        b.passports.push_back({TPasspHead{0, 222, 5, n}, QString::fromLatin1(c), 100 + n, kDb});
        ++n;
    }
    out.push_back(b);
    MeteringPoint c;
    c.addr = {0, 5, 3};
    c.path = QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции\\Фидер 3");
    // A paramId of 0 makes the parameter look-up pass this one over and return -33.
    c.passports.push_back({TPasspHead{0, 222, 5, 60}, QStringLiteral("Ia"), 0, kDb});
    out.push_back(c);
    return out;
}

TTlmItem itemOf(const MeteringPoint &p) {
    TTlmItem it;
    // Keeps what follows the last backslash; without one, lastIndexOf gives -1 and the whole path
    // is taken.
    it.name = p.path.mid(p.path.lastIndexOf(QLatin1Char('\\')) + 1);
    it.path = p.path;
    it.addr = p.addr;
    return it;
}

} // namespace tlmtest
