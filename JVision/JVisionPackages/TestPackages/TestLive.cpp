// A test object package for the HMI's live values: an object that binds one passport to the
// normal group, the fast group or both, counts the hand-overs per group, keeps the last state it
// read, may refuse to let its groups stop while the mimic is hidden, and keeps the alarm state the
// host last gave it for its passport.
#include "JVMOI.h"

// The host first collects passports through AddAllPasspsToGroups, which keeps the handle returned
// for each group. PasspsChanged later uses the handle of the group it is called for to read the
// state, and the results land in plain members that are readable as properties.
class TTestCounter : public TControl,
                     public IMOProperties,
                     public IMOPassp,
                     public IMOPollingGroupsControl,
                     public IMOPlayback,
                     public IMOAlarms {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOPassp IMOPollingGroupsControl IMOPlayback IMOAlarms)
    Q_PROPERTY(TPasspHeadObject *Passp READ GetPasspObject)
    Q_PROPERTY(int Group MEMBER Group)
    Q_PROPERTY(bool RefuseStop MEMBER RefuseStop)
    Q_PROPERTY(int NormalCount MEMBER NormalCount STORED false)
    Q_PROPERTY(int FastCount MEMBER FastCount STORED false)
    Q_PROPERTY(int LastState MEMBER LastState STORED false)
    Q_PROPERTY(double LastValue MEMBER LastValue STORED false)
    Q_PROPERTY(bool GotState MEMBER GotState STORED false)
    Q_PROPERTY(qulonglong NormalRecord MEMBER NormalRecord STORED false)
    Q_PROPERTY(qulonglong FastRecord MEMBER FastRecord STORED false)
    Q_PROPERTY(int PlaybackChanges MEMBER PlaybackChanges STORED false)
    // Calls of AlarmsChanged, and the last answer as result * 100 + active * 10 + acknowledged.
    Q_PROPERTY(int AlarmCalls MEMBER AlarmCalls STORED false)
    Q_PROPERTY(int LastAlarm MEMBER LastAlarm STORED false)
  public:
    Q_INVOKABLE explicit TTestCounter(QWidget *owner) : TControl(owner), passp_(new TPasspHeadObject(this)) {
        resize(30, 20);
    }
    TPasspHeadObject *GetPasspObject() const { return passp_; }
    // Read when AddAllPasspsToGroups runs, so a change takes effect at the next such call.
    int Group = 0; // 0 normal, 1 fast, 2 both
    bool RefuseStop = false;
    // The -1 in LastState and LastAlarm means that nothing has been read or delivered yet; the
    // LastAlarm formula gives 0 for a plain "no alarm" answer.
    int NormalCount = 0, FastCount = 0, LastState = -1, PlaybackChanges = 0, AlarmCalls = 0, LastAlarm = -1;
    double LastValue = 0;
    bool GotState = false;
    // The handles returned by the host, held as integers so that they can be exposed as
    // properties; 0 until the group is first joined.
    qulonglong NormalRecord = 0, FastRecord = 0;

    void GetPublishedMOPropList(TMOPropList &) override {}
    // Only the settings are saved. Counters and last readings are left out here and marked STORED
    // false, so they start afresh with each new object.
    void GetStoredMOPropList(TMOPropList &list) override {
        list.AddProp(QStringLiteral("Passp"), QString());
        list.AddProp(QStringLiteral("Group"), QString());
        list.AddProp(QStringLiteral("RefuseStop"), QString());
    }
    void AfterRestoreProperties(bool) override {}

    void AddAllPasspsToGroups(const TCBAddPasspToGroup &add) override {
        // An undefined passport joins no group, and handles from an earlier call are kept
        // unchanged.
        if (passp_->GetUndefined())
            return;
        // With Group 2 both conditions hold, so the same passport is added twice and each group
        // gets its own handle.
        if (Group == 0 || Group == 2)
            NormalRecord = reinterpret_cast<qulonglong>(add(passp_->PasspHead, pgNormal));
        if (Group == 1 || Group == 2)
            FastRecord = reinterpret_cast<qulonglong>(add(passp_->PasspHead, pgFast));
    }
    // The hand-over is counted before the state is read, so failed reads count as well. Any group
    // other than pgFast is counted as normal.
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) override {
        (group == pgFast ? FastCount : NormalCount)++;
        TPassp s{};
        const qulonglong r = group == pgFast ? FastRecord : NormalRecord;
        // The handle must be the one returned for this same group, hence the choice by group
        // above.
        GotState = getState(reinterpret_cast<TPasspHandle>(r), s);
        // After a failed read LastState and LastValue keep the last good reading; GotState tells
        // whether they are current.
        if (GotState) {
            LastState = s.State;
            // The value is a union-like field: type 2 is read from its first byte, everything else
            // as a float.
            LastValue = s.ValueType == 2 ? s.Value.Bytes[0] : s.Value.AsFloat;
        }
    }
    // The answer is the same for both groups and follows RefuseStop at the moment of asking.
    bool CanStopPollingGroup(TPasGroup) override { return !RefuseStop; }
    void PlaybackModeChanged(bool) override { ++PlaybackChanges; }
    void PlaybackDateTimeChanged(TDateTime) override {}
    void AlarmsChanged(TGetAlarmFunc getAlarm) override {
        ++AlarmCalls;
        // The 9s show whether the callback filled the record. With no callback LastAlarm becomes 0
        // + 90 + 9 = 99; a true answer with an active, unacknowledged alarm gives 100 + 10 + 0 =
        // 110.
        TAlarm a{9, 9};
        const bool result = getAlarm && getAlarm(passp_->PasspHead, a);
        LastAlarm = (result ? 100 : 0) + a.Active * 10 + a.Acknowledged;
    }

  private:
    TPasspHeadObject *passp_;
};

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *) {
    try {
        if (!registerProc)
            return false;
        // The callback's answer is not passed on: the package reports success even if the host
        // declines this class.
        registerProc(TGUID::parse("{3C0B7A51-2E94-4F1D-8C67-5A9E0B1D2F43}"), &TTestCounter::staticMetaObject,
                     QStringLiteral("Счётчик"), QString(), nullptr, QStringLiteral("Проверка"));
        return true;
    } catch (...) {
        return false;
    }
}

#include "TestLive.moc"
