// The station list's reserving keys as the server reads them.
#include "TempProject.h"

#include "Reserving.h"

#include <gtest/gtest.h>

using acqserver::readReservingKeys;

// Each row writes a station list, reads the keys back and compares the role, addresses and port.
// Without a port key the port is 25923; 0x6000 shows that hexadecimal is accepted.
TEST(ReservingKeys, RolesAndAddressesFromTheStationList) {
    struct Case {
        const char *name;
        std::string main, stations;
        int localStation;
        bool use, reserve;
        std::string own, master;
        uint16_t port;
    } cases[] = {
        {"no reserving", "MyIP_address=10.0.0.5\r\n", "", 0, false, false, "10.0.0.5", "", 25923},
        {"master by default (Priority missing)",
         "MyIP_address=10.0.0.5\r\n[Reserv]\r\nUseReserving=1\r\nPC_0=10.0.0.6\r\n", "", 0, true, false, "10.0.0.5",
         "10.0.0.6", 25923},
        {"reserve of PC_0",
         "MyIP_address=10.0.0.6\r\nMyUDP_port=0x6000\r\n[Reserv]\r\nUseReserving=1\r\nPriority=1\r\nPC_0=10.0.0.5\r\n",
         "", 0, true, true, "10.0.0.6", "10.0.0.5", 0x6000},
        {"LogicAddress picks the master",
         "[Reserv]\r\nUseReserving=1\r\nPriority=1\r\nLogicAddress=1\r\nPC_0=10.0.0.7\r\nPC_1=10.0.0.8\r\n", "", 0,
         true, true, "127.0.0.1", "10.0.0.8", 25923},
        {"listed station with UseReserv, the reserve",
         "IgnoreLocalSettings=1\r\nLocalStationID=4\r\nQuanStations=1\r\n[Reserv]\r\nPriority=1\r\n",
         "[Station_1]\r\nOS=1\r\nID=4\r\nUseReserv=1\r\nUDP_addr=10.1.0.1\r\nUDP_addr2=10.1.0.2\r\nUDP_port=26000\r\n",
         4, true, true, "10.1.0.2", "10.1.0.1", 26000},
        {"listed station with UseReserv, the master", "IgnoreLocalSettings=1\r\nLocalStationID=4\r\nQuanStations=1\r\n",
         "[Station_1]\r\nOS=1\r\nID=4\r\nUseReserv=1\r\nUDP_addr=10.1.0.1\r\nUDP_addr2=10.1.0.2\r\n", 4, true, false,
         "10.1.0.1", "", 25923},
        {"UseReserv without a second address", "IgnoreLocalSettings=1\r\nLocalStationID=4\r\nQuanStations=1\r\n",
         "[Station_1]\r\nOS=1\r\nID=4\r\nUseReserv=1\r\nUDP_addr=10.1.0.1\r\nUDP_addr2=none\r\n", 4, false, false,
         "10.1.0.1", "", 25923},
    };
    for (const Case &c : cases) {
        // A new project for each row, so no keys are left over from the row before.
        testing_support::TempProject p;
        p.writeStations(c.main, c.stations);
        const acqserver::ReservingKeys k = readReservingKeys(p.projectFile(), c.localStation);
        EXPECT_EQ(k.use, c.use) << c.name;
        EXPECT_EQ(k.reserve(), c.reserve) << c.name;
        EXPECT_EQ(k.ownAddress, c.own) << c.name;
        if (c.reserve)
            EXPECT_EQ(k.masterAddress, c.master) << c.name;
        EXPECT_EQ(k.udpPort, c.port) << c.name;
    }
}
