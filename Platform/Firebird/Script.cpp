/*
 * Cuts an SQL script into statements in one pass over its characters. Text gathers in a buffer
 * until the current terminator turns up; flush then trims it and either keeps it as a statement
 * or, for SET TERM, takes the new terminator from it. Comments and quoted literals are consumed
 * before the terminator test, so a terminator inside them splits nothing.
 */
#include "Firebird.h"

#include <cctype>

namespace fb {
namespace {
std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// words must be in capitals, since just the text is upper-cased. The blank or end required after
// them keeps SET TERMINAL from matching.
bool startsWithWordsCi(const std::string &s, std::string_view words) {
    if (s.size() < words.size())
        return false;
    for (size_t i = 0; i < words.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != words[i])
            return false;
    return s.size() == words.size() || std::isspace(static_cast<unsigned char>(s[words.size()]));
}
} // namespace

std::vector<std::string> splitScript(std::string_view script) {
    std::vector<std::string> out;
    std::string term = ";";
    std::string current;
    auto flush = [&] {
        std::string t = trimmed(current);
        current.clear();
        if (t.empty())
            return;
        if (startsWithWordsCi(t, "SET TERM")) {
            // With ';' in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and leaves '^'.
            term = trimmed(std::string_view(t).substr(8));
            // An empty terminator would match without advancing i, and the loop would not end.
            if (term.empty())
                term = ";";
            return;
        }
        out.push_back(std::move(t));
    };
    size_t i = 0;
    while (i < script.size()) {
        char c = script[i];
        if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            size_t end = script.find("*/", i + 2);
            i = end == std::string_view::npos ? script.size() : end + 2;
            current.push_back(' ');
            continue;
        }
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < script.size()) {
                if (script[j] == c) {
                    // A doubled quote belongs to the literal: 'it''s' stays whole.
                    if (j + 1 < script.size() && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            size_t end = j < script.size() ? j + 1 : script.size();
            current.append(script.substr(i, end - i));
            i = end;
            continue;
        }
        if (script.compare(i, term.size(), term) == 0) {
            i += term.size();
            flush();
            continue;
        }
        current.push_back(c);
        ++i;
    }
    // The last statement needs no terminator.
    flush();
    return out;
}

} // namespace fb
