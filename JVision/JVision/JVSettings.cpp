/*
 * Loads the user settings from the registry key into a TJVSettings and writes them back. Both
 * directions build small step functions, each bound to one value name and one field, and hand them
 * to group(), which runs them in order until one returns false. TypedKey turns the stored text
 * into typed values and gives an empty optional for what is missing or malformed, which is what
 * ends a group on reading. Lower limits are applied after the group they belong to, so they hold
 * however far the group got.
 */
#include "JVSettings.h"

#include "XmlFiles.h"

#include "Platform/Settings.h"

#include <functional>
#include <optional>

// The header's extern declaration has to be seen first: a const at namespace scope would otherwise
// be local to this source file.
const char *const kJVisionRegistryKey = "Software\\VERAN\\JVision";

// The object is made with its defaults on the first call, and every caller shares it. Access to
// the fields is not locked.
TJVSettings &JVSettings() {
    static TJVSettings settings;
    return settings;
}

namespace {

// A value of the key as its type; nothing when missing or of another form.
class TypedKey {
  public:
    TypedKey() : key_(QString::fromLatin1(kJVisionRegistryKey)) {}

    std::optional<bool> boolean(const char *name) const {
        if (!key_.contains(QLatin1String(name)))
            return std::nullopt;
        // Accepts true and false in any letter case, or 1 and 0, with blanks around them ignored.
        // Other text, such as "2" or "yes", gives nothing, so it ends the group instead of
        // counting as false.
        const QString t = key_.readString(QLatin1String(name)).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    std::optional<int32_t> integer(const char *name) const {
        if (!key_.contains(QLatin1String(name)))
            return std::nullopt;
        const auto v = jv::parseInteger(key_.readString(QLatin1String(name)));
        // The range is tested before the cast narrows the value: 3000000000 gives nothing rather
        // than wrapping to a negative number.
        if (!v || *v < INT32_MIN || *v > INT32_MAX)
            return std::nullopt;
        return static_cast<int32_t>(*v);
    }
    std::optional<double> real(const char *name) const {
        if (!key_.contains(QLatin1String(name)))
            return std::nullopt;
        return jv::parseReal(key_.readString(QLatin1String(name)));
    }
    std::optional<platform::Guid> guid(const char *name) const {
        if (!key_.contains(QLatin1String(name)))
            return std::nullopt;
        return jv::parseGuid(key_.readString(QLatin1String(name)));
    }
    // Gives the writer the same opened key, since the typed readers above only read.
    platform::RegistryKey &key() { return key_; }

  private:
    mutable platform::RegistryKey key_;
};

// One guarded group: each step reads one value; the first that fails ends the group.
void group(std::initializer_list<std::function<bool()>> steps) {
    // Nothing is read or written while the list of steps is being built; the work happens when a
    // step is called here. That is why the steps after a failed one have no effect.
    for (const auto &step : steps)
        if (!step())
            return;
}

} // namespace

// Fields that are not read keep what the caller passed in, so defaults remain only if the struct
// still holds them on entry.
void ReadUserSettings(TJVSettings &s) {
    TypedKey k;
    auto b = [&](const char *name, bool &out) {
        // name and the references are captured for a later call: out refers to the field itself,
        // not to the helper's parameter, so the step stays valid after the helper returns.
        return [&k, name, &out] {
            if (auto v = k.boolean(name)) {
                out = *v;
                return true;
            }
            return false;
        };
    };
    auto i = [&](const char *name, int32_t &out) {
        return [&k, name, &out] {
            if (auto v = k.integer(name)) {
                out = *v;
                return true;
            }
            return false;
        };
    };
    auto byte = [&](const char *name, uint8_t &out) {
        return [&k, name, &out] {
            if (auto v = k.integer(name)) {
                out = static_cast<uint8_t>(*v);
                return true;
            }
            return false;
        };
    };
    group({b("OneCopy", s.OneCopy)});
    group({b("Splash", s.Splash)});
    group({b("Sound", s.Sound)});
    group({b("CloseConfirm", s.CloseConfirm), b("MODeleteConfirm", s.MODeleteConfirm),
           b("MnemoDeleteConfirm", s.MnemoDeleteConfirm)});
    // Order matters inside a group. If GridSizeX is missing, DisplayGrid has already been taken,
    // while both grid sizes and SnapToGrid keep their earlier values.
    group({b("DisplayGrid", s.DisplayGrid), byte("GridSizeX", s.GridSizeX), byte("GridSizeY", s.GridSizeY),
           b("SnapToGrid", s.SnapToGrid)});
    // A grid step of 0 would make the grid drawing loop for ever.
    if (s.GridSizeX == 0)
        s.GridSizeX = 8;
    if (s.GridSizeY == 0)
        s.GridSizeY = 8;
    group({[&] {
        if (auto v = k.guid("LastLoadedMnemoID")) {
            s.LastLoadedMnemoID = *v;
            return true;
        }
        return false;
    }});
    group({i("MaxLoadedMnemoQuan", s.MaxLoadedMnemoQuan)});
    // Stands outside the group, so it also corrects a value the caller passed in: 1 becomes 2, 5
    // stays 5.
    if (s.MaxLoadedMnemoQuan < 2)
        s.MaxLoadedMnemoQuan = 2;
    // MaxMnemoScale is read only after MagnifierStep has been read; a missing step value leaves
    // the scale unchanged too.
    group({i("MagnifierStep", s.MagnifierStep), [&] {
               if (auto v = k.real("MaxMnemoScale")) {
                   s.MaxMnemoScale = *v;
                   return true;
               }
               return false;
           }});
    group({i("MaxMnemoWidth", s.MaxMnemoWidth), i("MaxMnemoHeight", s.MaxMnemoHeight)});
    group({b("AlphaBlend", s.AlphaBlend), byte("AlphaBlendValue", s.AlphaBlendValue),
           b("RemCheckBoxChecked", s.RemCheckBoxChecked)});
    // A stored 100 is raised to 125. If AlphaBlend does not read, AlphaBlendValue is not read
    // either and the default 222 passes unchanged.
    if (s.AlphaBlendValue < 125)
        s.AlphaBlendValue = 125;
    group({b("AutoMnemoChange", s.AutoMnemoChange), i("AutoMnemoChangeIntervalSec", s.AutoMnemoChangeIntervalSec)});
    group({i("BottomDockSiteHeight", s.BottomDockSiteHeight), i("BottomActivePage", s.BottomActivePage)});
    group({b("StoreMnemoScalePos", s.StoreMnemoScalePos)});
    group({b("PopUpFormHasTaskbarButton", s.PopUpFormHasTaskbarButton)});
    group({b("HidePasspInfoForm", s.HidePasspInfoForm)});
    group({i("UndoDepth", s.UndoDepth)});
    if (s.UndoDepth < 5)
        s.UndoDepth = 5;
    group({b("DockProjectTree", s.DockProjectTree), i("DockProjectTreeWidth", s.DockProjectTreeWidth)});
}

// Names and grouping mirror ReadUserSettings. A value name changed in only one of the two
// functions would no longer be found at the next start, and its group would end there.
void WriteUserSettings(const TJVSettings &s) {
    TypedKey k;
    platform::RegistryKey &key = k.key();
    // QSettings reports a failed write only at sync: the groups end together then.
    auto b = [&](const char *name, bool v) {
        return [&key, name, v] {
            key.writeBool(QLatin1String(name), v);
            return true;
        };
    };
    // Takes qint64 so that the uint8_t fields and the int32_t fields share one helper; both widen
    // without loss.
    auto i = [&](const char *name, qint64 v) {
        return [&key, name, v] {
            key.writeInteger(QLatin1String(name), v);
            return true;
        };
    };
    group({b("OneCopy", s.OneCopy)});
    group({b("Splash", s.Splash)});
    group({b("Sound", s.Sound)});
    group({b("CloseConfirm", s.CloseConfirm), b("MODeleteConfirm", s.MODeleteConfirm),
           b("MnemoDeleteConfirm", s.MnemoDeleteConfirm)});
    group({b("DisplayGrid", s.DisplayGrid), i("GridSizeX", s.GridSizeX), i("GridSizeY", s.GridSizeY),
           b("SnapToGrid", s.SnapToGrid)});
    // The GUID and the scale are stored as text through guidText and realText, to be read back by
    // parseGuid and parseReal.
    group({[&] {
        key.writeString(QStringLiteral("LastLoadedMnemoID"), jv::guidText(s.LastLoadedMnemoID));
        return true;
    }});
    group({i("MaxLoadedMnemoQuan", s.MaxLoadedMnemoQuan)});
    group({i("MagnifierStep", s.MagnifierStep), [&] {
               key.writeString(QStringLiteral("MaxMnemoScale"), jv::realText(s.MaxMnemoScale));
               return true;
           }});
    group({i("MaxMnemoWidth", s.MaxMnemoWidth), i("MaxMnemoHeight", s.MaxMnemoHeight)});
    group({b("AlphaBlend", s.AlphaBlend), i("AlphaBlendValue", s.AlphaBlendValue),
           b("RemCheckBoxChecked", s.RemCheckBoxChecked)});
    group({b("AutoMnemoChange", s.AutoMnemoChange), i("AutoMnemoChangeIntervalSec", s.AutoMnemoChangeIntervalSec)});
    group({i("BottomDockSiteHeight", s.BottomDockSiteHeight), i("BottomActivePage", s.BottomActivePage)});
    group({b("StoreMnemoScalePos", s.StoreMnemoScalePos)});
    group({b("PopUpFormHasTaskbarButton", s.PopUpFormHasTaskbarButton)});
    group({b("HidePasspInfoForm", s.HidePasspInfoForm)});
    group({i("UndoDepth", s.UndoDepth)});
    group({b("DockProjectTree", s.DockProjectTree), i("DockProjectTreeWidth", s.DockProjectTreeWidth)});
    // Has to follow the last group, so that it covers all the values written above.
    key.sync();
}
