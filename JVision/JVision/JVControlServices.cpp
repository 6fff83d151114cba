// The host services of the work mode (passport writes, archive access and playback, events and
// rights, mimics, printing, dock sites, stations): they answer failure here until the main
// window's work mode fills them.
#include "JVControlUnit.h"

int32_t T_JVControl::GetLocalStationID() { return -1; }
void T_JVControl::FillStationList(QStringList &) {}
void T_JVControl::PrintActiveMnemo() {}
void T_JVControl::ZuzudazGetUserName(QString &) {}
void T_JVControl::ZuzudazGetBaseUserName(QString &) {}
bool T_JVControl::ZuzudazCheckAction(const QString &, uint8_t, uint8_t) { return false; }
void T_JVControl::ZuzudazSetupDialog() {}
bool T_JVControl::ZuzudazRegisterAction(const QString &, const QString &, intptr_t) { return false; }
bool T_JVControl::ZuzudazChangeUser() { return false; }
bool T_JVControl::ZuzudazIsActionRegistered(const QString &) { return false; }
int32_t T_JVControl::AddSampleUTC(const QString &, int32_t, TDateTime, const TArchiveSample &) { return -1; }
int32_t T_JVControl::DeleteSampleUTC(const QString &, int32_t, TDateTime) { return -1; }
QString T_JVControl::SelectDB(const QString &, uint8_t, uint8_t) { return {}; }
int32_t T_JVControl::GetDBInfo(const QString &, TDBInfoRec &) { return -1; }
int32_t T_JVControl::SelectDBParams(bool, uint8_t, const TDBParamRef *, TDBParamInfoRec **&, bool, uint8_t) { return -1; }
int32_t T_JVControl::SelectDBParamsEx(const QString &, uint8_t, uint8_t, const TDBParamRef *, TDBParamInfoRec **&, uint8_t, uint8_t) { return -1; }
int32_t T_JVControl::GetDBParamInfo(const QString &, int32_t, TDBParamInfoRec &) { return -1; }
int32_t T_JVControl::GetDBParamsData(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TDataCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamsDataUTC(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TDataCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamsIntegral(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamsIntegralUTC(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamTimeStat(const QString &, int32_t, TDateTime, TDateTime, float, float, TTimeStatRecord &) { return -1; }
int32_t T_JVControl::GetDBParamTimeStatUTC(const QString &, int32_t, TDateTime, TDateTime, float, float, TTimeStatRecord &) { return -1; }
int32_t T_JVControl::GetDBParamDerangeStat(const QString &, int32_t, TDateTime, TDateTime, float, float, float, float, TDerangeCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamDerangeStatUTC(const QString &, int32_t, TDateTime, TDateTime, float, float, float, float, TDerangeCallback, intptr_t) { return -1; }
TDateTime T_JVControl::LocalTimeToUTC(TDateTime) { return 0; }
TDateTime T_JVControl::UTCToLocalTime(TDateTime) { return 0; }
int32_t T_JVControl::GetDBParamByPassp(uint8_t, uint8_t, uint16_t, TDBParamRef &) { return -1; }
int32_t T_JVControl::GetDBParamsOneSample(const QString &, int32_t, const int32_t *, TDateTime, int32_t, TSampleCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamsOneSampleUTC(const QString &, int32_t, const int32_t *, TDateTime, int32_t, TSampleCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamsOneSampleExUTC(const QString &, int32_t, const int32_t *, TDateTime, int32_t, bool, int32_t, TSampleCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamsLimitedData(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, int32_t, TDataCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamsLimitedDataUTC(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, int32_t, TDataCallback, intptr_t) { return -1; }
int32_t T_JVControl::GetDBParamByPasspEx(const TPasspHead *, TDBParamRef &) { return -1; }
bool T_JVControl::WriteP(TPassp *, QString &, uint8_t, bool) { return false; }
bool T_JVControl::WritePWOPM(TPassp *, QString &, uint8_t, bool) { return false; }
bool T_JVControl::WritePFromThread(TPassp *, uint8_t, bool) { return false; }
bool T_JVControl::WritePas(TPassp *, QString &, uint8_t) { return false; }
bool T_JVControl::WritePasWOPM(TPassp *, QString &, uint8_t) { return false; }
bool T_JVControl::WritePasFromThread(TPassp *, uint8_t) { return false; }
bool T_JVControl::IsPlaybackMode() { return false; }
TDateTime T_JVControl::GetPlaybackDateTime() { return 0; }
void T_JVControl::StartPlaybackMode() {}
void T_JVControl::StopPlaybackMode() {}
void T_JVControl::SetPlaybackDateTime(TDateTime) {}
void T_JVControl::RebootWindows() {}
bool T_JVControl::AddEventToDisControlGroup(const QString &) { return false; }
bool T_JVControl::AddEventToAnalogControlGroup(const QString &) { return false; }
int32_t T_JVControl::OpenUserEventsGroup(const QString &, const QString &) { return -1; }
bool T_JVControl::AddToUserEventsGroup(int32_t, const QString &) { return false; }
bool T_JVControl::ClearUserEventsGroup(int32_t) { return false; }
bool T_JVControl::SelectEventsGroup(QString &) { return false; }
bool T_JVControl::AddEvent(int32_t, const QString &, const QString &, TDateTime) { return false; }
TGUID T_JVControl::AddAlarm(int32_t, const QString &, const QString &, const QString &, float, const QString &, int32_t, TDateTime) { return TGUID{}; }
bool T_JVControl::AckAlarm(const TGUID &, const QString &, TDateTime) { return false; }
bool T_JVControl::AddEventToDisControlGroupUsr(const QString &, const QString &) { return false; }
bool T_JVControl::AddEventToAnalogControlGroupUsr(const QString &, const QString &) { return false; }
QWidget * T_JVControl::GetBottomDockSite() { return nullptr; }
QWidget * T_JVControl::GetTopDockSite() { return nullptr; }
bool T_JVControl::WritePassport(TPassp *, QString &) { return false; }
bool T_JVControl::WritePasspWOPM(TPassp *, QString &) { return false; }
bool T_JVControl::WritePassportFromThread(TPassp *) { return false; }
bool T_JVControl::SelectMnemo(TGUID &) { return false; }
void T_JVControl::GetMnemoName(const TGUID &, QString &) {}
void T_JVControl::GetMnemoComments(const TGUID &, QString &) {}
bool T_JVControl::MnemoExists(const TGUID &) { return false; }
void T_JVControl::ParentMnemoID(QWidget *, TGUID &) {}
void T_JVControl::GoToMnemo(const TGUID &) {}
void T_JVControl::GetPrevMnemo(const TGUID &, TGUID &) {}
void T_JVControl::GetNextMnemo(const TGUID &, TGUID &) {}
void T_JVControl::GetCurrentMnemoID(TGUID &) {}
TParamAddrList * T_JVControl::GetMnParamAddrList(const TGUID &) { return nullptr; }
bool T_JVControl::IsPopUpMnemo(const TGUID &) { return false; }
void T_JVControl::ClosePopUpMnemo(const TGUID &) {}
void T_JVControl::CloseAllPopUpMnemosExcept(const TGUID &) {}
void T_JVControl::GetFullMnemoName(const TGUID &, QString &) {}
bool T_JVControl::IsMnemoVisible(const TGUID &) { return false; }
