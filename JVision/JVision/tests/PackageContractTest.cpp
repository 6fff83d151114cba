// The package contract as a package sees it: the test package compiled against JVisionPkg, driven
// through the fake host and the HMI's own persistence; the property text forms of every kind.
#include "JVisionTestSupport.h"

#include "JVisionFakeHost.h"
#include "MOProps.h"
#include "PackageTestKit.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using testing_support::FakeHost;
using testing_support::PackageUnderTest;

namespace {

// The static local loads the package on the first call and keeps it until the process ends, so the
// tests below share one module and its state, whichever of them runs first.
PackageUnderTest &testObjects() {
    static PackageUnderTest p(jvtest::testPackage("TestObjects"));
    return p;
}

} // namespace

TEST(PackageContract, EveryClassSurvivesSaveLoadSave) {
    PackageUnderTest &p = testObjects();
    ASSERT_TRUE(p.loaded()) << p.error();
    ASSERT_TRUE(p.registered());
    // setUps must have an entry for every class counted here, because at() throws
    // std::out_of_range for a missing name. A class added to the test package needs a new count
    // and a new set-up.
    ASSERT_EQ(p.classes().size(), 3u);
    const std::map<QString, std::function<void(TControl *)>> setUps = {
        {"TTestAllTypes",
         [](TControl *c) {
             c->setProperty("Bool", true);
             c->setProperty("Int", -7);
             c->setProperty("Int8", QVariant::fromValue<qint8>(-128));
             c->setProperty("UInt8", QVariant::fromValue<quint8>(255));
             // Above 2^53 and odd, so a detour through a double on saving or loading would change
             // the last digits.
             c->setProperty("Int64", QVariant::fromValue<qint64>(1234567890123456789LL));
             c->setProperty("Real", 1.0 / 3.0);
             // Widened to a double this is about 0.1000000015; the text must still be 0.1, the
             // shortest form that names the float.
             c->setProperty("Float", 0.1f);
             c->setProperty("Text", QStringLiteral("строка <с> & знаками"));
             c->setProperty("Alignment", 1);
             // 6 is binary 110: the lowest bit, toFirst, is clear, and the text becomes
             // toSecond,toThird.
             c->setProperty("Options", 6);
             // As a signed 32-bit number this is 4278190085 - 4294967296 = -16777211, the text
             // expected after the loop.
             c->setProperty("Color", QVariant::fromValue(TColor(int32_t(0xFF000005))));
             TFont f;
             f.Name = QStringLiteral("Tahoma");
             f.Style = fsItalic | fsStrikeOut;
             f.Color = int32_t(0x80000008);
             c->setProperty("Font", QVariant::fromValue(f));
             // The property holds a pointer, so the object is changed in place and not set anew.
             // Passp2 is left alone and must be saved as $00$00$00$0000.
             c->property("Passp").value<TPasspHeadObject *>()->SetPasspHeadStr("$01$DE$02$00A0$7F");
             // The length is given because the data begins with a zero byte, which would end a C
             // string at once.
             c->setProperty("Data", QByteArray("\x00\x01\xfe\xff", 4));
             c->setProperty("Items", QStringList{"a", "б"});
         }},
        {"TTestLamp", [](TControl *c) { c->setProperty("Caption", QStringLiteral("Лампа")); }},
        {"TTestScaled",
         [](TControl *c) {
             c->setProperty("Kind", 2);
             c->setProperty("Ratio", 2.5e-7);
             c->setProperty("Mode", QStringLiteral("рамка"));
         }},
    };
    for (const auto &cls : p.classes()) {
        const QString name = QString::fromLatin1(cls.meta->className());
        SCOPED_TRACE(name.toStdString());
        const testing_support::RoundTrip r = testing_support::saveLoadSave(cls, setUps.at(name));
        // A property missing from both saves would also compare equal, so the text forms are
        // looked up one by one after the loop.
        EXPECT_EQ(r.first, r.second);
        EXPECT_NE(r.first.find("<Properties>"), std::string::npos);
    }
    // The values written are the contract's text forms.
    const auto r = testing_support::saveLoadSave(*p.find("TTestAllTypes"), setUps.at("TTestAllTypes"));
    for (const char *line : {"<Int64>1234567890123456789</Int64>", "<Real>0.3333333333333333</Real>",
                             "<Float>0.1</Float>", "<Alignment>taRightJustify</Alignment>",
                             "<Options>toSecond,toThird</Options>", "<Color>-16777211</Color>",
                             "<Font.Color>-2147483640</Font.Color>", "<Font.Style>fsItalic,fsStrikeOut</Font.Style>",
                             "<Passp>$01$DE$02$00A0$7F</Passp>", "<Passp2>$00$00$00$0000</Passp2>",
                             "<ControlData Data=\"0001FEFF\" />", "<Item>б</Item>"})
        EXPECT_NE(r.first.find(line), std::string::npos) << line;
    const auto s = testing_support::saveLoadSave(*p.find("TTestScaled"), setUps.at("TTestScaled"));
    EXPECT_NE(s.first.find("<Ratio>2.5e-07</Ratio>"), std::string::npos);
}

TEST(PackageContract, UsePassAgainstTheFakeHost) {
    PackageUnderTest &p = testObjects();
    FakeHost host;
    host.answer("IsAdjustMode", true);
    auto initCount = p.module().function<int (*)()>("TESTOBJECTS_INITCOUNT");
    // The counter belongs to the shared module and may already be above zero, so only its growth
    // by one is checked.
    const int before = initCount();
    ASSERT_TRUE(p.registerWithHost(&host));
    EXPECT_EQ(initCount(), before + 1);
    // The package outlives host, which is local to this test, so it is shut down while host still
    // exists. The rest of the test talks to the host alone.
    p.deinit();

    // The host answers the 46 host GUIDs and refuses others; Release frees nothing.
    for (const TGUID &iid : kJVHostInterfaces) {
        void *itf = nullptr;
        EXPECT_EQ(host.QueryInterface(iid, &itf), JVMOI::S_OK) << iid.toStdString();
        EXPECT_NE(itf, nullptr);
    }
    // Starts as a non-null value, so that the nullptr check shows that a refused QueryInterface
    // clears the pointer.
    void *itf = reinterpret_cast<void *>(1);
    EXPECT_EQ(host.QueryInterface(IMOResize::IID, &itf), JVMOI::E_NOINTERFACE);
    EXPECT_EQ(itf, nullptr);
    EXPECT_EQ(host.Release(), -1);

    // Scripted answers and recorded calls.
    host.handle<void(QString &)>("ZuzudazGetUserName", [](QString &n) { n = QStringLiteral("Оператор"); });
    QString user;
    host.GetInterface<IJVZuzudaz>()->ZuzudazGetUserName(user);
    EXPECT_EQ(user, QStringLiteral("Оператор"));
    EXPECT_TRUE(host.GetInterface<IJVModeInfo>()->IsAdjustMode());
    // No answer was scripted for this method, so it gives false, yet the call is recorded. The
    // arguments are kept as text, strings in quotes and numbers bare.
    EXPECT_FALSE(host.GetInterface<IJVZuzudaz>()->ZuzudazCheckAction("DC", 0, 255));
    const auto calls = host.callsOf("ZuzudazCheckAction");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (QStringList{"\"DC\"", "0", "255"}));
    EXPECT_NE(host.GetInterface<IJVParamPicker>()->SelectPassp(0, nullptr, 0, 1), nullptr);
}

TEST(PackageContract, PropertyKindsAndTextForms) {
    PackageUnderTest &p = testObjects();
    QWidget owner;
    TControl *c = p.create("TTestAllTypes", &owner);
    ASSERT_NE(c, nullptr);
    // An accepted text may read back differently: an enum name gets its declared letter case, a
    // set its declared order (toThird,toFirst becomes toFirst,toThird), and the comma in 2,5
    // becomes a point. Integers out of range are refused and not wrapped, such as 65536 for
    // UInt16. Color also takes the unsigned form: 4278190085 reads back as -16777211.
    struct Case {
        const char *path;
        jv::PropKind kind;
        const char *text;   // written
        const char *expect; // read back as text (nullptr: refused, the value stays)
    } cases[] = {
        {"Bool", jv::PropKind::Bool, "true", "True"},
        {"Bool", jv::PropKind::Bool, "FALSE", "False"},
        {"Bool", jv::PropKind::Bool, "1", nullptr},
        {"Int", jv::PropKind::Int, "-2147483648", "-2147483648"},
        {"Int", jv::PropKind::Int, "2147483648", nullptr},
        {"Int16", jv::PropKind::Int, "-32769", nullptr},
        {"Int8", jv::PropKind::Int, "127", "127"},
        {"UInt", jv::PropKind::UInt, "4294967295", "4294967295"},
        {"UInt", jv::PropKind::UInt, "-1", nullptr},
        {"UInt16", jv::PropKind::UInt, "65536", nullptr},
        {"UInt8", jv::PropKind::UInt, "255", "255"},
        {"Int64", jv::PropKind::Int64, "-9223372036854775808", "-9223372036854775808"},
        {"Real", jv::PropKind::Real, "2,5", "2.5"},
        {"Real", jv::PropKind::Real, "1e15", "1e+15"},
        {"Real", jv::PropKind::Real, "0.00001", "0.00001"},
        {"Real", jv::PropKind::Real, "abc", nullptr},
        {"Float", jv::PropKind::Real, "1.5E2", "150"},
        {"Text", jv::PropKind::String, "Текст", "Текст"},
        {"Alignment", jv::PropKind::Enum, "tacenter", "taCenter"},
        {"Alignment", jv::PropKind::Enum, "taNowhere", nullptr},
        {"Options", jv::PropKind::Set, "toThird,toFirst", "toFirst,toThird"},
        {"Options", jv::PropKind::Set, "[toSecond, toThird]", "toSecond,toThird"},
        {"Options", jv::PropKind::Set, "", ""},
        {"Color", jv::PropKind::Color, "-2147483633", "-2147483633"},
        {"Color", jv::PropKind::Color, "4278190085", "-16777211"},
        {"Font.Size", jv::PropKind::Int, "14", "14"},
        {"Font.Style", jv::PropKind::Set, "fsBold", "fsBold"},
        {"Font.Color", jv::PropKind::Color, "255", "255"},
        {"Font.Nothing", jv::PropKind::None, "1", nullptr},
        {"Passp", jv::PropKind::Passp, "$02$01$00$0010", "$02$01$00$0010"},
        {"Missing", jv::PropKind::None, "1", nullptr},
    };
    // The rows work on one control in table order, so a refused row must keep what an earlier one
    // left: Bool stays False after "1", and Int stays -2147483648 after 2147483648.
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.path) + " = " + k.text);
        EXPECT_EQ(jv::propertyKind(c, k.path), k.kind);
        const auto before = jv::readPropertyText(c, k.path);
        const bool written = jv::writePropertyText(c, k.path, QString::fromUtf8(k.text));
        EXPECT_EQ(written, k.expect != nullptr);
        const auto after = jv::readPropertyText(c, k.path);
        if (k.expect)
            EXPECT_EQ(after.value_or("<none>"), QString::fromUtf8(k.expect));
        else
            EXPECT_EQ(after, before);
    }
    EXPECT_EQ(jv::propertyKind(c, "Font"), jv::PropKind::Font);
    // The 14 comes from the Font.Size row; the Font.Style and Font.Color rows after it must each
    // change their own part of the font and keep the size.
    EXPECT_EQ(c->property("Font").value<TFont>().Size, 14);
    delete c;
}
