#pragma once
// The network probe of the configurator's start and the dialog that shows its result.
#include <QDialog>
#include <QString>
#include <functional>
#include <sys/socket.h>

class QLabel;

namespace jnetcfg {

// What the probe found; all texts empty until it ran.
struct TNetInfo {
    QString OS;             // system name and release
    QString WSDescription;  // the socket interface
    QString WSSystemStatus; // its state
    QString WSVersion;      // the C library's version
    QString TCPIPStatus;
    QString TCPIPAddress;   // first IPv4 address of the host name

    // bind(2) in the probe; tests replace it.
    using BindFunction = std::function<int(int fd, const sockaddr *address, socklen_t length)>;
    // Fills the texts: two UDP sockets, the first bound from port 0x4444 up to 0x7FFF, the host
    // name resolved. The sockets are closed again.
    void Probe(const BindFunction &bindFn = {});
};

// The probe of this process (run once by the main window at start).
TNetInfo &NetInfo();

inline constexpr int kProbeFirstPort = 0x4444;
inline constexpr int kProbeLastPort = 0x7FFF;

class TfrmNetInfo : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmNetInfo(const TNetInfo &info, QWidget *parent = nullptr);

    QLabel *lblOS = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblTCPIPStatus = nullptr;
    QLabel *lblTCPIPAddress = nullptr;
};

} // namespace jnetcfg
