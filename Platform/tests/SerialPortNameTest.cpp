/*
 * Checks the order in which a COM port number is turned into a device: the environment variable
 * first, then the project's SerialPorts section, then a default.
 */
#include "Platform/SerialPortName.h"
#include "TempProject.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(SerialPortName, ProjectMappingThenDefault) {
    testing_support::TempProject p;
    p.writeText("Project.vpr", "VERAN project file\r\n[Info]\r\nProjectName=P\r\n[SerialPorts]\r\ncom2=/dev/ttyUSB0\r\n"
                               "COM0=/dev/ttyUSB7\r\n");
    ::unsetenv("VERAN_COM2");
    ::unsetenv("VERAN_COM3");
    platform::setSerialPortProject(p.projectFile());
    EXPECT_TRUE(platform::serialPortProjectSet());
    EXPECT_EQ(platform::serialPortDevice(2), "/dev/ttyUSB0");
    EXPECT_EQ(platform::serialPortDevice(0), "/dev/ttyUSB7") << "COM0 maps like any other port";
    // The default is one lower than the port number, so COM3 gives ttyS2.
    EXPECT_EQ(platform::serialPortDevice(3), "/dev/ttyS2");
    ::setenv("VERAN_COM2", "/dev/pts/9", 1); // tests point a port at a pseudo-terminal
    EXPECT_EQ(platform::serialPortDevice(2), "/dev/pts/9");
    ::unsetenv("VERAN_COM2");
    platform::setSerialPortProject("");
    EXPECT_FALSE(platform::serialPortProjectSet());
    EXPECT_EQ(platform::serialPortDevice(2), "/dev/ttyS1");
    // Counting one down from 0 leaves no device, so unmapped COM0 is empty.
    EXPECT_EQ(platform::serialPortDevice(0), "");
}
