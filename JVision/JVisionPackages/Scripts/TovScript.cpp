/*
 * Drives a mimic button whose user-written scripts react to mouse, timer, start and show or hide
 * events, and supplies the host routines those scripts call. SetWorkMode compiles the scripts,
 * then SwitchWorkMode binds events to script indices; from there events reach RunScriptEvent,
 * which loads the compiled program into the object's one interpreter and executes it. Calls made
 * by a script come back through the dispatcher registered in Prepare to callRoutine, which works
 * on the variables or on the package's host interfaces. Everything a run needs sits in a shared
 * TScriptState, so a script waiting in a modal box can outlive its widget; the Dying flag then
 * tells the remaining code to do nothing more.
 */
#include "TovScript.h"

#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/Script/Interpreter.h"
#include "Scripts_Main.h"
#include "TovScriptOptions.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

#include "Platform/Color.h"

#include <cmath>
#include <cstring>

using platform::script::Interpreter;
using platform::script::Value;

namespace {

TScriptsPackage &pkg() { return ScriptsPackage(); }

// Prefers the first visible main window and falls back to the first hidden one. With no main
// window at all the result is null, and the boxes opened here get no parent.
QWidget *mainWindow() {
    QWidget *fallback = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *m = qobject_cast<QMainWindow *>(w)) {
            if (m->isVisible())
                return m;
            if (!fallback)
                fallback = m;
        }
    }
    return fallback;
}

QString appTitle() {
    QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

double nowLocal() { return platform::dateTimeFromQDateTime(QDateTime::currentDateTime()); }

// A value that is not a string gives no id; callers then skip the action or answer false.
std::optional<TGUID> guidOf(const Value &v) {
    if (v.type() != platform::script::ValueType::String)
        return std::nullopt;
    return TGUID::fromString(v.rawString());
}

// Call this after every host call that may have spun an event loop, such as a modal box, a
// passport write or a login, so the engine learns that control is back in the script.
void afterEventLoop(TScriptState &st) {
    if (st.Interpreter)
        st.Interpreter->engine().returnedFromEventLoop();
}

// A modal box the run waits in; a terminate of the run closes it.
int execModal(TScriptState &st, QDialog &dlg) {
    int id = 0;
    // The listener may fire when the dialog is already gone; the QPointer turns null then and the
    // reject is skipped.
    QPointer<QDialog> p(&dlg);
    if (st.Interpreter)
        id = st.Interpreter->engine().addTerminateListener([p] {
            if (p)
                p->reject();
        });
    int r = dlg.exec();
    // The listener belongs to this one dialog, so it is taken off as soon as exec returns. The id
    // means something only when an interpreter was there to register it, hence the same test on
    // both sides.
    if (st.Interpreter)
        st.Interpreter->engine().removeTerminateListener(id);
    afterEventLoop(st);
    return r;
}

// Reads the name saved in the state rather than asking the widget, which may already be destroyed
// when a line is logged.
QString objectNameOf(const TScriptState &st) {
    return st.ObjectName.isEmpty() ? QStringLiteral("TovScript") : st.ObjectName;
}

// One log line per object and script until the script's next compile.
void logOnce(TScriptState &st, const QString &script, const QString &line) {
    // The key is the script name alone: after one logged error, a different error of the same
    // script stays silent too, until CompileScriptToStream erases the name.
    if (std::find(st.LoggedFor.begin(), st.LoggedFor.end(), script) != st.LoggedFor.end())
        return;
    st.LoggedFor.push_back(script);
    platform::log::warning(line.toStdString());
}

// Builds the comma-separated event ids for a log line. Disabled events are listed as well, and "-"
// stands for a script no event names.
QString eventsNaming(const TScriptState &st, const QString &script) {
    QStringList ids;
    for (int i = 0; i < kScriptEventCount; ++i)
        if (st.Events[static_cast<size_t>(i)].ScriptName.compare(script, Qt::CaseInsensitive) == 0)
            ids << QString::fromLatin1(EventIDs[i]);
    return ids.isEmpty() ? QStringLiteral("-") : ids.join(u',');
}

// The order must match LookupFunctions entry by entry, because routineOf returns an index into
// that table and callRoutine switches on it as a Routine.
enum Routine {
    rSay, rReadAnalog, rReadDiscret, rReadAnalogDT, rReadDiscretDT, rReadString, rReadPointer, rWriteAnalog,
    rWriteDiscret, rWriteString, rWritePointer, rGoToMnemo, rGoToNextMnemo, rGoToPrevMnemo, rGetUserName,
    rChangeUser, rGetProjectFileName, rGetProjectName, rGetProjectFolder, rClosePopUpMnemo, rMnemoExists,
    rIsPopUpMnemo, rMessageBox, rZuzudazCheckAction, rAddEventToAnalogControlGroup, rAddEventToDisControlGroup,
    rAddUserEvent, rFileExists, rDirectoryExists, rFormatToStr
};
// Catches a routine added on one side only; two entries swapped in order would still pass.
static_assert(rFormatToStr == kScriptRoutineCount - 1);

// The map is built on the first call and reused. Keys are lower case, so scripts may write routine
// names in any case; an unknown name gives -1.
int routineOf(const QString &name) {
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (int i = 0; i < kScriptRoutineCount; ++i)
            m.insert(QString::fromLatin1(LookupFunctions[i].Name).toLower(), i);
        return m;
    }();
    return map.value(name.toLower(), -1);
}

float passpFloat(const TPassp &p) { return p.Value.AsFloat; }

// WriteAnalog and WriteDiscret.
bool writeVar(TScriptState &st, const QString &name, const Value &value, bool checkUser, bool analog) {
    int i = FindScriptVar(st.Vars, name);
    // An unknown name and a variable of the other type are answered alike, with false and nothing
    // changed.
    if (i < 0 || st.Vars[static_cast<size_t>(i)].VarType != (analog ? svtAnalog : svtDiscret))
        return false;
    TScriptVar &v = st.Vars[static_cast<size_t>(i)];
    // Without a passport, or outside work mode, the write stays in memory: no host call is made
    // and the result is true.
    if (!v.IsPassport || !st.WorkMode) {
        v.Passp.State = 0;
        if (analog)
            v.Value.Analog = static_cast<float>(value.toDouble());
        else
            v.Value.Discret = value.toBool();
        return true;
    }
    if (analog) {
        v.Passp.Value.AsFloat = static_cast<float>(value.toDouble());
    } else {
        v.Passp.Value.AsInt = 0;
        // True is stored as 255 and false as 0; the reading side takes any non-zero byte as true,
        // so both read back correctly.
        v.Passp.Value.AsByte = value.toBool() ? 255 : 0;
    }
    v.Passp.State = 0;
    v.Passp.Time = platform::toInt64(JVMOI::DateTimeToFileTime(nowLocal()));
    IJVWritePassp *w = pkg().WritePassp;
    if (!w)
        return false;
    // The host gets a copy, so changes it makes there do not reach the variable. The variable
    // itself already holds the new value and keeps it even if the write is refused, until
    // PasspsChanged fetches the state again.
    TPassp copy = v.Passp;
    QString answer;
    // the right is always checked: silently (no login, no refusal box) unless the script asks
    // for the interactive check
    try {
        w->WriteP(&copy, answer, checkUser ? 0 : 1, false);
    } catch (...) {
        afterEventLoop(st);
        return false;
    }
    afterEventLoop(st);
    // The object may have been destroyed while the write waited, for instance in a login; the
    // write then counts as failed whatever the answer says.
    if (st.Dying)
        return false;
    // Only the text "OK", in any case, means success; an empty answer is a failure.
    return answer.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0;
}

// Flags and results follow the Windows MessageBox numbering. For example 292 is 256 + 32 + 4: the
// buttons are Yes and No, the icon is a question mark and the second button, No, is the default;
// clicking No returns 7.
int messageBox(TScriptState &st, const QString &text, const QString &caption, int64_t flags) {
    QMessageBox::StandardButtons buttons;
    std::vector<QMessageBox::StandardButton> order;
    switch (flags & 0xF) {
    case 1: order = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case 2: order = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}; break;
    case 3: order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case 4: order = {QMessageBox::Yes, QMessageBox::No}; break;
    case 5: order = {QMessageBox::Retry, QMessageBox::Cancel}; break;
    default: order = {QMessageBox::Ok}; break;
    }
    // The flag set loses the sequence of the buttons, so the vector is kept beside it for picking
    // the default by position.
    for (auto b : order)
        buttons |= b;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case 16: icon = QMessageBox::Critical; break;
    case 32: icon = QMessageBox::Question; break;
    case 48: icon = QMessageBox::Warning; break;
    case 64: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, caption, text, buttons, mainWindow());
    size_t def = (flags & 0xF00) == 512 ? 2 : (flags & 0xF00) == 256 ? 1 : 0;
    // Asking for the third button in a two-button box gives index 2 with size 2; no default is set
    // then and Qt chooses one.
    if (def < order.size())
        box.setDefaultButton(order[def]);
    execModal(st, box);
    QAbstractButton *clicked = box.clickedButton();
    // When no button was clicked, as when a terminate of the run rejects the box, the answer is 2
    // even if the box shows no Cancel button.
    switch (clicked ? box.standardButton(clicked) : QMessageBox::Cancel) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Ignore: return 5;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return 2;
    }
}

bool addUserEvent(const QString &group, const QString &text) {
    IJVEvents *events = pkg().Events;
    if (!events)
        return false;
    // The list of opened groups lives in the package, so all script objects share it and a group
    // is opened once per name, ignoring case.
    std::vector<TUserEventGroup> &groups = pkg().UserEventGroups;
    int32_t handle = 0;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const TUserEventGroup &g) { return g.Name.compare(group, Qt::CaseInsensitive) == 0; });
    if (it == groups.end()) {
        handle = events->OpenUserEventsGroup(group, QStringLiteral("JVisionScriptUserGroup"));
        // A handle below 1 means the group could not be opened. It is not stored, so the next call
        // with this name tries again.
        if (handle < 1)
            return false;
        TUserEventGroup g;
        g.Index = static_cast<int>(groups.size());
        g.Name = group;
        g.Handle = handle;
        groups.push_back(g);
    } else {
        handle = it->Handle;
    }
    events->AddToUserEventsGroup(handle, text);
    return true;
}

// The routines of the script object (the thirty of the routine table).
Value callRoutine(TScriptState &st, const QString &name, std::vector<Value> &p) {
    // Parameters arrive by position in p, and routines with output parameters answer by
    // overwriting the later elements.
    int r = routineOf(name);
    if (r < 0)
        return Value();
    if (st.EditorCopy) {
        // the editor's test runs leave these out
        switch (r) {
        case rReadAnalogDT:
        case rReadDiscretDT:
        case rZuzudazCheckAction:
        case rAddEventToAnalogControlGroup:
        case rAddEventToDisControlGroup:
        case rAddUserEvent: return Value();
        default: break;
        }
    }
    // Finds the variable named by the first parameter and yields null if it is missing or of
    // another type. The pointer leads into st.Vars, so it must not be kept across anything that
    // may replace that vector, such as a modal wait.
    auto var = [&](uint8_t type) -> TScriptVar * {
        int i = FindScriptVar(st.Vars, p[0].toString());
        if (i < 0 || st.Vars[static_cast<size_t>(i)].VarType != type)
            return nullptr;
        return &st.Vars[static_cast<size_t>(i)];
    };
    TScriptsPackage &k = pkg();
    try {
        switch (r) {
        case rSay: {
            QMessageBox box(QMessageBox::NoIcon, appTitle(), p[0].toString(), QMessageBox::Ok, mainWindow());
            execModal(st, box);
            return Value();
        }
        case rReadAnalog:
        case rReadAnalogDT: {
            TScriptVar *v = var(svtAnalog);
            if (!v)
                return Value(false);
            // A passport variable reports the state last delivered by PasspsChanged or set by a
            // write; a plain one has no state of its own and reports 0.
            if (v->IsPassport) {
                p[1] = Value(static_cast<double>(passpFloat(v->Passp)));
                p[2] = Value(static_cast<int64_t>(v->Passp.State));
            } else {
                p[1] = Value(static_cast<double>(v->Value.Analog));
                p[2] = Value(int64_t(0));
            }
            if (r == rReadAnalogDT)
                p[3] = Value::date(JVMOI::FileTimeToDateTime(platform::toFileTime(v->Passp.Time)));
            return Value(true);
        }
        case rReadDiscret:
        case rReadDiscretDT: {
            TScriptVar *v = var(svtDiscret);
            if (!v)
                return Value(false);
            if (v->IsPassport) {
                p[1] = Value(v->Passp.Value.AsByte != 0);
                p[2] = Value(static_cast<int64_t>(v->Passp.State));
            } else {
                p[1] = Value(v->Value.Discret);
                p[2] = Value(int64_t(0));
            }
            if (r == rReadDiscretDT)
                p[3] = Value::date(JVMOI::FileTimeToDateTime(platform::toFileTime(v->Passp.Time)));
            return Value(true);
        }
        case rReadString: {
            TScriptVar *v = var(svtString);
            if (!v)
                return Value(false);
            p[1] = Value(v->Value.String);
            return Value(true);
        }
        case rReadPointer: {
            TScriptVar *v = var(svtPointer);
            if (!v)
                return Value(false);
            p[1] = Value::pointer(v->Value.Pointer);
            return Value(true);
        }
        case rWriteAnalog: return Value(writeVar(st, p[0].toString(), p[1], p[2].toBool(), true));
        case rWriteDiscret: return Value(writeVar(st, p[0].toString(), p[1], p[2].toBool(), false));
        // String and pointer writes change only the memory of this object; unlike WriteAnalog and
        // WriteDiscret they never reach the passport writer.
        case rWriteString: {
            TScriptVar *v = var(svtString);
            if (!v)
                return Value(false);
            v->Passp.State = 0;
            v->Value.String = p[1].toString();
            return Value(true);
        }
        case rWritePointer: {
            TScriptVar *v = var(svtPointer);
            if (!v)
                return Value(false);
            v->Passp.State = 0;
            v->Value.Pointer = p[1].toPointer();
            return Value(true);
        }
        case rGoToMnemo: {
            if (!st.WorkMode || !k.MnemoDialog)
                return Value();
            // Text that yields no id is ignored without an error, since this routine has no result
            // to report it with.
            if (auto id = guidOf(p[0]))
                k.MnemoDialog->GoToMnemo(*id);
            return Value();
        }
        case rGoToNextMnemo:
        case rGoToPrevMnemo: {
            if (!st.WorkMode || !k.MnemoDialog)
                return Value();
            TGUID cur, next;
            k.MnemoDialog->GetCurrentMnemoID(cur);
            if (r == rGoToNextMnemo)
                k.MnemoDialog->GetNextMnemo(cur, next);
            else
                k.MnemoDialog->GetPrevMnemo(cur, next);
            k.MnemoDialog->GoToMnemo(next);
            return Value();
        }
        case rGetUserName: {
            QString n;
            if (k.Zuzudaz)
                k.Zuzudaz->ZuzudazGetUserName(n);
            return Value(n);
        }
        case rChangeUser: {
            if (!st.WorkMode || !k.Zuzudaz)
                return Value(false);
            // The login runs its own event loop, in which the mimic may be destroyed. The state is
            // still held by the caller, so Dying can be read afterwards, and a dead object answers
            // false.
            bool ok = k.Zuzudaz->ZuzudazChangeUser();
            afterEventLoop(st);
            return Value(ok && !st.Dying);
        }
        case rGetProjectFileName:
        case rGetProjectName:
        case rGetProjectFolder: {
            QString s;
            if (k.ProjectInfo) {
                if (r == rGetProjectFileName)
                    k.ProjectInfo->GetProjectFileName(s);
                else if (r == rGetProjectName)
                    k.ProjectInfo->GetProjectName(s);
                else
                    k.ProjectInfo->GetProjectFolder(s);
            }
            return Value(s);
        }
        case rClosePopUpMnemo: {
            if (!st.WorkMode || !k.MnemoDialog)
                return Value();
            // Only an existing pop-up mimic is closed; an id of an ordinary mimic leaves it open.
            if (auto id = guidOf(p[0]))
                if (k.MnemoDialog->IsPopUpMnemo(*id) && k.MnemoDialog->MnemoExists(*id))
                    k.MnemoDialog->ClosePopUpMnemo(*id);
            return Value();
        }
        case rMnemoExists:
        case rIsPopUpMnemo: {
            if (!st.WorkMode || !k.MnemoDialog)
                return Value(false);
            auto id = guidOf(p[0]);
            if (!id)
                return Value(false);
            return Value(r == rMnemoExists ? k.MnemoDialog->MnemoExists(*id) : k.MnemoDialog->IsPopUpMnemo(*id));
        }
        case rMessageBox: {
            int res = messageBox(st, p[0].toString(), p[1].toString(), p[2].toInt());
            // Zero is none of the button codes, so it marks a box whose object went away while it
            // was open.
            return Value(st.Dying ? 0 : res);
        }
        case rZuzudazCheckAction: {
            if (!k.Zuzudaz)
                return Value(false);
            bool ok = k.Zuzudaz->ZuzudazCheckAction(p[0].toString(), p[1].toBool() ? 1 : 0, p[2].toBool() ? 1 : 0);
            afterEventLoop(st);
            return Value(ok && !st.Dying);
        }
        case rAddEventToAnalogControlGroup:
        case rAddEventToDisControlGroup: {
            if (!st.WorkMode || !k.Events)
                return Value(false);
            return Value(r == rAddEventToAnalogControlGroup ? k.Events->AddEventToAnalogControlGroup(p[0].toString())
                                                            : k.Events->AddEventToDisControlGroup(p[0].toString()));
        }
        case rAddUserEvent: return Value(addUserEvent(p[0].toString(), p[1].toString()));
        case rFileExists: {
            QFileInfo fi(p[0].toString());
            // A directory also exists for QFileInfo, so it is excluded here and left to
            // DirectoryExists.
            return Value(fi.exists() && !fi.isDir());
        }
        case rDirectoryExists: return Value(QFileInfo(p[0].toString()).isDir());
        case rFormatToStr: return Value(FormatToStr(p[0].toDouble(), static_cast<int>(p[1].toInt())));
        default: break;
        }
    } catch (const platform::script::ScriptError &) {
        // Script errors must get through to the interpreter; the handler below would turn them
        // into an ordinary result and the script would run on.
        throw;
    } catch (...) {
        // a failing host call: functions answer false (MessageBox 0, FormatToStr empty), procedures nothing
        switch (r) {
        case rMessageBox: return Value(int64_t(0));
        case rFormatToStr:
        case rGetUserName:
        case rGetProjectFileName:
        case rGetProjectName:
        case rGetProjectFolder: return Value(QString());
        // An empty result type in the table marks a procedure, which answers with an empty value;
        // any other routine reaching this point answers false.
        default: return LookupFunctions[r].Result[0] ? Value(false) : Value();
        }
    }
    return Value();
}

Value mainFormProperty(const QString &className, const QString &propName) {
    // The class name is matched in any case, but the property name must arrive in upper case.
    // Without a main window the answer is 0 instead of an object.
    if (className.compare(u"TApplication", Qt::CaseInsensitive) == 0 && propName == u"MAINFORM")
        if (QWidget *w = mainWindow())
            return Value::object(nullptr, w);
    return Value(int64_t(0));
}

} // namespace

QString FormatToStr(double value, int digits) {
    // Each digit asked for becomes one optional place and a negative count is taken as 0. With 2
    // digits, 12.5 uses the pattern "0.##", while 0.05 uses "0.##e+0".
    QString pattern(std::max(digits, 0), u'#');
    double a = std::fabs(value);
    // Both bounds are exclusive, so 0.1 itself takes the exponent form. Zero fails the first test
    // but is written in the fixed form; NaN fails all of them and falls to the exponent form.
    if ((a > 0.1 && a < 9999999999.0) || value == 0)
        pattern = QStringLiteral("0.") + pattern;
    else
        pattern = QStringLiteral("0.") + pattern + QStringLiteral("e+0");
    try {
        return QString::fromStdString(platform::format::formatFloat(pattern.toStdString(), value));
    } catch (...) {
        return QString();
    }
}

// The interpreter is held by a unique_ptr, whose deletion needs the complete type; it is known
// here through the include above.
TScriptState::~TScriptState() = default;

// ----- running

void RunScriptEvent(const std::shared_ptr<TScriptState> &st, int e) {
    if (!st || st->Dying || e < 0 || e >= kScriptEventCount || !st->Interpreter)
        return;
    Interpreter &in = *st->Interpreter;
    // Nothing is queued for later: timer ticks and clicks that arrive while a script waits in a
    // message box are lost.
    if (in.running())
        return; // a script of this object executes: the event is dropped
    const TScriptEvent &ev = st->Events[static_cast<size_t>(e)];
    // ScriptIndex is -1 for an event SwitchWorkMode could not bind, and the upper bound guards
    // against a script list that has shrunk since the binding.
    if (!ev.Enabled || ev.ScriptIndex < 0 || ev.ScriptIndex >= static_cast<int>(st->Scripts.size()))
        return;
    const TSingleScript &sc = st->Scripts[static_cast<size_t>(ev.ScriptIndex)];
    // This reference keeps the program alive even if the script list is replaced while it runs.
    std::shared_ptr<const platform::script::Program> code = sc.Code;
    if (!code)
        return; // only code compiled on entry to work mode runs
    // Copied before the run because sc points into the script list, which may change while the
    // script waits; the log line below still needs the name.
    QString scriptName = sc.ScriptName, language = sc.Language;
    std::shared_ptr<TScriptState> keep = st; // the object may go while the script waits
    // Prepare clears the interpreter, so it has to come before load.
    TTovScript::Prepare(keep, language);
    in.load(code);
    if (in.execute() || keep->Dying)
        return;
    const platform::script::RunError &err = in.runError();
    // A run stopped on purpose, by a mode switch or by the destructor, is not an error and leaves
    // no log line.
    if (err.terminated)
        return;
    QString line = QStringLiteral("Скрипт \"%1\", событие %2, скрипт \"%3\", строка %4: %5")
                       .arg(objectNameOf(*keep), QString::fromLatin1(EventIDs[e]), scriptName)
                       .arg(err.line)
                       .arg(err.message);
    if (err.limit)
        platform::log::warning(line.toStdString()); // every breach of a limit
    else
        logOnce(*keep, scriptName, line);
}

// Rebuilds the interpreter's whole environment before each compile and each run, so both see the
// same routines, objects and language and nothing is left over from the previous script.
void TTovScript::Prepare(const std::shared_ptr<TScriptState> &state, const QString &language) {
    Interpreter &in = *state->Interpreter;
    in.clear();
    // The interpreter belongs to the state and stores the dispatcher; a strong pointer in it would
    // form a cycle and the state would never be freed.
    std::weak_ptr<TScriptState> weak = state;
    auto dispatcher = [weak](QObject *, const QString &, const QString &name, std::vector<Value> &params) -> Value {
        std::shared_ptr<TScriptState> st = weak.lock();
        // Once the widget is being destroyed, further calls from the script do nothing. The locked
        // pointer also holds the state for the length of the call.
        if (!st || st->Dying)
            return Value();
        return callRoutine(*st, name, params);
    };
    // The class comes first, then its methods, and last the objects below that name it as their
    // type.
    in.addClass(QStringLiteral("TTovScript"), QStringLiteral("TSpeedButton"));
    for (int i = 0; i < kScriptRoutineCount; ++i)
        in.addMethod(QStringLiteral("TTovScript"), DeclarationText(LookupFunctions[i]), dispatcher);
    in.addClass(QStringLiteral("TApplication"), QStringLiteral("TComponent"));
    in.addProperty(QStringLiteral("TApplication"), QStringLiteral("MainForm"), QStringLiteral("TForm"),
                   [](QObject *, const QString &cls, const QString &prop) { return mainFormProperty(cls, prop); });
    in.addObject(QStringLiteral("JVScript"), state->Object.data(), QStringLiteral("TTovScript"));
    in.addObject(QStringLiteral("Application"), qApp, QStringLiteral("TApplication"));
    in.setLanguage(language);
    platform::script::Engine &engine = in.engine();
    engine.setOwnerWindow(mainWindow());
    QString folder;
    if (IJVProjectInfo *pi = pkg().ProjectInfo) {
        try {
            pi->GetProjectFolder(folder);
        } catch (...) {
            // Failing to get the folder does not stop the preparation; the file root is then
            // empty.
            folder.clear();
        }
    }
    engine.setFileRoot(folder);
    platform::script::Limits limits;
    // Seconds become milliseconds, so 5 gives 5000; widening to 64 bits before multiplying keeps
    // large settings from overflowing.
    limits.maxMilliseconds = static_cast<int64_t>(pkg().RunTimeLimitSeconds) * 1000;
    in.setLimits(limits);
}

// ----- the object

TTovScript::TTovScript(QWidget *owner) : TControl(owner), st_(std::make_shared<TScriptState>()) {
    st_->Object = this;
    st_->Interpreter = std::make_unique<Interpreter>(ScriptsLibrary());
    // The sink is stored inside the engine the state owns, so it holds the state weakly for the
    // same reason as the dispatcher in Prepare.
    std::weak_ptr<TScriptState> weak = st_;
    // Errors in handlers come through this sink instead of the result of execute, and each one is
    // logged, without the once-per-script filter.
    st_->Interpreter->engine().setHandlerErrorSink([weak](const platform::script::RunError &e) {
        if (auto st = weak.lock())
            platform::log::warning(QStringLiteral("Скрипт \"%1\": ошибка в обработчике, строка %2: %3")
                                       .arg(objectNameOf(*st))
                                       .arg(e.line)
                                       .arg(e.message)
                                       .toStdString());
    });
    resize(23, 22);
    text_ = st_->Caption;
    hint_ = st_->Hint;
    setToolTip(hint_);
    applyFont();
    SetButtonStyle(sbsFlat);
    setAttribute(Qt::WA_Hover, true);
}

// The order matters: Dying goes up first so script calls stop having effect, the name is saved
// while the widget still has it, the timer goes so no new run starts, and only then is the run
// told to stop and its windows closed.
TTovScript::~TTovScript() {
    // the run, if one is going, holds the state: it ends at its next statement and touches nothing
    st_->Dying = true;
    st_->ObjectName = objectName();
    st_->Object = nullptr;
    if (timer_) {
        timer_->stop();
        delete timer_;
        timer_ = nullptr;
    }
    // An exception leaving a destructor would end the program, so failures during the shutdown are
    // swallowed.
    try {
        st_->Interpreter->terminate();
        st_->Interpreter->engine().closeCreatedObjects();
    } catch (...) {
    }
}

// An invalid colour leaves the text colours of the current palette as they are and changes only
// the font.
void TTovScript::applyFont() {
    setFont(st_->Font.toQFont());
    QPalette pal = palette();
    QColor c = platform::color::toQColor(static_cast<platform::color::TColor>(st_->Font.Color.Value));
    if (c.isValid()) {
        pal.setColor(QPalette::ButtonText, c);
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
    }
    setPalette(pal);
    update();
}

// Changes only the text on display, not the stored caption, so it lasts until the next mode
// switch, which puts Caption back.
void TTovScript::SetButtonText(const QString &t) {
    text_ = t;
    update();
}

void TTovScript::SetButtonHint(const QString &h) {
    hint_ = h;
    // An empty tooltip turns the hint off while hint_ keeps its text, so SetShowHintFlag can bring
    // it back.
    setToolTip(showHint_ ? hint_ : QString());
}

void TTovScript::SetShowHintFlag(bool b) {
    showHint_ = b;
    setToolTip(showHint_ ? hint_ : QString());
}

void TTovScript::SetFlat(bool f) {
    flat_ = f;
    update();
}

void TTovScript::SetButtonStyle(TScriptButtonStyle style) {
    st_->ButtonStyle = style;
    // Every style except sbsNormal is drawn flat, including the invisible one.
    SetFlat(style != sbsNormal);
    // a button without a mimic (the editor's copy) is never shown as a window of its own
    if (parentWidget() || style == sbsNotVisible)
        setVisible(style != sbsNotVisible);
}

// The period is in seconds with a minimum of 1, so 0 or a negative value gives 1000 ms. A timer
// already running takes the new interval at once.
void TTovScript::SetTimerPeriod(int seconds) {
    st_->Period = seconds <= 0 ? 1 : seconds;
    if (timer_)
        timer_->setInterval(st_->Period * 1000);
}

void TTovScript::SetScriptCaption(const QString &text) {
    st_->Caption = text;
    SetButtonText(text);
}

void TTovScript::SetScriptHint(const QString &text) {
    st_->Hint = text;
    SetButtonHint(text);
}

void TTovScript::SetScriptFont(const TFont &font) {
    st_->Font = font;
    applyFont();
}

int TTovScript::ScriptsCount() const { return static_cast<int>(st_->Scripts.size()); }
int TTovScript::VarsCount() const { return static_cast<int>(st_->Vars.size()); }

// The comparison is exact, including case, and of two scripts with the same name the first one
// wins.
int TTovScript::GetScriptIndex(const QString &name) const {
    for (size_t i = 0; i < st_->Scripts.size(); ++i)
        if (st_->Scripts[i].ScriptName == name)
            return static_cast<int>(i);
    return -1;
}

// Returns the first event with this script name whether or not that event is enabled; -1 means
// none uses it.
int TTovScript::GetEventByScriptName(const QString &name) const {
    for (int i = 0; i < kScriptEventCount; ++i)
        if (st_->Events[static_cast<size_t>(i)].ScriptName == name)
            return i;
    return -1;
}

bool TTovScript::VarsHasPassports() const {
    return std::any_of(st_->Vars.begin(), st_->Vars.end(), [](const TScriptVar &v) { return v.IsPassport; });
}

void TTovScript::InitScript(TSingleScript &script) {
    script = TSingleScript();
    script.Language = QStringLiteral("PascalScript");
}

// Drops the text, the compiled program and the language; the name and the other fields stay, so
// use InitScript for a full reset.
void TTovScript::FreeScript(TSingleScript &script) {
    script.Lines.clear();
    script.Code.reset();
    script.Language.clear();
}

bool TTovScript::CompileScriptToStream(TSingleScript &script) {
    // The compiler has to know the routines and objects the text refers to, so the environment is
    // set up before the lines are handed over.
    Prepare(st_, script.Language);
    Interpreter &in = *st_->Interpreter;
    in.setLines(script.Lines);
    // A fresh compile may log again: this lifts the block logOnce put on the script.
    std::erase(st_->LoggedFor, script.ScriptName);
    if (in.compile()) {
        script.Code = in.program();
        return true;
    }
    // Without this a script that no longer compiles would go on running its former program.
    script.Code.reset();
    // The editor's copy writes nothing to the log; the error can still be read from the
    // interpreter.
    if (!st_->EditorCopy) {
        const platform::script::CompileError &e = in.compileError();
        st_->ObjectName = objectName();
        logOnce(*st_, script.ScriptName,
                QStringLiteral("Скрипт \"%1\", событие %2, скрипт \"%3\" не компилируется, строка %4, столбец %5: %6")
                    .arg(objectNameOf(*st_), eventsNaming(*st_, script.ScriptName), script.ScriptName)
                    .arg(e.line)
                    .arg(e.column)
                    .arg(e.message));
    }
    return false;
}

// Variables start from their test values, and all scripts are compiled before the switch because
// the binding there relies on Compiled.
void TTovScript::SetWorkMode() {
    for (TScriptVar &v : st_->Vars)
        v.Value = v.TestValue;
    st_->ObjectName = objectName();
    for (TSingleScript &s : st_->Scripts)
        s.Compiled = CompileScriptToStream(s);
    SwitchWorkMode(true);
}

void TTovScript::SetAdjustMode() {
    if (st_->Interpreter->running())
        st_->Interpreter->terminate();
    SwitchWorkMode(false);
}

void TTovScript::SwitchWorkMode(bool on) {
    st_->WorkMode = on;
    // A run from the previous mode must not go on under the new one; terminating also closes a box
    // it is waiting in.
    if (st_->Interpreter->running())
        st_->Interpreter->terminate();
    SetButtonText(st_->Caption);
    if (!on) {
        if (timer_) {
            timer_->stop();
            delete timer_;
            timer_ = nullptr;
        }
        // the windows the scripts created go with the work mode
        st_->Interpreter->engine().closeCreatedObjects();
        setMouseTracking(false);
        return;
    }
    // Resolves script names to indices once, so that firing an event needs no search. A disabled
    // event, an unknown name or a script that failed to compile all end as -1. The indices hold
    // only as long as the script list is unchanged.
    for (int i = 0; i < kScriptEventCount; ++i) {
        TScriptEvent &ev = st_->Events[static_cast<size_t>(i)];
        int index = ev.Enabled ? GetScriptIndex(ev.ScriptName) : -1;
        if (index >= 0 && !st_->Scripts[static_cast<size_t>(index)].Compiled)
            index = -1;
        ev.ScriptIndex = index;
    }
    // Without tracking, Qt reports moves only while a button is held down; it is switched on just
    // for mimics whose move event has a script.
    setMouseTracking(st_->Events[seOnMouseMove].ScriptIndex >= 0);
    if (st_->Events[seOnTimer].ScriptIndex >= 0) {
        // Entering work mode twice in a row must not leave two timers firing.
        delete timer_;
        timer_ = new QTimer(this);
        timer_->setInterval(st_->Period * 1000);
        std::weak_ptr<TScriptState> weak = st_;
        connect(timer_, &QTimer::timeout, this, [weak] {
            if (auto st = weak.lock())
                RunScriptEvent(st, seOnTimer);
        });
        timer_->start();
    } else if (timer_) {
        delete timer_;
        timer_ = nullptr;
    }
    // The start script does not run here but on the first PasspsChanged, so that it can find
    // delivered passport values.
    st_->StartPending = st_->Events[seOnStart].ScriptIndex != -1;
}

void TTovScript::MnemoShow(bool shown) {
    // A local reference is needed since the script may destroy this widget, and st_ with it,
    // before RunScriptEvent returns.
    std::shared_ptr<TScriptState> st = st_;
    RunScriptEvent(st, shown ? seOnMnemoShow : seOnMnemoHide);
}

void TTovScript::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    // The handle stored here is what PasspsChanged uses to ask for the state, so the passports
    // have to be registered before states are delivered.
    for (TScriptVar &v : st_->Vars)
        if (v.IsPassport)
            v.Handle = addProc(v.Passp.Head, pgNormal);
}

void TTovScript::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    std::shared_ptr<TScriptState> st = st_;
    if (group == pgNormal && getState) {
        for (TScriptVar &v : st->Vars) {
            if (!v.IsPassport)
                continue;
            TPassp s{};
            // If the state cannot be fetched, 254 is set as the state and the last known value
            // stays.
            if (!getState(v.Handle, s)) {
                v.Passp.State = 254;
                continue;
            }
            v.Passp = s;
            // The delivered value is mirrored into Value by its type: 1 is taken as a float,
            // anything else as a byte where non-zero means true.
            if (v.Passp.ValueType == 1)
                v.Value.Analog = v.Passp.Value.AsFloat;
            else
                v.Value.Discret = v.Passp.Value.AsByte != 0;
        }
    }
    // Any first call triggers the start script, whatever its group. The flag is cleared before the
    // run, so a further call arriving while the script waits in a box does not start it again.
    if (st->StartPending) {
        st->StartPending = false;
        RunScriptEvent(st, seOnStart);
    }
}

TScriptConfig TTovScript::Config() const {
    TScriptConfig c;
    c.Caption = st_->Caption;
    c.Hint = st_->Hint;
    c.ButtonStyle = st_->ButtonStyle;
    c.Period = st_->Period;
    c.Font = st_->Font;
    c.Vars = st_->Vars;
    c.Events = st_->Events;
    c.Scripts = st_->Scripts;
    return c;
}

// Only stores the data; nothing is compiled or bound to events until SetWorkMode. The setters are
// used where the button's look depends on the value.
void TTovScript::ApplyConfig(const TScriptConfig &cfg) {
    SetScriptCaption(cfg.Caption);
    SetScriptHint(cfg.Hint);
    SetButtonStyle(cfg.ButtonStyle);
    SetTimerPeriod(cfg.Period);
    SetScriptFont(cfg.Font);
    st_->Vars = cfg.Vars;
    st_->Events = cfg.Events;
    st_->Scripts = cfg.Scripts;
}

void TTovScript::GetXMLControlData(pugi::xml_node node) {
    TScriptConfig c = Config();
    WriteScriptConfig(c, node);
}

void TTovScript::SetXMLControlData(pugi::xml_node node) {
    // the reading fills what it can; a missing required element ends it (the host ignores that)
    TScriptConfig c = Config();
    c.Vars.clear();
    c.Scripts.clear();
    c.Events = TScriptEvents();
    ReadScriptConfig(node, c);
    // Compiled programs belong to the former text and are dropped, so these scripts cannot run
    // before the next compile.
    for (TSingleScript &s : c.Scripts) {
        s.Code.reset();
        s.Compiled = false;
    }
    ApplyConfig(c);
}

void TTovScript::CopyTo(TTovScript *dest) const {
    // Copying onto itself would empty the lists below before they were read.
    if (!dest || dest == this)
        return;
    TScriptState &d = dest->State();
    for (TSingleScript &s : d.Scripts)
        FreeScript(s);
    d.Scripts.clear();
    d.Vars.clear();
    for (TScriptEvent &e : d.Events)
        e.ScriptName.clear();
    dest->SetScriptCaption(st_->Caption);
    dest->SetScriptHint(st_->Hint);
    dest->SetScriptFont(st_->Font);
    dest->SetButtonStyle(st_->ButtonStyle);
    dest->SetTimerPeriod(st_->Period);
    d.Vars = st_->Vars;
    d.Events = st_->Events;
    // Scripts are rebuilt from name, text and language only. The compiled program is left behind,
    // so the destination has to compile for itself, and the caret starts at the top left.
    for (const TSingleScript &s : st_->Scripts) {
        TSingleScript n;
        InitScript(n);
        n.ScriptName = s.ScriptName;
        n.Lines = s.Lines;
        n.Language = s.Language;
        n.CaretX = 1;
        n.CaretY = 1;
        d.Scripts.push_back(std::move(n));
    }
}

Value TTovScript::CallMethod(QObject *, const QString &, const QString &name, std::vector<Value> &params) {
    // Holds the state during the call, as the routine may open a box during which this widget is
    // destroyed.
    std::shared_ptr<TScriptState> st = st_;
    return callRoutine(*st, name, params);
}

Value TTovScript::GetProp(QObject *, const QString &className, const QString &propName) {
    return mainFormProperty(className, propName);
}

bool TTovScript::ShowEditWindow(bool, int32_t, int32_t) { return LaunchScriptOptions(this); }

// ----- the button

void TTovScript::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    QStyleOptionToolButton o;
    o.initFrom(this);
    o.text = text_;
    o.font = font();
    o.toolButtonStyle = Qt::ToolButtonTextOnly;
    o.subControls = QStyle::SC_ToolButton;
    o.features = QStyleOptionToolButton::None;
    // The pressed look wins over the hover look. A flat button is raised only under the mouse, a
    // normal one whenever it is not pressed.
    if (pressed_)
        o.state |= QStyle::State_Sunken;
    else if (!flat_ || hover_)
        o.state |= QStyle::State_Raised;
    if (flat_)
        o.state |= QStyle::State_AutoRaise;
    o.palette.setColor(QPalette::ButtonText, palette().color(QPalette::ButtonText));
    p.drawComplexControl(QStyle::CC_ToolButton, o);
}

void TTovScript::queueEvent(int event) {
    if (!st_->WorkMode || st_->Events[static_cast<size_t>(event)].ScriptIndex < 0)
        return;
    // run from the event loop, not inside this widget's own event handling: a script may let
    // the mimic go while it runs
    std::weak_ptr<TScriptState> weak = st_;
    // With this as the context object, Qt drops the queued call if the widget is destroyed first.
    // RunScriptEvent repeats its own checks on arrival, since the binding may have changed since
    // the event was queued.
    QMetaObject::invokeMethod(
        this,
        [weak, event] {
            if (auto st = weak.lock())
                RunScriptEvent(st, event);
        },
        Qt::QueuedConnection);
}

void TTovScript::mousePressEvent(QMouseEvent *e) {
    // Only the left button gives the pressed look, but the mouse-down script is queued for any
    // button.
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    queueEvent(seOnMouseDown);
}

void TTovScript::mouseReleaseEvent(QMouseEvent *e) {
    // Evaluated before pressed_ is reset below. Releasing outside the button, after dragging off
    // it, gives a mouse-up but no click.
    bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    update();
    // Mouse-up is queued ahead of the click, so its script runs first; if that script is still
    // waiting in a box when the click arrives, the click is dropped.
    queueEvent(seOnMouseUp);
    if (click)
        queueEvent(seOnClick);
}

void TTovScript::mouseMoveEvent(QMouseEvent *) { queueEvent(seOnMouseMove); }

void TTovScript::enterEvent(QEnterEvent *) {
    hover_ = true;
    update();
}

void TTovScript::leaveEvent(QEvent *) {
    hover_ = false;
    update();
}
