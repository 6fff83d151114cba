/*
 * Reads and writes the properties of a QObject as text through Qt's meta-object system. resolve
 * turns a name or two-part path into a PropRef, kindOf sorts the type of its last part, and
 * valueText and textValue convert by that kind. Text that does not convert ends as an empty
 * optional or false, before the property is written. The two stored-property functions apply this
 * to a list of names when saving and to the child elements when loading.
 */
#include "MOProps.h"

#include "JVMOI.h"
#include "XmlFiles.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <limits>

namespace jv {

namespace {

// A property of an object, or the sub-property of a gadget-typed property.
struct PropRef {
    // For a plain name prop is the target itself; for a path it is the holder and sub the target.
    // valid() must be checked before leaf() is used.
    QMetaProperty prop;      // the object's property
    QMetaProperty sub;       // the gadget's property for a path
    bool isPath = false;
    bool valid() const { return prop.isValid() && (!isPath || sub.isValid()); }
    const QMetaProperty &leaf() const { return isPath ? sub : prop; }
};

// Splits at the first dot: "Font.Size" looks up Font on the object and Size in the gadget type.
PropRef resolve(const QObject *object, const QString &path) {
    PropRef ref;
    if (!object)
        return ref;
    const QMetaObject *mo = object->metaObject();
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    const QByteArray head = (dot < 0 ? path : path.left(dot)).toLatin1();
    const int index = mo->indexOfProperty(head.constData());
    if (index < 0)
        return ref;
    ref.prop = mo->property(index);
    if (dot < 0)
        return ref;
    // Set before the sub-property is looked up. If that look-up fails, valid() is false and the
    // caller does not end up with the whole property instead.
    ref.isPath = true;
    const QMetaObject *gadget = ref.prop.metaType().metaObject();
    // Types that point to a QObject have a meta-object too, but the gadget calls work on the
    // value's own bytes and would misread a pointer.
    if (!gadget || (ref.prop.metaType().flags() & QMetaType::PointerToQObject))
        return ref;
    const int sub = gadget->indexOfProperty(path.mid(dot + 1).toLatin1().constData());
    if (sub >= 0)
        ref.sub = gadget->property(sub);
    return ref;
}

PropKind kindOf(const QMetaProperty &p) {
    if (!p.isValid())
        return PropKind::None;
    // Must come before the enumeration test, since a flag property reports itself as an
    // enumeration as well.
    if (p.isFlagType())
        return PropKind::Set;
    if (p.isEnumType())
        return PropKind::Enum;
    const QByteArray name = p.metaType().name();
    if (name == "TColor")
        return PropKind::Color;
    if (name == "TFont")
        return PropKind::Font;
    if (name == "TPasspHeadObject*")
        return PropKind::Passp;
    switch (p.metaType().id()) {
    case QMetaType::Bool: return PropKind::Bool;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char: return PropKind::Int;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: return PropKind::UInt;
    case QMetaType::LongLong: return PropKind::Int64;
    case QMetaType::Double:
    case QMetaType::Float: return PropKind::Real;
    case QMetaType::QString: return PropKind::String;
    default: return PropKind::None;
    }
}

// The value of the reference read from the object (the gadget's sub-property for a path).
QVariant readValue(const QObject *object, const PropRef &ref) {
    QVariant v = ref.prop.read(object);
    if (!ref.isPath || !v.isValid())
        return v;
    return ref.sub.readOnGadget(v.constData());
}

bool writeValue(QObject *object, const PropRef &ref, const QVariant &value) {
    if (!ref.isPath)
        return ref.prop.write(object, value);
    // The variant holds a copy of the gadget. The member is changed in that copy and the whole is
    // written back through the property's setter; without the last step the object would keep its
    // old value.
    QVariant whole = ref.prop.read(object);
    if (!whole.isValid())
        return false;
    if (!ref.sub.writeOnGadget(whole.data(), value))
        return false;
    return ref.prop.write(object, whole);
}

QString enumText(const QMetaProperty &p, const QVariant &v) {
    const QMetaEnum e = p.enumerator();
    const int value = v.toInt();
    // Qt joins flag names with "|" and the stored text uses commas, so A|B is written as A,B.
    if (p.isFlagType())
        return QString::fromLatin1(e.valueToKeys(value)).replace(QLatin1Char('|'), QLatin1Char(','));
    const char *key = e.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

std::optional<int> enumValue(const QMetaProperty &p, const QString &text) {
    const QMetaEnum e = p.enumerator();
    // Tries the exact identifier first and then any letter case, so two keys that differ just in
    // case are still told apart.
    auto keyValue = [&](const QString &key) -> std::optional<int> {
        bool ok = false;
        const int v = e.keyToValue(key.toLatin1().constData(), &ok);
        if (ok)
            return v;
        for (int i = 0; i < e.keyCount(); ++i)
            if (key.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0)
                return e.value(i);
        return std::nullopt;
    };
    if (!p.isFlagType())
        return keyValue(text.trimmed());
    QString t = text.trimmed();
    // Brackets around a set are optional: "[A, B]" and "A,B" read alike. An empty set gives 0,
    // while one unknown member refuses the whole text.
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    int value = 0;
    for (const QString &part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = part.trimmed();
        if (key.isEmpty())
            continue;
        const auto v = keyValue(key);
        if (!v)
            return std::nullopt;
        value |= *v;
    }
    return value;
}

TPasspHeadObject *passpObject(const QVariant &v) {
    return qobject_cast<TPasspHeadObject *>(v.value<QObject *>());
}

std::optional<QString> valueText(const QMetaProperty &p, const QVariant &v) {
    if (!v.isValid())
        return std::nullopt;
    switch (kindOf(p)) {
    case PropKind::Set:
    case PropKind::Enum: return enumText(p, v);
    case PropKind::Color: return QString::number(v.value<TColor>().Value);
    case PropKind::Bool: return boolText(v.toBool());
    case PropKind::Int:
    case PropKind::Int64: return QString::number(v.toLongLong());
    case PropKind::UInt: return QString::number(v.toULongLong());
    case PropKind::Real:
        if (p.metaType().id() == QMetaType::Float)
            return realText(v.toFloat());
        return realText(v.toDouble());
    case PropKind::String: return v.toString();
    case PropKind::Passp:
        // A property that holds no object has no text and is left out when saving.
        if (TPasspHeadObject *h = passpObject(v))
            return h->GetPasspHeadStr();
        return std::nullopt;
    case PropKind::Font:
    case PropKind::None: break;
    }
    return std::nullopt;
}

std::optional<QVariant> textValue(const QMetaProperty &p, const QString &text) {
    // The bounds are checked before conversion, so 256 for an 8-bit unsigned property is refused
    // and not wrapped to 0. The result then takes the exact type of the property.
    auto ranged = [&](long long lo, long long hi) -> std::optional<QVariant> {
        const auto v = parseInteger(text);
        if (!v || *v < lo || *v > hi)
            return std::nullopt;
        QVariant out(static_cast<qlonglong>(*v));
        if (!out.convert(p.metaType()))
            return std::nullopt;
        return out;
    };
    switch (kindOf(p)) {
    case PropKind::Set:
    case PropKind::Enum: {
        const auto v = enumValue(p, text);
        if (!v)
            return std::nullopt;
        QVariant out(*v);
        // Enumerations and flags take their own meta-type; the int converts into it.
        if (p.metaType().id() != QMetaType::Int && !out.convert(p.metaType()))
            return QVariant(*v);
        return out;
    }
    case PropKind::Color: {
        const auto v = parseInteger(text);
        // Accepts the signed and the unsigned spelling of the same 32 bits: -1 and 4294967295 give
        // the same colour.
        if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        return QVariant::fromValue(TColor(static_cast<int32_t>(static_cast<uint32_t>(*v))));
    }
    case PropKind::Bool: {
        const auto v = parseBool(text);
        if (!v)
            return std::nullopt;
        return QVariant(*v);
    }
    case PropKind::Int:
        switch (p.metaType().id()) {
        case QMetaType::Short: return ranged(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
        case QMetaType::SChar:
        case QMetaType::Char: return ranged(std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max());
        default: return ranged(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        }
    case PropKind::UInt:
        switch (p.metaType().id()) {
        case QMetaType::UShort: return ranged(0, std::numeric_limits<uint16_t>::max());
        case QMetaType::UChar: return ranged(0, std::numeric_limits<uint8_t>::max());
        default: return ranged(0, std::numeric_limits<uint32_t>::max());
        }
    case PropKind::Int64: {
        const auto v = parseInteger(text);
        if (!v)
            return std::nullopt;
        return QVariant(static_cast<qlonglong>(*v));
    }
    case PropKind::Real: {
        const auto v = parseReal(text);
        if (!v)
            return std::nullopt;
        if (p.metaType().id() == QMetaType::Float)
            return QVariant(static_cast<float>(*v));
        return QVariant(*v);
    }
    case PropKind::String: return QVariant(text);
    case PropKind::Font:
    case PropKind::Passp:
    case PropKind::None: break;
    }
    return std::nullopt;
}

const char *const kFontParts[] = {"Charset", "Color", "Name", "Size", "Style"};

} // namespace

PropKind propertyKind(const QObject *object, const QString &path) {
    const PropRef ref = resolve(object, path);
    return ref.valid() ? kindOf(ref.leaf()) : PropKind::None;
}

QMetaType propertyType(const QObject *object, const QString &path) {
    const PropRef ref = resolve(object, path);
    return ref.valid() ? ref.leaf().metaType() : QMetaType();
}

std::optional<QString> readPropertyText(const QObject *object, const QString &path) {
    const PropRef ref = resolve(object, path);
    if (!ref.valid() || !ref.leaf().isReadable())
        return std::nullopt;
    return valueText(ref.leaf(), readValue(object, ref));
}

bool writePropertyText(QObject *object, const QString &path, const QString &text) {
    const PropRef ref = resolve(object, path);
    if (!ref.valid())
        return false;
    const QMetaProperty &leaf = ref.leaf();
    // Stands before the isWritable test because the property itself is not assigned: the text goes
    // into the object it points to, so a read-only pointer property works too.
    if (kindOf(leaf) == PropKind::Passp) {
        // Set through the object's text form on the object the property holds.
        TPasspHeadObject *h = passpObject(readValue(object, ref));
        if (!h)
            return false;
        h->SetPasspHeadStr(text);
        return true;
    }
    if (!leaf.isWritable())
        return false;
    const std::optional<QVariant> v = textValue(leaf, text);
    // Text that did not convert gives false here and leaves the object as it was.
    return v && writeValue(object, ref, *v);
}

void writeStoredProperties(const QObject *object, const TMOPropList &list, pugi::xml_node properties) {
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = list.GetItem(i)->Name;
        if (name.isEmpty())
            continue;
        // A font has no text as a whole, so each part is stored under its own path, such as
        // "Font.Size", which resolve takes apart again when loading.
        if (propertyKind(object, name) == PropKind::Font) {
            for (const char *part : kFontParts) {
                const QString path = name + QLatin1Char('.') + QLatin1String(part);
                if (const auto text = readPropertyText(object, path))
                    appendTextChild(properties, path.toUtf8().constData(), *text);
            }
            continue;
        }
        if (const auto text = readPropertyText(object, name))
            appendTextChild(properties, name.toUtf8().constData(), *text);
    }
}

void readStoredProperties(QObject *object, pugi::xml_node properties) {
    for (pugi::xml_node child : properties.children()) {
        // Comments and text between the elements are nodes too and name no property.
        if (child.type() != pugi::node_element)
            continue;
        try {
            // The result is ignored on purpose, so an unknown name does not stop the rest. Values
            // apply one by one, and for a repeated name the later readable one wins.
            writePropertyText(object, QString::fromUtf8(child.name()), nodeText(child));
        } catch (...) {
            // A value the object refuses is skipped.
        }
    }
}

} // namespace jv
