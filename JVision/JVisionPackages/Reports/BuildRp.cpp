/*
 * Carries out one report build on a worker thread, talking to a server process through Qt Remote
 * Objects. build() sends its requests one at a time, each depending on the one before: project,
 * report, generation, then the outputs the job asks for. TServerLink turns each asynchronous reply
 * into a blocking wait, and TServerGone leaves the sequence when no answer can come. The builder
 * window and the timer sit in the shared reports::State() and are reset after both a finished and
 * a broken-off sequence.
 */
#include "BuildRp.h"

#include "RpsButton.h"

#include "JReportsIpc.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"
#include "rep_IJReportsSrv_merged.h"

#include <QEventLoop>
#include <QRemoteObjectPendingCallWatcher>
#include <QTimer>
#include <optional>

namespace {

const QString kServerLost = QStringLiteral("Потеряна связь с сервером рапортов");

// Waits for the answers of one server: until the answer comes, the server's process ends, its
// connection drops, or the build is aborted.
class TServerLink {
  public:
    TServerLink(jreports::JReportsClient &client, const std::atomic<bool> &aborted)
        : client_(client), aborted_(aborted) {}

    // False as soon as one condition fails. The abort flag comes first, so an aborted build stops
    // waiting even if the server is healthy.
    bool alive() const {
        return !aborted_ && client_.server() && client_.server()->state() == QRemoteObjectReplica::Valid &&
               client_.process().state() != QProcess::NotRunning;
    }

    // Blocks the worker in a local event loop, which also delivers the reply. A reply that is
    // already finished is used even if the server has gone since; an unfinished one with no live
    // server yields nullopt at once.
    template <class R> std::optional<R> wait(QRemoteObjectPendingReply<R> reply) {
        if (!reply.isFinished() && alive()) {
            QEventLoop loop;
            QRemoteObjectPendingCallWatcher watcher(reply);
            QObject::connect(&watcher, &QRemoteObjectPendingCallWatcher::finished, &loop, &QEventLoop::quit);
            QObject::connect(client_.server(), &QRemoteObjectReplica::stateChanged, &loop, [&] {
                if (!alive())
                    loop.quit();
            });
            QObject::connect(&client_.process(), &QProcess::finished, &loop, &QEventLoop::quit);
            // Abort() emits no signal, so the flag is polled; an abort is noticed within about 100
            // ms.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!alive())
                    loop.quit();
            });
            poll.start(100);
            loop.exec();
        }
        if (!reply.isFinished() || reply.error() != QRemoteObjectPendingCall::NoError)
            return std::nullopt;
        return reply.returnValue();
    }

  private:
    jreports::JReportsClient &client_;
    const std::atomic<bool> &aborted_;
};

// Carries no reason: the handler in build() reads aborted_ to tell an abort from a lost server.
struct TServerGone {};

// A QTimer may be started and stopped only from its own thread, so the worker hands this over.
// Without a timer nothing happens.
void SetTimer(bool on) {
    platform::runOnMainThread([on] {
        if (QTimer *t = reports::State().Timer) {
            if (on) {
                t->setInterval(1000);
                t->start();
            } else {
                t->stop();
            }
        }
    });
}

} // namespace

TthrdBuildRp::TthrdBuildRp(TRpsBuildJob job, QObject *parent) : QThread(parent), job_(std::move(job)) {}

// The thread must have left run() before the members it uses are destroyed, and destroying a
// running QThread is fatal, so the flag is raised first and the wait follows.
TthrdBuildRp::~TthrdBuildRp() {
    Abort();
    wait();
}

void TthrdBuildRp::Abort() {
    aborted_ = true;
}

void TthrdBuildRp::run() {
    // An exception must not leave run(), as that would end the whole process.
    try {
        build();
    } catch (const std::exception &e) {
        reports::ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        reports::ShowError(QStringLiteral("Error Code - 0x80004005"));
    }
}

void TthrdBuildRp::build() {
    jreports::JReportsClient client(job_.ServerProgram);
    QString error;
    if (!client.start(&error)) {
        reports::ShowError(error.isEmpty() ? QStringLiteral("Error Code - 0x80004005") : error);
        return;
    }
    IJReportsSrvReplica *s = client.server();
    TServerLink link(client, aborted_);
    // Unwraps a reply or throws, so the steps below read as plain calls and a lost server skips
    // all the remaining ones.
    auto call = [&](auto reply) {
        auto r = link.wait(reply);
        if (!r)
            throw TServerGone{};
        return *r;
    };
    const QString &name = job_.RpName;
    bool timerOn = false;
    try {
        call(s->Init(job_.ProjectFile)); // its result is not examined: LoadReport fails after it
        if (call(s->LoadReport(job_.RpGUID.toString())) != 0) {
            reports::ShowError("Ошибка при загрузке рапорта '" + name + "'!");
        } else {
            const ApplHandleReply h = call(s->GetApplHandle(job_.HmiWindow));
            // A failure here is not fatal: the report is still generated, only without the window
            // handle and the timer.
            if (h.Result() == 0) {
                reports::State().BuilderWindow = h.ApplHandle();
                SetTimer(true);
                timerOn = true;
            }
            if (call(s->GenerateLoadedReport(1)) != 0) {
                reports::ShowError("Ошибка при формировании рапорта '" + name + "'!");
            } else {
                if (job_.ShowFormedRp)
                    call(s->ShowFormedReport());
                // The print request is sent only if the job wants it, and a failed print does not
                // prevent the export.
                if (job_.PrintFormedRp && call(s->PrintFormedReport()) != 0)
                    reports::ShowError("Ошибка при печати рапорта '" + name + "'!");
                if (job_.Exp2XLS) {
                    const QString file = reports::ExportFileName(job_.XLSFileName, job_.XLSFileAddDate,
                                                                 job_.XLSFileAddTime, reports::State().Clock());
                    if (call(s->ExpFormedRpToXLS(file, job_.XLSOpenDoc ? 1 : 0)) != 0)
                        reports::ShowError("Ошибка при экспорте рапорта '" + name + "' в файл\n" + file);
                }
            }
        }
    } catch (const TServerGone &) {
        if (!aborted_)
            reports::ShowError(kServerLost);
        else
            platform::log::info("Reports: the build of '" + name.toStdString() + "' is aborted");
    }
    // Reached after TServerGone too, so the timer does not keep running once the builder is gone.
    if (timerOn)
        SetTimer(false);
    reports::State().BuilderWindow = 0;
    client.close(aborted_ ? 2000 : 30000);
}
