// The values curve: its chart after ApplyView, the built curves, the values taken from the host
// records, properties and ControlXML, the round trip and the settings dialog.
#include "ColorSquare.h"
#include "EmoTestSupport.h"
#include "Emo_FramePassp.h"
#include "Emo_TValuesCurve.h"
#include "Emo_TValuesCurveCfg.h"
#include "Emo_main.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include "Platform/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QVariant>

using emo_test::head;
using testing_support::LogCapture;
namespace pc = platform::chart;

namespace {

// Drives a TValuesCurve with fake host records and reads the results back from its chart series.
// The usual path is to build a curve with make, register its passports, enter work mode, which
// starts with null points, and then deliver records that turn into values, labels or error marks.
// The dialog tests edit the same curve through TfrmValuesCurveCfg, which keeps its own list of
// points until Apply or OK writes it back. The round trip test instead takes the class from the
// package file.
class CurveFixture : public emo_test::HostFixture {
  protected:
    // Point i gets passport 600 + i and, with sets, set-point passport 700 + i, so make(3, true)
    // gives 600 to 602 and 700 to 702, labelled Т1 to Т3. The points are in place before
    // AfterRestoreProperties, as they would be after loading. Later tests rely on these numbers.
    std::unique_ptr<TValuesCurve> make(int n, bool sets = false) {
        auto c = std::make_unique<TValuesCurve>(&mimic);
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<TCurvePoint>();
            p->Passp.Head->PasspHead = head(uint16_t(600 + i));
            if (sets)
                p->PasspSet.Head->PasspHead = head(uint16_t(700 + i));
            p->Label = QStringLiteral("Т%1").arg(i + 1);
            c->Points.push_back(std::move(p));
        }
        c->PShowSettings = sets;
        c->AfterRestoreProperties(false);
        c->show();
        return c;
    }
    void work(TValuesCurve *c) {
        c->AddAllPasspsToGroups(records.adder());
        c->SetWorkMode();
    }
    void deliver(TValuesCurve *c) { c->PasspsChanged(pgNormal, records.getter(), records.errorText()); }
    static QStringList labels(const pc::ChartSeries *s) {
        QStringList out;
        for (int i = 0; i < s->count(); ++i)
            out << s->data().label(i);
        return out;
    }
    // Gives one letter per point, n for a null point and r for a real one, so "rn" means that the
    // first point has a value and the second has none.
    static QString nulls(const pc::ChartSeries *s) {
        QString out;
        for (int i = 0; i < s->count(); ++i)
            out += s->data().isNull(i) ? QLatin1Char('n') : QLatin1Char('r');
        return out;
    }
};

TEST_F(CurveFixture, ApplyViewSetsTheAxes) {
    auto empty = make(0);
    for (pc::ChartAxis *a : {empty->Chart->bottomAxis(), empty->Chart->topAxis(), empty->SetsAxis})
        EXPECT_TRUE(a->automatic());
    EXPECT_EQ(empty->Chart->marginTop(), 2);
    // A curve without points must also get through work mode and a delivery, leaving its series
    // empty.
    empty->SetWorkMode();
    deliver(empty.get());
    EXPECT_EQ(empty->Series1->count(), 0);

    auto c = make(3, true);
    // The range leaves half a step on either side of the points, so three points give 0.5 to 3.5.
    // All three horizontal axes must agree, or the values, set-points and labels would not stand
    // above one another.
    for (pc::ChartAxis *a : {c->Chart->bottomAxis(), c->Chart->topAxis(), c->SetsAxis}) {
        EXPECT_FALSE(a->automatic());
        EXPECT_DOUBLE_EQ(a->minimum(), 0.5);
        EXPECT_DOUBLE_EQ(a->maximum(), 3.5);
    }
    EXPECT_TRUE(c->Series2->active());
    EXPECT_EQ(c->Series2->customHorizAxis(), c->SetsAxis);
    // The set-point axis from the measurements of the chart's fonts.
    QCoreApplication::processEvents();
    c->ApplyView();
    const int H = c->Chart->height();
    pc::ChartAxis *top = c->Chart->topAxis();
    pc::ChartAxis *bottom = c->Chart->bottomAxis();
    const int F = c->GraphVals.LblsFont.Size;
    // The margin is a percentage of the chart's height in whole numbers: with 40 pixels of labels
    // and ticks and a height of 300, 40 * 100 / 300 gives 13, and the 2 of the empty chart is
    // added to make 15. Multiplying before dividing matters, since 40 / 300 would be 0.
    const int margin = (top->labelHeight() - F + c->SetsAxis->labelHeight() + c->SetsAxis->tickExtent()) * 100 / H + 2;
    EXPECT_EQ(c->Chart->marginTop(), margin);
    // The bottom margin is a percentage too, so it is turned into pixels before it is added. The
    // sum is cut to a whole number once, at the end.
    const int B = int(bottom->labelHeight() + bottom->tickExtent() + bottom->titleSize() + c->Chart->marginBottom() * H * 0.01);
    // The offset is a negative percentage of the height left after the labels, ticks and bottom
    // space are taken off. With a top label height of 14, a font size of 9 and ticks of 4, the
    // offset is 2 * 14 - 9 + 4 = 23 pixels, which over a remaining height of 230 gives -10.
    const double position = double(2 * top->labelHeight() - F + top->tickExtent()) * -100.0 /
                            (H - c->SetsAxis->labelHeight() - c->SetsAxis->tickExtent() - top->labelHeight() -
                             top->tickExtent() - B);
    EXPECT_DOUBLE_EQ(c->SetsAxis->positionPercent(), position);
    EXPECT_LT(position, 0);

    // Labels too large for the chart's height: the axis stays where it was.
    c->GraphSets.LblsFont.Size = 72;
    c->BtmAxis.LblsFont.Size = 72;
    c->GraphVals.LblsFont.Size = 72;
    c->ApplyView();
    EXPECT_DOUBLE_EQ(c->SetsAxis->positionPercent(), position);
}

TEST_F(CurveFixture, NullAndDemoCurves) {
    auto c = make(3);
    c->SetWorkMode();
    // With automatic labels the points are numbered from 1, and before any record arrives all of
    // them are null.
    EXPECT_EQ(labels(c->Series3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(nulls(c->Series1), QStringLiteral("nnn"));
    c->PAutoBottomAxisLabels = false;
    c->Points[1]->Label.clear();
    // Clearing a Label notifies nobody, so the null curve is rebuilt by hand. With automatic
    // labels off, an empty label stays empty and is not replaced by the point's number.
    c->BuildNullCurve();
    EXPECT_EQ(labels(c->Series3), (QStringList{QStringLiteral("Т1"), QString(), QStringLiteral("Т3")}));

    info.UpMeasuringBorder = 50;
    info.DownMeasuringBorder = 10;
    // Demo values are random between the measuring borders, here from 10 up to but not including
    // 50. A fixed seed keeps the screenshots the same from run to run.
    emo::SeedDemoRandom(99);
    c->SetAdjustMode();
    testing_support::grabToPng(c.get(), "EmergencyObjects_curve_setup_nosets");
    c->PShowSettings = true;
    // Just the first point gets a set-point passport, so the demo set-point series must come out
    // as "rnn".
    c->Points[0]->PasspSet.Head->PasspHead = head(700);
    c->ApplyView();
    c->SetAdjustMode();
    EXPECT_TRUE(c->AdjustMode());
    EXPECT_EQ(nulls(c->Series1), QStringLiteral("rrr"));
    for (int i = 0; i < 3; ++i) {
        const double v = c->Series1->data().y(i);
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 50);
        EXPECT_EQ(c->Series1->data().label(i), emo::FormatValue(QStringLiteral("0.00"), v));
    }
    EXPECT_EQ(nulls(c->Series2), QStringLiteral("rnn"));
    // Without the set-point curve the set-point label stands over the value's height.
    EXPECT_DOUBLE_EQ(c->Series2->data().y(0), c->Series1->data().y(0));
    testing_support::grabToPng(c.get(), "EmergencyObjects_curve_setup");
}

TEST_F(CurveFixture, ValuesFromTheRecords) {
    auto c = make(2, true);
    c->Points[1]->PasspSet.Head->PasspHead = TPasspHead{0, 0, 0, 0};
    // The second values passport gets no record from the host.
    auto bind = [&] {
        // A null handle for 601 stands for a passport the host does not know. Passport 600 and the
        // set-point 700 are bound to real records, so each series has one point that can change
        // and one that cannot.
        c->AddAllPasspsToGroups([&](const TPasspHead &h, TPasGroup g) {
            return h.PasspID == 601 ? TPasspHandle(nullptr) : records.adder()(h, g);
        });
        c->SetWorkMode();
    };
    bind();
    // One delivery and what it must produce. The state and value go to record 600, and setState
    // and setValue to record 700. The label, y and setY fields describe the first point, while the
    // two null strings cover both points.
    struct Step {
        const char *what;
        uint8_t state;
        float value;
        uint8_t setState;
        float setValue;
        bool graphSets;
        QString label, setLabel;
        QString nulls, setNulls;
        double y, setY;
    };
    // The steps run in order on one curve and depend on each other. In the second, the record
    // holds 1 with state 77, yet y must still be 12.345, the height kept from the first step. The
    // float 12.345f lies slightly above 12.345, hence the label 12.35. A set-point label follows
    // the value's height, 12.345, until the last step gives the set-points their own curve at 60.
    const std::vector<Step> steps = {
        {"12.345 at 2 decimals", 0, 12.345f, 0, 50, false, QStringLiteral("12.35"), QStringLiteral("50.00"),
         QStringLiteral("rn"), QStringLiteral("rn"), 12.345, 12.345},
        {"77 is a mark and a null point", 77, 1, 0, 50, false, QStringLiteral("Ош77"), QStringLiteral("50.00"),
         QStringLiteral("nn"), QStringLiteral("rn"), 12.345, 12.345},
        {"good again", 0, 12.345f, 43, 50, false, QStringLiteral("12.35"), QStringLiteral("Ош43"), QStringLiteral("rn"),
         QStringLiteral("nn"), 12.345, 12.345},
        {"set-point curve", 0, 12.345f, 0, 60, true, QStringLiteral("12.35"), QStringLiteral("60.00"),
         QStringLiteral("rn"), QStringLiteral("rn"), 12.345, 60},
    };
    for (const Step &k : steps) {
        SCOPED_TRACE(k.what);
        // Switching the set-point curve changes the view, so it is applied first and the passports
        // are bound again before the next delivery.
        if (c->PShowGraphSets != k.graphSets) {
            c->PShowGraphSets = k.graphSets;
            c->ApplyView();
            bind();
        }
        records.set(head(600), k.state, k.value);
        records.set(head(700), k.setState, k.setValue);
        deliver(c.get());
        EXPECT_EQ(c->Series1->data().label(0), k.label);
        EXPECT_EQ(nulls(c->Series1), k.nulls);
        // The record holds a float and the chart a double, so the comparison needs a small
        // tolerance.
        EXPECT_NEAR(c->Series1->data().y(0), k.y, 1e-5);
        EXPECT_EQ(c->Series1->data().label(1), QStringLiteral("Ош254")) << "no record: not polled yet";
        EXPECT_EQ(c->Series2->data().label(0), k.setLabel);
        EXPECT_EQ(nulls(c->Series2), k.setNulls);
        // The height of a null set-point is left unchecked, which skips the third step.
        if (k.setNulls[0] == QLatin1Char('r'))
            EXPECT_NEAR(c->Series2->data().y(0), k.setY, 1e-5);
        if (k.state == 77)
            testing_support::grabToPng(c.get(), "EmergencyObjects_curve_error");
    }
    testing_support::grabToPng(c.get(), "EmergencyObjects_curve_work");
    // Without set-points their passports are not registered.
    c->PShowSettings = false;
    int registered = 0;
    c->AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) {
        ++registered;
        return TPasspHandle(nullptr);
    });
    // The two are the value passports 600 and 601. Point 0 still holds set-point 700, but it is
    // passed over while set-points are off.
    EXPECT_EQ(registered, 2);
}

TEST_F(CurveFixture, PropertiesAndKinds) {
    auto c = make(3);
    struct Clamp {
        const char *name;
        QVariant set, stored;
    };
    // Values out of range are stored as the nearest limit and not refused: 12 decimals become 8, a
    // width of 0 becomes 1, and negative angles, steps and decimals become 0.
    for (const Clamp &k : std::vector<Clamp>{{"PGrSetsLblsDec", 12, 8},
                                             {"PLeftAxTitleAngle", -90, 0},
                                             {"PGrValsLineWidth", 0, 1},
                                             {"PLeftAxScaleStep", -1.0, 0.0},
                                             {"PLeftAxLblsDec", -3, 0}}) {
        c->setProperty(k.name, k.set);
        EXPECT_EQ(c->property(k.name), k.stored) << k.name;
    }
    // The setters accept an inverted range one value at a time. AfterRestoreProperties then
    // settles it by lowering the minimum to the maximum, from 50 to 10, and the chart's axis must
    // get the same figure.
    c->SetPLeftAxScaleAuto(false);
    c->SetPLeftAxScaleMin(50);
    c->SetPLeftAxScaleMax(10);
    c->AfterRestoreProperties(false);
    EXPECT_DOUBLE_EQ(c->PLeftAxScaleMin(), 10);
    EXPECT_DOUBLE_EQ(c->Chart->leftAxis()->minimum(), 10);

    TMOPropList published, stored;
    c->GetPublishedMOPropList(published);
    c->GetStoredMOPropList(stored);
    ASSERT_EQ(published.Count(), 29);
    ASSERT_EQ(stored.Count(), 29);
    EXPECT_EQ(stored.GetItem(28)->Text, QStringLiteral("GrSetsLblsFont"));
    // A stored name without a matching Qt property gives index -1, which would mean that its value
    // could not be reached by name.
    for (int i = 0; i < stored.Count(); ++i)
        EXPECT_GE(c->metaObject()->indexOfProperty(stored.GetItem(i)->Name.toLatin1().constData()), 0);

    c->SetAdjustMode();
    // The labels carry the formatted random values, so equal labels after each change of kind show
    // that the data was carried over and not generated anew.
    const QStringList before = labels(c->Series1);
    c->SetPGrValsType(TValuesCurve::vcgtBar);
    c->ApplyView();
    EXPECT_EQ(c->Series1->kind(), pc::SeriesKind::Bar);
    EXPECT_EQ(labels(c->Series1), before);
    c->SetPGrValsType(TValuesCurve::vcgtLine);
    c->ApplyView();
    EXPECT_EQ(c->Series1->kind(), pc::SeriesKind::Line);
    EXPECT_EQ(labels(c->Series1), before);
    EXPECT_EQ(c->Series1->count(), 3);
}

TEST_F(CurveFixture, ControlXml) {
    // The last group of a passport is its id in hexadecimal: $0258 is 600 and $02BC is 700. The
    // third element has another name and no passport, yet it must still become a point, with its
    // label kept.
    const char *fixture = R"(<ControlXML><CurvePoints>
      <Point><Passp>$01$01$01$0258</Passp><PasspSet>$01$01$01$02BC</PasspSet><BtmAxLbl>Ua</BtmAxLbl></Point>
      <Point><Passp>$01$01$01$0259</Passp><BtmAxLbl></BtmAxLbl></Point>
      <Other><BtmAxLbl>без паспорта</BtmAxLbl></Other>
    </CurvePoints></ControlXML>)";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(fixture));
    auto c = make(0);
    c->SetXMLControlData(doc.child("ControlXML"));
    ASSERT_EQ(c->Points.size(), 3u);
    EXPECT_EQ(c->Points[0]->PasspSet.Head->PasspHead.PasspID, 0x2BC);
    EXPECT_TRUE(c->Points[1]->PasspSet.Head->GetUndefined());
    EXPECT_TRUE(c->Points[2]->Passp.Head->GetUndefined());
    EXPECT_EQ(c->Points[2]->Label, QStringLiteral("без паспорта"));
    int registered = 0;
    c->AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) {
        ++registered;
        return TPasspHandle(nullptr);
    });
    EXPECT_EQ(registered, 3) << "the undefined values passport is registered too";
    pugi::xml_document out;
    c->GetXMLControlData(out.append_child("ControlXML"));
    pugi::xml_node points = out.child("ControlXML").child("CurvePoints");
    EXPECT_EQ(std::distance(points.children().begin(), points.children().end()), 3);
    EXPECT_TRUE(points.first_child().child("PasspSet"));
    // An undefined set-point passport is left out of the saved XML, unlike an empty label.
    EXPECT_FALSE(points.first_child().next_sibling().child("PasspSet"));
    EXPECT_TRUE(points.first_child().next_sibling().child("BtmAxLbl")) << "written also when empty";
    // Without CurvePoints: no points.
    pugi::xml_document none;
    // Loading replaces the points and does not add to them, so a node without CurvePoints takes
    // the curve from three points to none.
    c->SetXMLControlData(none.append_child("ControlXML"));
    EXPECT_TRUE(c->Points.empty());
}

TEST(EmoRoundTrip, ValuesCurve) {
    testing_support::PackageUnderTest package(EMERGENCYOBJECTS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    testing_support::FakeHost host;
    host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/srv/project/"); });
    ASSERT_TRUE(package.registerWithHost(&host));
    const auto *cls = package.find(QStringLiteral("TValuesCurve"));
    ASSERT_TRUE(cls);
    const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *c) {
        c->setProperty("PShowSettings", true);
        c->setProperty("PLeftAxTitle", QStringLiteral("Напряжение, В"));
        c->setProperty("PLeftAxScaleAuto", false);
        c->setProperty("PLeftAxScaleMin", 200.5);
        c->setProperty("PLeftAxScaleMax", 250.0);
        c->setProperty("PGrSetsType", QVariant::fromValue(TValuesCurve::vcgtBar));
        c->setProperty("PGrValsPtrStyle", QVariant::fromValue(TValuesCurve::psDiamond));
        pugi::xml_document doc;
        auto pts = doc.append_child("ControlXML").append_child("CurvePoints");
        auto p = pts.append_child("Point");
        p.append_child("Passp").text().set("$01$01$01$0258");
        p.append_child("PasspSet").text().set("$01$01$01$02BC");
        p.append_child("BtmAxLbl").text().set("Ua");
        JVMOI::Supports<IMOXMLSaveRestore>(c)->SetXMLControlData(doc.child("ControlXML"));
    });
    // Two empty texts would also be equal, so the first save must have content.
    EXPECT_FALSE(trip.first.empty());
    EXPECT_EQ(trip.first, trip.second);
    // Equality alone would miss a property lost in both saves, so some values are looked up in the
    // text. Enum values must be saved by name, not by number.
    EXPECT_NE(trip.first.find("psDiamond"), std::string::npos) << trip.first;
    EXPECT_NE(trip.first.find("vcgtBar"), std::string::npos);
    EXPECT_NE(trip.first.find("<PasspSet>$01$01$01$02BC</PasspSet>"), std::string::npos);
}

TEST_F(CurveFixture, SettingsDialog) {
    TPasspHeadPtrList chosen;
    std::vector<TPasspHead> heads;
    // The host returns the address of a local list, so the dialog may read it but must not free
    // it. The tests change what is chosen by refilling the list before each trigger.
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [&](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &chosen; });
    auto c = make(2);
    emo::TfrmValuesCurveCfg form(c.get(), false);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства объекта \"Кривая значений\""));
    EXPECT_FALSE(form.BtnApply->isEnabled());
    ASSERT_EQ(form.ItemCount(), 2);
    EXPECT_EQ(form.Item(0)->text(0), QStringLiteral("T_WATER"));
    EXPECT_EQ(form.Selected(), form.Item(0));
    EXPECT_FALSE(form.framePspSet->isEnabled()) << "set-points are off";
    EXPECT_FALSE(form.GrpBoxLineSets->isEnabled());
    testing_support::grabToPng(&form, "EmergencyObjects_curve_cfg_passps");

    // Adding a present passport selects it; a new one is appended.
    heads = {head(601), head(650)};
    chosen = {&heads[0], &heads[1]};
    form.actAddCurvePoint->trigger();
    ASSERT_EQ(form.ItemCount(), 3);
    EXPECT_EQ(form.Selected(), form.Item(2));
    EXPECT_TRUE(form.BtnApply->isEnabled());
    // Assigning heads may move or overwrite its elements, so the pointers in chosen are taken
    // again afterwards.
    heads = {head(600)};
    chosen = {&heads[0]};
    form.actAddCurvePoint->trigger();
    EXPECT_EQ(form.ItemCount(), 3);
    EXPECT_EQ(form.Selected(), form.Item(0));

    // The set-point group: enabled with set-points; its line controls only with the set-point curve.
    form.ChBoxShowSettings->setChecked(true);
    EXPECT_TRUE(form.framePspSet->isEnabled());
    EXPECT_TRUE(form.GrpBoxLineSets->isEnabled());
    EXPECT_FALSE(form.RdBtnLineSets->isEnabled());
    EXPECT_TRUE(form.RxSpEdSetsLabelsDec->isEnabled());
    form.ChBoxShowSetsGraph->setChecked(true);
    // The decimals stay available while the set-point curve is off, because set-point labels are
    // shown without it.
    EXPECT_TRUE(form.RdBtnLineSets->isEnabled());
    form.ElTrTabs->setCurrentRow(2);
    testing_support::grabToPng(&form, "EmergencyObjects_curve_cfg_graphs");
    form.ChBoxShowSettings->setChecked(false);
    EXPECT_FALSE(form.GrpBoxSets->isEnabled());
    EXPECT_EQ(form.GrpBoxSets->palette().color(QPalette::WindowText),
              platform::gdi::ResolveColor(platform::color::systemColor(platform::color::InactiveCaption)));
    form.ElTrTabs->setCurrentRow(1);
    testing_support::grabToPng(&form, "EmergencyObjects_curve_cfg_axis");

    // The maximum below the minimum is refused.
    LogCapture log;
    form.ChBoxLeftAxisScaleAuto->setChecked(false);
    form.RxSpEdLeftAxisMin->setValue(50);
    form.RxSpEdLeftAxisMax->setValue(10);
    QTest::mouseClick(form.BtnApply, Qt::LeftButton);
    EXPECT_TRUE(log.contains("Кривая значений - Ошибка!: Максимум для левой оси задан меньше, чем минимум!"));
    EXPECT_FALSE(form.Applied());
    // The refusal writes nothing: the dialog lists three points, but the curve still has its two.
    EXPECT_EQ(c->Points.size(), 2u);
    form.RxSpEdLeftAxisMax->setValue(90);
    form.EdBottomAxisLabel->setText(QStringLiteral("первая"));
    QTest::mouseClick(form.BtnApply, Qt::LeftButton);
    EXPECT_TRUE(form.Applied());
    ASSERT_EQ(c->Points.size(), 3u);
    EXPECT_EQ(c->Points[2]->Passp.Head->PasspHead.PasspID, 650);
    EXPECT_EQ(c->Points[0]->Label, QStringLiteral("первая"));
    EXPECT_DOUBLE_EQ(c->LeftAxis.ScaleMax, 90);

    // Deleting the last point empties the frames.
    emo::TfrmValuesCurveCfg one(make(1).release(), false);
    // Deleting asks for confirmation, so the answer is queued before the action is triggered.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    one.actDelCurvePoint->trigger();
    EXPECT_EQ(one.ItemCount(), 0);
    EXPECT_EQ(one.framePsp->PasspHead().PasspID, 0);
    EXPECT_TRUE(one.EdBottomAxisLabel->text().isEmpty());
    EXPECT_FALSE(one.framePsp->isEnabled());
    EXPECT_FALSE(one.EdBottomAxisLabel->isEnabled());
}

// The points' order by the move tools and by a drag, the set-point frame's choice, and what the
// set-point group writes while its curve is off.
TEST_F(CurveFixture, SettingsDialogOrderAndSetPointGraph) {
    TPasspHead chosenHead = head(777);
    TPasspHeadPtrList chosen{&chosenHead};
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [&](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &chosen; });
    auto c = make(3, true);
    // These start values differ from what the test later enters in the dialog, a line of width 7,
    // so an unwanted write would show.
    c->GraphSets.Type = TValuesCurve::vcgtBar;
    c->GraphSets.LineWidth = 4;
    c->PShowGraphSets = false;
    c->PAutoBottomAxisLabels = false;
    emo::TfrmValuesCurveCfg form(c.get(), false);
    form.show();
    auto order = [&] {
        std::vector<int> ids;
        for (int r = 0; r < form.ItemCount(); ++r)
            ids.push_back(form.Item(r)->Point->Passp.Head->PasspHead.PasspID);
        return ids;
    };
    // Showing another point's passports leaves Apply as it was.
    form.ElTrCurvePoints->setCurrentItem(form.Item(1));
    form.ElTrCurvePoints->setCurrentItem(form.Item(0));
    EXPECT_FALSE(form.BtnApply->isEnabled());
    EXPECT_FALSE(form.actUp->isEnabled()) << "the first point cannot move up";
    EXPECT_TRUE(form.actDown->isEnabled());

    // A label typed for the first point moves down with it.
    form.EdBottomAxisLabel->setText(QStringLiteral("первая"));
    form.actDown->trigger();
    EXPECT_EQ(order(), (std::vector<int>{601, 600, 602}));
    EXPECT_EQ(form.Selected(), form.Item(1));
    EXPECT_TRUE(form.actUp->isEnabled());
    EXPECT_EQ(form.EdBottomAxisLabel->text(), QStringLiteral("первая"));
    QTest::mouseClick(form.BtnApply, Qt::LeftButton);
    // Apply must be off again here, or the check after the drag could not tell that the drag
    // enabled it.
    ASSERT_FALSE(form.BtnApply->isEnabled());

    // A drag to the end: the list's drop takes the item out and puts it back there.
    emo::TCurvePointsTree *tree = form.ElTrCurvePoints;
    QTreeWidgetItem *dragged = tree->currentItem();
    const auto before = tree->Order();
    tree->BeforeMove();
    // Taking row 1 out leaves two rows, so index 2 is the end and the order becomes 601, 602, 600.
    // Qt moves the current item elsewhere when it is taken out, so the dragged item is passed on
    // below and must end up selected again.
    tree->insertTopLevelItem(2, tree->takeTopLevelItem(1));
    tree->NotifyIfMoved(before, dragged);
    EXPECT_EQ(order(), (std::vector<int>{601, 602, 600}));
    EXPECT_EQ(form.Selected(), dragged) << "the dragged point stays selected";
    EXPECT_FALSE(form.actDown->isEnabled());
    EXPECT_TRUE(form.actUp->isEnabled());
    EXPECT_TRUE(form.BtnApply->isEnabled());
    EXPECT_EQ(form.EdBottomAxisLabel->text(), QStringLiteral("первая"));
    QTest::mouseClick(form.BtnApply, Qt::LeftButton);
    tree->NotifyIfMoved(tree->Order(), dragged);
    EXPECT_FALSE(form.BtnApply->isEnabled()) << "a drop that moved nothing changes nothing";

    // Choosing in the set-point frame enables Apply.
    QTest::mouseClick(form.framePspSet->BtnParamPicker, Qt::LeftButton);
    EXPECT_EQ(form.framePspSet->PasspHead().PasspID, 777);
    EXPECT_TRUE(form.BtnApply->isEnabled());

    // With the set-point curve off its look stays, its labels' decimals are written.
    EXPECT_FALSE(form.RxSpEdSetsWidth->isEnabled());
    EXPECT_TRUE(form.RxSpEdSetsLabelsDec->isEnabled());
    // Setting values from code works on disabled controls too, so this shows that writing back
    // skips the type and width itself and does not rely on the user being unable to change them.
    form.RxSpEdSetsWidth->setValue(7);
    form.RdBtnLineSets->setChecked(true);
    form.RxSpEdSetsLabelsDec->setValue(5);
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    EXPECT_EQ(c->GraphSets.Type, TValuesCurve::vcgtBar);
    EXPECT_EQ(c->GraphSets.LineWidth, 4);
    EXPECT_EQ(c->GraphSets.LblsDec, 5);
    ASSERT_EQ(c->Points.size(), 3u);
    EXPECT_EQ(c->Points[2]->Passp.Head->PasspHead.PasspID, 600);
    EXPECT_EQ(c->Points[2]->Label, QStringLiteral("первая"));
    EXPECT_EQ(c->Points[2]->PasspSet.Head->PasspHead.PasspID, 777);
    EXPECT_EQ(c->Points[0]->PasspSet.Head->PasspHead.PasspID, 701);
}

TEST_F(CurveFixture, OkWithoutChangesApplies) {
    auto c = make(2);
    c->GraphVals.PtrStyle = TValuesCurve::psSmallDot; // outside the dialog's list
    // The handler is set up before ShowEditWindow, which does not return until the dialog is
    // closed.
    testing_support::WhenModal ok([](QWidget *w) {
        auto *f = qobject_cast<emo::TfrmValuesCurveCfg *>(w);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->CmbBoxPointerStyle->currentIndex(), -1);
        QTest::mouseClick(f->BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(c->ShowEditWindow(false, 20, 20));
    // If no dialog had appeared, the checks inside the handler would have been skipped silently.
    EXPECT_TRUE(ok.ran());
    // The list has no entry for this style, so its index is -1. OK must keep the old style and not
    // store that index.
    EXPECT_EQ(c->GraphVals.PtrStyle, TValuesCurve::psSmallDot);
    EXPECT_EQ(c->Points.size(), 2u);
}

} // namespace
