// The parametric chart: the tolerance zone and the colour on its transitions, the tail and the tick
// counter's wrap, the point's label, the title, polling, the editor driven as a person would, and
// its ControlXML.
#include "PelkoTestSupport.h"

#include "KeldaChart.h"
#include "KeldaChartEdit.h"
#include "BDPoptions_form.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace pelkotest;
using testing_support::WhenModal;
namespace color = platform::color;

namespace {

// The fake clock of these tests, in milliseconds. It is global to the file because the lambda
// given to TickProvider captures nothing, and SetUp puts it back to 100000 so that a value left by
// one test does not reach the next.
uint32_t tick = 0;

class Kelda : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        tick = 100000;
        TKeldaChart::TickProvider = [] { return tick; };
        // The host's side of the passport lookup. A station other than 1 is refused. Passport 1
        // has a unit and the other one has none, which gives both forms of the axis title checked
        // further down: "T_WATER, °C" and plain "P_LINE".
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *info) {
            if (!h || !info || h->StationID != 1)
                return false;
            info->Cipher = h->PasspID == 1 ? QStringLiteral("T_WATER") : QStringLiteral("P_LINE");
            info->Units = h->PasspID == 1 ? QStringLiteral("°C") : QString();
            info->ParamName = h->PasspID == 1 ? QStringLiteral("Температура воды") : QStringLiteral("Давление");
            return true;
        });
    }
    void TearDown() override {
        TKeldaChart::TickProvider = nullptr;
        HostFixture::TearDown();
    }
    // A chart polled through the mimic's records, X passport 1, Y passport 2.
    std::unique_ptr<TKeldaChart> chart(const QString &items, float zoneMax, float zoneMin) {
        // The two heads differ in their last field alone, the passport number: 1 for X and 2 for
        // Y. They must be set before AddAllPasspsToGroups, which hands them to the mimic and
        // brings back the handles that poll() uses.
        auto c = std::make_unique<TKeldaChart>(nullptr);
        c->resize(360, 260);
        c->Trend.PaspX.Head = {1, 1, 0, 1};
        c->Trend.PaspY.Head = {1, 1, 0, 2};
        c->Trend.Items = items;
        c->Trend.ZoneMax = zoneMax;
        c->Trend.ZoneMin = zoneMin;
        c->KeyValuesToSeries(items, zoneMax, zoneMin);
        c->ColorAlarm = color::clRed;
        c->ColorBackground = color::clBtnFace;
        c->AutoSetColor();
        c->AddAllPasspsToGroups(mimic.AddProc());
        return c;
    }
    // Both records are written before the single PasspsChanged call, so the chart sees X and Y as
    // one pair and never a new X beside an old Y.
    void poll(TKeldaChart &c, float x, float y, TPasGroup group = pgNormal) {
        // A handle is the record's index plus one. The index is taken from the handle and not
        // fixed at 0 and 1, because a second chart made in the same test gets records 2 and 3 of
        // the same mimic.
        mimic.analog(reinterpret_cast<uintptr_t>(c.Trend.PasspIDX) - 1, x);
        mimic.analog(reinterpret_cast<uintptr_t>(c.Trend.PasspIDY) - 1, y);
        c.PasspsChanged(group, mimic.GetState(), mimic.GetErrorText());
    }
    Records mimic;
};

// A line through (0, 0), (10, 10) and (20, 10): it climbs to X = 10 and is flat from there. With a
// tolerance of 1 on both sides the zone at X = 5 is 4 .. 6 and at X = 15 it is 9 .. 11.
const QString kZone = QStringLiteral("0=0,10=10,20=10");

} // namespace

TEST_F(Kelda, TheZoneColoursTheControlOnTransitionsOnly) {
    auto c = chart(kZone, 1, 1);
    ASSERT_TRUE(c->ZoneExists());
    EXPECT_EQ(c->ControlColor(), TColor(color::clBtnFace));
    struct Step {
        float x, y;
        bool inside;
        TColor colour;
    };
    // The order of the steps matters, as one chart runs through all of them and the colour depends
    // on the step before. At X = 15 the value 10.6 lies in 9 .. 11, 12 leaves it, and 11.5 is
    // still outside and changes nothing. (20, 9) lies exactly on the lower edge and counts as
    // inside. X = -0.5 and X = 20.5 lie beyond the ends of the line and count as outside whatever
    // Y is.
    const Step steps[] = {
        {15, 10.6f, true, color::clBtnFace}, {15, 12, false, color::clRed},  {15, 11.5f, false, color::clRed},
        {15, 10.6f, true, color::clBtnFace}, {0, 0, true, color::clBtnFace}, {20, 10, true, color::clBtnFace},
        {-0.5f, 0, false, color::clRed},     {20, 9, true, color::clBtnFace}, {20.5f, 10, false, color::clRed},
        {5, 4.2f, true, color::clBtnFace},   {10, 8.9f, false, color::clRed}, {10, 9.1f, true, color::clBtnFace},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(QStringLiteral("(%1, %2)").arg(s.x).arg(s.y).toStdString());
        poll(*c, s.x, s.y);
        EXPECT_EQ(c->ZoneOk(), s.inside);
        EXPECT_EQ(c->ControlColor(), s.colour);
    }
    c->show();
    poll(*c, 15, 12);
    QApplication::processEvents();
    testing_support::grabToPng(c.get(), "pelko_kelda_alarm");
    poll(*c, 15, 10.6f);
    QApplication::processEvents();
    testing_support::grabToPng(c.get(), "pelko_kelda_inside");
    // "Контроль" off: the colour no longer follows the zone; on again: it does.
    c->ControlItem()->trigger();
    EXPECT_FALSE(c->ControlItem()->isChecked());
    // The point leaves the zone while control is off, so the colour stays. Switching control on
    // again must show the alarm at once, without another poll, because the last point (15, 12) is
    // still outside.
    poll(*c, 15, 12);
    EXPECT_EQ(c->ControlColor(), TColor(color::clBtnFace));
    c->ControlItem()->trigger();
    EXPECT_EQ(c->ControlColor(), TColor(color::clRed));
    // The menu opens with "Сброс" while the alarm colour shows; "Сброс" clears it until the next transition.
    ASSERT_TRUE(c->DoPopup());
    EXPECT_TRUE(c->ResetItem()->isEnabled());
    c->ResetItem()->trigger();
    EXPECT_EQ(c->ControlColor(), TColor(color::clBtnFace));
    ASSERT_TRUE(c->DoPopup());
    EXPECT_FALSE(c->ResetItem()->isEnabled());
    // 13 is outside like the 12 before it, so there is no transition and the colour cleared by the
    // reset stays cleared.
    poll(*c, 15, 13);
    EXPECT_EQ(c->ControlColor(), TColor(color::clBtnFace));
}

TEST_F(Kelda, WithoutAZoneTheColourStaysAndTheMenuDoesNotOpen) {
    // Three ways of having no zone: two points where kZone has three, a tolerance of zero on both
    // sides, and no points at all. The polled point (100, -50) is far from every line used here,
    // so an inside result can come only from the zone being absent.
    const struct {
        const char *what;
        QString items;
        float max, min;
    } cases[] = {{"two lines", QStringLiteral("0=0,10=10"), 1, 1},
                 {"no tolerance", kZone, 0, 0},
                 {"no lines", QString(), 1, 1}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        auto c = chart(k.items, k.max, k.min);
        EXPECT_FALSE(c->ZoneExists());
        poll(*c, 100, -50);
        EXPECT_TRUE(c->ZoneOk());
        EXPECT_EQ(c->ControlColor(), TColor(color::clBtnFace));
        EXPECT_FALSE(c->DoPopup());
    }
    // Both colours alike: no menu either.
    auto c = chart(kZone, 1, 1);
    c->ColorAlarm = c->ColorBackground;
    EXPECT_FALSE(c->DoPopup());
}

// The pseudo-null marks a coordinate that has not arrived yet. Since the zone counts as kept until
// then, a new chart starts in the background colour and a first value outside is already a
// transition: 30 against 9 .. 11 at X = 15.
TEST_F(Kelda, BeforeTheFirstValueTheZoneCountsAsKept) {
    auto c = chart(kZone, 1, 1);
    EXPECT_TRUE(IsPseudoNull(c->Trend.LastX));
    EXPECT_TRUE(IsPseudoNull(c->Trend.LastY));
    EXPECT_TRUE(c->ZoneOk());
    poll(*c, 15, 30); // the first value lies outside: a transition
    EXPECT_EQ(c->ControlColor(), TColor(color::clRed));
}

TEST_F(Kelda, ASegmentOfNoWidthIsLeftToItsNeighbours) {
    // A vertical step at X = 10 from 0 to 100.
    auto c = chart(QStringLiteral("0=0,10=0,10=100,20=100"), 1, 1);
    // At X = 5 the line is at 0 and at X = 15 it is at 100, so 0.5 and 99.5 are within the
    // tolerance of 1. At X = 10 the neighbours end at 0 and at 100, and no Y is within 1 of both,
    // so all three points there are expected outside.
    const struct {
        float x, y;
        bool inside;
    } cases[] = {{5, 0.5f, true}, {15, 99.5f, true}, {10, 0.5f, false}, {10, 50, false}, {10, 99.5f, false}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.x);
        // The last values are written straight into Trend, so ZoneOk is asked about the point
        // without polling and without any change of colour.
        c->Trend.LastX = k.x;
        c->Trend.LastY = k.y;
        EXPECT_EQ(c->ZoneOk(), k.inside) << k.y;
    }
}

TEST_F(Kelda, TheTailKeepsItsSecondsAcrossTheCountersWrap) {
    struct Case {
        const char *what;
        uint16_t tail;
        std::vector<uint32_t> added; // tick counts of the points
        uint32_t now;
        int kept;
    };
    // Ages are counted back from now. In the first case the limit is 112000 - 10000 = 102000, so
    // the point of 100000 goes and three stay. An age of exactly 10 s is kept, and a tail of 0
    // keeps the points of the current tick. Across the wrap, 0xFFFFF000 is 4096 ms before zero, so
    // at 1000 it is 5096 ms old and stays, while 0xFFFF0000 is 66536 ms old and goes. Comparing
    // tick counts directly instead of their unsigned difference would break the last two cases.
    const Case cases[] = {
        {"tail 10", 10, {100000, 105000, 109000, 111000}, 112000, 3},
        {"tail 10, exactly 10 s", 10, {100000, 110000}, 110000, 2},
        {"tail 0", 0, {100000, 100500, 101000, 101000}, 101000, 2},
        {"across the wrap", 10, {0xFFFFF000u, 0xFFFFFF00u, 200}, 1000, 3},
        {"across the wrap, old ones go", 10, {0xFFFF0000u, 0xFFFFFF00u, 200}, 1000, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto c = chart(QString(), 0, 0);
        c->Trend.Tail = k.tail;
        double v = 1;
        // The tail is filled by hand. The time of a point travels as the text of its label, and
        // cutting the tail reads it back from there.
        for (uint32_t t : k.added)
            c->Series(1)->add(v, v++, QString::number(t));
        tick = k.now;
        // The mimic's records were never written and still have state 254, so this call adds no
        // point of its own and the count shows the cut alone.
        c->PasspsChanged(pgFast, mimic.GetState(), mimic.GetErrorText()); // either group cuts the tail
        EXPECT_EQ(c->Series(1)->count(), k.kept);
        EXPECT_EQ(c->Series(1)->data().label(c->Series(1)->count() - 1), QString::number(k.added.back()));
    }
    // A polled point is labelled with the tick count of its arrival.
    auto polled = chart(QString(), 0, 0);
    tick = 4242;
    poll(*polled, 3, 4);
    ASSERT_EQ(polled->Series(1)->count(), 1);
    EXPECT_EQ(polled->Series(1)->data().label(0), QStringLiteral("4242"));
    // A label that is no number goes.
    auto c = chart(QString(), 0, 0);
    c->Series(1)->add(1, 1, QStringLiteral("много"));
    c->CutTail();
    EXPECT_EQ(c->Series(1)->count(), 0);
}

TEST_F(Kelda, PollingMovesThePointAndLabelsIt) {
    auto c = chart(kZone, 1, 1);
    const struct {
        uint8_t style;
        const char *values;
        bool time;
    } cases[] = {{0, "", false}, {1, "", true}, {2, "(15:10.6)", false}, {3, "\r(15:10.6)", true}};
    // The mark style adds up from 1 for the time and 2 for the values. In style 3 both appear,
    // with a carriage return between them, so the text to expect after the time is "\r(15:10.6)".
    for (const auto &k : cases) {
        SCOPED_TRACE(k.style);
        c->Trend.MarkStyle = k.style;
        // The four styles share one chart, and the case before left it at (15, 10.6). Moving to
        // (1, 1) first makes the second poll a real change, so the label is built in the new
        // style.
        poll(*c, 1, 1);
        poll(*c, 15, 10.6f);
        // The series of the current point holds one point that is moved. A count of 2 would mean
        // that the old position was left behind.
        ASSERT_EQ(c->Series(0)->count(), 1);
        EXPECT_EQ(c->Series(0)->data().x(0), 15);
        EXPECT_EQ(c->Series(0)->data().y(0), 10.6f);
        const QString label = c->Series(0)->data().label(0);
        EXPECT_EQ(label.right(static_cast<int>(QString::fromUtf8(k.values).size())), QString::fromUtf8(k.values))
            << label.toStdString();
        const QString time = label.left(label.size() - static_cast<int>(strlen(k.values)));
        EXPECT_EQ(time.isEmpty(), !k.time);
        if (k.time)
            EXPECT_TRUE(QTime::fromString(time, QStringLiteral("HH:mm:ss")).isValid()) << time.toStdString();
    }
    // Unchanged values add nothing to the tail.
    const int tail = c->Series(1)->count();
    poll(*c, 15, 10.6f);
    EXPECT_EQ(c->Series(1)->count(), tail);
    // A bad state of Y: its text is the hint, the point stays.
    mimic.analog(0, 3);
    mimic.analog(1, 4, 77);
    c->PasspsChanged(pgNormal, mimic.GetState(), mimic.GetErrorText());
    EXPECT_EQ(c->Hint(), QStringLiteral("Нет связи с Сервером Доступа к Данным"));
    EXPECT_EQ(c->Series(0)->data().x(0), 15);
    // A chart whose passports the host did not take: "диаграмма не настроена".
    Records none;
    none.failAdd = true;
    TKeldaChart unconfigured(nullptr);
    unconfigured.AddAllPasspsToGroups(none.AddProc());
    unconfigured.PasspsChanged(pgNormal, none.GetState(), none.GetErrorText());
    EXPECT_EQ(unconfigured.Hint(), QStringLiteral("диаграмма не настроена"));
}

TEST_F(Kelda, TheTitleIsTheCommaTextOfCapt) {
    TKeldaChart c(nullptr);
    EXPECT_EQ(c.Chart()->title()->lines(), QStringList({QStringLiteral("Параметрический"), QStringLiteral("график")}));
    EXPECT_EQ(c.Chart()->marginTop(), 0);
    EXPECT_EQ(c.Chart()->bottomAxis()->title(), QStringLiteral("параметр не задан"));
    EXPECT_FALSE(c.Chart()->legend()->visible());
    // An empty caption leaves a top margin of 6, while the default title of two lines has a margin
    // of 0. ApplyCaption has to follow each write to Capt before the chart is looked at.
    c.Trend.Capt.clear();
    c.ApplyCaption();
    EXPECT_EQ(c.Chart()->marginTop(), 6);
    // Comma text: an item in quotes may hold commas, and a doubled quote inside it stands for one
    // quote. This value therefore gives two title lines, not three, and turning the lines back
    // into comma text must yield the same string.
    c.Trend.Capt = QStringLiteral("\"Котёл 1, контур\",\"он же \"\"главный\"\"\"");
    c.ApplyCaption();
    EXPECT_EQ(c.Chart()->title()->lines(),
              QStringList({QStringLiteral("Котёл 1, контур"), QStringLiteral("он же \"главный\"")}));
    EXPECT_EQ(pelko::CommaText(c.Chart()->title()->lines()), c.Trend.Capt);
}

TEST_F(Kelda, ControlXmlRoundTripAndTheAxisCaptions) {
    // 1.5 and 0.25 are exact in binary, so the values read back can be compared for equality. They
    // also differ from each other, which would show an upper and a lower tolerance that had been
    // exchanged.
    auto c = chart(kZone, 1.5f, 0.25f);
    c->Trend.Tail = 120;
    c->Trend.Capt = QStringLiteral("\"Вода и давление\"");
    c->Trend.MarkStyle = 3;
    c->SetColorForeground(color::clCream);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("ControlXML");
    c->GetXMLControlData(root);
    const std::string text = elementText(root);
    EXPECT_NE(text.find("<Items>0=0,10=10,20=10</Items>"), std::string::npos);
    EXPECT_NE(text.find("<ZoneMax>1.5</ZoneMax>"), std::string::npos);
    TKeldaChart back(nullptr);
    back.SetXMLControlData(root);
    EXPECT_EQ(back.Trend.Items, kZone);
    EXPECT_EQ(back.Trend.ZoneMax, 1.5f);
    EXPECT_EQ(back.Trend.ZoneMin, 0.25f);
    EXPECT_EQ(back.Trend.Tail, 120);
    EXPECT_EQ(back.Trend.MarkStyle, 3);
    EXPECT_EQ(back.ColorForeground(), TColor(color::clCream));
    // The XML holds the heads of the passports, and the host is asked for the names. A loaded
    // chart can therefore show its axis captions before the first poll.
    EXPECT_EQ(back.Chart()->bottomAxis()->title(), QStringLiteral("T_WATER, °C"));
    EXPECT_EQ(back.Chart()->leftAxis()->title(), QStringLiteral("P_LINE"));
    EXPECT_EQ(back.Chart()->seriesCount(), 5);
    EXPECT_EQ(back.Series(3)->count(), 3);
    // Series 3 is the upper edge of the zone and series 4 the lower one. The second point of the
    // line is at 10, which gives 10 + 1.5 = 11.5 and 10 - 0.25 = 9.75.
    EXPECT_EQ(back.Series(3)->data().y(1), 11.5);
    EXPECT_EQ(back.Series(4)->data().y(1), 9.75);
    pugi::xml_document again;
    pugi::xml_node root2 = again.append_child("ControlXML");
    back.GetXMLControlData(root2);
    // Writing the loaded chart again must give the same text, so a field that is written but not
    // read back, or the reverse, shows up here.
    EXPECT_EQ(elementText(root2), text);

    testing_support::PackageUnderTest package(PELKO_FILE);
    ASSERT_TRUE(package.registered()) << package.error();
    const auto *cls = package.find(QStringLiteral("TKeldaChart"));
    ASSERT_NE(cls, nullptr);
    const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *o) {
        JVMOI::Supports<IMOXMLSaveRestore>(o)->SetXMLControlData(root);
    });
    EXPECT_NE(trip.first.find("<Tail>120</Tail>"), std::string::npos);
    EXPECT_EQ(trip.first, trip.second);
}

TEST_F(Kelda, TheEditorCleansItsNumbersAndANewPassportClearsTheTail) {
    // The editor is offered the passport that X already has. Choosing it is still a choice, so the
    // point and the tail are cleared although the head is the same. Both locals must outlive the
    // editor, because the host hands out their addresses.
    TPasspHead chosen{1, 1, 0, 1};
    TPasspHeadPtrList list{&chosen};
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [&](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &list; });
    int beeps = 0;
    // Beep is shared by all editors of this class. It is replaced by a counter here and put back
    // at the end of the test, since the lambda refers to a local variable.
    TFmKeldaChartEdt::Beep = [&] { ++beeps; };
    auto c = chart(kZone, 1, 1);
    c->show();
    poll(*c, 15, 10.6f);
    poll(*c, 16, 10.7f);
    ASSERT_EQ(c->Series(1)->count(), 2);
    // The answer is armed before ShowEditWindow, which does not return until the window is closed.
    // An ASSERT in here leaves the lambda alone and not the test.
    WhenModal answer([&](QWidget *w) {
        auto *e = qobject_cast<TFmKeldaChartEdt *>(w);
        ASSERT_NE(e, nullptr);
        // The cleaning of the numbers is driven by focus changes, and Qt gives keyboard focus only
        // within the active window.
        e->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Свойства параметрического графика"));
        EXPECT_EQ(e->LblPaspX->text(), QStringLiteral("Температура воды"));
        EXPECT_EQ(e->Grid->rowCount(), 3);
        // A fourth row "1 000,5" = "2,5" and a fifth that does not read.
        e->Grid->setFocus();
        QTest::keyClick(e->Grid, Qt::Key_Insert);
        e->Grid->setItem(3, 0, new QTableWidgetItem(QStringLiteral("1 000,5")));
        e->Grid->setItem(3, 1, new QTableWidgetItem(QStringLiteral("2,5")));
        QTest::keyClick(e->Grid, Qt::Key_Insert);
        e->Grid->setItem(4, 0, new QTableWidgetItem(QStringLiteral("abc")));
        e->Grid->setItem(4, 1, new QTableWidgetItem(QStringLiteral("1")));
        // Leaving the grid cleans it as a whole: "1 000,5" loses its blank and gets a point, and
        // the row with "abc" is removed with one beep. That leaves 4 of the 5 rows.
        e->EdtZoneMax->setFocus(); // leaving the grid
        QApplication::processEvents();
        EXPECT_EQ(e->Grid->rowCount(), 4);
        EXPECT_EQ(e->Grid->item(3, 0)->text(), QStringLiteral("1000.5"));
        EXPECT_EQ(e->Grid->item(3, 1)->text(), QStringLiteral("2.5"));
        EXPECT_EQ(beeps, 1);
        // A tolerance that does not read is refused with a beep.
        e->EdtZoneMax->selectAll();
        QTest::keyClicks(e->EdtZoneMax, QStringLiteral("x1"));
        e->EdtZoneMin->setFocus();
        QApplication::processEvents();
        // The refused text "x1" is replaced by the tolerance that stood there before, 1. The beep
        // count goes from 1 to 2, so the good row and the good numbers made no sound.
        EXPECT_EQ(e->EdtZoneMax->text(), QStringLiteral("1"));
        EXPECT_EQ(beeps, 2);
        e->EdtZoneMin->selectAll();
        QTest::keyClicks(e->EdtZoneMin, QStringLiteral("0,5"));
        e->EdtTail->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(e->EdtZoneMin->text(), QStringLiteral("0.5"));
        QTest::mouseClick(e->BtnX, Qt::LeftButton);
        testing_support::grabToPng(e, "pelko_kelda_editor");
        QTest::mouseClick(e->BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(c->ShowEditWindow(false, 50, 50));
    // Without this check the expectations inside the lambda could be skipped unnoticed if the
    // window had never opened.
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(c->Trend.Items, QStringLiteral("0=0,10=10,20=10,1000.5=2.5"));
    EXPECT_EQ(c->Trend.ZoneMin, 0.5f);
    EXPECT_EQ(c->Series(0)->count(), 0);
    EXPECT_EQ(c->Series(1)->count(), 0);
    EXPECT_TRUE(IsPseudoNull(c->Trend.LastX));
    EXPECT_TRUE(c->ControlItem()->isChecked());
    // Accepted without a change: false; cancelled: false.
    for (const char *button : {"Готово", "Отменить"}) {
        SCOPED_TRACE(button);
        WhenModal close([&](QWidget *w) {
            auto *e = qobject_cast<TFmKeldaChartEdt *>(w);
            QTest::mouseClick(QString::fromUtf8(button) == QStringLiteral("Готово") ? e->BtnOk : e->BtnCancel,
                              Qt::LeftButton);
        });
        EXPECT_FALSE(c->ShowEditWindow(false, 50, 50));
    }
    // A new chart accepted: true.
    WhenModal fresh([&](QWidget *w) {
        auto *e = qobject_cast<TFmKeldaChartEdt *>(w);
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Новый параметрический график"));
        QTest::mouseClick(e->BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(c->ShowEditWindow(true, 50, 50));
    TFmKeldaChartEdt::Beep = [] { QApplication::beep(); };
}
