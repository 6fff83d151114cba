// Server functions of the system's databases, loaded by the Firebird engine from its UDF folder.
#include <ibase.h>
#include <time.h>
#include <zlib.h>

#include <string>

extern "C" {

// GET_NOW_AS_UTC: the database server's current UTC time (RETURNS PARAMETER 1).
ISC_TIMESTAMP *GetNowAsSystemTime(ISC_TIMESTAMP *result) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long kDaysFrom1858To1970 = 40587;
    long long secs = static_cast<long long>(now.tv_sec);
    long long days = secs / 86400;
    long long rest = secs % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    result->timestamp_date = static_cast<ISC_DATE>(days + kDaysFrom1858To1970);
    result->timestamp_time = static_cast<ISC_TIME>(rest * 10000 + now.tv_nsec / 100000);
    return result;
}

// TPR_UNPACK: the raw entries of a zlib-packed sample chunk of an archive day table
// (RETURNS PARAMETER 2). A damaged stream gives an empty blob, which the procedures skip.
void TprUnpack(BLOBCALLBACK in, BLOBCALLBACK out) {
    if (!in || !out || !in->blob_handle || !out->blob_handle)
        return;
    try {
        std::string packed;
        packed.reserve(static_cast<size_t>(in->blob_total_length > 0 ? in->blob_total_length : 0));
        unsigned char buf[8192];
        ISC_USHORT got = 0;
        while (in->blob_get_segment(in->blob_handle, buf, sizeof buf, &got) && got > 0)
            packed.append(reinterpret_cast<const char *>(buf), got);
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            return;
        zs.next_in = reinterpret_cast<Bytef *>(packed.data());
        zs.avail_in = static_cast<uInt>(packed.size());
        std::string raw;
        int rc = Z_OK;
        while (rc == Z_OK) {
            unsigned char chunk[16384];
            zs.next_out = chunk;
            zs.avail_out = sizeof chunk;
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                break;
            raw.append(reinterpret_cast<const char *>(chunk), sizeof chunk - zs.avail_out);
            if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
                break; // truncated stream
        }
        inflateEnd(&zs);
        if (rc != Z_STREAM_END)
            return;
        for (size_t at = 0; at < raw.size(); at += 32768) {
            const size_t n = raw.size() - at < 32768 ? raw.size() - at : 32768;
            out->blob_put_segment(out->blob_handle, reinterpret_cast<const ISC_UCHAR *>(raw.data() + at),
                                  static_cast<ISC_USHORT>(n));
        }
    } catch (...) {
    }
}

} // extern "C"
