/*
 * Shows the latest values of a set of parameters as a polygon on a radar chart and signals when
 * they leave the tolerance zone. RadarRefresh turns a configuration into axes, lines and colours
 * and fills the per-axis arrays of current values and zone bounds. PasspsChanged then polls the
 * host, stores each reading in Cfg and updates the arrays, captions and colours.
 * AddAllPasspsToGroups has to supply the handles first, otherwise a poll only sets a hint. The
 * chart's background colour doubles as the alarm state, which the menu code reads back.
 */
#include "KeldaRadar.h"

#include "KeldaRadarEdit.h"
#include "Pelko_main.h"

#include "Platform/Color.h"
#include "Platform/Format/Format.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

using namespace pelko;

TRadarCfg::TRadarCfg() {
    ColorInner = platform::color::clWhite;
    ColorOuter = platform::color::clBtnFace;
    ColorAxis = platform::color::clBtnShadow;
    ColorAlarm = platform::color::clRed;
}

TKeldaRadar::TKeldaRadar(QWidget *owner) : TControl(owner) {
    resize(260, 260);
    graph_ = new TQSpiderGraph(this);
    graph_->setGeometry(rect());
    graph_->polygonFill = true;
    graph_->backGround = bgColored;
    graph_->setShowMouseBox(false);
    menu_ = new QMenu(this);
    control_ = menu_->addAction(QStringLiteral("Контроль"));
    control_->setCheckable(true);
    control_->setChecked(true);
    reset_ = menu_->addAction(QStringLiteral("Сброс"));
    // triggered fires when the user picks the item, not when code calls setChecked.
    connect(control_, &QAction::triggered, this, [this] { DoControl(); });
    connect(reset_, &QAction::triggered, this, [this] { DoZoneReset(); });
    graph_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The graph covers the whole control and gets the right click, so the position is in its
    // coordinates. DoPopup may refuse the menu.
    connect(graph_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (DoPopup())
            menu_->popup(graph_->mapToGlobal(p));
    });
    RadarRefresh(Cfg);
}

TKeldaRadar::~TKeldaRadar() = default;

// No layout manages the graph, so its size is passed on by hand.
void TKeldaRadar::resizeEvent(QResizeEvent *e) {
    TControl::resizeEvent(e);
    graph_->setGeometry(rect());
}

void TKeldaRadar::setHint(const QString &text) {
    hint_ = text;
    graph_->setToolTip(text);
}

// code is written only on success, so callers can keep a default in it.
bool TKeldaRadar::Cipher(const TPasspHead &head, QString &code) {
    TPasspInfo info;
    if (!JVParamPicker || !JVParamPicker->GetPasspInfo(&head, &info))
        return false;
    code = info.Cipher;
    return true;
}

// Picks the number of decimals that yields the wanted significant digits, capped by
// FractionalDigits. With 3 and 6: 1.2345 has one integer digit, so d = 0 + 1 - 3 = -2 and the
// result is "1.23"; 0.01234 gives d = -4 and "0.0123". For 12345, d is 2 and no decimals are used,
// but the integer digits are all kept.
QString TKeldaRadar::FormatValue(float v, const TRadarCfg &c) {
    if (v == 0)
        return QStringLiteral("0");
    // Zero was handled above because its logarithm is minus infinity. Infinite and NaN values end
    // as "0" through the check below.
    const double lg = std::log10(std::fabs(static_cast<double>(v)));
    if (!std::isfinite(lg))
        return QStringLiteral("0");
    const auto d = static_cast<int8_t>(static_cast<int>(std::floor(lg)) + 1 - c.SignificantDigits);
    const int f = d >= 0 ? 0 : std::min<int>(-d, c.FractionalDigits);
    std::string mask = "0";
    if (f > 0)
        mask += "." + std::string(static_cast<size_t>(f), '0');
    // The mask has no thousands and no text: only the separator of the settings counts.
    static const platform::format::FormatSettings fs = [] {
        platform::format::FormatSettings s;
        s.decimalSeparator = '.';
        return s;
    }();
    return QString::fromStdString(platform::format::formatFloat(mask, static_cast<double>(v), fs));
}

void TKeldaRadar::RadarRefresh(const TRadarCfg &c) {
    const int n = static_cast<int>(c.Passports.size() & 0xFF);
    // With fewer than three axes nothing is applied and the chart keeps its previous look.
    if (n < 3)
        return;
    // The arrays must have one entry per axis. Setting the line indices to 255 makes the tests
    // against linesCount() below add new lines of the new length.
    if (n != graph_->axesCount()) {
        graph_->SetAxesCount(n);
        current_.assign(static_cast<size_t>(n), 0.0f);
        zoneMaxValues_.assign(static_cast<size_t>(n), 0.0f);
        zoneMinValues_.assign(static_cast<size_t>(n), 0.0f);
        lineCurrent_ = lineZoneMin_ = lineZoneMax_ = 255;
    }
    for (int i = 0; i < n; ++i) {
        const TRadarPassp &p = c.Passports[static_cast<size_t>(i)];
        zoneMaxValues_[static_cast<size_t>(i)] = c.ZoneMax;
        zoneMinValues_[static_cast<size_t>(i)] = c.ZoneMin;
        // A missing reading is drawn at the axis minimum, while its caption shows "?".
        current_[static_cast<size_t>(i)] = IsPseudoNull(p.LastValue) ? c.AxisMin : p.LastValue;
        TQSpiderAxe *a = graph_->GetAxesByIndex(i);
        a->SetAutoSizeMin(false);
        a->SetMin(c.AxisMin);
        a->SetAutoSizeMax(false);
        a->SetMax(c.AxisMax);
        QString code;
        // The single space stands for "no code": a known code T1 gives "T1: 12.3", otherwise the
        // caption is " 12.3".
        QString caption = c.ShowCipher && Cipher(p.State.Head, code) ? code : QStringLiteral(" ");
        if (caption != QLatin1String(" "))
            caption += QStringLiteral(": ");
        caption += IsPseudoNull(p.LastValue) ? QStringLiteral("?") : FormatValue(p.LastValue, c);
        a->caption = caption;
    }
    // The chart's lines: current values, zone maximum, zone minimum.
    if (lineCurrent_ >= graph_->linesCount()) {
        // A fresh chart has one empty placeholder line, which AddLine drops.
        lineCurrent_ = static_cast<uint8_t>(graph_->AddLine(current_));
    }
    if (TQSGLine *l = graph_->GetLinesByIndex(lineCurrent_)) {
        l->SetColor(platform::color::clLime);
        l->SetPenWidth(2);
        l->SetShowPoints(true);
        l->SetValues(current_);
    }
    // index is a reference to the member, so the number of a newly added line is remembered and
    // later refreshes reuse that line.
    auto zoneLine = [&](uint8_t &index, const std::vector<float> &values, const char *caption, float bound) {
        if (index >= graph_->linesCount())
            index = static_cast<uint8_t>(graph_->AddLine(values));
        else if (TQSGLine *l = graph_->GetLinesByIndex(index))
            l->SetValues(values);
        if (TQSGLine *l = graph_->GetLinesByIndex(index)) {
            l->caption = QString::fromUtf8(caption);
            l->SetColor(platform::color::clRed);
            l->SetPenWidth(1);
            // A bound on or beyond the end of the axis is hidden: on 0..100 a maximum of 80 is
            // drawn, one of 100 is not.
            l->visible = c.AxisMin < bound && bound < c.AxisMax;
        }
    };
    zoneLine(lineZoneMax_, zoneMaxValues_, "максимум", c.ZoneMax);
    zoneLine(lineZoneMin_, zoneMinValues_, "минимум", c.ZoneMin);
    graph_->backGroundColor = c.ColorOuter;
    graph_->polygonColor = c.ColorInner;
    graph_->axesColor = c.ColorAxis;
    graph_->setTitleCaption(c.Caption);
    graph_->axesFont = c.Font;
    // The title has to stand out from the axis captions: a plain font is made bold, one that is
    // already bold grows by 2.
    TFont title = c.Font;
    if (title.Style & fsBold)
        title.Size += 2;
    else
        title.Style |= fsBold;
    graph_->titleFont = title;
    graph_->repaint();
}

bool TKeldaRadar::ZoneExists() const {
    for (int i = 0; i < graph_->axesCount() && i < static_cast<int>(zoneMinValues_.size()); ++i) {
        const TQSpiderAxe *a = graph_->GetAxesByIndex(i);
        if (!(a->minimum <= zoneMinValues_[static_cast<size_t>(i)] && a->maximum >= zoneMaxValues_[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

// Both comparisons are strict, so a value of exactly 80 with a maximum of 80 is outside. A missing
// value is stored as the axis minimum and so counts as outside whenever the zone starts at or
// above that minimum.
bool TKeldaRadar::ZoneOk() const {
    for (size_t i = 0; i < current_.size(); ++i)
        if (!(zoneMinValues_[i] < current_[i] && current_[i] < zoneMaxValues_[i]))
            return false;
    return true;
}

void TKeldaRadar::AutoSetColor() {
    // Judges the present values afresh, unlike a poll, which reacts to values crossing a bound. It
    // can therefore bring back an alarm colour that was reset by hand.
    graph_->backGroundColor = ZoneExists() && !ZoneOk() && control_->isChecked() ? Cfg.ColorAlarm : Cfg.ColorOuter;
    graph_->update();
}

bool TKeldaRadar::DoPopup() {
    // With equal colours an alarm could not be told from the normal state, since the state is read
    // from the background colour.
    if (!ZoneExists() || Cfg.ColorOuter == Cfg.ColorAlarm)
        return false;
    reset_->setEnabled(control_->isChecked() && graph_->backGroundColor == Cfg.ColorAlarm);
    return true;
}

// Switching control on judges the current values at once; switching it off clears the alarm
// colour.
void TKeldaRadar::DoControl() {
    if (control_->isChecked()) {
        AutoSetColor();
    } else {
        graph_->backGroundColor = Cfg.ColorOuter;
        graph_->update();
    }
}

// Clears the colour without touching the values. A parameter that simply stays outside does not
// raise it again during polling; it has to come back in and leave once more.
void TKeldaRadar::DoZoneReset() {
    graph_->backGroundColor = Cfg.ColorOuter;
    graph_->update();
}

void TKeldaRadar::SetWorkMode() {
    if (control_->isChecked())
        AutoSetColor();
}

bool TKeldaRadar::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    const bool result = KeldaRadarEdt(this, adding, x, y);
    // Runs after a cancel too, because the editor can show its working copy on this chart;
    // applying Cfg again puts the saved settings back.
    RadarRefresh(Cfg);
    return result;
}

// ---------------------------------------------------------------------------------------------

void TKeldaRadar::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // A passport with ID 0 counts as not set and gets a null handle, which makes PasspsChanged
    // stop at its hint.
    for (TRadarPassp &p : Cfg.Passports)
        p.Handle = p.State.Head.PasspID != 0 && addProc ? addProc(p.State.Head, pgNormal) : nullptr;
}

void TKeldaRadar::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                                const TCBGetPasspErrorString &getErrorText) {
    if (group != pgNormal)
        return;
    // One missing handle is enough to stop the poll, leaving values and chart as they are.
    for (const TRadarPassp &p : Cfg.Passports)
        if (!p.Handle) {
            setHint(QStringLiteral("диаграмма не настроена"));
            return;
        }
    QString hint;
    QString errorName;
    for (TRadarPassp &p : Cfg.Passports) {
        TPassp copy{};
        // A failed read keeps the old State and LastValue. The "!" mark is sticky: later
        // parameters do not overwrite it, and in the end it replaces the collected texts with one
        // general message.
        if (!getState || !getState(p.Handle, copy)) {
            errorName = QStringLiteral("!");
            continue;
        }
        p.State = copy;
        // States from 10 upwards are treated as errors: the value becomes PSEUDO_NULL and, if the
        // code is known and no "!" is set, a line is added to the hint.
        if (copy.State < 10) {
            p.LastValue = copy.Value.AsFloat;
            continue;
        }
        QString code;
        if (Cipher(copy.Head, code)) {
            if (errorName != QLatin1String("!"))
                errorName = code;
        } else {
            errorName = QStringLiteral("!");
        }
        if (errorName != QLatin1String("!")) {
            if (!hint.isEmpty())
                hint += QStringLiteral("\n\r");
            hint += QStringLiteral("Ошибка параметра \"") + errorName + QStringLiteral("\": ") +
                    (getErrorText ? getErrorText(p.Handle) : QString());
        }
        p.LastValue = PSEUDO_NULL;
    }
    if (errorName == QLatin1String("!"))
        hint = QStringLiteral("Ошибка доступа к параметрам");
    // Set on each completed poll, so an empty text removes the hint of an error that has passed.
    setHint(hint);

    // The counts can differ, since RadarRefresh ignores configurations with fewer than three
    // passports.
    const int n = std::min<int>(graph_->axesCount(), static_cast<int>(Cfg.Passports.size()));
    bool anyChanged = false;
    const bool zoneExists = ZoneExists();
    for (int i = 0; i < n; ++i) {
        const float v = Cfg.Passports[static_cast<size_t>(i)].LastValue;
        float &cur = current_[static_cast<size_t>(i)];
        if (v == cur)
            continue;
        TQSpiderAxe *a = graph_->GetAxesByIndex(i);
        const float zmin = zoneMinValues_[static_cast<size_t>(i)], zmax = zoneMaxValues_[static_cast<size_t>(i)];
        const bool wasIn = zmin < cur && cur < zmax;
        // The plotted point is kept on the axis: 120 on 0..100 is drawn at 100. Taking min and max
        // first keeps clamp valid if the axis ends are reversed, because its lower bound must not
        // exceed the upper one.
        cur = IsPseudoNull(v) ? a->minimum : std::clamp(v, std::min(a->minimum, a->maximum), std::max(a->minimum, a->maximum));
        const bool isIn = zmin < cur && cur < zmax;
        anyChanged = true;
        // Reacts to the step from inside to outside, not to being outside, so a manual reset is
        // not undone by the next poll.
        if (wasIn && !isIn && control_->isChecked())
            graph_->backGroundColor = Cfg.ColorAlarm;
        // The background returns to normal when the last outside value comes back. Later axes
        // still hold the previous poll's values here; if two return together, the second one finds
        // the others inside and clears the colour.
        if (isIn && !wasIn) {
            bool othersIn = true;
            for (int k = 0; k < n; ++k)
                if (k != i && !(zoneMinValues_[static_cast<size_t>(k)] < current_[static_cast<size_t>(k)] &&
                                current_[static_cast<size_t>(k)] < zoneMaxValues_[static_cast<size_t>(k)]))
                    othersIn = false;
            if (othersIn)
                graph_->backGroundColor = Cfg.ColorOuter;
        }
        QString code, prefix;
        if (Cfg.ShowCipher && Cipher(Cfg.Passports[static_cast<size_t>(i)].State.Head, code))
            prefix = code + QStringLiteral(": ");
        // The range is tested before the zone, so the wider violation wins. On 0..100 with zone
        // 20..80 and three significant digits, 120 gives "120 > 100", 90 gives "90.0 > 80.0" and
        // 50 gives "50.0". The raw v is printed, not the clamped point.
        QString text;
        if (IsPseudoNull(v))
            text = QStringLiteral("?");
        else if (v < a->minimum)
            text = FormatValue(v, Cfg) + QStringLiteral(" < ") + FormatValue(a->minimum, Cfg);
        else if (v > a->maximum)
            text = FormatValue(v, Cfg) + QStringLiteral(" > ") + FormatValue(a->maximum, Cfg);
        else if (cur < zmin && zoneExists)
            text = FormatValue(v, Cfg) + QStringLiteral(" < ") + FormatValue(zmin, Cfg);
        else if (cur > zmax && zoneExists)
            text = FormatValue(v, Cfg) + QStringLiteral(" > ") + FormatValue(zmax, Cfg);
        else
            text = FormatValue(v, Cfg);
        a->caption = prefix + text;
    }
    bool allInRange = true;
    for (int i = 0; i < n; ++i) {
        const TQSpiderAxe *a = graph_->GetAxesByIndex(i);
        const float cur = current_[static_cast<size_t>(i)];
        // Strict on both ends, so clamped and missing values, which sit on an end of the axis,
        // turn the axes to the alarm colour. The control switch has no influence here.
        if (!(a->minimum < cur && cur < a->maximum))
            allInRange = false;
    }
    graph_->axesColor = allInRange ? Cfg.ColorAxis : Cfg.ColorAlarm;
    if (anyChanged)
        if (TQSGLine *l = graph_->GetLinesByIndex(lineCurrent_))
            l->SetValues(current_);
    // One repaint for the whole poll, with the mimic's.
    graph_->update();
}

// ---------------------------------------------------------------------------------------------
// ControlXML

void TKeldaRadar::GetXMLControlData(pugi::xml_node node) {
    // Element names and nesting must match SetXMLControlData. The zone bounds are stored as
    // ValueMin and ValueMax, and the passports as Pasp0, Pasp1 and so on, with AxisCount telling
    // how many to look for.
    pugi::xml_node cfg = node.append_child("RadarChart").append_child("Cfg");
    WriteInt(cfg, "AxisCount", static_cast<int64_t>(Cfg.Passports.size()));
    for (size_t i = 0; i < Cfg.Passports.size(); ++i) {
        const TPassp &s = Cfg.Passports[i].State;
        const std::string name = "Pasp" + std::to_string(i);
        pugi::xml_node p = cfg.append_child(name.c_str());
        WriteInt(p, "StationID", s.Head.StationID);
        WriteInt(p, "PassportType", s.Head.PasspType);
        WriteInt(p, "ValueType", s.ValueType);
        WriteInt(p, "PassportID", s.Head.PasspID);
        WriteInt(p, "GroupID", s.Head.GroupID);
    }
    WriteText(cfg, "Caption", Cfg.Caption);
    WriteReal(cfg, "AxisMin", Cfg.AxisMin);
    WriteReal(cfg, "AxisMax", Cfg.AxisMax);
    WriteReal(cfg, "ValueMin", Cfg.ZoneMin);
    WriteReal(cfg, "ValueMax", Cfg.ZoneMax);
    WriteColor(cfg, "ColorInner", Cfg.ColorInner);
    WriteColor(cfg, "ColorOuter", Cfg.ColorOuter);
    WriteColor(cfg, "ColorAlarm", Cfg.ColorAlarm);
    WriteColor(cfg, "ColorAxis", Cfg.ColorAxis);
    WriteInt(cfg, "SignificantDigits", Cfg.SignificantDigits);
    WriteInt(cfg, "FractionalDigits", Cfg.FractionalDigits);
    WriteBool(cfg, "ShowCipher", Cfg.ShowCipher);
    // The font sits in a Font element inside another Font element, and the reader descends twice
    // to reach it.
    WriteFont(cfg.append_child("Font"), "Font", Cfg.Font);
}

void TKeldaRadar::SetXMLControlData(pugi::xml_node node) {
    try {
        pugi::xml_node cfg = Child(Child(node, "RadarChart"), "Cfg");
        // The chart takes the count as 8 bits: a count beyond that is refused, not allocated.
        const auto count = static_cast<size_t>(ReadInt(cfg, "AxisCount", 0, 255));
        // resize keeps the entries that already exist, so a passport whose element is absent keeps
        // its previous settings.
        Cfg.Passports.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const std::string name = "Pasp" + std::to_string(i);
            pugi::xml_node p = cfg.child(name.c_str());
            if (!p)
                continue;
            TPassp &s = Cfg.Passports[i].State;
            s.Head.StationID = static_cast<uint8_t>(ReadInt(p, "StationID", 0, 255));
            s.Head.PasspType = static_cast<uint8_t>(ReadInt(p, "PassportType", 0, 255));
            s.ValueType = static_cast<uint8_t>(ReadInt(p, "ValueType", 0, 255));
            s.Head.PasspID = static_cast<uint16_t>(ReadInt(p, "PassportID", 0, 65535));
            s.Head.GroupID = static_cast<uint8_t>(ReadInt(p, "GroupID", 0, 255));
        }
        Cfg.AxisMin = static_cast<float>(ReadReal(cfg, "AxisMin"));
        Cfg.AxisMax = static_cast<float>(ReadReal(cfg, "AxisMax"));
        Cfg.ZoneMin = static_cast<float>(ReadReal(cfg, "ValueMin"));
        Cfg.ZoneMax = static_cast<float>(ReadReal(cfg, "ValueMax"));
        Cfg.Caption = ReadText(cfg, "Caption");
        Cfg.ColorInner = ReadColor(cfg, "ColorInner");
        Cfg.ColorOuter = ReadColor(cfg, "ColorOuter");
        Cfg.ColorAlarm = ReadColor(cfg, "ColorAlarm");
        Cfg.ColorAxis = ReadColor(cfg, "ColorAxis");
        Cfg.SignificantDigits = static_cast<uint8_t>(ReadInt(cfg, "SignificantDigits", 0, 255));
        Cfg.FractionalDigits = static_cast<uint8_t>(ReadInt(cfg, "FractionalDigits", 0, 255));
        Cfg.ShowCipher = ReadBool(cfg, "ShowCipher");
        pugi::xml_node f = Child(Child(cfg, "Font"), "Font");
        // Filled as a copy and assigned at the end: an error halfway leaves the old font whole,
        // while the fields above are taken over one at a time.
        TFont font = Cfg.Font;
        font.Name = ReadText(f, "Name");
        font.Size = static_cast<int>(ReadInt(f, "Size", -32768, 32767));
        font.Color = ReadColor(f, "Color");
        font.Style = TFontStyles::fromInt(static_cast<int>(ReadInt(f, "Style", 0, 15)));
        font.Charset = static_cast<int>(ReadInt(f, "Charset", 0, 255));
        Cfg.Font = font;
    } catch (const TReadError &) {
        // What was read stays; the chart follows it below.
    }
    // The order matters: RadarRefresh resets the background to ColorOuter, so the alarm colour has
    // to be worked out after it.
    RadarRefresh(Cfg);
    AutoSetColor();
}
