#pragma once
// The worker of one click of a report button: it starts a report builder server of its own,
// has it open the project and the report, form it and then show, print and/or export it. Every
// call waits without a time-out (the builder may ask the user for the interval); a server that
// goes away ends the build with a message.
#include "JVMOI.h"

#include <QString>
#include <QThread>
#include <atomic>

struct TRpsBuildJob {
    QString ProjectFile;
    TGUID RpGUID;
    QString RpName;
    bool ShowFormedRp = true;
    bool PrintFormedRp = false;
    bool Exp2XLS = false;
    QString XLSFileName;
    bool XLSFileAddDate = false;
    bool XLSFileAddTime = false;
    bool XLSOpenDoc = true;
    qint64 HmiWindow = 0;  // the HMI's main window, handed to GetApplHandle
    QString ServerProgram; // empty: the registered one
};

class TthrdBuildRp : public QThread {
    Q_OBJECT
  public:
    explicit TthrdBuildRp(TRpsBuildJob job, QObject *parent = nullptr);
    ~TthrdBuildRp() override;

    // Set on the main thread by the end notification.
    bool Finished = false;
    const TRpsBuildJob &Job() const { return job_; }
    // Ends the build early (the project closes): the current wait ends and the server goes.
    void Abort();

  protected:
    void run() override;

  private:
    void build();
    TRpsBuildJob job_;
    std::atomic<bool> aborted_{false};
    std::atomic<QObject *> loopContext_{nullptr};
};
