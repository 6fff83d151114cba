/*
 * Turns control messages into XML and back, and cuts the byte stream into frames. A message is a
 * Request or Answer element whose attributes and child elements carry the data, and each frame is
 * a 4-byte little-endian length followed by that XML. toFrame() builds what FrameReader::next()
 * takes apart, and fromXml() then reads the result, so both directions must change together. The
 * rest finds the certificate and key files of a project and parses server addresses.
 */
#include "ControlProtocol.h"

#include "Stationid.h"

#include <pugixml.hpp>
#include <sstream>

namespace acqctl {
namespace {

// XML 1.0 has no place for most control characters.
std::string clean(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    // Read as unsigned so that the bytes of UTF-8 sequences, 0x80 and up, pass the test; as signed
    // values they would be negative and Cyrillic text would be lost.
    for (unsigned char c : s)
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            out.push_back(static_cast<char>(c));
    return out;
}

// Accepts 1 to 64 ASCII letters, digits and underscores, so a name can be written as an XML name
// without escaping.
bool validName(const std::string &s) {
    if (s.empty() || s.size() > 64)
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace

std::string ControlMessage::attr(const std::string &key, const std::string &fallback) const {
    auto it = attributes.find(key);
    // The fallback is for a missing key only; an attribute that is present but empty is returned
    // as empty.
    return it == attributes.end() ? fallback : it->second;
}

int64_t ControlMessage::number(const std::string &key, int64_t fallback) const {
    auto it = attributes.find(key);
    if (it == attributes.end())
        return fallback;
    try {
        size_t used = 0;
        long long v = std::stoll(it->second, &used, 10);
        // The whole text must be a number: "12" gives 12, while "12a" stops after 2 of 3
        // characters and gives the fallback. Empty or out-of-range text makes stoll throw and ends
        // at the fallback too.
        return used == it->second.size() ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

ControlMessage request(const std::string &command) {
    ControlMessage m;
    m.command = command;
    return m;
}

ControlMessage answerTo(const ControlMessage &request, int32_t result, const std::string &error) {
    ControlMessage m;
    m.answer = true;
    // The command is repeated because ControlClient::call() finds its answer by that name.
    m.command = request.command;
    m.set("Result", result);
    if (!error.empty())
        m.set("Error", error);
    return m;
}

QByteArray toXml(const ControlMessage &message) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(message.answer ? "Answer" : "Request");
    root.append_attribute("Command") = message.command.c_str();
    for (const auto &[k, v] : message.attributes)
        if (validName(k) && k != "Command")
            root.append_attribute(k.c_str()) = clean(v).c_str();
    for (const ControlItem &item : message.items) {
        if (!validName(item.name))
            continue;
        pugi::xml_node n = root.append_child(item.name.c_str());
        for (const auto &[k, v] : item.attributes)
            if (validName(k))
                n.append_attribute(k.c_str()) = clean(v).c_str();
        // An item without text gets no text node and stays an empty element.
        if (!item.text.empty())
            n.text().set(clean(item.text).c_str());
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, which keeps the frame short.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray toFrame(const ControlMessage &message) {
    QByteArray xml = toXml(message);
    const uint32_t n = static_cast<uint32_t>(xml.size());
    QByteArray frame;
    frame.reserve(xml.size() + 4);
    // Lowest byte first, whatever the machine's byte order: a length of 300 (0x12C) is sent as 2C
    // 01 00 00.
    for (int i = 0; i < 4; ++i)
        frame.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    frame.append(xml);
    return frame;
}

std::optional<ControlMessage> fromXml(const QByteArray &xml) {
    // The same limit that FrameReader applies, repeated for callers that pass XML from elsewhere.
    if (xml.isEmpty() || static_cast<uint32_t>(xml.size()) > kMaxFrame)
        return std::nullopt;
    // No document type declarations (and so no entities of their own).
    if (xml.contains("<!DOCTYPE") || xml.contains("<!ENTITY"))
        return std::nullopt;
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()),
                                               pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
    if (!r)
        return std::nullopt;
    pugi::xml_node root = doc.document_element();
    const std::string rootName = root.name();
    if (rootName != "Request" && rootName != "Answer")
        return std::nullopt;
    ControlMessage m;
    m.answer = rootName == "Answer";
    m.command = root.attribute("Command").as_string();
    // A missing Command reads as an empty string, which validName() rejects, so a parsed message
    // always has a usable command.
    if (!validName(m.command))
        return std::nullopt;
    // Command lives in its own field and is kept out of the map. If an attribute name occurs
    // twice, the later value wins.
    for (pugi::xml_attribute a : root.attributes())
        if (std::string(a.name()) != "Command")
            m.attributes[a.name()] = a.value();
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element)
            continue;
        ControlItem item;
        item.name = n.name();
        for (pugi::xml_attribute a : n.attributes())
            item.attributes[a.name()] = a.value();
        // Takes the element's own text; child elements nested deeper are not read.
        item.text = n.text().as_string();
        m.items.push_back(std::move(item));
    }
    return m;
}

// Takes at most one frame per call, so the caller repeats it until NeedMore. With NeedMore or
// TooLong neither the buffer nor the output changes.
FrameReader::State FrameReader::next(QByteArray *out) {
    if (buffer_.size() < 4)
        return State::NeedMore;
    const auto *b = reinterpret_cast<const unsigned char *>(buffer_.constData());
    const uint32_t n = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    // A zero length is reported as TooLong too, since no message is empty. The bad prefix stays in
    // the buffer, so the result repeats until the reader is cleared.
    if (n == 0 || n > kMaxFrame)
        return State::TooLong;
    // Compared in 64 bits so that adding the prefix size cannot wrap around.
    if (static_cast<uint64_t>(buffer_.size()) < uint64_t(n) + 4)
        return State::NeedMore;
    *out = buffer_.mid(4, static_cast<qsizetype>(n));
    // Removes just this frame; bytes of the following one stay for the next call.
    buffer_.remove(0, static_cast<qsizetype>(n) + 4);
    return State::Frame;
}

std::string certificateFile(const std::string &projectFile) {
    return ProjectFolderOf(projectFile) + "AcqServer/AcqSrvCtl.crt";
}

std::string keyFile(const std::string &projectFile) {
    return ProjectFolderOf(projectFile) + "AcqServer/AcqSrvCtl.key";
}

bool splitHost(const std::string &text, std::string *host, uint16_t *port) {
    *port = kDefaultPort;
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.erase(0, 1);
    if (t.empty()) {
        *host = "127.0.0.1";
        return true;
    }
    const size_t colon = t.rfind(':');
    // Only a single colon separates a port. With several, as in the IPv6 address "::1", the whole
    // text is the host and the default port stays.
    if (colon != std::string::npos && t.find(':') == colon) {
        const std::string p = t.substr(colon + 1);
        try {
            size_t used = 0;
            long v = std::stol(p, &used, 10);
            // Rejects trailing characters and anything outside 1 to 65535. "srv:" has no digits,
            // so stol throws and the address is refused as well.
            if (used != p.size() || v <= 0 || v > 65535)
                return false;
            *port = static_cast<uint16_t>(v);
        } catch (...) {
            return false;
        }
        t = t.substr(0, colon);
    }
    *host = t.empty() ? std::string("127.0.0.1") : t;
    return true;
}

} // namespace acqctl
