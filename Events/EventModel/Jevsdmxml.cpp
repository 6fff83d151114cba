/*
 * Wraps a pugixml document: New parses a starting text, Text serialises the tree, and SaveToFile
 * hands that text to the file replacement.
 */
#include "Jevsdmxml.h"

#include "Platform/SafeFile.h"

#include <sstream>

namespace evs {

bool TDMXML::New(const std::string &text) {
    Doc.reset();
    // The parse result converts to true only for a successful parse.
    return static_cast<bool>(Doc.load_string(text.c_str()));
}

std::string TDMXML::Text() const {
    std::ostringstream out;
    Doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

bool TDMXML::SaveToFile(const std::string &path, const std::string &backupPath, int mode, std::string *error) const {
    platform::ReplaceOptions opt;
    opt.backupPath = backupPath;
    opt.mode = mode;
    return platform::replaceFile(path, Text(), opt, error);
}

} // namespace evs
