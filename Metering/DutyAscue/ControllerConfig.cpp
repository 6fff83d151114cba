#include "ControllerConfig.h"

#include "DataModule.h"

#include "Platform/Cp1251.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace dutyascue {

void PutCp1251(char *field, size_t size, const std::string &utf8) {
    JlogicPutText(field, size, utf8);
}

std::string LeftChars(const std::string &utf8, int n) {
    return QString::fromUtf8(utf8.data(), int(utf8.size())).left(n).toStdString();
}

namespace {

// A record's value that must be an integer and is not: the record is unusable.
struct NotAnInteger : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool toInt(const std::string &s, int64_t &v) {
    bool ok = false;
    v = QString::fromStdString(s).trimmed().toLongLong(&ok);
    return ok;
}

int32_t strictInt(const TVTDXML &x, const char *name) {
    std::string s;
    if (!x.AttrInto(name, s))
        return 0;
    int64_t v = 0;
    if (!toInt(s, v) || v < INT32_MIN || v > INT32_MAX)
        throw NotAnInteger(std::string("значение ") + name + " не является целым числом: " + s);
    return int32_t(v);
}

int32_t intOr(const TVTDXML &x, const std::string &name, int32_t def) {
    std::string s;
    int64_t v = 0;
    if (!x.AttrInto(name, s) || !toInt(s, v) || v < INT32_MIN || v > INT32_MAX)
        return def;
    return int32_t(v);
}

std::string field(int32_t id) {
    return "F" + std::to_string(id);
}

fb::Date dateOf(double localDateTime) {
    return fb::Date{int32_t(std::floor(localDateTime)) + fb::kDateOfTDateTimeZero};
}

} // namespace

int ReadControllerConfig(TDM &dm, const journaldb::AscueSettings &s, int32_t id, double today,
                         ControllerList &controllers, PointList &points, std::string *error) {
    try {
        TDM::Work w = dm.IBTr();
        TVTDXML &x = dm.Nav();
        int result = 0;
        try {
            // Controllers.
            std::string sql = "SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?";
            fb::Params p{int64_t(s.IDJrnlUSPD)};
            if (id >= 0) {
                sql += " AND ID = ?";
                p.push_back(int64_t(id));
            }
            for (const fb::Row &r : w.query(sql + " ORDER BY ID", p)) {
                if (fb::isNull(r[1]))
                    continue;
                x.ParseMS_(QByteArray::fromStdString(fb::asText(r[1])));
                const std::string rootName = x.AttrValDef(field(s.IDFieldUSPD), "");
                const std::string dbTp = x.AttrValDef("DB_TP", "");
                if (!x.ToElement(FIRST_CHILD, "ASCUE_USPD"))
                    continue;
                const int32_t type = intOr(x, "TypeUSPD", -1);
                if (!IsValidUspdType(type))
                    continue;
                auto c = std::make_unique<USPD_REC>();
                c->Id = static_cast<int32_t>(fb::asInt(r[0]));
                c->Name = LeftChars(rootName, 90);
                c->DbTp = LeftChars(dbTp, 40);
                c->Cfg = std::make_unique<JLOGIC_USPD>();
                std::memset(c->Cfg.get(), 0, sizeof(JLOGIC_USPD));
                c->Cfg->TypeUSPD = type;
                PutCp1251(c->Cfg->PhoneGSM, sizeof c->Cfg->PhoneGSM, x.AttrValDef("PhoneGSM", ""));
                PutCp1251(c->Cfg->AddrConcPLC, sizeof c->Cfg->AddrConcPLC, x.AttrValDef("AddrConcPLC", ""));
                c->Cfg->JLStID = strictInt(x, "JLStID");
                c->Cfg->JLAddr = strictInt(x, "JLAddr");
                controllers.push_back(std::move(c));
            }
            if (id >= 0 && controllers.empty()) {
                w.commit();
                return kConfigUnusable;
            }
            // Metering points.
            for (const fb::Row &r : w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY ID",
                                            {int64_t(s.IDJrnlTU)})) {
                if (fb::isNull(r[1]))
                    continue;
                x.ParseMS_(QByteArray::fromStdString(fb::asText(r[1])));
                const std::string name = x.AttrValDef(field(s.IDFieldTU), "");
                const int32_t ref = intOr(x, field(s.IDFieldRefUSPD), -1);
                int64_t serial = 0;
                std::string serialText;
                if (!x.AttrInto(field(s.IDFieldWNumber), serialText) || !toInt(serialText, serial) || serial < 0 ||
                    serial > int64_t(UINT32_MAX))
                    serial = 0;
                if (!x.ToElement(FIRST_CHILD, "ASCUE_TU"))
                    continue;
                const int32_t type = intOr(x, "TypeTU", -1);
                if (!IsValidTuType(type))
                    continue;
                if (id >= 0 && ref != id)
                    continue;
                auto t = std::make_unique<TU_REC>();
                t->Id = static_cast<int32_t>(fb::asInt(r[0]));
                t->Name = LeftChars(name, 90);
                t->UspdId = ref;
                t->Cfg = std::make_unique<JLOGIC_TU>();
                std::memset(t->Cfg.get(), 0, sizeof(JLOGIC_TU));
                PutCp1251(t->Cfg->Name, sizeof t->Cfg->Name, t->Name);
                t->Cfg->Id = t->Id;
                t->Cfg->TypeTU = type;
                t->Cfg->Addr = intOr(x, "Addr", 0);
                t->Cfg->Const = intOr(x, "Const", 0);
                t->Cfg->Word1 = 1;
                t->Cfg->Word2 = 1;
                PutCp1251(t->Cfg->Password, sizeof t->Cfg->Password, x.AttrValDef("Password", ""));
                t->Cfg->Um31Serial = uint32_t(serial);
                points.push_back(std::move(t));
            }
            // Today's readings.
            for (auto &t : points) {
                const std::vector<fb::Row> n = w.query(
                    "SELECT COUNT(*) FROM INDICATORS WHERE ID_DOC_RECORD = ? AND IND_DATE = ?", {int64_t(t->Id), dateOf(today)});
                t->NoReadingToday = fb::asInt(n.at(0).at(0)) == 0;
            }
            result = int(controllers.size());
            w.commit();
            return result;
        } catch (const fb::Error &e) {
            if (error)
                *error = e.what();
            return kConfigDatabaseError;
        } catch (const std::exception &e) {
            // A record that cannot be read (XML or a value): the controller is unusable.
            if (error)
                *error = e.what();
            return kConfigUnusable;
        }
    } catch (const std::exception &e) {
        // The transaction could not be started.
        if (error)
            *error = e.what();
        return kConfigDatabaseError;
    }
}

} // namespace dutyascue
