#pragma once
// The system's rules for reading XML: at most kMaxXmlFileSize bytes; the encoding the declaration
// names (windows-1251 or UTF-8); without a declaration UTF-8 when the bytes are valid UTF-8, else
// windows-1251. pugixml expands no entities but the five predefined ones and character
// references, and reads no DTD. Plain C++ (pugixml and the C++ library): the database's external
// functions compile it in.
#include <cstddef>
#include <string>

namespace pugi {
class xml_document;
}

inline constexpr size_t kMaxXmlFileSize = 64u * 1024 * 1024;

// The encoding named by the XML declaration, lower-case; empty when there is none.
std::string xmlDeclaredEncoding(const std::string &bytes);
bool isCp1251EncodingName(const std::string &name);

// Parses XML bytes by the rules above into doc; false with error set when they do not parse.
bool loadXmlBytes(pugi::xml_document &doc, const std::string &bytes, std::string &error);
