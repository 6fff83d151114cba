/*
 * Binds the set of host interfaces to one abstract class and one macro list. TJVHost inherits the
 * most derived class of each interface family, while its Q_INTERFACES list also names the parents,
 * because Qt's generated cast answers only the ids listed there. JV_HOST_METHODS carries no code
 * itself: a host passes it a macro X that expands each row into a declaration, a definition or a
 * forwarding call. The base list, the Q_INTERFACES list, kJVHostInterfaces and the method rows
 * describe the same set, so a new interface or method has to be entered in all of them that it
 * touches.
 */
#pragma once
// The host table: the 46 host interfaces the HMI's host answers, and every method of them as one
// list, so that the host and its stand-ins (the fake host of the package tests) declare them from
// one place.
//
// JV_HOST_METHODS(X) calls X(Interface, ReturnType, Name, (typed parameters), (argument names))
// for each method, in the interfaces' declaration order.
#include "JVMOI.h"

// The 46 host interfaces as one base: a host (the HMI's, or a stand-in) derives from it and
// implements every method of JV_HOST_METHODS; QueryInterface answers exactly these GUIDs
// (parents of derived interfaces included) and refuses every other.
class TJVHost : public TJVControl,
                public IJVModeInfo,
                public IJVTrend,
                public IJVStations,
                public IJVPassp,
                public IJVPrint,
                public IJVFloatForms,
                public IJVZuzudaz2,
                public IJVTPR_AddDeleteSample,
                public IJVTPR_access4,
                public IJVWritePassp,
                public IJVApplication,
                public IJVWritePas,
                public IJVPlayback2,
                public IJVWinReboot,
                public IJVAlarmClient,
                public IJVAlarms,
                public IJVPasspErrors2,
                public IJVMnemoObjectInformation,
                public IJVExtensionsSettings,
                public IJVTransparency,
                public IJVMnemoLoadErrors,
                public IJVEvents2,
                public IJVDockSites,
                public IJVPasspWrite,
                public IJVParamPicker6,
                public IJVProjectInfo,
                public IJVOpenDialog,
                public IJVFontDialog,
                public IJVColorDialog,
                public IJVMnemoDialog3,
                public IJVIBCriticalSecton {
    Q_OBJECT
    Q_INTERFACES(IJVModeInfo IJVTrend IJVStations IJVPassp IJVPrint IJVFloatForms IJVZuzudaz IJVZuzudaz2
                     IJVTPR_AddDeleteSample IJVTPR_access IJVTPR_access2 IJVTPR_access3 IJVTPR_access4 IJVWritePassp
                         IJVApplication IJVWritePas IJVPlayback IJVPlayback2 IJVWinReboot IJVAlarmClient IJVAlarms
                             IJVPasspErrors IJVPasspErrors2 IJVMnemoObjectInformation IJVExtensionsSettings
                                 IJVTransparency IJVMnemoLoadErrors IJVEvents IJVEvents1 IJVEvents2 IJVDockSites
                                     IJVPasspWrite IJVParamPicker IJVParamPicker2 IJVParamPicker3 IJVParamPicker4
                                         IJVParamPicker5 IJVParamPicker6 IJVProjectInfo IJVOpenDialog IJVFontDialog
                                             IJVColorDialog IJVMnemoDialog IJVMnemoDialog2 IJVMnemoDialog3
                                                 IJVIBCriticalSecton)
  public:
    // TJVHost leaves the interface methods pure virtual, so this constructor runs only as part of
    // a derived host that implements them. A method that is missing from JV_HOST_METHODS leaves a
    // host generated purely from the table abstract, and the compiler then refuses to create it.
    // TJVControl has to stay the first base, since Qt's meta-object compiler expects the QObject
    // branch first. The explicit keyword keeps a QObject pointer from turning silently into a
    // host.
    explicit TJVHost(QObject *owner = nullptr);
    // Overrides the virtual destructors of TJVControl and of the interface bases, so a delete
    // through a pointer to one of these bases still runs the whole chain. AddRef and Release,
    // inherited from TJVControl, count nothing and do not lead here; the lifetime is decided by
    // whoever created the host or by its QObject owner.
    ~TJVHost() override;
};

// The GUIDs TJVHost answers, in the table's order.
extern const TGUID kJVHostInterfaces[46];

// clang-format off
#define JV_HOST_METHODS(X) \
    X(IJVModeInfo, bool, IsAdjustMode, (), ()) \
    X(IJVTrend, bool, CanShowTrend, (), ()) \
    X(IJVTrend, void, ShowTrend, (const TPasspHead &head, int32_t a, int32_t b, int32_t c), (head, a, b, c)) \
    X(IJVTrend, void, ShowTrends, (const TPasspHeadArray &heads, int32_t a, int32_t b, int32_t c), (heads, a, b, c)) \
    X(IJVStations, int32_t, GetLocalStationID, (), ()) \
    X(IJVStations, void, FillStationList, (QStringList &list), (list)) \
    X(IJVPassp, TPasspHandle, AddPasspToGroup, (const TPasspHead &head), (head)) \
    X(IJVPassp, bool, GetPasspState, (TPasspHandle passp, TPassp &dest), (passp, dest)) \
    X(IJVPrint, void, PrintActiveMnemo, (), ()) \
    X(IJVFloatForms, bool, FloatFormHasTaskbarButton, (), ()) \
    X(IJVZuzudaz, void, ZuzudazGetUserName, (QString &name), (name)) \
    X(IJVZuzudaz, void, ZuzudazGetBaseUserName, (QString &name), (name)) \
    X(IJVZuzudaz, bool, ZuzudazCheckAction, (const QString &action, uint8_t askLogin, uint8_t interactive), (action, askLogin, interactive)) \
    X(IJVZuzudaz, void, ZuzudazSetupDialog, (), ()) \
    X(IJVZuzudaz, bool, ZuzudazRegisterAction, (const QString &action, const QString &description, intptr_t icon), (action, description, icon)) \
    X(IJVZuzudaz, bool, ZuzudazChangeUser, (), ()) \
    X(IJVZuzudaz2, bool, ZuzudazIsActionRegistered, (const QString &action), (action)) \
    X(IJVTPR_AddDeleteSample, int32_t, AddSampleUTC, (const QString &dbAlias, int32_t paramId, TDateTime timeUtc, const TArchiveSample &sample), (dbAlias, paramId, timeUtc, sample)) \
    X(IJVTPR_AddDeleteSample, int32_t, DeleteSampleUTC, (const QString &dbAlias, int32_t paramId, TDateTime timeUtc), (dbAlias, paramId, timeUtc)) \
    X(IJVTPR_access, QString, SelectDB, (const QString &currentAlias, uint8_t alphaBlend, uint8_t alphaValue), (currentAlias, alphaBlend, alphaValue)) \
    X(IJVTPR_access, int32_t, GetDBInfo, (const QString &dbAlias, TDBInfoRec &info), (dbAlias, info)) \
    X(IJVTPR_access, int32_t, SelectDBParams, (bool multiple, uint8_t kindFilter, const TDBParamRef *initial, TDBParamInfoRec **&chosen, bool alphaBlend, uint8_t alphaValue), (multiple, kindFilter, initial, chosen, alphaBlend, alphaValue)) \
    X(IJVTPR_access, int32_t, SelectDBParamsEx, (const QString &initialAlias, uint8_t several, uint8_t filter, const TDBParamRef *initial, TDBParamInfoRec **&chosen, uint8_t alphaBlend, uint8_t alphaValue), (initialAlias, several, filter, initial, chosen, alphaBlend, alphaValue)) \
    X(IJVTPR_access, int32_t, GetDBParamInfo, (const QString &dbAlias, int32_t paramId, TDBParamInfoRec &info), (dbAlias, paramId, info)) \
    X(IJVTPR_access, int32_t, GetDBParamsData, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin, TDateTime end, TDataCallback callback, intptr_t userData), (dbAlias, count, paramIds, begin, end, callback, userData)) \
    X(IJVTPR_access, int32_t, GetDBParamsDataUTC, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin, TDateTime end, TDataCallback callback, intptr_t userData), (dbAlias, count, paramIds, begin, end, callback, userData)) \
    X(IJVTPR_access, int32_t, GetDBParamsIntegral, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin, TDateTime end, TIntegralCallback callback, intptr_t userData), (dbAlias, count, paramIds, begin, end, callback, userData)) \
    X(IJVTPR_access, int32_t, GetDBParamsIntegralUTC, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin, TDateTime end, TIntegralCallback callback, intptr_t userData), (dbAlias, count, paramIds, begin, end, callback, userData)) \
    X(IJVTPR_access, int32_t, GetDBParamTimeStat, (const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end, float upper, float lower, TTimeStatRecord &stat), (dbAlias, paramId, begin, end, upper, lower, stat)) \
    X(IJVTPR_access, int32_t, GetDBParamTimeStatUTC, (const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end, float upper, float lower, TTimeStatRecord &stat), (dbAlias, paramId, begin, end, upper, lower, stat)) \
    X(IJVTPR_access, int32_t, GetDBParamDerangeStat, (const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end, float upperBorder, float upperDeadBand, float lowerBorder, float lowerDeadBand, TDerangeCallback callback, intptr_t userData), (dbAlias, paramId, begin, end, upperBorder, upperDeadBand, lowerBorder, lowerDeadBand, callback, userData)) \
    X(IJVTPR_access, int32_t, GetDBParamDerangeStatUTC, (const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end, float upperBorder, float upperDeadBand, float lowerBorder, float lowerDeadBand, TDerangeCallback callback, intptr_t userData), (dbAlias, paramId, begin, end, upperBorder, upperDeadBand, lowerBorder, lowerDeadBand, callback, userData)) \
    X(IJVTPR_access, TDateTime, LocalTimeToUTC, (TDateTime local), (local)) \
    X(IJVTPR_access, TDateTime, UTCToLocalTime, (TDateTime utc), (utc)) \
    X(IJVTPR_access, int32_t, GetDBParamByPassp, (uint8_t station, uint8_t passpType, uint16_t passpId, TDBParamRef &ref), (station, passpType, passpId, ref)) \
    X(IJVTPR_access, int32_t, GetDBParamsOneSample, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime time, int32_t mode, TSampleCallback callback, intptr_t userData), (dbAlias, count, paramIds, time, mode, callback, userData)) \
    X(IJVTPR_access, int32_t, GetDBParamsOneSampleUTC, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime time, int32_t mode, TSampleCallback callback, intptr_t userData), (dbAlias, count, paramIds, time, mode, callback, userData)) \
    X(IJVTPR_access2, int32_t, GetDBParamsOneSampleExUTC, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime timeUtc, int32_t mode, bool onlyGood, int32_t limitMinutes, TSampleCallback callback, intptr_t userData), (dbAlias, count, paramIds, timeUtc, mode, onlyGood, limitMinutes, callback, userData)) \
    X(IJVTPR_access3, int32_t, GetDBParamsLimitedData, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin, TDateTime end, int32_t points, TDataCallback callback, intptr_t userData), (dbAlias, count, paramIds, begin, end, points, callback, userData)) \
    X(IJVTPR_access3, int32_t, GetDBParamsLimitedDataUTC, (const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin, TDateTime end, int32_t points, TDataCallback callback, intptr_t userData), (dbAlias, count, paramIds, begin, end, points, callback, userData)) \
    X(IJVTPR_access4, int32_t, GetDBParamByPasspEx, (const TPasspHead *head, TDBParamRef &ref), (head, ref)) \
    X(IJVWritePassp, bool, WriteP, (TPassp *passp, QString &resultText, uint8_t loginMode, bool skipRightsCheck), (passp, resultText, loginMode, skipRightsCheck)) \
    X(IJVWritePassp, bool, WritePWOPM, (TPassp *passp, QString &resultText, uint8_t loginMode, bool skipRightsCheck), (passp, resultText, loginMode, skipRightsCheck)) \
    X(IJVWritePassp, bool, WritePFromThread, (TPassp *passp, uint8_t loginMode, bool skipRightsCheck), (passp, loginMode, skipRightsCheck)) \
    X(IJVApplication, QApplication *, GetApplication, (), ()) \
    X(IJVWritePas, bool, WritePas, (TPassp *passp, QString &resultText, uint8_t loginMode), (passp, resultText, loginMode)) \
    X(IJVWritePas, bool, WritePasWOPM, (TPassp *passp, QString &resultText, uint8_t loginMode), (passp, resultText, loginMode)) \
    X(IJVWritePas, bool, WritePasFromThread, (TPassp *passp, uint8_t loginMode), (passp, loginMode)) \
    X(IJVPlayback, bool, IsPlaybackMode, (), ()) \
    X(IJVPlayback, TDateTime, GetPlaybackDateTime, (), ()) \
    X(IJVPlayback2, void, StartPlaybackMode, (), ()) \
    X(IJVPlayback2, void, StopPlaybackMode, (), ()) \
    X(IJVPlayback2, void, SetPlaybackDateTime, (TDateTime moment), (moment)) \
    X(IJVWinReboot, void, RebootWindows, (), ()) \
    X(IJVAlarmClient, int32_t, AlarmsSubscribe, (uint8_t stationId, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData), (stationId, onState, onAlarm, userData)) \
    X(IJVAlarmClient, int32_t, AlarmsAckAlarm, (uint8_t stationId, const TAckStr *ack), (stationId, ack)) \
    X(IJVAlarmClient, int32_t, AlarmsUnsubscribe, (uint8_t stationId, int32_t subscriptionId), (stationId, subscriptionId)) \
    X(IJVAlarms, bool, GetAlarm, (const TPasspHead &head, TAlarm &state), (head, state)) \
    X(IJVAlarms, int32_t, SwitchAlarmCheckBack, (const TPasspHead &head), (head)) \
    X(IJVAlarms, int32_t, CheckBackAlarm, (const TPasspHead &head, bool flag), (head, flag)) \
    X(IJVAlarms, bool, IsMnemoAlarming, (const TGUID &mnemoId), (mnemoId)) \
    X(IJVPasspErrors, void, GetPasspErrorString, (const TPassp *passp, QString &text), (passp, text)) \
    X(IJVPasspErrors2, void, GetShortErrorString, (uint8_t code, QString &text), (code, text)) \
    X(IJVPasspErrors2, void, GetLongErrorString, (uint8_t code, QString &text), (code, text)) \
    X(IJVMnemoObjectInformation, void, GetMnemoObjectGUID, (QWidget *control, TGUID &id), (control, id)) \
    X(IJVExtensionsSettings, void, GetSettingsXMLNodeIntf, (const QString &name, pugi::xml_node &node), (name, node)) \
    X(IJVTransparency, bool, GetCurrentAlphaBlend, (), ()) \
    X(IJVTransparency, uint8_t, GetCurrentAlphaBlendValue, (), ()) \
    X(IJVMnemoLoadErrors, bool, IsMnemoLoading, (QWidget *control), (control)) \
    X(IJVMnemoLoadErrors, bool, AddMnemoLoadError, (QWidget *control, const QString &text), (control, text)) \
    X(IJVEvents, bool, AddEventToDisControlGroup, (const QString &text), (text)) \
    X(IJVEvents, bool, AddEventToAnalogControlGroup, (const QString &text), (text)) \
    X(IJVEvents, int32_t, OpenUserEventsGroup, (const QString &name, const QString &description), (name, description)) \
    X(IJVEvents, bool, AddToUserEventsGroup, (int32_t groupId, const QString &text), (groupId, text)) \
    X(IJVEvents, bool, ClearUserEventsGroup, (int32_t groupId), (groupId)) \
    X(IJVEvents1, bool, SelectEventsGroup, (QString &name), (name)) \
    X(IJVEvents2, bool, AddEvent, (int32_t groupId, const QString &text, const QString &user, TDateTime time), (groupId, text, user, time)) \
    X(IJVEvents2, TGUID, AddAlarm, (int32_t groupId, const QString &text, const QString &user, const QString &text2, float value, const QString &text3, int32_t priority, TDateTime time), (groupId, text, user, text2, value, text3, priority, time)) \
    X(IJVEvents2, bool, AckAlarm, (const TGUID &alarmId, const QString &user, TDateTime time), (alarmId, user, time)) \
    X(IJVEvents2, bool, AddEventToDisControlGroupUsr, (const QString &text, const QString &user), (text, user)) \
    X(IJVEvents2, bool, AddEventToAnalogControlGroupUsr, (const QString &text, const QString &user), (text, user)) \
    X(IJVDockSites, QWidget *, GetBottomDockSite, (), ()) \
    X(IJVDockSites, QWidget *, GetTopDockSite, (), ()) \
    X(IJVPasspWrite, bool, WritePassport, (TPassp *passp, QString &resultText), (passp, resultText)) \
    X(IJVPasspWrite, bool, WritePasspWOPM, (TPassp *passp, QString &resultText), (passp, resultText)) \
    X(IJVPasspWrite, bool, WritePassportFromThread, (TPassp *passp), (passp)) \
    X(IJVParamPicker, TPasspHeadPtrList *, SelectPassp, (int32_t kind, const TPasspHead *preset, uint8_t a, uint8_t b), (kind, preset, a, b)) \
    X(IJVParamPicker, bool, GetPasspInfo, (const TPasspHead *passp, TPasspInfo *info), (passp, info)) \
    X(IJVParamPicker, uint8_t, GetPasspValueType, (const TPasspHead *passp), (passp)) \
    X(IJVParamPicker, void, ShowPasspInfo, (const TPasspHead *passp, int32_t x, int32_t y), (passp, x, y)) \
    X(IJVParamPicker, void, ClosePasspInfo, (), ()) \
    X(IJVParamPicker2, void, SelectPassportsGroup, (const QString &path, QString &result), (path, result)) \
    X(IJVParamPicker2, TPasspHeadPtrList *, GetPassportsInGroup, (const QString &path), (path)) \
    X(IJVParamPicker3, int32_t, SelectJLogic, (intptr_t station, intptr_t controller), (station, controller)) \
    X(IJVParamPicker3, void, GetJLogicName, (int32_t station, uint8_t controller, QString &name), (station, controller, name)) \
    X(IJVParamPicker3, int32_t, SelectJLogicTU, (intptr_t station, intptr_t controller, intptr_t point), (station, controller, point)) \
    X(IJVParamPicker3, void, GetJLogicTUName, (int32_t station, uint8_t controller, uint16_t point, uint8_t flag, QString &name), (station, controller, point, flag, name)) \
    X(IJVParamPicker3, int32_t, GetPasspByFullPath, (const QString &path, TPasspHead *head), (path, head)) \
    X(IJVParamPicker4, void, GetStringIdByFullPath, (const QString &path, QString &id), (path, id)) \
    X(IJVParamPicker4, void, GetFullPathByStringId, (const QString &id, QString &path), (id, path)) \
    X(IJVParamPicker4, int32_t, SelectTU, (intptr_t station, intptr_t controller, intptr_t point), (station, controller, point)) \
    X(IJVParamPicker5, bool, ChangeBrowsePos, (int32_t mode, const QString &name), (mode, name)) \
    X(IJVParamPicker5, int32_t, EnumGroup, (int32_t &count, TPickerTreeItem *&entries), (count, entries)) \
    X(IJVParamPicker5, int32_t, EnumPassp, (int32_t &count, TPassp **&passports, int32_t *&images), (count, passports, images)) \
    X(IJVParamPicker5, void, GetCurrentPoint, (QString &text), (text)) \
    X(IJVParamPicker5, bool, SetBrowsePos, (const QString &path), (path)) \
    X(IJVParamPicker5, void, GetStationName, (int32_t stationId, QString &name), (stationId, name)) \
    X(IJVParamPicker5, void, GetGroupName, (int32_t station, uint8_t group, uint8_t passpType, QString &name), (station, group, passpType, name)) \
    X(IJVParamPicker5, const QList<QIcon> *, GetImageList, (int32_t a, int32_t b), (a, b)) \
    X(IJVParamPicker6, TPasspHeadPtrList *, SelectPassports, (int32_t kind, const TPasspHead *preset, uint8_t a, int32_t d), (kind, preset, a, d)) \
    X(IJVProjectInfo, void, GetProjectFileName, (QString &name), (name)) \
    X(IJVProjectInfo, void, GetProjectName, (QString &name), (name)) \
    X(IJVProjectInfo, void, GetProjectFolder, (QString &folder), (folder)) \
    X(IJVProjectInfo, TColor, GetAlarmColor, (uint8_t kind), (kind)) \
    X(IJVOpenDialog, bool, SelectFile, (QString &fileName, const QString &filter, const QString &title, const QString &initialDir), (fileName, filter, title, initialDir)) \
    X(IJVOpenDialog, bool, SelectImage, (QString &fileName, const QString &filter, const QString &title, const QString &initialDir), (fileName, filter, title, initialDir)) \
    X(IJVFontDialog, bool, SelectFont, (TFont &font), (font)) \
    X(IJVFontDialog, bool, SelectFontNoEffects, (TFont &font), (font)) \
    X(IJVColorDialog, bool, SelectColor, (TColor &color), (color)) \
    X(IJVMnemoDialog, bool, SelectMnemo, (TGUID &id), (id)) \
    X(IJVMnemoDialog, void, GetMnemoName, (const TGUID &id, QString &name), (id, name)) \
    X(IJVMnemoDialog, void, GetMnemoComments, (const TGUID &id, QString &comments), (id, comments)) \
    X(IJVMnemoDialog, bool, MnemoExists, (const TGUID &id), (id)) \
    X(IJVMnemoDialog, void, ParentMnemoID, (QWidget *control, TGUID &id), (control, id)) \
    X(IJVMnemoDialog, void, GoToMnemo, (const TGUID &id), (id)) \
    X(IJVMnemoDialog, void, GetPrevMnemo, (const TGUID &id, TGUID &prev), (id, prev)) \
    X(IJVMnemoDialog, void, GetNextMnemo, (const TGUID &id, TGUID &next), (id, next)) \
    X(IJVMnemoDialog, void, GetCurrentMnemoID, (TGUID &id), (id)) \
    X(IJVMnemoDialog, TParamAddrList *, GetMnParamAddrList, (const TGUID &id), (id)) \
    X(IJVMnemoDialog, bool, IsPopUpMnemo, (const TGUID &id), (id)) \
    X(IJVMnemoDialog, void, ClosePopUpMnemo, (const TGUID &id), (id)) \
    X(IJVMnemoDialog, void, CloseAllPopUpMnemosExcept, (const TGUID &id), (id)) \
    X(IJVMnemoDialog2, void, GetFullMnemoName, (const TGUID &id, QString &name), (id, name)) \
    X(IJVMnemoDialog3, bool, IsMnemoVisible, (const TGUID &id), (id)) \
    X(IJVIBCriticalSecton, std::recursive_mutex *, GetIBCriticalSecton, (), ())
// clang-format on
