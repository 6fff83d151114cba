/*
 * Joins the two metering journals into controllers with their points. The settings files are
 * checked first, and a project without a usable metering configuration gives an empty list. Inside
 * one read-only transaction the controller journal is read before the point journal, because a
 * point is attached through the record id of its controller. A bad record costs a warning and is
 * skipped, and a database error ends the reading but keeps what was already collected.
 */
#include "PickerMetering.h"

#include "JournalRecords.h"
#include "SettingsFiles.h"

#include "Platform/Firebird/Firebird.h"
#include "Platform/Formula/Formula.h"
#include "Platform/IniFile.h"

#include <QFileInfo>
#include <algorithm>
#include <map>

namespace parampicker {

namespace {

constexpr int kMakersController = 3; // TypeUSPD: the system's own controller
constexpr int kMakersPoint = 4;      // TypeTU: a point of that controller

} // namespace

int64_t ratioOfText(const std::string &text) {
    return platform::formula::ratioValue(text).value_or(1);
}

std::vector<MeteringController> readMeteringPoints(const std::string &projectFile, std::vector<std::string> &warnings) {
    std::vector<MeteringController> out;
    const std::string dspIni = journaldb::dspIniPathOf(projectFile);
    const std::string ascuePath = journaldb::ascueIniPathOf(dspIni);
    if (!QFileInfo::exists(QString::fromStdString(ascuePath)))
        return out;
    const journaldb::AscueSettings a = journaldb::readAscueSettings(ascuePath);
    // The two journals and the field that links a point to its controller are indispensable for
    // the join. The ratio fields may be absent, in which case the ratio is 1.
    if (a.IDJrnlUSPD < 0 || a.IDJrnlTU < 0 || a.IDFieldRefUSPD < 0)
        return out;
    const auto settings = journaldb::readDatabaseSettings(dspIni, journaldb::projectFolderOf(projectFile));
    if (!settings)
        return out;
    const journaldb::DatabaseLocation &where = settings->location;
    if (!where.refused.empty()) {
        warnings.push_back("Точки учёта не прочитаны: " + where.refused);
        return out;
    }
    try {
        fb::Attachment att;
        att.setReattachPolicy({false});
        att.attach(where.connectionString(), settings->user, settings->password, "WIN1251");
        fb::Transaction tr(att, fb::Access::ReadOnly);
        std::vector<std::string> problems;
        // Maps a controller's record id to its position in out. Positions are kept instead of
        // pointers because push_back may move the elements.
        std::map<int64_t, size_t> controllerOfRecord;
        for (const journaldb::JournalRecord &r : journaldb::readJournalRecords(tr, a.IDJrnlUSPD, "ASCUE_USPD", problems)) {
            if (!r.hasDescriptor || r.descriptorInt("TypeUSPD").value_or(0) != kMakersController)
                continue;
            const auto st = r.descriptorInt("JLStID"), addr = r.descriptorInt("JLAddr");
            // Station and address are each limited to one byte, 0 to 255. A record outside that
            // range gets a warning, and its points then find no owner and are skipped silently.
            if (!st || !addr || *st < 0 || *st > 255 || *addr < 0 || *addr > 255) {
                warnings.push_back("Запись контроллера " + std::to_string(r.id) + ": не задан контроллер проекта");
                continue;
            }
            MeteringController c;
            c.station = static_cast<int>(*st);
            c.address = static_cast<int>(*addr);
            c.name = r.field(a.IDFieldUSPD);
            // Taken before the push_back, so the size is the position the new controller is about
            // to get.
            controllerOfRecord[r.id] = out.size();
            out.push_back(std::move(c));
        }
        for (const journaldb::JournalRecord &r : journaldb::readJournalRecords(tr, a.IDJrnlTU, "ASCUE_TU", problems)) {
            if (!r.hasDescriptor || r.descriptorInt("TypeTU").value_or(0) != kMakersPoint)
                continue;
            const auto ref = platform::IniFile::parseInteger(r.field(a.IDFieldRefUSPD));
            auto owner = ref ? controllerOfRecord.find(*ref) : controllerOfRecord.end();
            if (owner == controllerOfRecord.end())
                continue; // a point of another kind of controller, or of none
            // A point without Addr counts as number 0, which passes the range check.
            const auto number = r.descriptorInt("Addr").value_or(0);
            if (number < 0 || number > 65535) {
                warnings.push_back("Точка учёта " + std::to_string(r.id) + ": неверный номер " + std::to_string(number));
                continue;
            }
            MeteringPoint p;
            p.number = static_cast<uint16_t>(number);
            p.name = r.field(a.IDFieldTU);
            const int64_t ktt = a.IDFieldKTT >= 0 ? ratioOfText(r.field(a.IDFieldKTT)) : 1;
            const int64_t ktn = a.IDFieldKTN >= 0 ? ratioOfText(r.field(a.IDFieldKTN)) : 1;
            // Both ratios must fit 16 bits or neither is used: 70000 and 100 give ratiosKnown
            // false and 1 for both.
            p.ratiosKnown = ktt >= 0 && ktt <= 65535 && ktn >= 0 && ktn <= 65535;
            p.currentRatio = p.ratiosKnown ? static_cast<uint16_t>(ktt) : 1;
            p.voltageRatio = p.ratiosKnown ? static_cast<uint16_t>(ktn) : 1;
            std::vector<MeteringPoint> &points = out[owner->second].points;
            // Numbers are unique within one controller only. The first record with a number keeps
            // it and a later one is dropped with a warning.
            const bool taken = std::any_of(points.begin(), points.end(),
                                           [&](const MeteringPoint &q) { return q.number == p.number; });
            if (taken) {
                warnings.push_back("Точка учёта " + std::to_string(r.id) + ": номер " + std::to_string(number) +
                                   " уже занят");
                continue;
            }
            points.push_back(std::move(p));
        }
        tr.commit();
        for (const std::string &problem : problems)
            warnings.push_back("Запись журнала учёта не прочитана: " + problem);
    } catch (const std::exception &e) {
        warnings.push_back("Точки учёта не прочитаны из БД журналов " + where.connectionString() + ": " + e.what());
    }
    return out;
}

} // namespace parampicker
