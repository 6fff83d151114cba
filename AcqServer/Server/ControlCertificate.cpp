/*
 * Creates, stores and loads the key and self-signed certificate of the control port.
 * ensureControlIdentity() calls makeIdentity() when either file is absent, then reads both files
 * back from disk, so a new pair and an old one take the same path. OpenSSL objects are held in
 * unique_ptr aliases that free them on each early return.
 */
#include "ControlCertificate.h"

#include "ControlProtocol.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

namespace acqserver {
namespace {

// Makes an OpenSSL free function part of the pointer's type, so the aliases below need no stored
// deleter.
template <class T, void (*F)(T *)> struct Deleter {
    void operator()(T *p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// The bytes belong to the BIO, so they are copied out before it is freed.
std::string bioText(BIO *bio) {
    char *data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

// Writes a file under a temporary name with the given mode and renames it into place.
bool writeFile(const std::string &path, const std::string &data, mode_t mode, std::string *error) {
    // The temporary file lies beside the target, which keeps the rename within one file system. A
    // leftover from an interrupted run is unlinked first, because O_EXCL refuses an existing file.
    // fchmod() then sets the exact mode, as open() lets the umask remove bits: with umask 077,
    // 0644 would become 0600.
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        *error = "не удалось создать " + tmp;
        return false;
    }
    ::fchmod(fd, mode);
    size_t done = 0;
    // write() may take only part of the data, so the loop goes on from done until all of it is
    // written.
    while (done < data.size()) {
        ssize_t w = ::write(fd, data.data() + done, data.size() - done);
        if (w <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            *error = "не удалось записать " + tmp;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    ::fsync(fd);
    ::close(fd);
    // The rename replaces the target in one step: a reader finds either the old file or the
    // complete new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        *error = "не удалось записать " + path;
        return false;
    }
    return true;
}

bool makeIdentity(const std::string &projectFile, std::string *error) {
    PKey key(EVP_EC_gen("P-256"));
    if (!key) {
        *error = "не удалось создать ключ";
        return false;
    }
    Cert cert(X509_new());
    // X.509 counts versions from zero, so 2 means version 3.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof(serial));
    // With the top bit clear, the 16 random bytes encode as a positive DER integer without an
    // extra leading zero byte.
    serial[0] &= 0x7F;
    BIGNUM *bn = BN_bin2bn(serial, sizeof(serial), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Validity begins an hour in the past, so a client whose clock runs slightly behind still
    // accepts a new certificate. It ends after 30 years of 365 days.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 365 * 30);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    // The prefix has 10 characters and the base name is cut to 40, so the name stays at 50 or
    // less, within the 64 that X.509 allows for a common name.
    const std::string cn =
        "AcqServer " + QFileInfo(QString::fromStdString(projectFile)).completeBaseName().left(40).toStdString();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.c_str()), -1, -1,
                               0);
    // Issuer and subject are the same name, and the signature below is made with the certificate's
    // own key: this is what makes it self-signed.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) {
        *error = "не удалось подписать сертификат";
        return false;
    }
    Bio keyBio(BIO_new(BIO_s_mem())), certBio(BIO_new(BIO_s_mem()));
    // The key is written without a passphrase, so the 0600 mode of its file is what protects it.
    if (!PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(certBio.get(), cert.get())) {
        *error = "не удалось записать ключ";
        return false;
    }
    const std::string keyPath = acqctl::keyFile(projectFile), certPath = acqctl::certificateFile(projectFile);
    QDir().mkpath(QFileInfo(QString::fromStdString(keyPath)).absolutePath());
    // The key goes first, and a failure there skips the certificate. If only the certificate fails
    // and none existed, the next call finds it missing and makes a new pair.
    return writeFile(keyPath, bioText(keyBio.get()), 0600, error) &&
           writeFile(certPath, bioText(certBio.get()), 0644, error);
}

} // namespace

// On failure the reason is written to error, which must not be null; made may be. made becomes
// true only after both files have been written.
bool ensureControlIdentity(const std::string &projectFile, ControlIdentity *identity, std::string *error, bool *made) {
    const std::string keyPath = acqctl::keyFile(projectFile), certPath = acqctl::certificateFile(projectFile);
    if (made)
        *made = false;
    if (!QFileInfo::exists(QString::fromStdString(keyPath)) || !QFileInfo::exists(QString::fromStdString(certPath))) {
        if (!makeIdentity(projectFile, error))
            return false;
        if (made)
            *made = true;
    }
    struct stat st {};
    // The mask 077 covers the group and other bits. Mode 0640 gives 040 and is tightened to 0600,
    // while 0600 gives 0 and is left alone.
    if (::stat(keyPath.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        ::chmod(keyPath.c_str(), 0600);
        platform::log::warning("control key " + keyPath + " was readable by others: made private");
    }
    QFile k(QString::fromStdString(keyPath)), c(QString::fromStdString(certPath));
    if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly)) {
        *error = "не удалось прочитать " + keyPath;
        return false;
    }
    identity->key = QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    identity->certificate = QSslCertificate(c.readAll(), QSsl::Pem);
    // Text that cannot be parsed gives a null key or certificate, not an error, so this check is
    // what catches a damaged file.
    if (!identity->valid()) {
        *error = "неверный ключ или сертификат управления " + certPath;
        return false;
    }
    return true;
}

} // namespace acqserver
