#pragma once
// The journals' message box and the busy cursor, and the widget side of the data module's build
// profile.
#include <QString>
#include <string>

// The program-wide message box: flags 16 (error), 35 (question, Yes/No/Cancel), 48 (warning), 64
// (information) and 291 (question, Yes/No/Cancel, No as default); answers 1 OK, 2 Cancel, 6 Yes,
// 7 No. The caption gets the profile's prefix.
int DspMessageBox(const std::string &text, const std::string &caption, int flags);

namespace journaldialogs {
// Points the profile's message box and busy cursor at the widgets (a GUI application calls it at
// its start; the caption prefix and the user provider stay the program's own).
void installWidgetProfile();
} // namespace journaldialogs
