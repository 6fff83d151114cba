/*
 * Keeps actions that a database missed as text lines in a windows-1251 file and replays them later
 * into the main and the reserve database. The flags M and R tell which database still lacks a
 * line; a replay clears a flag once that database committed or refused the action, then rewrites
 * the file with the lines that still have one. Unreadable and refused lines move to a quarantine
 * file, which goes through the same pass when retried. The Uid at the end of a line ties it to the
 * receipts, so a line replayed again after a crash is recognised instead of stored twice.
 */
#include "ReserveFile.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/SafeFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jec {

namespace {
// Cuts at TABs and drops one leading space from each piece but the first. "Act=1\t GrpId=5\t"
// gives "Act=1", "GrpId=5" and an empty last piece, so a closing TAB stays visible to the reader;
// further leading spaces belong to the value.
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

// Reads the leading number, so "12ab" gives 12. Text without one, or a number out of range, gives
// 0, which readUid refuses as a request number.
long long toNumber(const std::string &s) {
    try {
        return std::stoll(s);
    } catch (...) {
        return 0;
    }
}

// The identity goes last; a line that ended with a TAB (kind 6) keeps ending with one.
void appendUid(std::string &line, const std::string &key, int64_t seq) {
    // "X" becomes "X\t Uid=KEY:7" and "X\t" becomes "X\t Uid=KEY:7\t": the closing TAB serves as
    // the separator and is then put back.
    const bool tabEnd = !line.empty() && line.back() == '\t';
    if (!tabEnd)
        line += "\t";
    line += " Uid=" + key + ":" + std::to_string(seq);
    if (tabEnd)
        line += "\t";
}

// Starts at piece 2 because Act and GrpId take the first two. The first Uid piece decides. On
// false, key and seq may already be overwritten, so the caller clears them.
bool readUid(const LinePieces &p, std::string &key, int64_t &seq) {
    for (size_t i = 2; i < p.size(); ++i) {
        if (p[i].compare(0, 4, "Uid=") != 0)
            continue;
        const size_t colon = p[i].find(':', 4);
        if (colon == std::string::npos)
            return false;
        key = p[i].substr(4, colon - 4);
        seq = toNumber(p[i].substr(colon + 1));
        return validClientKey(key) && seq > 0;
    }
    return false;
}

constexpr mode_t kFileMode = 0660;

// Makes the missing folders of a path (mode 2770 in the group); false when one cannot be made.
bool makeSharedFolders(const std::string &folder, gid_t group) {
    struct stat st {};
    // Ends the recursion at the first folder that exists. An existing path that is not a folder
    // fails; an empty one passes.
    if (folder.empty() || ::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) || folder.empty();
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeSharedFolders(folder.substr(0, slash), group))
        return false;
    // EEXIST is fine: another process may have made the folder since the stat.
    if (::mkdir(folder.c_str(), 0770) != 0 && errno != EEXIST)
        return false;
    // A group of -1 means leave the group alone, and a failed change is ignored. The mode is set
    // separately because the umask trims what mkdir was given; the setgid bit lets new files
    // inherit the folder's group.
    if (group != static_cast<gid_t>(-1))
        (void)!::chown(folder.c_str(), static_cast<uid_t>(-1), group);
    ::chmod(folder.c_str(), 02770);
    return true;
}

// A write may take only part of the data, so the loop goes on from the offset. On false some bytes
// may already be in the file, which AppendLines cuts off again.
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

// An action of kind 1 in group 5 that both databases missed starts as "DB=MR\t Act=1\t GrpId=5",
// followed by its own fields and its Uid. The conversion to windows-1251 is left to AppendLines.
std::string ReserveFile::LineOf(const TEventObject &a, bool missMain, bool missReserve) {
    std::string line = "DB=";
    if (missMain)
        line += "M";
    if (missReserve)
        line += "R";
    line += "\t Act=" + std::to_string(static_cast<int>(a.Kind));
    line += "\t GrpId=" + std::to_string(a.GroupId);
    a.WriteLine(line);
    if (a.HasUid())
        appendUid(line, a.ClientKey, a.Seq);
    return line;
}

// AppendLines stores all lines or reports 0, so 1 is the only success for a single line.
int ReserveFile::AppendAction(const TEventObject &action, bool missMain, bool missReserve) {
    return AppendLines({LineOf(action, missMain, missReserve)}) == 1 ? 0 : -1;
}

int ReserveFile::OpenShared(const std::string &path) const {
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    if (!makeSharedFolders(folder, group_))
        return -1;
    // O_APPEND puts every write at the current end of the file, even if another process has
    // appended meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
    struct stat st {};
    // Only the owner may normally change mode and group, so a file made by another user is taken
    // as it is.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) {
        // Ours (just made, or made before with another mode): shared with the group, whatever the umask.
        if (group_ != static_cast<gid_t>(-1) && st.st_gid != group_)
            (void)!::fchown(fd, static_cast<uid_t>(-1), group_);
        if ((st.st_mode & 07777) != kFileMode)
            ::fchmod(fd, kFileMode);
    }
    return fd;
}

// All or nothing: returns the number of lines once they are flushed, otherwise 0, and the caller
// must treat the lines as not kept.
size_t ReserveFile::AppendLines(const std::vector<std::string> &lines) {
    if (path_.empty() || lines.empty())
        return 0;
    int fd = OpenShared(path_);
    if (fd < 0) {
        platform::log::error("Резервный файл не открыт для записи: " + path_ + ": " + std::strerror(errno));
        return 0;
    }
    struct stat st {};
    // Only a regular file can be measured here and cut back after a failed append.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    // A file below the limit takes the lines whole, so it may pass the limit by them.
    const long long size = st.st_size;
    // With a limit of 1000 bytes, a file of 990 still takes 50 more and grows to 1040; the next
    // call is refused.
    if (size >= maxBytes_) {
        ::close(fd);
        return 0;
    }
    std::string data;
    for (const std::string &l : lines)
        data += platform::toCp1251(l) + "\r\n";
    // Success needs the full write, the flush and the close. The close comes first in its
    // expression so that it also runs after a failure.
    bool ok = writeAll(fd, data) && ::fdatasync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        // What was not flushed counts as not written; a partial line is cut off again.
        if (::truncate(path_.c_str(), size) != 0 && size == 0)
            ::unlink(path_.c_str());
        return 0;
    }
    return lines.size();
}

// A missing file counts as empty.
long long ReserveFile::Size() const {
    struct stat st {};
    return !path_.empty() && ::stat(path_.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// A size of 0 or less removes the file, and one already gone is a success. For larger sizes the
// file must exist; a size past its end would pad it with zero bytes.
bool ReserveFile::CutTo(long long size) {
    if (path_.empty())
        return false;
    if (size <= 0)
        return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, size) == 0 && ::fdatasync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

// On false the action is empty, but flags and payload may already be filled.
bool ReserveFile::ParseLine(const std::string &line, std::string &flags, std::string &payload,
                            std::unique_ptr<TEventObject> &action) {
    action.reset();
    if (line.compare(0, 3, "DB=") != 0)
        return false;
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    flags = line.substr(3, tab - 3);
    // Skips the TAB and the space after it: in "DB=MR\t Act=1" the TAB is at 5, so the flags are
    // "MR" and the payload starts at 7. The min covers a line that ends with its TAB.
    payload = line.substr(std::min(line.size(), tab + 2));
    LinePieces p = splitPieces(payload);
    if (p.size() < 2 || p[0].compare(0, 4, "Act=") != 0 || p[1].compare(0, 6, "GrpId=") != 0)
        return false;
    int kind = static_cast<int>(toNumber(p[0].substr(4)));
    action = makeReservableAction(kind);
    // A kind that makeReservableAction does not know leaves the line unreadable.
    if (!action)
        return false;
    action->GroupId = static_cast<int32_t>(toNumber(p[1].substr(6)));
    if (p.size() > 2 && p[2].compare(0, 4, "SQL=") == 0) {
        // An older line with its statement: accepted only as one of the four fixed statements,
        // whose values are then bound like any other line's.
        std::string sql = payload.substr(payload.find("SQL=") + 4);
        // Taken from the whole payload, not from the piece, because a TAB inside the statement
        // would have cut it. The casts below hold because the same kind chose the object's type.
        // Such a line returns without an identity, and ReplayFile gives it one.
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
    // A missing or malformed Uid does not spoil the line: cleared here, it gets a new identity in
    // the replay.
    if (!readUid(p, action->ClientKey, action->Seq)) {
        action->ClientKey.clear();
        action->Seq = 0;
    }
    return true;
}

namespace {
// Indexes 0 and 1 of want match the order of the targets in ReplayFile. The payload is kept as
// text so that the line can be written back unchanged.
struct ReplayLine {
    bool want[2] = {false, false}; // main, reserve
    std::string payload;
    std::unique_ptr<TEventObject> action;
};

// The reverse of ParseLine's cut, so a line written back reads the same next time.
std::string lineText(const ReplayLine &l) {
    return std::string("DB=") + (l.want[0] ? "M" : "") + (l.want[1] ? "R" : "") + "\t " + l.payload;
}

// What the log keeps of a replayed line: its database, its identity and, for an event, its text.
std::string replayedText(const TEventObject &a, char flag, bool already) {
    std::string t = std::string("Резервный файл: строка ") + (already ? "уже была в БД " : "записана в БД ") + flag +
                    ": Act=" + std::to_string(static_cast<int>(a.Kind)) + " GrpId=" + std::to_string(a.GroupId) +
                    " Uid=" + a.ClientKey + ":" + std::to_string(a.Seq);
    if (a.Kind == akAddEvent)
        t += " EventText=" + static_cast<const TEvsObj_AddEvent &>(a).EventText;
    return t;
}

// Closes fd on every path, and takes the -1 of a failed open as a failed append.
bool syncedAppend(int fd, const std::string &data) {
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data) && ::fdatasync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

// Ends every use of a database for this replay: the transaction goes, the connection is dropped.
void loseDatabase(evs::TDBObject &db, ClientReceipts &receipts, const std::string &why) {
    // The noted receipts must go with the transaction; otherwise requests that were rolled back
    // would pass for stored ones.
    platform::log::error("Резервный файл: БД недоступна: " + why);
    db.Db().rollback();
    receipts.RolledBack();
    db.Disconnect();
}
} // namespace

size_t ReserveFile::Replay(Target main, Target reserve, const std::function<void(size_t)> &afterBatch) {
    if (path_.empty() || !QFileInfo(QString::fromStdString(path_)).isFile())
        return 0;
    // Progress files of an earlier replay scheme: the receipts stand in for them.
    ::unlink((path_ + ".pos").c_str());
    ::unlink((path_ + ".kept").c_str());
    // Counts a line once, even if both databases took it.
    return ReplayFile(path_, false, main, reserve, afterBatch).stored;
}

ReserveFile::QuarantineOutcome ReserveFile::RetryQuarantine(Target main, Target reserve) {
    QuarantineOutcome o;
    if (path_.empty() || !QFileInfo(QString::fromStdString(QuarantinePath())).isFile())
        return o;
    o.present = true;
    const Pass p = ReplayFile(QuarantinePath(), true, main, reserve, {});
    o.stored = p.stored;
    o.left = p.left;
    platform::log::info("Карантин резервного файла " + QuarantinePath() + ": записано в БД строк " +
                        std::to_string(o.stored) + ", осталось строк " + std::to_string(o.left));
    return o;
}

// One pass over a file: read and parse it, save new identities, run the lines in batches against
// each connected database, then write back what is left. The memory flags change only after a
// commit, and the file changes only in writeBack, so a crash in between leaves lines that the
// receipts recognise next time.
ReserveFile::Pass ReserveFile::ReplayFile(const std::string &path, bool quarantineFile, Target main, Target reserve,
                                          const std::function<void(size_t)> &afterBatch) {
    Pass pass;
    auto bytes = platform::readFile(path);
    if (!bytes)
        return pass;
    std::vector<ReplayLine> lines;
    // windows-1251 lines with their line ends: for the quarantine file, and (replaying the
    // quarantine itself) the lines that stay in it whatever happens.
    std::string quarantine, stay;
    // While the quarantine itself is replayed, its bad lines are gathered in stay and rewritten
    // with the file; appended to it, they would be lost when writeBack replaces it.
    std::string &sink = quarantineFile ? stay : quarantine;
    size_t read = 0; // the file's lines
    size_t unreadable = 0;
    bool identitiesGiven = false;
    bool cutTail = false;
    std::string fileKey;
    {
        size_t start = 0;
        const std::string &b = *bytes;
        while (start < b.size()) {
            size_t end = b.find('\n', start);
            std::string raw = b.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            start = end == std::string::npos ? b.size() : end + 1;
            if (raw.empty())
                continue;
            if (end == std::string::npos) {
                // A last line without its line end is an append cut off by a crash: it was never
                // flushed whole, so never answered as stored, and its sender sends it again. Read as
                // it is, a cut identity would store it a second time.
                platform::log::error("Резервный файл " + path + ": прерванная запись отброшена: " +
                                     platform::fromCp1251(raw));
                cutTail = true;
                continue;
            }
            ++read;
            const std::string text = platform::fromCp1251(raw);
            ReplayLine l;
            std::string flags;
            if (!ParseLine(text, flags, l.payload, l.action)) {
                // The raw bytes are kept, not the converted text, so an unreadable line survives
                // exactly as it was.
                sink += raw + "\r\n";
                ++unreadable;
                continue;
            }
            l.want[0] = flags.find('M') != std::string::npos;
            l.want[1] = flags.find('R') != std::string::npos;
            if (!l.want[0] && !l.want[1])
                continue; // nothing left to do
            if (!l.action->HasUid()) {
                // Lines of an older file get an identity of this file before anything is stored.
                if (fileKey.empty())
                    fileKey = newClientKey('F');
                // Numbers follow the position among the kept lines: with two before it, this one
                // gets 3. They must grow in file order, because the receipts take every lower
                // number of the same key as stored.
                l.action->ClientKey = fileKey;
                l.action->Seq = static_cast<int64_t>(lines.size()) + 1;
                appendUid(l.payload, fileKey, l.action->Seq);
                identitiesGiven = true;
            }
            lines.push_back(std::move(l));
        }
    }
    // Saves the state of the pass and counts the lines left. Runs up to twice: before the first
    // store, if the file needs changing, and at the end.
    auto writeBack = [&]() -> bool {
        // The quarantine first: a line leaves the file only once it is kept there.
        if (!quarantine.empty()) {
            if (!syncedAppend(OpenShared(QuarantinePath()), quarantine)) {
                platform::log::error("Резервный файл: не удалось записать " + QuarantinePath());
                return false;
            }
            // Emptied once flushed, so the second call does not append the same lines again.
            quarantine.clear();
        }
        std::string kept = stay;
        // Every line in stay ends with a line feed, so counting them counts lines.
        pass.left = static_cast<size_t>(std::count(stay.begin(), stay.end(), '\n'));
        for (const ReplayLine &l : lines)
            if (l.want[0] || l.want[1]) {
                kept += platform::toCp1251(lineText(l)) + "\r\n";
                ++pass.left;
            }
        // With nothing left the file is removed, not kept empty.
        if (kept.empty())
            return ::unlink(path.c_str()) == 0 || errno == ENOENT;
        std::string error;
        if (!platform::replaceFile(path, kept, {.backupPath = {}, .mode = kFileMode}, &error)) {
            platform::log::error("Резервный файл не переписан: " + error);
            return false;
        }
        return true;
    };
    if (!lines.empty() && !quarantineFile)
        platform::log::info("Резервный файл: воспроизведение, строк " + std::to_string(lines.size()));
    if (unreadable > 0 && !quarantineFile)
        platform::log::error("Резервный файл: строк не прочитано " + std::to_string(unreadable) +
                             ", они перенесены в " + QuarantinePath());
    // New identities must be on disk before anything is stored. Otherwise a crash after a commit
    // would give the same lines another key on the next replay, and they would be stored twice. If
    // saving fails, nothing is replayed.
    if (identitiesGiven || cutTail || (unreadable > 0 && !quarantineFile)) {
        if (!writeBack()) {
            pass.left = read;
            return pass;
        }
    }

    // Kept apart from want, which a refusal clears as well.
    std::vector<bool> stored(lines.size(), false);
    size_t refused = 0;
    Target *targets[2] = {&main, &reserve};
    for (int t = 0; t < 2; ++t) {
        Target &target = *targets[t];
        // The lines keep their flag for a database that is not connected and wait for a later
        // pass.
        if (!target.db || !target.db->Connected)
            continue;
        evs::TDBObject &db = *target.db;
        ClientReceipts own;
        ClientReceipts &receipts = target.receipts ? *target.receipts : own;
        size_t next = 0;
        while (db.Connected) {
            std::vector<size_t> batch;
            // next only moves forward, so a line is tried at most once per database in a pass and
            // the loop comes to an end.
            for (; next < lines.size() && batch.size() < kBatch; ++next)
                if (lines[next].want[t])
                    batch.push_back(next);
            if (batch.empty())
                break;
            std::vector<size_t> done, failed;
            std::vector<bool> already;
            try {
                db.Db().start();
                for (size_t i : batch) {
                    TEventObject &a = *lines[i].action;
                    if (receipts.Stored(db, a.ClientKey, a.Seq)) {
                        done.push_back(i);
                        already.push_back(true);
                        continue;
                    }
                    // An action the database refuses goes to failed and the batch goes on; a lost
                    // connection is thrown on, since it ends the whole batch.
                    try {
                        a.Run(db);
                        receipts.Note(a.ClientKey, a.Seq);
                        done.push_back(i);
                        already.push_back(false);
                    } catch (const fb::Error &e) {
                        if (e.connectionLost())
                            throw;
                        platform::log::error(std::string("Резервный файл: БД отказала в действии: ") + e.what());
                        failed.push_back(i);
                    } catch (const std::exception &e) {
                        platform::log::error(std::string("Резервный файл: БД отказала в действии: ") + e.what());
                        failed.push_back(i);
                    }
                }
                // The receipts are written before the commit, so actions and numbers land together
                // or not at all; only then may Committed treat them as known.
                receipts.Write(db);
                db.Db().commit();
                receipts.Committed();
            } catch (const fb::Error &e) {
                // Nothing of the batch is committed: its lines stay for later.
                loseDatabase(db, receipts, e.what());
                break;
            }
            // Reached only after the commit. A line flagged MR that main has taken now wants only
            // R.
            for (size_t k = 0; k < done.size(); ++k) {
                const size_t i = done[k];
                lines[i].want[t] = false;
                stored[i] = true;
                platform::log::info(replayedText(*lines[i].action, target.flag, already[k]));
            }
            for (size_t i : failed) {
                // Carries only the refusing database's flag: if main refuses an MR line, "DB=M"
                // goes to the sink while the line itself stays for the reserve.
                ReplayLine copy;
                copy.want[t] = true;
                copy.payload = lines[i].payload;
                sink += platform::toCp1251(lineText(copy)) + "\r\n";
                lines[i].want[t] = false;
                ++refused;
            }
            // Passes how far this database has got in the list, lines it did not need included;
            // the count starts again for the second one.
            if (afterBatch)
                afterBatch(next);
        }
    }
    if (refused > 0 && !quarantineFile)
        platform::log::error("Резервный файл: строк отвергнуто БД " + std::to_string(refused) + ", они перенесены в " +
                             QuarantinePath());
    // The old file still holds lines that are already stored; their receipts let the next replay
    // skip them.
    if (!writeBack()) {
        platform::log::error("Файл " + path + " оставлен как был: его строки будут воспроизведены ещё раз");
        pass.left = read;
    }
    pass.stored = static_cast<size_t>(std::count(stored.begin(), stored.end(), true));
    return pass;
}

} // namespace jec
