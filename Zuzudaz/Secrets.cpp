/*
 * Turns secrets into text forms: libsodium hashes for passwords and tokens, a running-key XOR for
 * texts in settings files, and a keyed digest of a path for the project code. Binary results leave
 * as hexadecimal through BytesToHex, and HexToBytes reads them back for the one reversible form.
 * Nothing is kept between calls except the result of starting libsodium, which both password
 * functions check first.
 */
#include "Secrets.h"

#include <QDir>
#include <QFileInfo>
#include <sodium.h>

namespace zuzudaz {
namespace {
// sodium_init gives 1 when the library was already started, so only a negative result is a
// failure.
const bool kSodiumReady = sodium_init() >= 0;

// Start value of the running key of the settings form.
constexpr uint8_t kSettingsKeyStart = 0xA7;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

int32_t HexToBytes(std::string_view text, void *buffer) {
    auto *out = static_cast<uint8_t *>(buffer);
    int32_t n = 0;
    // An odd last digit is ignored: "4A7" writes the single byte 4A and returns 1.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out[n++] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return n;
}

std::string hashPassword(std::string_view password) {
    if (!kSodiumReady)
        return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    // The verify call reads a zero-terminated string, which a string_view does not promise, so the
    // form is copied into a zeroed buffer. One too long to leave room for the closing zero is
    // refused.
    if (!kSodiumReady || stored.empty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    stored.copy(buf, stored.size());
    return crypto_pwhash_str_verify(buf, password.data(), password.size()) == 0;
}

std::string newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    std::string token = BytesToHex(bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

// No key or salt goes in, so a token gives the same hash each time and can be looked up by it.
std::string tokenHash(std::string_view token) {
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(token.data()), token.size(), nullptr,
                       0);
    return BytesToHex(hash, sizeof hash);
}

bool equalSecret(std::string_view a, std::string_view b) {
    // sodium_memcmp takes one length for both texts, so unequal lengths are settled first.
    if (a.size() != b.size())
        return false;
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string toSettingsForm(std::string_view text) {
    std::string bytes(text.size(), '\0');
    uint8_t key = kSettingsKeyStart;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ key);
        bytes[i] = static_cast<char>(c);
        // The key moves on with the scrambled byte, so equal letters differ: "AA" gives 41^A7 =
        // E6, the next key is 84, then 41^84 = C5.
        key = static_cast<uint8_t>(key * 33 + c + 0x17);
    }
    return BytesToHex(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool fromSettingsForm(std::string_view form, std::string *text) {
    if (form.size() % 2 != 0)
        return false;
    std::string bytes(form.size() / 2, '\0');
    // Fewer bytes than digit pairs means that a character was not hexadecimal; *text is then left
    // untouched.
    if (static_cast<size_t>(HexToBytes(form, bytes.data())) != bytes.size())
        return false;
    uint8_t key = kSettingsKeyStart;
    std::string out(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(bytes[i]);
        out[i] = static_cast<char>(c ^ key);
        // This step must match the one in toSettingsForm, c being the scrambled byte in both;
        // changing either makes stored forms unreadable.
        key = static_cast<uint8_t>(key * 33 + c + 0x17);
    }
    *text = std::move(out);
    return true;
}

std::string projectRegistryCode(std::string_view projectFilePath) {
    static const char kKeyText[] = "VERAN Zuzudaz project code";
    QString path = QString::fromUtf8(projectFilePath.data(), static_cast<qsizetype>(projectFilePath.size()));
    // Relative paths and "." or ".." parts are resolved first, so different spellings of a path
    // give one code. Symbolic links are not followed.
    QByteArray full = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toUtf8();
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash(digest, sizeof(digest), reinterpret_cast<const unsigned char *>(full.constData()),
                       static_cast<unsigned long long>(full.size()), reinterpret_cast<const unsigned char *>(kKeyText),
                       sizeof(kKeyText) - 1);
    return BytesToHex(digest, 10);
}

} // namespace zuzudaz
