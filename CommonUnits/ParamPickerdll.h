#pragma once
// Binding of the outside passport-picker library ParamPicker.
#include <cstdint>
#include <string>

#include "DA_Types.h"
#include "ModuleShell.h"

class TParamPicker : public TModuleShell {
  public:
    // Loads the library (from folder when given, else the program folder) and binds all 31 names.
    // Never raises: Loaded() tells success, LastError holds the text of a failure.
    explicit TParamPicker(const std::string &folder = {});
    ~TParamPicker() override;

    bool Loaded() const { return Connected; }

    // Texts of the picker (copied at once, UTF-8).
    std::string GetJLogicName(uint8_t station, uint8_t controller);
    std::string GetJLogicTUName(uint8_t station, uint8_t controller, uint16_t point, int32_t flag);
    std::string GetStationName(int32_t station);
    std::string GetGroupName(int32_t station, int32_t group, int32_t passportType);
    // True when a passport has that full path; fills the head of state.
    bool GetPasspByFullPath(const std::string &path, TPasspState &state);

    // Texts are windows-1251 and belong to the library until the same entry point is called again
    // on the same thread; arrays likewise. A project path is the file system's bytes.
    uint8_t (*SPINITIALIZE)(intptr_t window, intptr_t appWindow, const char *project) = nullptr;
    void (*SPDEINITIALIZE)(intptr_t window) = nullptr;
    // several: 1 allows more than one passport; kindFilter: 0 any, 1 analog, 2 discrete, 3 text;
    // initial: the passport to start at (the head of a 24-byte record) or null; station: only that
    // station's passports, 0 or 255 for all. The option byte is passed through unused.
    uint8_t (*SPSELECTPASSPORTBLEND)(uint8_t several, uint8_t option, uint8_t kindFilter, int32_t *count,
                                     TPasspState ***chosen, const TPasspHead *initial, uint8_t alpha,
                                     uint8_t station) = nullptr;
    void (*SPSHOWPASSPORTINFOBLEND)(const TPasspHead *head, int32_t x, int32_t y, uint8_t alpha) = nullptr;
    // Non-zero when the picker knows the passport; fills info and the state's value kind.
    int32_t (*SPGETPASSPORTINFORMATION)(TPasspState *state, TPassportInfo *info) = nullptr;
    void (*SPCLOSEINFORMATIONWINDOW)() = nullptr;
    // Browse functions answer 0 on success. Mode 0 parent, 1 the named child, 2 the root.
    int32_t (*CHANGEBROWSEPOSITION)(int32_t mode, const char *name) = nullptr;
    // Names of the groups at the browse position.
    int32_t (*ENUMGROUPS)(int32_t *count, const char ***names) = nullptr;
    int32_t (*ENUMGROUPS2)(int32_t *count, TPickerTreeItem **items) = nullptr;
    // images may be null.
    int32_t (*ENUMPASSPORTS)(int32_t *count, TPasspState ***states, int32_t **images) = nullptr;
    // Path of the browse position ('\'-separated names from the top).
    const char *(*GETCURRENTPOINT)() = nullptr;
    uint8_t (*SPINITIALIZEJL)(intptr_t window, intptr_t appWindow, const char *project) = nullptr;
    uint8_t (*SPINITIALIZEJL2)(intptr_t window, intptr_t appWindow, const char *project) = nullptr;
    // list: the caller's list of 64-byte controller parameter items.
    uint8_t (*SPGETJLOGICADDRLIST)(uint8_t station, uint8_t controller, void *list) = nullptr;
    uint8_t (*SETBROWSEPOSITION)(const char *path) = nullptr;
    // The chosen group's path, empty after cancel.
    const char *(*SELECTGROUP)(const char *path, uint8_t alpha) = nullptr;
    uint8_t (*SELECTJLOGIC)(uint8_t *station, uint8_t *controller, uint8_t alpha) = nullptr;
    const char *(*GETJLOGICNAME)(uint8_t station, uint8_t controller) = nullptr;
    uint8_t (*SELECTJLOGICTU)(uint8_t station, uint8_t controller, uint16_t *point, uint8_t alpha) = nullptr;
    const char *(*GETJLOGICTUNAME)(uint8_t station, uint8_t controller, uint16_t point, int32_t flag) = nullptr;
    // Fills the 5-byte head only.
    uint8_t (*GETPASSPORTBYFULLPATH)(const char *path, TPasspHead *head) = nullptr;
    const char *(*GETSTRINGIDBYFULLPATH)(const char *path) = nullptr;
    const char *(*GETFULLPATHBYSTRINGID)(const char *id) = nullptr;
    uint8_t (*SELECTJLOGICTU1)(uint8_t *station, uint8_t *controller, uint16_t *point, uint8_t alpha) = nullptr;
    // A const QList<QIcon> * owned by the library, indexed by the browse functions' image indexes;
    // null without a widget application.
    void *(*GETIMAGELIST)() = nullptr;
    uint8_t (*GETTUKT)(uint8_t station, uint8_t controller, uint16_t point, uint16_t *ktt, uint16_t *ktn) = nullptr;
    const char *(*GETGROUPNAME)(int32_t station, int32_t group, int32_t passportType) = nullptr;
    const char *(*GETSTATIONNAME)(int32_t station) = nullptr;
    // True when the station has controllers.
    uint8_t (*ISJLOGICREFERENCEONSTATION)(int32_t station) = nullptr;
    uint8_t (*ISSTRINGPASSPORT)(const TPasspState *state) = nullptr;
    // Numbers of the controller's metering points.
    uint8_t (*GETTULIST)(uint8_t station, uint8_t controller, int32_t *count, uint16_t **points) = nullptr;

  protected:
    bool BindFunctions() override;
    void DeinitModule() override;
    std::string FailureText(Failure failure) const override;
    uint8_t FailureMode(Failure) const override { return mmSilent; }
    bool FreeOnBindFailure() const override { return true; }
};

// The program-wide instance (null until created).
extern TParamPicker *ParamPicker;
// The program-wide instance, created on first use.
TParamPicker &ParamPickerInstance();
// Frees the program-wide instance.
void FreeParamPicker();
