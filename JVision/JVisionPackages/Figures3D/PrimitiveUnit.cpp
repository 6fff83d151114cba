/*
 * Keeps an off-screen rendered picture of a 3-D figure in a widget and chooses which picture to
 * show from the state of a linked passport. Drawing requests pass through render, which picks one
 * of the figure descriptions, to RenderingToBitamap, which has GLRenderClass fill picture_;
 * paintEvent only copies that picture. AddAllPasspsToGroups obtains the state handle and resets
 * the remembered value and status, and PasspsChanged then compares each new state with them to
 * switch figure, visibility or error picture. The XML pair saves and restores the options and
 * figures, and RenderPending tells the mode switches whether a first picture is still owed.
 */
#include "PrimitiveUnit.h"

#include "PrimitiveForm.h"

#include "Platform/Format/Format.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Log.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

using namespace figures3d;

namespace {

QString timeText(const TPassp &r) {
    const TDateTime t = JVMOI::FileTimeToDateTime(platform::toFileTime(r.Time));
    return QString::fromStdString(platform::format::formatDateTime("c", t));
}

// The text of a child element; nothing when the element is missing.
std::optional<QString> childText(pugi::xml_node node, const char *name) {
    const pugi::xml_node child = node.child(name);
    // A missing element and an empty one are different results: the first gives nullopt, the
    // second an empty string. SetXMLControlData stops at the first and accepts the second for text
    // fields.
    if (!child)
        return std::nullopt;
    return QString::fromUtf8(child.text().get());
}

// Reads a 32-bit number written either signed or unsigned. Missing, non-numeric or out-of-range
// text gives nullopt.
std::optional<int32_t> readInt(pugi::xml_node node, const char *name) {
    const std::optional<QString> t = childText(node, name);
    if (!t)
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t->trimmed().toLongLong(&ok);
    // The accepted range runs from the lowest signed to the highest unsigned 32-bit value, so a
    // colour saved in either notation loads.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return std::nullopt;
    // The conversion keeps the low 32 bits: 4294967295 and -1 both come back as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

std::optional<TVector3> readVector(pugi::xml_node node, const char *name) {
    const std::optional<QString> t = childText(node, name);
    if (!t)
        return std::nullopt;
    return TransStrToVect(*t);
}

std::optional<float> readFloat(pugi::xml_node node, const char *name) {
    const std::optional<QString> t = childText(node, name);
    if (!t)
        return std::nullopt;
    const std::optional<double> v = ReadReal(*t);
    if (!v)
        return std::nullopt;
    return static_cast<float>(*v);
}

// Appends the element even for empty text, so that childText finds it on loading and returns an
// empty string instead of nullopt.
void write(pugi::xml_node node, const char *name, const QString &text) {
    pugi::xml_node child = node.append_child(name);
    if (!text.isEmpty())
        child.text().set(text.toUtf8().constData());
}

} // namespace

// Starts hidden; SetAdjustMode, SetWorkMode or a passport state makes the object visible later.
TFigures3DBase::TFigures3DBase(QWidget *owner) : TControl(owner), passp_(new TPasspHeadObject(this)) {
    passp_->SetPasspType(2);
    passp_->SetStationID(0);
    DataFolder = CurrentDataFolder();
    resize(100, 100);
    // The rendered picture has transparent pixels around the figure, so the widget must not paint
    // a background of its own beneath them.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    hide();
}

TFigures3DBase::~TFigures3DBase() = default;

// ---------------------------------------------------------------------------------------------

void TFigures3DBase::GetPublishedMOPropList(TMOPropList &list) {
    // The first arguments must match the Q_PROPERTY names declared on the class; the second ones
    // are the captions.
    list.AddProp("PasspHead", QStringLiteral("Паспорт"));
    list.AddProp("F1MaterialAmb", QStringLiteral("Дифузный свет"));
    list.AddProp("F1MaterialDif", QStringLiteral("Рассеяный свет"));
    list.AddProp("F1PositinX", QStringLiteral("Позиция по Х"));
    list.AddProp("F1PositinY", QStringLiteral("Позиция по Y"));
    list.AddProp("F1PositinZ", QStringLiteral("Позиция по Z"));
    list.AddProp("F1ScaleX", QStringLiteral("Масштаб по Х"));
    list.AddProp("F1ScaleY", QStringLiteral("Масштаб по Y"));
    list.AddProp("F1ScaleZ", QStringLiteral("Масштаб по Z"));
    list.AddProp("AdOptsLightAmb", QStringLiteral("Свет. Рассеяный свет"));
    list.AddProp("AdOptsLightDif", QStringLiteral("Свет. Дифузный свет"));
    list.AddProp("F1LightPositinX", QStringLiteral("Свет. Позиция по Х"));
    list.AddProp("F1LightPositinY", QStringLiteral("Свет. Позиция по Y"));
    list.AddProp("F1LightPositinZ", QStringLiteral("Свет. Позиция по Z"));
}

// Adds nothing to the list; the options and figures are saved through GetXMLControlData instead.
void TFigures3DBase::GetStoredMOPropList(TMOPropList &) {}

// Draws the first figure from the restored properties, then clears NotRestored so that later size
// changes in BaseSizeChanged render again.
void TFigures3DBase::AfterRestoreProperties(bool) {
    render(1);
    NotRestored = false;
}

// ---------------------------------------------------------------------------------------------

void TFigures3DBase::GetXMLControlData(pugi::xml_node node) {
    try {
        node.append_attribute("ClassName") = "TFiguresBase";
        write(node, "PasspLink", QString::number(Options.PasspLink));
        write(node, "PasspHead", GetPasspHead());
        write(node, "LightAmb", QString::number(Options.LightAmb));
        write(node, "LightDif", QString::number(Options.LightDif));
        write(node, "LigthPosition", TransVectToStr(Options.LightPosition));
        write(node, "CameraPosition", TransVectToStr(Options.CameraPosition));
        pugi::xml_node figures = node.append_child("Figures");
        // Only the figures the link mode can show are saved: two for plTwoFigures, three for
        // plThreeFigures, and one for the others, which switch visibility or nothing at all.
        const int count = Options.PasspLink == plTwoFigures ? 2 : Options.PasspLink == plThreeFigures ? 3 : 1;
        for (int i = 0; i < count; ++i) {
            const TFigureProps &f = Figures[i];
            // Elements are named Figure0, Figure1 and so on, but the reader goes by their order
            // and ignores the names.
            pugi::xml_node e = figures.append_child(QStringLiteral("Figure%1").arg(i).toUtf8().constData());
            write(e, "FigureType", FigNameToStr(f.FigureType));
            write(e, "Direction", TransVectToStr(f.Direction));
            write(e, "Up", TransVectToStr(f.Up));
            write(e, "Position", TransVectToStr(f.Position));
            write(e, "Scale", TransVectToStr(f.Scale));
            write(e, "Stacks", QString::number(f.Stacks));
            write(e, "Slices", QString::number(f.Slices));
            write(e, "PolygonMode", QString::number(f.PolygonMode));
            // Shape-specific fields are written only for the matching type. The reader branches on
            // FigureType in the same way, so both lists of fields must change together.
            if (f.FigureType == tfBallon) {
                write(e, "BallonTop", TruncReal2(f.BallonTop));
                write(e, "BallonBottom", TruncReal2(f.BallonBottom));
            } else if (f.FigureType == tfTorus) {
                write(e, "Sides", QString::number(f.Sides));
                write(e, "Rings", QString::number(f.Rings));
                write(e, "MajorRadius", TruncReal2(f.MajorRadius));
                write(e, "MinorRadius", TruncReal2(f.MinorRadius));
            } else if (f.FigureType == tfCylinder) {
                write(e, "TopRadius", TruncReal2(f.TopRadius));
                write(e, "BottomRadius", TruncReal2(f.BottomRadius));
            }
            write(e, "FPAmbient", QString::number(f.FPAmbient));
            write(e, "FPDiffuse", QString::number(f.FPDiffuse));
            write(e, "TextureName", f.TextureName);
        }
    } catch (...) {
        // What was written so far stays.
    }
}

// Loads in a fixed sequence and stops at the first required element that is missing or unreadable.
// Fields assigned before that point keep their new values, the rest keep what they had, and no
// error is reported. Nothing is rendered here; AfterRestoreProperties does that.
void TFigures3DBase::SetXMLControlData(pugi::xml_node node) {
    const std::optional<int32_t> link = readInt(node, "PasspLink");
    if (!link)
        return;
    Options.PasspLink = static_cast<uint8_t>(*link);
    // A missing passport text counts as empty and does not stop the loading. SetPasspHead also
    // sets the cursor.
    SetPasspHead(childText(node, "PasspHead").value_or(QString()));
    const std::optional<int32_t> amb = readInt(node, "LightAmb");
    if (!amb)
        return;
    Options.LightAmb = *amb;
    const std::optional<int32_t> dif = readInt(node, "LightDif");
    if (!dif)
        return;
    Options.LightDif = *dif;
    const std::optional<TVector3> light = readVector(node, "LigthPosition");
    if (!light)
        return;
    Options.LightPosition = *light;
    const std::optional<TVector3> camera = readVector(node, "CameraPosition");
    if (!camera)
        return;
    Options.CameraPosition = *camera;

    int i = 0;
    // Takes at most three elements, the size of Figures; further ones are ignored.
    for (pugi::xml_node e = node.child("Figures").first_child(); e && i < 3; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        // The index advances only for elements, so a comment between two figures does not leave a
        // gap in the array.
        TFigureProps &f = Figures[i++];
        f.NewFigure = false;
        // The type has to be known before the shape-specific fields below are looked for.
        f.FigureType = StrToFigName(childText(e, "FigureType").value_or(QString()));
        const auto direction = readVector(e, "Direction");
        if (!direction)
            return;
        f.Direction = *direction;
        const auto up = readVector(e, "Up");
        if (!up)
            return;
        f.Up = *up;
        const auto position = readVector(e, "Position");
        if (!position)
            return;
        f.Position = *position;
        const auto scale = readVector(e, "Scale");
        if (!scale)
            return;
        f.Scale = *scale;
        const auto stacks = readInt(e, "Stacks");
        if (!stacks)
            return;
        f.Stacks = *stacks;
        const auto slices = readInt(e, "Slices");
        if (!slices)
            return;
        f.Slices = *slices;
        const auto mode = readInt(e, "PolygonMode");
        if (!mode)
            return;
        f.PolygonMode = static_cast<uint8_t>(*mode);
        if (f.FigureType == tfBallon) {
            const auto top = readFloat(e, "BallonTop");
            if (!top)
                return;
            f.BallonTop = *top;
            const auto bottom = readFloat(e, "BallonBottom");
            if (!bottom)
                return;
            f.BallonBottom = *bottom;
        } else if (f.FigureType == tfTorus) {
            const auto sides = readInt(e, "Sides");
            if (!sides)
                return;
            f.Sides = *sides;
            const auto rings = readInt(e, "Rings");
            if (!rings)
                return;
            f.Rings = *rings;
            const auto major = readFloat(e, "MajorRadius");
            if (!major)
                return;
            f.MajorRadius = *major;
            const auto minor = readFloat(e, "MinorRadius");
            if (!minor)
                return;
            f.MinorRadius = *minor;
        } else if (f.FigureType == tfCylinder) {
            const auto top = readFloat(e, "TopRadius");
            if (!top)
                return;
            f.TopRadius = *top;
            const auto bottom = readFloat(e, "BottomRadius");
            if (!bottom)
                return;
            f.BottomRadius = *bottom;
        }
        const auto amb2 = readInt(e, "FPAmbient");
        if (!amb2)
            return;
        f.FPAmbient = *amb2;
        const auto dif2 = readInt(e, "FPDiffuse");
        if (!dif2)
            return;
        f.FPDiffuse = *dif2;
        // The texture name is optional: without the element the figure keeps the name it already
        // has.
        if (const auto texture = childText(e, "TextureName"))
            f.TextureName = *texture;
    }
}

// ---------------------------------------------------------------------------------------------

void TFigures3DBase::MovingObject(const TCBMOMovedOrResized &notifier) {
    moved_ = notifier;
}

// Returns a pointer to the object's own head, not a copy, so a write through it changes this
// object. An unlinked object returns null.
TPasspHead *TFigures3DBase::GetPassp() {
    return Options.PasspLink != plNone ? &passp_->PasspHead : nullptr;
}

// Returns true only when the head was replaced. Null, an unlinked object, a value kind other than
// 2 or an identical passport all give false.
bool TFigures3DBase::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    if (!head || Options.PasspLink == plNone || valueKind != 2)
        return false;
    const TPasspHead &cur = passp_->PasspHead;
    // Three fields decide whether it is the same passport, while the copy below takes over the
    // whole structure.
    if (head->StationID == cur.StationID && head->PasspType == cur.PasspType && head->PasspID == cur.PasspID)
        return false;
    std::memcpy(&passp_->PasspHead, head, sizeof(TPasspHead));
    return true;
}

void TFigures3DBase::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (Options.PasspLink == plNone || !addProc)
        return;
    // The returned handle is what PasspsChanged later asks for its state; null means the
    // registration was refused, and the object then shows that as its hint.
    state_ = addProc(passp_->PasspHead, pgNormal);
    if (state_) {
        lastValue_[0] = 1;
        lastValue_[1] = lastValue_[2] = lastValue_[3] = 0;
        // Status 254 counts as bad, so the first good state is treated as a recovery and draws its
        // picture even if its value equals the preset 1.
        lastStatus_ = 254;
    } else {
        setHint(QStringLiteral("Паспорт не удалось добавить в группу опроса"));
        setOwnHint(true);
    }
}

// Compares the new state with the remembered one and changes the picture only on a difference.
// Statuses up to 4 count as good. Example with plVisibleAt1: status 2 followed by 7 shows the
// error picture, a following 9 changes nothing, and a following 1 with a true value renders figure
// 1 again and keeps it visible.
void TFigures3DBase::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                                   const TCBGetPasspErrorString &getErrorString) {
    if (!state_ || !getState)
        return;
    TPassp r{};
    if (!getState(state_, r))
        return;
    // A state has arrived, so it now decides the picture. Otherwise SetAdjustMode or SetWorkMode
    // would still draw figure 1 over it.
    RenderPending = false;
    // The value is discrete: only whether the first byte is nonzero matters.
    const bool v = r.Value.Bytes[0] != 0;
    const uint8_t s = r.State;
    const bool lv = lastValue_[0] != 0;
    const uint8_t ls = lastStatus_;
    const uint8_t k = Options.PasspLink;
    auto takeOver = [&]() {
        std::memcpy(lastValue_, r.Value.Bytes, 4);
        lastStatus_ = s;
    };

    // Nothing changed, so the picture is left alone and just the time in the hint moves on, unless
    // the object is showing a hint of its own.
    if (s == ls && v == lv) {
        if (!ownHint_)
            setHint(timeText(r));
        return;
    }
    // Right after registration the remembered status is 254, so a first status above 5 also takes
    // this path and leaves the picture as it is.
    if (ls > 5 && s > 5) {
        // Still bad: the state byte is kept, so the next state compares with a state.
        takeOver();
        return;
    }
    // Three-figure objects have a figure for bad states and skip the error picture for them, but a
    // zero passport ID leads here in every linked mode.
    if ((s > 4 && k != plThreeFigures) || (r.Head.PasspID == 0 && k != plNone)) {
        setHint(getErrorString ? getErrorString(state_) : QString());
        setOwnHint(true);
        showErrorPicture();
        // An object hidden by its value must still show the error.
        setVisible(true);
    } else {
        if (k == plNone)
            return;
        const QString valueHint = timeText(r) + (v ? QStringLiteral(" (True)") : QStringLiteral(" (False)"));
        const bool flip = v != lv;
        // A good state after a bad one (or the first after registration) shows what the value asks
        // for, whether or not the value flipped.
        const bool recovering = s <= 4 && ls > 4;
        if (recovering || flip) {
            switch (k) {
            case plVisibleAt1:
                // The error picture may have replaced the figure, so a recovery draws it anew. A
                // plain flip needs only the visibility, since the picture is still there.
                if (recovering)
                    render(1);
                setVisible(v);
                setHint(valueHint);
                break;
            case plVisibleAt0:
                if (recovering)
                    render(1);
                setVisible(!v);
                setHint(valueHint);
                break;
            default:
                setHint(valueHint);
                // With two or three figures a true value shows figure 1 and a false one figure 2.
                render(v ? 1 : 2);
                break;
            }
        } else if (k == plThreeFigures && s > 5) {
            // The remembered status is 5 or lower here, because two statuses above 5 in a row
            // returned earlier; the third figure is thus drawn on entering the bad state.
            render(3);
        }
    }
    // Remembered only after the comparison, as the base for the next call.
    takeOver();
    // showErrorPicture does not request a repaint itself, so the new picture reaches the screen
    // here.
    repaint();
}

// ---------------------------------------------------------------------------------------------

void TFigures3DBase::BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) {
    const double w = baseWidth * scale_, h = baseHeight * scale_;
    if (w == lastWidth_ && h == lastHeight_)
        return;
    // With the default rounding mode halves go to the even number: a base width of 101 at scale
    // 0.5 gives 50.5 and becomes 50.
    const int iw = static_cast<int>(std::nearbyint(w)), ih = static_cast<int>(std::nearbyint(h));
    resize(iw, ih);
    lastWidth_ = iw;
    lastHeight_ = ih;
    // Before the properties are restored there is nothing valid to draw; AfterRestoreProperties
    // renders at the size set here.
    if (!NotRestored)
        render(1);
}

// Stores the factor and redraws at the present size. The widget itself is resized by the next
// BaseSizeChanged, which multiplies by this factor.
void TFigures3DBase::ScaleChanged(double scale) {
    if (scale == scale_)
        return;
    scale_ = scale;
    render(1);
}

void TFigures3DBase::SetAdjustMode() {
    setVisible(true);
    // Draws figure 1 only while no picture has been made and no state has come in.
    if (Options.PasspLink != plNone && RenderPending)
        render(1);
}

// Returns true only when the editor accepted the changes. An exception from the editor is logged
// and counts as a refusal.
bool TFigures3DBase::ShowEditWindow(bool, int32_t x, int32_t y) {
    try {
        if (!TFigures3DPrimitiveForm::Edit(this, x, y))
            return false;
        NotRestored = false;
        return true;
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Figures3D: the primitive editor failed: ") + e.what());
    } catch (...) {
        platform::log::warning("Figures3D: the primitive editor failed");
    }
    return false;
}

void TFigures3DBase::SetWorkMode() {
    if (RenderPending)
        render(1);
    // A linked object gets the crDis cursor; for an unlinked one the widget's own cursor is
    // removed again below, so it inherits its parent's.
    JVMOI::SetControlCursor(this, Options.PasspLink != plNone ? JVMOI::crDis : 0);
    if (Options.PasspLink == plNone)
        unsetCursor();
    setVisible(true);
}

// ---------------------------------------------------------------------------------------------

void TFigures3DBase::RenderingToBitamap(const TFigureProps &props, const TAdditionalOptions &options) {
    // A widget without area has nothing to render; RenderPending stays as it is, so a later call
    // can still draw.
    if (width() < 1 || height() < 1)
        return;
    try {
        // The renderer object is created on first use and then reused.
        if (!GLRenderClass)
            CreateGLRenderClass();
        QString why;
        if (!GLRenderClass->render_primitive(width(), height(), props, options, picture_, rect(), &why)) {
            // The last picture stays; the reason is the hint.
            platform::log::warning("Figures3D: a primitive cannot be rendered: " + why.toStdString());
            setHint(QStringLiteral("Ошибка построения изображения: ") + why);
            return;
        }
        // Counts successes only. render reads this counter to find out whether the picture was
        // really replaced.
        ++renders_;
        RenderPending = false;
        update();
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Figures3D: a primitive cannot be rendered: ") + e.what());
        setHint(QStringLiteral("Ошибка построения изображения: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        platform::log::warning("Figures3D: a primitive cannot be rendered");
        setHint(QStringLiteral("Ошибка построения изображения"));
    }
}

void TFigures3DBase::render(int figure) {
    const int before = renders_;
    // The clamp keeps the index within the array: figure 1 uses element 0 and figure 3 element 2.
    RenderingToBitamap(Figures[std::clamp(figure, 1, 3) - 1], Options);
    // A failed rendering keeps the old picture, so shown_ must keep describing the old one too.
    if (renders_ != before)
        shown_ = static_cast<Shown>(figure);
}

void TFigures3DBase::showErrorPicture() {
    const QImage bmp = Figures3DBitmap(QStringLiteral("ERRBMP"));
    // Without an area or a loaded bitmap the previous picture and shown_ stay.
    if (width() < 1 || height() < 1 || bmp.isNull())
        return;
    picture_ = bmp.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    shown_ = ShowsError;
}

QString TFigures3DBase::GetPasspHead() const {
    return passp_->GetPasspHeadStr();
}

void TFigures3DBase::SetPasspHead(const QString &text) {
    passp_->SetPasspHeadStr(text);
    JVMOI::SetControlCursor(this, JVMOI::crDis);
}

// The text is always remembered, but it appears as tooltip only while ownHint_ is set; otherwise
// the tooltip is cleared.
void TFigures3DBase::setHint(const QString &text) {
    hint_ = text;
    setToolTip(ownHint_ ? hint_ : QString());
}

void TFigures3DBase::setOwnHint(bool on) {
    ownHint_ = on;
    setToolTip(ownHint_ ? hint_ : QString());
}

void TFigures3DBase::paintEvent(QPaintEvent *) {
    // Until the first successful rendering the widget stays fully transparent.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    platform::gdi::PainterCanvas canvas(painter);
    canvas.Draw(0, 0, picture_);
}

void TFigures3DBase::mousePressEvent(QMouseEvent *event) {
    // Only a right click on a linked object opens the passport information, and only if a picker
    // is present. Everything else goes to the base class.
    if (Options.PasspLink == plNone || event->button() != Qt::RightButton || !JVParamPicker) {
        TControl::mousePressEvent(event);
        return;
    }
    // Exceptions are stopped here because they must not pass through Qt's event dispatch.
    try {
        const QPoint p = mapToGlobal(event->position().toPoint());
        JVParamPicker->ShowPasspInfo(&passp_->PasspHead, p.x(), p.y());
    } catch (...) {
    }
}
