#pragma once
// The controller poll queue: the table USPDS of the journal database, shared by every poller of
// the installation and by the operators' request writers.
//
// Pollers (TPollQueue) claim the next controller that is due under a named lock of the database,
// poll it without the lock, and finish the row under the lock again. Requesters (RequestPolls,
// ReadPollRows) write operator requests into the same rows and read them back; they need no lock.
// Times are local date-times (days since 1899-12-30), stored as TIMESTAMP without a zone.
#include "DutyClock.h"

#include "Platform/Firebird/Firebird.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TDM;

namespace dutyascue {

// Operator requests (FORCED_POLL_REQ).
enum PollRequest : int { kNoRequest = 0, kRequestValues = 1, kRequestHalfHours = 2 };

// The poller's part of the metering settings.
struct QueueSettings {
    int32_t port = 1;             // own serial port: the owner mark of a claim
    int32_t maxPollTimeMin = 60;  // a claim older than this is abandoned
    int32_t minPollRetryMin = 180;
    int32_t mode = 0;             // 0 automatic, 1 requests only, 2 or more nothing
};

// "DutyAscue" followed by the database path without "\", "/", ":", "-", "." and blanks.
std::string LockNameOf(const std::string &databasePath);
// A new owner id: a GUID in braces.
std::string NewOwnerId();

class TPollQueue {
  public:
    TPollQueue(TDM &dm, QueueSettings settings);

    // 0 when the owner holds the lock; other values: not held this time. A failed call answers 0
    // (a database without the lock functions polls unserialised).
    int WaitForSyncObject(const std::string &name, const std::string &owner, int lifetimeSec, int waitMs);
    void ReleaseSyncObject(const std::string &name, const std::string &owner, int waitSec);
    // The claimed controller's record id, or -1 when nothing was claimed. id >= 0 names one
    // controller; -1 takes the next one due. The claim is written only while the row is still
    // claimable, so two pollers never both claim one row.
    int32_t SelectNextController(int32_t id);
    // Whether a request is pending (FORCED_POLL_REQ > 0); a request 2 gives its window.
    bool ReadForcedPollWindow(int32_t id, double &start, double &end);
    // Writes the outcome when the row is still this poller's claim; false otherwise.
    bool FinishPoll(int32_t id, int result);

    const QueueSettings &Settings() const { return s_; }
    // The database error of the last operation that failed (empty after a success).
    const std::string &LastError() const { return error_; }

  private:
    TDM &dm_;
    QueueSettings s_;
    std::string error_;
};

// One controller's row as the requesters read it back. Empty times are 0.
struct PollRow {
    int32_t id = 0;
    std::optional<int32_t> priority;
    int32_t state = 0;
    double startTime = 0;
    int32_t comPort = 0;
    int32_t durationSec = 0;
    std::optional<int32_t> result;
    double lastGood = 0;
    double lastBad = 0;
    int32_t request = 0;
    double requestTime = 0;
    double hhBegin = 0;
    double hhEnd = 0;
};

// Writes a request into the rows of the given controllers in the caller's transaction: request 1
// or 2 with the request time now (2 also with its half-hour window), 0 withdraws a pending one.
// The number of rows changed.
long RequestPolls(fb::Transaction &tr, const std::vector<int32_t> &ids, int request, double now, double hhBegin = 0,
                  double hhEnd = 0);
// The rows of the given controllers (every row when ids is empty), ordered by id.
std::vector<PollRow> ReadPollRows(fb::Transaction &tr, const std::vector<int32_t> &ids = {});
// The poll results document of a controller's last good poll (UTF-8 XML), empty when none.
std::string ReadPollResults(fb::Transaction &tr, int32_t id);

} // namespace dutyascue
