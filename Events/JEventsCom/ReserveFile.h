#pragma once
// The reserve file of one database pair: the data-changing actions that a database missed,
// one line each (windows-1251, CR LF, fields separated by TAB and blank), replayed when the
// database is reachable again:
//   DB=<M|R|MR>  Act=<kind>  GrpId=<id>  then by kind:
//   6 ClientId= EventText= EventTime= UserName= EventType<n> ParStnId= ParType= ParGrpId= ParId=
//     ParamTime= ParamVal=(decimal comma) ParamQual= AlarmGUID= AlarmPriority= TUCipher= and a TAB
//   1 GrpName= GrpCreate= GrpPassword=(scrambled) GrpDescr=;  3 nothing;  4 GrpDescr=;
//   9 AlarmGUID= AckUser= AckTime=   (times "dd.mm.yyyy hh:nn:ss.zzz", UTC)
//   and last "Uid=<client key>:<number>", the request's identity (readers of the fields above
//   stop before it).
// Older files may carry "SQL=<statement>" for the kinds 1, 3, 4 and 9: such a line is taken only
// when it is one of the four fixed statements, and its values are bound like the fields above.
// TAB, LF and CR inside texts are kept as the bytes 0x1C, 0x1D and 0x1E.
//
// Appended lines are flushed to disk (fdatasync) before the append answers. A replay stores a
// line in a database once: the identity of every line is checked against the database's
// receipts, written in the transaction that stores the line; lines without one (older files)
// get one first. A line that cannot be read, or that its database refuses, goes to the
// quarantine file "<file>.quarantine" beside it (with the flag of the refusing database). A last
// line without its line end (an append a crash cut off, never answered) is dropped with a log
// line; every replayed line is logged with its identity.
//
// The events servers of every account of the project's group share the files: they are made
// (and kept through every rewrite) with mode 0660 in the share group, folders made for them
// with mode 2770 in that group.
#include "EventActions.h"
#include "Receipts.h"

#include <functional>
#include <sys/types.h>
#include <string>
#include <vector>

namespace jec {

class ReserveFile {
  public:
    // Lines replayed per commit.
    static constexpr size_t kBatch = 500;

    void SetPath(const std::string &path, int maxSizeMb) {
        path_ = path;
        maxBytes_ = static_cast<long long>(maxSizeMb) * 1048576LL;
    }
    // The group the files and the folders made for them are given (the project folder's); -1
    // leaves them in this account's own group.
    void SetShareGroup(gid_t group) { group_ = group; }
    const std::string &Path() const { return path_; }
    std::string QuarantinePath() const { return path_ + ".quarantine"; }

    // Appends the action with the flags of the databases that miss it ("M", "R"); 0 written, -1 not.
    int AppendAction(const TEventObject &action, bool missMain, bool missReserve);
    // Appends lines (UTF-8, without line ends) and flushes them to disk: all of them (their
    // number) or none (0: the file is at its size limit, or cannot be written or flushed). A file
    // below the limit takes the lines whole, so it may pass the limit by them.
    size_t AppendLines(const std::vector<std::string> &lines);
    // The file's size (0 when it is missing), and the file cut back to such a size, flushed (a
    // size of 0 deletes it); false when that failed.
    long long Size() const;
    bool CutTo(long long size);
    // The line text (UTF-8, without the line end).
    static std::string LineOf(const TEventObject &action, bool missMain, bool missReserve);

    struct Target {
        evs::TDBObject *db = nullptr; // null or not connected: the flag stays
        char flag = 'M';
        ClientReceipts *receipts = nullptr; // null: a private set for this replay
    };
    // Replays into the connected databases. afterBatch runs after each committed batch (tests
    // stop there to stand for a crash). Returns the number of lines stored in a database.
    size_t Replay(Target main, Target reserve, const std::function<void(size_t)> &afterBatch = {});

    // Tries the quarantine's lines once more: those the connected databases take leave it; the
    // others (unreadable, refused again, or for a database still missing) stay.
    struct QuarantineOutcome {
        bool present = false; // there was a quarantine file
        size_t stored = 0;
        size_t left = 0;
    };
    QuarantineOutcome RetryQuarantine(Target main, Target reserve);

    // Parses a line into its flags and action; false when the line is unusable.
    static bool ParseLine(const std::string &line, std::string &flags, std::string &payload,
                          std::unique_ptr<TEventObject> &action);

  private:
    struct Pass {
        size_t stored = 0; // lines stored in a database
        size_t left = 0;   // lines the file keeps
    };
    // Replays one file: the reserve file (lines refused or unreadable go to the quarantine) or the
    // quarantine itself (they stay in it).
    Pass ReplayFile(const std::string &path, bool quarantineFile, Target main, Target reserve,
                    const std::function<void(size_t)> &afterBatch);
    // Opens a file of the reserve for appending, making it (and its folders) shared when missing.
    int OpenShared(const std::string &path) const;
    std::string path_;
    long long maxBytes_ = 100LL * 1048576LL;
    gid_t group_ = static_cast<gid_t>(-1);
};

} // namespace jec
