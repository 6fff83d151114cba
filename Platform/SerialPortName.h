#pragma once
// Where the Windows serial port "COM<n>" lives on this platform, and the line speeds it offers.
#include <string>

namespace platform {

// The project whose file maps the ports: section [SerialPorts], keys COM<n> = device path.
// Programs and modules that work on a project set it once; empty forgets the mapping.
void setSerialPortProject(const std::string &projectFile);
// True once a project's mapping was set in this process.
bool serialPortProjectSet();

// The device of port number n: the environment variable VERAN_COM<n> when it is set (a
// pseudo-terminal in tests), else the project's [SerialPorts] COM<n>, else /dev/ttyS<n-1>; empty
// for n < 1 without a mapping.
std::string serialPortDevice(int n);

// The termios speed constant (B300, B230400, ...) of a rate in bits per second; false for a rate
// the line does not offer.
bool lineSpeed(long rate, unsigned &speed);

} // namespace platform
