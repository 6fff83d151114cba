/*
 * Loads an XML file in two steps that can also be called separately: readXmlFileText fills a
 * buffer with text ready for the parser, and parseXmlFileText hands that buffer to the document.
 * The buffer comes from pugixml's allocator throughout, which lets the document adopt it without a
 * copy.
 */
#include "XmlText.h"

#include "Platform/Cp1251.h"

#include <QFile>
#include <cstring>

XmlFileText::~XmlFileText() {
    if (data)
        pugi::get_memory_deallocation_function()(data);
}

char *XmlFileText::release() {
    char *p = data;
    data = nullptr;
    size = 0;
    return p;
}

bool readXmlFileText(const std::string &path, XmlFileText &text, std::string &error) {
    // A reused object gives up its old buffer first, so a failed read leaves it empty.
    if (text.data)
        pugi::get_memory_deallocation_function()(text.release());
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
    // Read into a buffer a document can take over: a UTF-8 file is parsed where it lies.
    auto allocate = [&](size_t n) {
        // The extra byte keeps the request above zero for an empty file, where a null answer could
        // otherwise pass for lack of memory.
        char *p = static_cast<char *>(pugi::get_memory_allocation_function()(n + 1));
        if (!p)
            error = "Файл " + path + ": нет памяти";
        return p;
    };
    char *buffer = allocate(size_t(size));
    if (!buffer)
        return false;
    const qint64 got = f.read(buffer, size);
    if (got != size) {
        pugi::get_memory_deallocation_function()(buffer);
        error = "Ошибка чтения файла " + path;
        return false;
    }
    const std::string_view bytes(buffer, size_t(size));
    // Only the first 256 bytes are copied, so a declaration has to end within them to be seen.
    const std::string declared = xmlDeclaredEncoding(std::string(bytes.substr(0, 256)));
    if (isCp1251EncodingName(declared) || (declared.empty() && !platform::isValidUtf8(bytes))) {
        const std::string utf8 = platform::fromCp1251(bytes);
        // The converted copy stands alone, so the original can go before the second allocation;
        // bytes dangles from here on.
        pugi::get_memory_deallocation_function()(buffer);
        buffer = allocate(utf8.size());
        if (!buffer)
            return false;
        std::memcpy(buffer, utf8.data(), utf8.size());
        text.data = buffer;
        text.size = utf8.size();
        text.encoding = pugi::encoding_utf8;
    } else {
        text.data = buffer;
        text.size = size_t(size);
        text.encoding = declared.empty() || declared == "utf-8" ? pugi::encoding_utf8 : pugi::encoding_auto;
    }
    return true;
}

bool parseXmlFileText(pugi::xml_document &doc, XmlFileText &text, const std::string &path, std::string &error) {
    doc.reset();
    const size_t size = text.size;
    const pugi::xml_encoding encoding = text.encoding;
    // Size and encoding were copied out above because release() zeroes size and argument order is
    // unspecified. The document frees the buffer even when parsing fails.
    const pugi::xml_parse_result r = doc.load_buffer_inplace_own(text.release(), size, pugi::parse_default, encoding);
    if (!r) {
        doc.reset();
        error = "Файл " + path + ": " + r.description() + " (позиция " + std::to_string(r.offset) + ")";
        return false;
    }
    return true;
}

bool loadXmlFile(pugi::xml_document &doc, const std::string &path, std::string &error) {
    doc.reset();
    XmlFileText text;
    // The && skips parsing after a failed read, which keeps the read's error message.
    return readXmlFileText(path, text, error) && parseXmlFileText(doc, text, path, error);
}
