// A stand-in server for the protocol tests written in Python: it loads Alarms.so on a project of
// its own, prints "PORT <n>" and "READY", and then takes commands on stdin, one per line:
//   analog <id> <value>   report an analog value of passport 0:1:1:<id>
//   discrete <id> <0|1>   report a discrete value
//   burst <n>             n alarms of passport 1 (its value alternates between two zones)
//   acks                  print "ACK <user>" for every acknowledgement recorded, then "END"
//   quit
#include "TestHost.h"

#include <QCoreApplication>
#include <iostream>
#include <sstream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    alarmtest::Host h;
    h.makeProject("<Alarms><OwnCfg>True</OwnCfg><Cfg><VAU><Enbl>True</Enbl></VAU><VPU><Enbl>True</Enbl></VPU>"
                  "<NPU><Enbl>False</Enbl></NPU><NAU><Enbl>False</Enbl></NAU></Cfg><Alarms>"
                  "<Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>1</PsId></Alarm>"
                  "<Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>2</PsId></Alarm>"
                  "</Alarms></Alarms>");
    h.setAnalog(1, 50);
    h.setDiscrete(2, false);
    if (!h.load() || h.initialize() != 0 || h.start() != 0 || !h.waitReady()) {
        std::cout << "FAILED" << std::endl;
        return 1;
    }
    std::cout << "PORT " << h.port << std::endl;
    std::cout << "READY" << std::endl;
    bool high = false;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "analog") {
            int id;
            float v;
            in >> id >> v;
            std::cout << "OK " << h.feedAnalog(static_cast<uint16_t>(id), v) << std::endl;
        } else if (command == "discrete") {
            int id, v;
            in >> id >> v;
            std::cout << "OK " << h.feedDiscrete(static_cast<uint16_t>(id), v != 0) << std::endl;
        } else if (command == "burst") {
            int n;
            in >> n;
            for (int i = 0; i < n; ++i) {
                high = !high;
                h.feedAnalog(1, high ? 105.f : 85.f);
            }
            std::cout << "OK 0" << std::endl;
        } else if (command == "acks") {
            for (const auto &a : h.takeAcks())
                std::cout << "ACK " << a.user << std::endl;
            std::cout << "END" << std::endl;
        } else if (command == "quit") {
            break;
        }
    }
    return 0;
}
