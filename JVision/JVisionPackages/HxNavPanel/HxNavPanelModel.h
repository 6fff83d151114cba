#pragma once
// The navigation panel's data: panels of buttons, the panel-wide look settings, their form in the
// "HxNavPanel" node of the extension settings file and the remembered last panel.
#include "JVControls.h"
#include "JVMOI.h"

#include <QImage>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace hxnav {

using TGUID = platform::Guid;
inline constexpr TGUID NullGUID{};

enum TActType { actNone = 0, actClose = 1, actRun = 2, actRunClose = 3 };
enum TDockType { dtNone = 0, dtBottom = 1, dtTop = 2, dtLeft = 3, dtRight = 4 };
enum TPictureType { ptTiled = 0, ptStretch = 1, ptCenter = 2 };

class TNavBut {
  public:
    QString Caption;
    QString Hint;
    int Width = 60;
    TGUID DestMnemoID = NullGUID;
    QImage Glyph;
    bool AutoWidth = true;
    TGUID DestNavPanID = NullGUID;
    int LaidOutWidth = 0; // run time only: the width of the last layout
    int Action = actNone;
    QString ProgName;
    QString ParStr;
    bool ProjectFile = false;
    bool Attached = true;
    bool CR = false;
};

// An owning, ordered list with indexed access.
template <class T> class TOwnList {
  public:
    int Count() const { return int(items_.size()); }
    T *operator[](int i) const { return items_.at(size_t(i)).get(); }
    T *Add() {
        items_.push_back(std::make_unique<T>());
        return items_.back().get();
    }
    void Insert(int i, std::unique_ptr<T> item) { items_.insert(items_.begin() + i, std::move(item)); }
    std::unique_ptr<T> Extract(int i) {
        auto p = std::move(items_.at(size_t(i)));
        items_.erase(items_.begin() + i);
        return p;
    }
    void Delete(int i) { items_.erase(items_.begin() + i); }
    void Move(int from, int to) {
        auto p = Extract(from);
        Insert(to, std::move(p));
    }
    void Clear() { items_.clear(); }
    int IndexOf(const T *item) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }

  private:
    std::vector<std::unique_ptr<T>> items_;
};

using TNavButList = TOwnList<TNavBut>;

class TNavPan {
  public:
    TNavPan() : ID(TGUID::create()) {}
    QString Name = QStringLiteral("Панель");
    TGUID ID;
    TNavButList Buttons;
};

using TNavPanList = TOwnList<TNavPan>;

// Deep copies (the options dialog edits a copy).
void CopyButton(const TNavBut &from, TNavBut &to);
void CopyPanels(const TNavPanList &from, TNavPanList &to);

// The panel-wide settings with their defaults.
struct TNavPanelSettings {
    bool Visible = true;
    bool ShowAlarms = false;
    int DockType = dtBottom;
    int PanelLeft = 0;
    int PanelTop = 0;
    TColor Color = TColor(0x8000000F); // clBtnFace
    int Height = 25;
    int Width = 638;
    int RowCount = 1;
    bool Flat = false;
    bool Transparent = false;
    TFont Font;
    int Layout = 0;
    int Spacing = 2;
    int DefaultIndex = 0;
    QImage Image; // background picture
    int ImageType = ptStretch;
    TNavPanList Panels;
    bool SettingsChanged = false;

    TNavPanelSettings() { Font.Charset = TFont::kDefaultCharset; }
    int IndexOfPanel(const TGUID &id) const;
};

// Reads the node into settings. Every element is read on its own: a missing or empty one keeps its
// default, a malformed one keeps it too and writes one log line. A null node leaves everything.
void ReadNavPanelSettings(const pugi::xml_node &node, TNavPanelSettings &settings);

// Writes the node: position, visibility and dockType always; the looks and the panels only when
// SettingsChanged. Elements are created when first written; others keep what the file had.
void WriteNavPanelSettings(pugi::xml_node node, const TNavPanelSettings &settings, int dockType);

// The panel shown last ("LastLoadedNavPanelID" under "Software\VERAN\JVision"); NullGUID when
// missing or malformed.
TGUID ReadLastLoadedNavPanelID();
void WriteLastLoadedNavPanelID(const TGUID &id);

// Pictures in the file: a complete BMP image as hexadecimal text.
QString ImageToHex(const QImage &image);
// The picture of the hex text; false (image null) for empty or malformed text or a bad image.
bool HexToImage(const QString &text, QImage &image);

} // namespace hxnav
