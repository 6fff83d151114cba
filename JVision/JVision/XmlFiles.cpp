#include "XmlFiles.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace jv {

namespace {

// The encoding the declaration at the start of the bytes names, lower case; empty without one.
std::string declaredEncoding(const std::string &bytes) {
    size_t start = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    if (bytes.compare(start, 5, "<?xml") != 0)
        return {};
    const size_t end = bytes.find("?>", start);
    if (end == std::string::npos)
        return {};
    std::string decl = bytes.substr(start, end - start);
    for (char &c : decl)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t enc = decl.find("encoding");
    if (enc == std::string::npos)
        return {};
    const size_t q = decl.find_first_of("\"'", enc);
    if (q == std::string::npos)
        return {};
    const size_t q2 = decl.find(decl[q], q + 1);
    if (q2 == std::string::npos)
        return {};
    return decl.substr(q + 1, q2 - q - 1);
}

} // namespace

bool loadXmlBytes(const std::string &bytes, pugi::xml_document &doc, QString *error) {
    doc.reset();
    const std::string enc = declaredEncoding(bytes);
    std::string text;
    if (enc == "windows-1251" || enc == "cp1251" || enc == "cp-1251" || enc == "win-1251")
        text = platform::fromCp1251(bytes);
    else
        text = bytes;
    const pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!r && r.status != pugi::status_no_document_element) {
        if (error)
            *error = QString::fromUtf8(r.description()) + QStringLiteral(" (") + QString::number(r.offset) +
                     QStringLiteral(")");
        doc.reset();
        return false;
    }
    // The declaration read is not kept: the writer sets its own.
    if (pugi::xml_node d = doc.first_child(); d.type() == pugi::node_declaration)
        doc.remove_child(d);
    return true;
}

bool loadXmlFile(const QString &path, pugi::xml_document &doc, QString *error) {
    const std::optional<std::string> bytes = platform::readFile(QFile::encodeName(path).toStdString());
    if (!bytes) {
        doc.reset();
        if (error)
            *error = QStringLiteral("Не удалось прочитать файл ") + path;
        return false;
    }
    return loadXmlBytes(*bytes, doc, error);
}

std::string xmlText(const pugi::xml_document &doc) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_declaration)
            continue;
        n.print(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    }
    return out.str();
}

bool saveXmlFile(const QString &path, const pugi::xml_document &doc, const QString &backupPath, QString *error) {
    platform::ReplaceOptions options;
    if (!backupPath.isEmpty())
        options.backupPath = QFile::encodeName(backupPath).toStdString();
    std::string why;
    if (!platform::replaceFile(QFile::encodeName(path).toStdString(), xmlText(doc), options, &why)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    return true;
}

QString backupPathOf(const QString &path) {
    const QFileInfo fi(path);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".~xml");
}

QString nodeText(pugi::xml_node node) { return QString::fromUtf8(node.text().get()); }

void setNodeText(pugi::xml_node node, const QString &text) {
    for (pugi::xml_node c = node.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            node.remove_child(c);
        c = next;
    }
    if (!text.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

QVariant childValue(pugi::xml_node node, const char *name) {
    pugi::xml_node c = node.child(name);
    if (!c)
        return {};
    return QVariant(nodeText(c));
}

QString childText(pugi::xml_node node, const char *name) { return nodeText(node.child(name)); }

pugi::xml_node appendTextChild(pugi::xml_node node, const char *name, const QString &text) {
    pugi::xml_node c = node.append_child(name);
    setNodeText(c, text);
    return c;
}

pugi::xml_node setTextChild(pugi::xml_node node, const char *name, const QString &text) {
    pugi::xml_node c = node.child(name);
    if (!c)
        c = node.append_child(name);
    setNodeText(c, text);
    return c;
}

QString boolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

std::optional<bool> parseBool(const QString &text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString realText(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("0");
    char buf[64];
    const double a = std::fabs(v);
    const bool plain = a == 0 || (a >= 1e-5 && a < 1e15);
    const auto r = plain ? std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString realText(float v) {
    if (!std::isfinite(v))
        return QStringLiteral("0");
    char buf[64];
    const float a = std::fabs(v);
    const bool plain = a == 0 || (a >= 1e-5f && a < 1e15f);
    const auto r = plain ? std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    return QString::fromLatin1(buf, r.ptr - buf);
}

std::optional<double> parseReal(const QString &text) {
    std::string s = text.trimmed().toStdString();
    if (s.empty())
        return std::nullopt;
    for (char &c : s)
        if (c == ',')
            c = '.';
    const char *b = s.data();
    if (*b == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(const QString &text) {
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return std::nullopt;
    const char *b = s.data();
    if (*b == '+')
        ++b;
    long long v = 0;
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

QString guidText(const platform::Guid &g) { return QString::fromStdString(g.toStdString()); }

std::optional<platform::Guid> parseGuid(const QString &text) {
    return platform::Guid::tryParse(text.trimmed().toStdString());
}

std::optional<platform::Guid> parseGuidLoose(const QString &text) {
    const QString t = text.trimmed();
    if (t.size() == 36)
        return platform::Guid::tryParse(("{" + t + "}").toStdString());
    return parseGuid(t);
}

FolderLock::FolderLock(const QString &folder) {
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    if (::flock(fd_, LOCK_EX) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace jv
