#pragma once
// Where the Windows serial port "COM<n>" lives on this platform.
#include <cstdlib>
#include <string>

namespace platform {

// The device of port number n: the environment variable VERAN_COM<n> when it is set (a
// pseudo-terminal in tests, a USB adapter on a station), else /dev/ttyS<n-1>; empty for n < 1
// without a variable.
inline std::string serialPortDevice(int n) {
    const std::string var = "VERAN_COM" + std::to_string(n);
    if (const char *v = std::getenv(var.c_str()); v && *v)
        return v;
    if (n < 1)
        return {};
    return "/dev/ttyS" + std::to_string(n - 1);
}

} // namespace platform
