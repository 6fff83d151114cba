// ParamPicker: the passport catalogue of a project, its browse tree, the selection and information
// windows. Texts at these exports are windows-1251; file paths are the file system's bytes.
// Arrays and texts returned stay the library's until the same export is called again on the same
// thread (or the catalogue is released).
#include <QApplication>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <mutex>

#include "DA_Types.h"
#include "PickerCatalogue.h"
#include "PickerForms.h"
#include "PickerImages.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"
#include "Platform/ModuleLoader.h"

// C linkage keeps the exported names unmangled, so that programs can find them by name, and
// default visibility exports them even when the library is built with hidden symbols.
#define PICKER_EXPORT extern "C" __attribute__((visibility("default")))

namespace parampicker {
bool jlogicAddrList(uint8_t station, uint8_t controller, void *list);
}
using namespace parampicker;

namespace {

// Result codes of the browse functions.
constexpr int32_t rcOk = 0, rcNotInitialised = -1, rcNotFound = -2, rcBadArgument = -3, rcFailed = -4;

// State common to all threads; the mutex guards the three fields below it. The catalogue is const
// once published, so a thread that has taken its own reference reads it without the lock.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<const Catalogue> catalogue;
    // The number of successful initialisations not yet matched by SPDEINITIALIZE; the catalogue is
    // released when it falls back to 0.
    int users = 0;
    intptr_t window = 0;
};

Shared &shared() {
    static Shared s;
    return s;
}

// Hands out a reference counted copy, so the lock is held just for the copying. The caller's copy
// keeps the entries and nodes alive even if another thread reloads or releases the catalogue
// meanwhile; raw pointers into it are good while that copy exists.
std::shared_ptr<const Catalogue> catalogue() {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    return s.catalogue;
}

// What one thread got back from the library.
struct ThreadResults {
    // The catalogue that browse belongs to. Holding it keeps the node valid, and also means that a
    // thread which stops browsing keeps an old catalogue in memory.
    std::shared_ptr<const Catalogue> browseCatalogue;
    const Node *browse = nullptr;
    std::array<std::string, 7> info;
    std::vector<TPickerTreeItem> groups2;
    // Owns the texts that the items in groups2 point to, so the two have to be refilled together.
    std::vector<std::string> groups2Names;
    std::vector<std::string> groupNames;
    std::vector<const char *> groupPointers;
    std::vector<TPasspState> enumStates;
    std::vector<TPasspState *> enumPointers;
    std::vector<int32_t> enumImages;
    std::vector<TPasspState> chosen;
    std::vector<TPasspState *> chosenPointers;
    std::vector<uint16_t> points;
    std::map<std::string, std::string> texts;
};

// One set per thread, so calls on different threads do not overwrite each other's results. The set
// dies with its thread, and pointers taken from it must not be used after that.
ThreadResults &results() {
    thread_local ThreadResults r;
    return r;
}

// The text result of an export, kept per export.
const char *keepText(const char *slot, const std::string &utf8) {
    // Elements of a std::map stay in place when others are added, so a text from one export
    // survives a call to another: the result of GETSTATIONNAME is still good after GETGROUPNAME. A
    // second GETSTATIONNAME on the same thread overwrites it.
    std::string &t = results().texts[slot];
    t = platform::toCp1251(utf8);
    return t.c_str();
}

// A null text from the caller becomes an empty string, because std::string cannot be built from
// null.
std::string fromLib(const char *text) {
    return text ? platform::fromCp1251(text) : std::string();
}

// The thread's browse position in the current catalogue (the root after a reload).
const Node *position(std::shared_ptr<const Catalogue> &cat) {
    cat = catalogue();
    ThreadResults &r = results();
    if (!cat) {
        r.browseCatalogue.reset();
        r.browse = nullptr;
        return nullptr;
    }
    // Compares the objects and not their contents, so loading the same project again also returns
    // the position to the root. As the thread still holds the old catalogue, a new one cannot get
    // the same address and be taken for it.
    if (r.browseCatalogue != cat) {
        r.browseCatalogue = cat;
        r.browse = &cat->root();
    }
    return r.browse;
}

// The names of a node's children, windows-1251.
std::vector<std::string> childNames(const Node &node) {
    std::vector<std::string> names;
    names.reserve(node.children.size());
    for (const auto &c : node.children)
        names.push_back(platform::toCp1251(c->name));
    return names;
}

// True just for a QApplication. With no application object, or with a plain QCoreApplication or
// QGuiApplication, widgets cannot be created.
bool haveWidgets() {
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The owner window given at initialisation when it is a live widget.
QWidget *ownerWindow() {
    intptr_t handle;
    {
        Shared &s = shared();
        std::lock_guard lock(s.mutex);
        handle = s.window;
    }
    if (!handle)
        return nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (reinterpret_cast<intptr_t>(w) == handle)
            return w;
    return nullptr;
}

// Runs a window function on the main thread; onError without a widget application.
template <class R, class F> R onGui(R onError, F &&f) {
    if (!haveWidgets()) {
        platform::log::error("ParamPicker: окна недоступны без графического приложения");
        return onError;
    }
    // On the main thread f runs directly, because queueing it there and waiting for it would block
    // the thread that has to run it. An exception is then left to the guard of the calling export.
    if (platform::isMainThread())
        return f();
    R r = onError;
    // The function runs on another thread's stack here, so it gets a guard of its own with onError
    // as the result. It uses f and r by reference, so this call must not return before it has
    // finished.
    platform::runOnMainThread([&] { r = platform::guardedCall("window", "ParamPicker", onError, f); }, true);
    return r;
}

uint8_t initialise(intptr_t window, const char *project) {
    auto cat = std::make_shared<Catalogue>();
    const std::string file = project ? project : "";
    // Loading happens before the lock is taken, so other threads go on with the old catalogue
    // meanwhile. If it fails, the catalogue, the window and the count all stay as they were, and
    // the caller owes no SPDEINITIALIZE.
    if (!cat->load(file)) {
        platform::log::error("ParamPicker: " + cat->error);
        return 0;
    }
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    // The newest project and window replace the earlier ones for all users of the library, while
    // the count still grows. After two successful calls the second project is in force, and two
    // SPDEINITIALIZE calls are needed to release it.
    s.catalogue = std::move(cat);
    s.window = window;
    ++s.users;
    return 1;
}

TPasspState stateOf(const PassportEntry &p) {
    // Value initialisation clears the fields that are not set here, so the caller gets no stray
    // bytes.
    TPasspState s{};
    s.Head = p.head;
    s.ValueType = p.kind;
    return s;
}

// Station restriction of the selection: 0 and 255 none.
int stationRestriction(uint8_t value) {
    // The outcome -1 stands for no restriction: 0 and 255 give -1, while 7 gives 7.
    return value == 0 || value == 255 ? -1 : value;
}

} // namespace

// The exports run their bodies under guardedCall, with the value to return on failure, since a C++
// exception must not cross into a caller that may not be C++. The second parameter is accepted and
// ignored. The two exports below do the same under other names.
PICKER_EXPORT uint8_t SPINITIALIZE(intptr_t window, intptr_t, const char *project) {
    return platform::guardedCall("SPINITIALIZE", "ParamPicker", uint8_t(0),
                                 [&] { return initialise(window, project); });
}

PICKER_EXPORT uint8_t SPINITIALIZEJL(intptr_t window, intptr_t, const char *project) {
    return platform::guardedCall("SPINITIALIZEJL", "ParamPicker", uint8_t(0),
                                 [&] { return initialise(window, project); });
}

PICKER_EXPORT uint8_t SPINITIALIZEJL2(intptr_t window, intptr_t, const char *project) {
    return platform::guardedCall("SPINITIALIZEJL2", "ParamPicker", uint8_t(0),
                                 [&] { return initialise(window, project); });
}

PICKER_EXPORT void SPDEINITIALIZE(intptr_t) {
    platform::guardedCall("SPDEINITIALIZE", "ParamPicker", 0, [&] {
        bool last = false;
        {
            Shared &s = shared();
            std::lock_guard lock(s.mutex);
            // Testing for above zero first keeps surplus calls from driving the count negative,
            // which would upset the next initialisation.
            if (s.users > 0 && --s.users == 0) {
                s.catalogue.reset();
                s.window = 0;
                last = true;
            }
        }
        // The window is closed after the lock has been released. The main thread may itself be
        // waiting for the mutex, for example in ownerWindow, and waiting for it with the lock held
        // could block both.
        if (last && haveWidgets())
            platform::runOnMainThread([] { closePassportInfo(); }, platform::isMainThread());
        return 0;
    });
}

PICKER_EXPORT int32_t SPGETPASSPORTINFORMATION(TPasspState *state, TPassportInfoStr *info) {
    return platform::guardedCall("SPGETPASSPORTINFORMATION", "ParamPicker", int32_t(0), [&]() -> int32_t {
        auto cat = catalogue();
        if (!state || !cat)
            return 0;
        const PassportEntry *p = cat->find(state->Head);
        if (!p)
            return 0;
        // The state goes both ways: its Head selects the passport and its ValueType is filled in.
        // This happens without info too, so a caller can ask for the kind alone.
        state->ValueType = p->kind;
        if (info) {
            // The converted texts live in the thread's results and info receives pointers to them,
            // so the next call on this thread replaces the texts behind an info filled earlier.
            std::array<std::string, 7> &t = results().info;
            // The order has to match the indexes used for the fields below, t[0] for StationName
            // up to t[6] for Units.
            const std::string *texts[7] = {&p->stationName, &p->stationOs, &p->typeName, &p->cipher,
                                           &p->groupName,   &p->name,      &p->unit};
            for (int i = 0; i < 7; ++i)
                t[i] = platform::toCp1251(*texts[i]);
            info->StationName = t[0].c_str();
            info->StationOSName = t[1].c_str();
            info->PasspTypeName = t[2].c_str();
            info->Cipher = t[3].c_str();
            info->GroupName = t[4].c_str();
            info->ParamName = t[5].c_str();
            info->Units = t[6].c_str();
            info->UpMeasuringBorder = p->upMeasuring;
            info->DownMeasuringBorder = p->downMeasuring;
            info->UpPreAlarm = p->upWarning;
            info->DownPreAlarm = p->downWarning;
            info->UpAlarm = p->upAlarm;
            info->DownAlarm = p->downAlarm;
        }
        return 1;
    });
}

PICKER_EXPORT uint8_t ISSTRINGPASSPORT(const TPasspState *state) {
    return platform::guardedCall("ISSTRINGPASSPORT", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        auto cat = catalogue();
        // Without a state, without a catalogue or with an unknown passport the answer is 0, the
        // same as for a passport that is not text.
        const PassportEntry *p = state && cat ? cat->find(state->Head) : nullptr;
        return p && p->kind == vtText ? 1 : 0;
    });
}

PICKER_EXPORT uint8_t SPSELECTPASSPORTBLEND(uint8_t several, uint8_t, uint8_t kindFilter, int32_t *count,
                                            TPasspState ***chosen, const TPasspHead *initial, uint8_t alpha,
                                            uint8_t station) {
    return platform::guardedCall("SPSELECTPASSPORTBLEND", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        if (!count || !chosen)
            return 0;
        *count = 0;
        *chosen = nullptr;
        // Kept for the whole time the dialog is open. The picked entries point into this
        // catalogue, and another thread may replace the shared one before the user has chosen.
        auto cat = catalogue();
        if (!cat)
            return 0;
        PassportSelectDialog::Options o;
        o.several = several != 0;
        o.kindFilter = kindFilter;
        o.alpha = alpha;
        o.station = stationRestriction(station);
        TPasspHead head{};
        if (initial)
            head = *initial;
        // Filled by the dialog on the main thread and read here afterwards. A cancelled dialog and
        // an empty choice both return 0, with the count and pointer already cleared.
        std::vector<const PassportEntry *> picked;
        const bool ok =
            onGui(false, [&] { return selectPassports(*cat, o, initial ? &head : nullptr, ownerWindow(), picked); });
        if (!ok || picked.empty())
            return 0;
        ThreadResults &r = results();
        r.chosen.clear();
        for (const PassportEntry *p : picked)
            r.chosen.push_back(stateOf(*p));
        // The addresses are collected in a second pass, once chosen has its final size: push_back
        // may move the elements, and pointers taken during the first pass would then be left
        // behind.
        r.chosenPointers.clear();
        for (TPasspState &s : r.chosen)
            r.chosenPointers.push_back(&s);
        *count = static_cast<int32_t>(r.chosen.size());
        *chosen = r.chosenPointers.data();
        return 1;
    });
}

PICKER_EXPORT void SPSHOWPASSPORTINFOBLEND(const TPasspHead *head, int32_t x, int32_t y, uint8_t alpha) {
    platform::guardedCall("SPSHOWPASSPORTINFOBLEND", "ParamPicker", 0, [&] {
        auto cat = catalogue();
        const PassportEntry *p = head && cat ? cat->find(*head) : nullptr;
        if (!p)
            return 0;
        // The path is worked out before going to the main thread. The entry p is passed by
        // reference and stays valid there because cat is held by this function.
        const std::string path = cat->fullPath(*p);
        return onGui(0, [&] {
            showPassportInfo(*p, path, QPoint(x, y), alpha, ownerWindow());
            return 0;
        });
    });
}

PICKER_EXPORT void SPCLOSEINFORMATIONWINDOW() {
    platform::guardedCall("SPCLOSEINFORMATIONWINDOW", "ParamPicker", 0, [&] {
        // Tested here first, so that closing in a program without widgets is a quiet no-op; onGui
        // would log an error.
        if (haveWidgets())
            onGui(0, [] {
                closePassportInfo();
                return 0;
            });
        return 0;
    });
}

PICKER_EXPORT int32_t CHANGEBROWSEPOSITION(int32_t mode, const char *name) {
    return platform::guardedCall("CHANGEBROWSEPOSITION", "ParamPicker", rcFailed, [&]() -> int32_t {
        std::shared_ptr<const Catalogue> cat;
        const Node *node = position(cat);
        if (!node)
            return rcNotInitialised;
        ThreadResults &r = results();
        // Mode 0 goes up one level, 1 goes to the child called name and 2 goes to the root. A
        // failed step leaves the position where it was: going up from the root or naming an
        // unknown child gives -2, another mode -3. A missing catalogue gives -1 whatever the mode.
        switch (mode) {
        case 0:
            if (!node->parent)
                return rcNotFound;
            r.browse = node->parent;
            return rcOk;
        case 1: {
            const Node *c = node->child(fromLib(name));
            if (!c)
                return rcNotFound;
            r.browse = c;
            return rcOk;
        }
        case 2:
            r.browse = &cat->root();
            return rcOk;
        default:
            return rcBadArgument;
        }
    });
}

PICKER_EXPORT uint8_t SETBROWSEPOSITION(const char *path) {
    return platform::guardedCall("SETBROWSEPOSITION", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        std::shared_ptr<const Catalogue> cat;
        // Called for its effect as well as for the test: it ties the thread to the current
        // catalogue. Without it the next browse call would see a different catalogue and go back
        // to the root, losing the node set below.
        if (!position(cat))
            return 0;
        const Node *node = cat->nodeByPath(fromLib(path));
        if (!node)
            return 0;
        results().browse = node;
        return 1;
    });
}

PICKER_EXPORT const char *GETCURRENTPOINT() {
    return platform::guardedCall("GETCURRENTPOINT", "ParamPicker", static_cast<const char *>(""), [&] {
        std::shared_ptr<const Catalogue> cat;
        const Node *node = position(cat);
        // The text is empty when no catalogue is loaded.
        return keepText("GETCURRENTPOINT", node ? node->path() : std::string());
    });
}

PICKER_EXPORT int32_t ENUMGROUPS2(int32_t *count, TPickerTreeItem **items) {
    return platform::guardedCall("ENUMGROUPS2", "ParamPicker", rcFailed, [&]() -> int32_t {
        if (!count || !items)
            return rcBadArgument;
        *count = 0;
        *items = nullptr;
        std::shared_ptr<const Catalogue> cat;
        const Node *node = position(cat);
        if (!node)
            return rcNotInitialised;
        ThreadResults &r = results();
        // All names are in place before their addresses are taken in the loop. A short string
        // keeps its characters inside the object, so adding names while collecting pointers could
        // invalidate earlier ones.
        r.groups2Names = childNames(*node);
        r.groups2.clear();
        for (size_t i = 0; i < node->children.size(); ++i) {
            const Node &c = *node->children[i];
            r.groups2.push_back(TPickerTreeItem{r.groups2Names[i].c_str(), c.kind, c.number, c.image});
        }
        *count = static_cast<int32_t>(r.groups2.size());
        *items = r.groups2.empty() ? nullptr : r.groups2.data();
        return rcOk;
    });
}

PICKER_EXPORT int32_t ENUMGROUPS(int32_t *count, const char ***names) {
    return platform::guardedCall("ENUMGROUPS", "ParamPicker", rcFailed, [&]() -> int32_t {
        // The outputs are checked and cleared before anything can fail, so after an error the
        // caller sees a count of 0 and a null array. A node without children gives the same
        // outputs, but with rcOk.
        if (!count || !names)
            return rcBadArgument;
        *count = 0;
        *names = nullptr;
        std::shared_ptr<const Catalogue> cat;
        const Node *node = position(cat);
        if (!node)
            return rcNotInitialised;
        ThreadResults &r = results();
        // Stored apart from the names of ENUMGROUPS2, so a call to one export leaves the array of
        // the other intact.
        r.groupNames = childNames(*node);
        r.groupPointers.clear();
        for (const std::string &n : r.groupNames)
            r.groupPointers.push_back(n.c_str());
        *count = static_cast<int32_t>(r.groupPointers.size());
        *names = r.groupPointers.empty() ? nullptr : r.groupPointers.data();
        return rcOk;
    });
}

PICKER_EXPORT int32_t ENUMPASSPORTS(int32_t *count, TPasspState ***states, int32_t **images) {
    return platform::guardedCall("ENUMPASSPORTS", "ParamPicker", rcFailed, [&]() -> int32_t {
        if (!count || !states)
            return rcBadArgument;
        *count = 0;
        *states = nullptr;
        if (images)
            *images = nullptr;
        std::shared_ptr<const Catalogue> cat;
        const Node *node = position(cat);
        if (!node)
            return rcNotInitialised;
        ThreadResults &r = results();
        r.enumStates.clear();
        r.enumImages.clear();
        // Takes the passports held by the current node itself. The images are added in the same
        // loop, so images[i] belongs to states[i].
        for (const PassportEntry *p : node->passports) {
            r.enumStates.push_back(stateOf(*p));
            r.enumImages.push_back(p->image());
        }
        // Pointers are taken after the states are complete, since a growing vector may move them.
        r.enumPointers.clear();
        for (TPasspState &s : r.enumStates)
            r.enumPointers.push_back(&s);
        *count = static_cast<int32_t>(r.enumStates.size());
        *states = r.enumPointers.empty() ? nullptr : r.enumPointers.data();
        // The image array is optional, and a caller that passes null still gets the states.
        if (images)
            *images = r.enumImages.empty() ? nullptr : r.enumImages.data();
        return rcOk;
    });
}

PICKER_EXPORT void *GETIMAGELIST() {
    return platform::guardedCall("GETIMAGELIST", "ParamPicker", static_cast<void *>(nullptr), [&] {
        // Checked ahead of onGui so that a program without widgets gets null and no error in the
        // log.
        if (!haveWidgets())
            return static_cast<void *>(nullptr);
        // Gives the address of the picker's own QList of QIcon. The cast away from const is there
        // to fit the untyped result; the caller must neither change the list nor free it.
        return onGui(static_cast<void *>(nullptr),
                     [] { return static_cast<void *>(const_cast<QList<QIcon> *>(&pickerImages())); });
    });
}

PICKER_EXPORT const char *SELECTGROUP(const char *path, uint8_t alpha) {
    return platform::guardedCall("SELECTGROUP", "ParamPicker", static_cast<const char *>(""), [&] {
        auto cat = catalogue();
        std::string chosen;
        if (cat) {
            const std::string initial = fromLib(path);
            // On cancel or failure the text is cleared, so nothing the dialog may have put there
            // is returned as a choice. An empty result therefore means that no group was chosen.
            if (!onGui(false, [&] { return selectGroup(*cat, initial, alpha, ownerWindow(), chosen); }))
                chosen.clear();
        }
        return keepText("SELECTGROUP", chosen);
    });
}

PICKER_EXPORT uint8_t GETPASSPORTBYFULLPATH(const char *path, TPasspHead *head) {
    return platform::guardedCall("GETPASSPORTBYFULLPATH", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        auto cat = catalogue();
        const PassportEntry *p = cat && path ? cat->passportByPath(fromLib(path)) : nullptr;
        if (!p)
            return 0;
        // With a null head the export merely tells whether the path leads to a passport.
        if (head)
            *head = p->head;
        return 1;
    });
}

PICKER_EXPORT const char *GETSTRINGIDBYFULLPATH(const char *path) {
    return platform::guardedCall("GETSTRINGIDBYFULLPATH", "ParamPicker", static_cast<const char *>(""), [&] {
        auto cat = catalogue();
        // The answer is an empty text, not null, when no catalogue is loaded; the same holds for
        // the other exports that return a name or a path.
        return keepText("GETSTRINGIDBYFULLPATH", cat ? cat->stringIdByPath(fromLib(path)) : std::string());
    });
}

PICKER_EXPORT const char *GETFULLPATHBYSTRINGID(const char *id) {
    return platform::guardedCall("GETFULLPATHBYSTRINGID", "ParamPicker", static_cast<const char *>(""), [&] {
        auto cat = catalogue();
        return keepText("GETFULLPATHBYSTRINGID", cat ? cat->pathByStringId(fromLib(id)) : std::string());
    });
}

PICKER_EXPORT const char *GETSTATIONNAME(int32_t station) {
    return platform::guardedCall("GETSTATIONNAME", "ParamPicker", static_cast<const char *>(""), [&] {
        auto cat = catalogue();
        const StationEntry *s = cat ? cat->station(station) : nullptr;
        return keepText("GETSTATIONNAME", s ? s->name : std::string());
    });
}

PICKER_EXPORT const char *GETGROUPNAME(int32_t station, int32_t group, int32_t passportType) {
    return platform::guardedCall("GETGROUPNAME", "ParamPicker", static_cast<const char *>(""), [&] {
        auto cat = catalogue();
        std::string name;
        if (cat) {
            // For the passport types that belong to controllers, group is taken as a controller
            // number first. If no such controller is found, or for the other types, the ordinary
            // group name is looked up.
            const ControllerEntry *c =
                isControllerPassport(uint8_t(passportType)) ? cat->controller(station, group) : nullptr;
            name = c ? c->name : cat->groupName(station, group, passportType);
        }
        return keepText("GETGROUPNAME", name);
    });
}

// Controllers and their metering points (from the controller source).

PICKER_EXPORT uint8_t SPGETJLOGICADDRLIST(uint8_t station, uint8_t controller, void *list) {
    // The one selection export that does not consult the catalogue here: the untyped list goes on
    // unchanged, and the result is turned into 1 or 0.
    return platform::guardedCall("SPGETJLOGICADDRLIST", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        return jlogicAddrList(station, controller, list) ? 1 : 0;
    });
}

PICKER_EXPORT uint8_t SELECTJLOGIC(uint8_t *station, uint8_t *controller, uint8_t alpha) {
    return platform::guardedCall("SELECTJLOGIC", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        auto cat = catalogue();
        if (!cat || !station || !controller)
            return 0;
        // The dialog works on copies, so a cancelled selection leaves the caller's station and
        // controller as they were. Their values on entry are passed to the dialog too.
        uint8_t s = *station, c = *controller;
        if (!onGui(false, [&] { return selectController(*cat, s, c, alpha, ownerWindow()); }))
            return 0;
        *station = s;
        *controller = c;
        return 1;
    });
}

PICKER_EXPORT const char *GETJLOGICNAME(uint8_t station, uint8_t controller) {
    return platform::guardedCall("GETJLOGICNAME", "ParamPicker", static_cast<const char *>(""), [&] {
        auto cat = catalogue();
        const ControllerEntry *c = cat ? cat->controller(station, controller) : nullptr;
        return keepText("GETJLOGICNAME", c ? c->name : std::string());
    });
}

PICKER_EXPORT uint8_t SELECTJLOGICTU(uint8_t station, uint8_t controller, uint16_t *point, uint8_t alpha) {
    return platform::guardedCall("SELECTJLOGICTU", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        auto cat = catalogue();
        if (!cat || !point)
            return 0;
        // The station and controller are fixed by the caller. The dialog still needs variables to
        // write to, but what it leaves in s and c is dropped and point alone is returned.
        uint8_t s = station, c = controller;
        uint16_t p = *point;
        if (!onGui(false,
                   [&] { return selectMeteringPoint(*cat, station, controller, s, c, p, alpha, ownerWindow()); }))
            return 0;
        *point = p;
        return 1;
    });
}

PICKER_EXPORT uint8_t SELECTJLOGICTU1(uint8_t *station, uint8_t *controller, uint16_t *point, uint8_t alpha) {
    return platform::guardedCall("SELECTJLOGICTU1", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        auto cat = catalogue();
        if (!cat || !station || !controller || !point)
            return 0;
        uint8_t s = *station, c = *controller;
        uint16_t p = *point;
        // Passes -1 for both where SELECTJLOGICTU passes its fixed station and controller, so here
        // these two are part of the choice and are returned with the point. All three are written
        // together after success, so the caller does not get a mixture of old and new values.
        if (!onGui(false, [&] { return selectMeteringPoint(*cat, -1, -1, s, c, p, alpha, ownerWindow()); }))
            return 0;
        *station = s;
        *controller = c;
        *point = p;
        return 1;
    });
}

PICKER_EXPORT const char *GETJLOGICTUNAME(uint8_t station, uint8_t controller, uint16_t point, int32_t flag) {
    return platform::guardedCall("GETJLOGICTUNAME", "ParamPicker", static_cast<const char *>(""), [&] {
        auto cat = catalogue();
        std::string text;
        const MeteringPoint *m = cat ? cat->point(station, controller, point) : nullptr;
        // A flag of 1 asks for the full path and any other value for the display name. A point
        // that is not found gives an empty text.
        if (m)
            text = flag == 1 ? cat->fullPath(*cat->controller(station, controller), *m) : m->displayName();
        return keepText("GETJLOGICTUNAME", text);
    });
}

PICKER_EXPORT uint8_t GETTUKT(uint8_t station, uint8_t controller, uint16_t point, uint16_t *currentRatio,
                              uint16_t *voltageRatio) {
    return platform::guardedCall("GETTUKT", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        auto cat = catalogue();
        const MeteringPoint *m = cat ? cat->point(station, controller, point) : nullptr;
        // Ratios that are not known are reported by 0 with both outputs untouched, so they cannot
        // be mistaken for real values. Either output may be null if the caller needs just the
        // other.
        if (!m || !m->ratiosKnown)
            return 0;
        if (currentRatio)
            *currentRatio = m->currentRatio;
        if (voltageRatio)
            *voltageRatio = m->voltageRatio;
        return 1;
    });
}

PICKER_EXPORT uint8_t ISJLOGICREFERENCEONSTATION(int32_t station) {
    return platform::guardedCall("ISJLOGICREFERENCEONSTATION", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        auto cat = catalogue();
        if (!cat)
            return 0;
        // The station is compared as a full 32-bit number, so a value outside the byte range does
        // not wrap round and match another station.
        for (const ControllerEntry &c : cat->controllers())
            if (c.station == station)
                return 1;
        return 0;
    });
}

PICKER_EXPORT uint8_t GETTULIST(uint8_t station, uint8_t controller, int32_t *count, uint16_t **points) {
    return platform::guardedCall("GETTULIST", "ParamPicker", uint8_t(0), [&]() -> uint8_t {
        if (!count || !points)
            return 0;
        *count = 0;
        *points = nullptr;
        auto cat = catalogue();
        const ControllerEntry *c = cat ? cat->controller(station, controller) : nullptr;
        // An unknown controller returns 0, while a known one without points returns 1. Both leave
        // a count of 0 and a null array, so the result code is what tells them apart.
        if (!c)
            return 0;
        // The numbers are copied into the thread's own vector, so the array does not depend on the
        // catalogue staying loaded. The next GETTULIST on this thread refills it, for whichever
        // controller that call names.
        std::vector<uint16_t> &out = results().points;
        out.clear();
        for (const MeteringPoint &m : c->points)
            out.push_back(m.number);
        *count = static_cast<int32_t>(out.size());
        *points = out.empty() ? nullptr : out.data();
        return 1;
    });
}
