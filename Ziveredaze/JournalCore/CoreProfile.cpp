// The profile of the deliverable that carries the field family: its rights source and its
// archive-parameter chooser; the process-wide hooks of the journals program's choosers.
#include "DspField.h"

#include "BuildProfile.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/Tpracs.h"
#include "CommonUnits/ZuzudazDll.h"
#include "JVMOI.h"
#include "Platform/Cp1251.h"

#include <atomic>

namespace journalcore {

// A function-local static is built on first use, so the profile can be filled from any point of
// start-up without depending on the order of static initialisation. Callers share the one instance
// by reference.
CoreProfile &coreProfile() {
    static CoreProfile profile;
    return profile;
}

// An empty hook denies the action; it is tested first because calling an empty std::function
// throws.
bool checkAction(const std::string &action, bool askLogin, bool interactive) {
    const CoreProfile &p = coreProfile();
    return p.checkAction && p.checkAction(action, askLogin, interactive);
}

// Handed out by reference for the loading code to set and read; 0 until somebody sets it.
int32_t &recordBeingLoaded() {
    static int32_t id = 0;
    return id;
}

std::atomic<uint64_t> &referenceReadCounter() {
    static std::atomic<uint64_t> counter{0};
    return counter;
}

uint64_t referenceReads() { return referenceReadCounter().load(); }

RecordChoosers &recordChoosers() {
    static RecordChoosers choosers;
    return choosers;
}

std::function<void(TDspExtRefField &, bool)> &showExternalRefs() {
    static std::function<void(TDspExtRefField &, bool)> show;
    return show;
}

// Replaces the rights check and the user name together, so both come from one source. The raw
// pointer is captured, hence the binding must outlive the profile's use of it; a null one denies
// every action and gives an empty name. The binding's check takes no askLogin, so that argument is
// dropped.
void useRightsOfBinding(TZuzudaz *rights, intptr_t window) {
    coreProfile().checkAction = [rights, window](const std::string &action, bool, bool interactive) {
        return rights && rights->CheckAction(window, action, interactive);
    };
    journaldb::buildProfile().currentUser = [rights, window] {
        return rights ? rights->GetUserName(window) : std::string();
    };
}

// The host function is stored, not its result: it is asked at each check, so an interface that
// appears or disappears later is noticed. Until there is one, actions are denied and the user name
// is empty.
void useRightsOfHost(std::function<IJVZuzudaz2 *()> host) {
    coreProfile().checkAction = [host](const std::string &action, bool askLogin, bool interactive) {
        IJVZuzudaz2 *z = host ? host() : nullptr;
        if (!z)
            return false;
        try {
            return z->ZuzudazCheckAction(QString::fromStdString(action), askLogin, interactive);
        } catch (...) {
            return false; // any failure counts as not granted
        }
    };
    journaldb::buildProfile().currentUser = [host] {
        IJVZuzudaz2 *z = host ? host() : nullptr;
        if (!z)
            return std::string();
        QString name;
        try {
            z->ZuzudazGetUserName(name);
        } catch (...) {
            return std::string();
        }
        return name.toStdString();
    };
}

namespace {

// The first chosen parameter of the reader (texts in windows-1251).
void takeChoice(const TDBParamInfoRec *const *chosen, ParamChoice &out) {
    // Further records are ignored. The caller must have checked that chosen and chosen[0] are not
    // null; the texts become strings of our own, so out does not depend on the reader's memory.
    const TDBParamInfoRec &p = *chosen[0];
    out.alias = p.Alias ? platform::fromCp1251(p.Alias) : std::string();
    out.paramId = p.ParamID;
    out.cipher = p.Cipher ? platform::fromCp1251(p.Cipher) : std::string();
}

} // namespace

void useParamChooserOfBinding(TPRACCESS *binding) {
    CoreProfile &p = coreProfile();
    p.selectDBParam = [binding](const std::string &alias, int32_t paramId, ParamChoice &out) -> int32_t {
        if (!binding || !binding->SELECTDBPARAMS)
            return -8; // no library: nothing to choose from, nothing to report
        // A named string is needed: initial holds just its character pointer, which must stay
        // valid for the whole dialog call.
        const std::string alias1251 = platform::toCp1251(alias);
        const TDBParamRef initial{alias1251.c_str(), paramId};
        TDBParamInfoRec **chosen = nullptr;
        const int32_t r = binding->SELECTDBPARAMS(0, 0, &initial, &chosen, 0, 255);
        if (r >= 1) {
            // A positive result without a record counts as nothing chosen: 0 is returned and out
            // keeps its old content. Results below 1 pass through unchanged, also without touching
            // out.
            if (!chosen || !chosen[0])
                return 0;
            takeChoice(chosen, out);
        }
        return r;
    };
    // The binding can put its result codes into words; the host variant below has one fixed text
    // and ignores the code.
    p.selectDBParamError = [](int32_t code) {
        return "Ошибка при вызове диалога выбора параметров из базы данных ТП:\n" + TPRACCESS::ErrorText(code) + "!";
    };
}

void useParamChooserOfHost(std::function<IJVTPR_access *()> host) {
    CoreProfile &p = coreProfile();
    p.selectDBParam = [host](const std::string &alias, int32_t paramId, ParamChoice &out) -> int32_t {
        IJVTPR_access *a = host ? host() : nullptr;
        if (!a)
            return -8; // no host interface: no choice, no message
        const std::string alias1251 = platform::toCp1251(alias);
        const TDBParamRef initial{alias1251.c_str(), paramId};
        TDBParamInfoRec **chosen = nullptr;
        const int32_t r = a->SelectDBParams(false, 0, &initial, chosen, false, 255);
        if (r >= 1) {
            if (!chosen || !chosen[0])
                return 0;
            takeChoice(chosen, out);
        }
        return r;
    };
    p.selectDBParamError = [](int32_t) {
        return std::string("Ошибка при вызове диалога выбора параметров из базы данных ТП!");
    };
}

// Leaves both hooks empty, so users of the profile must test them before calling.
void useNoParamChooser() {
    coreProfile().selectDBParam = nullptr;
    coreProfile().selectDBParamError = nullptr;
}

} // namespace journalcore
