#pragma once
// The host object handed to every object and extension package: it answers the 46 host
// interfaces, keeps its own polling group for extensions, and gives the passport error texts
// (with the marks of ErrStr.ini).
#include "JVHostTable.h"
#include "PasspRecords.h"

#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

class TAlarmClient;

// The four short marks objects draw in place of a value.
struct TErrStrMarks {
    QString BAD_VAL = QStringLiteral("-");
    QString NO_CONN = QStringLiteral("?");
    QString FIRST_POLL = QStringLiteral("#");
    QString OTHERS = QStringLiteral("ОШ");
};
TErrStrMarks &ErrStrMarks();
// Reads [ErrStr] of <program folder>/JVision/ErrStr.ini (or the file given); what does not read
// keeps its default.
void ReadErrStr();
void ReadErrStr(const QString &file);

class T_JVControl : public TJVHost {
    Q_OBJECT
  public:
    // alarmClientFile: the alarm client library (empty: AlarmClient.so of the program folder).
    explicit T_JVControl(const std::string &alarmClientFile = {});
    ~T_JVControl() override;

#define JV_DECLARE_HOST_METHOD(I, R, N, P, A) R N P override;
    JV_HOST_METHODS(JV_DECLARE_HOST_METHOD)
#undef JV_DECLARE_HOST_METHOD

    // After every switch between work and set-up mode.
    void ModeChanged();
    // After the polling period was changed.
    void PollPeriodChanged();
    // The 10 ms step: extensions hear of a poll of the host group (code 7).
    void CheckHostPassps();
    // Deletes the host group; called before the client library is de-initialised and unbound.
    void DeleteHostGroup();

    int32_t HostGroup() const { return group_; }
    TAlarmClient *AlarmClient() const { return alarmClient_.get(); }
    const jv::TPasspRecordList &HostRecords() const { return records_; }
    QTimer &HostTimer() { return timer_; }

  private:
    // The heads of the picker's state records, copied into the list and its heads.
    static TPasspHeadPtrList *fillList(TPasspHeadPtrList &list, std::vector<TPasspHead> &heads,
                                       TPasspState *const *states, int32_t count);
    TPasspHeadPtrList *selectThroughPicker(uint8_t several, uint8_t a, int32_t kind, const TPasspHead *preset,
                                           uint8_t station);
    uint8_t alpha() const;
    // A 24-byte record whose head is the caller's.
    static TPasspState headRecord(const TPasspHead *head);

    // SelectPassp and SelectPassports: valid until the next selection call.
    TPasspHeadPtrList selection_;
    std::vector<TPasspHead> selectionHeads_;
    // GetPassportsInGroup: valid until its next call.
    TPasspHeadPtrList groupPassports_;
    std::vector<TPasspHead> groupHeads_;
    // EnumPassp: copies of the picker's arrays, valid until its next call.
    std::vector<TPassp> enumStates_;
    std::vector<TPassp *> enumPassports_;
    std::vector<int32_t> enumImages_;
    QTimer timer_;
    int32_t group_ = -1;
    std::atomic<uint8_t> changed_{0};
    jv::TPasspRecordList records_;
    std::unique_ptr<TAlarmClient> alarmClient_;
};

// The single host (created at program start, freed at its end).
T_JVControl *JVControl();
void CreateJVControl(const std::string &alarmClientFile = {});
void FreeJVControl();
