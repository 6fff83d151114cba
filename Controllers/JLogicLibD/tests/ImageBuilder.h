/*
 * Assembles binary configuration images byte by byte, so that tests can produce valid ones and
 * then damage them at known places. Records are built from the inside out: Settings and module
 * data go into a module record, that into a task body, that into a task record, and ImageBuilder
 * joins the tasks behind the header and the global parameters. Sizes come before the data they
 * cover, so they are computed or patched in after the data exists. Nothing is validated here,
 * which lets tests write wrong indexes, counts and types.
 */
#pragma once
// Writes configuration images in the runtime's layout for the tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "RtTypes.h"

namespace jltest {

// Numbers are appended low byte first, whatever the host: u16(0x1234) gives 34 12. The methods
// return the object itself so that fields can be chained in layout order.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes &u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes &u16(uint16_t x) { return u8(uint8_t(x)).u8(uint8_t(x >> 8)); }
    Bytes &u32(uint32_t x) { return u16(uint16_t(x)).u16(uint16_t(x >> 16)); }
    Bytes &f32(float f) {
        uint32_t x;
        std::memcpy(&x, &f, 4);
        return u32(x);
    }
    Bytes &raw(const std::vector<uint8_t> &b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    // Writes exactly fixed bytes: shorter text is filled up with zeros, longer text is cut and
    // then has no terminating zero.
    Bytes &text(const std::string &s, size_t fixed) {
        for (size_t i = 0; i < fixed; ++i)
            u8(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
};

// Identifier-typed settings.
struct Settings {
    // Counts entries, not bytes; the records store both numbers. Each adding method raises it once
    // and writes key, type code and value, where codes 1, 2, 3 and 9 take 1, 2, 4 and 1 bytes.
    uint8_t count = 0;
    Bytes b;
    Settings &small(uint8_t key, uint8_t v) {
        ++count;
        b.u8(key).u8(1).u8(v);
        return *this;
    }
    Settings &word(uint8_t key, uint16_t v) {
        ++count;
        b.u8(key).u8(2).u16(v);
        return *this;
    }
    Settings &dword(uint8_t key, uint32_t v) {
        ++count;
        b.u8(key).u8(3).u32(v);
        return *this;
    }
    Settings &flag(uint8_t key, bool v) {
        ++count;
        b.u8(key).u8(9).u8(v ? 1 : 0);
        return *this;
    }
    // The value is written as given with no length, so its size must fit the type.
    Settings &item(uint8_t key, uint8_t type, const std::vector<uint8_t> &value) {
        ++count;
        b.u8(key).u8(type).raw(value);
        return *this;
    }
};

using MapEntry = std::pair<uint16_t, uint8_t>; // global index, flags (1 = output)

inline std::vector<uint8_t> taskRecord(uint16_t number, uint8_t type, const std::vector<MapEntry> &map,
                                       const std::vector<uint8_t> &body) {
    Bytes t;
    // The size is unknown yet, so 0 holds its place. These fields take 14 bytes and each map entry
    // 3 more.
    t.u32(0).u16(number).u8(100).u32(1000).u8(type).u16(uint16_t(map.size()));
    for (auto &[g, f] : map)
        t.u16(g).u8(f);
    t.raw(body);
    // The size covers the whole record, including this field.
    const uint32_t size = uint32_t(t.v.size());
    std::memcpy(t.v.data(), &size, 4);
    return t.v;
}

inline std::vector<uint8_t> serialBody(uint8_t port, uint8_t baud, uint8_t data, uint8_t parity, uint8_t stop,
                                       uint16_t protocol, uint16_t moduleCount, const std::vector<uint8_t> &modules) {
    Bytes b;
    b.u8(port).u8(baud).u8(data).u8(parity).u8(stop).u16(protocol).u8(0).u16(moduleCount).raw(modules);
    return b.v;
}

inline std::vector<uint8_t> uniIoBody(uint16_t protocol, const Settings &s, uint16_t moduleCount,
                                      const std::vector<uint8_t> &modules) {
    Bytes b;
    b.u16(protocol).u8(s.count).u16(uint16_t(s.b.v.size())).raw(s.b.v).u16(moduleCount).raw(modules);
    return b.v;
}

inline std::vector<uint8_t> moduleRecord(uint16_t first, uint16_t count, const std::string &name, const Settings &s,
                                         const std::vector<uint8_t> &data) {
    Bytes b;
    // 19 is the length of the fixed fields: 2 + 2 + 10 + 2 + 1 + 2. The stored size therefore
    // covers the complete record.
    b.u16(first).u16(count).text(name, 10).u16(uint16_t(19 + s.b.v.size() + data.size())).u8(s.count);
    b.u16(uint16_t(s.b.v.size())).raw(s.b.v).raw(data);
    return b.v;
}

inline TCtrlValue element(uint8_t type, uint32_t raw = 0, uint8_t quality = 0, uint8_t flags = 0) {
    // The type sits in the upper three bits of its byte and the flags in the lower five.
    TCtrlValue e{quality, uint8_t((type << 5) | flags), {}};
    std::memcpy(e.value, &raw, 4);
    return e;
}

struct ImageBuilder {
    uint16_t parts[3] = {0, 0, 0};
    int32_t linkMode = 0;
    std::vector<TCtrlValue> glob;
    std::vector<std::vector<uint8_t>> tasks;

    // Parameters start as FLOAT 0 with quality 0x18 and no value. The count goes into the third
    // part; the runtime adds up all three, so tests that set the others must keep the sum equal to
    // glob.size().
    explicit ImageBuilder(uint16_t params) : glob(params, element(rt::FLOAT, 0, 0x18, rt::kFlagNoValue)) {
        parts[2] = params;
    }
    std::vector<uint8_t> build() const {
        Bytes b;
        b.u32(0);
        for (int i = 0; i < 20; ++i)
            b.u8(0);
        b.u32(uint32_t(linkMode));
        for (int i = 0; i < 12; ++i)
            b.u8(0);
        // The header ends here at 4 + 20 + 4 + 12 + 6 = 46 bytes; tests that damage an image rely
        // on this offset and on 6 bytes per parameter.
        b.u16(parts[0]).u16(parts[1]).u16(parts[2]);
        for (auto &e : glob)
            b.raw(
                std::vector<uint8_t>(reinterpret_cast<const uint8_t *>(&e), reinterpret_cast<const uint8_t *>(&e) + 6));
        b.u16(uint16_t(tasks.size()));
        for (auto &t : tasks)
            b.raw(t);
        const uint32_t size = uint32_t(b.v.size());
        std::memcpy(b.v.data(), &size, 4);
        return b.v;
    }
};

} // namespace jltest
