// A program of a project that uses the controller runtime without the controller manager:
//   JLogicLibDPortProbe <project file> <port> <text>
// opens COM<port> through the runtime, sends the text and prints "open <rc> sent <rc>".
#include "JLogicLibD.h"
#include "Platform/ModuleLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    if (argc < 4)
        return 2;
    platform::Module m;
    if (!m.load("VrLogicLibD.so")) {
        std::fprintf(stderr, "%s\n", m.error().c_str());
        return 3;
    }
    auto open = m.function<TJLROpenSerialPort>("JLROpenSerialPort");
    auto send = m.function<TJLRSendSerialPort>("JLRSendSerialPort");
    auto close = m.function<TJLRCloseSerialPort>("JLRCloseSerialPort");
    if (!open || !send || !close)
        return 4;
    const int port = std::atoi(argv[2]);
    const int opened = open(port, 9600, 8, 0, 0, 20);
    const int sent =
        opened == 0 ? send(port, reinterpret_cast<const uint8_t *>(argv[3]), uint32_t(std::strlen(argv[3]))) : -1;
    std::printf("open %d sent %d\n", opened, sent);
    close(port);
    return 0;
}
