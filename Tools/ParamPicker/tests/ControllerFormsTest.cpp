// The controller and metering-point choices over a catalogue with controllers.
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "PickerCatalogue.h"
#include "PickerFixture.h"
#include "PickerForms.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "WindowDriver.h"

namespace {

using namespace parampicker;
using picker_test::itemOf;
using picker_test::whenShown;

// Has the signature of a controller source and ignores the project path. The two controllers stand
// at different stations and have different point numbers, so a mixed-up owner shows in the
// results.
std::vector<ControllerEntry> twoControllers(const std::string &) {
    ControllerEntry a;
    a.station = 3;
    a.address = 5;
    a.name = "ПЛК насосной";
    a.points = {{1, "Ввод 1", 200, 100}, {2, "Ввод 2", 300, 100}};
    ControllerEntry b;
    b.station = 0;
    b.address = 2;
    b.name = "Счётчики котельной";
    b.points = {{7, "Котёл 1", 1, 1}};
    return {a, b};
}

// Loads the fixture project with the two controllers directly into a Catalogue, so the forms are
// tested without the library binding.
class ControllerForms : public ::testing::Test {
  protected:
    void SetUp() override {
        picker_test::writeFixtureProject(project);
        ASSERT_TRUE(catalogue.load(project.projectFile(), twoControllers));
    }
    testing_support::TempProject project;
    Catalogue catalogue;
};

TEST_F(ControllerForms, ControllerChoice) {
    // The handler has to be set up before the modal call, which does not return until the window
    // is closed.
    whenShown("PassportSelectDialog", [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        auto *ok = w->findChild<QPushButton *>("btnOk");
        EXPECT_EQ(tree->topLevelItemCount(), 1); // the controllers only
        EXPECT_EQ(tree->currentItem() ? tree->currentItem()->text(0) : QString(), "ПЛК насосной");
        tree->setCurrentItem(itemOf(tree, "Насосная"));
        EXPECT_FALSE(ok->isEnabled()); // a station is no controller
        tree->setCurrentItem(itemOf(tree, "Счётчики котельной"));
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    // These are input and output: 3 and 5 make the first controller the current item, and a
    // confirmed choice overwrites them.
    uint8_t station = 3, address = 5;
    ASSERT_TRUE(selectController(catalogue, station, address, 255, nullptr));
    EXPECT_EQ(station, 0);
    EXPECT_EQ(address, 2);

    whenShown("PassportSelectDialog", [](QWidget *w) { w->findChild<QPushButton *>("btnCancel")->click(); });
    // After a cancel the variables must still hold the earlier choice.
    EXPECT_FALSE(selectController(catalogue, station, address, 255, nullptr));
    EXPECT_EQ(address, 2);
}

TEST_F(ControllerForms, MeteringPointChoiceOfOneControllerOrOfAll) {
    std::string shot;
    whenShown("PassportSelectDialog", [&](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        EXPECT_EQ(w->windowTitle(), "Выбор точки учёта");
        EXPECT_EQ(itemOf(tree, "Котёл 1"), nullptr); // another controller's point
        EXPECT_EQ(tree->currentItem() ? tree->currentItem()->text(0) : QString(), "Ввод 2");
        tree->setCurrentItem(itemOf(tree, "Ввод 1"));
        shot = testing_support::grabToPng(w, "ParamPicker_meteringpoint");
        w->findChild<QPushButton *>("btnOk")->click();
    });
    // Point 2 is the starting value, so Ввод 2 is current when the window opens.
    uint8_t station = 3, address = 5;
    uint16_t point = 2;
    ASSERT_TRUE(selectMeteringPoint(catalogue, 3, 5, station, address, point, 255, nullptr));
    EXPECT_EQ(point, 1);
    EXPECT_FALSE(shot.empty());

    whenShown("PassportSelectDialog", [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        tree->setCurrentItem(itemOf(tree, "Котёл 1"));
        w->findChild<QPushButton *>("btnOk")->click();
    });
    // With -1 for both station and controller no filter applies. The choice then has to return the
    // owner as well, so station and address change from 3 and 5 to 0 and 2.
    ASSERT_TRUE(selectMeteringPoint(catalogue, -1, -1, station, address, point, 255, nullptr));
    EXPECT_EQ(station, 0);
    EXPECT_EQ(address, 2);
    EXPECT_EQ(point, 7);
}

} // namespace
