/*
 * Draws one value per passport in TValuesCurve on three chart series: Series1 holds the values,
 * Series2 the optional set-points on SetsAxis, and Series3 null points that carry the bottom
 * labels. Index i means the same passport in Points and in each series, with X = i + 1, so the
 * series have to be rebuilt when the list changes. Adjust mode fills them with demo values. Work
 * mode fills them with null points, which PasspsChanged then updates in place from the polled
 * states. Settings reach the chart only through ApplyView, which ends with ChartResize because the
 * set-point axis is placed from the measured label heights.
 */
#include "Emo_TValuesCurve.h"

#include "Emo_main.h"
#include "Platform/Color.h"

#include <optional>

namespace pc = platform::chart;

namespace {

QColor qcolor(TColor c) { return platform::color::toQColor(c); }

// An index past the end of the series answers false, the same as a real point, so callers check
// the count first.
bool isNullAt(const pc::ChartSeries *s, int i) { return i < s->count() && s->data().isNull(i); }

// Point i of the series (X = i + 1) replaced by a real point or a null one.
void replacePoint(pc::ChartSeries *s, int i, bool real, double y, const QString &label) {
    // The old point goes first, so the series keeps one point per X and index i goes on matching
    // Points[i].
    if (i < s->count())
        s->remove(i);
    if (real) {
        s->add(i + 1, y, label, s->color());
        return;
    }
    // A null point keeps its height (the last good value).
    const int at = s->addNull(i + 1, label);
    // addNull takes no height, so it is written afterwards at the index addNull returned. The null
    // mark is set again after the height, so the point ends up null whatever setY does to it.
    s->data().setY(at, y);
    s->data().setNull(at, true);
    s->changedData();
}

} // namespace

TValuesCurve::TValuesCurve(QWidget *owner) : TframeValsCurve(owner) {
    // TVCGraph gives its colours no initial value, so the two graphs get theirs here: blue for the
    // values and red for the set-points, for lines and labels alike.
    GraphVals.LineColor = platform::color::clBlue;
    GraphVals.LblsFont.Color = platform::color::clBlue;
    GraphSets.LineColor = platform::color::clRed;
    GraphSets.LblsFont.Color = platform::color::clRed;
}

TValuesCurve::~TValuesCurve() = default;

void TValuesCurve::SetAdjustMode() {
    adjust_ = true;
    BuildDemoCurve();
}

void TValuesCurve::SetWorkMode() {
    // Makes the next PasspsChanged rewrite each point even where the state has not changed,
    // because the null curve built below no longer shows what the passports hold.
    refresh_ = true;
    adjust_ = false;
    BuildNullCurve();
}

void TValuesCurve::AlphaBlendChanged(bool enabled, uint8_t value) {
    // Only stores the two values for the accessors; nothing is redrawn here.
    alphaBlend_ = enabled;
    alphaValue_ = value;
}

void TValuesCurve::GetXMLControlData(pugi::xml_node node) {
    pugi::xml_node list = node.append_child("CurvePoints");
    for (const auto &p : Points) {
        pugi::xml_node e = list.append_child("Point");
        e.append_child("Passp").text().set(p->Passp.Head->GetPasspHeadStr().toUtf8().constData());
        // A point without a set-point writes no PasspSet element. The reader gets an empty text
        // for the missing child and leaves the head undefined, so the absence survives a save and
        // restore.
        if (!p->PasspSet.Head->GetUndefined())
            e.append_child("PasspSet").text().set(p->PasspSet.Head->GetPasspHeadStr().toUtf8().constData());
        e.append_child("BtmAxLbl").text().set(p->Label.toUtf8().constData());
    }
}

void TValuesCurve::SetXMLControlData(pugi::xml_node node) {
    // The old points go before the node is looked up, so a node without CurvePoints leaves an
    // empty list. The series are not touched here and have to be rebuilt afterwards.
    Points.clear();
    pugi::xml_node list = node.child("CurvePoints");
    if (!list)
        return;
    for (pugi::xml_node child : list.children()) {
        // Comments and stray text between the elements are skipped. The element's name is not
        // checked, so an element called anything becomes a point.
        if (child.type() != pugi::node_element)
            continue;
        auto p = std::make_unique<TCurvePoint>();
        auto text = [&](const char *name) { return QString::fromUtf8(child.child(name).text().as_string()); };
        if (const QString t = text("Passp"); !t.isEmpty())
            p->Passp.Head->SetPasspHeadStr(t);
        if (const QString t = text("PasspSet"); !t.isEmpty())
            p->PasspSet.Head->SetPasspHeadStr(t);
        p->Label = text("BtmAxLbl");
        Points.push_back(std::move(p));
    }
}

namespace {
// Property name and caption for the editor. The names have to match the Q_PROPERTY names in the
// header. The captions are Cyrillic and so are read as UTF-8, the names as Latin-1.
const char *const kProps[][2] = {
    {"PShowSettings", "Отображать уставки"},
    {"PAutoBottomAxisLabels", "Авт. подписи под нижней осью"},
    {"PLeftAxTitle", "Левая ось: заголовок"},
    {"PLeftAxTitleAngle", "Левая ось: угол наклона заголовка"},
    {"PLeftAxTitleFont", "Левая ось: шрифт заголовка"},
    {"PLeftAxLblsDec", "Левая ось: подписи - знаков после запятой"},
    {"PLeftAxLblsFont", "Левая ось: шрифт подписей"},
    {"PLeftAxScaleAuto", "Левая ось: автоматический масштаб"},
    {"PLeftAxScaleMin", "Левая ось: минимум"},
    {"PLeftAxScaleMax", "Левая ось: максимум"},
    {"PLeftAxScaleStep", "Левая ось: шаг"},
    {"PBtmAxTitle", "Нижняя ось: заголовок"},
    {"PBtmAxTitleAngle", "Нижняя ось: угол наклона заголовка"},
    {"PBtmAxTitleFont", "Нижняя ось: шрифт заголовка"},
    {"PBtmAxLblsFont", "Нижняя ось: шрифт подписей"},
    {"PBackColor", "Цвет фона"},
    {"PGrValsType", "График тек.зн-ий: тип"},
    {"PGrValsLineColor", "График тек.зн-ий: цвет линии"},
    {"PGrValsLineWidth", "График тек.зн-ий: толщина линии"},
    {"PGrValsPtrStyle", "График тек.зн-ий: Стиль точек"},
    {"PGrValsLblsDec", "График тек.зн-ий: подписи - знаков после запятой"},
    {"PGrValsLblsFont", "График тек.зн-ий: шрифт подписей"},
    {"PShowGraphSets", "Отображать график уставок"},
    {"PGrSetsType", "График уставок: тип"},
    {"PGrSetsLineColor", "График уставок: цвет линии"},
    {"PGrSetsLineWidth", "График уставок: толщина линии"},
    {"PGrSetsPtrStyle", "График уставок: Стиль точек"},
    {"PGrSetsLblsDec", "График уставок: подписи - знаков после запятой"},
    {"PGrSetsLblsFont", "График уставок: шрифт подписей"},
};
} // namespace

void TValuesCurve::GetPublishedMOPropList(TMOPropList &list) {
    for (const auto &p : kProps)
        list.AddProp(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
}

void TValuesCurve::GetStoredMOPropList(TMOPropList &list) {
    // The stored name is the property name without its leading P: p[0] + 1 turns "PBackColor" into
    // "BackColor". Renaming a property therefore changes the name it is stored under as well.
    for (const auto &p : kProps)
        list.AddProp(QString::fromLatin1(p[0]), QString::fromLatin1(p[0] + 1));
}

void TValuesCurve::AfterRestoreProperties(bool) {
    // The limits are restored one by one and their setters do not compare them, so a crossed pair
    // is settled here, before ApplyView hands it to the axis. A minimum of 150 with a maximum of
    // 100 becomes 100 and 100.
    if (!LeftAxis.ScaleAuto && LeftAxis.ScaleMin > LeftAxis.ScaleMax)
        LeftAxis.ScaleMin = LeftAxis.ScaleMax;
    ApplyView();
    // The demo labels are texts made with the decimals in force at the time, so they are made anew
    // after a change of settings. In work mode the series keep their points.
    if (adjust_)
        BuildDemoCurve();
}

void TValuesCurve::applyKind(pc::ChartSeries *s, TVCGraphType type) {
    // The kind is set only when it differs, so applying the view again does not switch a series
    // that already has the right kind.
    if (type == vcgtBar && s->kind() != pc::SeriesKind::Bar)
        s->setKind(pc::SeriesKind::Bar);
    else if (type == vcgtLine && s->kind() != pc::SeriesKind::Line)
        s->setKind(pc::SeriesKind::Line);
}

void TValuesCurve::ApplyView() {
    // ChartResize returns at once while the set-point series is inactive, so the small margin has
    // to be restored here; otherwise the room kept for the set-point labels would remain.
    if (!PShowSettings)
        Chart->setMarginTop(2);
    Series2->setActive(PShowSettings);

    pc::ChartAxis *left = Chart->leftAxis();
    left->setTitle(LeftAxis.Title.Text);
    left->setTitleAngle(LeftAxis.Title.Angle);
    left->setTitleFont(LeftAxis.Title.Font.toQFont());
    left->setTitleColor(qcolor(LeftAxis.Title.Font.Color));
    left->setValueFormat(emo::MakeValueFormat(LeftAxis.LblsDec));
    left->setLabelsFont(LeftAxis.LblsFont.toQFont());
    left->setLabelsColor(qcolor(LeftAxis.LblsFont.Color));
    left->setAutomatic(LeftAxis.ScaleAuto);
    // The stored limits are handed over only for a manual scale; under an automatic one they stay
    // in LeftAxis unused.
    if (!LeftAxis.ScaleAuto)
        left->setMinMax(LeftAxis.ScaleMin, LeftAxis.ScaleMax);
    left->setIncrement(LeftAxis.ScaleStep);

    pc::ChartAxis *bottom = Chart->bottomAxis();
    bottom->setTitle(BtmAxis.Title.Text);
    bottom->setTitleAngle(BtmAxis.Title.Angle);
    bottom->setTitleFont(BtmAxis.Title.Font.toQFont());
    bottom->setTitleColor(qcolor(BtmAxis.Title.Font.Color));
    bottom->setLabelsFont(BtmAxis.LblsFont.toQFont());
    bottom->setLabelsColor(qcolor(BtmAxis.LblsFont.Color));

    Chart->setColor(qcolor(PBackColor));

    applyKind(Series1, GraphVals.Type);
    Series1->setHorizAxis(pc::HorizAxis::Bottom);
    Series1->setHorizAxis(pc::HorizAxis::Top);
    const QColor valsColor = qcolor(GraphVals.LineColor);
    Series1->setColor(valsColor);
    if (Series1->kind() == pc::SeriesKind::Line) {
        Series1->setPenWidth(GraphVals.LineWidth);
        Series1->setPointerVisible(true);
        Series1->setPointerPenColor(valsColor);
        Series1->setPointerBrushColor(valsColor);
        // The pointer is two wider than the line so that it stands out from it: width 1 gives 3 by
        // 3.
        Series1->setPointerWidth(GraphVals.LineWidth + 2);
        Series1->setPointerHeight(GraphVals.LineWidth + 2);
        Series1->setPointerStyle(pc::PointerStyle(int(GraphVals.PtrStyle)));
    } else {
        Series1->setOutlineColor(valsColor);
        // For bars the line width is read as a percentage of bar width, so it is held within 1 to
        // 100; 250 gives 100.
        Series1->setBarWidthPercent(std::clamp(GraphVals.LineWidth, 1, 100));
    }

    pc::ChartAxis *top = Chart->topAxis();
    top->setValueFormat(emo::MakeValueFormat(GraphVals.LblsDec));
    top->setLabelsFont(GraphVals.LblsFont.toQFont());
    top->setLabelsColor(qcolor(GraphVals.LblsFont.Color));

    applyKind(Series2, GraphSets.Type);
    const QColor setsColor = qcolor(GraphSets.LineColor);
    Series2->setColor(setsColor);
    // The second curve is visible only when set-points are shown and their graph is wanted too.
    // With the graph off the series stays active, since its axis still shows the set-points, and
    // only its drawing is suppressed.
    const bool both = PShowSettings && PShowGraphSets;
    if (Series2->kind() == pc::SeriesKind::Line) {
        Series2->setPenVisible(both);
        Series2->setPointerVisible(both);
        Series2->setPenWidth(GraphSets.LineWidth);
        Series2->setPointerPenColor(setsColor);
        Series2->setPointerBrushColor(setsColor);
        Series2->setPointerWidth(GraphSets.LineWidth + 2);
        Series2->setPointerHeight(GraphSets.LineWidth + 2);
        Series2->setPointerStyle(pc::PointerStyle(int(GraphSets.PtrStyle)));
    } else {
        Series2->setOutlineVisible(both);
        Series2->setFillStyle(both ? pc::FillStyle::Solid : pc::FillStyle::None);
        // Undrawn set-point bars would still take their half of each place side by side;
        // overlapped, they leave the full width to the value bars.
        Chart->setMultiBar(both ? pc::MultiBar::SideBySide : pc::MultiBar::Overlapped);
        Series2->setOutlineColor(setsColor);
        Series2->setBarWidthPercent(std::clamp(GraphSets.LineWidth, 1, 100));
    }
    // The set-point series stays on its own axis above the top one.
    Series2->setCustomHorizAxis(SetsAxis);

    SetsAxis->setValueFormat(emo::MakeValueFormat(GraphSets.LblsDec));
    SetsAxis->setLabelsFont(GraphSets.LblsFont.toQFont());
    SetsAxis->setLabelsColor(qcolor(GraphSets.LblsFont.Color));

    const int n = int(Points.size());
    // The three horizontal axes get the same range, so a point's labels stand in one column. Half
    // a unit is added at both ends: three points at X 1 to 3 give 0.5 to 3.5. An empty list would
    // give the empty range 0.5 to 0.5, so it goes to automatic instead.
    for (pc::ChartAxis *a : {bottom, top, SetsAxis}) {
        if (n == 0)
            a->setAutomatic(true);
        else
            a->setMinMax(0.5, n + 0.5);
    }
    // Comes last because it measures labels whose fonts and formats were set above.
    ChartResize();
    Chart->scheduleRepaint();
}

QString TValuesCurve::bottomLabel(int i) const {
    // The index counts from zero and the automatic label from one, so i = 0 gives "1". The stored
    // label is read without a range check, so i must be below Points.size().
    return PAutoBottomAxisLabels ? QString::number(i + 1) : Points[size_t(i)]->Label;
}

void TValuesCurve::BuildNullCurve() {
    Series1->clear();
    Series2->clear();
    Series3->clear();
    for (int i = 0; i < int(Points.size()); ++i) {
        Series3->addNull(i + 1, bottomLabel(i));
        Series1->addNull(i + 1);
        // With set-points off Series2 stays empty, and PasspsChanged passes over it by its count.
        if (PShowSettings)
            Series2->addNull(i + 1);
    }
}

void TValuesCurve::BuildDemoCurve() {
    Series1->clear();
    Series2->clear();
    Series3->clear();
    const QString valsFormat = emo::MakeValueFormat(GraphVals.LblsDec);
    const QString setsFormat = emo::MakeValueFormat(GraphSets.LblsDec);
    for (int i = 0; i < int(Points.size()); ++i) {
        TCurvePoint &p = *Points[size_t(i)];
        // Writes the demo value into the passport itself, so it has to run before Value is read.
        emo::MakeDemoValue(p.Passp);
        const double v = p.Passp.Value;
        Series3->addNull(i + 1, bottomLabel(i));
        Series1->add(i + 1, v, emo::FormatValue(valsFormat, v), Series1->color());
        if (PShowSettings) {
            if (p.PasspSet.Head->GetUndefined()) {
                Series2->addNull(i + 1);
            } else {
                emo::MakeDemoValue(p.PasspSet);
                const double s = p.PasspSet.Value;
                // With the set-point graph off the point takes the height of the value, so it adds
                // no height of its own to the left axis, while its label still gives the
                // set-point. For a value of 40 and a set-point of 90 it stands at 40 and is
                // labelled 90.
                Series2->add(i + 1, PShowGraphSets ? s : v, emo::FormatValue(setsFormat, s), Series2->color());
            }
        }
    }
}

void TValuesCurve::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    for (auto &p : Points) {
        p->Passp.State = addProc(p->Passp.Head->PasspHead, pgNormal);
        // Set-points that are hidden or undefined are not registered, which matches PasspsChanged,
        // where they are not taken either.
        if (PShowSettings && !p->PasspSet.Head->GetUndefined())
            p->PasspSet.State = addProc(p->PasspSet.Head->PasspHead, pgNormal);
    }
}

void TValuesCurve::PasspsChanged(TPasGroup, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    // The formats made when a label is needed, once per call.
    std::optional<emo::ValueFormatter> valsFormat, setsFormat;
    auto valsText = [&](double v) {
        if (!valsFormat)
            valsFormat.emplace(emo::MakeValueFormat(GraphVals.LblsDec));
        return (*valsFormat)(v);
    };
    auto setsText = [&](double v) {
        if (!setsFormat)
            setsFormat.emplace(emo::MakeValueFormat(GraphSets.LblsDec));
        return (*setsFormat)(v);
    };
    // A passport the host gave no record for counts as not polled yet.
    auto take = [&](TEmoPassp &e) {
        if (!e.TakeState(getState)) {
            e.Copy = TPassp{};
            e.Copy.State = 254;
        }
    };
    // Points changed in place are told to the chart once at the end, as one change.
    bool changed = false;
    for (int i = 0; i < int(Points.size()); ++i) {
        TCurvePoint &p = *Points[size_t(i)];
        if (i >= Series1->count() || i >= Series3->count())
            break; // the series were not built for these points
        take(p.Passp);
        // Unchanged passports cost no chart work. The state is first taken into Copy and becomes
        // the current one only here, so the comparison sees old against new.
        if (refresh_ || p.Passp.DiffersFrom(p.Passp.Copy)) {
            p.Passp.UpdateFromState(p.Passp.Copy);
            changed = true;
            QString label;
            if (p.Passp.Good()) {
                label = valsText(p.Passp.Value);
                // Turning a null point into a real one needs a replacement; a point that is
                // already real only has its height changed.
                if (isNullAt(Series1, i))
                    replacePoint(Series1, i, true, p.Passp.Value, label);
                else
                    Series1->data().setY(i, p.Passp.Value);
                Series3->data().setY(i, p.Passp.Value);
                // Series3 follows the height of the value but must stay null, as it is there for
                // the bottom labels only.
                Series3->data().setNull(i, true);
            } else {
                label = p.Passp.ErrorMark();
                // Only the step from good to bad replaces the point. One that is already null
                // keeps its place and merely gets the new error mark below.
                if (!isNullAt(Series1, i))
                    replacePoint(Series1, i, false, p.Passp.Value, label);
            }
            Series1->data().setLabel(i, label);
        }
        // Series2 may be shorter than Points when it was built with set-points off.
        if (!PShowSettings || i >= Series2->count())
            continue;
        if (p.PasspSet.Head->GetUndefined()) {
            if (!isNullAt(Series2, i))
                replacePoint(Series2, i, false, p.Passp.Value, QString());
            continue;
        }
        take(p.PasspSet);
        if (refresh_ || p.PasspSet.DiffersFrom(p.PasspSet.Copy)) {
            p.PasspSet.UpdateFromState(p.PasspSet.Copy);
            changed = true;
            // Relies on the value passport having been updated earlier in this same pass.
            const double y = PShowGraphSets ? p.PasspSet.Value : p.Passp.Value;
            QString label;
            if (p.PasspSet.Good()) {
                label = setsText(p.PasspSet.Value);
                if (isNullAt(Series2, i))
                    replacePoint(Series2, i, true, y, label);
                Series2->data().setY(i, y);
            } else {
                label = p.PasspSet.ErrorMark();
                if (!isNullAt(Series2, i))
                    replacePoint(Series2, i, false, y, label);
            }
            Series2->data().setLabel(i, label);
        }
    }
    if (changed)
        for (pc::ChartSeries *s : {Series1, Series2, Series3})
            s->changedData();
    // One full pass is enough; from now on only differences are drawn.
    refresh_ = false;
}

void TValuesCurve::ChartResize() {
    if (!Series2->active())
        return;
    pc::ChartAxis *top = Chart->topAxis();
    pc::ChartAxis *bottom = Chart->bottomAxis();
    const int H = Chart->height();
    if (H <= 0)
        return;
    const int F = GraphVals.LblsFont.Size;
    const int topLabel = top->labelHeight(), topTick = top->tickExtent();
    const int setsLabel = SetsAxis->labelHeight(), setsTick = SetsAxis->tickExtent();
    // The margin is a percentage of the chart height. With H = 200, top labels 14 high, F = 8,
    // set-point labels 14 and ticks 4, it is 24 * 100 / 200 + 2 = 14.
    Chart->setMarginTop(int((topLabel - F + setsLabel + setsTick) * 100 / H + 2));
    // The bottom margin is a percentage too, so it is turned into pixels before being added to the
    // label, tick and title heights.
    const int B = int(bottom->labelHeight() + bottom->tickExtent() + bottom->titleSize() + Chart->marginBottom() * H * 0.01);
    const int divisor = H - setsLabel - setsTick - topLabel - topTick - B;
    if (divisor <= 0)
        return; // too small a chart: the axis stays where it was
    // The offset is a percentage of the height left for the plot, and negative so that the axis
    // lies above it. Continuing the example with top ticks of 4 and B = 24, the divisor is 140 and
    // the position 24 * -100 / 140, about -17.1.
    SetsAxis->setPositionPercent(double(2 * topLabel - F + topTick) * -100.0 / divisor);
}

void TValuesCurve::ChartBeforeDrawAxes() {
    // Puts the set-point series back on its own axis if it was moved to another; the comparison
    // avoids setting it again on each drawing.
    if (Series2->customHorizAxis() != SetsAxis)
        Series2->setCustomHorizAxis(SetsAxis);
}
