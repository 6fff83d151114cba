#pragma once
// The registry of physical units: base units of physical quantities and units that are multiples
// of others, with conversion between units of one family. A chart holds the units it shows; a
// unit removed from the registry lives on while a chart holds it.
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TRegIniFile;

class TPhysUnits;
using PPhysUnits = std::shared_ptr<TPhysUnits>;

enum TPhysUnitsOption : uint8_t { puoAddBase, puoAdd, puoEditBase, puoEdit, puoDelBase, puoDel };
using TPhysUnitsOptions = unsigned; // bits of TPhysUnitsOption
inline constexpr TPhysUnitsOptions puoAll = 0x3F;
extern TPhysUnitsOptions LocalOptions;

class TPhysUnits : public std::enable_shared_from_this<TPhysUnits> {
  public:
    // Register a unit; nullptr when the caption is empty or taken (or the base caption unknown).
    static PPhysUnits Create(const PPhysUnits &aBaseUnits, const std::string &aCapt, double aKoef);
    static PPhysUnits Create(const std::string &aBaseUnitsCapt, const std::string &aCapt, double aKoef);
    static PPhysUnits CreateBase(const std::string &Physics, const std::string &aCapt);

    // Takes the unit out of the registry keeping its family consistent.
    void Remove();

    const std::string &Capt() const { return FCapt; }
    void SetCapt(const std::string &Value);
    std::string GetPhys() const;
    void SetPhys(const std::string &Value);
    double Koef() const { return FKoef; }
    void SetKoef(double k) { FKoef = k; }
    double GetKoef() const; // to the top of the chain
    PPhysUnits BaseUnits() const { return FBaseUnits; }
    PPhysUnits GetLastBaseUnits() const;
    bool IsBase() const { return !FBaseUnits; }
    bool IsBaseFor(const TPhysUnits *aUnits) const;
    bool HasDependent() const;
    double TransKoef(const TPhysUnits *aBaseUnits) const;
    PPhysUnits CommonUnits(const PPhysUnits &aUnits) const;
    PPhysUnits FindBaseUnits(const std::vector<PPhysUnits> &aList) const;
    // This unit, every unit of the same top base and the top base, sorted by caption.
    std::vector<PPhysUnits> GetFamilyUnits() const;
    // Whether the unit is still in the registry.
    bool Registered() const;

    TPhysUnits(PPhysUnits base, std::string capt, double koef, std::string phys);

  private:
    PPhysUnits FBaseUnits;
    double FKoef = 1;
    std::string FCapt;
    std::string FPhys;
};

// Every unit, in registration order.
extern std::vector<PPhysUnits> AllPhysUnits;

PPhysUnits GetPhysUnits(const std::string &aCapt);
// Removes a base unit with all its dependents; nothing for a dependent unit.
void RemovePhysUnits(const PPhysUnits &aUnits);
void ClearPhysUnits();
// The default units the chart building registers.
void CreateDefaultPhysUnits();
void PhysUnitsSaveRegIni(TRegIniFile &IniFile, const std::string &Sec);
void PhysUnitsLoadRegIni(TRegIniFile &IniFile, const std::string &Sec);

// Numbers of the stored forms: written with ".", read with "." or ",".
std::string FloatToStoredText(double v);
bool StoredTextToFloat(const std::string &text, double &v);
