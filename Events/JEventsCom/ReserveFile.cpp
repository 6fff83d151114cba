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

size_t ReserveFile::Replay(Target main, Target reserve, const std::function<void(size_t)> &afterBatch) {
    if (path_.empty())
        return 0;
    QFileInfo info(QString::fromStdString(path_));
    if (!info.isFile())
        return 0;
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
    if (lines.empty()) {
        ::unlink(path_.c_str());
        return 0;
    }
    auto usable = [](const Target &t) { return t.db && t.db->Connected; };
    std::vector<std::string> kept;   // lines already processed that still miss a database
    size_t replayed = 0;
    size_t index = 0;
    while (index < lines.size()) {
        bool mainOn = usable(main), resOn = usable(reserve);
        if (!mainOn && !resOn)
            break;
        try {
            if (mainOn)
                main.db->Db().start();
            if (resOn)
                reserve.db->Db().start();
        } catch (const fb::FbError &e) {
            platform::log::error(std::string("Резервный файл: ") + e.what());
            if (mainOn)
                main.db->Db().rollback();
            if (resOn)
                reserve.db->Db().rollback();
            break;
        }
        std::vector<std::string> batchKept;
        size_t batchEnd = std::min(lines.size(), index + kBatch);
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
                } catch (const fb::FbError &e) {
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
            if (lost) {
                batchEnd = i; // this line and the rest stay as they were
                break;
            }
            ++replayed;
            if (wantM || wantR)
                batchKept.push_back(std::string("DB=") + (wantM ? "M" : "") + (wantR ? "R" : "") + "\t " + payload);
        }
        if (lost) {
            // The batch's transactions are gone with the connection: nothing of it is committed.
            if (usable(main))
                main.db->Db().rollback();
            if (usable(reserve))
                reserve.db->Db().rollback();
            replayed -= std::min(replayed, batchEnd - index);
            break;
        }
        // The rest of the file as it will be after this batch, written before the commit and
        // put in place right after it.
        std::string rest;
        for (const std::string &l : kept)
            rest += platform::toCp1251(l) + "\r\n";
        for (const std::string &l : batchKept)
            rest += platform::toCp1251(l) + "\r\n";
        for (size_t i = batchEnd; i < lines.size(); ++i)
            rest += platform::toCp1251(lines[i]) + "\r\n";
        std::string tmp = path_ + ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
        bool written = fd >= 0 && writeAll(fd, rest) && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!written) {
            platform::log::error("Резервный файл: не удалось записать " + tmp);
            if (usable(main))
                main.db->Db().rollback();
            if (usable(reserve))
                reserve.db->Db().rollback();
            ::unlink(tmp.c_str());
            return replayed;
        }
        try {
            if (usable(main))
                main.db->Db().commit();
            if (usable(reserve))
                reserve.db->Db().commit();
        } catch (const fb::FbError &e) {
            platform::log::error(std::string("Резервный файл: фиксация не удалась: ") + e.what());
            if (usable(main))
                main.db->Db().rollback();
            if (usable(reserve))
                reserve.db->Db().rollback();
            ::unlink(tmp.c_str());
            break;
        }
        if (rest.empty()) {
            ::unlink(tmp.c_str());
            ::unlink(path_.c_str());
        } else {
            ::rename(tmp.c_str(), path_.c_str());
        }
        kept.insert(kept.end(), batchKept.begin(), batchKept.end());
        index = batchEnd;
        if (afterBatch)
            afterBatch(index);
    }
    return replayed;
}

} // namespace jec
