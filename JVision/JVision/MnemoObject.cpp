/*
 * Wraps one control on a mimic. The constructor makes it through the class's meta-object, links it
 * back through its Tag and asks it for optional interfaces, which are tested for null before use.
 * Base position and size are kept unscaled: SetScale turns the size into pixels, and
 * MovedOrResized turns pixels back into base values. SaveToXML and LoadFromXML carry identity,
 * geometry, stored properties and the control's own data.
 */
#include "MnemoObject.h"

#include "JVSettings.h"
#include "MOClasses.h"
#include "MOProps.h"
#include "Mnemo.h"
#include "XmlFiles.h"

#include "CommonUnits/MiscFunc.h"

#include <QBuffer>
#include <cmath>
#include <functional>

namespace {
std::function<void(TMnemoObject *)> &movedHook() {
    static std::function<void(TMnemoObject *)> hook;
    return hook;
}
} // namespace

void SetMovedOrResizedHook(std::function<void(TMnemoObject *)> hook) { movedHook() = std::move(hook); }

// Halves go to the even neighbour: 10.5 gives 10, 11.5 gives 12. This holds while the floating
// point rounding mode is the default one.
int RoundCoord(double v) { return static_cast<int>(std::nearbyint(v)); }

TMnemoObject::TMnemoObject(TMOClass *cls, TMnemo *owner) : ID(TGUID::create()), Owner(owner) {
    if (!cls->ClassRef)
        throw EPackageError(("Класс '" + cls->ClassName + "' не зарегистрирован пакетом " + cls->FileName)
                                .toStdString());
    // newInstance finds just constructors marked Q_INVOKABLE and matches the argument by type
    // name, hence QWidget * in Q_ARG. It returns null when none fits.
    QObject *made = cls->ClassRef->newInstance(Q_ARG(QWidget *, owner));
    Control = qobject_cast<TControl *>(made);
    if (!Control) {
        delete made;
        throw EPackageError(("Не удалось создать объект класса " + cls->ClassName).toStdString());
    }
    // Kept as text, because saving, naming and the destructor look the class up in the catalogue
    // by it instead of holding a TMOClass pointer.
    className_ = QString::fromLatin1(Control->metaObject()->className());
    // Fonts are drawn at 96 pixels per inch whatever the screen.
    QFont font = Control->font();
    // pointSizeF is -1 for a font set in pixels, which is left as it is. 10 pt gives 10 × 96 / 72
    // = 13.33, so 13 pixels.
    if (font.pointSizeF() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0))));
        Control->setFont(font);
    }
    Control->SetTag(reinterpret_cast<qint64>(this));
    // Off the mimic until its caller places it.
    if (owner)
        owner->TakeOffMimic(Control);

    // Null from here on means that the control lacks the interface. The pointers are not owned and
    // go stale with the control.
    MOResize = JVMOI::Supports<IMOResize>(Control);
    MOAdjust = JVMOI::Supports<IMOAdjust>(Control);
    MOScale = JVMOI::Supports<IMOScale>(Control);
    MOProperties = JVMOI::Supports<IMOProperties>(Control);
    MOProperties_ = JVMOI::Supports<IMOProperties_>(Control);
    MOSaveRestore = JVMOI::Supports<IMOSaveRestore>(Control);
    MOFormTransparency = JVMOI::Supports<IMOFormTransparency>(Control);
    MOMnemoShowHide = JVMOI::Supports<IMOMnemoShowHide>(Control);
    if (auto *moving = JVMOI::Supports<IMOMovingObject>(Control))
        moving->MovingObject([this] { MovedOrResized(); });
    MOPassp = JVMOI::Supports<IMOPassp>(Control);
    MOXMLSaveRestore = JVMOI::Supports<IMOXMLSaveRestore>(Control);
    MOChangePassp = JVMOI::Supports<IMOChangePassp>(Control);
    MOPollingGroupsControl = JVMOI::Supports<IMOPollingGroupsControl>(Control);
    MOAlarms = JVMOI::Supports<IMOAlarms>(Control);
    MOPrint = JVMOI::Supports<IMOPrint>(Control);
    MOPlayback = JVMOI::Supports<IMOPlayback>(Control);
    if (MOFormTransparency)
        MOFormTransparency->AlphaBlendChanged(JVSettings().AlphaBlend, JVSettings().AlphaBlendValue);
}

TMnemoObject::~TMnemoObject() {
    MOResize = nullptr;
    MOAdjust = nullptr;
    MOScale = nullptr;
    MOProperties = nullptr;
    MOProperties_ = nullptr;
    MOSaveRestore = nullptr;
    MOFormTransparency = nullptr;
    MOMnemoShowHide = nullptr;
    MOPassp = nullptr;
    MOXMLSaveRestore = nullptr;
    MOChangePassp = nullptr;
    MOPollingGroupsControl = nullptr;
    MOAlarms = nullptr;
    MOPrint = nullptr;
    MOPlayback = nullptr;
    TMOClass *cls = LoadedMOClasses().FindByClassName(className_);
    if (Control) {
        // Cleared first, so that code running while the control is destroyed gets nullptr from Of.
        Control->SetTag(0);
        delete Control;
        Control = nullptr;
    }
    // Released after the control is gone, since the control's destructor is code of that package.
    if (cls)
        cls->ReleasePackage();
}

TMnemoObject *TMnemoObject::Of(const QObject *control) {
    const TControl *c = qobject_cast<const TControl *>(control);
    return c ? reinterpret_cast<TMnemoObject *>(c->Tag()) : nullptr;
}

void TMnemoObject::SetScale(double scale) {
    if (scale <= 0)
        scale = 1;
    if (MOScale) {
        MOScale->SetScale(scale);
    } else {
        // Worked out from the base size, not the present one, so repeated zooming adds up no
        // rounding: 15 wide at 0.5 is 7.5, drawn as 8, and at 1 it is 15 again. Position is left
        // to the caller.
        Control->resize(std::max(1, RoundCoord(BaseWidth * scale)), std::max(1, RoundCoord(BaseHeight * scale)));
    }
    if (MOResize)
        MOResize->ScaleChanged(scale);
}

void TMnemoObject::MovedOrResized() {
    const double scale = Owner ? Owner->EffectiveScale() : 1;
    // Here pixel rounding does enter the base values: a control 8 wide at 0.5 gets base width 16.
    // The effective scale must not be 0.
    BaseLeft = Control->x() / scale;
    BaseTop = Control->y() / scale;
    BaseWidth = Control->width() / scale;
    BaseHeight = Control->height() / scale;
    if (movedHook())
        movedHook()(this);
}

bool TMnemoObject::SaveToXML(pugi::xml_node controls) {
    const TMOClass *cls = LoadedMOClasses().FindByClassName(className_);
    if (!cls)
        throw EPackageError(("Не найден класс " + className_).toStdString());
    pugi::xml_node e = controls.append_child("Control");
    e.append_attribute("ClassID").set_value(jv::guidText(cls->ID).toUtf8().constData());
    jv::appendTextChild(e, "ID", jv::guidText(ID));
    jv::appendTextChild(e, "Left", jv::realText(BaseLeft));
    jv::appendTextChild(e, "Top", jv::realText(BaseTop));
    jv::appendTextChild(e, "Width", jv::realText(BaseWidth));
    jv::appendTextChild(e, "Height", jv::realText(BaseHeight));
    jv::appendTextChild(e, "Name", Name);
    pugi::xml_node props = e.append_child("Properties");
    if (MOProperties) {
        TMOPropList list;
        MOProperties->GetStoredMOPropList(list);
        jv::writeStoredProperties(Control, list, props);
        list.Clear();
    }
    if (MOXMLSaveRestore) {
        // A control that throws here loses its own data, but the rest of the element is kept.
        try {
            pugi::xml_node x = e.append_child("ControlXML");
            MOXMLSaveRestore->GetXMLControlData(x);
            if (!x.first_attribute() && !x.first_child())
                e.remove_child(x);
        } catch (...) {
        }
    }
    if (MOSaveRestore) {
        try {
            QByteArray bytes;
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadWrite);
            MOSaveRestore->GetControlData(stream);
            const QString hex = MemStreamToString(stream);
            e.append_child("ControlData").append_attribute("Data").set_value(hex.toLatin1().constData());
        } catch (...) {
        }
    }
    return true;
}

// Identity and geometry are parsed first, so a bad GUID or number throws before the control is
// moved or put on the mimic. Without identity the object keeps the GUID from its constructor.
void TMnemoObject::LoadFromXML(pugi::xml_node control, bool withIdentity) {
    if (MOProperties_)
        MOProperties_->BeforeRestoreProperties();
    if (withIdentity) {
        if (const auto id = jv::parseGuid(jv::childText(control, "ID")))
            ID = *id;
        else
            throw EConvertError(("'" + jv::childText(control, "ID") + "' is not a valid GUID value").toStdString());
    }
    auto real = [&](const char *name) {
        const QString text = jv::childText(control, name);
        const auto v = jv::parseReal(text);
        if (!v)
            throw EConvertError(("'" + text + "' is not a valid floating point value").toStdString());
        return *v;
    };
    BaseLeft = real("Left");
    BaseTop = real("Top");
    BaseWidth = real("Width");
    BaseHeight = real("Height");
    // RoundCoord would send a half to the even side; the nudge sends it up. At scale 1 a Left of
    // 10.5 becomes 10.50001 and is drawn at 11 instead of 10.
    if (std::fmod(BaseLeft, 1.0) == 0.5)
        BaseLeft += 0.00001;
    if (withIdentity)
        Name = OleVariantToString(jv::childValue(control, "Name"));
    // The counter runs per class and is raised before use: from 4, the next unnamed object ends in
    // 5.
    if (Name.isEmpty()) {
        if (TMOClass *cls = LoadedMOClasses().FindByClassName(className_))
            Name = cls->Name + QLatin1Char(' ') + QString::number(++cls->NameCounter);
    }
    const double scale = Owner ? Owner->EffectiveScale() : 1;
    Control->move(RoundCoord(BaseLeft * scale), RoundCoord(BaseTop * scale));
    SetScale(scale);
    if (MOResize)
        MOResize->BaseSizeChanged(RoundCoord(BaseHeight), RoundCoord(BaseWidth));
    if (Owner)
        Owner->PutOnMimic(Control);
    if (MOProperties)
        jv::readStoredProperties(Control, control.child("Properties"));
    if (MOXMLSaveRestore) {
        try {
            pugi::xml_node x = control.child("ControlXML");
            // SaveToXML drops an empty ControlXML, so an empty one is supplied here. The document
            // must outlive the call, because a pugixml node is just a handle into it.
            pugi::xml_document empty;
            if (!x)
                x = empty.append_child("ControlXML");
            MOXMLSaveRestore->SetXMLControlData(x);
        } catch (...) {
        }
    }
    if (MOSaveRestore) {
        try {
            QBuffer stream;
            StringToMemStream(QString::fromLatin1(control.child("ControlData").attribute("Data").value()), stream);
            stream.seek(0);
            MOSaveRestore->SetControlData(stream);
        } catch (...) {
        }
    }
    // Comes last, when properties, XML and binary data have been handed over.
    if (MOProperties)
        MOProperties->AfterRestoreProperties(false);
}
