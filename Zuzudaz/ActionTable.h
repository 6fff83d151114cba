#pragma once
// The table of rights actions a program installs beside itself: "<program>.actions", an INI file
// in UTF-8 holding the program's rights strings and icon names:
//
//   [Strings]
//   1099=<built-in action mask>     1100=<application name>     1101=<description>
//   1102=<name of action 0>         1103=<description of action 0>
//   1104=<name of action 1>         1105=...                     (up to 64 actions)
//   [Icons]
//   0=<application icon file>       ZACT0=<icon file of action 0> ...
//
// Icon files are named relative to the table's folder (.ico, or any image Qt reads).
#include <string>
#include <vector>

namespace zuzudaz {

struct ActionEntry {
    std::string name;
    std::string description;
    int id = 0;       // 20 + the action's index
    std::string icon; // .ico bytes, empty when none
};

struct ActionTable {
    bool loaded = false; // the table could be read
    std::string appName; // upper-cased
    std::string description;
    std::string globActMask;
    std::string icon; // application icon, .ico bytes
    std::vector<ActionEntry> actions;
};

constexpr int kFirstActionId = 20;
constexpr int kMaxActions = 64;

// Path of the table of a program file ("JVision", "JVision.exe", "/opt/bin/JVision").
std::string actionTablePath(const std::string &programFile);
// Reads the table of a program file (or a table file given directly).
ActionTable readActionTable(const std::string &programFile);

} // namespace zuzudaz
