// Controller passports (types 222 and 223) and value conversion.
#include "Controller.h"

#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/ParamPickerdll.h"
#include "Platform/Cp1251.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <cstring>

namespace jlogic {

namespace {

// Reads and writes controller values through passport records: type 222 names a configured
// parameter, type 223 a service parameter by number. A read goes through readValue, then for
// ReadPassport through ConvertCtrlValue, then deliver and scaleForServer; a write goes through
// writeChecks and sendWrite. Both need a started station, whose controllers they take from the
// module's working table by GroupID. The outcome is left in the record's State, which
// GetPassportError turns into text.
void setStatus(TPasspState *p, uint8_t s) {
    p->State = s;
}

std::string floatText(float f) {
    // Fifteen digits of the widened float show its rounding: 0.1 comes out as 0.100000001490116.
    return QString::number(double(f), 'g', 15).toStdString();
}

bool textToFloat(const std::string &t, float &out) {
    bool ok = false;
    // Qt parses this in the C locale: "1.5" converts, "1,5" does not. On failure out is 0 and the
    // result false.
    double d = QString::fromStdString(t).trimmed().toDouble(&ok);
    out = ok ? float(d) : 0.0f;
    return ok;
}

} // namespace

// Unpacks, from the lowest bit, 6 bits of seconds, 6 of minutes, 5 of hours, 5 of day, 4 of month
// and 5 of years since 2000; the top bit is ignored. 1625203998 gives 15.03.2024 10:20:30. An
// impossible date, such as the one from 0 with month 0, returns false and leaves fileTime at 0.
bool DecodePackedDateTime(uint32_t v, int64_t &fileTime) {
    fileTime = 0;
    const int s = int(v & 0x3F), mi = int((v >> 6) & 0x3F), h = int((v >> 12) & 0x1F), d = int((v >> 17) & 0x1F),
              mo = int((v >> 22) & 0xF), y = int((v >> 26) & 0x1F) + 2000;
    QDate date(y, mo, d);
    QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return false;
    // Days since 30.12.1899 plus the fraction of the day: noon on 01.01.1900 is 2.5.
    const double dt = double(QDate(1899, 12, 30).daysTo(date)) + (h * 3600 + mi * 60 + s) / 86400.0;
    platform::FILETIME ft;
    if (!HxDateTime::DateTimeToFileTime(dt, ft))
        return false;
    fileTime = platform::toInt64(ft);
    return true;
}

namespace {
std::string packedText(uint32_t v) {
    const int s = int(v & 0x3F), mi = int((v >> 6) & 0x3F), h = int((v >> 12) & 0x1F), d = int((v >> 17) & 0x1F),
              mo = int((v >> 22) & 0xF), y = int((v >> 26) & 0x1F) + 2000;
    QDateTime t(QDate(y, mo, d), QTime(h, mi, s));
    // An impossible date is shown as 01.01.0100 0:00:00 instead of an empty text, so
    // ReadPassportString still returns a string.
    if (!t.isValid())
        t = QDateTime(QDate(100, 1, 1), QTime(0, 0));
    return t.toString("dd.MM.yyyy H:mm:ss").toStdString();
}
} // namespace

// Converts in place. On false the type is already the target but the four value bytes are
// unchanged, so a packed date-time passes through with its bits intact; ReadPassport relies on
// this and goes on. Text that does not parse is not a false result: it gives 0 with quality 0.
bool ConvertCtrlValue(uint8_t target, TextValue &v) {
    const uint8_t from = v.v.type();
    if (from == target)
        return true;
    // The source type must be saved before this call, which overwrites it.
    v.v.setType(target);
    auto fail = [&] { return false; };
    switch (target) {
    case jlogiccfg::kFloat:
        if (from == jlogiccfg::kBool)
            v.v.setF(v.v.Value[0] ? 1.0f : 0.0f);
        else if (from == jlogiccfg::kInt)
            v.v.setF(float(v.v.i()));
        else if (from == jlogiccfg::kString) {
            float f;
            if (!textToFloat(v.text, f))
                v.v.Quality = 0;
            v.v.setF(f);
        } else
            return fail();
        break;
    case jlogiccfg::kBool:
        if (from == jlogiccfg::kFloat)
            v.v.setI(v.v.f() != 0.0f ? 1 : 0);
        else if (from == jlogiccfg::kInt)
            v.v.setI(v.v.i() != 0 ? 1 : 0);
        else if (from == jlogiccfg::kString) {
            QString t = QString::fromStdString(v.text).trimmed();
            if (t.isEmpty()) {
                v.v.Quality = 0;
                v.v.setI(0);
            } else
                v.v.setI(t.compare("false", Qt::CaseInsensitive) == 0 || t == "0" ? 0 : 1);
        } else
            return fail();
        break;
    case jlogiccfg::kInt:
        if (from == jlogiccfg::kFloat) {
            const float f = v.v.f();
            // Cuts toward zero, so -2.7 becomes -2; NaN and infinity, which have no integer value,
            // become 0.
            v.v.setI(std::isfinite(f) ? int32_t(std::trunc(f)) : 0);
        } else if (from == jlogiccfg::kBool)
            v.v.setI(v.v.Value[0] ? 1 : 0);
        else if (from == jlogiccfg::kString) {
            bool ok = false;
            // Accepts whole numbers only: "12.5" fails and ends as 0 with quality 0.
            int n = QString::fromStdString(v.text).trimmed().toInt(&ok);
            if (!ok)
                v.v.Quality = 0;
            v.v.setI(ok ? n : 0);
        } else
            return fail();
        break;
    case jlogiccfg::kString:
        if (from == jlogiccfg::kFloat)
            v.text = floatText(v.v.f());
        else if (from == jlogiccfg::kBool)
            v.text = v.v.Value[0] ? "True" : "False";
        else if (from == jlogiccfg::kInt)
            v.text = std::to_string(v.v.i());
        else {
            v.text.clear();
            return fail();
        }
        break;
    default:
        return fail();
    }
    return true;
}

// Returns the index in c->Params, or -1. Outside the server module, a passport from a station
// other than the chosen one is refused; the server module skips that test. A null controller also
// gives -1.
int FindParam(const TPasspState &p, const TControllerCfg *c) {
    const int32_t filter = module().stationFilter.load();
    if (!module().serverModule && filter != kNoStationChosen && filter != p.Head.StationID)
        return -1;
    if (!c || c->ByPassport.empty())
        return -1;
    const int idx = c->ByPassport[p.Head.PasspID];
    // Checks that the index still points into the list at a parameter with the same ID before it
    // is used.
    if (idx < 0 || size_t(idx) >= c->Params.size() || c->Params[size_t(idx)].PasspID != p.Head.PasspID)
        return -1;
    return idx;
}

namespace {

// Steps 1-5 of a read: the value in v; false when the read ends early (status set).
bool readValue(TPasspState *p, TextValue &v, int &item) {
    Module &m = module();
    p->Quality = 100;
    if (p->Head.PasspType != 222 && p->Head.PasspType != 223) {
        setStatus(p, 101);
        return false;
    }
    if (!m.started) {
        setStatus(p, 105);
        return false;
    }
    CfgPtr c = m.working[p->Head.GroupID];
    // Stays -1 for service passports, which have no entry in Params; scaleForServer uses that to
    // leave them alone.
    item = -1;
    if (p->Head.PasspType == 222) {
        item = FindParam(*p, c.get());
        if (item < 0) {
            setStatus(p, 101);
            return false;
        }
    }
    // Set ahead of the call, so a failed read simply returns with the read error in place. Time is
    // changed only on success.
    setStatus(p, 102);
    int64_t t = p->Time;
    int rc;
    if (p->Head.PasspType == 223)
        rc = CtrlReadServiceParam(c, p->Head.PasspID, v, t);
    else
        rc = CtrlReadParam(c, c->Params[size_t(item)].Address, c->Params[size_t(item)].PasspID, v, t);
    if (rc != 0)
        return false;
    p->Time = t;
    return true;
}

// Step 8-9: the value into bytes 19-23; false for an undeliverable kind (status 104).
bool deliver(TPasspState *p, TextValue &v) {
    switch (v.v.type()) {
    case jlogiccfg::kFloat:
        p->ValueType = vtAnalog;
        p->Value.AsFloat = v.v.f();
        break;
    case jlogiccfg::kBool:
        p->ValueType = vtDiscrete;
        // Clears all four bytes first, so the three after the flag do not keep old data.
        p->Value.AsInt = 0;
        p->Value.Bytes[0] = v.v.Value[0];
        break;
    case jlogiccfg::kInt:
        p->ValueType = vtAnalog;
        // A float holds integers exactly up to 16777216; 16777217 is delivered as 16777216.
        p->Value.AsFloat = float(v.v.i());
        break;
    case jlogiccfg::kDateTime:
        p->ValueType = vtAnalog;
        // The packed bits are copied as they are, so AsFloat is not a meaningful number here; the
        // readable time is in the record's Time.
        std::memcpy(&p->Value, v.v.Value, 4);
        break;
    case jlogiccfg::kString:
        p->ValueType = vtAnalog;
        // A string does not fit the record, so its length in bytes is delivered: "abc" gives 3.
        // ReadPassportString returns the text itself.
        p->Value.AsFloat = float(v.text.size());
        break;
    default:
        setStatus(p, 104);
        return false;
    }
    p->Quality = v.v.Quality;
    setStatus(p, v.v.Quality == kGood ? 0 : 43);
    return true;
}

// The server's module reads a parameter as it writes one: through the item's dead band, scale
// and offset, or its inversion (a write scales back). The dispatcher's module reads raw values.
// True when the value was scaled.
bool scaleForServer(TPasspState *p, int item) {
    Module &m = module();
    if (!m.serverModule || p->Head.PasspType != 222 || item < 0)
        return false;
    const TPAAItem &it = m.working[p->Head.GroupID]->Params[size_t(item)];
    if (it.Kind != jlogiccfg::kFloat && it.Kind != jlogiccfg::kInt && it.Kind != jlogiccfg::kBool)
        return false;
    THistSample s{};
    s.ValueType = p->ValueType;
    std::memcpy(s.Value, &p->Value, 4);
    ScaleHistorySample(s, it);
    std::memcpy(&p->Value, s.Value, 4);
    if (s.State == 108)
        setStatus(p, 108);
    return true;
}

} // namespace

// Returns 0 for every record that is not null, including failed reads; callers must look at State
// to learn whether the value counts.
int32_t ReadPassport(TPasspState *p) {
    if (!p)
        return -1;
    try {
        TextValue v;
        int item = -1;
        if (!readValue(p, v, item))
            return 0;
        uint8_t target;
        if (p->Head.PasspType == 223) {
            switch (p->Head.PasspID) {
            case 1:
            case 3:
            case 7:
            case 8:
                target = jlogiccfg::kInt;
                break;
            case 2:
            case 4:
            case 5:
            case 6:
            case 10:
            case 11:
            case 14:
            case 15:
                target = jlogiccfg::kBool;
                break;
            default:
                // Other service numbers keep the type the controller answered with, so no
                // conversion takes place.
                target = v.v.type();
                break;
            }
        } else {
            target = module().working[p->Head.GroupID]->Params[size_t(item)].Kind;
        }
        // Tested before ConvertCtrlValue, which overwrites the type. The record's Time becomes the
        // decoded moment, or 0 when the bits are not a possible date.
        if (v.v.type() == jlogiccfg::kDateTime || target == jlogiccfg::kDateTime) {
            uint32_t packed;
            std::memcpy(&packed, v.v.Value, 4);
            int64_t ft = 0;
            DecodePackedDateTime(packed, ft);
            p->Time = ft;
        }
        ConvertCtrlValue(target, v);
        if (deliver(p, v))
            scaleForServer(p, item);
        return 0;
    } catch (...) {
        setStatus(p, 109);
        return 0;
    }
}

// Returns a CP1251 string allocated with malloc, which the caller owns and must release with free.
// Null means a null record, a failed read, an undeliverable type or an empty text; State tells the
// failures apart. Unlike ReadPassport, it keeps the controller's own type instead of converting to
// the configured one.
char *ReadPassportString(TPasspState *p) {
    if (!p)
        return nullptr;
    try {
        TextValue v;
        int item = -1;
        if (!readValue(p, v, item))
            return nullptr;
        TextValue copy = v;
        // Fills the record's value, quality and status too, so the caller gets both forms from one
        // read.
        if (!deliver(p, copy))
            return nullptr;
        std::string text;
        if (scaleForServer(p, item))
            text = p->ValueType == vtDiscrete ? (p->Value.Bytes[0] ? "-1" : "0") : floatText(p->Value.AsFloat);
        else
            switch (v.v.type()) {
            case jlogiccfg::kFloat:
                text = floatText(v.v.f());
                break;
            case jlogiccfg::kBool:
                text = v.v.Value[0] ? "-1" : "0";
                break;
            case jlogiccfg::kInt:
                text = std::to_string(v.v.i());
                break;
            case jlogiccfg::kDateTime: {
                uint32_t packed;
                std::memcpy(&packed, v.v.Value, 4);
                text = packedText(packed);
                break;
            }
            default:
                text = v.text;
                break;
            }
        if (text.empty())
            return nullptr;
        const std::string bytes = platform::toCp1251(text);
        char *out = static_cast<char *>(std::malloc(bytes.size() + 1));
        std::memcpy(out, bytes.c_str(), bytes.size() + 1);
        return out;
    } catch (...) {
        setStatus(p, 109);
        return nullptr;
    }
}

namespace {
// Steps common to the writes; returns 0 to go on, else the result.
int32_t writeChecks(TPasspState *p, CfgPtr &c, int &item) {
    Module &m = module();
    if (p->Head.PasspType != 222 && p->Head.PasspType != 223) {
        setStatus(p, 101);
        return -2;
    }
    if (!m.started) {
        setStatus(p, 105);
        return -3;
    }
    c = m.working[p->Head.GroupID];
    item = -1;
    if (p->Head.PasspType == 222) {
        item = FindParam(*p, c.get());
        if (item < 0) {
            setStatus(p, 101);
            return -4;
        }
    }
    return 0;
}

// Sends the value to the controller (service passport or parameter) and records the outcome in
// the record; serviceFailed / paramFailed are the caller's results for a refused write.
int32_t sendWrite(TPasspState *p, const CfgPtr &c, int item, TextValue &v, int32_t serviceFailed, int32_t paramFailed) {
    // A local copy: unlike a read, a write does not bring a new time back into the record.
    int64_t t = p->Time;
    if (p->Head.PasspType == 223) {
        if (CtrlWriteServiceParam(c, p->Head.PasspID, v, t) < 0)
            return serviceFailed;
    } else {
        const TPAAItem &it = c->Params[size_t(item)];
        if (CtrlWriteParam(c, it.Address, it.PasspID, v, t) < 0)
            return paramFailed;
    }
    // Taken after the call from the same v that was passed to it, so the status reflects the
    // quality v holds then.
    p->Quality = v.v.Quality;
    setStatus(p, v.v.Quality == kGood ? 0 : 43);
    return 0;
}
} // namespace

int32_t WritePassport(TPasspState *p) {
    if (!p)
        return -1;
    try {
        CfgPtr c;
        int item;
        if (p->Head.PasspType == 222 || p->Head.PasspType == 223) {
            // An empty slot is reported as -6 with State untouched; without this test a parameter
            // passport would end as -4 with status 101.
            if (module().started && !module().working[p->Head.GroupID]) {
                return -6;
            }
        }
        if (int32_t rc = writeChecks(p, c, item))
            return rc;
        if (!c)
            return -6;
        TextValue v;
        if (p->ValueType == vtAnalog) {
            v.v.setType(jlogiccfg::kFloat);
            float value = p->Value.AsFloat;
            if (p->Head.PasspType == 222) {
                const TPAAItem &it = c->Params[size_t(item)];
                // Undoes the scaling a server read applies: with Offset 5 and Scale 2, a value of
                // 25 is sent as (25 - 5) / 2 = 10. A zero Scale or a result that is not finite is
                // refused with 108 and -9.
                const float scaled = (value - it.Offset) / it.Scale;
                if (it.Scale == 0.0f || !std::isfinite(scaled)) {
                    setStatus(p, 108);
                    return -9;
                }
                value = scaled;
                v.v.setF(value);
                if (it.Kind == jlogiccfg::kInt) {
                    v.v.setType(jlogiccfg::kInt);
                    // An integer parameter gets the scaled value cut toward zero: 10.9 is sent as
                    // 10.
                    v.v.setI(int32_t(std::trunc(value)));
                }
            } else {
                v.v.setF(value);
            }
        } else if (p->ValueType == vtDiscrete) {
            v.v.setType(jlogiccfg::kBool);
            uint8_t b = p->Value.Bytes[0];
            // Inversion applies to parameters only; a service value goes out as given.
            if (p->Head.PasspType == 222 && c->Params[size_t(item)].Invert)
                b = b == 0 ? 1 : 0;
            v.v.setI(b);
        } else {
            setStatus(p, 104);
            return -5;
        }
        // State is an input here: 10 or less marks the caller's value as good. It must be read
        // before the next line replaces it with 106, which stays if the write fails.
        v.v.Quality = p->State <= 10 ? kGood : 0;
        setStatus(p, 106);
        return sendWrite(p, c, item, v, -7, -8);
    } catch (...) {
        setStatus(p, 109);
        return -666;
    }
}

int32_t WritePassportString(TPasspState *p, const char *text) {
    if (!p || !text)
        return -1;
    try {
        CfgPtr c;
        int item;
        if (int32_t rc = writeChecks(p, c, item))
            return rc;
        TextValue v;
        v.v.Quality = kGood;
        v.v.setType(jlogiccfg::kString);
        // The text goes out as a string value, with no scaling or inversion; the caller's CP1251
        // bytes are converted first.
        v.text = platform::fromCp1251(text);
        return sendWrite(p, c, item, v, -6, -7);
    } catch (...) {
        setStatus(p, 109);
        return -666;
    }
}

// The returned CP1251 text belongs to the function and lasts until the same thread calls it again;
// callers must copy it to keep it and must not free it.
const char *GetPassportError(const TPasspState *p) {
    // One buffer per calling thread: callers on other threads cannot overwrite it.
    thread_local std::string text;
    try {
        std::string t;
        if (!p)
            t = "Нулевой указатель на параметр";
        else if (p->State <= 4)
            t = "OK";
        else
            switch (p->State) {
            case 43:
                // The one state that needs a second field: Quality names the reason, so 43 with
                // Quality 7 reads "Недостоверное значение параметра (Тайм-аут по обмену)".
                t = "Недостоверное значение параметра (" + LinkStatusText(p->Quality) + ")";
                break;
            case 100:
                t = "Контроллер с запрашиваемым адресом не найден";
                break;
            case 101:
                t = "Запрошенный параметр отсутствует в конфигурации";
                break;
            case 102:
                t = "Ошибка при чтении параметра";
                break;
            case 104:
                t = "Неподдерживаемый тип параметра";
                break;
            case 105:
                t = "Менеджер контроллеров остановлен";
                break;
            case 106:
                t = "Ошибка при записи параметра";
                break;
            case 107:
                t = "Параметр запрашивается не у своей станции";
                break;
            case 108:
                t = "Ошибка при обсчёте параметра на сервере";
                break;
            case 109:
                t = "Неизвестная ошибка";
                break;
            default:
                t = "Неизвестный номер ошибки";
                break;
            }
        text = platform::toCp1251(t);
    } catch (...) {
        text = platform::toCp1251("Неизвестная ошибка");
    }
    return text.c_str();
}

int32_t GetPassportInformation(TPasspState *p, TPassportInfo *info) {
    try {
        Module &m = module();
        // Before Initialize and after Deinitialize there is no library, and the answer is 0, the
        // same as after an exception.
        if (!m.picker || !m.picker->SPGETPASSPORTINFORMATION)
            return 0;
        return m.picker->SPGETPASSPORTINFORMATION(p, info);
    } catch (...) {
        return 0;
    }
}

} // namespace jlogic
