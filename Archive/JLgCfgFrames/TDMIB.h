#pragma once
// The small data module of the archive configurator: one connection to an archive database
// file, made for one operation and dropped with the object.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CommonUnits/JLgCfgTypes.h"

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// One row of the day statistics; the summary row (Total) carries only the count.
struct TIBDayStat {
    bool Total = false;
    double Day = 0;   // TDateTime, the day
    double First = 0; // time of day of the first record (days)
    double Last = 0;
    int32_t Count = 0;
};
using TListIBDayStats = std::vector<TIBDayStat>;

class TDMIB {
  public:
    // projectFolder resolves relative file names; localStation tells which station is this computer.
    TDMIB(std::string projectFolder, int32_t localStation);
    ~TDMIB();
    // Connects with the connection's login; raises std::runtime_error with the server's text.
    void Connect(const TDBIBCfg &cfg);
    // Connects and drops the database (the file is deleted).
    void DropDB(const TDBIBCfg &cfg);
    std::string ConnectionString(const TDBIBCfg &cfg) const;
    fb::Attachment &Database();

    // The rows of GET_DAYS_STATS of the connected database; raises with the server's text.
    void GetDaysStats(TListIBDayStats &list);
    // Connects and deletes, in a transaction left open (Commit, Rollback or commitTogether with
    // Transaction()), the samples with begin <= time < end (TDateTime; 0: no such bound; UTC for
    // versions above 5). Version 10 and above: day tables wholly inside are dropped, chunks that
    // straddle a bound are rewritten with only their samples outside (compressed as the logger
    // does when compress is set). Raises with the server's text after rolling back.
    void ClearData(const TDBIBCfg &cfg, int32_t version, double begin, double end, bool compress = true);
    fb::Transaction *Transaction() { return tr_.get(); }
    void Commit();
    void Rollback();
    // Statements sent by the last ClearData.
    int32_t StatementCount = 0;
    // Polled between statements; set: the clearing stops with an error.
    const std::atomic<bool> *Cancel = nullptr;

  private:
    std::string projectFolder_;
    int32_t localStation_;
    std::unique_ptr<fb::Attachment> db_;
    std::unique_ptr<fb::Transaction> tr_;
};
