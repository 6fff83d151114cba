#pragma once
// The parameter-picker methods of a FakeHost forwarded to the real ParamPicker.so of the program
// folder, initialised on a project, as the HMI's host forwards them: the package under test
// browses the project's real catalogue and metering points.
//
//   testing_support::TempProject project;
//   testing_support::writeMeteringProject(project);
//   testing_support::FakeHost host;
//   testing_support::FakeHostPicker picker(host, project.projectFile());
#include "JVisionFakeHost.h"
#include "TempProject.h"

#include <memory>
#include <string>

namespace testing_support {

class FakeHostPicker {
  public:
    // Loads the picker, initialises it on the project and installs the handlers.
    FakeHostPicker(FakeHost &host, const std::string &projectFile);
    ~FakeHostPicker(); // releases the catalogue; the handlers stay but answer nothing
    bool ok() const;
    const std::string &error() const;
    // Also the browse calls (SetBrowsePos, ChangeBrowsePos, EnumGroup, EnumPassp, GetImageList), as
    // the HMI's host forwards them: group names in windows-1251, passports as copies.
    void forwardBrowsing(FakeHost &host);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// A project whose local station ("Центральная") has the controller 5 "УСПД подстанции" with two
// metering points of the dispatcher's metering configuration: 1 "Ввод 1" and 2 "Ввод 2"
// (paths "Контроллеры\Центральная\УСПД подстанции\Ввод N").
void writeMeteringProject(TempProject &project);

} // namespace testing_support
