#include "BufferFile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "Platform/SafeFile.h"

namespace tpr {

namespace {
constexpr char kMagic[4] = {'J', 'D', 'B', '1'};
constexpr size_t kHeader = 12;
constexpr uint32_t kMaxPayload = 512u * 1024 * 1024;

void put32(std::string &s, uint32_t v) { s.append(reinterpret_cast<const char *>(&v), 4); }
uint32_t get32(const char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint32_t crcOf(const char *p, size_t n) {
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(p), static_cast<uInt>(n)));
}
} // namespace

bool BufferFile::exists() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0;
}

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
        if (static_cast<size_t>(end - p) < static_cast<size_t>(count) * 23)
            return false;
        c.entries.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            std::memcpy(&c.entries[k].recordTime, p, 8);
            std::memcpy(&c.entries[k].sample, p + 8, 15);
            p += 23;
        }
        chunks.push_back(std::move(c));
    }
    return p == end;
}

size_t BufferFile::intactLength() const {
    auto data = platform::readFile(path_);
    if (!data)
        return 0;
    size_t at = 0;
    while (data->size() - at >= kHeader) {
        const char *h = data->data() + at;
        if (std::memcmp(h, kMagic, 4) != 0)
            break;
        uint32_t len = get32(h + 4);
        if (len > kMaxPayload || data->size() - at - kHeader < len)
            break;
        if (crcOf(h + kHeader, len) != get32(h + 8))
            break;
        at += kHeader + len;
    }
    return at;
}

bool BufferFile::append(const std::vector<archivedb::Chunk> &chunks, std::string &error) {
    if (!checked_) {
        if (exists()) {
            size_t keep = intactLength();
            if (::truncate(path_.c_str(), static_cast<off_t>(keep)) != 0) {
                error = std::string("truncate: ") + std::strerror(errno);
                return false;
            }
        }
        checked_ = true;
    }
    const std::string payload = encode(chunks);
    std::string rec(kMagic, 4);
    put32(rec, static_cast<uint32_t>(payload.size()));
    put32(rec, crcOf(payload.data(), payload.size()));
    rec += payload;
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::string("open: ") + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < rec.size()) {
        ssize_t w = ::write(fd, rec.data() + done, rec.size() - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("write: ") + std::strerror(errno);
            ::close(fd);
            checked_ = false; // a partial record is cut off before the next append
            return false;
        }
        done += static_cast<size_t>(w);
    }
    if (::fdatasync(fd) != 0) {
        error = std::string("fdatasync: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

size_t BufferFile::replay(const std::function<void(const std::vector<archivedb::Chunk> &)> &f) const {
    auto data = platform::readFile(path_);
    if (!data)
        return 0;
    size_t at = 0, records = 0;
    std::vector<archivedb::Chunk> chunks;
    while (data->size() - at >= kHeader) {
        const char *h = data->data() + at;
        if (std::memcmp(h, kMagic, 4) != 0)
            break;
        uint32_t len = get32(h + 4);
        if (len > kMaxPayload || data->size() - at - kHeader < len)
            break;
        if (crcOf(h + kHeader, len) != get32(h + 8))
            break;
        if (!decode(std::string(h + kHeader, len), chunks))
            break;
        f(chunks);
        ++records;
        at += kHeader + len;
    }
    return records;
}

void BufferFile::remove() {
    ::unlink(path_.c_str());
    checked_ = false;
}

} // namespace tpr
