#pragma once
// The small data module of the archive configurator: one connection to an archive database
// file, made for one operation and dropped with the object.
#include <memory>
#include <string>

#include "CommonUnits/JLgCfgTypes.h"

namespace fb {
class Attachment;
}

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

  private:
    std::string projectFolder_;
    int32_t localStation_;
    std::unique_ptr<fb::Attachment> db_;
};
