#pragma once
// What the package's tests share: the package registered with a fake host in process, passport
// records as a mimic keeps them behind the host callbacks, XML helpers and the event loop.
#include "JVisionFakeHost.h"
#include "Pelko_main.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace pelkotest {

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    testing_support::FakeHost host;
};

// The mimic's records: one per added head, reached by its handle. A record marked unknown makes the
// copy fail, as for a handle the mimic no longer polls; failAdd makes the host give no handle.
class Records {
  public:
    TCBAddPasspToGroup AddProc();
    TCBGetPasspState GetState();
    TCBGetPasspErrorString GetErrorText();
    TPassp &state(size_t i) { return records_.at(i).state; }
    void analog(size_t i, float v, uint8_t status = 0, int64_t fileTimeUtc = 0);
    void setKnown(size_t i, bool known) { records_.at(i).known = known; }
    size_t size() const { return records_.size(); }
    std::vector<TPasGroup> groups;
    bool failAdd = false;

  private:
    struct Record {
        TPassp state{};
        bool known = true;
    };
    std::vector<Record> records_;
};

// The text of a file of tests/data.
std::string dataFile(const std::string &name);
// An element (and its children) as text, indented by two blanks.
std::string elementText(pugi::xml_node node);
// Runs the event loop until cond holds or the time (ms) has passed.
bool waitFor(const std::function<bool()> &cond, int ms = 20000);

} // namespace pelkotest
