#pragma once
// Who may read and write the local station's passports, from the project's station list.
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

class Permissions {
public:
    // Reads <project folder>/Configurator/Stations.ini for the local station (0 = the [Main] server).
    bool load(const std::string &projectFile, int localStation, std::string &error);

    // 127.0.0.1 and the proxy server through which this server is reached ([Main] MyIP_proxy)
    // always; a listed station's server address; otherwise the free-read setting.
    bool mayRead(in_addr client) const;
    // 127.0.0.1 and the proxy server always (it forwards the controls its own clients may make);
    // a listed station's server address when its AllowWrite is "allow"; otherwise the free-write
    // setting.
    bool mayWrite(in_addr client) const;

    uint16_t requestPort() const { return port_; }
    int timeoutMs() const { return timeoutMs_; }
    // The address the request sockets bind: a loopback address of the station list as given,
    // any other address as all interfaces.
    sockaddr_in bindAddress() const { return bind_; }
    std::string describe() const;

private:
    struct Listed {
        int id = 0;
        std::vector<in_addr> addresses;
        bool allowWrite = true;
    };
    const Listed *listed(in_addr client) const;
    bool viaProxy(in_addr client) const;

    std::vector<Listed> stations_;
    bool freeRead_ = true;
    bool freeWrite_ = false;
    uint16_t port_ = 25923;
    int timeoutMs_ = 500;
    sockaddr_in bind_{};
    in_addr proxy_{};
    bool hasProxy_ = false;
};
