#pragma once
// The system's rules for reading XML files (XmlBytes.h), and reading a file by them.
#include "XmlBytes.h"

#include <string>

// Parses a file; a missing, unreadable or too large file is an error.
bool loadXmlFile(pugi::xml_document &doc, const std::string &path, std::string &error);
