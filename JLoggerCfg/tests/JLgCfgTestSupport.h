#pragma once
// Pieces shared by the configurator's window tests: a project with two stations and a passport
// catalogue, and the window started and closed on it.
#include "JLgCfgMain.h"

#include "TempProject.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <memory>

namespace jlgcfg_test {

// Stations 0 "Центральная" and 3 "Насосная"; station 0's catalogue: passports 10 and 11 of
// type 1, group 1.
inline void writeProject(const testing_support::TempProject &project) {
    project.writeText("AcqServer/TagCalc.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n"
                                               " <PasspType Id=\"1\" Name=\"Расчётные параметры\">\n"
                                               "  <Group Id=\"1\" Name=\"Котельная\">\n"
                                               "   <Passport Id=\"10\" Cipher=\"T_W\" Name=\"Температура воды\" "
                                               "Kind=\"1\"/>\n"
                                               "   <Passport Id=\"11\" Cipher=\"PUMP\" Name=\"Насос\" Kind=\"2\"/>\n"
                                               "  </Group>\n"
                                               " </PasspType>\n"
                                               "</TagCalc>\n");
    project.writeStations("MyName=Центральная\r\nMyIP_address=127.0.0.1\r\nQuanStations=1\r\n",
                          "[Station_1]\r\nID=3\r\nName=Насосная\r\nUDP_addr=10.1.2.3\r\n");
}

// Starts the window on the project with the given libraries (none: the real ones); false when
// the start ended the program.
inline bool startForm(std::unique_ptr<jlgcfg::TfrmJLgCfgMain> &form, const testing_support::TempProject &project,
                      std::unique_ptr<jlgcfg::TJLgCfgLibraries> libraries = nullptr) {
    form = std::make_unique<jlgcfg::TfrmJLgCfgMain>(QStringList{QString::fromStdString(project.projectFile())}, nullptr,
                                                    std::move(libraries));
    QElapsedTimer t;
    t.start();
    while (!form->Started && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return form->Started && !form->Aborted;
}

// Closes the window without the save question.
inline void stopForm(std::unique_ptr<jlgcfg::TfrmJLgCfgMain> &form) {
    if (!form)
        return;
    form->actSave->setEnabled(false);
    form->close();
    form.reset();
    testing_support::processEvents(10);
}

} // namespace jlgcfg_test
