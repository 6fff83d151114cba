// The per-phase vector diagram: geometry, vectors, error codes and hints, the group binding, the
// values window, the settings dialog and the round trip.
#include "EtMain.h"
#include "FramePassp.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "PhaseDiagram.h"
#include "PhaseDiagramCfg.h"
#include "PhaseDiagramVals.h"
#include "RecordingCanvas.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <map>

using testing_support::FakeHost;
using testing_support::RecordingCanvas;

namespace {

// Drives a single diagram widget through its life without a real host. The tests give the slots
// passport heads, work() binds those heads to entries in records and starts work mode, deliver()
// writes values there and notifies the diagram, and paint() draws it so that the points in Phases
// can be compared with dirPoint() and iPoint(). That order matters, because a handle is the
// address of a records entry and exists only after work(). The window for values is shared between
// diagrams, so it is torn down after each test.
class PhaseFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(et::RegisterAllMnemoClasses(
            [](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
                return true;
            },
            &host));
        mimic.resize(400, 400);
        mimic.show();
        d = std::make_unique<TPhaseDiagram>(&mimic);
        // Height comes first here: 170 and 200 give a widget of QSize(200, 170), which
        // GeometryAndVectors checks.
        d->BaseSizeChanged(170, 200);
        d->show();
    }
    void TearDown() override {
        // The values window is not owned by the fixture, so without this call it could carry over
        // into the next test. It goes while the host is still registered.
        et::DestroyPhaseDiagramVals();
        et::ReleaseHost();
    }
    // Every slot defined: passport number 100 + slot index.
    void defineAll() {
        // Slot order is the contract for the whole file: phase k holds I, U, P, Q at 4k to 4k + 3,
        // and the angles AB, AC, BC are 12 to 14. Slot 7, for example, is Q of phase B and gets
        // passport 107.
        const auto all = d->Slots();
        for (size_t i = 0; i < all.size(); ++i)
            all[i]->SetHead(TPasspHead{1, 1, 1, uint16_t(100 + i)});
    }
    void work() {
        d->AddAllPasspsToGroups([this](const TPasspHead &h, TPasGroup) {
            // The handle is simply the address of the map entry, created here if absent. std::map
            // keeps its nodes in place, so later insertions do not invalidate handles already
            // given out.
            return reinterpret_cast<TPasspHandle>(&records[h.PasspID]);
        });
        d->SetWorkMode();
    }
    // Values by slot index (I, U, P, Q of A, B, C, then the angles); state 0 unless given.
    void deliver(const std::array<float, 15> &v, std::map<int, uint8_t> states = {}) {
        for (int i = 0; i < 15; ++i) {
            TPassp &r = records[uint16_t(100 + i)];
            // Slots not listed are put back to 0, so an error state from an earlier delivery does
            // not linger.
            r.State = states.count(i) ? states[i] : 0;
            r.ValueType = 1;
            r.Value.AsFloat = v[size_t(i)];
        }
        d->PasspsChanged(
            pgNormal,
            [this](TPasspHandle h, TPassp &s) {
                // The handle is looked up by address among the records, and the diagram receives a
                // copy of the entry. An address that matches none yields false.
                for (auto &[n, r] : records)
                    if (reinterpret_cast<TPasspHandle>(&r) == h) {
                        s = r;
                        return true;
                    }
                return false;
            },
            [this](TPasspHandle h) {
                // The text carries the map key, which is the passport number, so a hint shows
                // which slot it came from.
                for (auto &[n, r] : records)
                    if (reinterpret_cast<TPasspHandle>(&r) == h)
                        return QStringLiteral("Ошибка паспорта %1").arg(n);
                return QStringLiteral("Ошибка!");
            });
    }
    void paint() {
        RecordingCanvas canvas;
        d->Paint(canvas);
        shapes = canvas.Shapes();
    }
    // Angles run clockwise from straight up around the centre (100, 100), and y grows downwards,
    // hence the minus before the cosine. Length 100 at 120 degrees gives x = 100 + 87 and y = 100
    // + 50, so (187, 150), the end of phase B's axis.
    static QPoint dirPoint(double lengthPx, double t) {
        return QPoint(100 + et::RoundCoord(lengthPx * std::sin(t)), 100 - et::RoundCoord(lengthPx * std::cos(t)));
    }
    // The current's tip as the drawing rounds it: through gamma = pi - alpha - phi.
    static QPoint iPoint(double lengthPx, double alpha, double phi) {
        // sin(g) equals sin(alpha + phi) and cos(g) equals -cos(alpha + phi), so the direction is
        // that of dirPoint(). Only the floating-point path to the rounding differs, which can
        // shift a pixel. Length 50 with alpha 0 and phi 45 degrees gives (135, 65).
        const double g = M_PI - alpha - phi;
        return QPoint(100 + et::RoundCoord(lengthPx * std::sin(g)), 100 + et::RoundCoord(lengthPx * std::cos(g)));
    }
    FakeHost host;
    QWidget mimic;
    // Declared after mimic so that it is destroyed first. The widget is also a child of mimic,
    // which would otherwise delete it before the unique_ptr does.
    std::unique_ptr<TPhaseDiagram> d;
    std::map<uint16_t, TPassp> records;
    QStringList shapes;
};

TEST_F(PhaseFixture, GeometryAndVectors) {
    EXPECT_EQ(d->size(), QSize(200, 170));
    defineAll();
    work();
    paint();
    EXPECT_EQ(d->Phases[0].AxisStart, QPoint(100, 100));
    EXPECT_EQ(d->Phases[1].AxisEnd, QPoint(187, 150));
    EXPECT_EQ(d->Phases[2].AxisEnd, QPoint(13, 150));
    EXPECT_EQ(shapes.filter(QStringLiteral("lineto")).size(), 3) << "only the axes before the first values";

    // Angles undefined: 0, 120 and 240 degrees; currents on the voltages at half the radius.
    for (TETPassp *a : {&d->AngleAB, &d->AngleAC, &d->AngleBC})
        a->SetHead(TPasspHead{0, 0, 0, 0});
    // The zeros in the last three places must not be taken as angles: with undefined angle slots
    // the voltages are expected at 0, 120 and 240 degrees. Q = 0 makes phi zero, so each current
    // lies on its voltage.
    deliver({5, 230, 1000, 0, 5, 230, 1000, 0, 5, 230, 1000, 0, 0, 0, 0});
    paint();
    const double deg = M_PI / 180;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d->Phases[k].UPoints[1], dirPoint(100, 120 * k * deg)) << k;
        EXPECT_EQ(d->Phases[k].IPoints[1], iPoint(50, 120 * k * deg, 0)) << k;
    }
    testing_support::grabToPng(d.get(), "Electrotechnology_phases_work");

    struct Case {
        const char *what;
        std::array<float, 15> v;
        int phase;
        double uAngle, phi;
    };
    // The last three values are the angles AB, AC and BC. The first case has phi = atan(100 / 100)
    // = 45 degrees in phase A; the other two swap AB and AC, so B points to 240 degrees and C to
    // 120.
    const std::vector<Case> cases = {
        {"Q = P at 45 degrees", {5, 230, 100, 100, 5, 230, 100, 0, 5, 230, 100, 0, 120, 240, 120}, 0, 0, 45},
        {"reversed rotation: B to the lower left", {5, 230, 100, 0, 5, 230, 100, 0, 5, 230, 100, 0, 240, 120, 120}, 1,
         240, 0},
        {"reversed rotation: C to the lower right", {5, 230, 100, 0, 5, 230, 100, 0, 5, 230, 100, 0, 240, 120, 120}, 2,
         120, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The angle heads were cleared above, so the slots are defined again, and work() then
        // binds the new heads before values are delivered.
        defineAll();
        work();
        deliver(k.v);
        paint();
        EXPECT_EQ(d->Phases[k.phase].UPoints[1], dirPoint(100, k.uAngle * deg));
        EXPECT_EQ(d->Phases[k.phase].IPoints[1], iPoint(50, k.uAngle * deg, k.phi * deg));
        // The current lies in the direction of alpha + phi, within a pixel.
        const QPoint i = d->Phases[k.phase].IPoints[1], e = dirPoint(50, (k.uAngle + k.phi) * deg);
        // The two formulas round separately, so x and y may each be off by one pixel, which makes
        // a Manhattan distance of 2.
        EXPECT_LE((i - e).manhattanLength(), 2);
    }
    EXPECT_EQ(d->Phases[1].AxisEnd, QPoint(187, 150)) << "the axes keep their places";
}

TEST_F(PhaseFixture, ErrorCodeAndHint) {
    defineAll();
    work();
    // Entry 7 is Q of phase B. State 254 there replaces nothing in the U slot, so the voltage
    // vector can still be drawn.
    deliver({5, 230, 100, 0, 5, 230, 100, 0, 5, 230, 100, 0, 120, 240, 120}, {{7, 254}});
    RecordingCanvas canvas;
    d->Paint(canvas);
    QString code;
    QPoint at;
    for (const auto &c : canvas.recorded)
        if (c.kind == testing_support::RecordedCall::TextOut && c.text.startsWith(QStringLiteral("Ош"))) {
            code = c.text;
            at = c.points[0].toPoint();
        }
    EXPECT_EQ(code, QStringLiteral("Ош254"));
    const QRect r = d->Phases[1].LabelRect;
    // A null rectangle would make the position checks below meaningless, so the test stops here.
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(at, r.topLeft());
    // Centred on the middle of phase B's axis.
    EXPECT_NEAR(r.center().x(), (100 + 187) / 2.0, 1.5);
    EXPECT_NEAR(r.center().y(), (100 + 150) / 2.0, 1.5);
    EXPECT_NE(d->Phases[1].UPoints[1], QPoint()) << "U is still drawn";
    d->PointerAt(r.center());
    EXPECT_TRUE(d->HintShown());
    // 107 is 100 plus slot index 7: the hint names the passport that failed, through the second
    // callback of deliver().
    EXPECT_EQ(d->HintText(), QStringLiteral("Ошибка паспорта 107"));
    d->PointerAt(QPoint(1, 1));
    EXPECT_FALSE(d->HintShown());
    testing_support::grabToPng(d.get(), "Electrotechnology_phases_error");
}

TEST_F(PhaseFixture, SetUpDemonstration) {
    defineAll();
    d->SetAdjustMode();
    paint();
    // No values are delivered in this test; the diagram supplies its own in set-up mode. They
    // correspond to Q / P = 25 / 100, about 14 degrees, which puts the tip of A's current at (112,
    // 51).
    const double phi = std::atan2(25.0, 100.0);
    EXPECT_EQ(d->Phases[0].UPoints[1], dirPoint(100, 0));
    EXPECT_EQ(d->Phases[0].IPoints[1], iPoint(50, 0, phi));
    testing_support::grabToPng(d.get(), "Electrotechnology_phases_setup");
}

TEST_F(PhaseFixture, GroupBindingThroughThePicker) {
    std::vector<QString> asked;
    host.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [&](const QString &path, TPasspHead *h) {
        asked.push_back(path);
        // Returning 0 reports the name as not found and leaves the head untouched, so slot 12, the
        // angle AB, stays undefined.
        if (path.endsWith(QStringLiteral("\\Yab")))
            return 0;
        *h = TPasspHead{2, 1, 3, uint16_t(asked.size())};
        return 1;
    });
    d->PFromPasspGroup = true;
    d->PPasspGroupName = QStringLiteral("Паспорта\\Демо-станция\\Ввод 1");
    d->AfterRestoreProperties(false);
    ASSERT_EQ(asked.size(), 15u);
    EXPECT_EQ(asked[0], QStringLiteral("Паспорта\\Демо-станция\\Ввод 1\\Ia"));
    EXPECT_EQ(asked[14], QStringLiteral("Паспорта\\Демо-станция\\Ввод 1\\Ybc"));
    EXPECT_FALSE(d->AngleAB.Defined());
    EXPECT_EQ(d->Phases[0].PasspU.Head->PasspHead.PasspID, 2);
    work();
    // The 90 for angle AB is bait: that slot is undefined and skipped below, so phase B must stay
    // at 120 degrees.
    std::array<float, 15> v{5, 230, 100, 0, 5, 230, 100, 0, 5, 230, 100, 0, 90, 240, 120};
    for (int i = 0; i < 15; ++i) {
        const auto all = d->Slots();
        records[all[size_t(i)]->Head->PasspHead.PasspID].State = 0;
    }
    // Deliver through the group's numbers.
    for (int i = 0; i < 15; ++i) {
        TETPassp *s = d->Slots()[size_t(i)];
        if (!s->Defined())
            continue;
        TPassp &r = records[s->Head->PasspHead.PasspID];
        r.ValueType = 1;
        r.Value.AsFloat = v[size_t(i)];
    }
    d->PasspsChanged(
        pgNormal,
        [this](TPasspHandle h, TPassp &s) {
            // Handles were given out by work() as addresses of records entries, so they can be
            // read back directly.
            s = *reinterpret_cast<const TPassp *>(h);
            return true;
        },
        {});
    paint();
    EXPECT_EQ(d->Phases[1].UPoints[1], dirPoint(100, 120 * M_PI / 180)) << "no \\Yab: 120 degrees stay";
    // The stored list of a group-bound diagram holds no passports.
    TMOPropList stored;
    d->GetStoredMOPropList(stored);
    // The 15 passport slots are left out: the same diagram without a group stores 26 properties,
    // as SettingsDialog checks.
    EXPECT_EQ(stored.Count(), 11);
}

TEST_F(PhaseFixture, ValuesWindow) {
    defineAll();
    work();
    d->PShowFrmVals = false;
    d->Clicked(QPoint(50, 50));
    // Asking with false does not bring a window into being, so null shows that the click opened
    // none.
    EXPECT_EQ(et::PhaseDiagramVals(false), nullptr) << "no window with the switch off";
    d->PShowFrmVals = true;
    // A has P = Q = 100 and so an angle of 45 degrees, B has P = 0, and entry 11, Q of phase C,
    // carries error 43. Columns of the window are phases; rows 0, 1, 3 and 4 checked below are U,
    // I, Q and the angle.
    deliver({5.5f, 231.456f, 100, 100, 1, 220, 0, 5, 2, 200, 50, 10, 120, 240, 120}, {{11, 43}});
    d->Clicked(QPoint(50, 50));
    et::TfrmPhaseDiagramVals *w = et::PhaseDiagramVals(false);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Cell(0, 0), QStringLiteral("231.46"));
    EXPECT_EQ(w->Cell(1, 0), QStringLiteral("5.500"));
    EXPECT_EQ(w->Cell(4, 0), QStringLiteral("45.000"));
    EXPECT_TRUE(w->Cell(4, 1).isEmpty()) << "P = 0 leaves the angle cell";
    EXPECT_EQ(w->Cell(3, 2), QStringLiteral("Ош43"));
    // The angle is worked out from P and Q, so an error in Q leaves it blank as well.
    EXPECT_TRUE(w->Cell(4, 2).isEmpty());
    EXPECT_EQ(w->ElTrPDY->topLevelItem(0)->text(0), QStringLiteral("120.00"));
    testing_support::grabToPng(w, "Electrotechnology_phases_values");
    // A change while it shows the diagram refills it.
    deliver({5.5f, 230.0f, 100, 100, 1, 220, 0, 5, 2, 200, 50, 10, 120, 240, 120}, {{11, 43}});
    // No click came in between: the delivery alone updates the cell.
    EXPECT_EQ(w->Cell(0, 0), QStringLiteral("230.00"));
    // A second diagram takes the window over; set-up mode hides it.
    TPhaseDiagram other(&mimic);
    other.Clicked(QPoint(60, 60));
    EXPECT_EQ(w->Diagram(), &other);
    // This diagram has no passports, so the cell must lose the 230.00 of the previous one.
    EXPECT_TRUE(w->Cell(0, 0).isEmpty());
    // The diagram of the metering point's values window takes no click: the window stays as it is.
    TPhaseDiagram embedded(&mimic);
    TTUValueRec values[35]{};
    embedded.UseExternalValues(values);
    embedded.show();
    // A real mouse event is sent instead of calling Clicked(), so the widget's own handling of the
    // click is tested.
    QTest::mouseClick(&embedded, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Diagram(), &other);
    // The window now belongs to other, yet switching d to set-up mode hides it all the same.
    d->SetAdjustMode();
    EXPECT_FALSE(w->isVisible());
    // Takes the window down, so w must not be used from here on. The second call below checks that
    // repeating it with no window left does no harm.
    et::DeinitPackage();
    EXPECT_EQ(et::PhaseDiagramVals(false), nullptr);
    et::DeinitPackage();
}

TEST_F(PhaseFixture, SettingsDialog) {
    host.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [&](const QString &path, TPasspHead *h) {
        *h = TPasspHead{1, 1, 2, uint16_t(path.size())};
        return 1;
    });
    d->PFromPasspGroup = true;
    d->PPasspGroupName = QStringLiteral("Паспорта\\Ввод 1");
    {
        et::TfrmPhaseDiagramCfg form(d.get(), false);
        form.show();
        EXPECT_FALSE(form.BtnApply->isEnabled());
        EXPECT_FALSE(form.Frames[0]->BtnParamPicker->isEnabled()) << "choose buttons off with a group";
        // Group 2 comes from the handler above, so the frame shows the passport found through the
        // group path, not an empty slot.
        EXPECT_EQ(form.Frames[0]->Passp().GroupID, 2);
        testing_support::grabToPng(&form, "Electrotechnology_phases_cfg");
        form.ElTrTabs->setCurrentRow(1);
        testing_support::grabToPng(&form, "Electrotechnology_phases_cfg_phase");
        // Only the values-window switch: Apply stays off, OK still takes it over.
        form.ChBoxShowFrmVals->click();
        EXPECT_FALSE(form.BtnApply->isEnabled());
        // Unchecking the group keeps its passports, then stored one by one.
        form.ChBoxFromPasspGroup->click();
        EXPECT_TRUE(form.Frames[0]->BtnParamPicker->isEnabled());
        EXPECT_TRUE(form.BtnApply->isEnabled());
        // OK has to carry over both changes: the group switch and the values-window switch, which
        // alone did not enable Apply.
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
        EXPECT_TRUE(form.TakenOver());
    }
    EXPECT_FALSE(d->PFromPasspGroup);
    EXPECT_FALSE(d->PShowFrmVals);
    // The passport found through the group is now held by the slot itself, although the group
    // binding is off.
    EXPECT_EQ(d->Phases[0].PasspI.Head->PasspHead.GroupID, 2);
    TMOPropList stored;
    d->GetStoredMOPropList(stored);
    // 11 properties plus the 15 passports, which are stored singly once the group is off.
    EXPECT_EQ(stored.Count(), 26);
}

TEST(EtRoundTrip, PhaseDiagram) {
    // Here the class comes from the loaded package file and is reached by name through its
    // properties, not through the fixture's direct access.
    testing_support::PackageUnderTest package(ELECTROTECHNOLOGY_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    FakeHost host;
    host.handle<int32_t(const QString &, TPasspHead *)>("GetPasspByFullPath", [](const QString &, TPasspHead *h) {
        *h = TPasspHead{1, 1, 1, 9};
        return 1;
    });
    ASSERT_TRUE(package.registerWithHost(&host));
    const auto *cls = package.find(QStringLiteral("TPhaseDiagram"));
    ASSERT_TRUE(cls);
    for (bool group : {false, true}) {
        const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *c) {
            c->setProperty("PFromPasspGroup", group);
            c->setProperty("PPasspGroupName", QStringLiteral("Паспорта\\Демо-станция\\Ввод 1"));
            c->property("PPasspBU").value<TPasspHeadObject *>()->SetPasspHeadStr(QStringLiteral("$01$01$05$0021"));
            c->setProperty("PVectorsWidth", 3);
        });
        EXPECT_FALSE(trip.first.empty());
        // Text saved, loaded and saved again must be identical, so a property lost or altered on
        // loading shows up as a difference.
        EXPECT_EQ(trip.first, trip.second);
        // The passport of B's voltage is set in both rounds but must appear in the text only when
        // group is false; with a group it is left out.
        EXPECT_EQ(trip.first.find("PPasspBU") == std::string::npos, group) << trip.first;
    }
}

} // namespace
