#pragma once
// The rights library and the events library as the configurators' start-up uses them: thin
// forwarders to the process-wide bindings, virtual so that tests can put stand-ins in their place.
#include "ZuzudazDll.h"

#include <cstdint>
#include <string>

class TCfgLibraries {
  public:
    virtual ~TCfgLibraries() = default;
    virtual bool LoadRights();
    virtual bool InitRights(TSh_Init *init);
    virtual bool CheckAction(const std::string &action, uint8_t askLogin, uint8_t interactive);
    virtual std::string UserName();
    virtual void FreeRights();
    virtual bool LoadEvents();
    virtual bool InitEvents(const std::string &projectFile);
    virtual int32_t OpenEventsGroup(const std::string &name, const std::string &password,
                                    const std::string &description);
    virtual void AddEvent(int32_t group, const std::string &text, const std::string &user);
    virtual void FreeEvents();
};
