#pragma once
// The acquisition server's systemd unit as ServiceControl and the privileged helper render and
// read it: quoting by systemd's, the environment file's and the desktop entry's rules, the checks
// of what the helper accepts, and the unit built from the shipped one. Plain C++ (the helper
// links nothing else).
#include <cctype>
#include <string>
#include <vector>

namespace platform::service {

inline constexpr const char *kUnitName = "VeranAcqServer.service";
inline constexpr const char *kServerProgram = "AcqServer";
inline constexpr const char *kDesktopEntry = "VeranAcqServer.desktop";

// A dependency is a unit name of letters, digits and ":_.@-" (empty: none).
inline bool validDependency(const std::string &name) {
    if (name.size() > 255)
        return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == ':' || c == '_' || c == '.' || c == '@' || c == '-'))
            return false;
    return true;
}

// No control characters: a path or a project is one line of the files.
inline bool printable(const std::string &text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// One word of ExecStart: in double quotes, with \ and " escaped, $ as $$ and % as %%.
inline std::string systemdQuote(const std::string &word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '$')
            out += '$';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

// A value of the environment file: in double quotes, with \ " and $ escaped.
inline std::string environmentQuote(const std::string &value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"' || c == '$' || c == '`')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// One argument of a desktop entry's Exec line: quoted, with " ` $ \ escaped, and every \ of the
// resulting string doubled again as the string rules of the entry ask; % as %%.
inline std::string desktopQuote(const std::string &word) {
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out;
}

inline std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The server's arguments after the program (the project comes from the environment file).
inline std::vector<std::string> serverArguments(bool service) {
    std::vector<std::string> args{"DBConnectsCount=30"};
    if (service)
        args.push_back("/service");
    return args;
}

// The shipped unit with the executable folder, the dependency and the environment file filled in.
inline std::string renderUnit(const std::string &shipped, const std::string &executableFolder,
                              const std::string &dependency, const std::string &environmentFile) {
    std::string out;
    size_t pos = 0;
    const std::string dep = dependency.empty() ? std::string() : " " + dependency;
    while (pos < shipped.size()) {
        size_t end = shipped.find('\n', pos);
        if (end == std::string::npos)
            end = shipped.size();
        std::string line = shipped.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("After=", 0) == 0)
            line = "After=network-online.target" + dep + " systemd-tmpfiles-setup.service";
        else if (line.rfind("Wants=", 0) == 0)
            line = "Wants=network-online.target" + dep;
        else if (line.rfind("EnvironmentFile=", 0) == 0)
            line = "EnvironmentFile=-" + environmentFile;
        else if (line.rfind("ExecStart=", 0) == 0) {
            line = "ExecStart=" + systemdQuote(withSlash(executableFolder) + kServerProgram) + " \"${VERAN_PROJECT}\"";
            for (const std::string &a : serverArguments(true))
                line += " " + a;
        }
        out += line + "\n";
    }
    return out;
}

// The words of a unit's ExecStart value (systemd's quoting undone); empty when there is none.
inline std::vector<std::string> execWords(const std::string &unit) {
    std::vector<std::string> words;
    size_t at = unit.find("\nExecStart=");
    if (at == std::string::npos)
        return words;
    at += 11;
    const size_t end = unit.find('\n', at);
    const std::string value = unit.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size())
                word += value[++i];
            else if (c == '"')
                quoted = false;
            else if ((c == '$' || c == '%') && i + 1 < value.size() && value[i + 1] == c)
                word += value[++i];
            else
                word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// The value of the first "key=" line of a unit, empty when none.
inline std::string unitValue(const std::string &unit, const std::string &key) {
    const std::string needle = "\n" + key + "=";
    const size_t at = ("\n" + unit).find(needle);
    if (at == std::string::npos)
        return {};
    const size_t start = at + needle.size() - 1;
    const size_t end = unit.find('\n', start);
    return unit.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace platform::service
