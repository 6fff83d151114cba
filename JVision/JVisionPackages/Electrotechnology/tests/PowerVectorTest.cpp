// The full power vector through the recording canvas, its values and hints, its size rule, its
// settings dialog and its round trip.
#include "AllPowerVector.h"
#include "AllPowerVectorCfg.h"
#include "EtMain.h"
#include "FramePassp.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "RecordingCanvas.h"
#include "Screenshot.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

using testing_support::FakeHost;
using testing_support::RecordingCanvas;

namespace {

// Holds one vector on a plain parent widget, with recP and recQ as the live records of P and Q. A
// test calls work() to bind the records, then deliver() to push states and values through them.
class VectorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(et::RegisterAllMnemoClasses(
            [](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
                return true;
            },
            &host));
        mimic.resize(300, 300);
        mimic.show();
        // The vector has the mimic as its Qt parent but is owned by v. Members are destroyed in
        // reverse order, so v, declared after mimic, deletes the vector before the parent could.
        v = std::make_unique<TAllPowerVector>(&mimic);
        v->resize(200, 200);
        // The two heads differ only in the last number, 10 or 11, and work() picks the record by
        // it.
        v->P().SetHead(TPasspHead{1, 1, 1, 10});
        v->Q().SetHead(TPasspHead{1, 1, 1, 11});
        v->show();
    }
    // Runs before the fixture's members are destroyed, so the host object still exists when the
    // package lets go of it.
    void TearDown() override { et::ReleaseHost(); }
    void work() {
        // The address of a record serves as the passport's handle. Identifier 10 gets recP and
        // whatever else is asked for gets recQ, and deliver() compares against the same addresses.
        v->AddAllPasspsToGroups([this](const TPasspHead &h, TPasGroup) {
            return reinterpret_cast<TPasspHandle>(h.PasspID == 10 ? &recP : &recQ);
        });
        v->SetWorkMode();
    }
    // Fills both records first and then reports them in one PasspsChanged call, so the vector sees
    // P and Q change together.
    void deliver(uint8_t sp, float p, uint8_t sq, float q) {
        recP.State = sp;
        recP.ValueType = 1;
        recP.Value.AsFloat = p;
        recQ.State = sq;
        recQ.ValueType = 1;
        recQ.Value.AsFloat = q;
        // The first callback copies out the record behind a handle, the second makes its error
        // text from the state: state 77 gives "Ошибка 77", which the hint test expects.
        v->PasspsChanged(
            pgNormal,
            [this](TPasspHandle h, TPassp &s) {
                s = h == reinterpret_cast<TPasspHandle>(&recP) ? recP : recQ;
                return true;
            },
            [this](TPasspHandle h) {
                return QStringLiteral("Ошибка ") + QString::number((h == reinterpret_cast<TPasspHandle>(&recP) ? recP : recQ).State);
            });
    }
    // The vector's line from the centre: its tip, or none.
    static std::optional<QPoint> tip(TAllPowerVector *o) {
        // Paints into a recording and takes the first MoveTo directly followed by a LineTo as the
        // vector. Writing the bound as i + 1 < size keeps an empty recording from wrapping the
        // unsigned index.
        RecordingCanvas canvas;
        o->Paint(canvas);
        for (size_t i = 0; i + 1 < canvas.recorded.size(); ++i)
            if (canvas.recorded[i].kind == testing_support::RecordedCall::MoveTo &&
                canvas.recorded[i + 1].kind == testing_support::RecordedCall::LineTo)
                return canvas.recorded[i + 1].points.back().toPoint();
        return std::nullopt;
    }
    FakeHost host;
    QWidget mimic;
    std::unique_ptr<TAllPowerVector> v;
    TPassp recP{}, recQ{};
};

TEST_F(VectorFixture, DirectionOfTheVector) {
    work();
    // W = H = 200, d = 1, cx = cy = 99, centre 99.5; r from the labels' font.
    RecordingCanvas canvas;
    // This first painting comes before any deliver(), so it serves both to measure the circle and
    // to show that no vector is drawn yet.
    v->Paint(canvas);
    int r = 0;
    // The left edge of the circle's box is the margin r left for the labels. It depends on the
    // font, so it is read from the drawing instead of being fixed here.
    for (const auto &c : canvas.recorded)
        if (c.kind == testing_support::RecordedCall::Ellipse)
            r = c.points[0].toPoint().x();
    ASSERT_GT(r, 0);
    // Expected length of the vector: with r = 15 it would be (200 - 30 - 3) * 0.5 = 83.5.
    const double L = (200 - 2 * r - 3) * 0.5;
    EXPECT_FALSE(tip(v.get())) << "no vector before the first values";
    struct Case {
        const char *what;
        float p, q;
        std::optional<double> angle;
    };
    // Only the angle differs between the cases, the length stays L: P = 100 and P = Q = 20 give
    // equally long vectors. P = 0 gives none, even with Q = 50.
    for (const Case &k : std::vector<Case>{{"P = 100, Q = 0 along the P axis", 100, 0, 0.0},
                                           {"P = -10, Q = -10 at -135 degrees", -10, -10, -3 * M_PI / 4},
                                           {"P = 0, Q = 50 gives no vector", 0, 50, std::nullopt},
                                           {"Q = P at 45 degrees", 20, 20, M_PI / 4}}) {
        SCOPED_TRACE(k.what);
        deliver(0, k.p, 0, k.q);
        const auto t = tip(v.get());
        // Must be an ASSERT that compares presence first, because the next check dereferences
        // k.angle whenever there is a tip.
        ASSERT_EQ(t.has_value(), k.angle.has_value());
        // The sine is subtracted because y grows downwards on the screen. With L = 83.5, Q = P at
        // 45 degrees ends near (158.5, 40.5) before rounding, to the upper right of the centre.
        if (t)
            EXPECT_EQ(*t, QPoint(et::RoundCoord(99.5 + L * std::cos(*k.angle)), et::RoundCoord(99.5 - L * std::sin(*k.angle))));
    }
    deliver(0, 100, 0, 0);
    testing_support::grabToPng(v.get(), "Electrotechnology_vector_work");
    // Set-up mode: 0.125 rad whatever the values.
    v->SetAdjustMode();
    // P = 100 and Q = 0 are still the last values and would give angle 0, so a tip at 0.125 rad
    // shows that they are ignored.
    EXPECT_EQ(*tip(v.get()), QPoint(et::RoundCoord(99.5 + L * std::cos(0.125)), et::RoundCoord(99.5 - L * std::sin(0.125))));
    testing_support::grabToPng(v.get(), "Electrotechnology_vector_setup");
}

TEST_F(VectorFixture, ErrorCodesAndHints) {
    work();
    struct Case {
        const char *what;
        uint8_t sp, sq;
        QStringList marks;
        QString hint;
    };
    // Equal codes collapse into one mark and one hint line; different codes keep both, P before Q.
    for (const Case &k : std::vector<Case>{
             {"77 and 77 give one text", 77, 77, {QStringLiteral("Ош77")}, QStringLiteral("Ошибка 77")},
             {"Q at 43 only", 0, 43, {QStringLiteral("Ош43")}, QStringLiteral("Ошибка 43")},
             {"two codes", 77, 43, {QStringLiteral("Ош77"), QStringLiteral("Ош43")}, QStringLiteral("Ошибка 77\nОшибка 43")},
         }) {
        SCOPED_TRACE(k.what);
        // Both values are 10, which would draw a vector at 45 degrees, so its absence comes from
        // the states alone.
        deliver(k.sp, 10, k.sq, 10);
        RecordingCanvas canvas;
        v->Paint(canvas);
        QStringList marks;
        // Only texts starting with "Ош" are collected, which leaves the axis labels out. The list
        // keeps the drawing order, so the comparison checks that too.
        for (const auto &c : canvas.recorded)
            if (c.kind == testing_support::RecordedCall::TextOut && c.text.startsWith(QStringLiteral("Ош")))
                marks << c.text;
        EXPECT_EQ(marks, k.marks);
        EXPECT_FALSE(tip(v.get()));
        EXPECT_TRUE(v->HintShown());
        EXPECT_EQ(v->HintText(), k.hint);
        if (k.sp == 77 && k.sq == 43)
            testing_support::grabToPng(v.get(), "Electrotechnology_vector_error");
    }
    // States of 0 take the hint away at once, without another painting.
    deliver(0, 10, 0, 10);
    EXPECT_FALSE(v->HintShown());
}

TEST_F(VectorFixture, SizeScaleAndProperties) {
    int notified = 0;
    v->MovingObject([&] { ++notified; });
    // Starts from a size that is not square; the base size change must bring both sides to 200 and
    // call the handler once.
    v->resize(200, 150);
    v->BaseSizeChanged(150, 200);
    EXPECT_EQ(v->size(), QSize(200, 200));
    EXPECT_EQ(notified, 1);
    // The size is already right, so the handler must not be called again.
    v->BaseSizeChanged(200, 200);
    EXPECT_EQ(notified, 1);

    // Scale 0.5 with axis width 1: thickness 0, the circle with a pen of width 0.
    v->ScaleChanged(0.5);
    RecordingCanvas canvas;
    v->Paint(canvas);
    bool ellipse = false;
    for (const auto &c : canvas.recorded) {
        // A band of thickness 0 has two equal x or two equal y coordinates.
        if (c.kind == testing_support::RecordedCall::FillRect)
            EXPECT_TRUE(c.points[0].x() == c.points[1].x() || c.points[0].y() == c.points[1].y()) << "empty axis bands";
        if (c.kind == testing_support::RecordedCall::Ellipse) {
            // Without this flag the pen check would pass unnoticed if no circle were drawn.
            ellipse = true;
            EXPECT_EQ(c.pen.Width, 0);
        }
    }
    EXPECT_TRUE(ellipse);
    // Widths below 1 are raised to 1, both for the negative value here and for the zero below.
    v->setProperty("PAxisWidth", -3);
    EXPECT_EQ(v->PAxisWidth(), 1);
    v->setProperty("PVectorWidth", 0);
    EXPECT_EQ(v->PVectorWidth(), 1);
    TMOPropList stored;
    v->GetStoredMOPropList(stored);
    // An ASSERT, since the next line reads the item at index 2 and relies on the list being
    // filled.
    ASSERT_EQ(stored.Count(), 9);
    EXPECT_EQ(stored.GetItem(2)->Text, QStringLiteral("AxisWidth"));
    // An undefined passport is not registered.
    TAllPowerVector lone(&mimic);
    // Only P gets a head, so the callback must run once, for P, and not for Q.
    lone.P().SetHead(TPasspHead{1, 1, 1, 10});
    int added = 0;
    lone.AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) {
        ++added;
        return TPasspHandle(nullptr);
    });
    EXPECT_EQ(added, 1);
}

TEST_F(VectorFixture, SettingsDialog) {
    // Answers the colour choice with a fixed colour, so the axis colour button works without a
    // real colour dialog.
    host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = 0x00FF00;
        return true;
    });
    {
        // With true the form opens in its adding state. Apply then writes to the object and turns
        // the form into the properties one, with Apply disabled until something changes.
        et::TfrmAllPowerVectorCfg form(v.get(), true);
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Добавление объекта \"Вектор полной мощности\""));
        EXPECT_TRUE(form.BtnApply->isEnabled());
        EXPECT_FALSE(form.ShpColorBack->isEnabled());
        testing_support::grabToPng(&form, "Electrotechnology_vector_cfg");
        form.RxSpEdVectorWidth->setValue(5);
        QTest::mouseClick(form.BtnApply, Qt::LeftButton);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства объекта \"Вектор полной мощности\""));
        EXPECT_FALSE(form.BtnApply->isEnabled());
        EXPECT_EQ(v->PVectorWidth(), 5);
    }
    // Apply, then Cancel: still true.
    testing_support::WhenModal answer([](QWidget *w) {
        // Runs while ShowEditWindow is blocked in its modal loop, so the answer has to be set up
        // before that call.
        auto *f = qobject_cast<et::TfrmAllPowerVectorCfg *>(w);
        ASSERT_TRUE(f);
        QTest::mouseClick(f->BtnAxisColor, Qt::LeftButton);
        QTest::mouseClick(f->BtnApply, Qt::LeftButton);
        QTest::mouseClick(f->BtnCncl, Qt::LeftButton);
    });
    EXPECT_TRUE(v->ShowEditWindow(false, 10, 10));
    // Shows that the clicks really took place, so the result above comes from them.
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(v->PAxisColor, TColor(0x00FF00));
    testing_support::WhenModal cancel([](QWidget *w) {
        QTest::mouseClick(qobject_cast<et::TfrmAllPowerVectorCfg *>(w)->BtnCncl, Qt::LeftButton);
    });
    // Cancel without an Apply before it must report that nothing changed.
    EXPECT_FALSE(v->ShowEditWindow(false, 10, 10));
}

TEST(EtRoundTrip, AllPowerVector) {
    testing_support::PackageUnderTest package(ELECTROTECHNOLOGY_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    FakeHost host;
    ASSERT_TRUE(package.registerWithHost(&host));
    const auto *cls = package.find(QStringLiteral("TAllPowerVector"));
    ASSERT_TRUE(cls);
    // The lambda sets the properties before the first save; the result holds the text of the first
    // save and that of the save after loading.
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        // The control is known here only as a TControl from the loaded package, so its values are
        // set by property name.
        c->property("PPasspActivePower").value<TPasspHeadObject *>()->SetPasspHeadStr(QStringLiteral("$01$01$05$0010"));
        c->property("PPasspReactivePower").value<TPasspHeadObject *>()->SetPasspHeadStr(QStringLiteral("$01$01$05$0011"));
        c->setProperty("PAxisWidth", 3);
        c->setProperty("PBackTransp", false);
        c->setProperty("PColorBack", QVariant::fromValue(TColor(0x102030)));
    });
    EXPECT_FALSE(trip.first.empty());
    EXPECT_EQ(trip.first, trip.second);
    // Equal texts alone would also pass if the passport were dropped from both saves, so its
    // presence is checked separately.
    EXPECT_NE(trip.first.find("$01$01$05$0011"), std::string::npos);
}

} // namespace
