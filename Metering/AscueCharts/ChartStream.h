#pragma once
// Little-endian byte streams of the chart files: a writer, and a reader that checks every read
// against the bytes that remain and fails with EChartStream when the file is short or damaged.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

class EChartStream : public std::runtime_error {
  public:
    explicit EChartStream(const std::string &text) : std::runtime_error(text) {}
};

class TChartWriter {
  public:
    void raw(const void *p, size_t n) { bytes_.append(static_cast<const char *>(p), n); }
    void u8(uint8_t v) { raw(&v, 1); }
    void i32(int32_t v) { le(static_cast<uint32_t>(v), 4); }
    void u32(uint32_t v) { le(v, 4); }
    void f64(double v) {
        uint64_t b;
        std::memcpy(&b, &v, 8);
        le(b, 8);
    }
    // A 256-byte field: length byte, up to 255 windows-1251 bytes, zeros.
    void shortString(const std::string &utf8);
    const std::string &bytes() const { return bytes_; }

  private:
    void le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string bytes_;
};

class TChartReader {
  public:
    explicit TChartReader(std::string_view bytes) : data_(bytes) {}
    void raw(void *p, size_t n) {
        need(n);
        std::memcpy(p, data_.data() + pos_, n);
        pos_ += n;
    }
    uint8_t u8() {
        uint8_t v;
        raw(&v, 1);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(le(4)); }
    uint32_t u32() { return static_cast<uint32_t>(le(4)); }
    double f64() {
        const uint64_t b = le(8);
        double v;
        std::memcpy(&v, &b, 8);
        return v;
    }
    // A 256-byte field as UTF-8.
    std::string shortString();
    // A count that must fit the remaining bytes at itemSize bytes each and the limit.
    int32_t count(size_t itemSize, int32_t limit);
    size_t remaining() const { return data_.size() - pos_; }
    size_t position() const { return pos_; }

  private:
    void need(size_t n) const {
        if (n > remaining())
            throw EChartStream("short chart file");
    }
    uint64_t le(int n) {
        need(static_cast<size_t>(n));
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
        pos_ += static_cast<size_t>(n);
        return v;
    }
    std::string_view data_;
    size_t pos_ = 0;
};
