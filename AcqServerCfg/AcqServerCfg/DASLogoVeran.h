#pragma once
// TfrmDASLogoVeran: the server configurator's splash window, shown while the program starts
// (unless "nosplash"); its status line tells the step.
#include "CommonUnits/Veransplashform.h"

#include <string>

inline constexpr TVeranSplashProgram kSplashAcqServerCfg{"Сервер сбора", "Сервер сбора", 500, 390};

class TfrmDASLogoVeran : public TfrmVeranSplash {
  public:
    TfrmDASLogoVeran() : TfrmVeranSplash(kSplashAcqServerCfg) { setObjectName("frmDASLogoVeran"); }
};

// Creates and shows the splash once (true) or frees it (false).
void ShowSplash(bool show);
bool IsSplashShown();
// The status line; nothing when no splash is shown.
void SetSplashText(const std::string &text);
TfrmDASLogoVeran *Splash();
