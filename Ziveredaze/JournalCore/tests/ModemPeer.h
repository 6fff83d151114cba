#pragma once
// A scripted GSM modem on a socat pseudo-terminal standing in for COM<port> (VERAN_COM<port>), and
// behind it after CONNECT the scripted meters or a UM-31 device of modem_peer.py.
#include "TestPeers.h"

#include <QStringList>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace polltest {

inline const std::string kModemScript = "../../../Ziveredaze/JournalCore/tests/modem_peer.py";

inline std::string jsonText(const std::string &s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            r += '\\', r += c;
        else if (c == '\n')
            r += "\\n";
        else
            r += c;
    }
    return r + "\"";
}

// A modem on COM<port>.
class Modem {
  public:
    explicit Modem(int port) : port_(port) {
        env_ = "VERAN_COM" + std::to_string(port);
        setenv(env_.c_str(), pty_.a().c_str(), 1);
        // Held open, so that what the poll writes just before it closes the port still gets through.
        keep_ = ::open(pty_.a().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~Modem() {
        unsetenv(env_.c_str());
        if (keep_ >= 0)
            ::close(keep_);
    }
    bool start(const std::string &scenario) {
        peer_ = std::make_unique<jltest::PythonPeer>(
            kModemScript, QStringList{QString::fromStdString(pty_.b()), QString::fromStdString(scenario),
                                      QString::fromStdString(jltest::testsDir())});
        return pty_.ok() && peer_->ok();
    }
    std::string line() const { return pty_.a(); }
    // Everything the modem printed; it ends when its input closes.
    std::string finish() {
        const std::string out = peer_ ? peer_->finish(5000) : std::string();
        peer_.reset();
        return out;
    }

  private:
    int port_;
    int keep_ = -1;
    std::string env_;
    jltest::PtyPair pty_;
    std::unique_ptr<jltest::PythonPeer> peer_;
};

// A UM-31 answer: the header with its time, then the meters' blocks.
inline std::string um31Answer(const std::string &blocks) {
    return "<UM31<\n;v1<DT\n31.12.2009 23:59:58 1<\n" + blocks;
}
inline std::string um31Block(const std::string &serial, const std::string &tags) {
    return "<ID\n1;2;3;4;<\n<SNUM\n" + serial + "<\n" + tags;
}

} // namespace polltest
