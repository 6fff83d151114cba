/*
 * Decides the encoding of XML bytes and parses them into a pugixml document. loadXmlBytes asks
 * xmlDeclaredEncoding for the declared name, converts windows-1251 input to UTF-8, and leaves the
 * document empty on failure.
 */
#include "XmlBytes.h"

#include "Platform/Cp1251Text.h"

#include <pugixml.hpp>
#include <regex>

std::string xmlDeclaredEncoding(const std::string &bytes) {
    // A UTF-8 byte order mark is skipped, as the declaration may follow it.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (bytes.compare(start, 5, "<?xml") != 0)
        return {};
    // A declaration is short: only its first bytes are looked at.
    size_t end = bytes.find("?>", start);
    if (end == std::string::npos || end - start > 256)
        return {};
    static const std::regex re("encoding\\s*=\\s*[\"']([^\"']*)[\"']");
    std::smatch m;
    std::string decl = bytes.substr(start, end - start);
    if (!std::regex_search(decl, m, re))
        return {};
    std::string e = m[1].str();
    for (char &c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

bool isCp1251EncodingName(const std::string &e) {
    return e == "windows-1251" || e == "cp1251" || e == "cp-1251" || e == "win-1251" || e == "x-cp1251";
}

bool loadXmlBytes(pugi::xml_document &doc, const std::string &bytes, std::string &error) {
    doc.reset();
    if (bytes.size() > kMaxXmlFileSize) {
        error = "XML-документ больше " + std::to_string(kMaxXmlFileSize) + " байт";
        return false;
    }
    const std::string declared = xmlDeclaredEncoding(bytes);
    pugi::xml_parse_result r;
    // Undeclared pure ASCII is valid UTF-8 and so takes the other branch without conversion.
    if (isCp1251EncodingName(declared) || (declared.empty() && !platform::isValidUtf8(bytes))) {
        const std::string utf8 = platform::fromCp1251(bytes);
        // The converted text still declares windows-1251, so the encoding is passed explicitly to
        // override that.
        r = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } else {
        r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                            declared.empty() || declared == "utf-8" ? pugi::encoding_utf8 : pugi::encoding_auto);
    }
    if (!r) {
        // A failed pugixml parse can leave a partial tree; the reset discards it.
        doc.reset();
        error = std::string(r.description()) + " (позиция " + std::to_string(r.offset) + ")";
        return false;
    }
    return true;
}
