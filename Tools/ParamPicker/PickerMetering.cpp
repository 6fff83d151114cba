#include "PickerMetering.h"

#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/IniFile.h"

#include <QByteArray>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

namespace parampicker {

namespace {

constexpr int kMakersController = 3; // TypeUSPD: the system's own controller
constexpr int kMakersPoint = 4;      // TypeTU: a point of that controller

std::string projectFolder(const std::string &projectFile) {
    return QFileInfo(QString::fromStdString(projectFile)).absolutePath().toStdString() + "/";
}

// A path below the project folder, or nothing when it would leave it.
std::optional<std::string> insideProject(const std::string &folder, std::string relative) {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string out = folder;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".") {
            if (out.back() != '/')
                out += '/';
            out += part;
        }
        start = end + 1;
    }
    return out == folder ? std::nullopt : std::optional<std::string>(out);
}

// Recursive descent over + - * / and parentheses; false when the text is no formula.
class Formula {
  public:
    explicit Formula(const std::string &text) : t_(text) {}
    bool value(double &out) {
        pos_ = 0;
        if (!sum(out))
            return false;
        skip();
        return pos_ == t_.size() && std::isfinite(out);
    }

  private:
    void skip() {
        while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_])))
            ++pos_;
    }
    bool sum(double &v) {
        if (!product(v))
            return false;
        for (;;) {
            skip();
            if (pos_ >= t_.size() || (t_[pos_] != '+' && t_[pos_] != '-'))
                return true;
            const char op = t_[pos_++];
            double r;
            if (!product(r))
                return false;
            v = op == '+' ? v + r : v - r;
        }
    }
    bool product(double &v) {
        if (!factor(v))
            return false;
        for (;;) {
            skip();
            if (pos_ >= t_.size() || (t_[pos_] != '*' && t_[pos_] != '/'))
                return true;
            const char op = t_[pos_++];
            double r;
            if (!factor(r))
                return false;
            if (op == '/' && r == 0)
                return false;
            v = op == '*' ? v * r : v / r;
        }
    }
    bool factor(double &v) {
        skip();
        if (pos_ >= t_.size() || ++depth_ > 64)
            return false;
        bool ok;
        if (t_[pos_] == '(') {
            ++pos_;
            ok = sum(v);
            skip();
            ok = ok && pos_ < t_.size() && t_[pos_++] == ')';
        } else if (t_[pos_] == '-' || t_[pos_] == '+') {
            const bool negative = t_[pos_++] == '-';
            ok = factor(v);
            if (negative)
                v = -v;
        } else {
            std::string digits;
            while (pos_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[pos_])) || t_[pos_] == '.' ||
                                        t_[pos_] == ','))
                digits += t_[pos_] == ',' ? '.' : t_[pos_], ++pos_;
            double parsed = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
            ok = !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
            v = parsed;
        }
        --depth_;
        return ok;
    }
    const std::string &t_;
    size_t pos_ = 0;
    int depth_ = 0;
};

// A record's attribute document: the root's "F<id>" attributes and one descriptor element.
struct RecordXml {
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> descriptor; // attributes of ASCUE_USPD / ASCUE_TU
    bool hasDescriptor = false;
};

bool readRecord(const std::string &blob, const char *element, const std::vector<int> &fieldIds, RecordXml &out) {
    TVTDXML nav;
    nav.ParseMS_(QByteArray(blob.data(), static_cast<qsizetype>(blob.size())));
    for (int id : fieldIds) {
        const std::string name = "F" + std::to_string(id);
        if (id >= 0 && nav.HasAttr(name))
            out.fields[name] = nav.AttrVal(name);
    }
    if (nav.ToElement(FIRST_CHILD, element)) {
        out.hasDescriptor = true;
        for (const char *a : {"TypeUSPD", "JLStID", "JLAddr", "TypeTU", "Addr"})
            if (nav.HasAttr(a))
                out.descriptor[a] = nav.AttrVal(a);
    }
    return true;
}

std::optional<int64_t> integerOf(const std::map<std::string, std::string> &m, const std::string &key) {
    auto it = m.find(key);
    if (it == m.end())
        return std::nullopt;
    return platform::IniFile::parseInteger(it->second);
}

std::string textOf(const std::map<std::string, std::string> &m, int fieldId) {
    auto it = m.find("F" + std::to_string(fieldId));
    return it == m.end() ? std::string() : it->second;
}

} // namespace

int64_t ratioOfText(const std::string &text) {
    std::string t = text;
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }), t.end());
    if (t.empty())
        return 1;
    if (t.find('/') != std::string::npos) {
        double v;
        if (!Formula(t).value(v) || std::fabs(v) > 1e15)
            return 1;
        return static_cast<int64_t>(std::trunc(v));
    }
    auto n = platform::IniFile::parseInteger(t);
    return n ? *n : 1;
}

std::optional<JournalDatabase> journalDatabase(const std::string &projectFile, std::string *problem) {
    const std::string folder = projectFolder(projectFile);
    platform::IniFile ini(folder + "Ziveredaze/Ziveredaze.ini");
    if (!ini.load())
        return std::nullopt;
    const std::string path = ini.readString("DspDataBase", "DataBase");
    if (path.empty())
        return std::nullopt;
    JournalDatabase db;
    const size_t colon = path.find(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < path.size() && path[colon + 1] != '\\') {
        db.database = path; // a server, ":" and the path on that server
    } else if (path[0] == '/') {
        db.database = path;
    } else if (colon != std::string::npos || path.rfind("\\\\", 0) == 0) {
        if (problem)
            *problem = "путь к БД журналов не является путём этой системы: " + path;
        return std::nullopt;
    } else {
        auto inside = insideProject(folder, path);
        if (!inside) {
            if (problem)
                *problem = "путь к БД журналов выходит за папку проекта: " + path;
            return std::nullopt;
        }
        db.database = *inside;
    }
    db.user = ini.readString("DspDataBase", "UserName");
    db.password = ScramblePassword(ini.readString("DspDataBase", "Password"));
    return db;
}

std::vector<MeteringController> readMeteringPoints(const std::string &projectFile, std::vector<std::string> &warnings) {
    std::vector<MeteringController> out;
    const std::string folder = projectFolder(projectFile);
    platform::IniFile ascue(folder + "Ziveredaze/ASCUE.ini");
    if (!ascue.load())
        return out;
    auto id = [&](const char *key) { return static_cast<int>(ascue.readInteger("Main", key, -1)); };
    const int jrnlUspd = id("IDJrnlUSPD"), fieldUspd = id("IDFieldUSPD"), jrnlTu = id("IDJrnlTU"),
              fieldTu = id("IDFieldTU"), fieldRef = id("IDFieldRefUSPD"), fieldKtt = id("IDFieldKTT"),
              fieldKtn = id("IDFieldKTN");
    if (jrnlUspd < 0 || jrnlTu < 0 || fieldRef < 0)
        return out;
    std::string problem;
    auto db = journalDatabase(projectFile, &problem);
    if (!db) {
        if (!problem.empty())
            warnings.push_back("Точки учёта не прочитаны: " + problem);
        return out;
    }
    try {
        fb::Attachment att;
        att.setReattachPolicy({false});
        att.attach(db->database, db->user, db->password);
        fb::Transaction tr(att, fb::Access::ReadOnly);
        const char *sql = "SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY ID";
        std::map<int64_t, size_t> controllerOfRecord;
        for (const fb::Row &row : tr.query(sql, {int64_t(jrnlUspd)})) {
            if (fb::isNull(row[1]))
                continue;
            RecordXml r;
            try {
                readRecord(fb::asText(row[1]), "ASCUE_USPD", {fieldUspd}, r);
            } catch (const std::exception &e) {
                warnings.push_back("Запись контроллера " + fb::asText(row[0]) + " не прочитана: " + e.what());
                continue;
            }
            const auto type = integerOf(r.descriptor, "TypeUSPD");
            const auto st = integerOf(r.descriptor, "JLStID"), addr = integerOf(r.descriptor, "JLAddr");
            if (!r.hasDescriptor || type.value_or(0) != kMakersController)
                continue;
            if (!st || !addr || *st < 0 || *st > 255 || *addr < 0 || *addr > 255) {
                warnings.push_back("Запись контроллера " + fb::asText(row[0]) + ": не задан контроллер проекта");
                continue;
            }
            MeteringController c;
            c.station = static_cast<int>(*st);
            c.address = static_cast<int>(*addr);
            c.name = textOf(r.fields, fieldUspd);
            controllerOfRecord[fb::asInt(row[0])] = out.size();
            out.push_back(std::move(c));
        }
        for (const fb::Row &row : tr.query(sql, {int64_t(jrnlTu)})) {
            if (fb::isNull(row[1]))
                continue;
            RecordXml r;
            try {
                readRecord(fb::asText(row[1]), "ASCUE_TU", {fieldTu, fieldRef, fieldKtt, fieldKtn}, r);
            } catch (const std::exception &e) {
                warnings.push_back("Запись точки учёта " + fb::asText(row[0]) + " не прочитана: " + e.what());
                continue;
            }
            if (!r.hasDescriptor || integerOf(r.descriptor, "TypeTU").value_or(0) != kMakersPoint)
                continue;
            const auto ref = platform::IniFile::parseInteger(textOf(r.fields, fieldRef));
            auto owner = ref ? controllerOfRecord.find(*ref) : controllerOfRecord.end();
            if (owner == controllerOfRecord.end())
                continue; // a point of another kind of controller, or of none
            const auto number = integerOf(r.descriptor, "Addr").value_or(0);
            if (number < 0 || number > 65535) {
                warnings.push_back("Точка учёта " + fb::asText(row[0]) + ": неверный номер " + std::to_string(number));
                continue;
            }
            MeteringPoint p;
            p.number = static_cast<uint16_t>(number);
            p.name = textOf(r.fields, fieldTu);
            const int64_t ktt = fieldKtt >= 0 ? ratioOfText(textOf(r.fields, fieldKtt)) : 1;
            const int64_t ktn = fieldKtn >= 0 ? ratioOfText(textOf(r.fields, fieldKtn)) : 1;
            p.ratiosKnown = ktt >= 0 && ktt <= 65535 && ktn >= 0 && ktn <= 65535;
            p.currentRatio = p.ratiosKnown ? static_cast<uint16_t>(ktt) : 1;
            p.voltageRatio = p.ratiosKnown ? static_cast<uint16_t>(ktn) : 1;
            std::vector<MeteringPoint> &points = out[owner->second].points;
            const bool taken = std::any_of(points.begin(), points.end(),
                                           [&](const MeteringPoint &q) { return q.number == p.number; });
            if (taken) {
                warnings.push_back("Точка учёта " + fb::asText(row[0]) + ": номер " + std::to_string(number) +
                                   " уже занят");
                continue;
            }
            points.push_back(std::move(p));
        }
        tr.commit();
    } catch (const std::exception &e) {
        warnings.push_back("Точки учёта не прочитаны из БД журналов " + db->database + ": " + e.what());
    }
    return out;
}

} // namespace parampicker
