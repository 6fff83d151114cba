#pragma once
// The events database schema: the statements that create it and those that bring an older
// database to the current layout.
#include <functional>
#include <string>
#include <vector>

namespace fb {
class Attachment;
}

namespace evs {

// Statements of the creation script, in order (each runs and commits on its own).
std::vector<std::string> eventsSchemaScript();
// The SELECT grants to the reader user.
std::vector<std::string> readerGrants(const std::string &readerUser);
// CREATE USER for the reader user (the password is an SQL literal of the installation setting).
std::string createReaderUserSql(const std::string &readerUser, const std::string &password);
std::string sqlLiteral(const std::string &text);
// Runs that statement on an attachment of its own, made by attach (a refused user management
// leaves the attachment unusable). Other processes change the users of the security database
// too: a run that conflicts with one of them is made again on a new attachment, ten times at
// most. Any other error, or the last conflict, is thrown (fb::Error).
void createReaderUser(const std::function<void(fb::Attachment &)> &attach, const std::string &readerUser,
                      const std::string &password);

// Upgrade steps (each one transaction; see TDBObject::UpgradeSchema).
std::vector<std::string> upgradeStepA(const std::string &readerUser);
std::vector<std::string> upgradeStepB();
std::vector<std::string> upgradeStepC();
std::vector<std::string> upgradeStepD();
// The table in which the events server notes, per client, the number of the last request it
// stored, in the transaction that stores it: a request sent again is then stored once.
std::vector<std::string> upgradeStepE();

} // namespace evs
