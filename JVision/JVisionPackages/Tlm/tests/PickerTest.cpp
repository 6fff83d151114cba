// The object and its property form against the real parameter picker on a project with two
// metering points.
#include "FakeHostPicker.h"
#include "Platform/MessageBox.h"
#include "TlmProp.h"
#include "TlmTestSupport.h"
#include "Tools/ParamPicker/tests/WindowDriver.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// These tests join a fake host to the real parameter picker, opened on a temporary project, and
// check what TTlm and its property form get from it. The fixture writes the project, attaches the
// picker and then registers the class, which gives the object its access to the host. One test
// feeds ControlXML straight to the object, and the other clicks through the form and the picker's
// own dialog.
const QString kVvod1 = QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции\\Ввод 1");
const QString kVvod2 = QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции\\Ввод 2");

struct RealPicker : ::testing::Test {
    void SetUp() override {
        testing_support::writeMeteringProject(project);
        // The project file has to be written before this line, since the picker opens it in its
        // constructor.
        picker = std::make_unique<testing_support::FakeHostPicker>(host, project.projectFile());
        ASSERT_TRUE(picker->ok()) << picker->error();
        // The class procedure just reports success. What the fixture needs from this call is the
        // link to the host.
        RegisterTlmClass([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                            const QString &) { return true; },
                         &host);
    }
    void TearDown() override {
        // The object side lets go of the host before the picker attached to it is destroyed.
        ReleaseTlmHost();
        picker.reset();
    }
    testing_support::TempProject project;
    testing_support::FakeHost host;
    std::unique_ptr<testing_support::FakeHostPicker> picker;
};

} // namespace

TEST_F(RealPicker, AddressedLinesTakeThePickersPathAndUnknownOldLinesAreKept) {
    TTlm t(nullptr);
    pugi::xml_document doc;
    const std::string xml =
        "<ControlXML><Tlm_TUList>"
        "<TU_0>Старый=Контроллеры\\Центральная\\УСПД подстанции\\Ввод 9</TU_0>"
        "<TU_1 StationID=\"0\" JLogicAddr=\"5\" TUAddr=\"2\">Второй=старый путь</TU_1>"
        "</Tlm_TUList><Tlm_UnitsOfMeasurement><Units_for_U>кВ</Units_for_U></Tlm_UnitsOfMeasurement></ControlXML>";
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    t.SetXMLControlData(doc.first_child());
    ASSERT_EQ(t.Items.size(), 2u);
    // "Ввод 9" is not in the project, so the line stays with its text and without an address, and
    // the line after it is still read.
    EXPECT_FALSE(t.Items[0].addr.has_value());
    EXPECT_EQ(t.Items[0].path, QStringLiteral("Контроллеры\\Центральная\\УСПД подстанции\\Ввод 9"));
    EXPECT_EQ(t.Items[1].name, QStringLiteral("Второй"));
    EXPECT_EQ(t.Items[1].path, kVvod2);
    EXPECT_EQ(t.UnitU, QStringLiteral("кВ"));
}

TEST_F(RealPicker, TheFormAddsAPointChosenInThePickersWindow) {
    TTlm t(nullptr);
    TTlmPropForm form(nullptr);
    form.InitForm(0, 0, &t, true);
    form.show();
    // The handler is set up before the click, because the dialog opens and has to be answered
    // while the click is being processed. The row is checked immediately afterwards.
    picker_test::whenShown("PassportSelectDialog", [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        ASSERT_NE(tree, nullptr);
        tree->setCurrentItem(picker_test::itemOf(tree, "Ввод 2"));
        w->findChild<QPushButton *>("btnOk")->click();
    });
    QTest::mouseClick(form.BtnAdd, Qt::LeftButton);
    ASSERT_EQ(form.VLE->rowCount(), 1);
    EXPECT_EQ(form.VLE->item(0, 0)->text(), QStringLiteral("Ввод 2"));
    EXPECT_EQ(form.VLE->item(0, 1)->text(), kVvod2);
    QTest::mouseClick(form.OKBitBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(t.Items.size(), 1u);
    // The form passes the picked address on to the object together with the name and path, so the
    // point does not depend on its path being resolved again.
    ASSERT_TRUE(t.Items[0].addr.has_value());
    EXPECT_EQ(t.Items[0].addr->JLogicAddr, 5);
    EXPECT_EQ(t.Items[0].addr->TUAddr, 2);
    // No passport of the point is archived here: its row is disabled and it has no series.
    t.ChangeChart();
    EXPECT_FALSE(t.checkList()->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(t.series()->Count(), 0);
}
