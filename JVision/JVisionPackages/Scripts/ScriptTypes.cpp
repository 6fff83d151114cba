/*
 * Holds the fixed tables of a script control and turns its configuration and editor themes into
 * pugixml nodes and back. ReadScriptConfig and WriteScriptConfig cover the control's caption,
 * font, variables, events and scripts; ReadThemesNode and SaveThemesNode cover the colour themes.
 * Both readers go through small helpers that parse one child element, check its range and leave
 * the target alone on failure, while the callers decide whether a failure rejects everything,
 * resets one item or keeps a default. Events, themes and theme fields are matched by position in
 * the file, so the order of the tables is part of the stored format. BuildDefaultThemes has to
 * fill the themes before ReadThemesNode overlays them, because the reader only replaces fields
 * that already exist.
 */
#include "ScriptTypes.h"

#include <charconv>
#include <cmath>
#include <cstring>

// The position here is the slot in TScriptConfig::Events. WriteScriptConfig stores the name as the
// ID attribute, but ReadScriptConfig assigns events by position and does not look at ID, so
// reordering the list would move stored handlers to other events.
const char *const EventIDs[kScriptEventCount] = {"OnClick", "OnTimer",     "OnMouseDown", "OnMouseUp",
                                                 "OnStart", "OnMouseMove", "OnMnemoShow", "OnMnemoHide"};

const char *const VarTypesNames[5] = {"неизвестный", "аналоговый", "дискретный", "указатель", "строковый"};

// Columns are kind, name, parameter list with its parentheses, and result with its leading colon;
// a part that does not apply is an empty string, which DeclarationText relies on. The count
// constant has to change along with the rows: too many rows do not compile, but too few compile
// quietly and leave zeroed entries at the end.
const TLookupFunc LookupFunctions[kLookupFunctionCount] = {
    // the script object's routines
    {"procedure", "Say", "(Text : string)", ""},
    {"function", "ReadAnalog", "(const VarName : string; var Value : single; var Quality : byte)", ": boolean"},
    {"function", "ReadDiscret", "(const VarName : string; var Value : boolean; var Quality : byte)", ": boolean"},
    {"function", "ReadAnalogDT",
     "(const VarName : string; var Value : single; var Quality : byte; var Time : TDateTime)", ": boolean"},
    {"function", "ReadDiscretDT",
     "(const VarName : string; var Value : boolean; var Quality : byte; var Time : TDateTime)", ": boolean"},
    {"function", "ReadString", "(const VarName : string; var Value : string)", ": boolean"},
    {"function", "ReadPointer", "(const VarName : string; var Value : pointer)", ": boolean"},
    {"function", "WriteAnalog", "(const VarName : string; const Value : single; CheckUser : boolean = false)",
     ": boolean"},
    {"function", "WriteDiscret", "(const VarName : string; const Value : boolean; CheckUser : boolean = false)",
     ": boolean"},
    {"function", "WriteString", "(const VarName : string; var Value : string)", ": boolean"},
    {"function", "WritePointer", "(const VarName : string; var Value : pointer)", ": boolean"},
    {"procedure", "GoToMnemo", "(MnemoGUID : string)", ""},
    {"procedure", "GoToNextMnemo", "", ""},
    {"procedure", "GoToPrevMnemo", "", ""},
    {"function", "GetUserName", "", ": string"},
    {"function", "ChangeUser", "", ": boolean"},
    {"function", "GetProjectFileName", "", ": string"},
    {"function", "GetProjectName", "", ": string"},
    {"function", "GetProjectFolder", "", ": string"},
    {"procedure", "ClosePopUpMnemo", "(MnemoGUID : string)", ""},
    {"function", "MnemoExists", "(MnemoGUID : string)", ": boolean"},
    {"function", "IsPopUpMnemo", "(MnemoGUID : string)", ": boolean"},
    {"function", "MessageBox", "(Text : string; Caption: string; Flags: Longint)", ": Integer"},
    {"function", "ZuzudazCheckAction", "(Action : String; ShowDialog : boolean = false; ShowDenyMB : boolean = true)",
     ": boolean"},
    {"function", "AddEventToAnalogControlGroup", "(EventText : string)", ": boolean"},
    {"function", "AddEventToDisControlGroup", "(EventText : string)", ": boolean"},
    {"function", "AddUserEvent", "(UserGroupName : string; Text : String)", ": boolean"},
    {"function", "FileExists", "(const FileName: string)", ": Boolean"},
    {"function", "DirectoryExists", "(const Directory: string)", ": Boolean"},
    {"function", "FormatToStr", "(const Value : extended; const Digits : integer)", ": string"},
    // the standard functions of the interpreter (completion and parameter hints only)
    {"function", "IntToStr", "(i: Integer)", ": String"},
    {"function", "FloatToStr", "(e: Extended)", ": String"},
    {"function", "DateToStr", "(e: Extended)", ": String"},
    {"function", "TimeToStr", "(e: Extended)", ": String"},
    {"function", "DateTimeToStr", "(e: Extended)", ": String"},
    {"function", "VarToStr", "(v: Variant)", ": String"},
    {"function", "StrToInt", "(s: String)", ": Integer"},
    {"function", "StrToFloat", "(s: String)", ": Extended"},
    {"function", "StrToDate", "(s: String)", ": TDateTime"},
    {"function", "StrToTime", "(s: String)", ": TDateTime"},
    {"function", "StrToDateTime", "(s: String)", ": TDateTime"},
    {"function", "Format", "(Fmt: String; Args: array)", ": String"},
    {"function", "FormatFloat", "(Fmt: String; Value: Extended)", ": String"},
    {"function", "FormatDateTime", "(Fmt: String; DateTime: TDateTime)", ": String"},
    {"function", "FormatMaskText", "(EditMask: string; Value: string)", ": string"},
    {"function", "EncodeDate", "(Year, Month, Day: Word)", ": TDateTime"},
    {"procedure", "DecodeDate", "(const DateTime: TDateTime; var Year, Month, Day: Word)", ""},
    {"function", "EncodeTime", "(Hour, Min, Sec, MSec: Word)", ": TDateTime"},
    {"procedure", "DecodeTime", "(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)", ""},
    {"function", "Date", "", ": TDateTime"},
    {"function", "Time", "", ": TDateTime"},
    {"function", "Now", "", ": TDateTime"},
    {"function", "DayOfWeek", "(aDate: TDateTime)", ": Integer"},
    {"function", "IsLeapYear", "(Year: Word)", ": Boolean"},
    {"function", "DaysInMonth", "(nYear, nMonth: Integer)", ": Integer"},
    {"procedure", "SetLength", "(var S: Variant; L: Integer)", ""},
    {"function", "Round", "(e: Extended)", ": Integer"},
    {"function", "Trunc", "(e: Extended)", ": Integer"},
    {"function", "Int", "(e: Extended)", ": Extended"},
    {"function", "Frac", "(X: Extended)", ": Extended"},
    {"function", "Sqrt", "(e: Extended)", ": Extended"},
    {"function", "Abs", "(e: Extended)", ": Extended"},
    {"function", "Sin", "(e: Extended)", ": Extended"},
    {"function", "Cos", "(e: Extended)", ": Extended"},
    {"function", "ArcTan", "(X: Extended)", ": Extended"},
    {"function", "Tan", "(X: Extended)", ": Extended"},
    {"function", "Exp", "(X: Extended)", ": Extended"},
    {"function", "Ln", "(X: Extended)", ": Extended"},
    {"function", "Pi", "", ": Extended"},
    {"procedure", "Inc", "(var i: Integer; incr: Integer = 1)", ""},
    {"procedure", "Dec", "(var i: Integer; decr: Integer = 1)", ""},
    {"procedure", "RaiseException", "(Param: String)", ""},
    {"procedure", "Randomize", "", ""},
    {"function", "Random", "(Range: Integer = 0)", ": Variant"},
    {"function", "ValidInt", "(cInt: String)", ": Boolean"},
    {"function", "ValidFloat", "(cFlt: String)", ": Boolean"},
    {"function", "ValidDate", "(cDate: String)", ": Boolean"},
};

// The three separators are added even around empty parts. The row for Say gives "procedure Say
// (Text : string) " with a trailing space, and the row for Now gives "function Now  : TDateTime"
// with two spaces in the middle.
QString DeclarationText(const TLookupFunc &row) {
    return QString::fromUtf8(row.Kind) + u' ' + QString::fromUtf8(row.Name) + u' ' + QString::fromUtf8(row.Params) +
           u' ' + QString::fromUtf8(row.Result);
}

// Pairs of a Latin identifier and its Russian caption. As with the function table, the count
// constant must follow the number of rows.
const TJVisionAction JVisionActions[kJVisionActionCount] = {
    {"RunApplication", "Запуск приложения"},
    {"CloseApplication", "Закрытие приложения"},
    {"RunCopy", "Запуск копии приложения"},
    {"EditMode", "Режим редактирования"},
    {"EditAdvancedMode", "Расширенный режим редактирования"},
    {"DC", "Дискретное управление"},
    {"AC", "Аналоговое управление"},
    {"ScrMode", "Изменение режима отображения"},
    {"EngMnem", "Инженерные мнемосхемы"},
};

// The language is compared exactly, case included, and an unknown one gives an empty string. The
// templates use CRLF line ends, so a comparison with text from elsewhere has to normalise line
// ends first, as IsDefaultScriptText does. Changing a template also means that scripts still
// holding the old one stop counting as default.
QString DefaultScriptText(const QString &language) {
    if (language == u"PascalScript")
        return QStringLiteral("{Pascal script}\r\nbegin\r\n  With JVScript do begin\r\n\r\n  end;\r\nend.");
    if (language == u"BasicScript")
        return QStringLiteral("'Basic script");
    if (language == u"JScript")
        return QStringLiteral("//Java script");
    if (language == u"C++Script")
        return QStringLiteral("//C++ script\r\n{\r\n}");
    return {};
}

// True for blank text and for the untouched template of any of the four languages, whichever
// language the script itself is set to. Apart from line ends the match is exact: a template with
// one extra newline at its end counts as edited.
bool IsDefaultScriptText(const QString &text) {
    QString t = text;
    // CRLF pairs go first, then lone CRs. In the other order "{\r\n}" would become "{\n\n}" and no
    // longer match a template.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    // Trimming serves this blank test only; t keeps its outer whitespace for the comparison below.
    if (t.trimmed().isEmpty())
        return true;
    for (const char *lang : {"PascalScript", "BasicScript", "JScript", "C++Script"}) {
        QString d = DefaultScriptText(QString::fromLatin1(lang));
        d.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (t == d)
            return true;
    }
    return false;
}

// Puts a variable into the state the reader starts from: an analog variable with value type 1 and
// the rest cleared. readVariable depends on it, since a missing VarType element leaves the type
// set here.
void InitializeVar(TScriptVar &v) {
    v = TScriptVar();
    // Clears the bytes of the structure, padding included, so Passp must stay a plain structure
    // without members that own memory. It has to come before ValueType is set, or it would wipe
    // that value.
    std::memset(&v.Passp, 0, sizeof v.Passp);
    v.Passp.ValueType = 1;
    v.VarType = svtAnalog;
}

// Linear search that ignores case and returns the first match, so of "Temp" and "TEMP" only the
// earlier one can be found. The result is -1 when nothing matches, which a caller must check
// before using it as an index.
int FindScriptVar(const TScriptVarArray &vars, const QString &name) {
    for (size_t i = 0; i < vars.size(); ++i)
        if (vars[i].VarName.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// ----- reading and writing

namespace {

// A missing node yields an empty string, because pugixml returns empty text for a null node, so
// callers that need to tell missing from empty test the node themselves. The limit counts UTF-16
// units after decoding, not bytes in the file: a Cyrillic letter counts as one although it takes
// two bytes in UTF-8.
QString textOf(pugi::xml_node n) {
    QString s = QString::fromUtf8(n.text().get());
    return s.size() > kMaxStoredText ? s.left(kMaxStoredText) : s;
}

// Reads a decimal integer and accepts it only within lo..hi, both ends included. A missing
// element, stray characters, an empty value or a value out of range returns false and leaves out
// unchanged, so callers can narrow the result with a plain cast once the call succeeds.
bool readInt(pugi::xml_node parent, const char *name, int64_t lo, int64_t hi, int64_t &out) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        return false;
    QString s = QString::fromUtf8(n.text().get()).trimmed();
    bool ok = false;
    qlonglong v = s.toLongLong(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Separate from readInt because values above the signed 64-bit maximum are valid here; any number
// that fits 64 unsigned bits passes, with no narrower range.
bool readUnsigned(pugi::xml_node parent, const char *name, uint64_t &out) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        return false;
    bool ok = false;
    qulonglong v = QString::fromUtf8(n.text().get()).trimmed().toULongLong(&ok, 10);
    if (!ok)
        return false;
    out = v;
    return true;
}

// Accepts only the two words, in any letter case, so the "True" and "False" written by childBool
// read back. A numeric "1" or "0" is refused and out keeps its value.
bool readBool(pugi::xml_node parent, const char *name, bool &out) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        return false;
    QString s = QString::fromUtf8(n.text().get()).trimmed();
    if (s.compare(u"true", Qt::CaseInsensitive) == 0)
        out = true;
    else if (s.compare(u"false", Qt::CaseInsensitive) == 0)
        out = false;
    else
        return false;
    return true;
}

// "." or "," as the decimal separator (a file keeps the separator of the locale it was written
// under), exponents.
bool readFloat(pugi::xml_node parent, const char *name, float &out) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        return false;
    QString s = QString::fromUtf8(n.text().get()).trimmed();
    // Handles a decimal comma only: "1,5" becomes "1.5", while "1.234,5" becomes "1.234.5" and is
    // refused by the conversion below.
    s.replace(u',', u'.');
    bool ok = false;
    double d = s.toDouble(&ok);
    // The bound is the largest finite single. Checking it as a double matters because casting a
    // larger double to float has undefined behaviour; infinities and NaN are refused as well.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38)
        return false;
    out = static_cast<float>(d);
    return true;
}

void child(pugi::xml_node parent, const char *name, const QString &value) {
    parent.append_child(name).text().set(value.toUtf8().constData());
}
// Small unsigned fields such as StationID convert to long long here and are written as digits: 65
// gives "65", not the letter A.
void child(pugi::xml_node parent, const char *name, long long value) {
    child(parent, name, QString::number(value));
}
// Needs its own name: a bool passed to child would convert to long long and be written as 1 or 0,
// which readBool does not accept.
void childBool(pugi::xml_node parent, const char *name, bool value) {
    child(parent, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

// The shortest text that reads back to the same single, "." as separator.
QString floatText(float f) {
    // Large enough for each form chosen below: fixed notation is limited to magnitudes from 1e-5
    // up to 1e15, and other values take the short scientific form.
    char buf[64];
    std::to_chars_result r;
    float a = std::fabs(f);
    // Zero is named separately because it lies below the lower bound and would otherwise come out
    // in scientific form. So 0.1 gives "0.1" and 1e20 gives "1e+20"; readFloat parses both forms.
    if (f == 0 || (a >= 1e-5f && a < 1e15f))
        r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    // to_chars does not add a terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

// The five parts of a font in order; the first part that fails ends the filling.
void readFont(pugi::xml_node n, TFont &font) {
    // Parts after the first bad one keep what the caller had put in font, so the caller sets the
    // defaults beforehand. With a good Name and Size but an unreadable Color, name and size are
    // taken while colour, style and charset stay as they were. A missing Name leaves the whole
    // font alone.
    if (!n)
        return;
    pugi::xml_node name = n.child("Name");
    if (!name)
        return;
    font.Name = textOf(name);
    int64_t v = 0;
    if (!readInt(n, "Size", -4096, 4096, v))
        return;
    font.Size = static_cast<int>(v);
    // The range covers both ways of writing a 32-bit colour, signed and unsigned. The casts below
    // fold them together: 4294967295 and -1 give the same colour value.
    if (!readInt(n, "Color", INT32_MIN, UINT32_MAX, v))
        return;
    font.Color = TColor(static_cast<int32_t>(static_cast<uint32_t>(v)));
    if (!readInt(n, "Style", 0, 255, v))
        return;
    // Values up to 255 are accepted, but only the low four bits are kept, so 255 is stored as 15.
    font.Style = TFontStyles(static_cast<int>(v & 0x0F));
    if (!readInt(n, "Charset", 0, 255, v))
        return;
    font.Charset = static_cast<int>(v);
}

// Writes the five parts that readFont expects, under the same element names. The order of the
// elements does not matter to the reader, which looks them up by name.
void writeFont(pugi::xml_node parent, const TFont &font) {
    pugi::xml_node f = parent.append_child("Font");
    child(f, "Name", font.Name);
    child(f, "Size", font.Size);
    child(f, "Color", static_cast<long long>(font.Color.Value));
    child(f, "Style", static_cast<long long>(font.Style.toInt()));
    child(f, "Charset", font.Charset);
}

// Fills one variable, which must already have been through InitializeVar. False means that one of
// the six required passport elements was missing or out of range; in that case v has not been
// touched.
bool readVariable(pugi::xml_node n, TScriptVar &v) {
    int64_t station, type, valueType, id, group, varType;
    bool isPassp = false;
    // The ranges match the widths of the fields they are cast to below, 8 bits for most and 16 for
    // PassportID. The locals have no initial values, so they may be used only after the whole
    // chain has succeeded.
    if (!readInt(n, "StationID", 0, 255, station) || !readInt(n, "PassportType", 0, 255, type) ||
        !readInt(n, "ValueType", 0, 255, valueType) || !readInt(n, "PassportID", 0, 65535, id) ||
        !readInt(n, "GroupID", 0, 255, group) || !readBool(n, "IsPassport", isPassp))
        return false;
    v.Passp.Head.StationID = static_cast<uint8_t>(station);
    v.Passp.Head.PasspType = static_cast<uint8_t>(type);
    v.Passp.ValueType = static_cast<uint8_t>(valueType);
    v.Passp.Head.PasspID = static_cast<uint16_t>(id);
    v.Passp.Head.GroupID = static_cast<uint8_t>(group);
    v.IsPassport = isPassp;
    // Optional, unlike the elements above: when it is missing or invalid the type set by
    // InitializeVar remains and the variable is still accepted.
    if (readInt(n, "VarType", 0, 255, varType))
        v.VarType = static_cast<uint8_t>(varType);
    v.VarName = textOf(n.child("VarName"));
    v.Comment = textOf(n.child("Comment"));
    // Collected in a temporary so that the test value is taken whole or not at all. If Analog
    // parses but Discret does not, the parsed number is dropped and the default value is used, and
    // the variable itself still loads.
    TExtValue t;
    pugi::xml_node tv = n.child("TestValue");
    uint64_t p = 0;
    if (tv && readFloat(tv, "Analog", t.Analog) && readBool(tv, "Discret", t.Discret) && readUnsigned(tv, "Pointer", p)) {
        t.Pointer = p;
        t.String = textOf(tv.child("String"));
        v.TestValue = t;
    } else {
        v.TestValue = TExtValue();
    }
    return true;
}

// Both values are parsed into locals before e is changed, so a false result leaves e as it was.
// ScriptName may be absent and then becomes empty.
bool readEvent(pugi::xml_node n, TScriptEvent &e) {
    bool enabled = false;
    int64_t index = 0;
    if (!n || !readBool(n, "Enabled", enabled) || !readInt(n, "ScriptIndex", INT32_MIN, INT32_MAX, index))
        return false;
    e.Enabled = enabled;
    e.ScriptName = textOf(n.child("ScriptName"));
    e.ScriptIndex = static_cast<int>(index);
    return true;
}

} // namespace

// Fills cfg as it goes and returns false at the first missing or invalid required part, so after a
// failure cfg holds a mix of new and earlier data and should not be used. Required are General,
// Style, ScriptVars with valid variables, Scripts, and a ScriptText in each script that is read;
// the other parts fall back to defaults.
bool ReadScriptConfig(pugi::xml_node controlXml, TScriptConfig &cfg) {
    pugi::xml_node root = controlXml.child("TovScript");
    // A missing TovScript needs no test of its own: looking up a child of a null node gives a null
    // node again, which the next check catches.
    pugi::xml_node general = root.child("General");
    if (!general)
        return false;
    // The default caption stands in only for a missing element. An empty Caption element stays
    // empty.
    pugi::xml_node caption = general.child("Caption");
    cfg.Caption = caption ? textOf(caption) : QStringLiteral("Скрипт");
    cfg.Hint = textOf(general.child("Hint"));
    int64_t v = 0;
    if (!readInt(general, "Style", 0, 2, v))
        return false;
    cfg.ButtonStyle = static_cast<TScriptButtonStyle>(v);
    // Reset first because readFont leaves alone what it cannot read; otherwise parts of the font
    // held by cfg before the call would survive.
    cfg.Font = TFont();
    readFont(general.child("Font"), cfg.Font);
    cfg.Period = readInt(general, "Period", INT32_MIN, INT32_MAX, v) ? static_cast<int>(v) : 1;
    // Covers a stored zero or negative period, so after loading the period is at least 1.
    if (cfg.Period <= 0)
        cfg.Period = 1;

    pugi::xml_node vars = general.child("ScriptVars");
    if (!vars)
        return false;
    // Nodes are gathered first so that the array can be sized once. Variables past kMaxScriptVars
    // are ignored rather than treated as an error, and an invalid one among them does no harm
    // because it is not parsed.
    std::vector<pugi::xml_node> varNodes;
    for (pugi::xml_node n : vars.children("Variable"))
        if (static_cast<int>(varNodes.size()) < kMaxScriptVars)
            varNodes.push_back(n);
    cfg.Vars.assign(varNodes.size(), TScriptVar());
    for (TScriptVar &var : cfg.Vars)
        InitializeVar(var);
    // One bad variable rejects the whole configuration, whereas a bad event further down is only
    // reset.
    for (size_t i = 0; i < varNodes.size(); ++i)
        if (!readVariable(varNodes[i], cfg.Vars[i]))
            return false;

    // Clears earlier events first: the ScriptEvents section is optional, and a file with fewer
    // entries than slots fills just the leading ones.
    cfg.Events = TScriptEvents();
    if (pugi::xml_node events = general.child("ScriptEvents")) {
        std::vector<pugi::xml_node> nodes;
        for (pugi::xml_node n : events.children("Event"))
            if (nodes.size() < kScriptEventCount)
                nodes.push_back(n);
        // The n-th Event element fills slot n. A bad one still uses up its slot, which goes back
        // to the default, so the events after it keep their places.
        for (size_t i = 0; i < nodes.size(); ++i)
            if (!readEvent(nodes[i], cfg.Events[i]))
                cfg.Events[i] = TScriptEvent();
    }

    pugi::xml_node scripts = general.child("Scripts");
    if (!scripts)
        return false;
    std::vector<pugi::xml_node> scriptNodes;
    for (pugi::xml_node n : scripts.children("Script"))
        if (static_cast<int>(scriptNodes.size()) < kMaxScripts)
            scriptNodes.push_back(n);
    cfg.Scripts.assign(scriptNodes.size(), TSingleScript());
    for (size_t i = 0; i < scriptNodes.size(); ++i) {
        pugi::xml_node s = scriptNodes[i];
        TSingleScript &sc = cfg.Scripts[i];
        pugi::xml_node name = s.child("ScriptName");
        // A script without a name is taken as the OnClick script, and one without a language, just
        // below, as PascalScript.
        sc.ScriptName = name ? textOf(name) : QStringLiteral("OnClick");
        pugi::xml_node lang = s.child("ScriptLanguage");
        sc.Language = lang ? textOf(lang) : QStringLiteral("PascalScript");
        pugi::xml_node text = s.child("ScriptText");
        if (!text)
            return false;
        qsizetype total = 0;
        for (pugi::xml_node l : text.children("Line")) {
            // The size is tested before a line is added, so the total may pass the limit by one
            // line, itself cut to kMaxStoredText by textOf. Reaching either limit drops the
            // remaining lines, and loading goes on with the next script.
            if (sc.Lines.size() >= kMaxScriptLines || total > 4 * kMaxStoredText)
                break;
            QString line = textOf(l);
            total += line.size();
            sc.Lines.push_back(line);
        }
    }
    return true;
}

// Appends a new TovScript and does not remove an existing one. ReadScriptConfig takes the first it
// finds, so controlXml should not already contain one, or the old settings would be read back.
void WriteScriptConfig(const TScriptConfig &cfg, pugi::xml_node controlXml) {
    pugi::xml_node root = controlXml.append_child("TovScript");
    pugi::xml_node g = root.append_child("General");
    child(g, "Caption", cfg.Caption);
    child(g, "Hint", cfg.Hint);
    child(g, "Style", static_cast<long long>(cfg.ButtonStyle));
    child(g, "Period", cfg.Period);
    writeFont(g, cfg.Font);
    pugi::xml_node vars = g.append_child("ScriptVars");
    for (const TScriptVar &v : cfg.Vars) {
        pugi::xml_node n = vars.append_child("Variable");
        child(n, "StationID", v.Passp.Head.StationID);
        child(n, "PassportType", v.Passp.Head.PasspType);
        child(n, "ValueType", v.Passp.ValueType);
        child(n, "PassportID", v.Passp.Head.PasspID);
        child(n, "GroupID", v.Passp.Head.GroupID);
        child(n, "VarType", v.VarType);
        child(n, "VarName", v.VarName);
        child(n, "Comment", v.Comment);
        childBool(n, "IsPassport", v.IsPassport);
        pugi::xml_node t = n.append_child("TestValue");
        child(t, "Analog", floatText(v.TestValue.Analog));
        childBool(t, "Discret", v.TestValue.Discret);
        child(t, "String", v.TestValue.String);
        // Converted to text here instead of passing through the long long overload, because
        // readUnsigned accepts values beyond the signed range.
        child(t, "Pointer", QString::number(v.TestValue.Pointer));
    }
    pugi::xml_node events = g.append_child("ScriptEvents");
    // Writes a node for each slot, including disabled or empty ones. Leaving some out would shift
    // the later events when they are read by position.
    for (int i = 0; i < kScriptEventCount; ++i) {
        const TScriptEvent &e = cfg.Events[static_cast<size_t>(i)];
        pugi::xml_node n = events.append_child("Event");
        n.append_attribute("ID").set_value(EventIDs[i]);
        childBool(n, "Enabled", e.Enabled);
        child(n, "ScriptName", e.ScriptName);
        child(n, "ScriptIndex", e.ScriptIndex);
    }
    pugi::xml_node scripts = g.append_child("Scripts");
    for (const TSingleScript &s : cfg.Scripts) {
        pugi::xml_node n = scripts.append_child("Script");
        child(n, "ScriptName", s.ScriptName);
        child(n, "ScriptLanguage", s.Language);
        pugi::xml_node text = n.append_child("ScriptText");
        for (const QString &l : s.Lines)
            child(text, "Line", l);
    }
}

// ----- themes

namespace {
// Colours have red in the lowest byte and blue in the third, the Windows order and not that of
// HTML: clRed is 0x0000FF and clBlue is 0xFF0000. Swap the bytes when taking a colour from a web
// notation.
constexpr int32_t clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                  clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                  clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                  clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

const char *const kPascalSample[] = {"",
                                     "function Example: boolean;",
                                     "{Пример скрипта на Паскале}",
                                     "var",
                                     "  i: integer;",
                                     "  s: string;",
                                     "begin",
                                     "  Result := false;",
                                     "  i := 12345;",
                                     "  s := 'Это строка';",
                                     "end;"};
const char *const kBasicSample[] = {"' Пример скрипта на Basic",
                                    "Dim Stream",
                                    "Set Stream = New TFileStream(\"Example.txt\", fmCreate)",
                                    "Stream.WriteString \"Первая строка\"",
                                    "Stream.WriteString \"Вторая строка\"",
                                    "Stream.Free"};
const char *const kJScriptSample[] = {"",
                                      "//Пример скрипта на Java",
                                      "function ButtonClick(Sender)",
                                      "{",
                                      "  ShowMessage(\"Нажата кнопка\");",
                                      "}",
                                      "",
                                      "function FormMouseMove(Sender, Shift, X, Y)",
                                      "{",
                                      "  Form.Caption = \"X = \" + X + \", Y = \" + Y;",
                                      "}",
                                      "",
                                      "var Form = new TForm(Application);",
                                      "Form.Caption = \"Пример\";",
                                      "var Button = new TButton(Form);",
                                      "Button.Caption = \"Кнопка\";",
                                      "Button.OnClick = ButtonClick;",
                                      "Form.OnMouseMove = FormMouseMove;",
                                      "Form.ShowModal();"};
const char *const kCppSample[] = {"",
                                  "//Пример скрипта на C++",
                                  "TButton Button;",
                                  "",
                                  "void ButtonMouseMove(TObject Sender, variant Shift, int X, int Y)",
                                  "{",
                                  "  Button.Caption = IntToStr(X) + \":\" + IntToStr(Y);",
                                  "}",
                                  "",
                                  "{",
                                  "  Button = new TButton(JVScript.Parent);",
                                  "  Button.Caption = \"Кнопка\";",
                                  "  Button.OnMouseMove = &ButtonMouseMove;",
                                  "}"};

// Takes the array by reference so that its length N is deduced; with a plain pointer the loop
// could not know where the sample ends.
template <size_t N> QStringList lines(const char *const (&l)[N]) {
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

// Text colour for a field in the default themes. Names not listed, such as Float, Hex or
// Identifier, get yellow, so a new field name needs no entry here unless it should stand out.
int32_t defaultFore(const QString &field) {
    if (field == u"Comment")
        return clSilver;
    if (field == u"Key" || field == u"NonReservedKey")
        return clWhite;
    if (field == u"Number")
        return clAqua;
    if (field == u"String")
        return clLime;
    return clYellow;
}

void readThemeFont(pugi::xml_node n, TFont &font) { readFont(n, font); }

} // namespace

// The order differs from the constants above: silver is at index 7 and grey at 8. Code that keeps
// an index into this array depends on that order.
const int32_t StandardColors[16] = {clBlack, clMaroon, clGreen,  clOlive, clNavy, clPurple,  clTeal, clSilver,
                                    clGray,  clRed,    clLime,   clYellow, clBlue, clFuchsia, clAqua, clWhite};

// Order shared with ThemeFieldNames and with the sample texts assigned in BuildDefaultThemes. An
// index out of range gives an empty string.
QString ThemeLanguage(int index) {
    static const char *const names[kThemeCount] = {"PascalScript", "BasicScript", "JScript", "C++Script"};
    return index >= 0 && index < kThemeCount ? QString::fromLatin1(names[index]) : QString();
}

int ThemeIndexOf(const QString &language) {
    for (int i = 0; i < kThemeCount; ++i)
        if (ThemeLanguage(i) == language)
            return i;
    // An unknown or differently cased language falls back to theme 0, PascalScript, so the result
    // can be used as an index without a check but does not show whether the language was known.
    return 0;
}

// The order and number of names set the slots that ReadThemesNode overlays by position. Add new
// names at the end: with one inserted at the front of theme 1, a file saved with the seven old
// fields would overwrite slots 0 to 6, names included, and leave "Symbol" twice and the new name
// gone.
QStringList ThemeFieldNames(int index) {
    switch (index) {
    case 0: return {"Char", "Comment", "Float", "Hex", "Identifier", "Key", "Number", "Space", "String", "Symbol"};
    case 1: return {"Comment", "Identifier", "Key", "Number", "Space", "String", "Symbol"};
    case 2: return {"Comment", "Event", "Identifier", "Key", "NonReservedKey", "Number", "Space", "String", "Symbol"};
    case 3:
        return {"Char", "Comment", "Float", "Hex", "Identifier", "Key", "Number", "Space", "String", "Symbol",
                "Invalid", "Octal"};
    default: return {};
    }
}

void BuildDefaultThemes(TScriptThemes &themes) {
    for (int i = 0; i < kThemeCount; ++i) {
        TScriptTheme &t = themes[static_cast<size_t>(i)];
        // Starting from an empty theme keeps a repeated call from appending the fields a second
        // time.
        t = TScriptTheme();
        t.ScriptLanguage = ThemeLanguage(i);
        t.Font.Name = QStringLiteral("Courier New");
        t.Font.Size = 12;
        t.Font.Style = TFontStyles();
        // Each field starts on a navy background with font style 0.
        for (const QString &f : ThemeFieldNames(i))
            t.Fields.push_back({f, clNavy, defaultFore(f), 0});
    }
    themes[0].SampleText = lines(kPascalSample);
    themes[1].SampleText = lines(kBasicSample);
    themes[2].SampleText = lines(kJScriptSample);
    themes[3].SampleText = lines(kCppSample);
}

// Overlays stored themes on those already in memory; without a Themes node nothing changes. The
// first stored theme goes to slot 0 whatever its ScriptLanguage says, and that attribute then
// replaces the language of the slot.
void ReadThemesNode(TScriptThemes &themes, pugi::xml_node node) {
    pugi::xml_node all = node.child("Themes");
    if (!all)
        return;
    int index = 0;
    for (pugi::xml_node t : all.children("Theme")) {
        if (index >= kThemeCount)
            break;
        TScriptTheme &theme = themes[static_cast<size_t>(index++)];
        // an unreadable part ends this theme's reading; the next theme is read
        if (pugi::xml_attribute a = t.attribute("ScriptLanguage"))
            theme.ScriptLanguage = QString::fromUtf8(a.value()).left(64);
        // A SampleText element replaces the whole sample, so an empty one clears it. Without the
        // element the existing sample stays.
        if (pugi::xml_node sample = t.child("SampleText")) {
            QStringList l;
            for (pugi::xml_node line : sample.children("Line")) {
                if (l.size() >= kMaxScriptLines)
                    break;
                l << textOf(line);
            }
            theme.SampleText = l;
        }
        readThemeFont(t.child("Font"), theme.Font);
        pugi::xml_node fields = t.child("Fields");
        size_t k = 0;
        bool bad = false;
        for (pugi::xml_node f : fields.children("Field")) {
            // Fields already in the theme set the limit and extra stored ones are ignored. A theme
            // with an empty field list therefore takes no colours at all, which is why
            // BuildDefaultThemes has to run first.
            if (k >= theme.Fields.size())
                break;
            // Works on a copy that is put back only after all parts have parsed, so a bad field
            // leaves its slot unchanged. Fields before it keep their stored values, and those
            // after it keep the ones they had.
            THighlightField h = theme.Fields[k];
            int64_t back = 0, fore = 0, style = 0;
            if (!f.child("FieldName") || !readInt(f, "BackColor", INT32_MIN, UINT32_MAX, back) ||
                !readInt(f, "ForeColor", INT32_MIN, UINT32_MAX, fore) || !readInt(f, "FontStyle", 0, 255, style)) {
                bad = true;
                break;
            }
            h.FieldName = textOf(f.child("FieldName")).left(64);
            // As with font colours, the signed and unsigned forms of the same 32 bits give one
            // value, so the negative numbers SaveThemesNode may write read back unchanged.
            h.BackColor = static_cast<int32_t>(static_cast<uint32_t>(back));
            h.ForeColor = static_cast<int32_t>(static_cast<uint32_t>(fore));
            h.FontStyle = static_cast<uint8_t>(style);
            theme.Fields[k++] = h;
        }
        (void)bad;
    }
}

// Writes themes and fields in array order, the order ReadThemesNode relies on. The language is
// stored as an attribute and the rest as child elements.
void SaveThemesNode(const TScriptThemes &themes, pugi::xml_node node) {
    // Removes all children of the node, not just an old Themes element, so that saving twice does
    // not leave two copies. The node must therefore hold nothing else worth keeping; its
    // attributes are not touched.
    while (node.first_child())
        node.remove_child(node.first_child());
    pugi::xml_node all = node.append_child("Themes");
    for (const TScriptTheme &t : themes) {
        pugi::xml_node n = all.append_child("Theme");
        n.append_attribute("ScriptLanguage").set_value(t.ScriptLanguage.toUtf8().constData());
        pugi::xml_node sample = n.append_child("SampleText");
        for (const QString &l : t.SampleText)
            child(sample, "Line", l);
        writeFont(n, t.Font);
        pugi::xml_node fields = n.append_child("Fields");
        for (const THighlightField &f : t.Fields) {
            pugi::xml_node x = fields.append_child("Field");
            child(x, "FieldName", f.FieldName);
            child(x, "BackColor", static_cast<long long>(f.BackColor));
            child(x, "ForeColor", static_cast<long long>(f.ForeColor));
            child(x, "FontStyle", static_cast<long long>(f.FontStyle));
        }
    }
}

// Builds five colour presets from one table, turning its columns into presets. Column p of each
// row belongs to names[p], so "Comment" in "Twilight", column 2, is silver on black with style I.
void BuildPresets(TScriptPresets &presets) {
    // Separate bits of the style value, so a cell could combine them as B | I, which is 3.
    constexpr uint8_t B = 1, I = 2;
    struct Cell {
        int32_t back, fore;
        uint8_t style;
    };
    struct Row {
        const char *field;
        Cell cells[5];
    };
    // The rows cover all field names that ThemeFieldNames returns for its four themes, so a name
    // added there needs a row here to get preset colours. Another preset needs a sixth cell in
    // each row, a sixth name, and larger sizes for both arrays and the loop below.
    static const Row rows[] = {
        {"Char", {{clNavy, clYellow, 0}, {clWhite, clNavy, 0}, {clBlack, clNavy, 0}, {clAqua, clPurple, 0}, {clWhite, clBlack, 0}}},
        {"Comment", {{clNavy, clSilver, 0}, {clWhite, clNavy, I}, {clBlack, clSilver, I}, {clAqua, clTeal, I}, {clWhite, clGreen, 0}}},
        {"Float", {{clNavy, clYellow, 0}, {clWhite, clNavy, 0}, {clBlack, clFuchsia, 0}, {clAqua, clOlive, 0}, {clWhite, clBlack, 0}}},
        {"Hex", {{clNavy, clYellow, 0}, {clWhite, clNavy, 0}, {clBlack, clFuchsia, 0}, {clAqua, clOlive, 0}, {clWhite, clBlack, 0}}},
        {"Identifier", {{clNavy, clYellow, 0}, {clWhite, clBlack, 0}, {clBlack, clWhite, 0}, {clAqua, clBlue, 0}, {clWhite, clBlack, 0}}},
        {"Key", {{clNavy, clWhite, 0}, {clWhite, clBlack, B}, {clBlack, clAqua, B}, {clAqua, clBlack, B}, {clWhite, clBlue, 0}}},
        {"Number", {{clNavy, clAqua, 0}, {clWhite, clNavy, 0}, {clBlack, clFuchsia, 0}, {clAqua, clOlive, 0}, {clWhite, clBlack, 0}}},
        {"Space", {{clNavy, clYellow, 0}, {clWhite, clBlack, 0}, {clBlack, clWhite, 0}, {clAqua, clBlack, 0}, {clWhite, clBlack, 0}}},
        {"String", {{clNavy, clLime, 0}, {clWhite, clNavy, 0}, {clBlack, clYellow, 0}, {clAqua, clPurple, 0}, {clWhite, clBlack, 0}}},
        {"Symbol", {{clNavy, clYellow, 0}, {clWhite, clBlack, 0}, {clBlack, clAqua, 0}, {clAqua, clBlack, 0}, {clWhite, clBlack, 0}}},
        {"Invalid", {{clNavy, clYellow, 0}, {clWhite, clBlack, 0}, {clBlack, clRed, 0}, {clAqua, clRed, 0}, {clWhite, clBlack, 0}}},
        {"Octal", {{clNavy, clYellow, 0}, {clNavy, clYellow, 0}, {clBlack, clFuchsia, 0}, {clAqua, clMaroon, 0}, {clWhite, clBlack, 0}}},
        {"Event", {{clNavy, clYellow, 0}, {clWhite, clNavy, I}, {clBlack, clYellow, I}, {clAqua, clBlack, I}, {clWhite, clBlack, 0}}},
        {"NonReservedKey", {{clNavy, clYellow, 0}, {clWhite, clBlack, B}, {clBlack, clAqua, B}, {clNavy, clBlack, B}, {clWhite, clBlue, 0}}},
    };
    static const char *const names[5] = {"Классический Паскаль", "Delphi Defaults", "Twilight", "Ocean",
                                         "Visual Studio (TM)"};
    // Earlier content is dropped, so calling this again rebuilds the list instead of doubling it.
    presets.clear();
    for (int p = 0; p < 5; ++p) {
        TScriptPreset preset;
        preset.Name = QString::fromUtf8(names[p]);
        for (const Row &r : rows)
            preset.Fields.push_back({QString::fromLatin1(r.field), r.cells[p].back, r.cells[p].fore, r.cells[p].style});
        presets.push_back(std::move(preset));
    }
}
