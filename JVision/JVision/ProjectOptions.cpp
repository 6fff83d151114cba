/*
 * Moves the project options between memory and the project file. One table, built by keys(), ties
 * each file key to a field through a function that reads it and one that gives its text;
 * ReadProjectOptions runs the readers, WriteProjectOptions compares the texts with the file and
 * stores what differs. A new option is therefore one more entry in keys(). The entries refer to
 * the fields of the object passed in, so the table must not outlive that object. Writing takes a
 * folder lock first, reading does not.
 */
#include "ProjectOptions.h"

#include "Globals.h"
#include "Log.h"
#include "XmlFiles.h"

#include "Platform/IniFile.h"

#include <QFileInfo>
#include <functional>
#include <string>

TProjectOptions &ProjectOptions() {
    static TProjectOptions options;
    return options;
}

// The parts 1, 2, 3 and 255 give "$01$02$03$00FF"; the reading by positions rests on these fixed
// widths.
QString PasspHeadText(const TPasspHead &h) {
    return QString::asprintf("$%02X$%02X$%02X$%04X", h.StationID, h.PasspType, h.GroupID, h.PasspID);
}

// Positions count from 1. In "$01$0A$03$00FF" field(4, 3) takes "$0A" and gives 10, and field(10,
// 5) takes "$00FF" and gives 255. A piece without the dollar sign is decimal. The casts keep the
// low bits, so a decimal 300 in a one-byte part becomes 44.
TPasspHead PasspHeadFromText(const QString &text) {
    auto field = [&](int from, int count) -> long {
        const QString piece = text.mid(from - 1, count).trimmed();
        bool ok = false;
        const long v = piece.startsWith(QLatin1Char('$')) ? piece.mid(1).toLong(&ok, 16) : piece.toLong(&ok, 10);
        return ok ? v : 0;
    };
    return TPasspHead{static_cast<uint8_t>(field(1, 3)), static_cast<uint8_t>(field(4, 3)),
                      static_cast<uint8_t>(field(7, 3)), static_cast<uint16_t>(field(10, 5))};
}

namespace {

// One key of the file: how it is read and the text it is written as.
struct OptionKey {
    const char *section;
    const char *key;
    std::function<void(const platform::IniFile &)> read;
    std::function<std::string()> text;
};

std::vector<OptionKey> keys(TProjectOptions &o) {
    std::vector<OptionKey> k;
    // The present value is passed as the default, so a key missing from the file leaves the field
    // as it was. The readers keep the bare key pointer, so the names given here have to be string
    // literals.
    auto b = [&](const char *key, bool &v) {
        k.push_back({"Options", key, [&v, key](const platform::IniFile &ini) { v = ini.readBool("Options", key, v); },
                     [&v] { return std::string(v ? "1" : "0"); }});
    };
    auto i = [&](const char *section, const char *key, int32_t &v) {
        k.push_back({section, key,
                     [&v, section, key](const platform::IniFile &ini) {
                         v = static_cast<int32_t>(ini.readInteger(section, key, v));
                     },
                     [&v] { return std::to_string(v); }});
    };
    auto c = [&](const char *key, TColor &v) {
        k.push_back({"AlarmColors", key,
                     [&v, key](const platform::IniFile &ini) {
                         v = static_cast<int32_t>(ini.readInteger("AlarmColors", key, v.Value));
                     },
                     [&v] { return std::to_string(v.Value); }});
    };
    i("Options", "PollingPeriod", o.PollingPeriod);
    i("Options", "ControlTimeOut", o.ControlTimeOut);
    b("ChangeBkColorToPrint", o.ChangeBkColorToPrint);
    b("Default_BestFit", o.Default_BestFit);
    b("LockBottomDock", o.LockBottomDock);
    b("FullScreen", o.FullScreen);
    b("StatusBarVisible", o.StatusBarVisible);
    b("MainToolBarVisible", o.MainToolBarVisible);
    b("AdjustToolBarVisible", o.AdjustToolBarVisible);
    b("MainMenuToolBarVisible", o.MainMenuToolBarVisible);
    b("MagnifierToolBarVisible", o.MagnifierToolBarVisible);
    b("DisablePlayback", o.DisablePlayback);
    b("PlaybackAny", o.PlaybackAny);
    k.push_back({"Options", "PlaybackPasspHead",
                 [&o](const platform::IniFile &ini) {
                     if (auto v = ini.value("Options", "PlaybackPasspHead"))
                         o.PlaybackPasspHead = PasspHeadFromText(QString::fromStdString(*v));
                 },
                 [&o] { return PasspHeadText(o.PlaybackPasspHead).toStdString(); }});
    i("Options", "PlaybackDeltaSec", o.PlaybackDeltaSec);
    b("PlaybackToolBarVisible", o.PlaybackToolBarVisible);
    b("PlugInsMenuInAdjustOnly", o.PlugInsMenuInAdjustOnly);
    b("ShowMainMenuInNormalMode", o.ShowMainMenuInNormalMode);
    b("FixedBottomDockSiteHeight", o.FixedBottomDockSiteHeight);
    i("Options", "MinBottomDockSiteHeight", o.MinBottomDockSiteHeight);
    i("Options", "MaxBottomDockSiteHeight", o.MaxBottomDockSiteHeight);
    b("DisableSomeHotKeysInWorkMode", o.DisableSomeHotKeysInWorkMode);
    c("AMAColor", o.AMAColor);
    c("PMAColor", o.PMAColor);
    c("NormalColor", o.NormalColor);
    c("PMIColor", o.PMIColor);
    c("AMIColor", o.AMIColor);
    k.push_back({"Misc", "PicturesInitialDir",
                 [&o](const platform::IniFile &ini) {
                     if (auto v = ini.value("Misc", "PicturesInitialDir"))
                         o.PicturesInitialDir = QString::fromStdString(*v);
                 },
                 [&o] { return o.PicturesInitialDir.toStdString(); }});
    static const char *const names[16] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                          "8", "9", "10", "11", "12", "13", "14", "15"};
    for (int n = 0; n < 16; ++n) {
        uint32_t &v = o.CustomColors[static_cast<size_t>(n)];
        const char *key = names[n];
        k.push_back({"CustomColors", key,
                     [&v, key](const platform::IniFile &ini) {
                         bool ok = false;
                         // Unlike the other keys, a colour that is missing or not hexadecimal
                         // becomes 0 instead of keeping its value. "FF" is read as 255 and written
                         // back as "0000FF"; bits above the lower 24 are dropped.
                         const uint32_t c =
                             QString::fromStdString(ini.readString("CustomColors", key, "000000")).toUInt(&ok, 16);
                         v = ok ? (c & 0xFFFFFFu) : 0;
                     },
                     [&v] { return QString::asprintf("%06X", v).toStdString(); }});
    }
    return k;
}

} // namespace

void ReadProjectOptions(const QString &projectFile, TProjectOptions &options) {
    try {
        platform::IniFile ini(QFile::encodeName(projectFile).toStdString());
        ini.load();
        // The keys are read in table order and an exception is swallowed below, so the caller gets
        // no sign that the rest was skipped.
        for (const OptionKey &k : keys(options))
            k.read(ini);
    } catch (...) {
    }
}

void ReadProjectOptions() { ReadProjectOptions(jv::Program().ProjectFile, ProjectOptions()); }

bool WriteProjectOptions(const QString &projectFile, const TProjectOptions &constOptions, bool silent) {
    // keys() wants an object it may change, so it gets a copy; only the text functions are run on
    // it here.
    TProjectOptions options = constOptions;
    try {
        // Several workstations and the set-up tools write the same file: take it as it is now and
        // change only the keys that differ.
        jv::FolderLock lock(QFileInfo(projectFile).absolutePath());
        platform::IniFile ini(QFile::encodeName(projectFile).toStdString());
        // Unlike reading, a failed load ends the work before anything is compared or saved.
        if (!ini.load())
            throw std::runtime_error("Не удалось прочитать файл " + projectFile.toStdString());
        bool changed = false;
        for (const OptionKey &k : keys(options)) {
            const std::string text = k.text();
            const auto current = ini.value(k.section, k.key);
            // Texts are compared, not values: "0500" in the file for an option of 500 counts as
            // different and is rewritten as "500". A missing key is added even when the option has
            // its default value.
            if (!current || *current != text) {
                ini.writeString(k.section, k.key, text);
                changed = true;
            }
        }
        if (!changed)
            return true;
        std::string error;
        if (!ini.save(&error))
            throw std::runtime_error(error);
        return true;
    } catch (const std::exception &e) {
        // The lock was local to the try block and is already released here, so an open message box
        // does not hold up other writers. The silent flag drops only the box; the result is false
        // either way.
        if (!silent)
            ShowError(QStringLiteral("Не удалось сохранить настройки проекта\n\r") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool WriteProjectOptions(bool silent) { return WriteProjectOptions(jv::Program().ProjectFile, ProjectOptions(), silent); }
