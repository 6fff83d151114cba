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

class TDBProjObject : public QObject {
    Q_OBJECT
  public:
    // projectFile is the canonical path; clientIdentity the server's address text.
    TDBProjObject(const std::string &projectFile, const std::string &clientIdentity, QObject *parent = nullptr);
    ~TDBProjObject() override;

    int Start();
    int CreateGroup(const std::string &name, const std::string &password, const std::string &description);
    int OpenGroup(const std::string &name);
    int ClearGroup(int groupId);
    int SetDescription(int groupId, const std::string &description);
    int LastEventTime(int groupId, uint8_t station, uint8_t type, uint8_t group, uint16_t number, double &time);
    int QueueEvent(const EventValues &v);
    int QueueAck(const std::string &guid, const std::string &user, double time);
    int CategoryListXml(std::string &xml);

    int ClientCount = 0;
    const std::string &ProjectFile() const { return projectFile_; }
    TDBThread &Writer() { return *writer_; }
    // The daily check (public for tests): starts a cleaner once a day from 01:00 local time.
    void DailyCheck(const QDateTime &localNow);
    bool CleanerRunning() const { return !cleaner_->idle; }
    QDate LastCleanerDate() const { return lastCleanerDate_; }

  private:
    void StartCleaner(const QDate &day);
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
