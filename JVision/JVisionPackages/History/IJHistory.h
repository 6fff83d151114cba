#pragma once
// The History package's own interfaces between its objects, dialogs and the HMI's property editor.
#include "JVMOI.h"

#include <QList>
#include <QStringList>
#include <functional>

class QObject;

// Called by a chart frame after the user changed its view.
using TCBChartChanged = std::function<void()>;

class TIJHistory {
  public:
    static constexpr TGUID IID = TGUID::parse("{49AF5FD9-56DC-494A-9583-094D1EBB670E}");
    virtual ~TIJHistory() = default;
    virtual bool Init_New_Chart() = 0;
    virtual void *GetSettingFrame() = 0;
    // passports: count records (0..65536); the Boolean is not used.
    virtual bool New_Passport(const TPassp *passports, int count, bool unused) = 0;
    virtual bool Remove_Passport(int index) = 0;
    virtual void *GetToolbar() = 0;
    virtual bool SetStartEndTime(TDateTime &begin, TDateTime &end) = 0;
    virtual bool PutCBChartChanged(TCBChartChanged callback) = 0;
};

// The series of an object as objects of their own for the multi-object property editor.
class IMOProperties2 {
  public:
    static constexpr TGUID IID = TGUID::parse("{F022D5D5-52C5-49A8-89D3-B3BE25FB6763}");
    virtual ~IMOProperties2() = default;
    virtual bool GetGroupObjects(QList<QObject *> &objects, QStringList &names) = 0;
};

class IMOProperties3 {
  public:
    static constexpr TGUID IID = TGUID::parse("{08729AB7-E0D7-4B9B-A10F-CDB7D9CCCD22}");
    virtual ~IMOProperties3() = default;
    virtual bool GetNameValueEnum(const QString &propName, QStringList &values) = 0;
};

JVMOI_DECLARE_INTERFACE(TIJHistory, "{49AF5FD9-56DC-494A-9583-094D1EBB670E}")
JVMOI_DECLARE_INTERFACE(IMOProperties2, "{F022D5D5-52C5-49A8-89D3-B3BE25FB6763}")
JVMOI_DECLARE_INTERFACE(IMOProperties3, "{08729AB7-E0D7-4B9B-A10F-CDB7D9CCCD22}")
