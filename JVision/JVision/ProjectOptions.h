#pragma once
// The options that belong to a project: sections [Options], [AlarmColors], [Misc] and
// [CustomColors] of the project file, shared by every workstation of the project.
#include "JVMOI.h"

#include <QString>
#include <array>

struct TProjectOptions {
    int32_t PollingPeriod = 500;
    int32_t ControlTimeOut = 5;
    bool ChangeBkColorToPrint = false;
    bool Default_BestFit = false;
    bool LockBottomDock = false;
    bool FullScreen = false;
    bool StatusBarVisible = true;
    bool MainToolBarVisible = true;
    bool AdjustToolBarVisible = true;
    bool MainMenuToolBarVisible = true;
    bool MagnifierToolBarVisible = true;
    bool DisablePlayback = true;
    bool PlaybackAny = true;
    TPasspHead PlaybackPasspHead{0, 0, 0, 0};
    int32_t PlaybackDeltaSec = 300;
    bool PlaybackToolBarVisible = false;
    bool PlugInsMenuInAdjustOnly = false;
    bool ShowMainMenuInNormalMode = false;
    bool FixedBottomDockSiteHeight = false;
    int32_t MinBottomDockSiteHeight = 62;
    int32_t MaxBottomDockSiteHeight = 400;
    bool DisableSomeHotKeysInWorkMode = false;

    TColor AMAColor = 255;
    TColor PMAColor = 16711935;
    TColor NormalColor = 65280;
    TColor PMIColor = 16776960;
    TColor AMIColor = 16777215;

    QString PicturesInitialDir;
    std::array<uint32_t, 16> CustomColors{}; // 0x00BBGGRR
};

TProjectOptions &ProjectOptions();

// Reads every key of the project file (the project the program has open, or the file given);
// an unexpected error stops the reading, the keys not yet read keep their values.
void ReadProjectOptions();
void ReadProjectOptions(const QString &projectFile, TProjectOptions &options);
// Writes the keys into the project file, changing only the HMI's keys and nothing when none
// differs; not silent: an error box on failure.
bool WriteProjectOptions(bool silent);
bool WriteProjectOptions(const QString &projectFile, const TProjectOptions &options, bool silent);

// "$SS$TT$GG$NNNN" and its reading by character positions ("$" means hexadecimal; 0 for a part
// that is not a number).
QString PasspHeadText(const TPasspHead &head);
TPasspHead PasspHeadFromText(const QString &text);
