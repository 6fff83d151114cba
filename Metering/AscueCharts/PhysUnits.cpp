/*
 * Keeps the registry of measurement units as trees: a root carries the physical quantity, and a
 * derived unit points to its base with a coefficient. Units enter through the Create functions,
 * which refuse a caption already in use, and conversions multiply coefficients on the way up the
 * tree. Bases must be registered before the units that name them, which shapes both the default
 * set and the loading from an ini file. Saving writes the same trees back as sections.
 */
#include "PhysUnits.h"

#include <QString>
#include <algorithm>
#include <charconv>

#include "RegIni.h"

// Shares ownership with outside holders and with dependents, so a unit taken out of this list
// stays alive while something still points to it.
std::vector<PPhysUnits> AllPhysUnits;
TPhysUnitsOptions LocalOptions = puoAll;

namespace {

QString q(const std::string &s) { return QString::fromStdString(s); }

// Goes through QString because folding case byte by byte would fail on Cyrillic captions.
bool sameNoCase(const std::string &a, const std::string &b) {
    return QString::compare(q(a), q(b), Qt::CaseInsensitive) == 0;
}

// Captions that differ only in case can coexist, since creation checks the exact text. The newest
// match wins here.
PPhysUnits findNoCase(const std::string &capt) {
    for (auto it = AllPhysUnits.rbegin(); it != AllPhysUnits.rend(); ++it)
        if (sameNoCase((*it)->Capt(), capt))
            return *it;
    return nullptr;
}

void erase(const TPhysUnits *u) {
    AllPhysUnits.erase(std::remove_if(AllPhysUnits.begin(), AllPhysUnits.end(),
                                      [u](const PPhysUnits &p) { return p.get() == u; }),
                       AllPhysUnits.end());
}

// Direct dependents only. The result is a separate list, so callers can erase from the registry
// while walking it.
std::vector<PPhysUnits> dependentsOf(const TPhysUnits *u) {
    std::vector<PPhysUnits> out;
    for (const PPhysUnits &p : AllPhysUnits)
        if (p->BaseUnits().get() == u)
            out.push_back(p);
    return out;
}

// The unit and, recursively, every unit whose base it is.
void removeTree(const PPhysUnits &u) {
    for (const PPhysUnits &c : dependentsOf(u.get()))
        removeTree(c);
    erase(u.get());
}

// Does no checks: the callers have to reject empty and duplicate captions first.
PPhysUnits registerUnit(PPhysUnits base, const std::string &capt, double koef, const std::string &phys) {
    auto u = std::make_shared<TPhysUnits>(std::move(base), capt, koef, phys);
    AllPhysUnits.push_back(u);
    return u;
}

} // namespace

TPhysUnits::TPhysUnits(PPhysUnits base, std::string capt, double koef, std::string phys)
    : FBaseUnits(std::move(base)), FKoef(koef), FCapt(std::move(capt)), FPhys(std::move(phys)) {}

// Returns null for an empty or taken caption. A null base is accepted and gives a unit without a
// base and without a physical quantity.
PPhysUnits TPhysUnits::Create(const PPhysUnits &aBaseUnits, const std::string &aCapt, double aKoef) {
    if (aCapt.empty() || GetPhysUnits(aCapt))
        return nullptr;
    return registerUnit(aBaseUnits, aCapt, aKoef, {});
}

PPhysUnits TPhysUnits::Create(const std::string &aBaseUnitsCapt, const std::string &aCapt, double aKoef) {
    if (aBaseUnitsCapt.empty())
        return Create(PPhysUnits(), aCapt, aKoef);
    // The base is found regardless of case, and an unknown one gives null instead of a unit
    // without a base.
    PPhysUnits base = findNoCase(aBaseUnitsCapt);
    if (!base)
        return nullptr;
    return Create(base, aCapt, aKoef);
}

PPhysUnits TPhysUnits::CreateBase(const std::string &Physics, const std::string &aCapt) {
    if (Physics.empty() || aCapt.empty() || GetPhysUnits(aCapt))
        return nullptr;
    // One physical quantity can have a single base unit, so a second one is refused even under a
    // new caption.
    for (const PPhysUnits &p : AllPhysUnits)
        if (p->IsBase() && p->FPhys == Physics)
            return nullptr;
    return registerUnit(nullptr, aCapt, 1, Physics);
}

void TPhysUnits::Remove() {
    // Erasing from the registry may drop the last other reference, and the members are still used
    // until then.
    const PPhysUnits self = shared_from_this(); // lives at least until the end of the call
    if (FBaseUnits) {
        for (const PPhysUnits &c : dependentsOf(this)) {
            // Dependents move up to this unit's base and take over its coefficient, so their total
            // stays the same: with 1000 here and 2 in the dependent, the dependent gets 2000.
            c->FBaseUnits = FBaseUnits;
            c->FKoef *= FKoef;
        }
    } else {
        for (const PPhysUnits &c : dependentsOf(this)) {
            // RemovePhysUnits acts on base units only, so the link is cut first; the dependent
            // then goes together with its own subtree.
            c->FBaseUnits.reset();
            RemovePhysUnits(c);
        }
    }
    erase(this);
}

// A caption held by another unit leaves this one unchanged, without any report. The comparison is
// case-sensitive.
void TPhysUnits::SetCapt(const std::string &Value) {
    if (PPhysUnits other = GetPhysUnits(Value); other && other.get() != this)
        return;
    FCapt = Value;
}

std::string TPhysUnits::GetPhys() const {
    if (FBaseUnits)
        return GetLastBaseUnits()->FPhys;
    return FPhys;
}

// A derived unit takes its quantity from the root, so a value set on it is dropped.
void TPhysUnits::SetPhys(const std::string &Value) {
    if (FBaseUnits)
        FPhys.clear();
    else
        FPhys = Value;
}

double TPhysUnits::GetKoef() const { return FBaseUnits ? FKoef * FBaseUnits->GetKoef() : FKoef; }

// Null for a unit that has no base, which is why callers test FBaseUnits first.
PPhysUnits TPhysUnits::GetLastBaseUnits() const {
    PPhysUnits u = FBaseUnits;
    while (u && u->FBaseUnits)
        u = u->FBaseUnits;
    return u;
}

// A unit counts as a base for itself; CommonUnits and FindBaseUnits rely on this.
bool TPhysUnits::IsBaseFor(const TPhysUnits *aUnits) const {
    for (const TPhysUnits *u = aUnits; u; u = u->FBaseUnits.get())
        if (u == this)
            return true;
    return false;
}

bool TPhysUnits::HasDependent() const { return !dependentsOf(this).empty(); }

// Climbs to the root multiplying coefficients, and stops early if the target is on the way. From
// the root it goes down by dividing by the target's own climb. With a root of coefficient 1 and
// units of 1000 and 10 on it, the first to the second gives 1 / 10 * 1000 = 100. A result of 0
// means no conversion, as between different trees.
double TPhysUnits::TransKoef(const TPhysUnits *target) const {
    if (!target)
        return 0;
    if (target == this)
        return 1;
    if (FBaseUnits)
        return FBaseUnits->TransKoef(target) * FKoef;
    if (target->FBaseUnits) {
        const double k = target->TransKoef(this);
        if (k != 0)
            return FKoef / k;
    }
    return 0;
}

// Climbs from aUnits, so the first hit is the nearest common ancestor, possibly one of the two
// units. Different trees give null.
PPhysUnits TPhysUnits::CommonUnits(const PPhysUnits &aUnits) const {
    for (PPhysUnits u = aUnits; u; u = u->FBaseUnits)
        if (u->IsBaseFor(this))
            return u;
    return nullptr;
}

// The order of aList decides when several entries match, and null entries are skipped.
PPhysUnits TPhysUnits::FindBaseUnits(const std::vector<PPhysUnits> &aList) const {
    for (const PPhysUnits &u : aList)
        if (u && u->IsBaseFor(this))
            return u;
    return nullptr;
}

std::vector<PPhysUnits> TPhysUnits::GetFamilyUnits() const {
    // The raw pointer outlives the temporary because the chain of bases keeps the root alive.
    const TPhysUnits *top = FBaseUnits ? GetLastBaseUnits().get() : this;
    std::vector<PPhysUnits> out;
    for (const PPhysUnits &p : AllPhysUnits) {
        const TPhysUnits *t = p->FBaseUnits ? p->GetLastBaseUnits().get() : p.get();
        if (t == top || p.get() == this)
            out.push_back(p);
    }
    // A unit already removed from the registry is still listed in its own family.
    if (std::none_of(out.begin(), out.end(), [this](const PPhysUnits &p) { return p.get() == this; }))
        out.push_back(std::const_pointer_cast<TPhysUnits>(shared_from_this()));
    std::sort(out.begin(), out.end(), [](const PPhysUnits &a, const PPhysUnits &b) {
        return QString::compare(q(a->FCapt), q(b->FCapt), Qt::CaseInsensitive) < 0;
    });
    return out;
}

// Compares identity, not caption, so another unit with the same caption doesn't count.
bool TPhysUnits::Registered() const {
    return std::any_of(AllPhysUnits.begin(), AllPhysUnits.end(), [this](const PPhysUnits &p) { return p.get() == this; });
}

PPhysUnits GetPhysUnits(const std::string &aCapt) {
    for (auto it = AllPhysUnits.rbegin(); it != AllPhysUnits.rend(); ++it)
        if ((*it)->Capt() == aCapt)
            return *it;
    return nullptr;
}

// Takes the whole tree with it. Derived units are ignored here; TPhysUnits::Remove handles them.
void RemovePhysUnits(const PPhysUnits &aUnits) {
    if (aUnits && aUnits->IsBase())
        removeTree(aUnits);
}

void ClearPhysUnits() { AllPhysUnits.clear(); }

// Each base comes before its derived units, because Create returns null for an unknown base
// caption. Captions already registered are skipped, so a repeated call adds no duplicates.
void CreateDefaultPhysUnits() {
    TPhysUnits::CreateBase("электроэнергия", "кВАч");
    TPhysUnits::Create("кВАч", "кВтч", 1);
    TPhysUnits::Create("кВАч", "кВАрч", 1);
    TPhysUnits::CreateBase("мощность", "кВт/кВАр");
    TPhysUnits::Create("кВт/кВАр", "кВт", 1);
    TPhysUnits::Create("кВт/кВАр", "кВАр", 1);
    TPhysUnits::Create("кВт/кВАр", "кВА", 1);
    TPhysUnits::CreateBase("напряжение", "В");
    TPhysUnits::CreateBase("ток", "А");
    TPhysUnits::CreateBase("частота", "Гц");
    // The caption is a single space, which passes the check for empty captions.
    TPhysUnits::CreateBase("коэффициент мощности", " ");
    TPhysUnits::CreateBase("проценты", "%%%");
    TPhysUnits::Create("%%%", "% введенной энергии", 1);
}

std::string FloatToStoredText(double v) {
    char buf[64];
    // Gives the shortest text that reads back to the same double, with a point whatever the
    // locale; 64 characters are ample for that.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Accepts a comma or a point, so "1,5" gives 1.5. The whole text must be a number: "1.5x" returns
// false, though v may already have been overwritten.
bool StoredTextToFloat(const std::string &text, double &v) {
    std::string t = QString::fromStdString(text).trimmed().toStdString();
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.empty())
        return false;
    const char *b = t.data();
    // std::from_chars doesn't accept a leading plus.
    if (*b == '+')
        ++b;
    auto r = std::from_chars(b, t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

void PhysUnitsSaveRegIni(TRegIniFile &IniFile, const std::string &Sec) {
    const QString main = q(Sec) + QStringLiteral(".PhysUnits");
    // Old sections go first, otherwise units removed since the last save would come back on
    // loading.
    for (const QString &s : IniFile.ReadSections())
        if (s.contains(main))
            IniFile.EraseSection(s);
    for (const PPhysUnits &u : AllPhysUnits) {
        // Derived units are grouped in a section named after their base, as caption and
        // coefficient; units without a base go to the main section, as caption and quantity.
        if (u->BaseUnits())
            IniFile.WriteString(main + QLatin1Char('.') + q(u->BaseUnits()->Capt()), q(u->Capt()),
                                q(FloatToStoredText(u->Koef())));
        else
            IniFile.WriteString(main, q(u->Capt()), q(u->GetPhys()));
    }
    IniFile.Sync();
}

// Adds to the registry without clearing it, and units whose captions are taken keep their present
// values. Without the main section nothing is loaded.
void PhysUnitsLoadRegIni(TRegIniFile &IniFile, const std::string &Sec) {
    const QString main = q(Sec) + QStringLiteral(".PhysUnits");
    const QString prefix = main + QLatin1Char('.');
    QStringList sections;
    bool hasMain = false;
    for (const QString &s : IniFile.ReadSections()) {
        if (!s.contains(main))
            continue;
        if (s == main)
            hasMain = true;
        else
            sections << s;
    }
    if (!hasMain)
        return;
    for (const auto &[key, value] : IniFile.ReadSectionValues(main))
        TPhysUnits::CreateBase(value.toStdString(), key.toStdString());
    // A section can be read only once its base exists, and that base may come from a later
    // section. If B's section precedes A's and B derives from A, the first pass skips B's and
    // reads A's, and the second reads B's. Each useful pass settles at least one section, so this
    // many passes are enough; sections with an unknown base are left out.
    const int passes = sections.size();
    for (int pass = 0; pass < passes && !sections.isEmpty(); ++pass) {
        for (int i = 0; i < sections.size();) {
            const int at = sections[i].indexOf(prefix);
            const std::string base = at < 0 ? std::string() : sections[i].mid(at + prefix.size()).toStdString();
            if (base.empty() || !findNoCase(base)) {
                ++i;
                continue;
            }
            for (const auto &[key, value] : IniFile.ReadSectionValues(sections[i])) {
                double k = 1;
                // An entry with an unreadable coefficient is skipped, and the rest of the section
                // still loads.
                if (StoredTextToFloat(value.toStdString(), k))
                    TPhysUnits::Create(base, key.toStdString(), k);
            }
            // The next section moves into position i, so i must not advance here.
            sections.removeAt(i);
        }
    }
}
