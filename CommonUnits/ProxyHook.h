#pragma once
// The acquisition server's way to the passports of other stations: the router sends such reads and
// writes to a proxy hook, and the server's proxy over the client library is one.
#include "ProcessingModule.h"

namespace acqserver {

// Reaches the passports of other stations (a proxy group of the client library).
class ProxyHook {
  public:
    virtual ~ProxyHook() = default;
    // Results as the server's own read and write callbacks give them.
    virtual int32_t read(TPasspState &state) = 0;
    virtual int32_t write(TPasspState &state) = 0;
    // A text passport of another station: a new text released with delete[], or null.
    virtual char *readString(TPasspState &state) {
        (void)state;
        return nullptr;
    }
    virtual const char *errorText(const TPasspState &state) {
        (void)state;
        return nullptr;
    }
    // True while this server is the reserve of an active master: every read goes to the master.
    virtual bool reserveActive() const { return false; }
};

} // namespace acqserver
