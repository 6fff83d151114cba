#pragma once
// Buffer file of one copy of an archive database (<GUID>.jdb, <GUID>_r.jdb for the reserve copy)
// for the batches written while that copy cannot be reached. Append-only records, each "JDB1",
// payload length, CRC-32 of the payload and the payload (the batch's chunks); every record is
// flushed to disk before append returns. A damaged tail (a crash while writing) is cut off before
// the next append and ignored by replay. The file is read record by record, never whole.
//
// With a limit, the file never grows beyond it: when a batch does not fit, the oldest samples are
// dropped until a sixteenth of the limit is free again besides the batch (the rest is copied to a
// new file that replaces the old one), and a batch larger than the limit by itself loses its
// oldest samples. What is dropped is counted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveStore.h"

namespace tpr {

class BufferFile {
  public:
    // limitBytes 0: no limit.
    explicit BufferFile(std::string path, uint64_t limitBytes = 0) : path_(std::move(path)), limit_(limitBytes) {}
    const std::string &path() const { return path_; }
    uint64_t limit() const { return limit_; }
    bool exists() const;
    // Bytes of the file (0 when there is none).
    uint64_t size() const;
    // Appends one batch; false with error on a write failure. dropped (when given) gets the
    // number of samples given up for the limit, of this batch and of older records.
    bool append(const std::vector<archivedb::Chunk> &chunks, std::string &error, uint64_t *dropped = nullptr);
    // Hands every intact record to f in file order; stops at the first damaged one. Returns the
    // number of records handed over. Exceptions of f propagate.
    size_t replay(const std::function<void(const std::vector<archivedb::Chunk> &)> &f) const;
    void remove();

    static std::string encode(const std::vector<archivedb::Chunk> &chunks);
    static bool decode(const std::string &payload, std::vector<archivedb::Chunk> &chunks);
    // Bytes a batch takes in the file, its record header included.
    static uint64_t recordSize(const std::vector<archivedb::Chunk> &chunks);

  private:
    // Walks the intact records from the start: f(offset, payload) for each, while it answers
    // true. Returns the end of the last record walked (the intact length when f never stops).
    uint64_t scan(const std::function<bool(uint64_t, const std::string &)> &f) const;
    // Drops the oldest records until at most keepBytes remain; the samples dropped.
    bool dropOldest(uint64_t keepBytes, uint64_t &droppedSamples, std::string &error);

    std::string path_;
    uint64_t limit_;
    bool checked_ = false;
};

} // namespace tpr
