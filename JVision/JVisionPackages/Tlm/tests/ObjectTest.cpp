// The object: registration, its stored properties and ControlXML, window width and modes.
#include "PackageTestKit.h"
#include "TlmTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

using tlmtest::Host;

namespace {

// These tests drive the TTlm object through its registration, its saved form, its window width and
// its show and hide modes. Package() loads the built package on first use and hands the same
// instance to the tests that need the class description. The other tests create TTlm directly,
// usually after a Host, and read XML in or write it out through the two helpers. Registration
// leaves a global pointer, JVTPR_access, to the host, so a host has to be released before it goes
// away and a test that wants none has to release it first.
testing_support::PackageUnderTest &Package() {
    static testing_support::PackageUnderTest p(TLM_FILE);
    return p;
}

// A host that refuses one interface and records what it was asked for.
class PartialHost : public testing_support::FakeHost {
  public:
    explicit PartialHost(TGUID refused) : refused_(refused) {}
    int32_t QueryInterface(const TGUID &iid, void **obj) override {
        // The id is recorded before the refusal is decided, so a refused interface still counts as
        // asked. The registration test relies on this when it expects refused + 1 entries.
        asked.push_back(iid);
        if (iid == refused_) {
            // A caller may pass no output pointer. When there is one it is cleared, so a refusal
            // does not leave an old value behind.
            if (obj)
                *obj = nullptr;
            return JVMOI::E_NOINTERFACE;
        }
        return FakeHost::QueryInterface(iid, obj);
    }
    std::vector<TGUID> asked;

  private:
    TGUID refused_;
};

// countingProc receives no context argument, so its count has to live outside it. Set it to zero
// before each registration that is checked, or counts from earlier calls add up.
int registered = 0;
bool countingProc(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    ++registered;
    return true;
}

// The object adds its children to a ControlXML node made here. Raw format with an empty indent
// puts no line breaks between elements, which lets the tests compare the whole text exactly.
std::string xmlOf(TTlm &t) {
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("ControlXML");
    t.GetXMLControlData(node);
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// ASSERT_TRUE returns from the enclosing function, so this helper must stay void, and a parse
// failure ends the helper but not the calling test. The document is destroyed on return, so
// anything the object needs later must be its own copy.
void readXml(TTlm &t, const std::string &inner) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<ControlXML>" + inner + "</ControlXML>").c_str()));
    t.SetXMLControlData(doc.first_child());
}

} // namespace

TEST(TlmRegistration, WithoutAHostAndWithHostsLackingAnInterface) {
    testing_support::PackageUnderTest &p = Package();
    // The checks run from general to specific: classes()[0] may be read only once the package has
    // loaded and exactly one class has been found.
    ASSERT_TRUE(p.loaded()) << p.error();
    ASSERT_TRUE(p.registered());
    ASSERT_EQ(p.classes().size(), 1u);
    const auto &c = p.classes()[0];
    EXPECT_EQ(c.id, TlmGUID);
    EXPECT_STREQ(c.meta->className(), "TTlm");
    EXPECT_EQ(c.name, QStringLiteral("Телеизмерения"));
    EXPECT_EQ(c.comments, QStringLiteral("Тренд \"Телеизмерения\""));
    EXPECT_EQ(c.palettePage, QStringLiteral("Тренды"));
    EXPECT_TRUE(c.hasIcon);

    // The seven interfaces in order; the first one refused ends the registration.
    const TGUID order[] = {IJVTransparency::IID, IJVParamPicker2::IID, IJVParamPicker3::IID, IJVParamPicker4::IID,
                           IJVColorDialog::IID,  IJVFontDialog::IID,   IJVTPR_access4::IID};
    // With refused = 2 the host must see three queries, the first two granted and IJVParamPicker3
    // refused. The class procedure must not run, so a half-equipped host never gets the class.
    for (std::size_t refused = 0; refused < std::size(order); ++refused) {
        PartialHost host(order[refused]);
        registered = 0;
        EXPECT_FALSE(RegisterTlmClass(countingProc, &host)) << refused;
        EXPECT_EQ(registered, 0);
        ASSERT_EQ(host.asked.size(), refused + 1);
        for (std::size_t i = 0; i <= refused; ++i)
            EXPECT_EQ(host.asked[i], order[i]);
    }
    PartialHost full(TGUID{});
    registered = 0;
    EXPECT_TRUE(RegisterTlmClass(countingProc, &full));
    EXPECT_EQ(registered, 1);
    // The cast selects the IJVTPR_access4 base inside the host, whose address may differ from that
    // of the host object itself.
    EXPECT_EQ(JVTPR_access, static_cast<IJVTPR_access4 *>(&full));
    // full is a local variable and JVTPR_access points into it, so the pointer has to be given up
    // before the scope ends.
    ReleaseTlmHost();
    // Without a host nothing is asked.
    EXPECT_TRUE(RegisterTlmClass(countingProc, nullptr));
    EXPECT_EQ(JVTPR_access, nullptr);
}

TEST(TlmObject, NewObjectDefaultsAndTheRoundTripOfTheMimicFile) {
    Host host(tlmtest::fixturePoints());
    const auto *cls = Package().find(QStringLiteral("TTlm"));
    ASSERT_NE(cls, nullptr);
    // A new object: five minutes, the telemechanic kind, both written by name.
    const auto fresh = testing_support::saveLoadSave(*cls, {});
    // The angle brackets make the search match the whole element text, so a number or a longer
    // name in its place would fail.
    EXPECT_NE(fresh.first.find(">dtFiveMinutes<"), std::string::npos) << fresh.first;
    EXPECT_NE(fresh.first.find(">ukTelemech<"), std::string::npos) << fresh.first;
    EXPECT_NE(fresh.first.find("<Tlm_TUList"), std::string::npos) << fresh.first;
    // The second save comes from an object loaded from the first, so equal texts mean that nothing
    // was lost, changed or reordered on the way.
    EXPECT_EQ(fresh.first, fresh.second);

    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        // Properties are set by name through Qt's meta-object system, with enum values given as
        // key strings, the same form in which the file holds them.
        c->setProperty("InitialHistoryDepth", QStringLiteral("dtOneWeek"));
        c->setProperty("UserKind", QStringLiteral("ukAnalit"));
        c->setProperty("Color", QVariant::fromValue(TColor(0xC0FFC0)));
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("ControlXML");
        pugi::xml_node list = n.append_child("Tlm_TUList");
        pugi::xml_node tu = list.append_child("TU_0");
        // The text of a line is the shown name, an equals sign and the path. The address travels
        // separately in the three attributes.
        tu.text().set("Ввод 1=Контроллеры\\Центральная\\УСПД подстанции\\Ввод 1");
        tu.append_attribute("StationID") = 0;
        tu.append_attribute("JLogicAddr") = 5;
        tu.append_attribute("TUAddr") = 1;
        n.append_child("Tlm_UnitsOfMeasurement").append_child("Units_for_I").text().set("А");
        // The callback gets a plain TControl, so the XML interface has to be queried from it.
        JVMOI::Supports<IMOXMLSaveRestore>(c)->SetXMLControlData(n);
    });
    EXPECT_NE(trip.first.find(">dtOneWeek<"), std::string::npos) << trip.first;
    EXPECT_NE(trip.first.find(">ukAnalit<"), std::string::npos);
    EXPECT_NE(trip.first.find("TUAddr=\"1\""), std::string::npos);
    EXPECT_EQ(trip.first, trip.second);
}

TEST(TlmObject, ControlXmlWritesTwoPointsAndEveryUnit) {
    Host host(tlmtest::fixturePoints());
    TTlm t(nullptr);
    // An empty object still writes the empty point list and the six unit elements in a fixed
    // order.
    EXPECT_EQ(xmlOf(t), "<ControlXML><Tlm_TUList/><Tlm_UnitsOfMeasurement><Units_for_I/><Units_for_U/><Units_for_P/>"
                        "<Units_for_Q/><Units_for_S/><Units_for_F/></Tlm_UnitsOfMeasurement></ControlXML>");
    t.Items = {tlmtest::itemOf(host.points[0]), tlmtest::itemOf(host.points[1])};
    // Only the name is changed, so the second line must read "Второй=" followed by the untouched
    // path that ends in "Ввод 2". The element number follows the position in Items, giving TU_0
    // and TU_1.
    t.Items[1].name = QStringLiteral("Второй");
    t.UnitP = QStringLiteral("кВт");
    EXPECT_EQ(xmlOf(t),
              "<ControlXML><Tlm_TUList>"
              "<TU_0 StationID=\"0\" JLogicAddr=\"5\" TUAddr=\"1\">Ввод 1=Контроллеры\\Центральная\\УСПД подстанции\\Ввод 1</TU_0>"
              "<TU_1 StationID=\"0\" JLogicAddr=\"5\" TUAddr=\"2\">Второй=Контроллеры\\Центральная\\УСПД подстанции\\Ввод 2</TU_1>"
              "</Tlm_TUList><Tlm_UnitsOfMeasurement><Units_for_I/><Units_for_U/><Units_for_P>кВт</Units_for_P>"
              "<Units_for_Q/><Units_for_S/><Units_for_F/></Tlm_UnitsOfMeasurement></ControlXML>");
}

TEST(TlmObject, ControlXmlReadingOfAddressedOldAndUnknownLines) {
    Host host(tlmtest::fixturePoints());
    // The units stand after the list in every case, so reading them correctly also shows that a
    // bad line in the list did not stop the reader.
    const std::string units = "<Tlm_UnitsOfMeasurement><Units_for_I>А</Units_for_I><Units_for_F>Гц</Units_for_F>"
                              "</Tlm_UnitsOfMeasurement>";
    // addr is compared only when addressed is true, so cases without an address leave it empty.
    struct Expected {
        QString name, path;
        bool addressed;
        TTlmPointAddr addr;
    };
    const QString p1 = host.points[0].path, p2 = host.points[1].path;
    // In the first case the stored path is stale, but address 0/5/2 finds the second point and its
    // path replaces the stored one. The Other element is skipped without taking a place, so TU_1
    // becomes Items[1]. In the width case 256 is one past the largest 8-bit value, 70000 exceeds
    // the 16-bit limit of 65535, and "x" is not a number. Those three lines keep their name and
    // path but get no address.
    const struct Case {
        const char *what;
        std::string list;
        std::vector<Expected> items;
    } cases[] = {
        {"addresses win over the stored path",
         "<Tlm_TUList><TU_0 StationID=\"0\" JLogicAddr=\"5\" TUAddr=\"2\">Мой ввод=старый\\путь</TU_0>"
         "<Other>x</Other><TU_1 StationID=\"0\" JLogicAddr=\"5\" TUAddr=\"1\">Первый=" + p1.toStdString() + "</TU_1></Tlm_TUList>",
         {{"Мой ввод", p2, true, {0, 5, 2}}, {"Первый", p1, true, {0, 5, 1}}}},
        {"an old line resolved through its link passport",
         "<Tlm_TUList><TU_0>Старый=" + p2.toStdString() + "</TU_0></Tlm_TUList>", {{"Старый", p2, true, {0, 5, 2}}}},
        {"an old line that does not resolve is kept, and the rest is read",
         "<Tlm_TUList><TU_0>Пропавший=Контроллеры\\Нет\\такого</TU_0><TU_1>Старый=" + p1.toStdString() +
             "</TU_1></Tlm_TUList>",
         {{"Пропавший", "Контроллеры\\Нет\\такого", false, {}}, {"Старый", p1, true, {0, 5, 1}}}},
        {"attributes outside their widths leave the line without an address",
         "<Tlm_TUList><TU_0 StationID=\"256\" JLogicAddr=\"5\" TUAddr=\"1\">А=путь А</TU_0>"
         "<TU_1 StationID=\"0\" JLogicAddr=\"5\" TUAddr=\"70000\">Б=путь Б</TU_1>"
         "<TU_2 StationID=\"x\" JLogicAddr=\"5\" TUAddr=\"1\">В=путь В</TU_2></Tlm_TUList>",
         {{"А", "путь А", false, {}}, {"Б", "путь Б", false, {}}, {"В", "путь В", false, {}}}},
        {"an empty list", "<Tlm_TUList/>", {}},
    };
    for (const Case &c : cases) {
        TTlm t(nullptr);
        readXml(t, c.list + units);
        ASSERT_EQ(t.Items.size(), c.items.size()) << c.what;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(t.Items[i].name, c.items[i].name) << c.what;
            EXPECT_EQ(t.Items[i].path, c.items[i].path) << c.what;
            // This must be an ASSERT, because the lines below dereference the optional address.
            ASSERT_EQ(t.Items[i].addr.has_value(), c.items[i].addressed) << c.what << " " << i;
            if (c.items[i].addressed) {
                EXPECT_EQ(t.Items[i].addr->TUAddr, c.items[i].addr.TUAddr) << c.what;
                EXPECT_EQ(t.Items[i].addr->JLogicAddr, c.items[i].addr.JLogicAddr) << c.what;
            }
        }
        EXPECT_EQ(t.UnitI, QStringLiteral("А")) << c.what;
        EXPECT_EQ(t.UnitF, QStringLiteral("Гц")) << c.what;
        EXPECT_TRUE(t.UnitU.isEmpty()) << c.what;
        // The check list follows the lines, the first row selected.
        ASSERT_EQ(t.checkList()->count(), static_cast<int>(c.items.size())) << c.what;
        // An empty list has no row, so item(0) would have nothing to return.
        if (!c.items.empty()) {
            EXPECT_EQ(t.checkList()->currentRow(), 0);
            EXPECT_EQ(t.checkList()->item(0)->text(), c.items[0].name);
        }
    }
}

TEST(TlmObject, AnOversizedListIsReadInPartAndWrittenBackAsGivenUntilTheSettingsChange) {
    Host host;
    std::string list = "<Tlm_TUList>";
    for (int i = 0; i < 65536 + 3; ++i)
        list += "<TU_" + std::to_string(i) + " StationID=\"0\" JLogicAddr=\"1\" TUAddr=\"" + std::to_string(i % 60000) +
                "\">т" + std::to_string(i) + "=п</TU_" + std::to_string(i) + ">";
    list += "</Tlm_TUList><Tlm_UnitsOfMeasurement><Units_for_U>кВ</Units_for_U></Tlm_UnitsOfMeasurement>";
    TTlm t(nullptr);
    readXml(t, list);
    EXPECT_EQ(t.Items.size(), 65536u);
    EXPECT_EQ(t.UnitU, QStringLiteral("кВ"));
    const std::string written = xmlOf(t);
    EXPECT_NE(written.find("т65538=п"), std::string::npos); // nothing lost on the next save
    t.settingsChanged();
    EXPECT_EQ(xmlOf(t).find("т65538=п"), std::string::npos);
}

TEST(TlmObject, InitialHistoryDepthSetsTheWidthAndTheShiftKind) {
    Host host;
    const struct {
        TTlm::TDateTimeStep step;
        double days;
        TTlm_Frame::TTimeShift kind;
    } cases[] = {
        {TTlm::dtOneWeek, 7, TTlm_Frame::ttsDay},          {TTlm::dtFifteenMinutes, 15.0 / 1440, TTlm_Frame::ttsMinute},
        {TTlm::dtThirtyMinutes, 30.0 / 1440, TTlm_Frame::ttsHour}, {TTlm::dtSixHours, 0.25, TTlm_Frame::ttsHour},
        {TTlm::dtTwelveHours, 0.5, TTlm_Frame::ttsDay},    {TTlm::dtHalfMonth, 15, TTlm_Frame::ttsMonth},
        {TTlm::dtSixMonths, 182, TTlm_Frame::ttsMonth},    {TTlm::dtOneYear, 365, TTlm_Frame::ttsMonth},
    };
    for (const auto &c : cases) {
        TTlm t(nullptr);
        // The right end is taken before the step is set, because a new width must move the left
        // end alone.
        const double right = t.chart()->bottomAxis()->maximum();
        t.SetInitialHistoryDepth(c.step);
        // Widths are in days: 15 minutes is 15/1440 and six hours is 0.25.
        EXPECT_NEAR(t.GetInterval(), c.days, 1e-9) << c.step;
        EXPECT_EQ(t.timeShift(), c.kind) << c.step;
        EXPECT_DOUBLE_EQ(t.chart()->bottomAxis()->maximum(), right); // the window keeps its right end
    }
    // dtNone sets a width of one day but leaves the shift kind alone. The month set just before
    // makes that visible, since ttsMonth has to survive the second call.
    TTlm t(nullptr);
    t.SetInitialHistoryDepth(TTlm::dtOneMonth);
    t.SetInitialHistoryDepth(TTlm::dtNone);
    EXPECT_NEAR(t.GetInterval(), 1.0, 1e-12);
    EXPECT_EQ(t.timeShift(), TTlm_Frame::ttsMonth);
    // The names the file stores are the chart layer's.
    const QMetaEnum e = QMetaEnum::fromType<TTlm::TDateTimeStep>();
    // Both enums are read by the same number, so their values must stay aligned as well as their
    // names. A value missing from TDateTimeStep gives a null key and fails the comparison.
    for (int i = 0; i < platform::chart::kDateTimeStepCount; ++i)
        EXPECT_STREQ(e.valueToKey(i), platform::chart::dateTimeStepName(static_cast<platform::chart::DateTimeStep>(i)));
}

TEST(TlmObject, ShowingAndHidingStartsAndStopsTheFrame) {
    Host host(tlmtest::fixturePoints());
    TTlm t(nullptr);
    t.Items = {tlmtest::itemOf(host.points[0])};
    // Items was filled directly, so the check list has to be rebuilt from it before the frame is
    // shown.
    t.AssignList();
    t.MnemoShow(false);
    EXPECT_FALSE(t.GetActive());
    EXPECT_EQ(t.series()->Count(), 0);
    t.MnemoShow(true); // work mode: started, series built
    EXPECT_TRUE(t.GetActive());
    EXPECT_EQ(t.series()->Count(), 1); // current of phase A
    // Adjust mode is entered while the frame is running. The hide that follows stops it, and the
    // next show must leave it stopped.
    t.SetAdjustMode();
    t.MnemoShow(false);
    t.MnemoShow(true);
    EXPECT_FALSE(t.GetActive()); // adjust mode does not start it
    EXPECT_TRUE(t.adjustMode());
    TMOPropList published, stored;
    t.GetPublishedMOPropList(published);
    t.GetStoredMOPropList(stored);
    // One property is published for editing while three are stored, so the stored list must not be
    // cut down to the published one.
    ASSERT_EQ(published.Count(), 1);
    EXPECT_EQ(published.GetItem(0)->Text, QStringLiteral("Цвет фона"));
    ASSERT_EQ(stored.Count(), 3);
    EXPECT_EQ(stored.GetItem(1)->Name, QStringLiteral("InitialHistoryDepth"));
    EXPECT_EQ(stored.GetItem(2)->Text, QStringLiteral("Тип пользователя"));
}

TEST(TlmObject, WithoutAHostTheLoaderReadsNothing) {
    // The host pointer is global to the process, so one left by an earlier test is dropped here.
    ReleaseTlmHost();
    TTlm t(nullptr);
    // The frame is kept inactive and the series set is resumed by hand, so the cycle counted below
    // comes from this call.
    t.SetActive(false);
    TVSL *set = t.series();
    set->Resume();
    QElapsedTimer timer;
    timer.start();
    // Events are pumped while waiting so that queued work can run. The 30-second limit turns a
    // loader that never finishes into a failed check instead of a hang.
    while (set->CyclesDone() == 0 && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(set->CyclesDone(), 1);
    // A cycle with no host to read from still counts as completed with good data, not as an error.
    EXPECT_TRUE(set->DataOK);
}
