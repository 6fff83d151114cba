#pragma once
// Types and tables of the script package: events, variables, scripts, the routine table, the
// default texts and the rights actions; the configuration kept in ControlXML and the colour themes
// kept in the "ScriptThemes" settings node, with their readers and writers (no widgets here).
#include "JVMOI.h"
#include "JVControls.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace platform::script {
class Program;
}

enum TScriptButtonStyle : uint8_t { sbsNormal = 0, sbsFlat = 1, sbsNotVisible = 2 };

// Event numbers (the index into the events and the table EventIDs).
enum TScriptEventKind : int {
    seOnClick = 0,
    seOnTimer = 1,
    seOnMouseDown = 2,
    seOnMouseUp = 3,
    seOnStart = 4,
    seOnMouseMove = 5,
    seOnMnemoShow = 6,
    seOnMnemoHide = 7,
};
constexpr int kScriptEventCount = 8;
// "OnClick", "OnTimer", "OnMouseDown", "OnMouseUp", "OnStart", "OnMouseMove", "OnMnemoShow", "OnMnemoHide".
extern const char *const EventIDs[kScriptEventCount];

struct TScriptEvent {
    bool Enabled = false;
    QString ScriptName;
    int ScriptIndex = -1;
};
using TScriptEvents = std::array<TScriptEvent, kScriptEventCount>;

struct TExtValue {
    float Analog = 0;
    bool Discret = false;
    uint64_t Pointer = 0; // 64 bits: a pointer value of this platform
    QString String;
};

// VarType: 0 unknown, 1 analog, 2 discrete, 3 pointer, 4 string.
enum TScriptVarType : uint8_t { svtUnknown = 0, svtAnalog = 1, svtDiscret = 2, svtPointer = 3, svtString = 4 };
// "неизвестный", "аналоговый", "дискретный", "указатель", "строковый".
extern const char *const VarTypesNames[5];

struct TScriptVar {
    QString VarName;
    QString Comment;
    uint8_t VarType = svtAnalog;
    TExtValue Value;
    TExtValue TestValue;
    bool IsPassport = false;
    TPassp Passp{};
    TPasspHandle Handle = nullptr;
};
using TScriptVarArray = std::vector<TScriptVar>;

// A new variable: empty name and comment, value kind 1, VarType 1, values zero, not bound.
void InitializeVar(TScriptVar &var);
// The first variable of that name (letter case ignored), or -1.
int FindScriptVar(const TScriptVarArray &vars, const QString &name);

struct TSingleScript {
    QString ScriptName;
    QStringList Lines;
    std::shared_ptr<const platform::script::Program> Code; // compiled in memory only, never stored
    QString Language = QStringLiteral("PascalScript");
    bool Changed = false;
    bool Compiled = false;
    int CaretX = 1;
    int CaretY = 1;
};
using TScripts = std::vector<TSingleScript>;

// One row of the routine table: kind, name, parameter text (with its parentheses), result text
// (with its leading colon).
struct TLookupFunc {
    const char *Kind;
    const char *Name;
    const char *Params;
    const char *Result;
};
constexpr int kLookupFunctionCount = 77;
constexpr int kScriptRoutineCount = 30; // rows 0 to 29 are the script object's routines
extern const TLookupFunc LookupFunctions[kLookupFunctionCount];
// The declaration registered with the interpreter: the four parts joined by single spaces.
QString DeclarationText(const TLookupFunc &row);

// The default text of a new script by language (TScriptMould); empty for an unknown language.
QString DefaultScriptText(const QString &language);
// Whether the text is empty or one of the four default texts (line ends of any kind).
bool IsDefaultScriptText(const QString &text);

struct TJVisionAction {
    const char *Name;
    const char *Caption;
};
constexpr int kJVisionActionCount = 9;
extern const TJVisionAction JVisionActions[kJVisionActionCount];

// ----- the configuration of a script object (ControlXML)

struct TScriptConfig {
    QString Caption = QStringLiteral("Скрипт");
    QString Hint = QStringLiteral("Скрипт");
    TScriptButtonStyle ButtonStyle = sbsFlat;
    int Period = 1;
    TFont Font;
    TScriptVarArray Vars;
    TScriptEvents Events;
    TScripts Scripts;
};

// Bounds of what a stored configuration may bring (hostile mimic files).
constexpr int kMaxScriptVars = 4096;
constexpr int kMaxScripts = 1024;
constexpr int kMaxScriptLines = 65536;
constexpr int kMaxStoredText = 1024 * 1024; // characters of one stored text

// Writes the element TovScript with every field, all eight events.
void WriteScriptConfig(const TScriptConfig &cfg, pugi::xml_node controlXml);
// Reads the element TovScript of the node into cfg. A missing required element ends the reading
// (what was read stays; the answer is then false); defaults as the layout gives them.
bool ReadScriptConfig(pugi::xml_node controlXml, TScriptConfig &cfg);

// ----- colour themes

struct THighlightField {
    QString FieldName;
    int32_t BackColor = 0;
    int32_t ForeColor = 0;
    uint8_t FontStyle = 0; // bit 0 bold, 1 italic, 2 underline
};

struct TScriptTheme {
    QString ScriptLanguage;
    TFont Font;
    std::vector<THighlightField> Fields;
    QStringList SampleText;
};
constexpr int kThemeCount = 4;
using TScriptThemes = std::array<TScriptTheme, kThemeCount>; // PascalScript, BasicScript, JScript, C++Script

struct TScriptPreset {
    QString Name;
    std::vector<THighlightField> Fields;
};
using TScriptPresets = std::vector<TScriptPreset>;

// The language of theme index 0..3 ("PascalScript" ...), and the index of a language (0 for any other).
QString ThemeLanguage(int index);
int ThemeIndexOf(const QString &language);
// The field names of a theme by index, in the themes' order.
QStringList ThemeFieldNames(int index);

void BuildDefaultThemes(TScriptThemes &themes);
// Reads the content of the node "ScriptThemes" over the themes (built-in values stay for what
// is missing or unreadable); writes it back whole.
void ReadThemesNode(TScriptThemes &themes, pugi::xml_node node);
void SaveThemesNode(const TScriptThemes &themes, pugi::xml_node node);
void BuildPresets(TScriptPresets &presets);

// The sixteen colours of the standard palette in the theme window's order.
extern const int32_t StandardColors[16];
