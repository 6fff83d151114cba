/*
 * Turns the numeric value kinds of a metering point into captions, titles, units, colours, tariffs
 * and reading kinds, and reaches the host's journals and archive through the callbacks in DispAPI.
 * The classification functions are plain arithmetic and table lookups on the code and keep no
 * state. The archive and record functions need the host to have filled DispAPI first; while a
 * callback they need is null, they answer with an empty or -1 result. Separately, one process-wide
 * project state holds the project file name and its optional settings object, set and released by
 * the VeranProject functions.
 */
#include "ASCUEaddonUnit.h"

#include <filesystem>
#include <vector>

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/IniFile.h"

// Value-initialised, so every callback is null until a host fills the record; the null tests
// further down depend on that.
TASCUEAddonInit DispAPI{};

// Parallel to ArrSbytTarifCodes and indexed by TSbytTarif, so both arrays and the enum must keep
// one order.
const char *const ArrSbytTarifNames[5] = {"единый", "день", "ночь", "полупик", "пик"};
const char *const ArrSbytTarifCodes[5] = {"", "1", "2", "15", "13"};

namespace {

// ini stays null when the project has no settings file, while file is still remembered.
struct ProjectState {
    std::string file;
    std::unique_ptr<platform::IniFile> ini;
};
// The static is built on first use, so it does not depend on the initialisation order of other
// source files.
ProjectState &project() {
    static ProjectState s;
    return s;
}

struct Caption {
    int code;
    const char *caption;
    const char *title;
};
// Covers only the codes outside the energy range 100..1099, whose texts are computed instead. The
// last entry, 1100, lies just past that range, so it is found here and captioned "?".
const Caption kCaptions[] = {
    {10, "P", "P    Мощность активная суммарная"},
    {11, "Pa", "Pa   Мощность активная, фаза A"},
    {12, "Pb", "Pb   Мощность активная, фаза B"},
    {13, "Pc", "Pc   Мощность активная, фаза C"},
    {14, "Q", "Q    Мощность реактивная суммарная"},
    {15, "Qa", "Qa   Мощность реактивная, фаза A"},
    {16, "Qb", "Qb   Мощность реактивная, фаза B"},
    {17, "Qc", "Qc   Мощность реактивная, фаза C"},
    {18, "S", "S    Мощность полная суммарная"},
    {19, "Sa", "Sa   Мощность полная, фаза A"},
    {20, "Sb", "Sb   Мощность полная, фаза B"},
    {21, "Sc", "Sc   Мощность полная, фаза C"},
    {50, "Ua", "Ua   Фазное напряжение, фаза A"},
    {51, "Ub", "Ub   Фазное напряжение, фаза B"},
    {52, "Uc", "Uc   Фазное напряжение, фаза C"},
    {53, "Ia", "Ia   Ток, фаза A"},
    {54, "Ib", "Ib   Ток, фаза B"},
    {55, "Ic", "Ic   Ток, фаза C"},
    {70, "cos(Ф)", "CosФ Коэффициент мощности"},
    {71, "cos(Ф)a", "CosФ Коэффициент мощности, фаза A"},
    {72, "cos(Ф)b", "CosФ Коэффициент мощности, фаза B"},
    {73, "cos(Ф)c", "CosФ Коэффициент мощности, фаза C"},
    {74, "f", "f    Частота"},
    {90, "A+", "A+    Мощность активная прямая"},
    {91, "A-", "A-    Мощность активная обратная"},
    {92, "R+", "R+    Мощность реактивная прямая"},
    {93, "R-", "R-    Мощность реактивная обратная"},
    {1100, "?", "?     Неопределенный параметр"},
};

const Caption *findCaption(int code) {
    for (const Caption &c : kCaptions)
        if (c.code == code)
            return &c;
    return nullptr;
}

// Indexed by code % 100, which is 4 * reading kind + direction. The groups of four follow
// TTabloKind, and within a group the order is A+, R+, A-, R-; 7 kinds by 4 directions give the 28
// entries.
const char *const kEnergyTexts[28] = {
    "Энергия со сброса активная прямая",       "Энергия со сброса реактивная прямая",
    "Энергия со сброса активная обратная",     "Энергия со сброса реактивная обратная",
    "Энергия за сутки активная прямая",        "Энергия за сутки реактивная прямая",
    "Энергия за сутки активная обратная",      "Энергия за сутки реактивная обратная",
    "Энергия за месяц активная прямая",        "Энергия за месяц реактивная прямая",
    "Энергия за месяц активная обратная",      "Энергия за месяц реактивная обратная",
    "Энергия за год активная прямая",          "Энергия за год реактивная прямая",
    "Энергия за год активная обратная",        "Энергия за год реактивная обратная",
    "Энергия на начало суток активная прямая", "Энергия на начало суток реактивная прямая",
    "Энергия на начало суток активная обратная", "Энергия на начало суток реактивная обратная",
    "Энергия на начало месяца активная прямая", "Энергия на начало месяца реактивная прямая",
    "Энергия на начало месяца активная обратная", "Энергия на начало месяца реактивная обратная",
    "Энергия на начало года активная прямая",  "Энергия на начало года реактивная прямая",
    "Энергия на начало года активная обратная", "Энергия на начало года реактивная обратная",
};

// Indexed by code % 4. This works on the full code in any tariff because 100 is divisible by 4.
// The order differs from TEnergyKindDir, so an enum value must not be used as an index here.
const char *const kDirCaptions[4] = {"A+", "R+", "A-", "R-"};

bool isEnergy(int code) { return code >= 100 && code <= 1099; }

// Lists handed to GetRecordFields.
void clearTexts(void *ctx) { static_cast<std::vector<std::string> *>(ctx)->clear(); }
// A null text becomes an empty entry instead of being skipped, so the list keeps the same
// positions as the names, values and ids beside it.
void appendText(void *ctx, const char *text) {
    static_cast<std::vector<std::string> *>(ctx)->push_back(platform::fromCp1251(text ? text : ""));
}
void clearInts(void *ctx) { static_cast<std::vector<int32_t> *>(ctx)->clear(); }
void appendInt(void *ctx, int32_t v) { static_cast<std::vector<int32_t> *>(ctx)->push_back(v); }

// Parallel lists: the same index in names, values and ids describes one field. Readers still check
// the length of the second list, since the host fills each one separately.
struct RecordFields {
    std::vector<std::string> names, values;
    std::vector<int32_t> ids;
};
// Fetches all fields of a record in one host call. The list structures point into the local f, so
// they are valid only during that call. Without the callback the lists stay empty, which callers
// see as a field not found.
RecordFields recordFields(int32_t recId) {
    RecordFields f;
    if (!DispAPI.GetRecordFields)
        return f;
    TAscueTextList names{&f.names, clearTexts, appendText};
    TAscueTextList values{&f.values, clearTexts, appendText};
    TAscueIntList ids{&f.ids, clearInts, appendInt};
    DispAPI.GetRecordFields(recId, &names, &values, &ids);
    return f;
}

} // namespace

// The settings file is looked up relative to the folder of the project file. An empty name leaves
// no project and no settings.
void SetVeranProjectFile(const std::string &name) {
    ProjectState &p = project();
    p.file = name;
    p.ini.reset(); // a second call releases the earlier settings object
    if (name.empty())
        return;
    const std::filesystem::path path =
        std::filesystem::path(name).parent_path() / "Ziveredaze" / "AscueCharts.ini";
    // With an error code the check reports an unreadable or missing path as false instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        // Loaded through a local pointer and stored only afterwards, so if load throws, the
        // project state keeps a null pointer and not a half-loaded object.
        auto ini = std::make_unique<platform::IniFile>(path.string());
        ini->load();
        p.ini = std::move(ini);
    }
}

std::string GetVeranProjectFile() { return project().file; }

// The pointer is borrowed: the project state owns the object, and the next SetVeranProjectFile or
// ResetVeranProjectFile destroys it.
platform::IniFile *GetVeranProjectIniFile() { return project().ini.get(); }

void ResetVeranProjectFile() {
    project().ini.reset();
    project().file.clear();
}

// Both parameters are ignored. An open connection is judged by its ping alone and is not
// reattached when that fails; a closed one is attached with its own stored parameters. Any
// exception counts as no connection.
bool TryDispConnect(bool, int) {
    auto *db = static_cast<fb::Attachment *>(DispAPI.IBDBDisp);
    if (!db)
        return false;
    try {
        if (db->connected())
            return db->ping();
        db->attach(db->params());
        return db->connected();
    } catch (...) {
        return false;
    }
}

// The energy range is tested first because its codes are not in the table. An unknown code gives
// an empty text.
std::string CaptionOf(int code) {
    if (isEnergy(code))
        return kDirCaptions[code % 4];
    if (const Caption *c = findCaption(code))
        return c->caption;
    return {};
}

// For example, 309 with withTarif gives rest 9, the monthly reactive direct text, direction 309 %
// 4 = 1, "R+", and tariff 309 / 100 - 1 = 2. A remainder of 28 or more has no reading text, so
// only the direction and the tariff remain.
std::string TitleOf(int code, bool withTarif) {
    if (isEnergy(code)) {
        const int rest = code % 100;
        std::string t = std::string(kDirCaptions[code % 4]) + "   " + (rest < 28 ? kEnergyTexts[rest] : "");
        if (withTarif) {
            if (code / 100 == 1)
                t += " (тариф суммарный)";
            else
                t += " (тариф №" + std::to_string(code / 100 - 1) + ")";
        }
        return t;
    }
    if (const Caption *c = findCaption(code))
        return c->title;
    return {};
}

// Titles the four half-hour power codes as energy, where TitleOf calls the same codes power. Any
// other code raises EAbort.
std::string TitleOfAsEnergy(int code) {
    switch (code) {
    case 90:
        return "A+    Энергия активная прямая";
    case 91:
        return "A-    Энергия активная обратная";
    case 92:
        return "R+    Энергия реактивная прямая";
    case 93:
        return "R-    Энергия реактивная обратная";
    default:
        throw EAbort("Параметр не соответствует получасовому срезу мощности");
    }
}

std::string UnitsOf(int code, TARdistinct mode) {
    // Any mode other than ardBoth and ardCommon selects the separate unit, the one that tells
    // active from reactive.
    auto pick = [mode](const char *both, const char *common, const char *separate) -> std::string {
        return mode == ardBoth ? both : mode == ardCommon ? common : separate;
    };
    if (code >= 10 && code <= 13)
        return pick("кВт(кВАр)", "кВА", "кВт");
    if (code >= 14 && code <= 17)
        return pick("кВт(кВАр)", "кВА", "кВАр");
    if (code >= 18 && code <= 21)
        return "кВА";
    if (code >= 50 && code <= 52)
        return "В";
    if (code >= 53 && code <= 55)
        return "A";
    if (code == 74)
        return "Гц";
    if (code == 90 || code == 91)
        return pick("кВт(кВАр)", "кВА", "кВт");
    if (code == 92 || code == 93)
        return pick("кВт(кВАр)", "кВА", "кВАр");
    // Every energy code by parity: even codes are active, odd ones reactive.
    if (isEnergy(code))
        return code % 2 == 0 ? pick("кВтч(кВАрч)", "кВАч", "кВтч") : pick("кВтч(кВАрч)", "кВАч", "кВАрч");
    // Reached by the power factor codes 70..73, which have no unit, as well as by unknown codes.
    return {};
}

// Colours are laid out as 0x00BBGGRR, so the low byte is red. Phases A, B and C get yellow, green
// and red; totals and energy codes fall to the default.
uint32_t PhaseColorOf(int code) {
    switch (code) {
    case 11: case 15: case 19: case 50: case 53: case 71:
        return 0x0000FFFF; // yellow
    case 12: case 16: case 20: case 51: case 54: case 72:
        return 0x0000FF00; // green
    case 13: case 17: case 21: case 52: case 55: case 73:
        return 0x000000FF; // red
    default:
        return 0x80000008; // the system colour of window text
    }
}

// Apparent power, 18..21, gives 0 just like every code outside the power range.
uint8_t PQS_Of(int code) {
    if (code >= 10 && code <= 13)
        return 2;
    if (code >= 14 && code <= 17)
        return 3;
    return 0;
}

// Expects a code of the summary tariff, 100..127: 109 with stTarif2 gives 309. A code that already
// carries a tariff would be shifted again.
int GetTarifParam(int code, TSubTarif tarif) { return code + 100 * static_cast<int>(tarif); }

// Reverses GetTarifParam: 309 gives 309 / 100 - 1 = 2. Codes 900..999 belong to stTarif8, the last
// enum value, hence the limit at 1000. Everything below 200, power codes included, counts as the
// summary tariff.
TSubTarif GetTarif(int code) {
    if (code >= 1000)
        throw std::runtime_error("Ошибка определения тарифного плана параметра");
    if (code < 200)
        return stSumTarif;
    return static_cast<TSubTarif>(code / 100 - 1);
}

// Unlike isEnergy this has no upper bound, so 1100 also answers true.
bool IsTabloPrm(int code) { return code >= 100; }

TEnergyKind GetEnergyKind(int code) {
    if (code < 90 || code >= 1100)
        throw EAbort();
    // The four half-hour codes must be handled before the parity rule: 91 is odd but active, and
    // 92 is even but reactive.
    if (code == 90 || code == 91)
        return ekActive;
    if (code == 92 || code == 93)
        return ekReactive;
    return code % 2 ? ekReactive : ekActive;
}

TEnergyKindDir GetEnergyKindDir(int code) {
    if (code < 90 || code >= 1100)
        throw EAbort();
    switch (code) {
    case 90:
        return ekActiveDirect;
    case 91:
        return ekActiveBack;
    case 92:
        return ekReactiveDirect;
    case 93:
        return ekReactiveBack;
    default:
        break;
    }
    // Translates the stored order A+, R+, A-, R- into the enum, which lists both active directions
    // first; a plain cast of code % 4 would swap A- and R+.
    static const TEnergyKindDir byRest[4] = {ekActiveDirect, ekReactiveDirect, ekActiveBack, ekReactiveBack};
    return byRest[code % 4];
}

// Integer division drops the direction: 309 gives 9 / 4 = 2, tkMonth. Remainders from 28 up would
// fall outside TTabloKind and raise EAbort.
TTabloKind GetTabloKind(int code) {
    if (code < 100 || code % 100 >= 28)
        throw EAbort();
    return static_cast<TTabloKind>((code % 100) / 4);
}

// Builds a code from its three parts: ekReactiveDirect, tkMonth and stTarif2 give 101 + 4 * 2 =
// 109, then 109 + 200 = 309. The switch is needed because the enum order is not the stored
// direction order.
int GetTabloPar(TEnergyKindDir dir, TTabloKind kind, TSubTarif tarif) {
    int base = 100;
    switch (dir) {
    case ekActiveDirect:
        base = 100;
        break;
    case ekReactiveDirect:
        base = 101;
        break;
    case ekActiveBack:
        base = 102;
        break;
    case ekReactiveBack:
        base = 103;
        break;
    }
    return GetTarifParam(base + 4 * static_cast<int>(kind), tarif);
}

// Jumps over the gaps between the groups of codes, such as 21 to 50. Within the energy range it
// simply adds one, so 127 gives 128, which is no reading kind.
int GetNextParam(int code) {
    switch (code) {
    case 21:
        return 50;
    case 55:
        return 70;
    case 74:
        return 90;
    case 93:
        return 100;
    default:
        return code + 1;
    }
}

// With an empty dbId the database is the one the host names for the point. The id is looked up
// first, and a parameter is added only when none was found, create is set and the host supplies
// TPR_AddParam; otherwise -1 is returned.
int32_t GetParId(int code, int32_t pointId, const std::string &dbId, bool create) {
    if (code >= 1100)
        return -1;
    std::string alias = dbId;
    if (alias.empty()) {
        if (!DispAPI.GetDBTPGUID)
            return -1;
        const char *guid = DispAPI.GetDBTPGUID(pointId);
        alias = platform::fromCp1251(guid ? guid : "");
        if (alias.empty())
            return -1;
    }
    if (!DispAPI.GetDBParamID)
        return -1;
    const TR_PasspAddr addr{0, ASCUE_PASSP_TYPE, static_cast<int16_t>(code), pointId};
    // Host callbacks take windows-1251 text; this copy must outlive both calls below, which
    // receive its c_str().
    const std::string a = platform::toCp1251(alias);
    int32_t id = DispAPI.GetDBParamID(a.c_str(), &addr);
    if (id == -1 && create && DispAPI.TPR_AddParam)
        id = DispAPI.TPR_AddParam(a.c_str(), 0, &addr);
    return id;
}

double FileTimeToDateTime(const platform::FILETIME &ft) { return HxDateTime::FileTimeToUTCDateTime(ft); }

// Reads the whole record on each call, so fetching several fields this way repeats the host call.
// The first matching name wins, and an empty result does not tell a missing field from an empty
// one.
std::string GetRecordFieldValue(int32_t recId, const std::string &fieldName) {
    const RecordFields f = recordFields(recId);
    for (size_t i = 0; i < f.names.size(); ++i)
        if (f.names[i] == fieldName)
            return i < f.values.size() ? f.values[i] : std::string();
    return {};
}

std::string GetRecordFieldValue(int32_t recId, int32_t fieldId) {
    const RecordFields f = recordFields(recId);
    for (size_t i = 0; i < f.ids.size(); ++i)
        if (f.ids[i] == fieldId)
            return i < f.values.size() ? f.values[i] : std::string();
    return {};
}

// Returns the field id listed beside the name, not its position in the list; -1 when the name or
// its id is absent.
int32_t GetRecordFieldIndex(int32_t recId, const std::string &fieldName) {
    const RecordFields f = recordFields(recId);
    for (size_t i = 0; i < f.names.size(); ++i)
        if (f.names[i] == fieldName)
            return i < f.ids.size() ? f.ids[i] : -1;
    return -1;
}

std::string TarifCaption(TSubTarif t) {
    if (t == stSumTarif)
        return "суммарный";
    return "№" + std::to_string(static_cast<int>(t));
}
