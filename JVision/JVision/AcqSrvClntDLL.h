#pragma once
// The HMI's binding of the acquisition client library: its 17 names and COPYPASSPORTSTATE, all
// required, bound once at start by absolute path from the program folder.
#include "AcqSrvClnt.h" // JVisionPkg: the export types

#include <QString>
#include <string>

namespace AcqSrvClntDLL {

using AcqSrvClnt::TWindow;
using TWaitProc = void (*)();
// The library's text (windows-1251) or nullptr.
using TWritePassport2 = const char *(*)(TWindow window, TPasspState *record, int32_t timeoutSeconds, TWaitProc wait);

extern AcqSrvClnt::TInitAcqSrvClnt INITIALIZE;
extern AcqSrvClnt::TDeinitAcqSrvClnt DEINITIALIZE;
extern AcqSrvClnt::TCreatePollingGroup CREATEGROUP;
extern AcqSrvClnt::TCreatePollingGroup2 CREATEGROUP2;
extern AcqSrvClnt::TGroupProc DELETEGROUP;
extern AcqSrvClnt::TGroupProc CLEARGROUP;
extern AcqSrvClnt::TGroupProc SUSPENDGROUP;
extern AcqSrvClnt::TGroupProc RESUMEGROUP;
extern AcqSrvClnt::TGroupRecordProc ADDPASSPORT;
extern AcqSrvClnt::TGroupRecordProc DELETEPASSPORT;
extern AcqSrvClnt::TSetGroupPollingPeriod SETPERIODOPROS;
extern AcqSrvClnt::TGetPollingInfo GETINFOOPROS;
extern AcqSrvClnt::TWritePassport WRITEPASSPORT;
extern TWritePassport2 WRITEPASSPORT2;
extern AcqSrvClnt::TReadHistoryPassport READHISTORYPASSPORT;
extern AcqSrvClnt::TGroupProc NEEDSTART;
extern AcqSrvClnt::TGetPassportError GETPASSPORTERROR;
extern AcqSrvClnt::TCopyPassportState COPYPASSPORTSTATE;
// Optional: a library without it is read record by record.
extern AcqSrvClnt::TCopyGroupStates COPYGROUPSTATES;

// Loads AcqSrvClnt.so of the program folder and binds every name; false (and nothing bound) when
// the library or a name is missing. Shows nothing.
bool BindAcqSrvClnt();
bool BindAcqSrvClntFrom(const std::string &file);
// DEINITIALIZE when bound, then frees the library; true when none remains loaded.
bool UnbindAcqSrvClnt();
bool Bound();
// The library's full path as it was loaded (at most 256 characters); empty while unbound.
std::string LibraryPath();

// WRITEPASSPORT2(0, record, timeout, wait); an empty answer or "ОК" (Cyrillic) gives "OK".
QString WritePassportText(TPasspState *record, int timeoutSeconds, TWaitProc wait);
// GETPASSPORTERROR(window, record) copied at once; empty while unbound.
QString PassportErrorText(TWindow window, const TPasspState *record);

} // namespace AcqSrvClntDLL
