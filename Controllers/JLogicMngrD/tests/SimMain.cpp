// JLogicSim: a simulated controller of the link protocol on UDP 127.0.0.1 for the demo.
//   JLogicSim <port> <address> <parameter count> [seconds]
// Parameter 0 rises as a saw tooth 0..100, parameter 1 toggles, the others keep what is written.
// Without seconds (or with 0) it runs until it is stopped.
#include "Simulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: JLogicSim <port> <address> <parameter count> [seconds]\n");
        return 2;
    }
    const int count = std::max(2, std::atoi(argv[3]));
    ControllerSimulator sim(uint8_t(std::atoi(argv[2])), count, uint16_t(std::atoi(argv[1])));
    const long long seconds = argc > 4 ? std::atoll(argv[4]) : 0;
    std::printf("controller %s on 127.0.0.1:%u, %d parameters\n", argv[2], sim.port(), count);
    std::fflush(stdout);
    for (long long i = 0; seconds <= 0 || i < seconds * 2; ++i) {
        sim.setFloat(0, float(i % 200) / 2.0f);
        sim.setInt(1, (i / 10) % 2, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return 0;
}
