#include "PollDriver.h"

namespace dutyascue {

namespace {

class JlogicDriver : public IPollDriver {
  public:
    JlogicDriver(const JLOGIC_USPD *uspd, int comPort) : c_(uspd, comPort) {}
    void SetLogCallback(std::function<void(const std::string &)> log) override { c_.SetLogCallback(std::move(log)); }
    void SetEventReader(TJlogicEventReader reader) override { c_.SetEventReader(std::move(reader)); }
    int AddTU(JLOGIC_TU *tu, int id, const char *name) override { return c_.AddTU(tu, id, name); }
    bool Build() override { return c_.Build(); }
    bool InitController() override { return c_.InitController(); }
    std::string Image() const override {
        const uint8_t *p = c_.Image();
        return p ? std::string(reinterpret_cast<const char *>(p), size_t(c_.ImageLength())) : std::string();
    }
    void SetAutoExit(bool on) override { c_.SetAutoExit(on); }
    void Run() override { c_.Run(); }
    void RunWithHalfHours() override { c_.RunWithHistory(); }
    bool Finished() const override { return c_.Finished(); }
    bool Success() const override { return c_.Success(); }
    bool WaitFor(int ms) override { return c_.WaitFor(ms); }
    bool ReadValuesTU(JLOGIC_TU *tu, JLOGIC_VALUES *values, int pointId, int uspdId) override {
        return c_.ReadValuesTU(tu, values, pointId, uspdId);
    }
    const std::vector<JLOGIC_HALFHOUR *> &HalfHourList() const override { return c_.HalfHourList(); }

  private:
    TJlogicCntrl c_;
};

} // namespace

std::unique_ptr<IPollDriver> MakeJlogicDriver(const JLOGIC_USPD *uspd, int comPort) {
    return std::make_unique<JlogicDriver>(uspd, comPort);
}

} // namespace dutyascue
