/*
 * Converts the panel settings between TNavPanelSettings and an XML node, pictures between QImage
 * and hexadecimal BMP text, and keeps the ID of the last shown panel in the registry. The small
 * read helpers share one convention: the caller passes a variable that already holds the default,
 * and it is overwritten only when a usable value is found. The write helpers find an element by
 * name or create it. The element names in the reading and writing functions have to match, since
 * nothing else ties the two directions together.
 */
#include "HxNavPanelModel.h"

#include "Log.h"
#include "MiscFunc.h"
#include "Settings.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

namespace hxnav {

namespace {

const char *const kRegistryKey = "Software\\VERAN\\JVision";
const char *const kLastPanelValue = "LastLoadedNavPanelID";

// The text of the child element; empty when it is missing or has no text.
QString childText(const pugi::xml_node &node, const char *name) {
    return QString::fromUtf8(node.child(name).text().get());
}

// Only the first 64 characters of the value are quoted, so a damaged long value cannot flood the
// log.
void logMalformed(const pugi::xml_node &node, const char *name, const QString &text) {
    platform::log::warning(QStringLiteral("HxNavPanel: element %1 of %2 has a malformed value \"%3\"; the default is kept")
                               .arg(QString::fromUtf8(name), QString::fromUtf8(node.name()), text.left(64))
                               .toStdString());
}

// value is both default and result. " 25 " gives 25, "25px" keeps the old value and logs a
// warning, and an empty or missing element keeps it silently.
void readInt(const pugi::xml_node &node, const char *name, int &value) {
    const QString text = childText(node, name).trimmed();
    if (text.isEmpty())
        return;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        value = v;
    else
        logMalformed(node, name, text);
}

// The conversion reports bad text by throwing EConvertError; it is caught here so that one damaged
// flag does not stop the rest of the node from being read.
void readBool(const pugi::xml_node &node, const char *name, bool &value) {
    const QString text = childText(node, name).trimmed();
    if (text.isEmpty())
        return;
    try {
        value = OleVariantToBoolean(QVariant(text));
    } catch (const EConvertError &) {
        logMalformed(node, name, text);
    }
}

// Unlike the other readers, this one tests whether the element exists, not whether it has text. An
// empty element therefore passes an empty text on, so a caption the user has cleared does not come
// back as the default. The text is not trimmed either.
void readText(const pugi::xml_node &node, const char *name, QString &value) {
    if (node.child(name))
        value = OleVariantToString(QVariant(childText(node, name)));
}

// False when the element is missing or empty (value untouched).
bool readGuid(const pugi::xml_node &node, const char *name, TGUID &value, bool *malformed = nullptr) {
    const QString text = childText(node, name).trimmed();
    if (text.isEmpty())
        return false;
    if (auto g = TGUID::fromString(text)) {
        value = *g;
        return true;
    }
    logMalformed(node, name, text);
    if (malformed)
        *malformed = true;
    return false;
}

// The picture is decoded into a local first, because HexToImage empties its output before it
// tries; a damaged picture would otherwise wipe the one already held. The log gets a short
// placeholder instead of the hexadecimal text.
void readImage(const pugi::xml_node &node, const char *name, QImage &image) {
    const QString text = childText(node, name).trimmed();
    if (text.isEmpty())
        return;
    QImage read;
    if (HexToImage(text, read))
        image = read;
    else
        logMalformed(node, name, QStringLiteral("<picture>"));
}

// Reusing an existing element keeps its place in the file and leaves its neighbours alone;
// appending without the search would produce duplicates, of which child() finds only the first.
pugi::xml_node element(pugi::xml_node parent, const char *name) {
    pugi::xml_node e = parent.child(name);
    if (!e)
        e = parent.append_child(name);
    return e;
}

void setText(pugi::xml_node parent, const char *name, const QString &text) {
    element(parent, name).text().set(text.toUtf8().constData());
}
void setInt(pugi::xml_node parent, const char *name, long long v) { setText(parent, name, QString::number(v)); }
void setBool(pugi::xml_node parent, const char *name, bool v) {
    setText(parent, name, v ? QStringLiteral("True") : QStringLiteral("False"));
}
void setGuid(pugi::xml_node parent, const char *name, const TGUID &g) { setText(parent, name, g.toString()); }

// Counterpart of writeButton: a field added to one has to be added to the other under the same
// element name. LaidOutWidth is absent from both because it is a result of the layout. Fields not
// found in the node keep the defaults of a new TNavBut.
void readButton(const pugi::xml_node &b, TNavBut &but) {
    readText(b, "Caption", but.Caption);
    readText(b, "Hint", but.Hint);
    readInt(b, "Width", but.Width);
    readGuid(b, "DestMnemoID", but.DestMnemoID);
    readBool(b, "CR", but.CR);
    readImage(b, "Glyph", but.Glyph);
    readBool(b, "AutoWidth", but.AutoWidth);
    readGuid(b, "DestNavPanID", but.DestNavPanID);
    readInt(b, "Action", but.Action);
    readBool(b, "Attached", but.Attached);
    readText(b, "ProgName", but.ProgName);
    readText(b, "ParStr", but.ParStr);
    readBool(b, "ProjectFile", but.ProjectFile);
}

void writeButton(pugi::xml_node b, const TNavBut &but) {
    setText(b, "Caption", but.Caption);
    setText(b, "Hint", but.Hint);
    setInt(b, "Width", but.Width);
    setGuid(b, "DestMnemoID", but.DestMnemoID);
    setBool(b, "CR", but.CR);
    setText(b, "Glyph", ImageToHex(but.Glyph));
    setBool(b, "AutoWidth", but.AutoWidth);
    setGuid(b, "DestNavPanID", but.DestNavPanID);
    setInt(b, "Action", but.Action);
    setBool(b, "Attached", but.Attached);
    setText(b, "ProgName", but.ProgName);
    setText(b, "ParStr", but.ParStr);
    setBool(b, "ProjectFile", but.ProjectFile);
}

} // namespace

void CopyButton(const TNavBut &from, TNavBut &to) { to = from; }

// The target is emptied first, so from and to must be different lists. Each Add gives the new
// panel a fresh ID, which is then replaced by the source's; without that, every DestNavPanID that
// refers to a panel would lose its target in the copy.
void CopyPanels(const TNavPanList &from, TNavPanList &to) {
    to.Clear();
    for (int i = 0; i < from.Count(); ++i) {
        const TNavPan *src = from[i];
        TNavPan *dst = to.Add();
        dst->Name = src->Name;
        dst->ID = src->ID;
        for (int j = 0; j < src->Buttons.Count(); ++j)
            CopyButton(*src->Buttons[j], *dst->Buttons.Add());
    }
}

// Gives -1 when no panel has the ID, for example when a remembered panel has since been deleted.
int TNavPanelSettings::IndexOfPanel(const TGUID &id) const {
    for (int i = 0; i < Panels.Count(); ++i)
        if (Panels[i]->ID == id)
            return i;
    return -1;
}

// An empty result stands for a null image and also for a failed encoding; HexToImage in turn
// answers false to empty text.
QString ImageToHex(const QImage &image) {
    if (image.isNull())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(image))
        return {};
    return MemStreamToString(buffer);
}

bool HexToImage(const QString &text, QImage &image) {
    // Cleared before any check, so each false return leaves a null image and never a stale one.
    image = QImage();
    if (text.isEmpty())
        return false;
    QBuffer buffer;
    try {
        StringToMemStream(text, buffer);
    } catch (const EConvertError &) {
        return false;
    }
    buffer.open(QIODevice::ReadOnly);
    // Qt's reader keeps its allocation limit: a crafted header cannot ask for a huge image.
    QImageReader reader(&buffer, "BMP");
    // The format is fixed to BMP: the reader must not pick another decoder from the content.
    reader.setDecideFormatFromContent(false);
    image = reader.read();
    return !image.isNull();
}

// Panels found in the node are appended to s.Panels, which is not cleared, so the caller should
// pass settings without panels unless it wants both sets. All other fields are overwritten one by
// one when the node supplies a value.
void ReadNavPanelSettings(const pugi::xml_node &node, TNavPanelSettings &s) {
    if (!node)
        return;
    readBool(node, "Visible", s.Visible);
    readBool(node, "ShowAlarms", s.ShowAlarms);
    readInt(node, "PanelLeft", s.PanelLeft);
    readInt(node, "PanelTop", s.PanelTop);
    // readInt needs an int, so the colour goes through a local that starts with the current value;
    // a missing element thus writes the same colour back. The font colour and style below work the
    // same way.
    int color = s.Color;
    readInt(node, "Color", color);
    s.Color = TColor(color);
    readInt(node, "Height", s.Height);
    readInt(node, "Width", s.Width);
    readBool(node, "Transparent", s.Transparent);
    readBool(node, "Flat", s.Flat);
    readText(node, "Font_Name", s.Font.Name);
    readInt(node, "Font_Charset", s.Font.Charset);
    int fontColor = s.Font.Color;
    readInt(node, "Font_Color", fontColor);
    s.Font.Color = TColor(fontColor);
    int style = int(s.Font.Style);
    readInt(node, "Font_Style", style);
    // Only the low four bits are kept as style flags: a stored 19 (binary 10011) becomes 3.
    s.Font.Style = TFont::TFontStyles(style & 0xF);
    readInt(node, "Font_Size", s.Font.Size);
    readInt(node, "Layout", s.Layout);
    readInt(node, "Spacing", s.Spacing);
    readInt(node, "DefaultIndex", s.DefaultIndex);
    readInt(node, "DockType", s.DockType);
    readInt(node, "RowCount", s.RowCount);
    readImage(node, "Image", s.Image);
    readInt(node, "ImageType", s.ImageType);

    // A missing Panels element gives a null node, and the loop simply does not run. Children with
    // other names are skipped, here and among the buttons.
    for (pugi::xml_node p = node.child("Panels").first_child(); p; p = p.next_sibling()) {
        if (std::strcmp(p.name(), "Panel") != 0)
            continue;
        TNavPan *pan = s.Panels.Add(); // a fresh ID unless a sound one is stored
        readText(p, "Name", pan->Name);
        readGuid(p, "ID", pan->ID);
        for (pugi::xml_node b = p.child("Buttons").first_child(); b; b = b.next_sibling()) {
            if (std::strcmp(b.name(), "Button") != 0)
                continue;
            readButton(b, *pan->Buttons.Add());
        }
    }
}

// dockType is passed separately and is the value written; s.DockType is not used here.
void WriteNavPanelSettings(pugi::xml_node node, const TNavPanelSettings &s, int dockType) {
    if (!node)
        return;
    setInt(node, "PanelLeft", s.PanelLeft);
    setInt(node, "PanelTop", s.PanelTop);
    setBool(node, "Visible", s.Visible);
    setBool(node, "ShowAlarms", s.ShowAlarms);
    setInt(node, "DockType", dockType);
    // Without changed settings the looks and panels already in the file stay exactly as they were;
    // only the five values above are updated.
    if (!s.SettingsChanged)
        return;
    setInt(node, "Color", s.Color);
    setInt(node, "Height", s.Height);
    setInt(node, "Width", s.Width);
    setBool(node, "Transparent", s.Transparent);
    setBool(node, "Flat", s.Flat);
    setText(node, "Font_Name", s.Font.Name);
    setInt(node, "Font_Charset", s.Font.Charset);
    setInt(node, "Font_Color", s.Font.Color);
    setInt(node, "Font_Style", int(s.Font.Style));
    setInt(node, "Font_Size", s.Font.Size);
    setInt(node, "Layout", s.Layout);
    setInt(node, "Spacing", s.Spacing);
    setInt(node, "DefaultIndex", s.DefaultIndex);
    setInt(node, "RowCount", s.RowCount);
    pugi::xml_node panels = element(node, "Panels");
    // The panel list is rebuilt from nothing. Writing over the old elements would leave extra ones
    // behind after a deletion: with three panels stored and two left, the third would return at
    // the next read.
    while (panels.first_child())
        panels.remove_child(panels.first_child());
    for (int i = 0; i < s.Panels.Count(); ++i) {
        const TNavPan *pan = s.Panels[i];
        pugi::xml_node p = panels.append_child("Panel");
        setText(p, "Name", pan->Name);
        setGuid(p, "ID", pan->ID);
        pugi::xml_node buttons = p.append_child("Buttons");
        for (int j = 0; j < pan->Buttons.Count(); ++j)
            writeButton(buttons.append_child("Button"), *pan->Buttons[j]);
    }
    // A null image is written as empty text, which readImage later skips, so the default null
    // image remains.
    setText(node, "Image", ImageToHex(s.Image));
    setInt(node, "ImageType", s.ImageType);
}

// Both a missing value and text that is not a GUID end as NullGUID, so callers have a single
// "nothing remembered" case to handle.
TGUID ReadLastLoadedNavPanelID() {
    platform::RegistryKey key(QString::fromLatin1(kRegistryKey));
    if (!key.contains(QString::fromLatin1(kLastPanelValue)))
        return NullGUID;
    return TGUID::fromString(key.readString(QString::fromLatin1(kLastPanelValue))).value_or(NullGUID);
}

void WriteLastLoadedNavPanelID(const TGUID &id) {
    platform::RegistryKey key(QString::fromLatin1(kRegistryKey));
    key.writeString(QString::fromLatin1(kLastPanelValue), id.toString());
    key.sync();
}

} // namespace hxnav
