#pragma once
// The project's own certificate of the control port: made at the server's first start when it is
// missing (an EC P-256 key readable by the server's user only, a self-signed certificate that the
// clients of the project trust), loaded at every start.
#include <QSslCertificate>
#include <QSslKey>
#include <string>

namespace acqserver {

struct ControlIdentity {
    QSslCertificate certificate;
    QSslKey key;
    bool valid() const { return !certificate.isNull() && !key.isNull(); }
};

// Makes the files when either is missing; a key readable by others is made private again. False
// with the reason in error when the identity cannot be made or read.
bool ensureControlIdentity(const std::string &projectFile, ControlIdentity *identity, std::string *error,
                           bool *made = nullptr);

} // namespace acqserver
