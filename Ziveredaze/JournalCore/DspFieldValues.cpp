// Document, icon and row-colour fields: values that are more than a line of text.
#include "DspField.h"

#include "EdPict.h"
#include "JournalFilters.h"

#include "FieldEditors.h"

#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/VTDXML.h"

#include <pugixml.hpp>

namespace {

// Stands in Value for a document whose content is in Stream, so code that prints Value never sees
// the content itself.
const char kDocument[] = "<Документ>";

// The value child element of the field, replaced by a new, empty one at the end.
pugi::xml_node freshChild(pugi::xml_node &node, const std::string &name) {
    // Only the first child of that name is removed, and a missing one is no error, so this also
    // serves a record saved for the first time.
    node.remove_child(name.c_str());
    return node.append_child(name.c_str());
}

} // namespace

// ---- document ----

TDspDocField::TDspDocField() {
    DataType = 39;
    TypeName = "Документ";
    HasExtraText = true;
    ListReadOnly = true;
    Filterable = false;
    Importable = false;
}

// The base class's Value matters here only as empty or not empty. Stream is not filled on this
// path; LoadFromNode and Edit are what fill it.
void TDspDocField::LoadFromNav(int32_t recordId, TVTDXML &nav) {
    TDspField::LoadFromNav(recordId, nav);
    if (!Value.empty())
        Value = kDocument;
}

// A missing attribute and an empty one end the same way: Value and Stream both empty, with nothing
// left of the record loaded before.
void TDspDocField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    Stream.clear();
    const pugi::xml_attribute a = node.attribute(AttrName().c_str());
    if (a && *a.value()) {
        Value = kDocument;
        Stream = QByteArray(a.value());
    }
}

// Any answer but 1 is handed on at once, with Value left as it was. After 1 the marker is worked
// out again from Stream.
int TDspDocField::Edit(bool readOnly) {
    const int r = journaldialogs::EditDocument(readOnly, Stream);
    if (r != 1)
        return r;
    // The user may confirm an empty document; Value must then be empty too, or the field would
    // show a marker with nothing behind it.
    Value = Stream.isEmpty() ? std::string() : std::string(kDocument);
    return 1;
}

// Writes Stream and not Value, so the marker text never gets into the record.
void TDspDocField::SaveToNode(pugi::xml_node &node) { setAttribute(node, Stream.toStdString()); }

void TDspDocField::Clear() {
    TDspField::Clear();
    Stream.clear();
}

// Asks Stream, as Value holds no more than the marker.
bool TDspDocField::HasValue() { return !Stream.isEmpty(); }

// ---- icon ----

TDspIconField::TDspIconField() {
    DataType = 100;
    TypeName = "Иконка";
    HasExtraText = true;
    ListReadOnly = true;
    Referable = false;
}

// Here ExtraText takes the Icon attribute as it is stored, in hex digits, while LoadFromNode
// decodes the same attribute into Stream.
void TDspIconField::LoadFromNav(int32_t, TVTDXML &nav) {
    Value.clear();
    ExtraText.clear();
    if (nav.ToElement(FIRST_CHILD, attrNameOfId())) {
        nav.AttrInto("Description", Value);
        nav.AttrInto("Icon", ExtraText);
        // The cursor has moved only if the child was found, so the step back belongs inside this
        // branch. Without it the next field read from nav would start from the wrong element.
        nav.ToElement(PARENT_);
    }
}

// Description and Icon are read independently: a child with just one of them fills just that half
// of the field.
void TDspIconField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    Stream.clear();
    const pugi::xml_node child = node.child(AttrName().c_str());
    if (!child)
        return;
    if (const pugi::xml_attribute d = child.attribute("Description"))
        Value = d.value();
    if (const pugi::xml_attribute icon = child.attribute("Icon")) {
        // Half the digits' count in bytes: an odd last digit is dropped.
        const std::string_view hex(icon.value());
        // The buffer needs its size before the decoder writes into it. Five digits such as 0A1B2
        // give room for 5 / 2 = 2 bytes.
        Stream.resize(static_cast<qsizetype>(hex.size() / 2));
        const int32_t n = HexToBytes(hex, reinterpret_cast<uint8_t *>(Stream.data()), hex.size() / 2);
        // Cuts the buffer to the count the decoder returned, so no unwritten bytes stay at the end
        // if it stopped early.
        Stream.resize(n);
    }
}

int TDspIconField::Edit(bool) { return journaldialogs::EditIcon(Stream, Value); }

// Description is written even when empty, Icon only when there are bytes. The child element
// therefore exists after every save, and LoadFromNode reads a missing Icon back as an empty
// Stream.
void TDspIconField::SaveToNode(pugi::xml_node &node) {
    pugi::xml_node child = freshChild(node, AttrName());
    if (!Stream.isEmpty())
        child.append_attribute("Icon").set_value(
            BytesToHex(std::string_view(Stream.constData(), static_cast<size_t>(Stream.size()))).c_str());
    child.append_attribute("Description").set_value(Value.c_str());
}

void TDspIconField::Clear() {
    TDspField::Clear();
    Stream.clear();
}

// Filters by the description alone; the second bound of the filter is not used.
bool TDspIconField::MatchFilter(int32_t kind, const std::string &begin, const std::string &) {
    return journalfilters::matchText(Value, kind, begin);
}

// A description without an icon counts as a value, and so does an icon without a description.
bool TDspIconField::HasValue() { return !Value.empty() || !Stream.isEmpty(); }

// ---- picture ----

namespace {
const char kPicture[] = "<Изображение>";
}

TDspPictField::TDspPictField() {
    DataType = 261;
    TypeName = "Изображение";
    ListReadOnly = true;
    Filterable = false;
    Importable = false;
}

void TDspPictField::LoadFromNav(int32_t recordId, TVTDXML &nav) {
    TDspField::LoadFromNav(recordId, nav);
    if (!Value.empty())
        Value = kPicture;
}

void TDspPictField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    Stream.clear();
    const pugi::xml_attribute a = node.attribute(AttrName().c_str());
    if (!a || !*a.value())
        return;
    // The stored text itself is kept (byte for byte while the picture is not changed); one that
    // does not convert fails the load with the reader's reason.
    const std::string text = a.value();
    // Must come before the two assignments: Value and Stream are already cleared, so an exception
    // here leaves the field empty and not half loaded.
    journalcore::CheckPictureText(text);
    Value = kPicture;
    Stream = QByteArray::fromStdString(text);
}

// EditPicture leaves Stream alone unless the user confirmed a change, so this follows the same
// pattern as the document field: 1 rebuilds the marker, anything else changes nothing.
int TDspPictField::Edit(bool readOnly) {
    const int r = journalcore::EditPicture(readOnly, Stream);
    if (r != 1)
        return r;
    Value = Stream.isEmpty() ? std::string() : std::string(kPicture);
    return 1;
}

void TDspPictField::SaveToNode(pugi::xml_node &node) { setAttribute(node, Stream.toStdString()); }

void TDspPictField::Clear() {
    TDspField::Clear();
    Stream.clear();
}

bool TDspPictField::HasValue() { return !Stream.isEmpty(); }

// ---- row colour ----

TDspRecColorField::TDspRecColorField() {
    DataType = 130;
    TypeName = "Цвет строки";
    HasExtraText = true;
    Importable = false;
    Referable = false;
    // Start value of a new field only. Both load methods clear ExtraText first, so a loaded record
    // without a colour ends with an empty string here.
    ExtraText = "clWindow";
}

// Value receives the description and ExtraText the colour's name; the cursor returns to the
// record's element when the child was found.
void TDspRecColorField::LoadFromNav(int32_t, TVTDXML &nav) {
    Value.clear();
    ExtraText.clear();
    if (nav.ToElement(FIRST_CHILD, attrNameOfId())) {
        nav.AttrInto("Description", Value);
        nav.AttrInto("Color", ExtraText);
        nav.ToElement(PARENT_);
    }
}

void TDspRecColorField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    ExtraText.clear();
    const pugi::xml_node child = node.child(AttrName().c_str());
    if (!child)
        return;
    if (const pugi::xml_attribute d = child.attribute("Description"))
        Value = d.value();
    if (const pugi::xml_attribute c = child.attribute("Color"))
        ExtraText = c.value();
}

int TDspRecColorField::Edit(bool) { return journaldialogs::EditRecColor(ExtraText, Value); }

// Both attributes are written even when empty, unlike the icon field, which leaves out an empty
// Icon.
void TDspRecColorField::SaveToNode(pugi::xml_node &node) {
    pugi::xml_node child = freshChild(node, AttrName());
    child.append_attribute("Color").set_value(ExtraText.c_str());
    child.append_attribute("Description").set_value(Value.c_str());
}

// Compares the description, not the colour's name in ExtraText.
bool TDspRecColorField::MatchFilter(int32_t kind, const std::string &begin, const std::string &) {
    return journalfilters::matchText(Value, kind, begin);
}
