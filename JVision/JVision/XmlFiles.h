#pragma once
// The HMI's XML files (mimic files, MnemoList.xml, MOClassList.xml, AutoLoadedBplList.xml,
// Settings.xml, clipboard and undo documents): how they are read, written and replaced, and the
// text forms of their values.
//
// Written with pugixml in UTF-8 with a declaration naming it, indented by two blanks, LF line ends;
// Booleans "True"/"False"; GUIDs braced, upper case; integers decimal; reals in the shortest text
// that reads back to the same double, "." as the separator, an exponent only outside
// 1e-5 <= |x| < 1e15. Read: with or without a declaration (UTF-8), a windows-1251 declaration
// (converted), "," decimals, exponents, lower-case GUIDs.
#include "Platform/Guid.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace jv {

// The bytes of a file as a document. False and the reason when it cannot be read or parsed
// (an empty file parses to an empty document).
bool loadXmlBytes(const std::string &bytes, pugi::xml_document &doc, QString *error = nullptr);
bool loadXmlFile(const QString &path, pugi::xml_document &doc, QString *error = nullptr);
// The document's text as the HMI writes it (its own declaration replaces any the document holds).
std::string xmlText(const pugi::xml_document &doc);
// Writes the document through a temporary file that replaces path; the previous file is kept as
// backupPath when that is given. False and the reason on failure (the old file is then whole).
bool saveXmlFile(const QString &path, const pugi::xml_document &doc, const QString &backupPath = {},
                 QString *error = nullptr);
// path with its extension replaced by ".~xml".
QString backupPathOf(const QString &path);

// The first child element of that name, or its text; null (invalid QVariant) when missing.
QVariant childValue(pugi::xml_node node, const char *name);
QString childText(pugi::xml_node node, const char *name);
// A child element with that text (an empty text leaves the element empty).
pugi::xml_node appendTextChild(pugi::xml_node node, const char *name, const QString &text);
// Sets the text of the first child of that name, appended when missing.
pugi::xml_node setTextChild(pugi::xml_node node, const char *name, const QString &text);
QString nodeText(pugi::xml_node node);
void setNodeText(pugi::xml_node node, const QString &text);

QString boolText(bool v);
// "True"/"False" in any letter case; nothing else.
std::optional<bool> parseBool(const QString &text);
QString realText(double v);
// A float in the shortest text that reads back to the same float.
QString realText(float v);
// "." or "," as the separator, exponents, blanks around; nothing for any other text.
std::optional<double> parseReal(const QString &text);
// Decimal, optional sign, blanks around.
std::optional<long long> parseInteger(const QString &text);
QString guidText(const platform::Guid &g);
// Braced text in either case.
std::optional<platform::Guid> parseGuid(const QString &text);
// Braced or bare (36 characters) text in either case.
std::optional<platform::Guid> parseGuidLoose(const QString &text);

// "Others denied writing": an advisory lock on a folder held while a list file in it is read,
// rebuilt and written, so two processes never rebuild the same list at once.
class FolderLock {
  public:
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    bool locked() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

} // namespace jv
