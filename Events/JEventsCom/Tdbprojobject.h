#pragma once
// The events writer of one project inside the events server: its database pair, writer thread,
// cleaner schedule and the requests of the clients.
#include "Tdbclrthread.h"
#include "Tdbthread.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <memory>

namespace jec {

struct EventValues {
    int32_t GroupId = 0;
    std::string EventText, UserName;
    uint8_t EventType = 0;
    uint8_t Station = 255, PasspType = 255, Group = 255;
    uint16_t PasspId = 0xFFFF;
    double PasspTime = 0;
    float Value = 0;
    uint8_t Quality = 0;
    std::string AlarmGuid;
    uint8_t Priority = 0;
    std::string ClientId;
    double EventTime = 0;
};

// Who waits for the stored answer of a request: the client session and the request's identity.
struct Requester {
    uint64_t Session = 0;
    std::string ClientKey;
    int64_t Seq = 0;
};

// The events server's own group: the outcome of its quarantine at each start goes there.
constexpr const char *kOwnGroup = "JEVENTSCOM";
constexpr const char *kOwnGroupDescription = "Сервер регистрации событий";

class TDBProjObject : public QObject {
    Q_OBJECT
  public:
    // projectFile is the canonical path; clientIdentity the server's address text.
    TDBProjObject(const std::string &projectFile, const std::string &clientIdentity, QObject *parent = nullptr);
    ~TDBProjObject() override;

    int Start();
    int CreateGroup(const std::string &name, const std::string &password, const std::string &description);
    int OpenGroup(const std::string &name);
    // The data-changing requests: 0 queued (the answer follows through AnswerSessions when a
    // requester waits), -4 refused (answered that way too).
    int ClearGroup(int groupId, const Requester &r = {});
    int SetDescription(int groupId, const std::string &description, const Requester &r = {});
    int LastEventTime(int groupId, uint8_t station, uint8_t type, uint8_t group, uint16_t number, double &time);
    int QueueEvent(const EventValues &v, const Requester &r = {});
    int QueueAck(const std::string &guid, const std::string &user, double time, const Requester &r = {});
    int CategoryListXml(std::string &xml);

    int ClientCount = 0;
    // Receives, on this object's thread, the answers of the requests that sessions wait for.
    std::function<void(const std::vector<StoredAnswer> &)> AnswerSessions;
    const std::string &ProjectFile() const { return projectFile_; }
    TDBThread &Writer() { return *writer_; }
    // The daily check (public for tests): starts a cleaner once a day from 01:00 local time.
    void DailyCheck(const QDateTime &localNow);
    bool CleanerRunning() const { return !cleaner_->idle; }
    QDate LastCleanerDate() const { return lastCleanerDate_; }

  private:
    void StartCleaner(const QDate &day);
    // One event in the server's own group (made on first use).
    void RecordOwnEvent(const std::string &text);
    int Queue(TEventObject *a, const Requester &r);
    std::string projectFile_;
    std::string clientIdentity_;
    std::unique_ptr<TDBThread> writer_;
    QTimer timer_;
    std::shared_ptr<CleanerState> cleaner_;
    QDate lastCleanerDate_;
    bool started_ = false;
};

// The events database GUID that the project's local station names in Stations.ini (empty: the default).
std::string wantedDatabaseGuid(const std::string &projectFile, int localStation);

} // namespace jec
