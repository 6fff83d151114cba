// Every class with every property off its default survives save, load into a fresh object and
// save again unchanged; the histogram's columns as outside input.
#include "HxTestSupport.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

TFont offFont() {
    TFont f;
    f.Name = QStringLiteral("Tahoma");
    f.Size = 14;
    f.Charset = 1;
    f.Color = 0x0000FF;
    f.Style = fsBold | fsItalic;
    return f;
}

// The property hands out a pointer to the head object, so the text is parsed into the control's
// own object in place. The control must have a Passp property: otherwise the QVariant yields a
// null pointer and the call goes through it.
void setPassp(TControl *c, const char *text) {
    c->property("Passp").value<TPasspHeadObject *>()->SetPasspHeadStr(QString::fromLatin1(text));
}

// Columns are not a property, so they go in the way a saved mimic brings them, through the
// control's XML loader. The argument is raw XML, so its caller escapes any markup. ASSERT_TRUE
// leaves only this helper: after a string that does not parse, the failure is recorded, the
// control keeps the columns it had and the calling test goes on.
void setColumns(TControl *c, const std::string &columns) {
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("ControlXML");
    const std::string text = "<HxHistogram>" + columns + "</HxHistogram>";
    pugi::xml_document part;
    ASSERT_TRUE(part.load_string(text.c_str()));
    // The fragment lives in its own document, so it has to be copied under the ControlXML node,
    // which is what SetXMLControlData is given.
    node.append_copy(part.document_element());
    JVMOI::Supports<IMOXMLSaveRestore>(c)->SetXMLControlData(node);
}

// Nothing is escaped here, which is why one caption below is passed as &lt;линии&gt;. The colour
// is written as a signed decimal, so a value with the top bit set comes out negative: 0x8000000F
// is -2147483633.
std::string column(const char *passp, const char *caption, int color) {
    return std::string("<Column><Passp>") + passp + "</Passp><Caption>" + caption + "</Caption><Color>" +
           std::to_string(color) + "</Color></Column>";
}

using SetUp = std::function<void(TControl *)>;

// Keyed by the class name that the meta object reports. The test looks entries up with at(), so a
// registered class without an entry throws instead of being passed over; a new class in the
// package needs a row here.
const std::map<std::string, SetUp> &setUps() {
    static const std::map<std::string, SetUp> table = {
        {"THxParamValue",
         [](TControl *c) {
             // The fifth group is optional, as other entries use four. It must come back in the
             // saved text too.
             setPassp(c, "$01$DE$02$00A0$7F");
             c->setProperty("Font", QVariant::fromValue(offFont()));
             // The top bit is set, so the value goes through int32_t and is stored as a negative
             // number, -2147483643, which the test looks for in the saved text.
             c->setProperty("Color", QVariant::fromValue(TColor(int32_t(0x80000005))));
             c->setProperty("Transparent", true);
             c->setProperty("Alignment", 2);
             c->setProperty("Decimals", 4);
             c->setProperty("ShowUnits", false);
             c->setProperty("AlarmColors", true);
             c->setProperty("AllowControl", true);
             c->setProperty("AlternativeLimits", true);
         }},
        {"THxText",
         [](TControl *c) {
             // Cyrillic, the number sign, angle brackets, an ampersand and quotes in one string:
             // the save has to encode and escape them and the load has to undo that exactly, or
             // the second save differs.
             c->setProperty("Caption", QStringLiteral("Котёл № 2 <вода> & \"пар\""));
             c->setProperty("Font", QVariant::fromValue(offFont()));
             c->setProperty("Color", QVariant::fromValue(TColor(0x123456)));
             c->setProperty("Transparent", false);
             c->setProperty("Alignment", 1);
             c->setProperty("Layout", 2);
             c->setProperty("WordWrap", true);
             c->setProperty("FrameVisible", true);
             c->setProperty("FrameColor", QVariant::fromValue(TColor(0x00FF00)));
         }},
        {"THxPicture",
         [](TControl *c) {
             c->setProperty("FileName", QStringLiteral("схема.png"));
             c->setProperty("Stretch", true);
             c->setProperty("Proportional", false);
             c->setProperty("Center", false);
             c->setProperty("Transparent", true);
             c->setProperty("FrameVisible", true);
         }},
        {"THxAnimation",
         [](TControl *c) {
             setPassp(c, "$00$01$01$0003");
             c->setProperty("FileName", QStringLiteral("pump.gif"));
             c->setProperty("PlayWhen", 2);
             c->setProperty("StopFrame", 2);
             c->setProperty("Stretch", false);
             c->setProperty("Transparent", true);
         }},
        {"THxBar",
         [](TControl *c) {
             setPassp(c, "$00$01$01$0001");
             c->setProperty("Orientation", 1);
             c->setProperty("MinValue", -12.5);
             // A third has no finite decimal form, so the two saves agree only if the printed
             // number, once read back, prints the same again.
             c->setProperty("MaxValue", 1.0 / 3.0);
             c->setProperty("UseMeasuringBorders", false);
             c->setProperty("BarColor", QVariant::fromValue(TColor(0xFF0000)));
             c->setProperty("Color", QVariant::fromValue(TColor(0)));
             c->setProperty("AlarmColors", false);
             c->setProperty("ShowBorders", false);
             c->setProperty("ShowValue", false);
             c->setProperty("Decimals", 3);
             c->setProperty("Font", QVariant::fromValue(offFont()));
         }},
        {"THxHistogram",
         [](TControl *c) {
             c->setProperty("Orientation", 1);
             c->setProperty("MinValue", 10.0);
             // Large enough to be stored in exponent form, as 1e+20.
             c->setProperty("MaxValue", 1e20);
             c->setProperty("AlarmColors", false);
             c->setProperty("ShowValues", false);
             c->setProperty("ShowCaptions", false);
             c->setProperty("Decimals", 0);
             c->setProperty("Gap", 55);
             c->setProperty("Color", QVariant::fromValue(TColor(int32_t(0x8000000F))));
             c->setProperty("Font", QVariant::fromValue(offFont()));
             // The three columns differ in what they strain: a plain one; one with a fifth
             // passport group, markup in the caption and a negative colour; and one with an empty
             // caption, which is saved as an empty Caption element.
             setColumns(c, column("$00$01$01$0001", "Т воды", 0x00FF00) +
                               column("$00$01$01$0002$05", "P &lt;линии&gt;", -2147483633) +
                               column("$01$DE$02$00A0", "", 255));
         }},
        {"THxButton",
         [](TControl *c) {
             setPassp(c, "$00$01$01$0004");
             c->setProperty("Caption", QStringLiteral("Пуск"));
             c->setProperty("Font", QVariant::fromValue(offFont()));
             c->setProperty("Flat", true);
             // Stored by name, as bkWriteValue.
             c->setProperty("Kind", 2);
             c->setProperty("MnemoID", QStringLiteral("{7EE3D7FF-4EC2-4EE0-994D-9239CF594985}"));
             c->setProperty("Value", 0.1);
             c->setProperty("Confirm", false);
         }},
        {"THxRegulator",
         [](TControl *c) {
             setPassp(c, "$00$01$01$0004");
             // Here 1 is stored as roVertical, while the histogram's 1 is stored as boHorizontal,
             // so the number cannot be carried over from one class to the other.
             c->setProperty("Orientation", 1);
             c->setProperty("MinValue", 20.0);
             c->setProperty("MaxValue", 90.0);
             c->setProperty("UseMeasuringBorders", false);
             c->setProperty("Step", 0.5);
             c->setProperty("Decimals", 2);
             c->setProperty("ShowValue", false);
             c->setProperty("Confirm", false);
             c->setProperty("Color", QVariant::fromValue(TColor(0xFFFFFF)));
             c->setProperty("Font", QVariant::fromValue(offFont()));
         }},
        {"THxNavigator",
         [](TControl *c) {
             c->setProperty("HomeMnemo", QStringLiteral("{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}"));
             // A set of bits: 5 is 1 + 4, the first and third buttons, stored as nbPrev,nbNext.
             // The bit left out, 2, is the home button.
             c->setProperty("Buttons", 5);
             c->setProperty("ShowCaption", false);
             c->setProperty("Flat", false);
             c->setProperty("Color", QVariant::fromValue(TColor(0x00FFFF)));
             c->setProperty("Font", QVariant::fromValue(offFont()));
         }},
    };
    return table;
}

} // namespace

// For each class, r.first is the text of the first save and r.second that of the object loaded
// from it. Equal texts mean that the load took in what the save wrote.
TEST(HxRoundTrip, EveryClassWithEveryPropertyOffItsDefault) {
    auto &p = hxtest::Package();
    // The loop and the dereferenced find() calls below rely on the package's classes, so the test
    // stops here if they were not registered.
    ASSERT_TRUE(p.registered());
    for (const auto &cls : p.classes()) {
        const std::string name = cls.meta->className();
        SCOPED_TRACE(name);
        const auto r = testing_support::saveLoadSave(cls, setUps().at(name));
        // Whole texts are compared, so a lost, reordered or reformatted property shows up without
        // a check of its own.
        EXPECT_EQ(r.first, r.second);
        // Nothing was left at its default: the defaults alone save differently.
        const auto defaults = testing_support::saveLoadSave(cls, nullptr);
        EXPECT_EQ(defaults.first, defaults.second);
        EXPECT_NE(r.first, defaults.first);
    }
    // The text forms of the stored kinds.
    const auto value = testing_support::saveLoadSave(*p.find("THxParamValue"), setUps().at("THxParamValue"));
    // Comparing two saves cannot notice a form that is written and read back wrongly in the same
    // way, so fixed strings pin down how fonts, colours, enumerations and booleans are spelled in
    // the file.
    for (const char *line :
         {"<Passp>$01$DE$02$00A0$7F</Passp>", "<Font.Name>Tahoma</Font.Name>",
          "<Font.Style>fsBold,fsItalic</Font.Style>", "<Color>-2147483643</Color>", "<Alignment>taCenter</Alignment>",
          "<Decimals>4</Decimals>", "<AlternativeLimits>True</AlternativeLimits>"})
        EXPECT_NE(value.first.find(line), std::string::npos) << line;
    const auto navigator = testing_support::saveLoadSave(*p.find("THxNavigator"), setUps().at("THxNavigator"));
    EXPECT_NE(navigator.first.find("<Buttons>nbPrev,nbNext</Buttons>"), std::string::npos);
    const auto histogram = testing_support::saveLoadSave(*p.find("THxHistogram"), setUps().at("THxHistogram"));
    for (const char *line :
         {"<Orientation>boHorizontal</Orientation>", "<MaxValue>1e+20</MaxValue>", "<Passp>$00$01$01$0002$05</Passp>",
          "<Caption>P &lt;линии&gt;</Caption>", "<Color>-2147483633</Color>", "<Caption />"})
        EXPECT_NE(histogram.first.find(line), std::string::npos) << line;
    const auto regulator = testing_support::saveLoadSave(*p.find("THxRegulator"), setUps().at("THxRegulator"));
    EXPECT_NE(regulator.first.find("<Orientation>roVertical</Orientation>"), std::string::npos);
    const auto button = testing_support::saveLoadSave(*p.find("THxButton"), setUps().at("THxButton"));
    EXPECT_NE(button.first.find("<Kind>bkWriteValue</Kind>"), std::string::npos);
    // Without columns the histogram writes no ControlXML.
    const auto empty = testing_support::saveLoadSave(*p.find("THxHistogram"), nullptr);
    EXPECT_EQ(empty.first.find("ControlXML"), std::string::npos);
}

TEST(HxRoundTrip, HistogramColumnsAreOutsideInput) {
    hxtest::HxFixture fx;
    // 40 columns read as 32, with a log line.
    std::string forty;
    // The index goes into the passport in hexadecimal, so the 32nd column is $0020 and the 40th
    // $0028. That lets the check below tell which columns were kept.
    for (int i = 1; i <= 40; ++i)
        forty += column(QString::asprintf("$00$01$01$%04X", i).toLatin1().constData(), "c", i);
    // Created before the columns are loaded, because the message about the limit is logged during
    // the load.
    hxtest::LogCapture log;
    TControl *h = fx.create("THxHistogram");
    setColumns(h, forty);
    pugi::xml_document out;
    pugi::xml_node node = out.append_child("ControlXML");
    JVMOI::Supports<IMOXMLSaveRestore>(h)->GetXMLControlData(node);
    const auto columns = node.child("HxHistogram").children("Column");
    EXPECT_EQ(std::distance(columns.begin(), columns.end()), 32);
    // Column 32 is the last one left, so the first 32 are kept in order and the surplus is cut
    // from the end.
    EXPECT_STREQ(node.child("HxHistogram").last_child().child("Passp").text().get(), "$00$01$01$0020");
    EXPECT_TRUE(log.contains("32 столбцов из 40"));

    // Unreadable passports leave their columns unbound; an unreadable colour keeps the default.
    setColumns(h, column("../../etc", "a", 1) + column("$00$01$01", "b", 2) + column("$00$01$01$0007", "c", 3) +
                      "<Column><Passp>$00$01$01$0008</Passp><Color>красный</Color></Column>");
    fx.records.Bind(h);
    // Only the third and fourth columns have a readable passport, so two are registered and the
    // unbound ones add nothing.
    EXPECT_EQ(fx.records.Added(), 2);
    pugi::xml_document again;
    pugi::xml_node node2 = again.append_child("ControlXML");
    JVMOI::Supports<IMOXMLSaveRestore>(h)->GetXMLControlData(node2);
    std::vector<std::string> passps, colors;
    for (pugi::xml_node c : node2.child("HxHistogram").children("Column")) {
        passps.push_back(c.child("Passp").text().get());
        colors.push_back(c.child("Color").text().get());
    }
    // Four entries, so the second load replaced the 32 columns of the first instead of adding to
    // them. Text that is no passport, and one with its last group missing, are both written back
    // as the all-zero head, and their columns keep their places.
    EXPECT_EQ(passps,
              (std::vector<std::string>{"$00$00$00$0000", "$00$00$00$0000", "$00$01$01$0007", "$00$01$01$0008"}));
    // 65280 is 0x00FF00, the colour the column holds when its text is not a number.
    EXPECT_EQ(colors.back(), "65280");
}
