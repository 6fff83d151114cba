/*
 * Connects a FakeHost to a picker library loaded from the program folder, so that calls a package
 * makes on the host are answered from a real project. The constructor loads and initialises the
 * picker, then installs handlers that translate between the host's QString and the picker's
 * windows-1251 strings; forwardBrowsing adds the calls that move and list the browse position. The
 * handlers share one State through weak pointers and check its ok flag before they touch the
 * picker. Lists they return point into buffers of that State and last only until the same method
 * is called again.
 */
#include "FakeHostPicker.h"

#include "MeteringProject.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QDir>

namespace testing_support {

struct FakeHostPicker::State {
    std::unique_ptr<TParamPicker> picker;
    bool ok = false;
    std::string error;
    // Holds pointers into heads, so the two are rebuilt together and heads must not grow while
    // list is in use.
    TPasspHeadPtrList list;
    std::vector<TPasspHead> heads;
    // Backing storage for EnumPassp: enumPassports points into enumStates, and the caller is given
    // the data() of enumPassports and enumImages.
    std::vector<TPassp> enumStates;
    std::vector<TPassp *> enumPassports;
    std::vector<int32_t> enumImages;
};

namespace {
QString text(const char *cp1251) { return cp1251 ? QString::fromStdString(platform::fromCp1251(cp1251)) : QString(); }
// The result is a temporary: cp(path).c_str() stays valid only to the end of the full expression,
// which covers the picker call it is passed to.
std::string cp(const QString &s) { return platform::toCp1251(s.toStdString()); }
} // namespace

FakeHostPicker::FakeHostPicker(FakeHost &host, const std::string &projectFile) : state_(std::make_shared<State>()) {
    State &s = *state_;
    s.picker = std::make_unique<TParamPicker>(std::string(VERAN_BIN_DIR));
    if (!s.picker->Loaded()) {
        s.error = s.picker->LastError;
        return;
    }
    // Success is exactly 1 here. This failure and the one above return before a handler is
    // installed, so the host goes on answering with its scripted values.
    if (s.picker->SPINITIALIZE(0, 0, projectFile.c_str()) != 1) {
        s.error = "the picker did not take the project " + projectFile;
        return;
    }
    s.ok = true;
    // The host may outlive this object. A weak reference lets the State go with the picker object,
    // and lock() then yields null instead of a dangling picker.
    std::weak_ptr<State> w = state_;
    host.handle<TPasspHeadPtrList *(const QString &)>("GetPassportsInGroup", [w](const QString &path) {
        auto st = w.lock();
        // Static, so the address handed out stays valid when there is no State left; the caller
        // gets an empty list and never a null one.
        static TPasspHeadPtrList none;
        if (!st || !st->ok)
            return &none;
        st->list.clear();
        st->heads.clear();
        // The browse position comes back afterwards, as the HMI's host does it.
        const char *current = st->picker->GETCURRENTPOINT();
        // Copied before the position moves, so the return does not depend on the picker's own
        // buffer.
        const std::string back = current ? current : "";
        int32_t count = 0;
        TPasspState **states = nullptr;
        // The conventions differ: SETBROWSEPOSITION succeeds with nonzero, ENUMPASSPORTS with 0.
        // If either fails, the list stays empty and the old position is still put back.
        if (st->picker->SETBROWSEPOSITION(cp(path).c_str()) && st->picker->ENUMPASSPORTS(&count, &states, nullptr) == 0)
            for (int32_t i = 0; states && i < count; ++i)
                if (states[i])
                    st->heads.push_back(states[i]->Head);
        st->picker->SETBROWSEPOSITION(back.c_str());
        // Pointers are taken in a second pass because push_back can move the elements of heads
        // while it grows.
        for (TPasspHead &h : st->heads)
            st->list.push_back(&h);
        return &st->list;
    });
    host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [w](const TPasspHead *head, TPasspInfo *info) {
        auto st = w.lock();
        if (!st || !st->ok || !head || !info)
            return false;
        // The picker call takes a whole record, so the head is placed in an otherwise zeroed one.
        TPasspState record{};
        record.Head = *head;
        TPassportInfo raw{};
        if (!st->picker->SPGETPASSPORTINFORMATION(&record, &raw))
            return false;
        info->StationName = text(raw.StationName);
        info->PasspTypeName = text(raw.PasspTypeName);
        info->Cipher = text(raw.Cipher);
        info->GroupName = text(raw.GroupName);
        info->ParamName = text(raw.ParamName);
        info->Units = text(raw.Units);
        return true;
    });
    host.handle<void(int32_t, uint8_t, uint16_t, uint8_t, QString &)>(
        "GetJLogicTUName", [w](int32_t station, uint8_t controller, uint16_t point, uint8_t flag, QString &name) {
            auto st = w.lock();
            if (st && st->ok)
                name = text(st->picker->GETJLOGICTUNAME(static_cast<uint8_t>(station), controller, point, flag));
        });
    // The name is read as UTF-8 here, unlike GETJLOGICTUNAME's pointer, which goes through text().
    // Without a usable picker the caller's name is left as it was.
    host.handle<void(int32_t, QString &)>("GetStationName", [w](int32_t station, QString &name) {
        auto st = w.lock();
        if (st && st->ok)
            name = QString::fromStdString(st->picker->GetStationName(station));
    });
    host.handle<void(int32_t, uint8_t, uint8_t, QString &)>(
        "GetGroupName", [w](int32_t station, uint8_t group, uint8_t passpType, QString &name) {
            auto st = w.lock();
            if (st && st->ok)
                name = QString::fromStdString(st->picker->GetGroupName(station, group, passpType));
        });
    host.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [w](const QString &path, TPasspHead *head) {
        auto st = w.lock();
        return st && st->ok && head ? static_cast<int32_t>(st->picker->GETPASSPORTBYFULLPATH(cp(path).c_str(), head)) : 0;
    });
    // The three integers carry addresses of the caller's variables: station and controller of 8
    // bits, point of 16 bits.
    host.handle<int32_t(intptr_t, intptr_t, intptr_t)>("SelectTU", [w](intptr_t station, intptr_t controller,
                                                                       intptr_t point) {
        auto st = w.lock();
        return st && st->ok ? static_cast<int32_t>(st->picker->SELECTJLOGICTU1(
                                  reinterpret_cast<uint8_t *>(station), reinterpret_cast<uint8_t *>(controller),
                                  reinterpret_cast<uint16_t *>(point), 255))
                            : 0;
    });
}

void FakeHostPicker::forwardBrowsing(FakeHost &host) {
    std::weak_ptr<State> w = state_;
    host.handle<bool(const QString &)>("SetBrowsePos", [w](const QString &path) {
        auto st = w.lock();
        return st && st->ok && st->picker->SETBROWSEPOSITION(cp(path).c_str()) != 0;
    });
    host.handle<bool(int32_t, const QString &)>("ChangeBrowsePos", [w](int32_t mode, const QString &name) {
        auto st = w.lock();
        const std::string text = cp(name);
        // Zero means success for this call, the reverse of SETBROWSEPOSITION. An empty name is
        // passed on as null, not as an empty string.
        return st && st->ok && st->picker->CHANGEBROWSEPOSITION(mode, name.isEmpty() ? nullptr : text.c_str()) == 0;
    });
    host.handle<int32_t(int32_t &, TPickerTreeItem *&)>("EnumGroup", [w](int32_t &count, TPickerTreeItem *&entries) {
        auto st = w.lock();
        return st && st->ok ? st->picker->ENUMGROUPS2(&count, &entries) : -1;
    });
    host.handle<int32_t(int32_t &, TPassp **&, int32_t *&)>(
        "EnumPassp", [w](int32_t &count, TPassp **&passports, int32_t *&images) {
            count = 0;
            passports = nullptr;
            images = nullptr;
            auto st = w.lock();
            if (!st || !st->ok)
                return -1;
            int32_t n = 0;
            TPasspState **states = nullptr;
            int32_t *indexes = nullptr;
            const int32_t rc = st->picker->ENUMPASSPORTS(&n, &states, &indexes);
            if (rc != 0)
                return rc;
            st->enumStates.clear();
            st->enumImages.clear();
            for (int32_t i = 0; states && i < n; ++i) {
                // A null entry becomes a blank passport instead of being skipped, which keeps
                // passports and images at equal indexes: three entries with the second null still
                // give count 3.
                st->enumStates.push_back(states[i] ? *states[i] : TPassp{});
                st->enumImages.push_back(indexes ? indexes[i] : -1);
            }
            // Built only once enumStates is complete, since its growth would leave earlier
            // pointers dangling.
            st->enumPassports.clear();
            for (TPassp &r : st->enumStates)
                st->enumPassports.push_back(&r);
            count = static_cast<int32_t>(st->enumStates.size());
            passports = st->enumPassports.data();
            images = st->enumImages.data();
            return 0;
        });
    host.handle<const QList<QIcon> *(int32_t, int32_t)>("GetImageList", [w](int32_t, int32_t) {
        auto st = w.lock();
        return st && st->ok ? static_cast<const QList<QIcon> *>(st->picker->GETIMAGELIST()) : nullptr;
    });
}

FakeHostPicker::~FakeHostPicker() {
    // Only an initialised picker is deinitialised; after a failed constructor there is nothing to
    // release.
    if (state_->ok)
        state_->picker->SPDEINITIALIZE(0);
    state_->ok = false;
}

bool FakeHostPicker::ok() const { return state_->ok; }
const std::string &FakeHostPicker::error() const { return state_->error; }

void writeMeteringProject(TempProject &project) {
    project.writeStations("MyName=Центральная\nQuanStations=0\n");
    project.writeText("VrLogic/Cfg/cfg.xml",
                      "<Config><Controller><Settings><KntrlrNumber>5</KntrlrNumber><Name>УСПД подстанции</Name>"
                      "<StaticGUID>{11111111-2222-3333-4444-555555555505}</StaticGUID></Settings><Params>"
                      "<Param><PasspID>1</PasspID><Address>0</Address><Name>Ток фазы A</Name></Param>"
                      "</Params></Controller></Config>");
    // JLAddr 5 in row 10 repeats the KntrlrNumber 5 of cfg.xml above, so change the two together.
    writeMeteringDatabase(
        project,
        {{10, 1,
          R"(<XML_ATTRIBUTES F1="Подстанция 1"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)"},
         {20, 2,
          R"(<XML_ATTRIBUTES F3="Ввод 1" F2="10" F5="150/5" F4="100"><ASCUE_TU TypeTU="4" Addr="1"/></XML_ATTRIBUTES>)"},
         {21, 2,
          R"(<XML_ATTRIBUTES F3="Ввод 2" F2="10" F5="100/5" F4="100"><ASCUE_TU TypeTU="4" Addr="2"/></XML_ATTRIBUTES>)"}});
}

} // namespace testing_support
