#pragma once
// Buffer file of one archive database (<GUID>.jdb) for the batches written while the database
// cannot be reached. Append-only records, each "JDB1", payload length, CRC-32 of the payload and
// the payload (the batch's chunks); every record is flushed to disk before append returns. A
// damaged tail (a crash while writing) is cut off before the next append and ignored by replay.
#include <functional>
#include <string>
#include <vector>

#include "ArchiveStore.h"

namespace tpr {

class BufferFile {
  public:
    explicit BufferFile(std::string path) : path_(std::move(path)) {}
    const std::string &path() const { return path_; }
    bool exists() const;
    // Appends one batch; false with error on a write failure.
    bool append(const std::vector<archivedb::Chunk> &chunks, std::string &error);
    // Hands every intact record to f in file order; stops at the first damaged one. Returns the
    // number of records handed over. Exceptions of f propagate.
    size_t replay(const std::function<void(const std::vector<archivedb::Chunk> &)> &f) const;
    void remove();

    static std::string encode(const std::vector<archivedb::Chunk> &chunks);
    static bool decode(const std::string &payload, std::vector<archivedb::Chunk> &chunks);

  private:
    // Length of the intact records at the start of the file.
    size_t intactLength() const;
    std::string path_;
    bool checked_ = false;
};

} // namespace tpr
