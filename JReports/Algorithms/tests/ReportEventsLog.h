#pragma once
// The report builder's events in tests: the events library's stand-in writes every call into a
// log file, read back here.
#include "Rpglobals.h"

#include "CommonUnits/EventsDll.h"
#include "Platform/Cp1251.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace alg_test {

using jreports::Events;

// Connects the report builder's events to the stand-in for its lifetime.
class ReportEventsLog {
  public:
    ReportEventsLog(const std::string &projectFile, std::string logFile) : log_(std::move(logFile)) {
        setenv("STUB_CALL_LOG", log_.c_str(), 1);
        Events = new TEvents(projectFile, TEventsVariant::ReportBuilder);
        Events->SetLibraryFolder(QCoreApplication::applicationDirPath().toStdString() + "/testmods/events_full/");
        Events->MessageMode = mmSilent;
        Events->GroupNames = {"JREPORTS_START_STOP", "JREPORTS_FORM", "JREPORTS_ADJUST", "JREPORTS_DEBUG"};
        Events->GroupDescriptions = {"a", "b", "c", "d"};
        connected = Events->Connect();
    }
    ~ReportEventsLog() {
        delete Events;
        Events = nullptr;
        unsetenv("STUB_CALL_LOG");
    }
    // The events registered so far: the group each went to (the one the call before it opened or
    // created) and its text.
    struct Registered {
        QString group, text;
    };
    std::vector<Registered> registered() const {
        QFile f(QString::fromStdString(log_));
        std::vector<Registered> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // A record runs to the next line that starts a call (an event text may hold line ends):
        // "ADDEVENT id|text|user|time".
        const QByteArray all = f.readAll();
        QList<QByteArray> records;
        for (const QByteArray &l : all.split('\n')) {
            const int space = l.indexOf(' ');
            const bool call = space > 0 && std::all_of(l.begin(), l.begin() + space, [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            });
            if (call || records.isEmpty())
                records << l;
            else
                records.back() += '\n' + l;
        }
        QString group;
        for (const QByteArray &r : records) {
            if (r.startsWith("OPENEVENTSGROUP ") || r.startsWith("CREATEEVENTSGROUP ")) {
                const int space = r.indexOf(' ');
                group = QString::fromLatin1(r.mid(space + 1, r.indexOf('|') - space - 1));
                continue;
            }
            if (!r.startsWith("ADDEVENT "))
                continue;
            const int first = r.indexOf('|'), last = r.lastIndexOf('|');
            const int user = last > first ? r.lastIndexOf('|', last - 1) : -1;
            if (first < 0 || user <= first)
                continue;
            out.push_back({group, platform::qFromCp1251(r.mid(first + 1, user - first - 1).toStdString())});
        }
        return out;
    }
    QStringList texts() const {
        QStringList out;
        for (const Registered &r : registered())
            out << r.text;
        return out;
    }
    // The texts registered at level 3 (the report builder's fourth group).
    QStringList levelThreeTexts() const {
        QStringList out;
        for (const Registered &r : registered())
            if (r.group == QLatin1String("JREPORTS_DEBUG"))
                out << r.text;
        return out;
    }
    bool connected = false;

  private:
    std::string log_;
};

} // namespace alg_test
