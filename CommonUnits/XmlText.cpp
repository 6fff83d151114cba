#include "XmlText.h"

#include "Platform/Cp1251.h"

#include <QFile>
#include <pugixml.hpp>
#include <regex>

std::string xmlDeclaredEncoding(const std::string &bytes) {
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (bytes.compare(start, 5, "<?xml") != 0)
        return {};
    size_t end = bytes.find("?>", start);
    if (end == std::string::npos)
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
    if (isCp1251EncodingName(declared) || (declared.empty() && !platform::isValidUtf8(bytes))) {
        const std::string utf8 = platform::fromCp1251(bytes);
        r = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } else {
        r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                            declared.empty() || declared == "utf-8" ? pugi::encoding_utf8 : pugi::encoding_auto);
    }
    if (!r) {
        doc.reset();
        error = std::string(r.description()) + " (позиция " + std::to_string(r.offset) + ")";
        return false;
    }
    return true;
}

bool loadXmlFile(pugi::xml_document &doc, const std::string &path, std::string &error) {
    doc.reset();
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        error = "Не удалось открыть файл " + path + ": " + f.errorString().toStdString();
        return false;
    }
    const qint64 size = f.size();
    if (size < 0 || static_cast<size_t>(size) > kMaxXmlFileSize) {
        error = "Файл " + path + " больше " + std::to_string(kMaxXmlFileSize) + " байт";
        return false;
    }
    // Read into a buffer the document then owns: a UTF-8 file is parsed where it lies.
    char *buffer = static_cast<char *>(pugi::get_memory_allocation_function()(size_t(size) + 1));
    if (!buffer) {
        error = "Файл " + path + ": нет памяти";
        return false;
    }
    const qint64 got = f.read(buffer, size);
    if (got != size) {
        pugi::get_memory_deallocation_function()(buffer);
        error = "Ошибка чтения файла " + path;
        return false;
    }
    const std::string_view bytes(buffer, size_t(size));
    const std::string declared = xmlDeclaredEncoding(std::string(bytes.substr(0, 256)));
    pugi::xml_parse_result r;
    if (isCp1251EncodingName(declared) || (declared.empty() && !platform::isValidUtf8(bytes))) {
        const std::string utf8 = platform::fromCp1251(bytes);
        pugi::get_memory_deallocation_function()(buffer);
        r = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } else {
        r = doc.load_buffer_inplace_own(buffer, size_t(size), pugi::parse_default,
                                        declared.empty() || declared == "utf-8" ? pugi::encoding_utf8
                                                                                : pugi::encoding_auto);
    }
    if (!r) {
        doc.reset();
        error = "Файл " + path + ": " + r.description() + " (позиция " + std::to_string(r.offset) + ")";
        return false;
    }
    return true;
}
