/*
 * Each client connection gets one session object whose slots pass requests to the project writer
 * it attached to through Init. Sessions on the same canonical path share one writer, which the
 * project list owns and ClientCount keeps alive until the last of them detaches. Requests with a
 * return value answer directly; the data-changing void ones carry the session id, client key and
 * number, and their outcome comes back later as a Stored signal. Answers find their session by id,
 * not by pointer, so one that comes after the connection ended is dropped. Without a project the
 * requests are refused with -6.
 */
#include "JEventsSrvImpl.h"

#include "EventsIpc.h"
#include "Platform/Log.h"

#include <QHostAddress>
#include <QHostInfo>

namespace jec {

ProjectList &ProjectList::instance() {
    static ProjectList list;
    return list;
}

TDBProjObject *ProjectList::Find(const std::string &canonical) const {
    auto it = items_.find(canonical);
    return it == items_.end() ? nullptr : it->second.get();
}

// Takes ownership of the writer. An entry already under that key would be replaced and its writer
// destroyed while sessions still point to it, so Init asks Find first.
void ProjectList::Add(std::unique_ptr<TDBProjObject> p) {
    std::string key = p->ProjectFile();
    // The hook is a static function: the writer serves many sessions and may outlive the one that
    // created it.
    p->AnswerSessions = &TJEventsSrvImpl::Answer;
    items_[key] = std::move(p);
}

// Erasing destroys the writer, so p and copies of it dangle afterwards. A pointer that is not in
// the list changes nothing.
void ProjectList::Remove(TDBProjObject *p) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->second.get() == p) {
            // The erase invalidates the iterator, hence the return instead of another loop step.
            items_.erase(it);
            return;
        }
}

void ProjectList::Clear() {
    items_.clear();
}

std::string determineClientIdentity() {
    // The lookup blocks, which main can afford because it asks once, before the server listens. A
    // failed lookup has no addresses and ends in the fallback text.
    QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString().toStdString();
    return "Unknown...";
}

namespace {
// Runs the body and turns whatever it throws into a log line plus onError, so no exception leaves
// a slot for Qt's event loop or escapes the destructor through DeInit.
template <class R, class F> R guarded(const char *method, R onError, F &&f) {
    try {
        return f();
    } catch (const std::exception &e) {
        platform::log::error(std::string("JEventsSrv.") + method + ": " + e.what());
    } catch (...) {
        platform::log::error(std::string("JEventsSrv.") + method + ": неизвестное исключение");
    }
    return onError;
}
std::string s(const QString &q) {
    return q.toStdString();
}
} // namespace

namespace {
// The live sessions by id (main thread only).
std::map<uint64_t, TJEventsSrvImpl *> &sessions() {
    static std::map<uint64_t, TJEventsSrvImpl *> s;
    return s;
}
// Counting starts at 1, so the header's default of 0 never names a live session.
uint64_t g_nextSession = 1;
} // namespace

TJEventsSrvImpl::TJEventsSrvImpl(const QString &peer, QObject *parent)
    : IJEventsSrvSource(parent), peer_(peer), session_(g_nextSession++) {
    sessions()[session_] = this;
}

TJEventsSrvImpl::~TJEventsSrvImpl() {
    // Leaves the map before DeInit, which may destroy the writer: an Answer arriving meanwhile
    // must not reach a half-destroyed session.
    sessions().erase(session_);
    DeInit();
}

void TJEventsSrvImpl::Answer(const std::vector<StoredAnswer> &answers) {
    // One signal per session with two parallel lists. Answers (session 7, number 1), (9, 4), (7,
    // 2), all with code 0, become Stored({1, 2}, {0, 0}) for session 7 and Stored({4}, {0}) for
    // session 9.
    std::map<uint64_t, std::pair<QList<qint64>, QList<int>>> bySession;
    for (const StoredAnswer &a : answers) {
        auto &lists = bySession[a.Session];
        lists.first.append(a.Seq);
        lists.second.append(a.Code);
    }
    for (auto &[id, lists] : bySession) {
        auto it = sessions().find(id);
        if (it != sessions().end()) // a session gone meanwhile needs no answer
            emit it->second->Stored(lists.first, lists.second);
    }
}

// Code 0 means the writer will answer later. Queued(-6, 12) emits Stored({12}, {-6}) at once,
// Queued(-4, 12) emits nothing, and a number of 0 or below gets no answer here.
void TJEventsSrvImpl::Queued(int code, qint64 seq) {
    // Refused before the writer took it: answered here (the writer answers what it took or
    // refused, -4 for a full queue).
    if (code != 0 && code != -4 && seq > 0)
        emit Stored({seq}, {code});
}

int TJEventsSrvImpl::Init(const QString &FileProject) {
    // Set before anything can fail, so a peer whose Init is refused still counts as a client.
    clientCame_ = true;
    return guarded("Init", -100, [&]() -> int {
        // A second Init without a DeInit between would count this session twice and keep the
        // writer alive after it left.
        if (project_)
            return -10;
        std::string canonical = evs::canonicalProjectPath(s(FileProject));
        ProjectList &list = ProjectList::instance();
        if (TDBProjObject *p = list.Find(canonical)) {
            project_ = p;
            ++p->ClientCount;
            platform::log::info("Клиент " + s(peer_) + " подключён к проекту " + canonical);
            return 0;
        }
        auto p = std::make_unique<TDBProjObject>(canonical, list.ClientIdentity);
        // Started before it is listed: a writer that fails never becomes visible to other
        // sessions, is destroyed on return, and leaves this session free to call Init again.
        int code = p->Start();
        if (code != 0) {
            platform::log::error("Проект " + canonical + ": запуск записи событий не удался, код " +
                                 std::to_string(code));
            return code;
        }
        // The plain pointer is taken before the move leaves p empty.
        project_ = p.get();
        p->ClientCount = 1;
        list.Add(std::move(p));
        platform::log::info("Клиент " + s(peer_) + " подключён к проекту " + canonical);
        return 0;
    });
}

// May be called repeatedly, and the destructor calls it too: without a project it does nothing.
// With two sessions attached, the first call lowers ClientCount to 1 and the second to 0, which
// destroys the writer.
int TJEventsSrvImpl::DeInit() {
    return guarded("DeInit", 1, [&]() -> int {
        if (!project_)
            return 0;
        TDBProjObject *p = project_;
        // Cleared before Remove, so the session never holds a pointer to a destroyed writer.
        project_ = nullptr;
        if (--p->ClientCount <= 0)
            ProjectList::instance().Remove(p);
        return 0;
    });
}

int TJEventsSrvImpl::CreateEventsGroup(const QString &GroupName, const QString &Password, const QString &GroupDescr) {
    return guarded("CreateEventsGroup", -100, [&]() -> int {
        if (!project_)
            return -6;
        // The log names the group but not its password.
        platform::log::info("Клиент " + s(peer_) + " создаёт группу " + s(GroupName));
        return project_->CreateGroup(s(GroupName), s(Password), s(GroupDescr));
    });
}

int TJEventsSrvImpl::OpenEventsGroup(const QString &GroupName) {
    return guarded("OpenEventsGroup", -100, [&]() -> int {
        if (!project_)
            return -6;
        return project_->OpenGroup(s(GroupName));
    });
}

void TJEventsSrvImpl::ClearEventsGroup(int GroupId, const QString &ClientKey, qint64 Seq) {
    // The guarded code goes through Queued, so an exception reaches the client as -100 just as a
    // missing project does as -6.
    Queued(guarded("ClearEventsGroup", -100,
                   [&]() -> int {
                       if (!project_)
                           return -6;
                       platform::log::info("Клиент " + s(peer_) + " очищает группу " + std::to_string(GroupId));
                       return project_->ClearGroup(GroupId, requester(ClientKey, Seq));
                   }),
           Seq);
}

void TJEventsSrvImpl::SetGroupDescriptoin(int GroupId, const QString &GroupDescr, const QString &ClientKey,
                                          qint64 Seq) {
    Queued(guarded("SetGroupDescriptoin", -100,
                   [&]() -> int {
                       if (!project_)
                           return -6;
                       return project_->SetDescription(GroupId, s(GroupDescr), requester(ClientKey, Seq));
                   }),
           Seq);
}

LastEventReply TJEventsSrvImpl::GetLastEvent(int GroupId, int ParamStationId, int ParamType, int ParamGroupId,
                                             int ParamId) {
    return guarded("GetLastEvent", LastEventReply(-100, 0), [&]() {
        if (!project_)
            return LastEventReply(-6, 0);
        double t = 0;
        // The casts keep the low 8 or 16 bits: a station of 300 is looked up as 44.
        int code =
            project_->LastEventTime(GroupId, static_cast<uint8_t>(ParamStationId), static_cast<uint8_t>(ParamType),
                                    static_cast<uint8_t>(ParamGroupId), static_cast<uint16_t>(ParamId), t);
        // The time is passed on only with code 0; other codes go with 0.
        return LastEventReply(code, code == 0 ? t : 0);
    });
}

void TJEventsSrvImpl::AddEvent(const EventRecord &e) {
    Queued(guarded("AddEvent", -100, [&]() -> int {
        if (!project_)
            return -6;
        // Logged only when the id changes, not for each event.
        if (!e.ClientId().isEmpty() && e.ClientId() != lastClientId_) {
            lastClientId_ = e.ClientId();
            platform::log::info("Клиент " + s(peer_) + " указывает свой ClientId: " + s(lastClientId_));
        }
        EventValues v;
        v.GroupId = e.GroupId();
        v.EventText = s(e.EventText());
        v.UserName = s(e.UserName());
        v.EventType = static_cast<uint8_t>(e.EventType());
        v.Station = static_cast<uint8_t>(e.ParamStationId());
        v.PasspType = static_cast<uint8_t>(e.ParamType());
        v.Group = static_cast<uint8_t>(e.ParamGroupId());
        v.PasspId = static_cast<uint16_t>(e.ParamId());
        v.PasspTime = e.ParamTime();
        v.Value = e.ParamValue();
        v.Quality = static_cast<uint8_t>(e.ParamQuality());
        v.AlarmGuid = s(e.AlarmGUID());
        v.Priority = static_cast<uint8_t>(e.AlarmPriority());
        v.ClientId = s(e.ClientId());
        v.EventTime = e.EventTimeUTC();
        return project_->QueueEvent(v, requester(e.ClientKey(), e.Seq()));
    }),
           e.Seq());
}

CtgListReply TJEventsSrvImpl::GetCtgGroupsLists() {
    return guarded("GetCtgGroupsLists", CtgListReply(-100, {}), [&]() {
        if (!project_)
            return CtgListReply(-6, {});
        std::string xml;
        int code = project_->CategoryListXml(xml);
        return CtgListReply(code, QString::fromStdString(xml));
    });
}

void TJEventsSrvImpl::AckAlarm(const QString &AlarmGUID, const QString &AckUserName, double AckDT_UTC,
                               const QString &ClientKey, qint64 Seq) {
    Queued(guarded("AckAlarm", -100,
                   [&]() -> int {
                       if (!project_)
                           return -6;
                       return project_->QueueAck(s(AlarmGUID), s(AckUserName), AckDT_UTC,
                                                 requester(ClientKey, Seq));
                   }),
           Seq);
}

} // namespace jec
