// Server functions of the system's databases, loaded by the Firebird engine from its UDF folder.
#include "DocRecCheck.h"
#include "JournalFilters.h"
#include "SyncObjects.h"

#include <ibase.h>
#include <time.h>
#include <zlib.h>

#include <string>

namespace {

// A blob's bytes; a null blob gives none. False when it is larger than the record test reads.
bool readBlob(BLOBCALLBACK blob, std::string &out) {
    out.clear();
    if (!blob || !blob->blob_handle || !blob->blob_get_segment)
        return true;
    if (blob->blob_total_length < 0 || static_cast<size_t>(blob->blob_total_length) > tprudf::kMaxDocBlobSize)
        return false;
    out.reserve(static_cast<size_t>(blob->blob_total_length));
    unsigned char buf[16384];
    ISC_USHORT got = 0;
    while (blob->blob_get_segment(blob->blob_handle, buf, sizeof buf, &got) != 0 && got > 0) {
        if (out.size() + got > tprudf::kMaxDocBlobSize)
            return false;
        out.append(reinterpret_cast<const char *>(buf), got);
    }
    return true;
}

} // namespace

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

// WAIT_FOR_SYNC_OBJ (name, owner, lifetime in seconds, wait in milliseconds): 0 when the owner
// holds the named lock, 1 otherwise.
int WaitForSyncObj(const char *name, const char *owner, const ISC_LONG *lifetimeSec, const ISC_LONG *waitMs) {
    return tprudf::waitForSyncObject(name, owner, lifetimeSec ? *lifetimeSec : 0, waitMs ? *waitMs : 0);
}

// RELEASE_SYNC_OBJ (name, owner, wait in seconds): 0 when a lock of that owner was released.
int ReleaseSyncObj(const char *name, const char *owner, const ISC_LONG *waitSec) {
    return tprudf::releaseSyncObject(name, owner, waitSec ? *waitSec : 0);
}

// CHECK_DOC_REC (record XML, filter set XML): 1 when the record passes every filter of the set,
// 0 when it fails one, -1 on any error (the blobs are read up to their size limit).
int DispCheckDocRec(BLOBCALLBACK record, BLOBCALLBACK filters) {
    try {
        std::string recordXml, filtersXml;
        if (!readBlob(record, recordXml) || !readBlob(filters, filtersXml))
            return -1;
        if (!filters || !filters->blob_handle)
            return 1; // no filter set: nothing to fail
        return tprudf::checkDocRecord(recordXml, filtersXml, journalfilters::currentMoment());
    } catch (...) {
        return -1;
    }
}

} // extern "C"
