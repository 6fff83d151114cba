#pragma once
// The IJEventsSrv object of one client connection and the server's list of project writers.
#include "Tdbprojobject.h"

#include "rep_IJEventsSrv_source.h"

#include <map>
#include <memory>

namespace jec {

// The project writers of the server, one per canonical project file (main thread only).
class ProjectList {
  public:
    static ProjectList &instance();
    TDBProjObject *Find(const std::string &canonical) const;
    void Add(std::unique_ptr<TDBProjObject> p);
    void Remove(TDBProjObject *p);
    void Clear();
    size_t Count() const { return items_.size(); }
    std::string ClientIdentity;

  private:
    std::map<std::string, std::unique_ptr<TDBProjObject>> items_;
};

// The server's address text: the first IPv4 address of this computer's host name, or "Unknown...".
std::string determineClientIdentity();

class TJEventsSrvImpl : public IJEventsSrvSource {
    Q_OBJECT
  public:
    explicit TJEventsSrvImpl(const QString &peer, QObject *parent = nullptr);
    ~TJEventsSrvImpl() override;

  public slots:
    int Init(const QString &FileProject) override;
    int DeInit() override;
    int CreateEventsGroup(const QString &GroupName, const QString &Password, const QString &GroupDescr) override;
    int OpenEventsGroup(const QString &GroupName) override;
    void ClearEventsGroup(int GroupId, const QString &ClientKey, qint64 Seq) override;
    void SetGroupDescriptoin(int GroupId, const QString &GroupDescr, const QString &ClientKey, qint64 Seq) override;
    LastEventReply GetLastEvent(int GroupId, int ParamStationId, int ParamType, int ParamGroupId, int ParamId) override;
    void AddEvent(const EventRecord &Event) override;
    CtgListReply GetCtgGroupsLists() override;
    void AckAlarm(const QString &AlarmGUID, const QString &AckUserName, double AckDT_UTC, const QString &ClientKey,
                  qint64 Seq) override;

    uint64_t SessionId() const { return session_; }
    // True once the peer has asked for a project: a client, not a connection that only looked
    // whether a server answers.
    bool ClientCame() const { return clientCame_; }
    // Hands the stored answers of the project's writer to the sessions waiting for them.
    static void Answer(const std::vector<StoredAnswer> &answers);

  private:
    // The answer of a data-changing request queued or refused at once.
    void Queued(int code, qint64 seq);
    Requester requester(const QString &key, qint64 seq) const { return {session_, key.toStdString(), seq}; }
    TDBProjObject *project_ = nullptr;
    uint64_t session_ = 0;
    bool clientCame_ = false;
    QString peer_;
    QString lastClientId_;
};

} // namespace jec
