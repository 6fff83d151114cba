// Scripts.so as the HMI loads it: its registration and the round trip of its object through the
// HMI's own mimic code.
#include "PackageTestKit.h"

#include <gtest/gtest.h>

namespace {

// The test value is written with a decimal comma, 0,25, and the variable has a Cyrillic name, so
// one load covers number parsing and text encoding.
const char *kObject = R"(<ControlXML><TovScript><General>
  <Caption>Пуск</Caption><Hint>Пуск насоса</Hint><Style>0</Style><Period>5</Period>
  <Font><Name>Arial</Name><Size>9</Size><Color>255</Color><Style>1</Style><Charset>204</Charset></Font>
  <ScriptVars><Variable><StationID>1</StationID><PassportType>3</PassportType><ValueType>1</ValueType>
    <PassportID>12</PassportID><GroupID>0</GroupID><VarType>1</VarType><VarName>Уставка</VarName><Comment/>
    <IsPassport>True</IsPassport><TestValue><Analog>0,25</Analog><Discret>False</Discret><String/>
    <Pointer>0</Pointer></TestValue></Variable></ScriptVars>
  <ScriptEvents><Event ID="OnClick"><Enabled>True</Enabled><ScriptName>OnClick</ScriptName><ScriptIndex>0</ScriptIndex></Event></ScriptEvents>
  <Scripts><Script><ScriptName>OnClick</ScriptName><ScriptLanguage>PascalScript</ScriptLanguage>
    <ScriptText><Line>begin</Line><Line>  JVScript.WriteAnalog('Уставка', 1.5, true);</Line><Line>end.</Line></ScriptText></Script></Scripts>
</General></TovScript></ControlXML>)";

TEST(ScriptsPackage, RegistersTheScriptButtonAndSurvivesTheRoundTrip) {
    // The owner widget is declared after pkg and so is destroyed before it: the control's parent
    // goes while pkg still exists.
    testing_support::PackageUnderTest pkg(std::string(VERAN_BIN_DIR) + "/JVisionPackages/Scripts.so");
    ASSERT_TRUE(pkg.loaded()) << pkg.error();
    ASSERT_TRUE(pkg.registered());
    const auto *cls = pkg.find("TTovScript");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->id, TGUID::parse("{09472B43-222C-4F33-A7FF-48914BC194EF}"));
    EXPECT_EQ(cls->name, "Скрипт");
    EXPECT_EQ(cls->comments, "Скрипт");
    EXPECT_EQ(cls->palettePage, "Скрипты");
    EXPECT_TRUE(cls->hasIcon);

    QWidget owner;
    TControl *o = pkg.create("TTovScript", &owner);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(JVMOI::Supports<IMOMnemoShowHide>(o), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOPassp>(o), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOXMLSaveRestore>(o), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOAdjust>(o), nullptr);
    EXPECT_EQ(JVMOI::Supports<IMOProperties>(o), nullptr); // the host stores only identity, place and size
    EXPECT_EQ(JVMOI::Supports<IMOSaveRestore>(o), nullptr);

    // The callback fills the object before its first save. An ASSERT inside it leaves just the
    // lambda, so the test body still goes on to the comparisons.
    testing_support::RoundTrip trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        // The document dies at the end of the lambda, so SetXMLControlData has to take what it
        // needs before it returns.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(kObject));
        JVMOI::Supports<IMOXMLSaveRestore>(c)->SetXMLControlData(doc.child("ControlXML"));
    });
    // Equal texts alone would also come from an object that ignored its input. The two searches
    // below show that the data arrived: 0,25 was read as a number and is written back as 0.25, and
    // the Cyrillic name is still whole.
    EXPECT_EQ(trip.first, trip.second);
    EXPECT_NE(trip.first.find("<Analog>0.25</Analog>"), std::string::npos) << trip.first;
    EXPECT_NE(trip.first.find("Уставка"), std::string::npos);
}

} // namespace
