/*
 * Tells image formats apart by their leading bytes, and packs or unpacks the stored data of a
 * picture property. decodeGraphic checks the class name first, then tries two readings of the
 * remaining bytes and accepts one only when detectImageFormat finds a signature in it.
 * encodeGraphic goes the other way, taking the class name from the detected format. The functions
 * share no changing state, and both directions depend on the same signature test.
 */
#include "Platform/ComponentText/Graphic.h"

#include <cctype>
#include <cstdint>

namespace platform::componenttext {

namespace {

// The casts to unsigned char matter: std::tolower is undefined for negative values, which bytes
// above 127 give where char is signed.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

struct ClassOfFormat {
    const char *name;
    ImageFormat format;
};
// Every name encodeGraphic writes has to be listed here, or decodeGraphic would refuse the result.
const ClassOfFormat kClasses[] = {
    {"TBitmap", ImageFormat::Bmp},  {"TJPEGImage", ImageFormat::Jpeg}, {"TGIFImage", ImageFormat::Gif},
    {"TPngImage", ImageFormat::Png}, {"TPNGObject", ImageFormat::Png},  {"TIcon", ImageFormat::Ico},
    {"TMetafile", ImageFormat::Wmf},
};

bool knownClass(std::string_view name) {
    for (const ClassOfFormat &c : kClasses)
        if (iequals(name, c.name))
            return true;
    return false;
}

} // namespace

ImageFormat detectImageFormat(std::string_view b) {
    using namespace std::string_view_literals;
    if (startsWith(b, "BM"))
        return ImageFormat::Bmp;
    if (startsWith(b, "\xFF\xD8\xFF"sv))
        return ImageFormat::Jpeg;
    if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a"))
        return ImageFormat::Gif;
    if (startsWith(b, "\x89PNG\r\n\x1A\n"sv))
        return ImageFormat::Png;
    // The sv suffix keeps the zero bytes. As a plain literal this prefix would end at its first
    // zero, become empty and match any input.
    if (startsWith(b, "\x00\x00\x01\x00"sv))
        return ImageFormat::Ico;
    if (startsWith(b, "\xD7\xCD\xC6\x9A"sv) || startsWith(b, "\x01\x00\x09\x00"sv) || startsWith(b, "\x02\x00\x09\x00"sv))
        return ImageFormat::Wmf;
    // The size test comes first because substr(40, 4) throws on input shorter than 40 bytes; 44
    // bytes is the least that holds the marker.
    if (b.size() >= 44 && startsWith(b, "\x01\x00\x00\x00"sv) && b.substr(40, 4) == " EMF")
        return ImageFormat::Emf;
    return ImageFormat::None;
}

const char *extensionOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Jpeg: return "jpg";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::Png: return "png";
    case ImageFormat::Ico: return "ico";
    case ImageFormat::Wmf: return "wmf";
    case ImageFormat::Emf: return "emf";
    case ImageFormat::None: break;
    }
    return "";
}

Graphic decodeGraphic(std::string_view data) {
    if (data.empty())
        throw Error("Нет класса изображения в данных рисунка");
    // Unsigned, so a name length of 128 or more does not turn negative. For "\x07TBitmap", n is 7
    // and the graphic's data starts at offset 8.
    const size_t n = static_cast<unsigned char>(data[0]);
    if (data.size() < 1 + n)
        throw Error("Данные рисунка обрезаны");
    Graphic g;
    g.className = std::string(data.substr(1, n));
    if (!knownClass(g.className))
        throw Error("Неизвестный класс изображения: " + g.className);
    std::string_view rest = data.substr(1 + n);
    if (rest.empty())
        return g;
    // Icons follow the class name at once; the other classes put the length first. A length whose
    // bytes look like a signature (a 65 536-byte bitmap starts 00 00 01 00) must not pass for one.
    auto direct = [&]() {
        // g is changed only after a signature is found, so a failed attempt leaves nothing behind
        // for the other one.
        ImageFormat f = detectImageFormat(rest);
        if (f == ImageFormat::None)
            return false;
        g.format = f;
        g.file = std::string(rest);
        return true;
    };
    auto withLength = [&]() {
        if (rest.size() < 4)
            return false;
        // The top byte is widened to uint32_t before the shift, since a value of 128 or more
        // shifted by 24 would not fit a signed int.
        uint32_t len = static_cast<unsigned char>(rest[0]) | static_cast<unsigned char>(rest[1]) << 8 |
                       static_cast<unsigned char>(rest[2]) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(rest[3])) << 24;
        std::string_view body = rest.substr(4);
        // A zero length with nothing after it is an empty graphic: success, with format None and
        // an empty file.
        if (len == 0 && body.empty())
            return true;
        if (len > body.size())
            return false;
        // Bytes past the stated length are dropped.
        body = body.substr(0, len);
        ImageFormat f = detectImageFormat(body);
        if (f == ImageFormat::None)
            return false;
        g.format = f;
        g.file = std::string(body);
        return true;
    };
    const bool icon = iequals(g.className, "TIcon");
    // The order decides ambiguous data. A length of 65536 is stored as 00 00 01 00, which direct()
    // would take for an icon, so for other classes it runs only after withLength() fails.
    if (icon ? (direct() || withLength()) : (withLength() || direct()))
        return g;
    throw Error("В данных рисунка " + g.className + " нет изображения известного формата");
}

std::string encodeGraphic(std::string_view file) {
    const ImageFormat f = detectImageFormat(file);
    const char *name = nullptr;
    switch (f) {
    case ImageFormat::Bmp: name = "TBitmap"; break;
    case ImageFormat::Jpeg: name = "TJPEGImage"; break;
    case ImageFormat::Gif: name = "TGIFImage"; break;
    case ImageFormat::Png: name = "TPngImage"; break;
    case ImageFormat::Ico: name = "TIcon"; break;
    case ImageFormat::Wmf:
    case ImageFormat::Emf: name = "TMetafile"; break;
    case ImageFormat::None: throw Error("Формат изображения не известен");
    }
    std::string out;
    const std::string_view cls(name);
    out += static_cast<char>(cls.size());
    out += cls;
    if (f != ImageFormat::Ico) {
        const uint32_t len = static_cast<uint32_t>(file.size());
        // Lowest byte first: 65536 gives 00 00 01 00, the order withLength() reads.
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((len >> (8 * i)) & 0xFF);
    }
    out += file;
    return out;
}

} // namespace platform::componenttext
