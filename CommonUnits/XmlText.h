#pragma once
// The system's rules for reading XML files (XmlBytes.h), and reading a file by them.
#include "XmlBytes.h"

#include <pugixml.hpp>
#include <string>

// Parses a file; a missing, unreadable or too large file is an error.
bool loadXmlFile(pugi::xml_document &doc, const std::string &path, std::string &error);

// A file's text as the rules above give it to the parser: a windows-1251 file converted to
// UTF-8, held in a buffer of pugixml's allocator (freed with the object unless handed on).
struct XmlFileText {
    char *data = nullptr;
    size_t size = 0;
    pugi::xml_encoding encoding = pugi::encoding_utf8; // what the parser is to take the bytes for
    XmlFileText() = default;
    XmlFileText(const XmlFileText &) = delete;
    XmlFileText &operator=(const XmlFileText &) = delete;
    ~XmlFileText();
    // The buffer, which the caller owns from now on.
    char *release();
};

// Reads a file for loadXmlFile's parse; false with the error as loadXmlFile gives it.
bool readXmlFileText(const std::string &path, XmlFileText &text, std::string &error);
// Parses the text in place into doc, which takes its buffer over; false with loadXmlFile's error.
bool parseXmlFileText(pugi::xml_document &doc, XmlFileText &text, const std::string &path, std::string &error);
