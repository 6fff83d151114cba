/*
 * Turns one field of a stored journal record into display text, and reads such texts back as
 * numbers and dates. CreateDspField picks the class for a data kind; the caller then sets Id,
 * because LoadFromNode looks for the name AttrName builds from it, F12 for Id 12. Loading starts
 * by emptying both texts, so one object can serve record after record. For memo fields
 * LoadCachedText can afterwards replace the shortened Text from the shared FieldTextCache.
 */
#include "Tdspfield.h"

#include "JournalFilters.h"

#include <algorithm>

namespace jreports {

// May be null, so LoadCachedText tests it first and then leaves Text as loaded.
TFieldTextCache *FieldTextCache = nullptr;

namespace {
// Gives an empty node, which tests false, when no child element has the name; the callers then
// stop with both texts empty.
pugi::xml_node firstChild(const pugi::xml_node &root, const QString &name) {
    const std::string n = name.toStdString();
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && n == c.name())
            return c;
    return {};
}
} // namespace

TDspField::TDspField(int dataType, const char *typeName, TDspSortKind sort)
    : DataType(dataType), TypeName(QString::fromUtf8(typeName)), SortKind(sort) {}

void TDspField::LoadFromNode(const pugi::xml_node &root) {
    Text.clear();
    FullText.clear();
    const pugi::xml_attribute a = root.attribute(AttrName().toStdString().c_str());
    if (a)
        Text = QString::fromUtf8(a.value());
}

TDspMemoField::TDspMemoField() : TDspField(dkMemo, "Многострочный текст") {
    KeepsFullText = true;
}

void TDspMemoField::LoadFromNode(const pugi::xml_node &root) {
    TDspField::LoadFromNode(root);
    // Only a text with a line feed is shortened: "one\r\ntwo" shows as "one..." and FullText keeps
    // both lines. A single-line memo leaves FullText empty, so a reader of the whole text must
    // fall back to Text.
    const qsizetype lf = Text.indexOf(QLatin1Char('\n'));
    if (Text.isEmpty() || lf < 0)
        return;
    FullText = Text;
    QString first = Text.left(lf);
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    Text = first + QStringLiteral("...");
}

void TDspMemoField::LoadCachedText(int32_t recordId) {
    QString text;
    if (FieldTextCache && FieldTextCache->Get(recordId, Id, text))
        Text = text;
}

void TDspDocField::LoadFromNode(const pugi::xml_node &root) {
    TDspField::LoadFromNode(root);
    // The label stands for any stored content, while an empty or absent attribute stays empty, so
    // the two cases can be told apart in a list.
    if (!Text.isEmpty())
        Text = QStringLiteral("<Документ>");
}

void TDspPictField::LoadFromNode(const pugi::xml_node &root) {
    TDspField::LoadFromNode(root);
    if (!Text.isEmpty())
        Text = QStringLiteral("<Изображение>");
}

TDspIconField::TDspIconField() : TDspField(dkIcon, "Иконка") {
    ColumnStyle = TDspColumnStyle::OwnerDraw;
    KeepsFullText = true;
}

void TDspIconField::LoadFromNode(const pugi::xml_node &root) {
    Text.clear();
    FullText.clear();
    // An icon is a child element with its own attributes, not an attribute of the root, so the
    // base loader is not used. Either attribute may be absent and leaves its text empty.
    const pugi::xml_node n = firstChild(root, AttrName());
    if (!n)
        return;
    if (const pugi::xml_attribute d = n.attribute("Description"))
        Text = QString::fromUtf8(d.value());
    if (const pugi::xml_attribute i = n.attribute("Icon"))
        FullText = QString::fromUtf8(i.value());
}

TDspDBParField::TDspDBParField() : TDspField(dkDBParam, "Ссылка на параметр БД") {
    DBParam = std::make_unique<TDspDBParam>();
}

void TDspDBParField::LoadFromNode(const pugi::xml_node &root) {
    Text.clear();
    FullText.clear();
    const pugi::xml_node n = firstChild(root, AttrName());
    if (!n)
        return;
    if (const pugi::xml_attribute c = n.attribute("Cipher"))
        Text = QString::fromUtf8(c.value());
}

std::unique_ptr<TDspField> CreateDspField(int dataType) {
    switch (dataType) {
    case dkInteger: return std::make_unique<TDspIntField>();
    case dkFloat: return std::make_unique<TDspFloatField>();
    case dkDate: return std::make_unique<TDspDateField>();
    case dkTime: return std::make_unique<TDspTimeField>();
    case dkDateTime: return std::make_unique<TDspDateTimeField>();
    case dkString: return std::make_unique<TDspStringField>();
    case dkMemo: return std::make_unique<TDspMemoField>();
    case dkDocument: return std::make_unique<TDspDocField>();
    case dkIcon: return std::make_unique<TDspIconField>();
    case dkDBParam: return std::make_unique<TDspDBParField>();
    case dkPicture: return std::make_unique<TDspPictField>();
    default: return nullptr;
    }
}

QString TFieldTextCache::Key(int32_t recordId, int fieldId) {
    // The "F" keeps the two numbers apart: record 1 with field 23 gives Id1F23, record 12 with
    // field 3 gives Id12F3.
    return QStringLiteral("Id") + QString::number(recordId) + QStringLiteral("F") + QString::number(fieldId);
}

void TFieldTextCache::Put(int32_t recordId, int fieldId, const QString &text) {
    // Since empty texts are not stored, a true result from Get means there is a text to show.
    if (text.isEmpty())
        entries_.remove(Key(recordId, fieldId));
    else
        entries_.insert(Key(recordId, fieldId), text);
}

bool TFieldTextCache::Get(int32_t recordId, int fieldId, QString &text) const {
    auto it = entries_.constFind(Key(recordId, fieldId));
    // On a miss the caller's text is left untouched, whereas Value returns an empty string.
    if (it == entries_.constEnd())
        return false;
    text = *it;
    return true;
}

QString TFieldTextCache::Value(int32_t recordId, int fieldId) const {
    return entries_.value(Key(recordId, fieldId));
}

} // namespace jreports


namespace jreports {

bool DspTextToInt(const QString &text, int32_t &out) {
    return journalfilters::tryReadInt(text.trimmed().toStdString(), out);
}

bool DspTextToFloat(const QString &text, double &out) {
    const std::string t = text.trimmed().toStdString();
    if (journalfilters::tryReadFloat(t, out))
        return true;
    // A value written with the decimal point reads as well.
    if (t.find(',') != std::string::npos || t.find('.') == std::string::npos)
        return false;
    std::string comma = t;
    std::replace(comma.begin(), comma.end(), '.', ',');
    return journalfilters::tryReadFloat(comma, out);
}

bool DspTextToDateTime(const QString &text, double &out) {
    return journalfilters::tryReadDateTime(text.trimmed().toStdString(), out);
}

} // namespace jreports
