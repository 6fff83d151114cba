#pragma once
// The HMI's per-user settings (key "Software\VERAN\JVision"), read at start and written at the
// end in guarded groups: a value that is missing or does not read keeps its default and ends its
// group, whose later values keep their defaults too; a failed write ends only its group.
#include "Platform/Guid.h"

#include <QString>
#include <cstdint>

struct TJVSettings {
    bool OneCopy = false;
    bool Splash = true;
    bool Sound = false;
    bool CloseConfirm = false;
    bool MODeleteConfirm = false;
    bool MnemoDeleteConfirm = true;
    bool DisplayGrid = true;
    uint8_t GridSizeX = 8; // a step of 0 reads as 8
    uint8_t GridSizeY = 8;
    bool SnapToGrid = false;
    platform::Guid LastLoadedMnemoID{};
    int32_t MaxLoadedMnemoQuan = 5; // at least 2
    int32_t MagnifierStep = 50;
    double MaxMnemoScale = 2.5;
    int32_t MaxMnemoWidth = 8192;
    int32_t MaxMnemoHeight = 8192;
    bool AlphaBlend = false;
    uint8_t AlphaBlendValue = 222; // at least 125
    bool RemCheckBoxChecked = false;
    bool AutoMnemoChange = false;
    int32_t AutoMnemoChangeIntervalSec = 10;
    int32_t BottomDockSiteHeight = 84;
    int32_t BottomActivePage = 0;
    bool StoreMnemoScalePos = false;
    bool PopUpFormHasTaskbarButton = false;
    bool HidePasspInfoForm = false;
    int32_t UndoDepth = 250; // at least 5
    bool DockProjectTree = false;
    int32_t DockProjectTreeWidth = 255;
};

// The program's settings.
TJVSettings &JVSettings();

// The registry key of the settings.
extern const char *const kJVisionRegistryKey;

// Reads the groups from the key (the defaults stand for what does not read).
void ReadUserSettings(TJVSettings &settings);
// Writes every value; a group stops at its first value that cannot be written.
void WriteUserSettings(const TJVSettings &settings);
