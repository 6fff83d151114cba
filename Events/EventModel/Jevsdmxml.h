#pragma once
// The XML document object used for writing the events configuration and the category lists.
#include <pugixml.hpp>
#include <string>

namespace evs {

class TDMXML {
  public:
    // Starts a new document from a text such as "<JEvents/>".
    bool New(const std::string &text);
    pugi::xml_node Root() { return Doc.document_element(); }
    // UTF-8 without a declaration.
    std::string Text() const;
    // Replaces the file (temporary file and rename); the previous one stays as backupPath when given.
    bool SaveToFile(const std::string &path, const std::string &backupPath, int mode, std::string *error) const;

    pugi::xml_document Doc;
};

} // namespace evs
