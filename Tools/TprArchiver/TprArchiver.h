#pragma once
// Exports of the archive-copy library TprArchiver.so. Paths (source, archive, target) are UTF-8,
// the other texts windows-1251; the answer is empty on success, otherwise the error text in
// windows-1251, valid until the next call of the same thread. begin and end are local date-times
// (days since 1899-12-30).
#include <cstdint>

extern "C" {
// Called every 1000 rows; non-zero asks the copy to stop.
struct TprProgressCallback {
    uint8_t (*Code)(void *object);
    void *Object;
};

const char *MAKEDBEVSCOPY(const char *source, const char *archive, const char *user, const char *password, double begin,
                          double end, uint8_t readOnly, const char *categories, TprProgressCallback progress);
const char *MAKEJDBCOPY(const char *source, const char *target, const char *user, const char *password, double begin,
                        double end, int32_t readOnly, const char *parameters, TprProgressCallback progress);
}
