#include "ReserveFile.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jec {

namespace {
LinePieces splitPieces(const std::string &payload) {
    LinePieces r;
    size_t start = 0;
    for (;;) {
        size_t tab = payload.find('\t', start);
        std::string piece = payload.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (!r.empty() && !piece.empty() && piece[0] == ' ')
            piece.erase(0, 1);
        r.push_back(piece);
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return r;
}

long long toNumber(const std::string &s) {
    try {
        return std::stoll(s);
    } catch (...) {
        return 0;
    }
}

bool writeAll(int fd, const std::string &data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n <= 0)
            return false;
        off += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

std::string ReserveFile::LineOf(const TEventObject &a, bool missMain, bool missReserve) {
    std::string line = "DB=";
    if (missMain)
        line += "M";
    if (missReserve)
        line += "R";
    line += "\t Act=" + std::to_string(static_cast<int>(a.Kind));
    line += "\t GrpId=" + std::to_string(a.GroupId);
    a.WriteLine(line);
    return line;
}

int ReserveFile::AppendAction(const TEventObject &action, bool missMain, bool missReserve) {
    if (path_.empty())
        return -1;
    QFileInfo info(QString::fromStdString(path_));
    if (!info.exists() && !QDir().mkpath(info.absolutePath()))
        return -1;
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= maxBytes_) {
        ::close(fd);
        return -1;
    }
    std::string line = platform::toCp1251(LineOf(action, missMain, missReserve)) + "\r\n";
    bool ok = writeAll(fd, line);
    ok = (::close(fd) == 0) && ok;
    return ok ? 0 : -1;
}

bool ReserveFile::ParseLine(const std::string &line, std::string &flags, std::string &payload,
                            std::unique_ptr<TEventObject> &action) {
    action.reset();
    if (line.compare(0, 3, "DB=") != 0)
        return false;
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    flags = line.substr(3, tab - 3);
    payload = line.substr(std::min(line.size(), tab + 2));
    LinePieces p = splitPieces(payload);
    if (p.size() < 2 || p[0].compare(0, 4, "Act=") != 0 || p[1].compare(0, 6, "GrpId=") != 0)
        return false;
    int kind = static_cast<int>(toNumber(p[0].substr(4)));
    action = makeReservableAction(kind);
    if (!action)
        return false;
    action->GroupId = static_cast<int32_t>(toNumber(p[1].substr(6)));
    if (p.size() > 2 && p[2].compare(0, 4, "SQL=") == 0) {
        // An older line with its statement: accepted only as one of the four fixed statements,
        // whose values are then bound like any other line's.
        std::string sql = payload.substr(payload.find("SQL=") + 4);
        bool ok = false;
        switch (kind) {
        case akCreateGroup:
            ok = static_cast<TEvsObj_CreateGroup &>(*action).ReadLegacySql(sql);
            break;
        case akClearGroup:
            ok = static_cast<TEvsObj_ClearGroup &>(*action).ReadLegacySql(sql);
            break;
        case akSetDescr:
            ok = static_cast<TEvsObj_SetGrpDescr &>(*action).ReadLegacySql(sql);
            break;
        case akAckAlarm:
            ok = static_cast<TEvsObj_AckAlarm &>(*action).ReadLegacySql(sql);
            break;
        default:
            break;
        }
        if (!ok)
            action.reset();
        return ok;
    }
    if (!action->ReadLine(p, 2)) {
        action.reset();
        return false;
    }
    return true;
}

namespace {
struct Progress {
    size_t index = 0;        // lines of the file already replayed
    long long keptBytes = 0; // confirmed length of the kept-lines file
    unsigned long long inode = 0;
};

bool readProgress(const std::string &path, Progress &p) {
    auto text = platform::readFile(path);
    if (!text)
        return false;
    unsigned long long index = 0, inode = 0;
    long long kept = 0;
    if (std::sscanf(text->c_str(), "%llu %lld %llu", &index, &kept, &inode) != 3)
        return false;
    p.index = static_cast<size_t>(index);
    p.keptBytes = kept;
    p.inode = inode;
    return true;
}

bool writeSynced(const std::string &path, const std::string &data, bool append) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0640);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok;
}

unsigned long long inodeOf(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
}
} // namespace

// Progress survives a crash: after each committed batch "<file>.pos" names the lines done and the
// confirmed length of "<file>.kept", the lines that still miss a database. The file itself is
// replaced by the kept lines only at the end.
size_t ReserveFile::Replay(Target main, Target reserve, const std::function<void(size_t)> &afterBatch) {
    if (path_.empty())
        return 0;
    QFileInfo info(QString::fromStdString(path_));
    if (!info.isFile())
        return 0;
    const std::string posPath = path_ + ".pos", keptPath = path_ + ".kept";
    Progress progress;
    unsigned long long inode = inodeOf(path_);
    if (!readProgress(posPath, progress) || progress.inode != inode) {
        // No replay was under way on this file: start from its first line.
        progress = Progress{0, 0, inode};
        ::unlink(keptPath.c_str());
        ::unlink(posPath.c_str());
    } else if (::truncate(keptPath.c_str(), progress.keptBytes) != 0 && progress.keptBytes != 0) {
        platform::log::error("Резервный файл: не удалось восстановить " + keptPath);
        return 0;
    }
    auto bytes = platform::readFile(path_);
    if (!bytes)
        return 0;
    std::vector<std::string> lines;
    {
        size_t start = 0;
        const std::string &b = *bytes;
        while (start < b.size()) {
            size_t end = b.find('\n', start);
            std::string line = b.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(platform::fromCp1251(line));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    auto usable = [](const Target &t) { return t.db && t.db->Connected; };
    auto rollbackBoth = [&] {
        if (usable(main))
            main.db->Db().rollback();
        if (usable(reserve))
            reserve.db->Db().rollback();
    };
    size_t replayed = 0;
    size_t index = std::min(progress.index, lines.size());
    while (index < lines.size()) {
        bool mainOn = usable(main), resOn = usable(reserve);
        if (!mainOn && !resOn)
            break;
        try {
            if (mainOn)
                main.db->Db().start();
            if (resOn)
                reserve.db->Db().start();
        } catch (const fb::Error &e) {
            platform::log::error(std::string("Резервный файл: ") + e.what());
            rollbackBoth();
            break;
        }
        std::string batchKept;
        size_t batchEnd = std::min(lines.size(), index + kBatch);
        size_t done = 0;
        bool lost = false;
        for (size_t i = index; i < batchEnd && !lost; ++i) {
            std::string flags, payload;
            std::unique_ptr<TEventObject> action;
            bool parsed = ParseLine(lines[i], flags, payload, action);
            bool wantM = flags.find('M') != std::string::npos;
            bool wantR = flags.find('R') != std::string::npos;
            if (!parsed) {
                platform::log::error("Резервный файл: строка отброшена (неизвестный вид или неверные поля): " +
                                     lines[i].substr(0, 200));
                wantM = wantR = false;
            }
            for (Target *t : {&main, &reserve}) {
                bool &want = (t == &main) ? wantM : wantR;
                if (!want || !usable(*t))
                    continue;
                action->Target = t->db;
                try {
                    action->Run();
                    want = false;
                } catch (const fb::Error &e) {
                    if (e.connectionLost()) {
                        platform::log::error(std::string("Резервный файл: БД недоступна: ") + e.what());
                        t->db->Disconnect();
                        lost = true;
                    } else {
                        platform::log::error(std::string("Резервный файл: действие не выполнено и отброшено: ") +
                                             e.what());
                        want = false;
                    }
                } catch (const std::exception &e) {
                    platform::log::error(std::string("Резервный файл: действие не выполнено и отброшено: ") + e.what());
                    want = false;
                }
            }
            if (lost)
                break;
            ++done;
            if (wantM || wantR)
                batchKept +=
                    platform::toCp1251(std::string("DB=") + (wantM ? "M" : "") + (wantR ? "R" : "") + "\t " + payload) +
                    "\r\n";
        }
        if (lost) {
            // The batch went with the connection: nothing of it is committed, it stays for later.
            rollbackBoth();
            break;
        }
        // Kept lines and progress on disk before the commit; the progress takes effect by the
        // rename right after it.
        Progress next{batchEnd, progress.keptBytes + static_cast<long long>(batchKept.size()), inode};
        char pos[96];
        std::snprintf(pos, sizeof(pos), "%llu %lld %llu\n", static_cast<unsigned long long>(next.index), next.keptBytes,
                      next.inode);
        bool written =
            (batchKept.empty() || writeSynced(keptPath, batchKept, true)) && writeSynced(posPath + ".tmp", pos, false);
        if (!written) {
            platform::log::error("Резервный файл: не удалось записать ход воспроизведения " + posPath);
            rollbackBoth();
            ::truncate(keptPath.c_str(), progress.keptBytes);
            break;
        }
        try {
            if (usable(main))
                main.db->Db().commit();
            if (usable(reserve))
                reserve.db->Db().commit();
        } catch (const fb::Error &e) {
            platform::log::error(std::string("Резервный файл: фиксация не удалась: ") + e.what());
            rollbackBoth();
            ::truncate(keptPath.c_str(), progress.keptBytes);
            break;
        }
        ::rename((posPath + ".tmp").c_str(), posPath.c_str());
        progress = next;
        replayed += done;
        index = batchEnd;
        if (afterBatch)
            afterBatch(index);
    }
    if (index >= lines.size()) {
        // Every line is done: the file becomes its kept lines (or goes), then the progress goes.
        if (progress.keptBytes > 0)
            ::rename(keptPath.c_str(), path_.c_str());
        else
            ::unlink(path_.c_str());
        ::unlink(keptPath.c_str());
        ::unlink(posPath.c_str());
    }
    return replayed;
}

} // namespace jec
