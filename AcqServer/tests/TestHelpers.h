#pragma once
// Shared pieces of the server's tests: a program folder with fake modules, and the calls they record.
#include "TempProject.h"

#include "DA_Types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace acqtest {

// A batch read request for these heads, laid out as the request module lays it: one state every
// `stride` bytes, the bytes after each state at 0x5A so that a write beyond a state shows.
inline std::vector<char> packedStates(const std::vector<TPasspHead> &heads, size_t stride) {
    std::vector<char> bytes(heads.size() * stride, '\x5A');
    for (size_t k = 0; k < heads.size(); ++k) {
        TPasspState s{};
        s.Head = heads[k];
        std::memcpy(bytes.data() + k * stride, &s, sizeof(s));
    }
    return bytes;
}

inline std::string fakePath(const std::string &variant) {
    return testing_support::binDir() + "/testmods/AcqServer/AcqServerFake" + variant + ".so";
}

// A program folder of its own; fakes are copied (not linked) so that each copy is its own library.
class ProgramFolder {
  public:
    std::string path() const { return dir_.path(); }
    void add(const std::string &variant, const std::string &relative) const {
        const QString to = QString::fromStdString(dir_.path() + relative);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        QFile::copy(QString::fromStdString(fakePath(variant)), to);
    }
    void addFile(const std::string &from, const std::string &relative) const {
        const QString to = QString::fromStdString(dir_.path() + relative);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        QFile::copy(QString::fromStdString(from), to);
    }

  private:
    testing_support::TempFolder dir_;
};

// The calls the fakes record.
class CallRecord {
  public:
    CallRecord() : file_(dir_.file("calls.txt")) { ::setenv("FAKE_MODULE_RECORD", file_.c_str(), 1); }
    ~CallRecord() { ::unsetenv("FAKE_MODULE_RECORD"); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::ifstream in(file_);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // Lines whose call (second word) is the given one, as "<module>".
    std::vector<std::string> modulesCalled(const std::string &call) const {
        std::vector<std::string> out;
        for (const std::string &l : lines()) {
            std::istringstream s(l);
            std::string module, what;
            s >> module >> what;
            if (what == call)
                out.push_back(module);
        }
        return out;
    }
    void clear() const { std::ofstream(file_, std::ios::trunc); }

  private:
    testing_support::TempFolder dir_;
    std::string file_;
};

} // namespace acqtest
