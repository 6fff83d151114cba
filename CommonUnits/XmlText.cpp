#include "XmlText.h"

#include "Platform/Cp1251.h"

#include <QFile>
#include <pugixml.hpp>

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
