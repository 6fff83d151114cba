/*
 * Fills a temporary test project with station settings and two TagCalc.xml catalogues, one
 * directly under AcqServer and one in a per-station folder, so tests can rely on fixed ids, names
 * and limits.
 */
#pragma once
// A project with two stations and their passport catalogues.
#include <string>

#include "TempProject.h"

namespace picker_test {

// Being inline lets several test sources include this header without duplicate definitions at link
// time.
inline void writeFixtureProject(testing_support::TempProject &project) {
    // QuanStations=1 matches the single [Station_1] section. Its ID=3, not the section number, is
    // what the Station_3 folder below repeats, so change both together.
    project.writeStations("MyName=Центральная\nQuanStations=1\n",
                          "[Station_1]\nOS=1\nOS_str=WIN\nID=3\nName=Насосная\nUDP_addr=127.0.0.1\n");
    // Passport Id 10 in Group 1 occurs under both PasspType 1 (T_W) and 5 (SET), so only the type
    // tells them apart. T_W has all three nested limit pairs (-5, 30, 40 up to 80, 90, 120); P has
    // High3 alone and no Kind.
    project.writeText("AcqServer/TagCalc.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                      " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                      "  <Group Id=\"1\" Name=\"Котельная\">\n"
                      "   <Passport Id=\"10\" Cipher=\"T_W\" Name=\"Температура воды\" Kind=\"1\" Unit=\"°C\" "
                      "Low1=\"40\" High1=\"80\" Low2=\"30\" High2=\"90\" Low3=\"-5\" High3=\"120\"/>\n"
                      "   <Passport Id=\"11\" Cipher=\"PUMP\" Name=\"Насос\" Kind=\"2\"/>\n"
                      "   <Passport Id=\"12\" Cipher=\"MODE\" Name=\"Режим\" Kind=\"3\"/>\n"
                      "  </Group>\n"
                      "  <Group Id=\"2\" Name=\"Цех\">\n"
                      "   <Passport Id=\"20\" Cipher=\"P\" Name=\"Давление\" Unit=\"МПа\" High3=\"2.5\"/>\n"
                      "  </Group>\n"
                      " </PasspType>\n"
                      " <PasspType Id=\"5\" Name=\"Ручной ввод\">\n"
                      "  <Group Id=\"1\" Name=\"Котельная\">\n"
                      "   <Passport Id=\"10\" Cipher=\"SET\" Name=\"Уставка\" Unit=\"°C\"/>\n"
                      "  </Group>\n"
                      " </PasspType>\n"
                      "</TagCalc>\n");
    // PasspType 1 appears here too, with other groups and passports. Q carries just the Low2/High2
    // pair.
    project.writeText("AcqServer/Station_3/TagCalc.xml",
                      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                      " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                      "  <Group Id=\"4\" Name=\"Насосы\">\n"
                      "   <Passport Id=\"1\" Cipher=\"N1\" Name=\"Насос 1\" Kind=\"2\"/>\n"
                      "   <Passport Id=\"2\" Cipher=\"Q\" Name=\"Расход\" Unit=\"м3/ч\" Low2=\"1\" High2=\"50\"/>\n"
                      "  </Group>\n"
                      " </PasspType>\n"
                      "</TagCalc>\n");
}

} // namespace picker_test
