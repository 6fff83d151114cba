#pragma once
// The History package's entry point and the state its units share: the registration of its
// classes, the host interfaces, the list of trends open in a window of their own with their saved
// placement, and the plain callbacks through which the host's archive interface reaches the
// package's reader threads.
#include "JVMOI.h"

#include <QString>
#include <vector>

class THistoryTrendForm;
class QAbstractButton;

// The sixteen host interfaces, each empty until a registration with a host.
struct THistoryHost {
    IJVMnemoDialog *JVMnemoDialog = nullptr;
    IJVColorDialog *JVColorDialog = nullptr;
    IJVFontDialog *JVFontDialog = nullptr;
    IJVParamPicker *JVParamPicker = nullptr;
    IJVProjectInfo *JVProjectInfo = nullptr;
    IJVPasspWrite *JVPasspWrite = nullptr;
    IJVOpenDialog *JVOpenDialog = nullptr;
    IJVEvents *JVEvents = nullptr;
    IJVZuzudaz *JVZuzudaz = nullptr;
    IJVMnemoLoadErrors *JVMnemoLoadErrors = nullptr;
    IJVTransparency *JVTransparency = nullptr;
    IJVMnemoObjectInformation *JVMnemoObjectInformation = nullptr;
    IJVTPR_access4 *JVTPR_access = nullptr;
    IJVPasspErrors *JVPasspErrors = nullptr;
    IJVExtensionsSettings *JVExtensionsSettings = nullptr;
    IJVFloatForms *JVFloatForms = nullptr;
};
THistoryHost &HistoryHost();

// The IDs the registration asks the host for, in its order.
extern const TGUID kHistoryHostInterfaces[16];

bool RegisterAllTovClasses(TRegisterMOClassProc registerProc, TJVControl *host);
// Frees the open trend windows, waits (at most kReaderEndWaitMs) for the reader threads of closed
// frames and forgets the host interfaces (the package's unloading).
void FinalizeHistoryPackage();
constexpr int kReaderEndWaitMs = 10000;

// Trends shown in their own window: at most one per mimic object, the object's GUID the key.
struct TTrendFormRecord {
    THistoryTrendForm *Form = nullptr;
    TGUID ObjectGUID;
    QAbstractButton *Button = nullptr;
};
using TTrendFormList = std::vector<TTrendFormRecord>;
TTrendFormList &TrendFormList();

THistoryTrendForm *GetListForm(const TGUID &objectGUID);
int GetListFormIndex(THistoryTrendForm *form);
THistoryTrendForm *AddFormToList(const TGUID &objectGUID, QAbstractButton *button);
void DeleteFormRecord(int index);
void SetTrendFormSettings(int index, int left, int top, int width, int height);
bool GetTrendFormSettings(int index, int &left, int &top, int &width, int &height);
// "GUID_" and the GUID without braces.
QString TrendFormElementName(const TGUID &objectGUID);

// The receiver of integral records (the history label's thread).
class TIntegralReceiver {
  public:
    virtual ~TIntegralReceiver() = default;
    virtual bool CB_GetDBParamsIntegral(const TIntegralRecord *record) = 0;
};

// The archive callbacks; userData points to a variable holding the requesting thread.
bool CB_GetDBParamsDataGlobal(intptr_t userData, const TParamDataRecord *record);
bool CB_GetDBParamsOneSampleGlobal(intptr_t userData, const TSampleRecord *record);
bool CB_GetDBParamsIntegralGlobal(intptr_t userData, const TIntegralRecord *record);
