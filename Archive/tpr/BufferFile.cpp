/*
 * Turns batches of chunks into checksummed records and keeps the file that holds them within a
 * byte limit. scan is the shared reader: append uses it to find the intact length, dropOldest to
 * choose where to cut, and replay to hand the batches back. append first cuts a damaged tail, then
 * shrinks the batch or the file to the limit, then writes and syncs one record. checked_ remembers
 * between calls that the tail has been dealt with. Nothing here takes a lock, so calls on one
 * object must not overlap.
 */
#include "BufferFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace tpr {

namespace {
constexpr char kMagic[4] = {'J', 'D', 'B', '1'};
// Magic, payload length and CRC, 4 bytes each; the CRC covers the payload alone.
constexpr size_t kHeader = 12;
// scan takes a longer length field for damage and stops before it allocates that much memory.
constexpr uint32_t kMaxPayload = 512u * 1024 * 1024;
constexpr size_t kEntryBytes = 23; // record time 8, sample 15

// The number goes out in the machine's own byte order, so a file reads back only on machines of
// the same order.
void put32(std::string &s, uint32_t v) { s.append(reinterpret_cast<const char *>(&v), 4); }
uint32_t get32(const char *p) {
    uint32_t v;
    // memcpy because p may be unaligned inside a payload.
    std::memcpy(&v, p, 4);
    return v;
}
uint32_t crcOf(const char *p, size_t n) {
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(p), static_cast<uInt>(n)));
}

// Reads exactly n bytes at offset; false at the end of the file or on an error.
bool readAt(int fd, uint64_t offset, char *to, size_t n) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A result
    // of 0 is the end of the file; n = 0 succeeds at once.
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// Loops over short writes and interrupted calls. On false, part of the data may already be in the
// file, which is why append clears checked_ and dropOldest deletes its temporary file.
bool writeAll(int fd, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Samples of an encoded batch (0 when it does not parse).
uint64_t samplesOf(const std::string &payload) {
    std::vector<archivedb::Chunk> chunks;
    if (!BufferFile::decode(payload, chunks))
        return 0;
    uint64_t n = 0;
    for (const auto &c : chunks)
        n += c.entries.size();
    return n;
}

// The newest samples of a batch that fit in budget bytes of record (header included); lost
// counts the others.
std::vector<archivedb::Chunk> newestWithin(const std::vector<archivedb::Chunk> &batch, uint64_t budget, uint64_t &lost) {
    struct At {
        int64_t time;
        size_t chunk, entry;
    };
    std::vector<At> all;
    for (size_t c = 0; c < batch.size(); ++c)
        for (size_t e = 0; e < batch[c].entries.size(); ++e)
            all.push_back({batch[c].entries[e].recordTime, c, e});
    // Newest first; the stable sort leaves samples of equal time in batch order.
    std::stable_sort(all.begin(), all.end(), [](const At &a, const At &b) { return a.time > b.time; });
    // Fixed cost of a record: 12 bytes of header and the 4-byte chunk count. It must match what
    // encode and recordOf write, or the result could exceed the budget.
    uint64_t size = kHeader + 4;
    std::vector<std::vector<bool>> keep(batch.size());
    std::vector<bool> used(batch.size(), false);
    for (size_t c = 0; c < batch.size(); ++c)
        keep[c].assign(batch[c].entries.size(), false);
    for (const At &a : all) {
        // The first sample kept from a chunk also pays for the chunk's 8 bytes of id and count.
        const uint64_t more = kEntryBytes + (used[a.chunk] ? 0 : 8);
        // Goes on instead of stopping, since a cheaper sample may still fit. With budget 70 the
        // newest sample, from chunk A, brings the size to 16 + 31 = 47; the next, from B, needs 31
        // and is lost; an older one from A needs 23 and fits exactly.
        if (size + more > budget) {
            ++lost;
            continue;
        }
        size += more;
        used[a.chunk] = true;
        keep[a.chunk][a.entry] = true;
    }
    std::vector<archivedb::Chunk> out;
    // Rebuilt in the original order of chunks and entries, leaving out chunks that kept no sample.
    for (size_t c = 0; c < batch.size(); ++c) {
        if (!used[c])
            continue;
        archivedb::Chunk k{batch[c].paramId, {}};
        for (size_t e = 0; e < batch[c].entries.size(); ++e)
            if (keep[c][e])
                k.entries.push_back(batch[c].entries[e]);
        out.push_back(std::move(k));
    }
    return out;
}

std::string recordOf(const std::string &payload) {
    std::string rec(kMagic, 4);
    put32(rec, static_cast<uint32_t>(payload.size()));
    put32(rec, crcOf(payload.data(), payload.size()));
    return rec + payload;
}

// Owns a descriptor and closes it on every return path. Copying is disabled, as two owners would
// close the same number twice.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    // Gives up ownership, so that dropOldest can close the file itself and check the result
    // without a second close in the destructor.
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

  private:
    int fd_;
};

// Folder to sync after a rename: "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string folderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}
} // namespace

bool BufferFile::exists() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0;
}

uint64_t BufferFile::size() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Layout: chunk count, then for each chunk its id, entry count and entries of 23 bytes. Time and
// sample are copied as raw memory, so a change to the layout of Entry makes existing buffer files
// unreadable or wrongly read.
std::string BufferFile::encode(const std::vector<archivedb::Chunk> &chunks) {
    std::string p;
    put32(p, static_cast<uint32_t>(chunks.size()));
    for (const archivedb::Chunk &c : chunks) {
        put32(p, static_cast<uint32_t>(c.paramId));
        put32(p, static_cast<uint32_t>(c.entries.size()));
        for (const archivedb::Entry &e : c.entries) {
            p.append(reinterpret_cast<const char *>(&e.recordTime), 8);
            p.append(reinterpret_cast<const char *>(&e.sample), 15);
        }
    }
    return p;
}

// True only if the payload is used up exactly; leftover bytes count as failure. On false, chunks
// may hold the part read so far, so callers must check the result before using it.
bool BufferFile::decode(const std::string &payload, std::vector<archivedb::Chunk> &chunks) {
    const char *p = payload.data();
    const char *end = p + payload.size();
    if (end - p < 4)
        return false;
    uint32_t n = get32(p);
    p += 4;
    chunks.clear();
    for (uint32_t i = 0; i < n; ++i) {
        if (end - p < 8)
            return false;
        archivedb::Chunk c;
        c.paramId = static_cast<int32_t>(get32(p));
        uint32_t count = get32(p + 4);
        p += 8;
        // Checked before resize, so that a wrong count cannot cause a huge allocation or a read
        // past the end.
        if (static_cast<size_t>(end - p) < static_cast<size_t>(count) * kEntryBytes)
            return false;
        c.entries.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            std::memcpy(&c.entries[k].recordTime, p, 8);
            std::memcpy(&c.entries[k].sample, p + 8, 15);
            p += kEntryBytes;
        }
        chunks.push_back(std::move(c));
    }
    return p == end;
}

// Computes the size without encoding. One chunk of two samples takes 12 + 4 + 8 + 46 = 70 bytes.
// Keep it in step with encode.
uint64_t BufferFile::recordSize(const std::vector<archivedb::Chunk> &chunks) {
    uint64_t n = kHeader + 4;
    for (const archivedb::Chunk &c : chunks)
        n += 8 + c.entries.size() * kEntryBytes;
    return n;
}

// Stops at a short read, a wrong magic, an oversized length, a CRC mismatch or when f answers
// false. The record at which it stops is not included in the returned offset. A file that cannot
// be opened gives 0.
uint64_t BufferFile::scan(const std::function<bool(uint64_t, const std::string &)> &f) const {
    Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return 0;
    uint64_t at = 0;
    char h[kHeader];
    // One buffer serves all records, so f must not keep a reference to the payload after it
    // returns.
    std::string payload;
    while (readAt(fd.get(), at, h, kHeader)) {
        if (std::memcmp(h, kMagic, 4) != 0)
            break;
        const uint32_t len = get32(h + 4);
        if (len > kMaxPayload)
            break;
        payload.resize(len);
        if (!readAt(fd.get(), at + kHeader, payload.data(), len) || crcOf(payload.data(), len) != get32(h + 8))
            break;
        if (!f(at, payload))
            break;
        at += kHeader + len;
    }
    return at;
}

// Example with three 70-byte records of two samples each and keepBytes 120: the first goes whole,
// as 140 bytes would still follow it. The second starts 140 bytes before the end but only 70
// follow it, so it gets a budget of 50, where one sample (47 bytes) fits. The new file has 47 + 70
// = 117 bytes and three samples are dropped.
bool BufferFile::dropOldest(uint64_t keepBytes, uint64_t &droppedSamples, std::string &error) {
    // The intact length first; then the records before the cut are dropped, and the one the cut
    // falls into keeps its newest samples.
    const uint64_t end = scan([](uint64_t, const std::string &) { return true; });
    if (end <= keepBytes)
        return true;
    uint64_t cut = end, dropped = 0;
    std::string head; // the record the cut falls into, with its newest samples only
    scan([&](uint64_t offset, const std::string &payload) {
        const uint64_t next = offset + kHeader + payload.size();
        // Everything from this record on fits, so the cut lies on a record boundary and no head is
        // needed.
        if (end - offset <= keepBytes) {
            cut = offset;
            return false;
        }
        if (end - next < keepBytes) {
            std::vector<archivedb::Chunk> chunks;
            if (decode(payload, chunks)) {
                const auto kept = newestWithin(chunks, keepBytes - (end - next), dropped);
                if (!kept.empty())
                    head = recordOf(encode(kept));
            }
            cut = next;
            return false;
        }
        dropped += samplesOf(payload);
        return true;
    });
    // The survivors go to a temporary file beside the original, which stays untouched until the
    // rename; any failure before that leaves the old buffer usable.
    const std::string tmp = path_ + ".tmp";
    Fd in(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (in.get() < 0 || out.get() < 0) {
        error = std::string("open: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (!head.empty() && !writeAll(out.get(), head.data(), head.size())) {
        error = std::string("write: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    std::vector<char> block(1 << 20);
    // Copies in blocks of 1 MB and stops at the intact end, so a damaged tail is left behind as
    // well.
    for (uint64_t at = cut; at < end;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), end - at));
        if (!readAt(in.get(), at, block.data(), n) || !writeAll(out.get(), block.data(), n)) {
            error = std::string("copy: ") + std::strerror(errno);
            ::unlink(tmp.c_str());
            return false;
        }
        at += n;
    }
    // The order matters: the data must be on disk before the rename makes it the buffer file, or a
    // crash could leave an incomplete file under the real name.
    if (::fdatasync(out.get()) != 0 || ::close(out.release()) != 0 || ::rename(tmp.c_str(), path_.c_str()) != 0) {
        error = std::string("replace: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. The replacement has already happened, so
    // a failure here is not reported.
    Fd dir(::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    // Added only after the replacement succeeded; on failure the old samples are all still there.
    droppedSamples += dropped;
    return true;
}

bool BufferFile::append(const std::vector<archivedb::Chunk> &batch, std::string &error, uint64_t *dropped) {
    uint64_t lost = 0;
    // Called before every return, so the caller gets the count even when the append fails.
    auto report = [&] {
        if (dropped)
            *dropped = lost;
    };
    // Needed once per object and again after a failed write: records appended behind a damaged one
    // would never be reached by scan.
    if (!checked_) {
        if (exists()) {
            const uint64_t keep = scan([](uint64_t, const std::string &) { return true; });
            if (::truncate(path_.c_str(), static_cast<off_t>(keep)) != 0) {
                error = std::string("truncate: ") + std::strerror(errno);
                report();
                return false;
            }
        }
        checked_ = true;
    }
    const std::vector<archivedb::Chunk> *chunks = &batch;
    std::vector<archivedb::Chunk> trimmed;
    if (limit_ > 0 && recordSize(batch) > limit_) {
        // Larger than the whole file may be: its newest samples only.
        trimmed = newestWithin(batch, limit_, lost);
        chunks = &trimmed;
        if (trimmed.empty()) {
            // Not even one sample fits the limit: the whole batch is counted as lost and the call
            // still succeeds.
            report();
            return true;
        }
    }
    const uint64_t needed = recordSize(*chunks);
    if (limit_ > 0 && size() + needed > limit_) {
        // The slack keeps a full file from being rewritten at every append. With a limit of
        // 1,048,576 and a batch of 70 bytes, slack is 65,536 and room 982,970. If batch and slack
        // together reach the limit, room is 0 and all older records go.
        const uint64_t slack = limit_ / 16;
        const uint64_t room = limit_ > needed + slack ? limit_ - needed - slack : 0;
        if (!dropOldest(room, lost, error)) {
            report();
            return false;
        }
        if (size() + needed > limit_) {
            // What is left is still too much (the limit is tiny): start the file afresh.
            lost += [&] {
                uint64_t n = 0;
                scan([&](uint64_t, const std::string &p) {
                    n += samplesOf(p);
                    return true;
                });
                return n;
            }();
            if (::truncate(path_.c_str(), 0) != 0) {
                error = std::string("truncate: ") + std::strerror(errno);
                report();
                return false;
            }
        }
    }
    const std::string rec = recordOf(encode(*chunks));
    Fd fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        error = std::string("open: ") + std::strerror(errno);
        report();
        return false;
    }
    if (!writeAll(fd.get(), rec.data(), rec.size())) {
        error = std::string("write: ") + std::strerror(errno);
        checked_ = false; // a partial record is cut off before the next append
        report();
        return false;
    }
    if (::fdatasync(fd.get()) != 0) {
        error = std::string("fdatasync: ") + std::strerror(errno);
        report();
        return false;
    }
    report();
    return true;
}

// A record that passes its CRC but does not decode ends the replay too. The vector passed to f is
// reused for the next record, so f must copy what it wants to keep.
size_t BufferFile::replay(const std::function<void(const std::vector<archivedb::Chunk> &)> &f) const {
    size_t records = 0;
    std::vector<archivedb::Chunk> chunks;
    scan([&](uint64_t, const std::string &payload) {
        if (!decode(payload, chunks))
            return false;
        f(chunks);
        ++records;
        return true;
    });
    return records;
}

void BufferFile::remove() {
    ::unlink(path_.c_str());
    // A file created later under this name is examined again before the first append.
    checked_ = false;
}

} // namespace tpr
