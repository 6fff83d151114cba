#pragma once
// The server's users: the rights library bound for the server (application "AcqServer", no
// dialogs) and the check of a control user's name, password and right ServerControl against the
// project's users database.
#include <memory>
#include <string>

class TZuzudaz;

namespace acqserver {

class ServerUsers {
  public:
    ServerUsers();
    ~ServerUsers();

    // Binds and initialises the rights library on the project (it reads DBConnectsCount from the
    // server's command line itself). False with error() when it cannot.
    bool start(const std::string &projectFile);
    void stop();
    bool available() const;
    const std::string &error() const { return error_; }

    enum class Check { Granted, Refused, BadUser, Unavailable };
    Check check(const std::string &user, const std::string &password, const std::string &action);

  private:
    std::unique_ptr<TZuzudaz> rights_;
    using CheckUserAction = int32_t (*)(intptr_t, const char *, const char *, const char *);
    CheckUserAction checkUserAction_ = nullptr;
    std::string error_;
};

} // namespace acqserver
