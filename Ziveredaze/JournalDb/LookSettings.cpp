/*
 * Converts the look settings to and from XML and keeps them in one USER_SETTINGS row per user.
 * Load selects the row and passes its bytes to ReadXml, which fills both skins through readSkin;
 * Save writes the text built by Xml in place of the old row. The element names in Xml and in
 * readSkin and ReadXml must stay the same, or a saved value is not found again. settings() holds
 * the one object shared by the program.
 */
#include "LookSettings.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "Users.h"

#include "CommonUnits/VTDXML.h"

#include <QStringList>
#include <QXmlStreamWriter>

namespace journaldb {

namespace {
const struct {
    unsigned bit;
    const char *name;
} kStyles[] = {{fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};

// Marks an element as absent when passed as the default of ChildAsTxt. XML 1.0 does not allow this
// control character, so no stored value can equal it, and an element that is present but empty
// stays distinct from a missing one.
const char kAbsent[] = "\x01";

void readSkin(const TVTDXML &nav, TSkin &skin) {
    // A missing element takes the built-in default from this fresh skin, not the value the skin
    // held before.
    const TSkin def;
    skin.font.name = nav.ChildAsTxt("font.name", def.font.name);
    skin.font.size = nav.ChildAsInt("font.size", def.font.size);
    skin.font.charset = nav.ChildAsInt("font.charset", def.font.charset);
    const std::string style = nav.ChildAsTxt("font.style", kAbsent);
    if (style == kAbsent) {
        skin.font.style = def.font.style;
    } else {
        unsigned s = 0;
        // A style text that cannot be parsed leaves the style the skin already had, unlike a
        // missing one, which resets it to the default.
        if (parseFontStyle(style, s))
            skin.font.style = s;
    }
    skin.selectColor = nav.ChildAsInt("select.color", def.selectColor);
    skin.selectTextColor = nav.ChildAsInt("select.textcolor", def.selectTextColor);
    skin.headerColor = nav.ChildAsInt("header.color", def.headerColor);
    skin.headerBkColor = nav.ChildAsInt("header.bkcolor", def.headerBkColor);
    skin.textColor = nav.ChildAsInt("textcolor", def.textColor);
}
} // namespace

std::string fontStyleText(unsigned style) {
    // Names come out in the order of kStyles, whatever the caller had: 5 is fsBold plus
    // fsUnderline and gives "fsBold,fsUnderline".
    std::string out;
    for (const auto &s : kStyles)
        if (style & s.bit)
            out += (out.empty() ? "" : ",") + std::string(s.name);
    return out;
}

bool parseFontStyle(const std::string &text, unsigned &style) {
    // Bits are gathered in a local, so style stays untouched when the result is false. An empty
    // text is valid and means no style, but "fsBold," fails because the part after the comma is an
    // empty name.
    unsigned out = 0;
    const QString t = QString::fromStdString(text).trimmed();
    if (!t.isEmpty()) {
        for (const QString &part : t.split(',')) {
            const QString p = part.trimmed();
            bool known = false;
            for (const auto &s : kStyles)
                if (p.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
                    out |= s.bit;
                    known = true;
                }
            if (!known)
                return false;
        }
    }
    style = out;
    return true;
}

std::string TSettings::Xml() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement("settings");
    w.writeStartElement("skins");
    for (int i = 0; i < 2; ++i) {
        const TSkin &s = skins[i];
        w.writeStartElement(QString("skin%1").arg(i));
        w.writeTextElement("font.name", QString::fromStdString(s.font.name));
        w.writeTextElement("font.size", QString::number(s.font.size));
        w.writeTextElement("font.charset", QString::number(s.font.charset));
        w.writeTextElement("font.style", QString::fromStdString(fontStyleText(s.font.style)));
        w.writeTextElement("select.color", QString::number(s.selectColor));
        w.writeTextElement("select.textcolor", QString::number(s.selectTextColor));
        w.writeTextElement("header.color", QString::number(s.headerColor));
        w.writeTextElement("header.bkcolor", QString::number(s.headerBkColor));
        w.writeTextElement("textcolor", QString::number(s.textColor));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeTextElement("extract.path", QString::fromStdString(extractPath));
    w.writeEndElement();
    return out.toStdString();
}

void TSettings::ReadXml(const QByteArray &xml) {
    TVTDXML nav;
    nav.ParseMS_(xml);
    if (!nav.ToElement(ROOT, "settings"))
        return;
    if (nav.ToElement(FIRST_CHILD, "skins")) {
        for (int i = 0; i < 2; ++i) {
            if (nav.ToElement(FIRST_CHILD, "skin" + std::to_string(i))) {
                readSkin(nav, skins[i]);
                // Back up to skins, since the next skin is looked up as a child of the current
                // element.
                nav.ToElement(PARENT_);
            }
        }
        // extract.path is a child of settings, so the cursor must leave skins before it is read.
        nav.ToElement(PARENT_);
    }
    const std::string path = nav.ChildAsTxt("extract.path", kAbsent);
    if (path != kAbsent)
        extractPath = path;
}

void TSettings::Load(const std::string &userName) {
    if (!DM)
        return;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT DATA_XML FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ?;",
                                  {dbText(userName), int64_t(users::KindLook)});
        if (!rows.empty()) {
            const std::string b = bytesOf(rows[0][0]);
            if (!b.empty()) {
                // Reads into a copy, so a document that raises halfway leaves the current settings
                // as they were.
                TSettings read = *this;
                read.ReadXml(QByteArray(b.data(), qsizetype(b.size())));
                *this = read;
            }
        }
        w.commit();
    } catch (const std::exception &) {
    }
}

bool TSettings::Save(const std::string &userName) {
    const std::string xml = Xml();
    if (!DM || !DM->CheckConnected(true))
        return false;
    std::string failure;
    {
        // The block ends the work object before showError, so the message is not shown while it is
        // still alive.
        TDM::Work w = DM->IBTr();
        try {
            // Delete and insert share one transaction: if the insert fails, the rollback brings
            // the old row back.
            w.exec("DELETE FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ?;",
                   {dbText(userName), int64_t(users::KindLook)});
            w.exec("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, ?, ?, ?);",
                   {fb::Null{}, fb::Null{}, dbText(userName), int64_t(users::KindLook), xml});
            w.commit();
        } catch (const std::exception &e) {
            w.rollback();
            failure = e.what();
        }
    }
    if (failure.empty())
        return true;
    showError("Ошибка при записи настроек:\n" + failure);
    return false;
}

TSettings &settings() {
    // Built on the first call and shared afterwards; callers get a reference, so their changes are
    // seen by everyone who uses it.
    static TSettings s;
    return s;
}

} // namespace journaldb
