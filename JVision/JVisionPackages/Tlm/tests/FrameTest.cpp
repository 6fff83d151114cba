// The chart frame: quantity and phase buttons, the series they build, the list and the caption.
#include "TlmTestSupport.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using tlmtest::Host;

namespace {

struct Frame {
    explicit Frame(TTlm_Frame::TUserKind kind = TTlm_Frame::ukTelemech) : host(tlmtest::fixturePoints()) {
        tlm.SetUserKind(kind);
        tlm.ChangeUserKind(kind);
        for (const auto &p : host.points)
            tlm.Items.push_back(tlmtest::itemOf(p));
        tlm.AssignList();
        tlm.resize(800, 500);
    }
    void press(QAction *a) { a->trigger(); }
    QStringList codes() const {
        QStringList c;
        tlm.FillParIdList(c);
        return c;
    }
    Host host;
    TTlm tlm{nullptr};
};

QAction *byName(TTlm &t, const QString &name) { return t.findChild<QAction *>(name); }

} // namespace

TEST(TlmFrame, ButtonsGiveTheCodesAndTheAxisModes) {
    const struct Case {
        TTlm_Frame::TUserKind kind;
        std::vector<const char *> pressed;
        QStringList codes;
        TTlm_Frame::TAxisMin axisMin;
        bool phasesEnabled;
    } cases[] = {
        {TTlm_Frame::ukTelemech, {}, {"Ia"}, TTlm_Frame::amnZero, true},
        {TTlm_Frame::ukAnalit, {}, {"Ia", "Ib", "Ic"}, TTlm_Frame::amnZero, true},
        // U after P with all phases: one phase again, automatic minimum.
        {TTlm_Frame::ukTelemech, {"ActP", "ActPhABC", "ActPhB", "ActPhC", "ActPhABC", "ActU"}, {"Ua"}, TTlm_Frame::amnAuto, true},
        {TTlm_Frame::ukTelemech, {"ActF"}, {"f"}, TTlm_Frame::amnAuto, false},
        // Power starts as the sum of phases for the telemechanic.
        {TTlm_Frame::ukTelemech, {"ActP"}, {"P"}, TTlm_Frame::amnZero, false},
        {TTlm_Frame::ukAnalit, {"ActP", "ActQ", "ActPhB"}, {"Pa", "Pc", "Qa", "Qc"}, TTlm_Frame::amnZero, true},
        {TTlm_Frame::ukTelemech, {"ActCos", "ActPhA", "ActPhB"}, {"Cosb"}, TTlm_Frame::amnAuto, true},
        {TTlm_Frame::ukTelemech, {"ActP", "ActS"}, {"P", "S"}, TTlm_Frame::amnZero, false},
    };
    for (const Case &c : cases) {
        Frame f(c.kind);
        f.tlm.chart()->leftAxis()->setMinMax(0, 100); // values above zero
        for (const char *name : c.pressed)
            f.press(byName(f.tlm, QString::fromLatin1(name)));
        EXPECT_EQ(f.codes(), c.codes) << c.pressed.size();
        if (!c.pressed.empty()) {
            EXPECT_EQ(f.tlm.GetAxisMin(), c.axisMin) << f.codes().join(',').toStdString();
            EXPECT_EQ(f.tlm.GetAxisMax(), TTlm_Frame::amxAuto);
        }
        EXPECT_EQ(f.tlm.ActPhA->isEnabled(), c.phasesEnabled) << f.codes().join(',').toStdString();
    }
}

TEST(TlmFrame, SeriesOfEachPointWithTheirColoursAndMarkers) {
    Frame f(TTlm_Frame::ukAnalit);
    f.press(f.tlm.ActP);
    f.press(f.tlm.ActQ);
    f.press(f.tlm.ActPhB); // P and Q with phases A and C
    TVSL *set = f.tlm.series();
    // Point 1 has Pa, Pc, Qa, Qc archived; point 2 no power at all; point 3 nothing archived.
    ASSERT_EQ(set->Count(), 4);
    const struct {
        const char *title;
        platform::chart::PointerStyle style;
        QColor fill;
        int half;
    } expected[] = {{"Pa", platform::chart::PointerStyle::DownTriangle, QColor(0xFF, 0xFF, 0x00), 3},
                    {"Pc", platform::chart::PointerStyle::DownTriangle, QColor(0xFF, 0x00, 0x00), 3},
                    {"Qa", platform::chart::PointerStyle::Rectangle, QColor(0xFF, 0xFF, 0x00), 2},
                    {"Qc", platform::chart::PointerStyle::Rectangle, QColor(0xFF, 0x00, 0x00), 2}};
    for (int i = 0; i < 4; ++i) {
        TVSeria *s = set->Seria(i);
        EXPECT_EQ(s->series()->title(), QString::fromLatin1(expected[i].title));
        EXPECT_EQ(s->Key, 0);
        EXPECT_EQ(s->DBName, tlmtest::kDb);
        EXPECT_EQ(s->series()->pointerStyle(), expected[i].style);
        EXPECT_EQ(s->series()->pointerBrushColor(), expected[i].fill) << expected[i].title;
        EXPECT_EQ(s->series()->color(), QColor(0xFF, 0, 0)) << "palette colour 0 is red";
        EXPECT_TRUE(s->series()->xDateTime());
        EXPECT_EQ(s->series()->data().order(), platform::chart::XOrder::None);
    }
    // The rows without series: the third point has nothing archived and is disabled.
    EXPECT_TRUE(f.tlm.checkList()->item(1)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(f.tlm.checkList()->item(2)->flags() & Qt::ItemIsEnabled);

    // Cos of phase B: rectangles with a green fill; S: triangles in the line colour.
    f.press(f.tlm.ActCos);
    f.press(f.tlm.ActPhA);
    f.press(f.tlm.ActPhC);
    f.press(f.tlm.ActPhB);
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Seria(0)->series()->title(), QStringLiteral("Cosb"));
    EXPECT_EQ(set->Seria(0)->series()->pointerBrushColor(), QColor(0, 0xFF, 0));
    f.press(f.tlm.ActS);
    f.press(f.tlm.ActPhABC);
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Seria(0)->series()->pointerStyle(), platform::chart::PointerStyle::Triangle);
    EXPECT_EQ(set->Seria(0)->series()->pointerBrushColor(), set->Seria(0)->series()->color());

    const struct {
        int index;
        TColor color;
    } palette[] = {{0, 0x0000FF}, {1, 0x008000}, {9, 0x0088FF}, {19, 0x000000}, {20, 0x0000FF}, {21, 0x008000}};
    for (const auto &p : palette)
        EXPECT_EQ(tlmPaletteColor(p.index), p.color) << p.index;
}

TEST(TlmFrame, ChangingTheSetKeepsUnchangedSeriesAndTheirPoints) {
    Frame f(TTlm_Frame::ukAnalit);
    f.tlm.ChangeChart();
    TVSL *set = f.tlm.series();
    ASSERT_EQ(set->Count(), 6); // Ia, Ib, Ic of two points
    set->Seria(0)->series()->add(45000.5, 1.0);
    set->Seria(0)->New = false;
    platform::chart::ChartSeries *kept = set->Seria(0)->series();
    f.press(f.tlm.ActPhC); // phase C off
    ASSERT_EQ(set->Count(), 4);
    EXPECT_EQ(set->Seria(0)->series(), kept);
    EXPECT_EQ(kept->count(), 1);
    EXPECT_FALSE(set->Seria(0)->New);
    f.press(f.tlm.ActPhC);
    ASSERT_EQ(set->Count(), 6);
    EXPECT_TRUE(set->Seria(4)->New); // the new one loads at the next cycle
    EXPECT_EQ(f.tlm.chart()->seriesCount(), 6);
    f.tlm.CleanChart();
    EXPECT_EQ(f.tlm.chart()->seriesCount(), 0);
}

TEST(TlmFrame, Captions) {
    const struct {
        std::vector<const char *> pressed;
        QString p, s, i;
        const char *caption;
    } cases[] = {
        {{}, {}, {}, "А", "  сила тока, А (фаза A)"},
        {{"ActPhB"}, {}, {}, {}, "  сила тока (фазы A, B)"},
        {{"ActP", "ActS"}, "кВт", {}, {}, "  мощность активная (кВт), полная "},
        {{"ActF"}, {}, {}, {}, "  частота "},
        {{"ActPhA"}, {}, {}, {}, "  параметр электроэнергии не задан"},
    };
    for (const auto &c : cases) {
        Frame f;
        f.tlm.UnitP = c.p;
        f.tlm.UnitS = c.s;
        f.tlm.UnitI = c.i;
        for (const char *name : c.pressed)
            byName(f.tlm, QString::fromLatin1(name))->trigger();
        f.tlm.ChartCaption();
        EXPECT_EQ(f.tlm.findChild<QLabel *>(QStringLiteral("LblChartTitle"))->text(), QString::fromUtf8(c.caption));
    }
}

TEST(TlmFrame, CheckListClicksWithCtrlAndAlt) {
    Frame f;
    f.tlm.ChangeChart();
    ASSERT_EQ(f.tlm.series()->Count(), 2);
    f.tlm.show();
    QListWidget *clb = f.tlm.checkList();
    auto checked = [&] {
        QString s;
        for (int i = 0; i < clb->count(); ++i)
            s += clb->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    };
    auto clickBox = [&](int row, Qt::KeyboardModifiers mods) {
        const QRect r = clb->visualItemRect(clb->item(row));
        QTest::mouseClick(clb->viewport(), Qt::LeftButton, mods, QPoint(r.left() + 10, r.center().y()));
    };
    ASSERT_EQ(clb->currentRow(), 0);
    // The check box of the selected row: a plain click checks it and shows its series.
    clickBox(0, {});
    EXPECT_EQ(checked(), QStringLiteral("x.."));
    EXPECT_TRUE(f.tlm.series()->Seria(0)->series()->active());
    EXPECT_FALSE(f.tlm.series()->Seria(1)->series()->active());
    // Unchecked with Ctrl: every row unchecked; checked with Ctrl: every row checked.
    clickBox(0, Qt::ControlModifier);
    EXPECT_EQ(checked(), QStringLiteral("..."));
    clickBox(0, Qt::ControlModifier);
    EXPECT_EQ(checked(), QStringLiteral("xxx"));
    // Alt: the click is undone and all rows are inverted.
    clickBox(1, Qt::AltModifier);
    EXPECT_EQ(checked(), QStringLiteral("..."));
    // The popup's actions.
    f.tlm.ActInvert->trigger();
    EXPECT_EQ(checked(), QStringLiteral("xxx"));
    f.tlm.ActUncheckAll->trigger();
    EXPECT_EQ(checked(), QStringLiteral("..."));
    // The selected row stays visible unchecked; its line is wider.
    clb->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    f.tlm.HighlightSeries();
    EXPECT_FALSE(f.tlm.series()->Seria(0)->series()->active());
    EXPECT_TRUE(f.tlm.series()->Seria(1)->series()->active());
    EXPECT_EQ(f.tlm.series()->Seria(1)->series()->penWidth(), 2);
}
