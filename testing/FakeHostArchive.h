#pragma once
// The archive methods of a FakeHost forwarded to the real reader TPR_access.so of the program
// folder, initialised on a project: the package under test reaches real archive databases through
// the host as it does in the HMI. Every data and sample request is logged with its arguments, and
// each can be made to wait first (a slow archive).
//
//   testing_support::FakeHost host;
//   testing_support::FakeHostArchive archive(host, project.projectFile());
//   ... the package reads through host ...
//   EXPECT_EQ(archive.requests().size(), 2u);
#include "JVisionFakeHost.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class FakeHostArchive {
  public:
    struct Request {
        std::string method; // "GetDBParamsLimitedDataUTC", "GetDBParamsOneSampleExUTC", ...
        QString alias;
        std::vector<int32_t> ids;
        double begin = 0, end = 0; // data requests
        int32_t points = 0;        // limited data requests
        double time = 0;           // sample requests
        int32_t mode = 0;
        int32_t result = 0;
    };

    // Loads the reader, calls its INITIALIZE with the project and installs the handlers.
    FakeHostArchive(FakeHost &host, const std::string &projectFile);
    ~FakeHostArchive(); // DEINITIALIZE; the handlers stay but answer -4

    bool ok() const;
    const std::string &error() const;

    // Each data or sample request waits this long before it reads (0: none).
    void setDelayMs(int ms);
    // Called on the reading thread with each record a data request delivers, before the caller's
    // callback (a test ends a server half way through a read).
    void setRecordHook(std::function<void(const TParamDataRecord &)> hook);
    std::vector<Request> requests() const;
    std::vector<Request> requestsOf(const std::string &method) const;
    void clearRequests();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace testing_support
