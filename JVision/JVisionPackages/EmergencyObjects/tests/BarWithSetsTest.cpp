// The bar with set-points: its two looks through the recording canvas, the values it takes from
// the host records, hints and pointers, properties and ControlXML, and the round trip.
#include "EmoTestSupport.h"
#include "Emo_TBarWithSets.h"
#include "Emo_main.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QCursor>
#include <QTest>
#include <QVariant>

using emo_test::Fill;
using emo_test::head;
using testing_support::RecordingCanvas;

namespace {

// Pure green, the colour by which the tests pick the bar's own fills out of a recording.
constexpr int32_t kLime = 0x00FF00;
// The frame, the separator and the set-point marks are all recorded in this one colour, so the
// tests tell them apart by position and order.
constexpr int32_t kBlack = 0;

// Ties the identifiers together: the current value is passport 100 and set-point i is passport 200
// + i, both in make() and in deliver(). A test that wants values calls work() first, which
// registers the passports, and then deliver().
class BarFixture : public emo_test::HostFixture {
  protected:
    // Only the length of the list matters here. Its numbers are not stored in the entries, so a
    // test passes the same list to deliver() to give them values.
    std::unique_ptr<TBarWithSets> make(std::vector<float> sets = {}) {
        auto b = std::make_unique<TBarWithSets>(&mimic);
        // Selects the hand-made list. It has to be set before AfterRestoreProperties(), which
        // otherwise fetches the set-points from a passport group of the host.
        b->PSetsFromPasspGroup = false;
        b->PPasspCurHeadObj()->PasspHead = head(100);
        for (size_t i = 0; i < sets.size(); ++i) {
            auto e = std::make_unique<TBWSPassp>();
            e->Head->PasspHead = head(uint16_t(200 + i));
            b->SetPoints().push_back(std::move(e));
        }
        // Called after the head and the entries are in place, as it would be once a saved object
        // has its properties back.
        b->AfterRestoreProperties(false);
        b->show();
        return b;
    }
    // Work mode with the current value and the set-points' values delivered.
    void deliver(TBarWithSets *b, float current, const std::vector<float> &sets, uint8_t currentState = 0,
                 std::vector<uint8_t> states = {}) {
        // The records are written before the bar is told, because PasspsChanged() reads them
        // through the getter. States beyond the end of the list count as 0, so a test names only
        // the bad ones, such as {0, 77, 0}.
        records.set(head(100), currentState, current);
        for (size_t i = 0; i < sets.size(); ++i)
            records.set(head(uint16_t(200 + i)), i < states.size() ? states[i] : 0, sets[i]);
        b->PasspsChanged(pgNormal, records.getter(), records.errorText());
    }
    // Puts the bar into work mode and has it register its passports with the recording host, from
    // which deliver() later serves them.
    void work(TBarWithSets *b) {
        b->SetWorkMode();
        b->AddAllPasspsToGroups(records.adder());
    }
    // Calls PaintBar() directly on the recording canvas, without a paint event. The canvas is
    // cleared first, so fills of an earlier call do not count in the result.
    static std::vector<Fill> paint(TBarWithSets *b, RecordingCanvas &canvas) {
        canvas.Clear();
        b->PaintBar(canvas);
        return emo_test::fills(canvas);
    }
    // Keeps the order of the recording, which the stepped test relies on when it takes the first
    // and the second bar by index.
    static std::vector<Fill> ofColor(const std::vector<Fill> &all, int32_t color) {
        std::vector<Fill> out;
        for (const Fill &f : all)
            if (f.color == color)
                out.push_back(f);
        return out;
    }
    // The separator before the value field: the first full-height grid fill that is not the frame.
    static int separatorX(const std::vector<Fill> &all, int width) {
        // 70 is the height of the object. A start above 0 rules out the left, top and bottom sides
        // of the frame, an end below the width the right one. Set-point marks meet the same
        // conditions, so the answer is the separator only as long as it is recorded before them.
        // Without a match the result is -1.
        for (const Fill &f : all)
            if (f.color == kBlack && f.a.y() == 0 && f.b.y() == 70 && f.a.x() > 0 && f.b.x() < width)
                return f.a.x();
        return -1;
    }
};

TEST_F(BarFixture, SetUpModeSpreadsTheSetPointsAndDrawsAWholeDemoValue) {
    // The zeros only ask for three entries; set-up mode gives them their values. Dividing 0..100
    // into four equal parts puts them at 25, 50 and 75.
    auto b = make({0, 0, 0});
    b->SetAdjustMode();
    EXPECT_FALSE(b->NoData());
    const float v = b->Current().Value;
    // The demo value is not fixed, so the test checks its range and that it has no fraction
    // instead of one number.
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 99);
    EXPECT_EQ(v, std::trunc(v));
    ASSERT_EQ(b->SetPoints().size(), 3u);
    EXPECT_FLOAT_EQ(b->SetPoints()[0]->Value, 25);
    EXPECT_FLOAT_EQ(b->SetPoints()[1]->Value, 50);
    EXPECT_FLOAT_EQ(b->SetPoints()[2]->Value, 75);
    RecordingCanvas canvas;
    const auto all = paint(b.get(), canvas);
    const int x0 = separatorX(all, 360);
    ASSERT_GT(x0, 0);
    // Three marks at 25, 50, 75 % of the bar area (1 .. x0).
    const int bArea = x0 - 1;
    std::vector<int> marks;
    // The bound at x0 leaves the separator itself out, so only marks inside the bar area are
    // collected.
    for (const Fill &f : all)
        if (f.color == kBlack && f.a.y() == 0 && f.b.y() == 70 && f.a.x() > 0 && f.a.x() < x0)
            marks.push_back(f.a.x());
    // The cast cuts off the fraction. With a separator at 301, for example, the area is 300 wide
    // and the marks stand at 76, 151 and 226.
    EXPECT_EQ(marks, (std::vector<int>{1 + int(25.0 * bArea / 100), 1 + int(50.0 * bArea / 100),
                                       1 + int(75.0 * bArea / 100)}));
    EXPECT_TRUE(canvas.Calls().filter(QStringLiteral("text")).join('\n').contains(QStringLiteral("НГ")));
    testing_support::grabToPng(b.get(), "EmergencyObjects_bar_setup");
}

TEST_F(BarFixture, SmoothGeometry) {
    struct Case {
        const char *what;
        float value;
        std::vector<float> sets;
        int barFills;   // fills in the bar colour
        int marks;      // set-point marks drawn
        bool toTheLine; // the bar ends at the value field's line
    };
    // The scale runs from 0 to 100 with both ends valid for a mark or a value. Of -5, 150 and 40
    // only 40 gets a mark. With 120 the bar is missing while the mark at 10 stays, and 0 records
    // no fill at all instead of one of zero width.
    const std::vector<Case> cases = {
        {"value 100 fills up to the line, a set-point at 100 is on the line", 100, {100}, 1, 1, true},
        {"out-of-scale set-points have no marks", 50, {-5, 150, 40}, 1, 1, false},
        {"a value outside the scale draws no bar", 120, {10}, 0, 1, false},
        {"a value at the bottom gives no length", 0, {}, 0, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case has its own bar, so no value or order of set-points is carried over from the
        // one before.
        auto b = make(k.sets);
        work(b.get());
        deliver(b.get(), k.value, k.sets);
        RecordingCanvas canvas;
        const auto all = paint(b.get(), canvas);
        const int x0 = separatorX(all, 360);
        ASSERT_GT(x0, 0);
        const auto bars = ofColor(all, kLime);
        ASSERT_EQ(int(bars.size()), k.barFills);
        if (!bars.empty()) {
            // The bar lies inside the one-pixel frame: it starts at (1, 1) and ends at row 69 of
            // 70.
            EXPECT_EQ(bars[0].a, QPoint(1, 1));
            EXPECT_EQ(bars[0].b.y(), 69);
            // Comparing two booleans checks both directions: the full bar has to reach the
            // separator, and a shorter one must not.
            EXPECT_EQ(bars[0].b.x() == x0, k.toTheLine);
        }
        int marks = 0;
        bool onTheLine = false;
        for (const Fill &f : all)
            if (f.color == kBlack && f.a.y() == 0 && f.b.y() == 70 && f.a.x() > 0 && f.b.x() < 360) {
                // A mark at 100 % is at 1 + (x0 - 1) = x0, exactly on the separator. The first
                // fill there is therefore taken as the separator and skipped, and a second one
                // counts as the mark.
                if (f.a.x() == x0 && !onTheLine) {
                    onTheLine = true; // the separator itself
                    continue;
                }
                ++marks;
            }
        EXPECT_EQ(marks, k.marks);
    }
}

TEST_F(BarFixture, SteppedGeometry) {
    // The entries are given out of order on purpose: passports 200, 201 and 202 receive 30, 10 and
    // 20, and the delivery has to sort them.
    auto b = make({30, 10, 20});
    b->PBarSmooth = false;
    work(b.get());
    deliver(b.get(), 20, {30, 10, 20});
    // Sorted by value: 10, 20, 30; the first two reached.
    ASSERT_EQ(b->SetPoints().size(), 3u);
    EXPECT_FLOAT_EQ(b->SetPoints()[0]->Value, 10);
    EXPECT_FLOAT_EQ(b->SetPoints()[2]->Value, 30);
    RecordingCanvas canvas;
    const auto all = paint(b.get(), canvas);
    const int x0 = separatorX(all, 360);
    const int bArea = x0 - 1;
    // Three equal cells share the area with a one-pixel gap between neighbours, so two pixels are
    // taken off first. With x0 = 301 the area is 300 and c is 99: the cells run from 1 to 100 and
    // from 101 to 200.
    const int c = (bArea - 2) / 3;
    const auto bars = ofColor(all, kLime);
    // The value 20 lights the cells of 10 and 20, so a set-point equal to the value counts as
    // reached. The cell of 30 stays empty.
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].a, QPoint(1, 1));
    EXPECT_EQ(bars[0].b, QPoint(1 + c, 69));
    EXPECT_EQ(bars[1].a, QPoint(1 + c + 1, 1));
    EXPECT_EQ(bars[1].b, QPoint(2 * (1 + c), 69));
    const QStringList texts = canvas.Calls().filter(QRegularExpression(QStringLiteral("^text ")));
    // Set-point texts have two decimals here. The leading blank keeps a longer number that ends in
    // the same digits from matching.
    EXPECT_TRUE(texts.filter(QStringLiteral(" 10.00")).size() == 1);
    testing_support::grabToPng(b.get(), "EmergencyObjects_bar_stepped");

    // Without set-points: frame, value field and an empty bar area.
    auto empty = make({});
    empty->PBarSmooth = false;
    work(empty.get());
    deliver(empty.get(), 20, {});
    const auto none = paint(empty.get(), canvas);
    EXPECT_TRUE(ofColor(none, kLime).empty());
    EXPECT_EQ(none.size(), 6u) << "four frame sides, the value line and the row line";

    // A scale whose top is not above its bottom draws nothing.
    b->SetScale(10, 10);
    // The canvas still holds the drawing of the empty bar, so it has to be cleared before the
    // check that nothing is recorded, not even a frame.
    canvas.Clear();
    b->PaintBar(canvas);
    EXPECT_TRUE(canvas.Shapes().isEmpty());
}

// The mimic's zoom widens the grid lines; a background of its own fills the whole object first.
TEST_F(BarFixture, ScaleAndBackground) {
    auto b = make({50});
    b->SetPGridWidth(2);
    // The colour is used only with this type. The end of the test switches the type alone and
    // leaves PBackColor set.
    b->PBackColorType = TBarWithSets::bwsbcUser;
    b->PBackColor = 0x123456;
    b->ScaleChanged(1.5);
    b->SetAdjustMode();
    RecordingCanvas canvas;
    const auto all = paint(b.get(), canvas);
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(all[0].a, QPoint(0, 0));
    EXPECT_EQ(all[0].b, QPoint(360, 70));
    EXPECT_EQ(all[0].color, 0x123456);
    // g = trunc(2 x 1.5) = 3 for the four frame sides.
    EXPECT_EQ(all[1].b, QPoint(360, 3));
    // The frame sides follow the background in the order top, bottom, left, right. With lines of 3
    // the bottom one starts at 70 - 3 = 67 and the right one at 360 - 3 = 357. The object itself
    // keeps its 360 by 70.
    EXPECT_EQ(all[2].a, QPoint(0, 67));
    EXPECT_EQ(all[3].b, QPoint(3, 70));
    EXPECT_EQ(all[4].a, QPoint(357, 0));
    b->PBackColorType = TBarWithSets::bwsbcTransp;
    EXPECT_NE(paint(b.get(), canvas)[0].color, 0x123456) << "a transparent bar fills no background";
}

TEST_F(BarFixture, BadEntriesSortFirstAndShowTheirMarkAndHint) {
    // The bar sets screen cursors by number. Two shapes that are easy to tell apart are stored
    // under 3 and 4, so the checks can see which number was chosen.
    JVMOI::SetScreenCursor(3, QCursor(Qt::CrossCursor));
    JVMOI::SetScreenCursor(4, QCursor(Qt::PointingHandCursor));
    // The handler reads this variable by reference, so changing it later in the test changes the
    // host's answer: 1 leads to cursor 3 and 2 to cursor 4.
    uint8_t kind = 1;
    host.handle<uint8_t(const TPasspHead *)>("GetPasspValueType", [&](const TPasspHead *) { return kind; });
    auto b = make({30, 0, 10});
    work(b.get());
    // State 77 is given to the current value and to passport 201. The two good set-points follow
    // the bad one in rising order.
    deliver(b.get(), 50, {30, 0, 10}, 77, {0, 77, 0});
    ASSERT_EQ(b->SetPoints().size(), 3u);
    EXPECT_EQ(b->SetPoints()[0]->Status, 77);
    EXPECT_FLOAT_EQ(b->SetPoints()[1]->Value, 10);
    EXPECT_FLOAT_EQ(b->SetPoints()[2]->Value, 30);

    RecordingCanvas canvas;
    paint(b.get(), canvas);
    EXPECT_EQ(canvas.Calls().filter(QStringLiteral("Ош77")).size(), 2); // the current value and the bad set-point
    testing_support::grabToPng(b.get(), "EmergencyObjects_bar_error");

    const QPoint onCurrent = b->Current().TextRect.center();
    b->PointerAt(onCurrent);
    EXPECT_TRUE(b->HintShown());
    EXPECT_EQ(b->HintText(), QStringLiteral("Нет связи с Сервером Доступа к Данным"));
    EXPECT_EQ(b->cursor().shape(), Qt::CrossCursor);
    kind = 2;
    const QPoint onGood = b->SetPoints()[1]->TextRect.center();
    b->PointerAt(onGood);
    // Over a good value the text is a date and time, but the hint does not count as shown, unlike
    // over a bad one.
    EXPECT_FALSE(b->HintShown());
    EXPECT_TRUE(b->HintText().contains(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))))
        << b->HintText().toStdString();
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    // This point lies outside the value texts, so the hint text of the last position has to go.
    b->PointerAt(QPoint(2, 2));
    EXPECT_TRUE(b->HintText().isEmpty());

    // The right button opens the information only over a value text and only with data.
    QTest::mouseClick(b.get(), Qt::RightButton, {}, onCurrent);
    ASSERT_EQ(host.callsOf("ShowPasspInfo").size(), 1u);
    QTest::mouseClick(b.get(), Qt::RightButton, {}, QPoint(2, 2));
    // Entering work mode again leaves the bar without data until the next delivery, so the same
    // click that opened the information before now does nothing and the count stays at 1.
    b->SetWorkMode();
    QTest::mouseClick(b.get(), Qt::RightButton, {}, onCurrent);
    EXPECT_EQ(host.callsOf("ShowPasspInfo").size(), 1u);
}

TEST_F(BarFixture, ChangesOnlyWhenARecordChanges) {
    auto b = make({10, 20});
    work(b.get());
    deliver(b.get(), 5, {10, 20});
    EXPECT_FLOAT_EQ(b->Current().Value, 5);
    // Unchanged records: nothing is taken again, so the list is not sorted again either.
    std::swap(b->SetPoints()[0], b->SetPoints()[1]);
    deliver(b.get(), 5, {10, 20});
    EXPECT_FLOAT_EQ(b->SetPoints()[0]->Value, 20);
    // Only the current value differs now, yet that one change is enough for the whole list to be
    // sorted again, which undoes the swap above.
    deliver(b.get(), 7, {10, 20});
    EXPECT_FLOAT_EQ(b->Current().Value, 7);
    EXPECT_FLOAT_EQ(b->SetPoints()[0]->Value, 10);
    // An entry without a record is skipped.
    auto e = std::make_unique<TBWSPassp>();
    // The entry is added after work(), so it was never registered and has no State. Its value must
    // survive the delivery untouched.
    e->Value = 3;
    b->SetPoints().push_back(std::move(e));
    deliver(b.get(), 8, {10, 20});
    EXPECT_FLOAT_EQ(b->Current().Value, 8);
    int unbound = 0;
    // Sorting may have moved the entry, so it is looked up by its missing State and not by index.
    for (const auto &sp : b->SetPoints())
        if (!sp->State) {
            ++unbound;
            EXPECT_FLOAT_EQ(sp->Value, 3);
        }
    EXPECT_EQ(unbound, 1);
}

TEST_F(BarFixture, PropertiesAndControlXml) {
    auto b = make();
    struct Clamp {
        const char *name;
        int set, stored;
    };
    // The grid width has a lower limit of 1. The number of decimals is held within 0..8, so 9
    // becomes 8 and -1 becomes 0.
    for (const Clamp &k : std::vector<Clamp>{{"PGridWidth", 0, 1},
                                             {"PGridWidth", -5, 1},
                                             {"PGridWidth", 4, 4},
                                             {"PDec", 9, 8},
                                             {"PDec", -1, 0},
                                             {"PDec", 3, 3}}) {
        b->setProperty(k.name, k.set);
        EXPECT_EQ(b->property(k.name).toInt(), k.stored) << k.name << " " << k.set;
    }
    TPasspHead analog = head(5);
    // The second argument decides whether the passport is taken: 2 is refused and leaves passport
    // 100 in place, 1 is accepted.
    EXPECT_FALSE(b->SetPassp(&analog, 2));
    EXPECT_EQ(b->GetPassp()->PasspID, 100);
    EXPECT_TRUE(b->SetPassp(&analog, 1));
    EXPECT_EQ(b->GetPassp()->PasspID, 5);

    TMOPropList published, stored;
    b->GetPublishedMOPropList(published);
    b->GetStoredMOPropList(stored);
    EXPECT_EQ(published.Count(), 11);
    ASSERT_EQ(stored.Count(), 12);
    EXPECT_EQ(stored.GetItem(2)->Name, QStringLiteral("PPasspGroupName"));
    EXPECT_EQ(stored.GetItem(2)->Text, QStringLiteral("PasspGroupName"));
    // indexOfProperty() returns -1 for a name the class does not declare, so a misspelt entry of
    // the stored list fails here.
    for (int i = 0; i < stored.Count(); ++i)
        EXPECT_GE(b->metaObject()->indexOfProperty(stored.GetItem(i)->Name.toLatin1().constData()), 0);

    // Hand lists only; every child of PasspSets counts, in order.
    auto hand = make({1, 2});
    // Written as hexadecimal fields this head becomes $01$DE$03$0ABC: 222 is DE, 3 is 03 and the
    // identifier takes four digits. The leading 01 comes from the helper's default.
    hand->SetPoints()[1]->Head->PasspHead = head(0x0ABC, 222, 3);
    pugi::xml_document doc;
    hand->GetXMLControlData(doc.append_child("ControlXML"));
    pugi::xml_node list = doc.child("ControlXML").child("PasspSets");
    ASSERT_TRUE(list);
    EXPECT_STREQ(list.first_child().name(), "PasspSet");
    EXPECT_STREQ(list.last_child().text().as_string(), "$01$DE$03$0ABC");
    // A child with another name and no text still makes an entry when the list is read, and its
    // head stays undefined. Two set-points and this child give three.
    list.append_child("Other");
    auto back = make();
    back->SetXMLControlData(doc.child("ControlXML"));
    ASSERT_EQ(back->SetPoints().size(), 3u);
    EXPECT_EQ(back->SetPoints()[1]->Head->PasspHead.PasspID, 0x0ABC);
    EXPECT_TRUE(back->SetPoints()[2]->Head->GetUndefined());

    // With a group as the source the list belongs to the host, so nothing is written even though
    // the object still holds entries.
    hand->PSetsFromPasspGroup = true;
    pugi::xml_document none;
    hand->GetXMLControlData(none.append_child("ControlXML"));
    EXPECT_FALSE(none.child("ControlXML").first_child());
}

TEST_F(BarFixture, GroupSetPointsComeFromThePicker) {
    TPasspHead a = head(301), c = head(302);
    TPasspHeadPtrList group{&a, &c};
    QString asked;
    host.handle<TPasspHeadPtrList *(const QString &)>("GetPassportsInGroup", [&](const QString &g) {
        asked = g;
        return &group;
    });
    // Built without make(), which would switch to the hand list. The property is left as the
    // constructor sets it, and that default asks for the group.
    auto b = std::make_unique<TBarWithSets>(&mimic);
    b->PPasspGroupName = QStringLiteral("Паспорта\\Демо\\Уставки");
    // This call is what fetches the group; the name reaches the host unchanged, backslashes
    // included.
    b->AfterRestoreProperties(false);
    EXPECT_EQ(asked, b->PPasspGroupName);
    ASSERT_EQ(b->SetPoints().size(), 2u);
    EXPECT_EQ(b->SetPoints()[1]->Head->PasspHead.PasspID, 302);
}

TEST(EmoRoundTrip, BarWithSets) {
    testing_support::PackageUnderTest package(EMERGENCYOBJECTS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    // The package keeps the references of its last use pass: give it a host that lives.
    testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/srv/project/"); });
    ASSERT_TRUE(package.registerWithHost(&host));
    const auto *cls = package.find(QStringLiteral("TBarWithSets"));
    ASSERT_TRUE(cls);
    for (bool fromGroup : {false, true}) {
        // The lambda sets up the object that is saved first. The two texts are that save and the
        // save made after loading it, so a property lost or altered on the way shows as a
        // difference.
        const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *c) {
            c->setProperty("PSetsFromPasspGroup", fromGroup);
            // Quotes and Cyrillic letters in the name also put the escaping and the encoding of
            // the file through the round trip.
            c->setProperty("PPasspGroupName", QStringLiteral("Группа \"Уставки\""));
            c->setProperty("PBarSmooth", false);
            c->setProperty("PDec", 3);
            c->setProperty("PGridWidth", 2);
            c->setProperty("PBackColor", QVariant::fromValue(TColor(0x123456)));
            // The head is an object of its own behind the property. It is changed in place and not
            // assigned as a new value.
            auto *head = c->property("PPasspCurHeadObj").value<TPasspHeadObject *>();
            head->SetPasspHeadStr(QStringLiteral("$01$01$02$0010"));
            // The set-points are no property, so they are handed over through the ControlXML
            // interface.
            if (!fromGroup) {
                pugi::xml_document d;
                auto list = d.append_child("ControlXML").append_child("PasspSets");
                list.append_child("PasspSet").text().set("$01$01$02$0011");
                list.append_child("PasspSet").text().set("$01$DE$04$0012$05");
                JVMOI::Supports<IMOXMLSaveRestore>(c)->SetXMLControlData(d.child("ControlXML"));
            }
        });
        EXPECT_FALSE(trip.first.empty());
        EXPECT_EQ(trip.first, trip.second);
        // Two booleans that must differ: the list is in the text exactly when the set-points do
        // not come from a group.
        EXPECT_NE(trip.first.find("PasspSets") != std::string::npos, fromGroup) << trip.first;
    }
}

} // namespace
