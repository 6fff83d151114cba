// Metering field types, the readings analysis state and the writer of the controllers' poll-state
// rows.
#include "Metering.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalFilters.h"
#include "SettingsFiles.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/Cp1251.h"
#include "Platform/Formula/Formula.h"
#include "Platform/Report/AliasManager.h"

#include <QString>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>

namespace journalcore {

int IndProcessMode = 0;
double IndDate1 = 0;
double IndDate2 = 0;
int KtProduct = 0;

const std::vector<std::string> &indProcessModeCaptions() {
    static const std::vector<std::string> captions{"Ничего",
                                                   "Дата последнего сбора показаний",
                                                   "Показания за заданное число",
                                                   "Потребление за период",
                                                   "Показания за две даты",
                                                   "Общее количество собранных показаний"};
    return captions;
}

MeteringLibraries &meteringLibraries() {
    static MeteringLibraries libs;
    return libs;
}

void useParamPickerOf(TParamPicker *picker) {
    MeteringLibraries &l = meteringLibraries();
    l.jlogicName = nullptr;
    l.jlogicTuName = nullptr;
    l.selectJlogic = nullptr;
    l.selectJlogicTu = nullptr;
    if (!picker || !picker->Loaded())
        return;
    l.jlogicName = [picker](uint8_t st, uint8_t c) { return picker->GetJLogicName(st, c); };
    l.jlogicTuName = [picker](uint8_t st, uint8_t c, uint16_t p, int32_t flag) {
        return picker->GetJLogicTUName(st, c, p, flag);
    };
    if (picker->SELECTJLOGIC)
        l.selectJlogic = [picker](uint8_t &st, uint8_t &c) { return picker->SELECTJLOGIC(&st, &c, 255) != 0; };
    if (picker->SELECTJLOGICTU)
        l.selectJlogicTu = [picker](uint8_t st, uint8_t c, uint16_t &p) {
            return picker->SELECTJLOGICTU(st, c, &p, 255) != 0;
        };
}

void useArchiveReaderOf(TPRACCESS *reader) {
    MeteringLibraries &l = meteringLibraries();
    l.dbName = nullptr;
    l.selectDb = nullptr;
    l.archive = nullptr;
    if (!reader || !reader->Connected || !reader->GETDBINFO)
        return;
    l.archive = reader;
    l.dbName = [reader](const std::string &alias, std::string &name) {
        TDBInfoRec info{};
        // The archive library speaks windows-1251.
        if (reader->GETDBINFO(platform::toCp1251(alias).c_str(), &info) != 0)
            return false;
        name = platform::fromCp1251(info.Name ? info.Name : "");
        return true;
    };
    if (reader->SELECTDB)
        l.selectDb = [reader](const std::string &alias) {
            const char *r = reader->SELECTDB(alias.c_str(), 0, 255);
            return r ? std::string(r) : std::string();
        };
}

MeteringDialogs &meteringDialogs() {
    static MeteringDialogs d;
    return d;
}

void setDescriptorText(char *member, size_t size, const std::string &text) {
    size_t n = std::min(text.size(), size - 1);
    // Never end inside a UTF-8 sequence.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memset(member, 0, size);
    std::memcpy(member, text.data(), n);
}

std::string descriptorText(const char *member, size_t size) { return std::string(member, strnlen(member, size)); }

} // namespace journalcore

using namespace journalcore;

namespace {

// FloatToStrF in fixed notation with 7 significant digits, in the journal's format.
std::string fixedText(double v, int decimals) {
    const auto &fs = journalFormat();
    if (!std::isfinite(v))
        return platform::format::formatGeneral(v, 7, 0, fs);
    const double a = std::fabs(v);
    if (a >= 1e7)
        return platform::format::formatGeneral(v, 7, 0, fs);
    int places = decimals;
    if (a >= 1) {
        const int intDigits = static_cast<int>(std::floor(std::log10(a))) + 1;
        places = std::min(decimals, std::max(0, 7 - intDigits));
    }
    const double scale = std::pow(10.0, places);
    const double rounded = std::round(v * scale) / scale;
    std::string mask = "0";
    if (decimals > 0)
        mask += "." + std::string(static_cast<size_t>(decimals), '0');
    return platform::format::formatFloat(mask, rounded, fs);
}

fb::Date dateOf(double dateTime) {
    return fb::Date{static_cast<int32_t>(std::floor(dateTime)) + fb::kDateOfTDateTimeZero};
}

double dateTimeOf(const fb::Value &v) {
    if (const auto *d = std::get_if<fb::Date>(&v))
        return d->days - fb::kDateOfTDateTimeZero;
    if (const auto *t = std::get_if<fb::Timestamp>(&v))
        return fb::dateTimeOfTimestamp(*t);
    return 0;
}

std::optional<int32_t> intOf(std::string_view text) {
    int32_t v = 0;
    if (journalfilters::tryReadInt(text, v))
        return v;
    return std::nullopt;
}

// The readings of the record on one date, "T0=...;T1=...".
std::string readingsOn(fb::Transaction &w, int32_t recordId, double date) {
    const auto rows = w.query("SELECT TARIF, IND_VALUE FROM INDICATORS WHERE ID_DOC_RECORD = ? AND IND_DATE = ? "
                              "ORDER BY TARIF",
                              {int64_t(recordId), dateOf(date)});
    std::string text;
    for (const fb::Row &r : rows) {
        if (!text.empty())
            text += ';';
        text += "T" + std::to_string(fb::asInt(r[0])) + "=" + fixedText(fb::asDouble(r[1]), 2);
    }
    return text;
}

// The sum of the readings on one date; none without a row.
std::optional<double> sumOn(fb::Transaction &w, int32_t recordId, double date) {
    const auto rows = w.query("SELECT COUNT(*), SUM(IND_VALUE) FROM INDICATORS WHERE ID_DOC_RECORD = ? AND "
                              "IND_DATE = ?",
                              {int64_t(recordId), dateOf(date)});
    if (rows.empty() || fb::asInt(rows[0][0]) == 0)
        return std::nullopt;
    return fb::asDouble(rows[0][1]);
}

// The metering filter test: an empty filter matches only an empty value.
bool meteringMatch(const std::string &value, const std::string &begin, bool caseSensitive) {
    if (value.empty() && begin.empty())
        return true;
    if (begin.empty())
        return false;
    if (caseSensitive)
        return value.find(begin) != std::string::npos;
    return QString::fromStdString(value).toUpper().contains(QString::fromStdString(begin).toUpper());
}

// The database answering for the readings and descriptors.
bool connected() { return DM && DM->CheckConnected(false); }

ReadingsBatch *currentBatch = nullptr;

} // namespace

struct journalcore::ReadingsBatch::Impl {
    std::unique_ptr<fb::Transaction> tr;
    const fb::Attachment *on = nullptr;

    void end(bool commit) noexcept {
        if (!tr)
            return;
        journaldb::DatabaseLock lock;
        try {
            if (commit && tr->active())
                tr->commit();
        } catch (const std::exception &) {
        }
        tr->rollback();
        tr.reset();
    }
};

journalcore::ReadingsBatch::ReadingsBatch() : d_(std::make_unique<Impl>()), outer_(currentBatch) { currentBatch = this; }

journalcore::ReadingsBatch::~ReadingsBatch() {
    d_->end(true);
    currentBatch = outer_;
}

journalcore::ReadingsBatch *journalcore::ReadingsBatch::current() { return currentBatch; }

namespace {

// Runs body on the readings' transaction: the batch's when one lives, else the second
// transaction of the data module for this record alone. Committed afterwards, rolled back on an
// exception (which goes on to the caller).
template <class Body> std::string onReadingsTransaction(Body &&body) {
    if (ReadingsBatch *b = ReadingsBatch::current()) {
        ReadingsBatch::Impl &d = b->impl();
        journaldb::DatabaseLock lock;
        if (!d.tr || !d.tr->active() || d.on != &DM->IBDb) {
            d.end(false);
            d.tr = std::make_unique<fb::Transaction>(DM->IBDb, fb::Access::ReadOnly);
            d.on = &DM->IBDb;
        }
        try {
            return body(*d.tr);
        } catch (...) {
            d.end(false);
            throw;
        }
    }
    TDM::Work w = DM->IBTrans_TROVEL();
    std::string text = body(w.transaction());
    w.commit();
    return text;
}

void readUspd(const pugi::xml_node &e, JLOGIC_USPD &u) {
    if (const auto v = intOf(e.attribute("TypeUSPD").value()))
        u.TypeUSPD = *v;
    if (const pugi::xml_attribute a = e.attribute("PhoneGSM"))
        setDescriptorText(u.PhoneGSM, sizeof u.PhoneGSM, a.value());
    if (const pugi::xml_attribute a = e.attribute("AddrConcPLC"))
        setDescriptorText(u.AddrConcPLC, sizeof u.AddrConcPLC, a.value());
    if (const auto v = intOf(e.attribute("JLStID").value()))
        u.JLStID = *v;
    if (const auto v = intOf(e.attribute("JLAddr").value()))
        u.JLAddr = *v;
    if (const auto v = intOf(e.attribute("Priority").value()))
        u.Priority = *v;
}

void setAttr(pugi::xml_node &e, const char *name, const std::string &value) {
    pugi::xml_attribute a = e.attribute(name);
    if (!a)
        a = e.append_attribute(name);
    a.set_value(value.c_str());
}

pugi::xml_node childOf(pugi::xml_node &node, const char *name) {
    pugi::xml_node e = node.child(name);
    return e ? e : node.append_child(name);
}

} // namespace

// ---- 150 readings ----

TDspIndField::TDspIndField() {
    DataType = 150;
    TypeName = "Показания счетчика";
    switch (IndProcessMode) {
    case 1: ColumnKind = 5; break;
    case 2:
    case 3:
    case 4: ColumnKind = 3; break;
    case 5: ColumnKind = 2; break;
    default: ColumnKind = 1; break;
    }
    Filterable = false;
    Importable = false;
    ListReadOnly = true;
}

std::string TDspIndField::ReadingsText(int32_t recordId, int mode) {
    if (mode < 1 || mode > 5)
        return {};
    if (!connected())
        return "Connect error";
    try {
        return onReadingsTransaction([&](fb::Transaction &w) {
            std::string text;
            switch (mode) {
            case 1: {
                const auto rows = w.query("SELECT FIRST 1 IND_DATE FROM INDICATORS WHERE ID_DOC_RECORD = ? "
                                          "ORDER BY IND_DATE DESC",
                                          {int64_t(recordId)});
                if (!rows.empty() && !fb::isNull(rows[0][0])) {
                    const double d = dateTimeOf(rows[0][0]);
                    const auto &fs = journalFormat();
                    text = platform::format::formatDateTime(d == std::floor(d) ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss",
                                                            d, fs);
                }
                break;
            }
            case 2:
            case 4:
                text = readingsOn(w, recordId, IndDate1);
                break;
            case 3: {
                const auto s1 = sumOn(w, recordId, IndDate1);
                if (!s1) {
                    text = "нет даты 1";
                    break;
                }
                const auto s2 = sumOn(w, recordId, IndDate2);
                if (!s2)
                    text = "нет даты 2";
                else if (KtProduct == 0)
                    text = "нет КТ";
                else
                    text = fixedText((*s2 - *s1) * KtProduct, 3);
                break;
            }
            case 5: {
                const auto rows =
                    w.query("SELECT COUNT(*) FROM INDICATORS WHERE ID_DOC_RECORD = ?", {int64_t(recordId)});
                text = std::to_string(rows.empty() ? 0 : fb::asInt(rows[0][0]));
                break;
            }
            }
            return text;
        });
    } catch (const std::exception &) {
        return "Exeption";
    }
}

void TDspIndField::LoadFromNav(int32_t recordId, TVTDXML &) {
    ExtraText.clear();
    Value = ReadingsText(recordId, IndProcessMode);
}

int TDspIndField::Edit(bool readOnly) {
    if (meteringDialogs().showReadings)
        meteringDialogs().showReadings(Id, readOnly);
    else
        ShowReadingsList(Id, readOnly);
    return 1;
}

// ---- 151 ratio ----

TDspKTField::TDspKTField() {
    DataType = 151;
    TypeName = "Коэфф. трансформации";
    DirAllowed = false;
    HasEditor = false;
    OwnFilter = true;
}

void TDspKTField::LoadFromNav(int32_t recordId, TVTDXML &nav) {
    TDspField::LoadFromNav(recordId, nav);
    if (Value.empty())
        Value = "1";
    if (IndProcessMode != 3)
        return;
    if (Value.find('/') != std::string::npos) {
        const auto r = platform::formula::ratioValue(Value);
        KtProduct = r ? static_cast<int>(*r * KtProduct) : 0;
    } else {
        const auto v = intOf(Value);
        KtProduct = v ? *v * KtProduct : 0;
    }
}

bool TDspKTField::MatchFilter(int32_t, const std::string &begin, const std::string &) {
    return meteringMatch(Value, begin, true);
}

// ---- 152 second readings ----

TDspInd2Field::TDspInd2Field() {
    DataType = 152;
    TypeName = "Второе показ. счетчика";
    ColumnKind = IndProcessMode == 4 ? 3 : 1;
    Filterable = false;
    Importable = false;
    ListReadOnly = true;
}

void TDspInd2Field::LoadFromNav(int32_t recordId, TVTDXML &) {
    ExtraText.clear();
    Value.clear();
    if (IndProcessMode != 4)
        return;
    if (!connected()) {
        Value = "Connect error";
        return;
    }
    try {
        Value = onReadingsTransaction([&](fb::Transaction &w) { return readingsOn(w, recordId, IndDate2); });
    } catch (const std::exception &) {
        Value = "Exeption";
    }
}

// ---- 153 controller ----

std::string UspdDisplayText(const JLOGIC_USPD &u, bool hasPhone) {
    const MeteringLibraries &l = meteringLibraries();
    if (u.TypeUSPD == 3 && l.jlogicName)
        return l.jlogicName(static_cast<uint8_t>(u.JLStID), static_cast<uint8_t>(u.JLAddr));
    if (u.TypeUSPD == 1 || u.TypeUSPD == 4) {
        const std::string phone = hasPhone ? descriptorText(u.PhoneGSM, sizeof u.PhoneGSM) : "ошибка!";
        return u.TypeUSPD == 1 ? "GSM-модем " + phone : UspdTypeName(4) + " GSM " + phone;
    }
    return UspdTypeName(u.TypeUSPD);
}

TDspUSPDField::TDspUSPDField() {
    DataType = 153;
    TypeName = "Описание контроллера АСКУЭ";
    Filterable = false;
    Importable = false;
    ListReadOnly = true;
    OwnFilter = true;
    Uspd.JLStID = -1;
    Uspd.JLAddr = -1;
}

void TDspUSPDField::LoadFromNav(int32_t, TVTDXML &nav) {
    Value.clear();
    ExtraText.clear();
    if (!nav.ToElement(FIRST_CHILD, "ASCUE_USPD"))
        return;
    JLOGIC_USPD u{};
    u.JLStID = -1;
    u.JLAddr = -1;
    std::string text;
    if (nav.AttrInto("TypeUSPD", text))
        if (const auto v = intOf(text))
            u.TypeUSPD = *v;
    const bool hasPhone = nav.AttrInto("PhoneGSM", text);
    if (hasPhone)
        setDescriptorText(u.PhoneGSM, sizeof u.PhoneGSM, text);
    if (nav.AttrInto("JLStID", text))
        if (const auto v = intOf(text))
            u.JLStID = *v;
    if (nav.AttrInto("JLAddr", text))
        if (const auto v = intOf(text))
            u.JLAddr = *v;
    nav.ToElement(PARENT_);
    Value = UspdDisplayText(u, hasPhone);
}

void TDspUSPDField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    Uspd.TypeUSPD = 0;
    Uspd.PhoneGSM[0] = 0;
    const pugi::xml_node e = node.child("ASCUE_USPD");
    if (!e)
        return;
    readUspd(e, Uspd);
    const MeteringLibraries &l = meteringLibraries();
    Value = Uspd.TypeUSPD == 3 && l.jlogicName
                ? l.jlogicName(static_cast<uint8_t>(Uspd.JLStID), static_cast<uint8_t>(Uspd.JLAddr))
                : UspdTypeName(Uspd.TypeUSPD);
}

int TDspUSPDField::Edit(bool readOnly) {
    JLOGIC_USPD copy = Uspd;
    const int r = meteringDialogs().editUspd ? meteringDialogs().editUspd(Id, readOnly, copy)
                                             : EditUspdDialog(Id, readOnly, copy);
    if (r == 1)
        Uspd = copy;
    return r;
}

void TDspUSPDField::SaveToNode(pugi::xml_node &node) {
    pugi::xml_node e = childOf(node, "ASCUE_USPD");
    setAttr(e, "TypeUSPD", std::to_string(Uspd.TypeUSPD));
    setAttr(e, "PhoneGSM", descriptorText(Uspd.PhoneGSM, sizeof Uspd.PhoneGSM));
    setAttr(e, "AddrConcPLC", descriptorText(Uspd.AddrConcPLC, sizeof Uspd.AddrConcPLC));
    setAttr(e, "JLStID", std::to_string(Uspd.JLStID));
    setAttr(e, "JLAddr", std::to_string(Uspd.JLAddr));
    setAttr(e, "Priority", std::to_string(Uspd.Priority));
}

bool TDspUSPDField::MatchFilter(int32_t, const std::string &begin, const std::string &) {
    return meteringMatch(Value, begin, false);
}

// ---- 154 metering point ----

namespace {
constexpr size_t kTuPasswordSize = 8; // at most 7 characters are kept
}

TDspTUField::TDspTUField() {
    DataType = 154;
    TypeName = "Описание точки учета АСКУЭ";
    DirAllowed = false;
    Filterable = false;
    Importable = false;
    Referable = false;
    ListReadOnly = true;
    OwnFilter = true;
}

void TDspTUField::LoadFromNav(int32_t recordId, TVTDXML &nav) {
    Value.clear();
    ExtraText.clear();
    if (!nav.ToElement(FIRST_CHILD, "ASCUE_TU"))
        return;
    std::string typeText, addrText;
    const bool hasType = nav.AttrInto("TypeTU", typeText);
    const bool hasAddr = nav.AttrInto("Addr", addrText);
    nav.ToElement(PARENT_);
    if (!hasType)
        return;
    const int32_t type = intOf(typeText).value_or(0);
    Value = TuTypeName(type);
    if (!hasAddr)
        return;
    const MeteringLibraries &l = meteringLibraries();
    if (type == 4 && l.jlogicTuName) {
        JLOGIC_USPD u{};
        if (ReadUSPDOfTU(recordId, u))
            Value += " (" +
                     l.jlogicTuName(static_cast<uint8_t>(u.JLStID), static_cast<uint8_t>(u.JLAddr),
                                    static_cast<uint16_t>(intOf(addrText).value_or(0)), 0) +
                     ")";
    } else if (type >= 1 && type <= 3) {
        Value += ", адр. " + addrText;
    }
}

void TDspTUField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    Tu = JLOGIC_TU{};
    const pugi::xml_node e = node.child("ASCUE_TU");
    if (!e)
        return;
    if (const auto v = intOf(e.attribute("TypeTU").value()))
        Tu.TypeTU = *v;
    if (const auto v = intOf(e.attribute("Addr").value()))
        Tu.Addr = *v;
    if (const pugi::xml_attribute a = e.attribute("Password"))
        setDescriptorText(Tu.Password, kTuPasswordSize, a.value());
    if (const auto v = intOf(e.attribute("Const").value()))
        Tu.Const = *v;
    Value = TuTypeName(Tu.TypeTU);
}

int TDspTUField::Edit(bool readOnly) {
    JLOGIC_USPD u{};
    if (!ReadUSPDOfTU(Id, u))
        u.TypeUSPD = 0;
    int32_t type = Tu.TypeTU;
    std::string address = std::to_string(Tu.Addr);
    std::string password = descriptorText(Tu.Password, kTuPasswordSize);
    int32_t constant = Tu.Const;
    const int r = meteringDialogs().editTu
                      ? meteringDialogs().editTu(Id, u, readOnly, type, address, password, constant)
                      : EditTuDialog(Id, u, readOnly, type, address, password, constant);
    if (r != 1)
        return r;
    // The dialog refuses an address that is not an integer for the types that use one; all four
    // values are taken together.
    Tu.TypeTU = type;
    Tu.Addr = intOf(address).value_or(Tu.Addr);
    setDescriptorText(Tu.Password, kTuPasswordSize, password);
    Tu.Const = constant < 0 ? 0 : constant;
    return r;
}

void TDspTUField::SaveToNode(pugi::xml_node &node) {
    pugi::xml_node e = childOf(node, "ASCUE_TU");
    setAttr(e, "TypeTU", std::to_string(Tu.TypeTU));
    setAttr(e, "Addr", std::to_string(Tu.Addr));
    setAttr(e, "Password", descriptorText(Tu.Password, kTuPasswordSize));
    setAttr(e, "Const", std::to_string(Tu.Const));
}

bool TDspTUField::MatchFilter(int32_t, const std::string &begin, const std::string &) {
    return meteringMatch(Value, begin, false);
}

// ---- 200 archive database ----

TDspDBField::TDspDBField() {
    DataType = 200;
    TypeName = "Ссылка на технологическую БД";
    DirAllowed = false;
    Filterable = false;
    Importable = false;
    Referable = false;
    ListReadOnly = true;
    OwnFilter = true;
}

void TDspDBField::LoadFromNav(int32_t, TVTDXML &nav) {
    if (!nav.AttrInto("DB_TP", Value))
        Value.clear();
    ExtraText.clear();
    std::string name;
    if (meteringLibraries().dbName && meteringLibraries().dbName(Value, name))
        Value = name;
}

void TDspDBField::LoadFromNode(const pugi::xml_node &node) {
    DbRef = node.attribute("DB_TP").value();
    Value = DbRef;
    std::string name;
    if (meteringLibraries().dbName && meteringLibraries().dbName(DbRef, name))
        Value = name;
}

int TDspDBField::Edit(bool readOnly) {
    const MeteringLibraries &l = meteringLibraries();
    if (!l.selectDb || readOnly)
        return 2;
    if (Id == 0) {
        journaldb::showMessage("Настройка ссылки на технологическую БД возможна только для существующей записи!\n"
                               "Сначала необходимо создать запись, затем менять свойства этого поля.",
                               "Внимание!", journaldb::MbWarning);
        return 2;
    }
    const std::string chosen = l.selectDb(DbRef);
    if (chosen.empty() || chosen == DbRef)
        return 2;
    DbRef = chosen;
    std::string name;
    Value = l.dbName && l.dbName(DbRef, name) ? name : DbRef;
    return 1;
}

void TDspDBField::SaveToNode(pugi::xml_node &node) { setAttr(node, "DB_TP", DbRef); }

bool TDspDBField::MatchFilter(int32_t, const std::string &begin, const std::string &) {
    return meteringMatch(Value, begin, false);
}

// ---- operations ----

void AddReportDateAliases(platform::report::AliasManager &aliases) {
    aliases.addValue("TROVEL_Date1", platform::report::CellValue::dateTime(IndDate1));
    aliases.addValue("TROVEL_Date2", platform::report::CellValue::dateTime(IndDate2));
}

bool ReadUSPDOfTU(int32_t pointRecordId, JLOGIC_USPD &uspd) {
    const journaldb::AscueSettings &s = journaldb::ascueSettings();
    std::unique_ptr<TDspField> ref = TDspFieldFactory(102);
    std::unique_ptr<TDspField> ctl = TDspFieldFactory(153);
    if (!ref || !ctl || !connected())
        return false;
    ref->Id = s.IDFieldRefUSPD;
    ctl->Id = s.IDFieldUSPD;
    try {
        TDM::Work w = DM->IBTrans_TROVEL();
        bool found = false;
        const auto point = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?", {int64_t(pointRecordId)});
        if (!point.empty() && !fb::isNull(point[0][0])) {
            // A navigator of its own: the caller may be walking the data module's.
            TVTDXML nav;
            nav.ParseMS_(QByteArray::fromStdString(journaldb::bytesOf(point[0][0])));
            ref->LoadFromNav(pointRecordId, nav);
            const auto uspdId = ref->Value.empty() ? std::nullopt : intOf(ref->Value);
            if (uspdId) {
                const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?", {int64_t(*uspdId)});
                pugi::xml_document doc;
                std::string error;
                if (!rows.empty() && !fb::isNull(rows[0][0]) &&
                    LoadRecordBlob(journaldb::bytesOf(rows[0][0]), doc, error) && doc.document_element()) {
                    ctl->LoadFromNode(doc.document_element());
                    uspd = static_cast<TDspUSPDField &>(*ctl).Uspd;
                    found = true;
                }
            }
        }
        w.commit();
        return found;
    } catch (const std::exception &) {
        return false;
    }
}

bool CreateUSPDSRow(int32_t recordId, const QByteArray &stream) {
    if (stream.isEmpty())
        return false;
    pugi::xml_document doc;
    std::string error;
    if (!LoadRecordBlob(stream.toStdString(), doc, error))
        return false;
    const pugi::xml_node e = doc.document_element().child("ASCUE_USPD");
    if (!e)
        return false;
    int32_t priority = -1;
    const auto type = intOf(e.attribute("TypeUSPD").value());
    if (type && IsValidUspdType(*type)) {
        const pugi::xml_attribute p = e.attribute("Priority");
        priority = p ? intOf(p.value()).value_or(0) : 0;
    }
    if (!connected())
        return false;
    try {
        TDM::Work w = DM->IBTrans_TROVEL();
        const long n = w.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (?, ?, 0)",
                              {int64_t(recordId), int64_t(priority)});
        w.commit();
        return n == 1;
    } catch (const fb::Error &e) {
        if (!e.isDuplicate())
            return false;
    } catch (const std::exception &) {
        return false;
    }
    // The row exists already: its priority follows the record.
    try {
        TDM::Work w = DM->IBTrans_TROVEL();
        const long n = w.exec("UPDATE USPDS SET POLL_PRIORITY = ? WHERE ID_DOC_RECORD = ?",
                              {int64_t(priority), int64_t(recordId)});
        if (n != 1)
            return false;
        w.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
